// The periodic timer: a thread of its own that sets an event once every period.
#include "platform/threads.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// There is one of these per running timer: stopping, set under mutex and announced through
// stopRequested, ends runTimer's loop, and timeKillEvent joins thread before deleting the record.
struct PeriodicTimer {
    std::mutex mutex;
    std::condition_variable stopRequested;
    bool stopping = false;
    std::thread thread;
};

std::mutex timersMutex;
std::map<std::uint32_t, PeriodicTimer*> timers;
std::uint32_t nextTimerId = 1;

void runTimer(PeriodicTimer* timer, std::chrono::milliseconds period, EventHandle event) {
    auto next = Clock::now() + period;
    std::unique_lock lock(timer->mutex);
    // wait_until returns false when next passes with stopping still false, so each timeout sets
    // the event. Example with a 10 ms period from t: it sets at t+10 and t+20; if the wait due at
    // t+30 wakes late at t+45, next becomes t+40, already past, so the following tick is at t+55.
    while (!timer->stopRequested.wait_until(lock, next, [timer] { return timer->stopping; })) {
        setEvent(event);
        next += period;
        // After a long stall, tick from now on rather than firing a burst to catch up.
        if (next < Clock::now()) next = Clock::now() + period;
    }
}

} // namespace

std::uint32_t timeSetEvent(std::uint32_t periodMilliseconds, EventHandle event) {
    if (periodMilliseconds == 0 || event == nullptr) return 0;
    auto* timer = new (std::nothrow) PeriodicTimer;
    if (timer == nullptr) return 0;
    try {
        timer->thread =
            std::thread(runTimer, timer, std::chrono::milliseconds(periodMilliseconds), event);
    } catch (...) {
        delete timer;
        return 0;
    }
    std::lock_guard lock(timersMutex);
    std::uint32_t id = nextTimerId++;
    // Identifiers skip 0 on wraparound, since 0 is what timeSetEvent returns on failure.
    if (nextTimerId == 0) nextTimerId = 1;
    timers[id] = timer;
    return id;
}

void timeKillEvent(std::uint32_t timerId) {
    PeriodicTimer* timer = nullptr;
    {
        std::lock_guard lock(timersMutex);
        auto found = timers.find(timerId);
        if (found == timers.end()) return;
        timer = found->second;
        timers.erase(found);
    }
    {
        std::lock_guard lock(timer->mutex);
        timer->stopping = true;
        timer->stopRequested.notify_all();
    }
    // timer->mutex is released before the join so the timer thread can take it, see stopping and
    // return.
    timer->thread.join();
    delete timer;
}

} // namespace platform
