/*
 * Stores the discovered server name as given, without changing it in any way.
 */
#include "absServer.h"

absServer::absServer(const std::string& serverName) : m_serverName(serverName) {}
