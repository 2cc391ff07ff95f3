// Kernel services for the music thread, in the shape of the desktop kernel's: events that one
// thread sets and another waits for, threads that can be waited for like events, a periodic timer
// that sets an event, sleeping and thread priority.
#pragma once

#include <cstdint>

namespace platform {

// Events and threads are both waitable objects.
struct WaitableObject;
using EventHandle = WaitableObject*;
using ThreadHandle = WaitableObject*;

constexpr std::uint32_t WAIT_SIGNALLED = 0;
constexpr std::uint32_t WAIT_TIMED_OUT = 0x102;
constexpr std::uint32_t WAIT_FOREVER = 0xFFFFFFFF;

// A manual-reset event stays set until reset; an auto-reset event releases one wait and clears.
// Null on failure.
EventHandle createEvent(bool manualReset, bool initiallySet);
void setEvent(EventHandle event);
void resetEvent(EventHandle event);
// WAIT_SIGNALLED when the event is set (or the thread has ended) within the time, else
// WAIT_TIMED_OUT.
std::uint32_t waitForSingleObject(WaitableObject* object, std::uint32_t milliseconds);
// Frees an event or a thread handle. A thread that still runs is waited for first: no thread ever
// outlives the objects it uses.
bool closeHandle(WaitableObject* object);

using ThreadEntry = std::uint32_t (*)(void* parameter);
// Starts entry(parameter) on a new thread, held back until resumeThread when suspended.
// Null on failure.
ThreadHandle createThread(ThreadEntry entry, void* parameter, bool suspended,
                          std::uint32_t* threadId);
bool resumeThread(ThreadHandle thread);
// Raises the thread to the highest priority the system grants; false where it refuses.
bool setThreadPriorityTimeCritical(ThreadHandle thread);
// Ends a thread that does not stop by itself. Where the system cannot end a thread from outside,
// this waits until the thread has ended.
bool terminateThread(ThreadHandle thread, std::uint32_t exitCode);

// A periodic timer that sets the event every period. Returns a non-zero identifier, 0 on failure.
std::uint32_t timeSetEvent(std::uint32_t periodMilliseconds, EventHandle event);
void timeKillEvent(std::uint32_t timerId);

void sleepMilliseconds(std::uint32_t milliseconds);

} // namespace platform
