#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvctest {

// A program started from an argument vector (never through a shell) with the
// test's environment changed for this child only. Standard output and standard
// error are collected through pipes; standard input is /dev/null. A child still
// running when the object goes is killed and reaped.
class ChildProcess {
public:
    // Variables to set (a value) or to remove (std::nullopt) in the child's environment.
    using Environment = std::map<std::string, std::optional<std::string>>;

    ChildProcess(const std::vector<std::string>& argv, const Environment& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Waits for the end; the exit status, 128 + signal for a killed child, or
    // std::nullopt when the time ran out first.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool running();

    // Collects what the child has written so far, without blocking.
    const std::string& output();
    const std::string& errors();

    // Polls output() until it contains the text or the time runs out.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void signal(int number);

    // Runs to the end and gives the exit status (-1 on time-out).
    static int run(const std::vector<std::string>& argv, const Environment& environment, std::string* out,
                   std::string* err = nullptr);

private:
    void drain();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::optional<int> m_status;
    std::string m_outText;
    std::string m_errText;
};

// Polls the condition every few milliseconds until it holds or the time runs out.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace tvctest

#include <thread>

template <class Condition> bool tvctest::eventually(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
