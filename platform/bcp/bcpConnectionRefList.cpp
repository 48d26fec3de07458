/*
 * Empty list; the inherited list constructors build filled ones.
 */
#include "bcpConnectionRefList.h"

namespace BCP {

bcpConnectionRefList::bcpConnectionRefList() = default;

} // namespace BCP
