/*
 * Maps the variable numbers 2..5 onto the four-slot array and compares two settings field by
 * field.
 */
#include "absLoginScript.h"

absLoginScript::absLoginScript() = default;

std::string absLoginScript::getVariable(int number) const {
    // A number outside 2..5 reads as empty: getVariable(1) and getVariable(6) both give "", while
    // getVariable(3) reads slot 1.
    if (number < 2 || number > 5)
        return std::string();
    return m_variables[number - 2];
}

void absLoginScript::setVariable(int number, const std::string& value) {
    if (number >= 2 && number <= 5)
        m_variables[number - 2] = value;
}

bool absLoginScript::operator==(const absLoginScript& other) const {
    if (m_runScripts != other.m_runScripts || m_displayResultsWindow != other.m_displayResultsWindow ||
        m_closeAutomatically != other.m_closeAutomatically || m_loginScript != other.m_loginScript ||
        m_profileScript != other.m_profileScript)
        return false;
    // All four variable slots must match as well as the three flags and both scripts.
    for (int i = 0; i < 4; ++i)
        if (m_variables[i] != other.m_variables[i])
            return false;
    return true;
}
