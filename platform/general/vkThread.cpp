/*
 * Runs the derived Process on a std::thread and sends any exception it throws to the error trace.
 * Startup and Join take turns on m_mutex. m_running marks a run in progress. m_worker holds the id
 * of the thread inside Process, so both methods can recognise a call from the worker itself
 * without taking the mutex.
 */
#include "vkThread.h"

#include "CTrace.h"
#include "bcpException.h"

#include <cerrno>
#include <exception>

vkThread::vkThread() = default;

vkThread::~vkThread() {
    if (!m_thread.joinable())
        return;
    if (m_worker.load() == std::this_thread::get_id())
        m_thread.detach(); // destroyed by its own Process: it cannot wait for itself
    else
        m_thread.join();
}

void vkThread::Startup() {
    if (m_worker.load() == std::this_thread::get_id())
        throw bcpException("The thread is already running", EBUSY, __FILE__, __LINE__, "Undefined");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        throw bcpException("The thread is already running", EBUSY, __FILE__, __LINE__, "Undefined");
    // A joinable std::thread must be joined before it is assigned a new one, or the program
    // terminates.
    if (m_thread.joinable())
        m_thread.join(); // a finished run nobody joined
    // Set before the thread exists, so isRunning is true at once and a second Startup throws.
    m_running = true;
    try {
        m_thread = std::thread(&vkThread::run, this);
    } catch (const std::system_error& e) {
        m_running = false;
        throw bcpException(std::string("Cannot start a thread: ") + e.what(), e.code().value(), __FILE__, __LINE__,
                           "Undefined");
    }
}

void vkThread::Join() {
    // Checked before the mutex: another thread may hold it while joining us.
    if (m_worker.load() == std::this_thread::get_id())
        throw bcpException("A thread cannot wait for itself", EDEADLK, __FILE__, __LINE__, "Undefined");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}

void vkThread::run() {
    m_worker = std::this_thread::get_id();
    try {
        Process();
    } catch (const bcpException& e) {
        CTrace::Error("Exception: Code: %0X Description: %s File: %s Line: %d RepositoryVersion: %s", e.getCode(),
                      e.getDescription().c_str(), e.getFile().c_str(), e.getLine(), e.getRepositoryVersion().c_str());
    } catch (const std::exception& e) {
        CTrace::Error("vkThread: the thread body failed: %s", e.what());
    } catch (...) {
        CTrace::Error("vkThread: the thread body failed with an unknown exception");
    }
    // Cleared first: a later thread may be given the same id.
    m_worker = std::thread::id();
    // Cleared after m_worker, so a Startup that sees false also sees the worker id already reset.
    m_running = false;
}
