#pragma once

namespace simnet {

// The text of schema.sql, built into the library.
const char* schemaText();

// The version written to settings.schema_version; raised by additive changes only.
constexpr int SchemaVersion = 2;

} // namespace simnet
