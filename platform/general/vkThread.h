#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// A worker thread: Startup runs Process once on a new thread, Join waits for
// it to return. After Join the same object can be started again.
//
// A derived class must Join in its own destructor: by the time this base
// destructor runs, the members Process uses are gone, and a thread that has
// not yet entered Process would call a pure virtual function. The base still
// joins a thread that is left, since destroying a running std::thread would
// end the whole process.
class vkThread {
public:
    vkThread();
    virtual ~vkThread();
    vkThread(const vkThread&) = delete;
    vkThread& operator=(const vkThread&) = delete;

    // Throws bcpException while a run is still going on (also when called
    // from Process).
    void Startup();
    // Returns at once when nothing was started. Throws bcpException when
    // called from the thread's own Process.
    void Join();
    // True from Startup until Process has returned.
    bool isRunning() const { return m_running; }

protected:
    // The thread body. An exception leaving it is written to the error trace
    // and ends the run.
    virtual void Process() = 0;

private:
    void run();

    std::mutex m_mutex; // Startup and Join
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    // The thread while it runs Process, so that it can be told apart without
    // the mutex another thread may hold while joining it.
    std::atomic<std::thread::id> m_worker{};
};
