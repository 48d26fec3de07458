#include "tvcSharedLibrary.h"

#include <dlfcn.h>

tvcSharedLibrary::tvcSharedLibrary(const char* soname) : m_soname(soname) {
    // Local binding keeps the library's symbols from taking part in the
    // resolution of anything else the program loads.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* reason = ::dlerror();
        m_error = "cannot load " + m_soname + ": " + (reason != nullptr ? reason : "unknown reason");
    }
}

void* tvcSharedLibrary::symbol(const char* name) {
    if (m_handle == nullptr)
        return nullptr;
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr && m_error.empty())
        m_error = m_soname + " has no " + name;
    return address;
}
