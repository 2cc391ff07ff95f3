// A thread that repeats one step until it is asked to stop, and the event it is asked with.
#pragma once

#include <cstdint>

#include "platform/threads.h"

namespace audio {

// An owned event handle.
class Event {
  public:
    explicit Event(bool manualReset);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    platform::EventHandle handle;
};

class WorkerThread {
  public:
    WorkerThread();

    // One unit of the thread's work, run again and again until the stop event is set.
    virtual bool step() = 0;

    // Starts the thread, held back when suspended. Returns the thread, or null when one already
    // runs or the system cannot start one.
    platform::ThreadHandle start(std::uint8_t suspended);
    // Sets the stop event (for good), gives the thread 100 ms to end after its current step and
    // ends it otherwise, then closes its handle.
    void stop();

    // The thread's body.
    static std::uint32_t run(void* parameter);

    static constexpr std::uint32_t STOP_WAIT_MS = 100;

  protected:
    // Destroys the stop event only: stop() ends the thread and closes its handle. Threads are
    // never deleted through this class.
    ~WorkerThread();

    Event stopEvent;
    std::uint32_t threadId = 0;
    platform::ThreadHandle thread = nullptr;
};

} // namespace audio
