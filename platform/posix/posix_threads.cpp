// The kernel services over the C++ standard library and POSIX scheduling.
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

// Serves as both an event and a thread handle: the mutex guards every field, changed wakes waiters
// whenever set or released changes, and a thread's set turns true only when its entry returns, so
// waitForSingleObject waits for a thread's end just as it waits for an event.
struct platform::WaitableObject {
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    bool manualReset = true;
    // For threads only.
    std::thread thread;
    bool isThread = false;
    // runThread holds back the entry until this is true; createThread sets it unless the thread is
    // made suspended, and resumeThread sets it later.
    bool released = false; // a suspended thread may run
    ThreadEntry entry = nullptr;
    void* parameter = nullptr;
};

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

void runThread(WaitableObject* object) {
    {
        std::unique_lock lock(object->mutex);
        object->changed.wait(lock, [object] { return object->released; });
    }
    // The entry runs with the mutex released, so waits, resumeThread and closeHandle on this
    // handle are not blocked while it runs.
    object->entry(object->parameter);
    std::lock_guard lock(object->mutex);
    object->set = true;
    object->changed.notify_all();
}

} // namespace

EventHandle createEvent(bool manualReset, bool initiallySet) {
    auto* event = new (std::nothrow) WaitableObject;
    if (event == nullptr) return nullptr;
    event->manualReset = manualReset;
    event->set = initiallySet;
    return event;
}

void setEvent(EventHandle event) {
    if (event == nullptr) return;
    std::lock_guard lock(event->mutex);
    event->set = true;
    event->changed.notify_all();
}

void resetEvent(EventHandle event) {
    if (event == nullptr) return;
    std::lock_guard lock(event->mutex);
    event->set = false;
}

std::uint32_t waitForSingleObject(WaitableObject* object, std::uint32_t milliseconds) {
    if (object == nullptr) return WAIT_TIMED_OUT;
    std::unique_lock lock(object->mutex);
    auto isSet = [object] { return object->set; };
    bool signalled;
    if (milliseconds == WAIT_FOREVER) {
        object->changed.wait(lock, isSet);
        signalled = true;
    } else {
        signalled = object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet);
    }
    if (!signalled) return WAIT_TIMED_OUT;
    // An auto-reset event is consumed by the waiter that returns: notify_all wakes every waiter,
    // but the first to take the mutex clears set, and the others recheck the predicate and keep
    // waiting. A finished thread stays set for every waiter.
    if (!object->isThread && !object->manualReset) object->set = false;
    return WAIT_SIGNALLED;
}

// For a thread, closing blocks until its entry returns, because the thread is released and then
// joined before the record is deleted.
bool closeHandle(WaitableObject* object) {
    if (object == nullptr) return false;
    if (object->isThread) {
        resumeThread(object); // a thread never started must still be able to end
        if (object->thread.joinable()) object->thread.join();
    }
    delete object;
    return true;
}

ThreadHandle createThread(ThreadEntry entry, void* parameter, bool suspended,
                          std::uint32_t* threadId) {
    if (entry == nullptr) return nullptr;
    auto* object = new (std::nothrow) WaitableObject;
    if (object == nullptr) return nullptr;
    object->isThread = true;
    object->entry = entry;
    object->parameter = parameter;
    object->released = !suspended;
    try {
        object->thread = std::thread(runThread, object);
    } catch (...) {
        delete object;
        return nullptr;
    }
    if (threadId != nullptr) {
        // Identifiers are a per-process count starting at 1, not the system's thread identifiers.
        static std::uint32_t lastThreadId = 0;
        *threadId = ++lastThreadId;
    }
    return object;
}

bool resumeThread(ThreadHandle thread) {
    if (thread == nullptr || !thread->isThread) return false;
    std::lock_guard lock(thread->mutex);
    thread->released = true;
    thread->changed.notify_all();
    return true;
}

bool setThreadPriorityTimeCritical(ThreadHandle thread) {
    if (thread == nullptr || !thread->isThread || !thread->thread.joinable()) return false;
    sched_param parameter{};
    // This is the highest real-time FIFO priority; pthread_setschedparam refuses it without the
    // needed privilege, and then false is returned.
    parameter.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(thread->thread.native_handle(), SCHED_FIFO, &parameter) == 0;
}

bool terminateThread(ThreadHandle thread, std::uint32_t) {
    // POSIX has no safe way to end another thread: the music thread is built to notice the stop
    // request within its wait, so waiting for it is bounded.
    if (thread == nullptr || !thread->isThread) return false;
    // The exit code is ignored: a suspended thread is released so it can reach its end, then
    // joined; a later closeHandle finds it no longer joinable and only deletes it.
    resumeThread(thread);
    if (thread->thread.joinable()) thread->thread.join();
    return true;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
