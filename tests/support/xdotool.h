#pragma once

// Real input through XTest, for tests of a Qt program on the test's own X server.
#include "x11Fixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tvctest {

// xdotool with the arguments, while the program goes on reading its events, as it does while a
// person types. Text to type takes a call of its own: xdotool types every argument after "type".
inline void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess tool(command);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool.running(); }, 20000)) << "xdotool did not end";
    ASSERT_EQ(tool.wait(std::chrono::milliseconds(0)), 0) << tool.standardError();
    QTest::qWait(200); // what the input brought is read before the test looks
}

} // namespace tvctest
