#pragma once

#include "bcpAuthenticationState.h"

#include <cstdint>
#include <string>

// How connection records are written for people: free functions of the client libraries.

// The user part of a canonical directory name: "alice" of "alice.Sales.Acme"
// or of "CN=alice.OU=Sales.O=Acme"; an escaped dot stays in the name ("j\.doe").
std::string ParseUserName(const std::string& canonicalName);

// The context part of a canonical directory name: "Sales.Acme" of "alice.Sales.Acme"
// (types kept as written: "OU=Sales.O=Acme"); "" for a name of one part.
std::string ParseContext(const std::string& canonicalName);

// The decimal text of a connection number.
std::string toString(std::uint16_t number);

// The display text of an authentication state.
std::string toConnFormatString(BCP::AUTHENTICATION_STATE state);
