/*
 * Keeps a login request's script options as three flags, two script texts and a four-slot variable
 * array. The numbered accessors and getVariable/setVariable reach the same slots, so variable n
 * lives at index n-2 whichever path wrote it. Equality compares every field.
 */
#pragma once

#include <string>

// The login-script settings of a login request: whether and how the user's
// login and profile scripts run, and the values of the variables %2..%5.
class absLoginScript {
public:
    absLoginScript();

    bool getRunScripts() const { return m_runScripts; }
    void setRunScripts(bool value) { m_runScripts = value; }
    bool getDisplayResultsWindow() const { return m_displayResultsWindow; }
    void setDisplayResultsWindow(bool value) { m_displayResultsWindow = value; }
    bool getCloseAutomatically() const { return m_closeAutomatically; }
    void setCloseAutomatically(bool value) { m_closeAutomatically = value; }

    const std::string& getLoginScript() const { return m_loginScript; }
    void setLoginScript(const std::string& value) { m_loginScript = value; }
    const std::string& getProfileScript() const { return m_profileScript; }
    void setProfileScript(const std::string& value) { m_profileScript = value; }

    // These index the array directly at 0..3, the same slots as getVariable(n) at n-2.
    const std::string& getVariable2() const { return m_variables[0]; }
    void setVariable2(const std::string& value) { m_variables[0] = value; }
    const std::string& getVariable3() const { return m_variables[1]; }
    void setVariable3(const std::string& value) { m_variables[1] = value; }
    const std::string& getVariable4() const { return m_variables[2]; }
    void setVariable4(const std::string& value) { m_variables[2] = value; }
    const std::string& getVariable5() const { return m_variables[3]; }
    void setVariable5(const std::string& value) { m_variables[3] = value; }

    // Variable n for n = 2..5; other numbers read as empty and are not stored.
    std::string getVariable(int number) const;
    // A number outside 2..5 changes nothing, so setVariable(6, x) is silently dropped.
    void setVariable(int number, const std::string& value);

    bool operator==(const absLoginScript& other) const;
    bool operator!=(const absLoginScript& other) const { return !(*this == other); }

private:
    // All three flags start false, so a default-built object runs no scripts.
    bool m_runScripts = false;
    bool m_displayResultsWindow = false;
    bool m_closeAutomatically = false;
    std::string m_loginScript;
    std::string m_profileScript;
    // Slot i holds variable i+2.
    std::string m_variables[4];
};
