/*
 * Empty out-of-line constructor and virtual destructor of the connection-list base.
 */
#include "absConnectionObject.h"

absConnectionObject::absConnectionObject() = default;
absConnectionObject::~absConnectionObject() = default;
