/*
 * Looks up a column of a row by position, checked against the values held, or by name, searched in
 * order through the shared names; either way a missing column throws bcpException with
 * StatementFailed instead of returning nothing.
 */
#include "simnetRow.h"

#include "bcpException.h"
#include "simnetStore.h"

namespace simnet {

Row::Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
    : m_columns(std::move(columns)), m_values(std::move(values)) {}

const Value& Row::at(std::size_t column) const {
    if (column >= m_values.size())
        throw bcpException("Simulated network database: the row has no column " + std::to_string(column),
                           Store::StatementFailed, __FILE__, __LINE__, "simnet");
    return m_values[column];
}

const Value& Row::at(const std::string& column) const {
    // Bounded by both lists, so a name beyond the held values is never matched; with duplicate
    // names (two columns named "id") the first one wins.
    for (std::size_t i = 0; i < m_columns->size() && i < m_values.size(); ++i)
        if ((*m_columns)[i] == column)
            return m_values[i];
    throw bcpException("Simulated network database: the row has no column \"" + column + "\"", Store::StatementFailed,
                       __FILE__, __LINE__, "simnet");
}

} // namespace simnet
