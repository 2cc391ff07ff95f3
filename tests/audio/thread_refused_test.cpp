// The music when the system refuses to start its thread: a kernel whose events work on the one
// test thread and whose createThread always fails, a timer that only keeps count, and a fake
// sound device. A song that cannot get its thread is not playing, and says so.
#include "assets/song/song_data.h"
#include "audio/music_service.h"
#include "audio/music_thread.h"
#include "music/module.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "tests/audio/fake_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace audio;

struct platform::WaitableObject {
    bool manualReset;
    bool set;
};

namespace {
int handlesOpen = 0;
int threadsAsked = 0;
int timersAlive = 0;
std::uint32_t nextTimer = 1;
std::vector<std::string> boxes;
} // namespace

EventHandle platform::createEvent(bool manualReset, bool initiallySet) {
    ++handlesOpen;
    return new WaitableObject{manualReset, initiallySet};
}
void platform::setEvent(EventHandle event) {
    if (event != nullptr) event->set = true;
}
void platform::resetEvent(EventHandle event) {
    if (event != nullptr) event->set = false;
}
std::uint32_t platform::waitForSingleObject(WaitableObject* object, std::uint32_t) {
    if (object == nullptr || !object->set) return WAIT_TIMED_OUT;
    if (!object->manualReset) object->set = false;
    return WAIT_SIGNALLED;
}
bool platform::closeHandle(WaitableObject* object) {
    if (object == nullptr) return false;
    --handlesOpen;
    delete object;
    return true;
}
ThreadHandle platform::createThread(ThreadEntry, void*, bool, std::uint32_t*) {
    ++threadsAsked;
    return nullptr;
}
bool platform::resumeThread(ThreadHandle) {
    return false;
}
bool platform::setThreadPriorityTimeCritical(ThreadHandle thread) {
    return thread != nullptr;
}
bool platform::terminateThread(ThreadHandle, std::uint32_t) {
    return false;
}
std::uint32_t platform::timeSetEvent(std::uint32_t, EventHandle) {
    ++timersAlive;
    return nextTimer++;
}
void platform::timeKillEvent(std::uint32_t) {
    --timersAlive;
}
void platform::sleepMilliseconds(std::uint32_t) {}

MessageAnswer platform::messageBox(const char* text, const char* caption, MessageButtons,
                                   MessageIcon) {
    boxes.push_back(std::string(caption) + ": " + text);
    return MessageAnswer::Ok;
}

namespace {

class ThreadRefusedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakeSound();
        fakeSound.alwaysRoom = true;
        boxes.clear();
        threadsAsked = 0;
    }
    void TearDown() override {
        MusicService::stop();
        // Everything the half-started song made is gone again.
        EXPECT_EQ(handlesOpen, 0);
        EXPECT_EQ(timersAlive, 0);
        EXPECT_EQ(fakeSound.devices, 0);
        EXPECT_EQ(fakeSound.buffers, 0);
    }
    std::vector<std::uint8_t> image{SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE};
    music::Module module{image.data()};
};

TEST_F(ThreadRefusedTest, ASongWithoutItsThreadIsAStartFailureThatStopTearsDown) {
    MusicThread player(module, nullptr, 1);
    EXPECT_EQ(player.start(), 3);
    EXPECT_EQ(threadsAsked, 1);
    // Half started: the device, the timer and its event stay until stop.
    EXPECT_EQ(fakeSound.devices, 1);
    EXPECT_EQ(timersAlive, 1);
    player.stop();
    EXPECT_EQ(fakeSound.devices, 0);
    EXPECT_EQ(timersAlive, 0);
    EXPECT_EQ(handlesOpen, 1); // the stop event, which lives as long as the player
}

TEST_F(ThreadRefusedTest, TheServiceSaysSoOnceAndTheGameGoesOn) {
    MusicService::start(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"ERROR: Direct-X error"});
    EXPECT_NE(MusicService::musicPlayer, nullptr);
    MusicService::stop();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MusicService::musicPlayer, nullptr);
}

} // namespace
