// The music thread, the timer and the music service, with a fake sound device and a timer that
// can be refused; the threads and events are the real ones.
#include "assets/song/song_data.h"
#include "audio/music_service.h"
#include "audio/music_thread.h"
#include "audio/output_level.h"
#include "audio/song_renderer.h"
#include "music/module.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "tests/audio/fake_sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace audio;
using music::Module;
using namespace std::chrono_literals;

// Message boxes, recorded.
namespace {
// One recorded messageBox call.
struct Box {
    std::string text, caption;
    MessageButtons buttons;
    MessageIcon icon;
};
std::mutex boxesMutex;
std::vector<Box> boxes;
} // namespace

// Records under boxesMutex and answers Ok at once, so code under test never waits for a user.
MessageAnswer platform::messageBox(const char* text, const char* caption, MessageButtons buttons,
                                   MessageIcon icon) {
    std::lock_guard lock(boxesMutex);
    boxes.push_back({text, caption, buttons, icon});
    return MessageAnswer::Ok;
}

// A periodic timer that a test can refuse.
namespace {
// When set, timeSetEvent answers 0 and starts no thread.
std::atomic<bool> refuseTimer{false};
// Owned through the timers map until timeKillEvent removes, joins and deletes it.
struct TestTimer {
    std::atomic<bool> stopping{false};
    std::thread thread;
};
std::mutex timersMutex;
std::map<std::uint32_t, TestTimer*> timers;
// Identifiers start at 1, so a real timer never shares the 0 that signals refusal.
std::uint32_t nextTimer = 1;
// TearDown expects this back at zero, so every granted timer must have been killed.
std::atomic<int> timersAlive{0};
} // namespace

std::uint32_t platform::timeSetEvent(std::uint32_t period, EventHandle event) {
    if (refuseTimer) return 0;
    auto* timer = new TestTimer;
    // The stop flag is read only between sleeps, so killing a timer can wait up to one period in
    // join.
    timer->thread = std::thread([timer, period, event] {
        while (!timer->stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(period));
            setEvent(event);
        }
    });
    ++timersAlive;
    std::lock_guard lock(timersMutex);
    timers[nextTimer] = timer;
    return nextTimer++;
}

// Unknown or already killed identifiers are ignored. The entry leaves the map under the lock, but
// the join runs outside it so other timer calls do not wait on it.
void platform::timeKillEvent(std::uint32_t id) {
    TestTimer* timer;
    {
        std::lock_guard lock(timersMutex);
        auto found = timers.find(id);
        if (found == timers.end()) return;
        timer = found->second;
        timers.erase(found);
    }
    timer->stopping = true;
    timer->thread.join();
    delete timer;
    --timersAlive;
}

namespace {

// The first ticks of the game's song as the replay makes them without any device.
std::vector<std::uint8_t> offlineRender(int ticks) {
    // The renderer works on its own copy of the song image, and each tick contributes 1764 bytes,
    // the block size that the ring comparisons below count in.
    std::vector<std::uint8_t> image(SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE);
    Module module(image.data());
    SongRenderer song(module, 1);
    EXPECT_EQ(song.start(), 0);
    std::vector<std::uint8_t> out;
    for (int tick = 0; tick < ticks; ++tick) {
        song.tick();
        const std::uint8_t* block = song.getMixer().getMixBuffer();
        out.insert(out.end(), block, block + 1764);
    }
    return out;
}

class MusicThreadTest : public ::testing::Test {
  protected:
    // Clears the fake device, the timer refusal and the recorded boxes, so each test starts from a
    // device with no history.
    void SetUp() override {
        resetFakeSound();
        refuseTimer = false;
        std::lock_guard lock(boxesMutex);
        boxes.clear();
    }
    void TearDown() override {
        // The service is stopped before the checks, so any timer, device or buffer a test leaves
        // alive fails here.
        MusicService::stop();
        EXPECT_EQ(timersAlive.load(), 0);
        EXPECT_EQ(fakeSound.devices, 0);
        EXPECT_EQ(fakeSound.buffers, 0);
    }
    std::vector<std::uint8_t> image{SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE};
    Module module{image.data()};
};

TEST_F(MusicThreadTest, APlayingSongWritesTheReplaysBlocksIntoTheRingInOrder) {
    // The ring never fills, so the thread writes as fast as it can mix.
    fakeSound.alwaysRoom = true;
    MusicThread player(module, nullptr, 1);
    ASSERT_EQ(player.start(), 0);
    // A second thread is refused while the first runs.
    EXPECT_EQ(player.WorkerThread::start(0), nullptr);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(fakeSound.mutex);
            // The first 32768 bytes unlocked are left out of the comparison below, so the wait is
            // for those plus 60 blocks of song.
            if (fakeSound.written.size() >= 32768 + 60 * 1764) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    player.stop();
    // The thread has ended and the device is gone: nothing more reaches the ring.
    EXPECT_EQ(fakeSound.devices, 0);
    const std::size_t writtenAtStop = fakeSound.written.size();
    // A pause after stop shows that no late write arrives once the thread has ended.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fakeSound.written.size(), writtenAtStop);
    std::vector<std::uint8_t> played(fakeSound.written.begin() + 32768, fakeSound.written.end());
    ASSERT_GE(played.size(), 60u * 1764);
    std::vector<std::uint8_t> expected = offlineRender(static_cast<int>(played.size() / 1764));
    // Only whole blocks are compared; any partial block at the end is dropped.
    played.resize(expected.size());
    EXPECT_TRUE(played == expected);
    // Stopping again releases nothing twice (nor does the destructor after it, see TearDown).
    const int callsAfterFirstStop = static_cast<int>(fakeSound.calls.size());
    // A second stop must make no device call at all.
    player.stop();
    EXPECT_EQ(static_cast<int>(fakeSound.calls.size()), callsAfterFirstStop);
}

// Blocks the ring has taken so far, under the fake device's lock.
std::size_t blocksWritten() {
    std::lock_guard lock(fakeSound.mutex);
    return fakeSound.written.size() / 1764;
}

// Waits until the ring has taken this many blocks; false after 20 seconds.
bool waitForBlocks(std::size_t blocks) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (blocksWritten() < blocks) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Byte 128 is the mixer's silence; the caller must first wait until written holds lastBlock
// blocks, or the loop reads past its end.
bool silentFrom(std::size_t firstBlock, std::size_t lastBlock) {
    std::lock_guard lock(fakeSound.mutex);
    for (std::size_t at = firstBlock * 1764; at < lastBlock * 1764; ++at)
        if (fakeSound.written[at] != 128) return false;
    return true;
}

TEST_F(MusicThreadTest, MusicTurnedOffAndOnFromTheWindowsThreadReachesTheRingWithinABlock) {
    fakeSound.alwaysRoom = true;
    OutputLevel level;
    MusicService::start(nullptr, {}, &level);
    // Past the ring's first silence and the song's count-in.
    const std::size_t playing = 32768 / 1764 + 150;
    ASSERT_TRUE(waitForBlocks(playing + 20));
    ASSERT_FALSE(silentFrom(playing, playing + 20));

    level.toggleMuted();
    // The block being mixed at the time may be either.
    const std::size_t mutedFrom = blocksWritten() + 1;
    ASSERT_TRUE(waitForBlocks(mutedFrom + 50));
    EXPECT_TRUE(silentFrom(mutedFrom, mutedFrom + 50));

    level.toggleMuted();
    const std::size_t onFrom = blocksWritten() + 1;
    ASSERT_TRUE(waitForBlocks(onFrom + 50));
    EXPECT_FALSE(silentFrom(onFrom, onFrom + 50));
}

TEST_F(MusicThreadTest, StartReportsWhichPartFailed) {
    {
        // Image bytes that do not load give result 1 before any device is created.
        std::vector<std::uint8_t> garbage(4096, 0x55);
        Module notAModule(garbage.data());
        MusicThread player(notAModule, nullptr, 1);
        EXPECT_EQ(player.start(), 1);
        EXPECT_FALSE(fakeSound.called("create"));
    }
    {
        fakeSound.failing.insert("create");
        MusicThread player(module, nullptr, 1);
        EXPECT_EQ(player.start(), 2);
        fakeSound.failing.clear();
    }
    {
        // Result 3 means the device and stream were already running, so only stop releases them.
        refuseTimer = true;
        MusicThread player(module, nullptr, 1);
        EXPECT_EQ(player.start(), 3);
        // Nothing was undone: the stream loops silence until the player stops.
        EXPECT_EQ(fakeSound.devices, 1);
        player.stop();
        EXPECT_EQ(fakeSound.devices, 0);
    }
}

TEST_F(MusicThreadTest, AThreadStuckWaitingForRoomStillStopsWithinAHundredMilliseconds) {
    MusicThread player(module, nullptr, 1);
    // Without alwaysRoom the play position stays at 0, so the thread soon waits for room on every
    // query.
    ASSERT_EQ(player.start(), 0); // the play position never moves: the ring fills and stays full
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Thirty position queries show that the thread is looping in its wait rather than still
    // starting up.
    while (fakeSound.positionQueries.load() < 30 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(fakeSound.positionQueries.load(), 30);
    auto asked = std::chrono::steady_clock::now();
    player.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 100ms);
}

TEST_F(MusicThreadTest, TheServiceStartsTheGamesSongWithoutAMessage) {
    fakeSound.alwaysRoom = true;
    MusicService::start(nullptr);
    ASSERT_NE(MusicService::musicModule, nullptr);
    ASSERT_NE(MusicService::musicPlayer, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(fakeSound.devices, 1);

    // A second start ends the first song before it builds the next.
    MusicService::start(nullptr);
    // Exactly one device release between the two creations shows that the first song ended before
    // the second was built.
    EXPECT_EQ(fakeSound.count("releaseDevice"), 1);
    EXPECT_EQ(fakeSound.count("create"), 2);
    EXPECT_EQ(fakeSound.devices, 1);

    MusicService::stop();
    EXPECT_EQ(MusicService::musicModule, nullptr);
    EXPECT_EQ(MusicService::musicPlayer, nullptr);
    EXPECT_EQ(fakeSound.devices, 0);
}

TEST_F(MusicThreadTest, StoppingWithNothingStartedDoesNothing) {
    MusicService::stop();
    EXPECT_TRUE(fakeSound.calls.empty());
    EXPECT_EQ(MusicService::musicPlayer, nullptr);
}

TEST_F(MusicThreadTest, WithoutASoundDeviceTheServiceSaysSoOnceAndKeepsThePlayer) {
    // The service shows one message box and keeps its player, whose stop must still succeed.
    fakeSound.failing.insert("create");
    MusicService::start(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Direct-X error");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(boxes[0].icon, MessageIcon::None);
    EXPECT_NE(MusicService::musicPlayer, nullptr);
    MusicService::stop();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MusicService::musicPlayer, nullptr);
}

TEST_F(MusicThreadTest, ASongImageThatIsNoModuleIsToldAndDropped) {
    char tag[3];
    // The three tag bytes at offset 26 are saved so the shared song image can be restored.
    std::memcpy(tag, SONG_IMAGE + 26, 3);
    std::memcpy(SONG_IMAGE + 26, "???", 3);
    MusicService::start(nullptr);
    // Restored before any assertion, so a failing check cannot leave the image broken for later
    // tests.
    std::memcpy(SONG_IMAGE + 26, tag, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No QX module");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(MusicService::musicModule, nullptr);
    EXPECT_EQ(MusicService::musicPlayer, nullptr);
    // The module is rejected before any device is created.
    EXPECT_FALSE(fakeSound.called("create"));
}

} // namespace
