#pragma once

#include "IConfirm.h"
#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <deque>
#include <string>
#include <vector>

namespace tvctest {

// Answers the engine's questions from a script of answers and records each
// question. A question nobody scripted fails the test and is answered as a
// box closed without a button.
class ScriptedConfirm : public IConfirm {
public:
    struct Question {
        std::string text;
        std::string caption;
        int kind;
        int buttons;
    };

    explicit ScriptedConfirm(std::deque<int> answers = {}) : m_answers(std::move(answers)) {}
    virtual ~ScriptedConfirm() = default;

    int doConfirmation(std::string message, std::string caption, int kind, int buttons) override;

    void answer(int button) { m_answers.push_back(button); }
    const std::vector<Question>& asked() const { return m_asked; }
    bool allAnswersUsed() const { return m_answers.empty(); }

private:
    std::deque<int> m_answers;
    std::vector<Question> m_asked;
};

// The network the login tests run against:
//   tree ACME (default context Sales.Acme), workstation 10.1.0.15
//     admin.Acme "admin-pw", Supervisor over all attributes of every ACME object
//     Sales.Acme: alice "alice-pw"; bob expired, 2 of 6 grace logins left; gina expired, 1 grace
//       login left; hank expired, no grace logins granted; ivan expired, grace logins used up;
//       carol disabled; dave only from 10.9.9.9; erin at most 1 connection and holding one
//       from another station; frank, minimum length 6 and unique passwords; j.doe (a dot in
//       the name); Team (a group)
//     servers FS1 (10.1.0.1, default context Sales.Acme), Alpha (10.1.0.3), fs3 (10.1.0.4),
//       FS2 (does not answer)
//     alice, frank and olga may write their own login scripts (and nobody else's)
//   tree OTHER (default context Other): olga.Other "olga-pw"; server OS1 (10.2.0.1)
//   server LONE without a tree (10.3.0.1); server ROGUE without a tree (10.3.0.2), which names
//     ACME as its tree although ACME's directory does not list it
const char* loginTestNetwork();

// A simulated workstation with that network and a private home folder.
class LoginWorkstation {
public:
    LoginWorkstation();

    SimNet& net() { return m_net; }
    const std::string& home() const { return m_home.path(); }
    // The full name the workstation is logged in to the tree as, "" when it is not.
    std::string loggedName(const std::string& tree);
    // Authentication state of the workstation's connection to the server, -1 when it has none.
    int connectionState(const std::string& server);
    int connectionCount(const std::string& server);

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
};

} // namespace tvctest
