/*
 * Default constructor: every flag false and every name empty.
 */
#include "absDhcpInfo.h"

absDhcpInfo::absDhcpInfo() = default;
