#pragma once

#include <string>

// A system library opened when a program first needs it rather than by the
// loader at start, so that the many runs that never use it do not pay for
// loading and relocating it and everything it pulls in. The library is named
// by its fixed soname, never by a path made from data; it stays loaded until
// the process ends, as a linked library would.
class tvcSharedLibrary {
public:
    explicit tvcSharedLibrary(const char* soname);
    tvcSharedLibrary(const tvcSharedLibrary&) = delete;
    tvcSharedLibrary& operator=(const tvcSharedLibrary&) = delete;

    // Points `function` at the library's symbol of that name; false (and the
    // reason in error()) when the library or the symbol is missing.
    template <typename Function> bool resolve(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

    // "" while everything asked for was found, else what went wrong first.
    const std::string& error() const { return m_error; }

private:
    void* symbol(const char* name);

    void* m_handle = nullptr;
    std::string m_soname;
    std::string m_error;
};
