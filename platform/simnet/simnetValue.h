#pragma once

#include <cstdint>
#include <string>

namespace simnet {

// One SQLite value: a bound statement parameter or a column of a result row.
// Integers of every width convert implicitly, so `store.exec(sql, {id, name, 0})` reads naturally.
class Value {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_type(Type::Integer), m_integer(v ? 1 : 0) {}
    Value(int v) : m_type(Type::Integer), m_integer(v) {}
    Value(unsigned v) : m_type(Type::Integer), m_integer(v) {}
    Value(long v) : m_type(Type::Integer), m_integer(v) {}
    Value(unsigned long v) : m_type(Type::Integer), m_integer(static_cast<std::int64_t>(v)) {}
    Value(long long v) : m_type(Type::Integer), m_integer(v) {}
    Value(unsigned long long v) : m_type(Type::Integer), m_integer(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_type(Type::Real), m_real(v) {}
    Value(const char* v) : m_type(v ? Type::Text : Type::Null), m_text(v ? v : "") {}
    Value(std::string v) : m_type(Type::Text), m_text(std::move(v)) {}

    // Bytes kept exactly as given (message texts in any code page).
    static Value blob(std::string bytes);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    // Integer and real values convert to each other; text converts to a number as SQLite would not,
    // so a text column read as a number is a schema mistake and gives 0.
    std::int64_t integer() const;
    double real() const;
    // Text or blob bytes; numbers in decimal; NULL as "".
    std::string text() const;
    // The bytes of a text or blob as held, without a copy; empty for any other value.
    const std::string& bytes() const { return m_text; }

private:
    Type m_type = Type::Null;
    std::int64_t m_integer = 0;
    double m_real = 0;
    std::string m_text;
};

} // namespace simnet
