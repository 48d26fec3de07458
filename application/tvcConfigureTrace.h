#pragma once

#include <string>

// Applies a program's trace settings file, read from the working directory or
// else from "./Trace/"; without either the program runs without trace settings.
void tvcConfigureTrace(const std::string& fileName);
