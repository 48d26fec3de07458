/*
 * Builds a directory entry and writes its name, with a link mark, to the debug trace.
 */
#include "absDirectory.h"

#include "CTrace.h"

absDirectory::absDirectory(const std::string& directoryName, bool link)
    : m_directoryName(directoryName), m_link(link) {}

void absDirectory::TraceDump() const {
    CTrace::Debug("absDirectory: Name [%s]%s", m_directoryName.c_str(), m_link ? " (link)" : "");
}
