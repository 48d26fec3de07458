#pragma once

#include <string>
#include <vector>

// String helpers of the client's general library. Texts are UTF-8 byte strings.

// "1", "yes", "true", "on" (any case, surrounding blanks ignored) are true; everything else is false.
bool ConvertToBool(const std::string& text);

void UpperCase(std::string& text); // in place, ASCII letters
std::string ConvertToUpper(const std::string& text);
std::string ConvertToLower(const std::string& text);

// The pieces between separators, blanks around each trimmed, empty pieces dropped.
std::vector<std::string> SplitCommaDelimitedString(const std::string& text, char separator = ',');
// The entries of a history text written as "a;b;c;": the piece after the last
// separator is not an entry, so the text round-trips; inner empty pieces stay.
std::vector<std::string> SplitHistoryDataString(const std::string& text, char separator = ';');

// The last complete "lease { ... }" block of a DHCP client's lease file, or "".
std::string ParseDhcpLease(const std::string& leaseFileText);
// The value of an option line ("option qds-tree-name \"TREE\";") in a lease:
// quotes and the closing ";" removed. found tells whether the option was there.
std::string ParseDhcpOption(const std::string& lease, const std::string& optionName, bool& found);

// Overwrites the characters of a secret and empties it; the overwrite is never optimised away.
void ZeroString(std::string& secret);

// Takes a secret handed over in an environment variable into the caller's text:
// the value is copied, overwritten where the environment block keeps it (so
// /proc/<pid>/environ no longer shows it) and the variable removed, so that no
// program started afterwards inherits it. False, and the text untouched, when
// the variable is not set.
bool TakeSecretFromEnvironment(const char* name, std::string& secret);

// Escapes each dot of a user name with a backslash, so a dotted name stays one
// name part ("john.smith" -> "john\.smith"); dots already escaped are left alone.
std::string AddSlashToDots(const std::string& name);

// The value as it may stand between double quotes of a shell word: backslash
// before '\\', '"', '$' and '`'. A newline or NUL byte cannot stand there and
// throws bcpException.
std::string FixStringQuotes(const std::string& value);

bool ICompareString(const std::string& a, const std::string& b); // equal ignoring ASCII case

long ConvertToLongInt(const std::string& text); // decimal; 0 when the text is not a number
std::string ConvertToString(long value);

std::string Trim(const std::string& text);         // blanks, tabs and line ends at both ends
std::string RemoveBraces(const std::string& text); // drops every '{' and '}'
