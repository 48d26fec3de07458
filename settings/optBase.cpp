/*
 * Gives the option-group base its virtual destructor out of line.
 */
#include "optBase.h"

optBase::~optBase() = default;
