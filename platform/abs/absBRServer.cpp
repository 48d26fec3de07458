/*
 * Builds a server entry holding the given name unchanged.
 */
#include "absBRServer.h"

absBRServer::absBRServer(const std::string& serverName) : m_serverName(serverName) {}
