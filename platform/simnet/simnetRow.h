#pragma once

#include "simnetValue.h"

#include <memory>
#include <string>
#include <vector>

namespace simnet {

// One result row of a query, copied out of SQLite so it outlives the statement.
// Columns are reached by position or by the name the query gave them.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values);

    std::size_t size() const { return m_values.size(); }
    const Value& at(std::size_t column) const;
    // Throws bcpException naming the column when the query has none of that name.
    const Value& at(const std::string& column) const;

    std::int64_t integer(std::size_t column) const { return at(column).integer(); }
    std::int64_t integer(const std::string& column) const { return at(column).integer(); }
    double real(std::size_t column) const { return at(column).real(); }
    double real(const std::string& column) const { return at(column).real(); }
    std::string text(std::size_t column) const { return at(column).text(); }
    std::string text(const std::string& column) const { return at(column).text(); }
    bool isNull(std::size_t column) const { return at(column).isNull(); }
    bool isNull(const std::string& column) const { return at(column).isNull(); }

private:
    std::shared_ptr<const std::vector<std::string>> m_columns;
    std::vector<Value> m_values;
};

} // namespace simnet
