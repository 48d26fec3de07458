/*
 * Tests vkThread, CCondMutex and CCriticalSection with small worker subclasses. Each worker
 * overrides Process, is started with Startup and waited for with Join, and the test thread drives
 * or observes it through shared fields. Waits on a worker go through eventually, so a stuck worker
 * fails an assertion after a deadline. The cases cover a suspend and resume handshake, restarting,
 * exceptions in the body, destruction while running, Broadcast, and mutual exclusion.
 */
#include "CCondMutex.h"
#include "CCriticalSection.h"
#include "bcpException.h"
#include "tvcTestSupport.h"
#include "vkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits for a condition with a deadline, so that a fault fails the test
// instead of hanging it.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    // Polls every millisecond and returns false only after a failed check made past the deadline.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A worker that asks questions and waits for each answer, the way a purge
// asks what to do about a file it cannot remove.
class AskingWorker : public vkThread {
public:
    AskingWorker(int questions, bool slowToWait) : m_questions(questions), m_slowToWait(slowToWait) {}
    ~AskingWorker() override { Join(); }

    // GUI side: the oldest open question, or -1.
    int pendingQuestion() {
        // m_queueLock guards only the queue; the answer handshake uses m_condition instead.
        m_queueLock.Enter();
        const int q = m_queue.empty() ? -1 : m_queue.front();
        if (q >= 0)
            m_queue.pop_front();
        m_queueLock.Leave();
        return q;
    }
    void Resume(int answer) {
        // m_answer and the cleared flag are set under the condition lock before Signal. A worker
        // that has not yet begun to wait then finds the flag already clear and does not wait,
        // which is the case slowToWait exercises.
        m_condition.Lock();
        m_answer = answer;
        m_suspended = false;
        m_condition.Signal();
        m_condition.Unlock();
    }
    const std::vector<int>& answers() const { return m_answers; }

protected:
    void Process() override {
        for (int q = 0; q < m_questions; ++q) {
            m_condition.Lock();
            // The flag is set before the question is queued, so an answer arriving before Suspend
            // is not overwritten by it.
            m_suspended = true;
            m_condition.Unlock();
            m_queueLock.Enter();
            m_queue.push_back(q);
            m_queueLock.Leave();
            if (m_slowToWait)
                std::this_thread::sleep_for(2ms); // the answer comes before the wait begins
            Suspend();
            // No new answer can come before the next question is queued, so m_answer holds this
            // question's answer.
            m_answers.push_back(m_answer);
        }
    }

private:
    void Suspend() {
        m_condition.Lock();
        // The loop rechecks the flag after every wakeup and skips the wait if Resume came first.
        while (m_suspended)
            m_condition.Wait();
        m_condition.Unlock();
    }

    const int m_questions;
    const bool m_slowToWait;
    CCondMutex m_condition;
    bool m_suspended = false;
    int m_answer = 0;
    CCriticalSection m_queueLock;
    std::deque<int> m_queue;
    // Written only by the worker thread and read by the test after Join.
    std::vector<int> m_answers;
};

TEST(Threads, aSuspendedWorkerResumesWithEachAnswerAndNoneIsLost) {
    // Both timings: the answer after the worker waits, and the answer before it waits.
    for (const bool slowToWait : {false, true}) {
        const int questions = 40;
        AskingWorker worker(questions, slowToWait);
        worker.Startup();
        for (int expected = 0; expected < questions; ++expected) {
            int q = -1;
            ASSERT_TRUE(eventually([&] { return (q = worker.pendingQuestion()) >= 0; }))
                << "no question " << expected << (slowToWait ? " (slow to wait)" : "");
            EXPECT_EQ(q, expected);
            // Answers are 1000 + q, so each can be matched to its question in order.
            worker.Resume(1000 + q);
        }
        ASSERT_TRUE(eventually([&] { return !worker.isRunning(); })) << "the worker did not finish";
        worker.Join();
        std::vector<int> expectedAnswers;
        for (int q = 0; q < questions; ++q)
            expectedAnswers.push_back(1000 + q);
        EXPECT_EQ(worker.answers(), expectedAnswers);
    }
}

class CountingWorker : public vkThread {
public:
    ~CountingWorker() override { Join(); }
    std::atomic<int> runs{0};
    // While hold is true Process keeps running, so the test can see isRunning and try a second
    // Startup.
    std::atomic<bool> hold{false};
    // Written by the worker and read by the test only after Join.
    std::thread::id lastThread;

protected:
    void Process() override {
        lastThread = std::this_thread::get_id();
        while (hold)
            std::this_thread::sleep_for(1ms);
        ++runs;
    }
};

TEST(Threads, aJoinedThreadStartsAgainAndAStartedOneRefusesASecondStart) {
    CountingWorker worker;
    EXPECT_FALSE(worker.isRunning());
    worker.Join(); // never started: nothing to wait for

    for (int round = 1; round <= 3; ++round) {
        worker.hold = true;
        worker.Startup();
        EXPECT_TRUE(worker.isRunning());
        // A second Startup while the first run is active throws.
        EXPECT_THROW(worker.Startup(), bcpException);
        worker.hold = false;
        worker.Join();
        EXPECT_FALSE(worker.isRunning());
        EXPECT_EQ(worker.runs, round);
        // Process runs on a thread other than the test's.
        EXPECT_NE(worker.lastThread, std::this_thread::get_id());
    }

    // A run that ended but was never joined does not block the next start.
    worker.Startup();
    ASSERT_TRUE(eventually([&] { return !worker.isRunning(); }));
    // Starting again after the run ended, without a Join in between, is accepted.
    worker.Startup();
    worker.Join();
    // 3 rounds plus the two runs started below make 5.
    EXPECT_EQ(worker.runs, 5);
}

class FailingWorker : public vkThread {
public:
    ~FailingWorker() override { Join(); }
    std::function<void()> body;
    bool joinFailed = false;

protected:
    void Process() override { body(); }
};

TEST(Threads, anExceptionLeavingTheBodyIsTracedAndEndsOnlyThatRun) {
    tvctest::TraceCapture trace;
    FailingWorker worker;
    // The trace line must show the code 0x8847 as 8847, followed by the description, file and
    // line.
    worker.body = [] { throw bcpException("the volume went away", 0x8847, "purge.cpp", 42, "r7"); };
    worker.Startup();
    worker.Join();
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(trace.matching("Exception: Code: 8847 Description: the volume went away File: purge.cpp Line: 42").size(),
              1u);

    // An exception that is not a bcpException is traced by its what() text.
    worker.body = [] { throw std::runtime_error("plain failure"); };
    worker.Startup();
    worker.Join();
    EXPECT_EQ(trace.matching("plain failure").size(), 1u);

    // Waiting for itself would never end; the body is told so instead.
    worker.body = [&worker] {
        try {
            worker.Join();
        } catch (const bcpException&) {
            worker.joinFailed = true;
        }
    };
    worker.Startup();
    worker.Join();
    // The Join made from inside the body threw a bcpException and did not wait.
    EXPECT_TRUE(worker.joinFailed);
}

// The flags live outside the worker so the test can read them after the object is gone.
std::atomic<bool> g_forgetfulStarted{false};
std::atomic<bool> g_forgetfulFinished{false};

// Forgets to Join in its destructor; touches nothing of its own in the body.
class ForgetfulWorker : public vkThread {
protected:
    void Process() override {
        g_forgetfulStarted = true;
        std::this_thread::sleep_for(30ms);
        g_forgetfulFinished = true;
    }
};

TEST(Threads, aThreadStillRunningWhenItsObjectGoesIsWaitedForNotLeftToCrash) {
    {
        ForgetfulWorker worker;
        worker.Startup();
        ASSERT_TRUE(eventually([] { return g_forgetfulStarted.load(); }));
    }
    // True here means the destruction waited for the body that was still sleeping.
    EXPECT_TRUE(g_forgetfulFinished);
}

class GateWaiter : public vkThread {
public:
    GateWaiter(CCondMutex& gate, bool& open, int& waiting) : m_gate(gate), m_open(open), m_waiting(waiting) {}
    ~GateWaiter() override { Join(); }

protected:
    // The waiter counts itself and waits under the gate's lock, so the test's count and the open
    // flag are only touched under that lock.
    void Process() override {
        m_gate.Lock();
        ++m_waiting;
        while (!m_open)
            m_gate.Wait();
        m_gate.Unlock();
    }

private:
    CCondMutex& m_gate;
    bool& m_open;
    int& m_waiting;
};

TEST(Threads, broadcastWakesEveryWaiter) {
    CCondMutex gate;
    bool open = false;
    int waiting = 0;
    std::vector<std::unique_ptr<GateWaiter>> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.push_back(std::make_unique<GateWaiter>(gate, open, waiting));
        waiters.back()->Startup();
    }
    auto allWaiting = [&] {
        gate.Lock();
        const bool all = waiting == 4;
        gate.Unlock();
        return all;
    };
    auto running = [&] {
        int n = 0;
        for (auto& w : waiters)
            n += w->isRunning();
        return n;
    };
    // All four must be counted first; a waiter that has not begun to wait would not need the
    // Broadcast.
    ASSERT_TRUE(eventually(allWaiting));

    gate.Lock();
    open = true;
    gate.Broadcast();
    gate.Unlock();
    // A Broadcast that woke only one waiter leaves the rest asleep until this 2-second limit.
    const bool allWoke = eventually([&] { return running() == 0; }, 2000ms);
    EXPECT_TRUE(allWoke) << running() << " waiters still asleep";
    while (running() > 0) { // let stragglers of a faulty Broadcast go
        gate.Signal();
        std::this_thread::sleep_for(1ms);
    }
}

TEST(Threads, aCriticalSectionLetsOneThreadInAtATime) {
    CCriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200000; ++i) {
                section.Enter();
                // A separate read and write, so unprotected threads would lose increments; 4
                // threads of 200000 reach 800000 only with exclusion.
                counter = counter + 1;
                section.Leave();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4L * 200000L);
}

} // namespace
