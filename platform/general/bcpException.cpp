/*
 * Both constructors stamp the record with the same build text: the library name plus this file's
 * compile date and time.
 */
#include "bcpException.h"

#include <utility>

namespace {
const char* const kBuild = "tvcgeneral " __DATE__ " " __TIME__;
}

bcpException::bcpException() : m_build(kBuild) {}

bcpException::bcpException(std::string description, int code, std::string file, int line, std::string repositoryVersion)
    : m_description(std::move(description)), m_code(code), m_file(std::move(file)), m_line(line), m_build(kBuild),
      m_repositoryVersion(std::move(repositoryVersion)) {}
