#pragma once

// The pattern every class of the system follows: a nested Exception, a Debug
// line as each constructor, destructor and method starts, a traced throw, the
// -777 assertion, and holders that reach objects without owning them.

#include "CTrace.h"
#include "bcpException.h"

#include <string>
#include <utility>

// The revision keyword text of a source file; files without one say "Undefined".
#ifndef TVC_REVISION
#define TVC_REVISION "Undefined"
#endif

// The nested Exception (TVC_EXCEPTION) is declared beside bcpException so the platform uses it too.

namespace tvc::conventions {

// "Class::method File:[file] Line:[line]" at Debug, the names taken from the compiler's function signature.
void traceMethodEntry(const char* prettyFunction, const char* file, int line);
// "THROW_EXCEPTION POINT: ..." at Debug.
void traceThrowPoint(const bcpException& e);

template <class E> [[noreturn]] void throwTraced(E e) {
    traceThrowPoint(e);
    throw e;
}

// The class and method names of a __PRETTY_FUNCTION__ text.
std::pair<std::string, std::string> methodNames(const char* prettyFunction);

} // namespace tvc::conventions

// "Exception: Code: ..." at Error, for a caught exception that is only recorded.
void tvcTraceException(const bcpException& e);

#define TVC_TRACE_METHOD() ::tvc::conventions::traceMethodEntry(__PRETTY_FUNCTION__, __FILE__, __LINE__)

// Throws the nested Exception of the enclosing class after tracing the throw point.
#define TVC_THROW(description, code) TVC_THROW_REVISION(description, code, TVC_REVISION)
#define TVC_THROW_REVISION(description, code, revision)                                                                \
    ::tvc::conventions::throwTraced(Exception((description), (code), __FILE__, __LINE__, (revision)))

// Throws the enclosing class's Exception with code -777 and "Assertion: <expression as written>".
#define TVC_ASSERT(expression)                                                                                         \
    do {                                                                                                               \
        if (!(expression))                                                                                             \
            TVC_THROW("Assertion: " #expression, bcpException::AssertionCode);                                         \
    } while (0)

// Declares the holder <T>Holder: set<T>, is<T>Attached, get<T> (asserts when empty).
// It never deletes what it holds. Kept on one line so every trace line of a holder names one place.
// A holder header that carries its own revision keyword names it with TVC_HOLDER_REVISION, so the
// holder's assertion reports the header's revision rather than that of the file including it.
// clang-format off
#define TVC_HOLDER(T) TVC_HOLDER_REVISION(T, TVC_REVISION)
#define TVC_HOLDER_REVISION(T, revision) class T##Holder { public: TVC_EXCEPTION; explicit T##Holder(T* p = nullptr) : m_p##T(p) { TVC_TRACE_METHOD(); } virtual ~T##Holder() { TVC_TRACE_METHOD(); } T##Holder(const T##Holder&) = default; T##Holder& operator=(const T##Holder&) = default; void set##T(T* p) { TVC_TRACE_METHOD(); m_p##T = p; } bool is##T##Attached() const { return m_p##T != nullptr; } T* get##T() const { TVC_TRACE_METHOD(); if (m_p##T == nullptr) TVC_THROW_REVISION("Assertion: this->m_p" #T " != __null", bcpException::AssertionCode, revision); return m_p##T; } private: T* m_p##T; }
// clang-format on
