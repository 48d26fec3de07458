/*
 * Gives the abstract tree source its virtual destructor, defined out of line.
 */
#include "vkTreeSource.h"

vkTreeSource::~vkTreeSource() = default;
