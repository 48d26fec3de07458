/*
 * Converts a stored Value to the integer, real or text form a caller asks for, and retypes bytes
 * as a blob; a type with no such form gives 0 or an empty string instead of failing.
 */
#include "simnetValue.h"

#include <cstdio>

namespace simnet {

Value Value::blob(std::string bytes) {
    Value value(std::move(bytes));
    value.m_type = Type::Blob;
    return value;
}

std::int64_t Value::integer() const {
    switch (m_type) {
    case Type::Integer:
        return m_integer;
    case Type::Real:
        // The cast truncates toward zero: 2.9 gives 2, -2.9 gives -2.
        return static_cast<std::int64_t>(m_real);
    default:
        return 0;
    }
}

double Value::real() const {
    switch (m_type) {
    case Type::Integer:
        return static_cast<double>(m_integer);
    case Type::Real:
        return m_real;
    default:
        return 0;
    }
}

std::string Value::text() const {
    switch (m_type) {
    case Type::Integer:
        return std::to_string(m_integer);
    case Type::Real: {
        char buffer[64];
        // Seventeen significant digits let the text read back as the same double, so 0.1 prints as
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", m_real);
        return buffer;
    }
    case Type::Text:
    case Type::Blob:
        return m_text;
    default:
        return "";
    }
}

} // namespace simnet
