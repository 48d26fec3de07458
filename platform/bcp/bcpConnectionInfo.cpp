/*
 * Defaults every field to its in-class value: zero, empty, unauthenticated, unlicensed.
 */
#include "bcpConnectionInfo.h"

namespace BCP {

bcpConnectionInfo::bcpConnectionInfo() = default;

} // namespace BCP
