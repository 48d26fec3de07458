#include "absDirectory.h"

#include "CTrace.h"

absDirectory::absDirectory(const std::string& directoryName) : m_directoryName(directoryName) {}

void absDirectory::TraceDump() const {
    CTrace::Debug("absDirectory: Name [%s]", m_directoryName.c_str());
}
