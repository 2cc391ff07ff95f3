// Events, threads and the periodic timer the music thread is built on.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// createEvent's arguments are (manual reset, initially set). A zero timeout only polls, so each
// wait below reports the state without blocking.
TEST(Events, ManualResetStaysSetAutoResetReleasesOneWait) {
    EventHandle manual = createEvent(true, false);
    EventHandle automatic = createEvent(false, false);
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(waitForSingleObject(manual, 0), WAIT_TIMED_OUT);
    setEvent(manual);
    EXPECT_EQ(waitForSingleObject(manual, 0), WAIT_SIGNALLED);
    EXPECT_EQ(waitForSingleObject(manual, 0), WAIT_SIGNALLED);
    resetEvent(manual);
    EXPECT_EQ(waitForSingleObject(manual, 0), WAIT_TIMED_OUT);

    // Several sets before a wait count as one.
    setEvent(automatic);
    setEvent(automatic);
    // An auto-reset event is cleared by the wait that sees it, so the second poll times out.
    EXPECT_EQ(waitForSingleObject(automatic, 0), WAIT_SIGNALLED);
    EXPECT_EQ(waitForSingleObject(automatic, 0), WAIT_TIMED_OUT);
    EXPECT_TRUE(closeHandle(manual));
    EXPECT_TRUE(closeHandle(automatic));
}

TEST(Events, AWaitEndsWhenAnotherThreadSetsTheEvent) {
    EventHandle event = createEvent(false, false);
    std::thread setter([event] {
        std::this_thread::sleep_for(20ms);
        setEvent(event);
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForSingleObject(event, 5000), WAIT_SIGNALLED);
    // The 4 s bound shows the wait ended on the set after about 20 ms, not on its 5000 ms timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    setter.join();
    closeHandle(event);
}

struct Counter {
    std::atomic<int> runs{0};
    EventHandle stop = nullptr;
};

// Polls the stop event with a zero timeout and counts a run every millisecond; the thread returns
// 0 once stop is set.
std::uint32_t countUntilStopped(void* parameter) {
    auto* counter = static_cast<Counter*>(parameter);
    while (waitForSingleObject(counter->stop, 0) != WAIT_SIGNALLED) {
        ++counter->runs;
        sleepMilliseconds(1);
    }
    return 0;
}

TEST(Threads, AThreadIsWaitedForLikeAnEventAndASuspendedOneWaitsToBeResumed) {
    Counter counter;
    counter.stop = createEvent(true, false);
    std::uint32_t id = 0;
    ThreadHandle thread = createThread(countUntilStopped, &counter, true, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // 30 ms without the thread ending, and with no run counted, shows the suspended thread has not
    // started.
    EXPECT_EQ(waitForSingleObject(thread, 30), WAIT_TIMED_OUT);
    EXPECT_EQ(counter.runs.load(), 0);
    resumeThread(thread);
    while (counter.runs.load() == 0) std::this_thread::yield();
    EXPECT_EQ(waitForSingleObject(thread, 0), WAIT_TIMED_OUT);
    setEvent(counter.stop);
    EXPECT_EQ(waitForSingleObject(thread, 5000), WAIT_SIGNALLED);
    EXPECT_TRUE(closeHandle(thread));
    closeHandle(counter.stop);
}

TEST(Threads, TerminatingWaitsUntilTheThreadHasEnded) {
    Counter counter;
    counter.stop = createEvent(true, false);
    ThreadHandle thread = createThread(countUntilStopped, &counter, false, nullptr);
    ASSERT_NE(thread, nullptr);
    std::thread stopper([&counter] {
        std::this_thread::sleep_for(30ms);
        setEvent(counter.stop);
    });
    // The stopper sets stop after 30 ms, which lets countUntilStopped return. The zero-timeout
    // wait right after terminateThread expects the handle signalled, so terminateThread must have
    // waited for the thread to end.
    EXPECT_TRUE(terminateThread(thread, 0));
    EXPECT_EQ(waitForSingleObject(thread, 0), WAIT_SIGNALLED);
    stopper.join();
    closeHandle(thread);
    closeHandle(counter.stop);
}

TEST(PeriodicTimer, SetsItsEventEveryPeriodUntilKilled) {
    // An auto-reset event, as the music thread uses: ticks that pile up while nobody waits
    // count as one (see the event tests).
    EventHandle event = createEvent(false, false);
    std::uint32_t timer = timeSetEvent(10, event);
    ASSERT_NE(timer, 0u);
    int ticks = 0;
    auto started = std::chrono::steady_clock::now();
    while (ticks < 5 && std::chrono::steady_clock::now() - started < 10s)
        if (waitForSingleObject(event, 100) == WAIT_SIGNALLED) ++ticks;
    EXPECT_EQ(ticks, 5);

    timeKillEvent(timer);
    // Takes any tick that arrived before the kill, so the next wait sees only ticks after it.
    waitForSingleObject(event, 0);
    // 50 ms is five 10 ms periods with no tick, so the timer has stopped.
    EXPECT_EQ(waitForSingleObject(event, 50), WAIT_TIMED_OUT);
    timeKillEvent(timer); // a second kill is harmless
    closeHandle(event);
}

TEST(PeriodicTimer, RefusesAZeroPeriodOrAMissingEvent) {
    EventHandle event = createEvent(false, false);
    // A refused timer is reported as id 0, the same value the previous test asserts a working
    // timer never returns.
    EXPECT_EQ(timeSetEvent(0, event), 0u);
    EXPECT_EQ(timeSetEvent(10, nullptr), 0u);
    closeHandle(event);
}

} // namespace
