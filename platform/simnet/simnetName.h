#pragma once

#include <string>
#include <utility>
#include <vector>

namespace simnet {

// Directory names as the network keeps them: typeless full names, leaf first, parts
// separated by dots ("alice.Sales.Acme"); a dot inside a part is escaped ("j\.doe.Sales.Acme").

// The parts of a dotted name, split at the dots that are not escaped; an escaped
// character stays in its part together with its backslash.
std::vector<std::string> nameParts(const std::string& name);

// Splits a typeless full name at its first unescaped dot: {"alice", "Sales.Acme"}.
std::pair<std::string, std::string> splitLeaf(const std::string& fullName);

// The typeless form of a name as a user or a program writes it: "CN=alice.OU=Sales.O=Acme"
// -> "alice.Sales.Acme". A type is one or two letters before "=" in a part; blanks around
// the name and leading or trailing (unescaped) dots are dropped.
std::string typelessName(const std::string& name);

} // namespace simnet
