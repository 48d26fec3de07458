/*
 * Stores the name space's name and number as given, without checking either.
 */
#include "absNameSpace.h"

absNameSpace::absNameSpace(const std::string& name, int number) : m_name(name), m_number(number) {}
