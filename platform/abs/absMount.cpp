/*
 * Default constructor; all five strings start empty.
 */
#include "absMount.h"

absMount::absMount() = default;
