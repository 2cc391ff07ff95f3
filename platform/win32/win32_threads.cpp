// The kernel services on Windows: events, threads and the multimedia timer, called directly.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>

#include "platform/threads.h"

#include <new>

namespace platform {
namespace {

// Every waitable handle crosses the interface as an opaque pointer holding the HANDLE value.
HANDLE toHandle(WaitableObject* object) {
    return reinterpret_cast<HANDLE>(object);
}
WaitableObject* fromHandle(HANDLE handle) {
    return reinterpret_cast<WaitableObject*>(handle);
}

// CreateThread passes one pointer, so the entry and its parameter travel together in this heap
// block.
struct ThreadStart {
    ThreadEntry entry;
    void* parameter;
};

DWORD WINAPI startThread(LPVOID parameter) {
    // The block is copied out and freed before the entry runs, so a thread that never returns
    // still frees it.
    ThreadStart start = *static_cast<ThreadStart*>(parameter);
    delete static_cast<ThreadStart*>(parameter);
    return start.entry(start.parameter);
}

} // namespace

EventHandle createEvent(bool manualReset, bool initiallySet) {
    return fromHandle(
        CreateEventA(nullptr, manualReset ? TRUE : FALSE, initiallySet ? TRUE : FALSE, nullptr));
}

void setEvent(EventHandle event) {
    SetEvent(toHandle(event));
}
void resetEvent(EventHandle event) {
    ResetEvent(toHandle(event));
}

std::uint32_t waitForSingleObject(WaitableObject* object, std::uint32_t milliseconds) {
    DWORD result = WaitForSingleObject(toHandle(object), milliseconds);
    // Every other outcome, including a failed or abandoned wait, is reported as timed out.
    return result == WAIT_OBJECT_0 ? WAIT_SIGNALLED : WAIT_TIMED_OUT;
}

bool closeHandle(WaitableObject* object) {
    return CloseHandle(toHandle(object)) != 0;
}

ThreadHandle createThread(ThreadEntry entry, void* parameter, bool suspended,
                          std::uint32_t* threadId) {
    auto* start = new (std::nothrow) ThreadStart{entry, parameter};
    // Out of memory returns null before any thread exists.
    if (start == nullptr) return nullptr;
    DWORD id = 0;
    HANDLE thread =
        CreateThread(nullptr, 0, startThread, start, suspended ? CREATE_SUSPENDED : 0, &id);
    if (thread == nullptr) {
        // The thread never started, so startThread will not free the block; it is freed here
        // instead.
        delete start;
        return nullptr;
    }
    if (threadId != nullptr) *threadId = id;
    return fromHandle(thread);
}

bool resumeThread(ThreadHandle thread) {
    // ResumeThread returns the previous suspend count, or -1 on failure.
    return ResumeThread(toHandle(thread)) != static_cast<DWORD>(-1);
}

bool setThreadPriorityTimeCritical(ThreadHandle thread) {
    return SetThreadPriority(toHandle(thread), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

bool terminateThread(ThreadHandle thread, std::uint32_t exitCode) {
    return TerminateThread(toHandle(thread), exitCode) != 0;
}

std::uint32_t timeSetEvent(std::uint32_t periodMilliseconds, EventHandle event) {
    // With TIME_CALLBACK_EVENT_SET the callback argument is the event handle, which the timer sets
    // every period; the returned id is 0 on failure.
    return ::timeSetEvent(periodMilliseconds, 0, reinterpret_cast<LPTIMECALLBACK>(toHandle(event)),
                          0, TIME_PERIODIC | TIME_CALLBACK_EVENT_SET);
}

void timeKillEvent(std::uint32_t timerId) {
    ::timeKillEvent(timerId);
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

} // namespace platform
