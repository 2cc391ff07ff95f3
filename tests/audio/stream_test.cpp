// The sound output against a fake device: every step of the start and its failures, the ring
// writes with their wait, and the release.
#include "audio/sound_output.h"
#include "tests/audio/fake_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace platform;
using audio::SoundOutput;

namespace {

// The ring size as the output sees it; the wrap and free-space arithmetic below is done modulo
// this.
constexpr std::uint32_t RING = SoundOutput::RING_BYTES;

// SetUp clears the fake device's record and counters before each test, so call lists and counts
// start empty.
class StreamTest : public ::testing::Test {
  protected:
    void SetUp() override { resetFakeSound(); }
    int windowObject = 0;
    // The fake only records this handle and the test compares it, so the address of a local int is
    // enough.
    WindowHandle window = reinterpret_cast<WindowHandle>(&windowObject);
    SoundOutput output;

    // Checks both sides: the fake's open device and buffer counts and the output's own view of
    // what it holds.
    bool everythingReleased() {
        return fakeSound.devices == 0 && fakeSound.buffers == 0 && !output.hasDevice() &&
               !output.hasStreamBuffer();
    }
};

TEST_F(StreamTest, StartOpensTheDeviceAndLoopsARingOfSilence) {
    ASSERT_TRUE(output.start(window, 1));
    // The start must make these device calls in exactly this order; the one lock and unlock pair
    // is the fill of the ring with silence.
    EXPECT_EQ(fakeSound.calls, (std::vector<std::string>{
                                   "create", "initialize", "cooperative", "createPrimary",
                                   "setFormat", "playPrimary", "createStream", "lock", "unlock",
                                   "setVolume", "setFrequency", "setPan", "playStream"}));
    EXPECT_EQ(fakeSound.cooperativeWindow, window);
    EXPECT_EQ(fakeSound.cooperativeLevel, 3u);
    EXPECT_EQ(fakeSound.primaryDescription.size, 20u);
    EXPECT_EQ(fakeSound.primaryDescription.flags, 1u);
    EXPECT_EQ(fakeSound.primaryDescription.bufferBytes, 0u);
    EXPECT_EQ(fakeSound.primaryDescription.format, nullptr);
    EXPECT_EQ(fakeSound.streamDescription.size, 20u);
    EXPECT_EQ(fakeSound.streamDescription.flags, 0xC1F8u);
    EXPECT_EQ(fakeSound.streamDescription.bufferBytes, 32768u);
    EXPECT_EQ(fakeSound.streamFormat.channels, 2);
    EXPECT_EQ(fakeSound.primaryFormat.channels, 2);
    EXPECT_EQ(fakeSound.playFlags, SOUND_PLAY_LOOPING);
    EXPECT_EQ(fakeSound.volume, 0);
    EXPECT_EQ(fakeSound.frequency, 44100u);
    EXPECT_EQ(fakeSound.pan, 0);
    // 128 is silence for unsigned 8-bit samples, so the whole ring starts silent and the write
    // cursor starts at 0.
    EXPECT_EQ(fakeSound.written, std::vector<std::uint8_t>(RING, 128));
    EXPECT_EQ(output.getWriteCursor(), 0u);
}

TEST_F(StreamTest, TheStreamFormatFollowsTheChannelCount) {
    struct Case {
        std::uint8_t stereo;
        std::uint16_t channels, blockAlign;
        std::uint32_t bytesPerSecond;
    };
    // Stereo at 44100 Hz with 8-bit samples gives 2 bytes per frame and 44100 × 2 = 88200 bytes a
    // second; mono gives 1 and 44100.
    for (Case c : {Case{1, 2, 2, 88200}, Case{0, 1, 1, 44100}}) {
        resetFakeSound();
        SoundOutput another;
        ASSERT_TRUE(another.start(window, c.stereo));
        const WaveFormat& format = another.getFormat();
        EXPECT_EQ(format.formatTag, 1);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.samplesPerSec, 44100u);
        EXPECT_EQ(format.avgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(format.blockAlign, c.blockAlign);
        EXPECT_EQ(format.bitsPerSample, 8);
        EXPECT_EQ(format.extraSize, 0);
    }
}

TEST_F(StreamTest, FailuresFromTheDeviceOnReleaseEverything) {
    struct Case {
        const char* failing;
        SoundResult initializeResult;
        bool primaryMissing;
        bool started;
        bool withStream;
    };
    // Each case names the fake call made to fail, what initialize returns and whether the primary
    // buffer is missing, with the expected start result and whether a stream buffer is held. An
    // already-initialized answer still counts as a start, and a missing primary buffer starts
    // without a stream.
    const Case cases[] = {
        {"create", SOUND_OK, false, false, false},
        {nullptr, SOUND_ERROR_GENERIC, false, false, false},
        {nullptr, SOUND_ERROR_ALREADY_INITIALIZED, false, true, true},
        {"cooperative", SOUND_OK, true, false, false},
        {nullptr, SOUND_OK, true, true, false},
        {"cooperative", SOUND_OK, false, false, false},
        {"createStream", SOUND_OK, false, false, false},
        {"lock", SOUND_OK, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing ? c.failing : "-") + " " +
                     std::to_string(c.initializeResult) + " " + std::to_string(c.primaryMissing));
        resetFakeSound();
        if (c.failing != nullptr) fakeSound.failing.insert(c.failing);
        fakeSound.initializeResult = c.initializeResult;
        fakeSound.primaryMissing = c.primaryMissing;
        EXPECT_EQ(output.start(window, 1), c.started);
        EXPECT_EQ(output.hasStreamBuffer(), c.withStream);
        // A failed start must already have released everything by itself; the release after it
        // must then free nothing twice.
        if (!c.started) {
            EXPECT_TRUE(everythingReleased());
        }
        output.release();
        EXPECT_TRUE(everythingReleased());
    }
}

// Even when the silence fill cannot lock, the buffer is set up and played before start gives up,
// and unlock is skipped because nothing was locked.
TEST_F(StreamTest, AFailedInitialLockStillSetsUpAndPlaysTheBufferBeforeReleasing) {
    fakeSound.failing.insert("lock");
    EXPECT_FALSE(output.start(window, 1));
    EXPECT_TRUE(fakeSound.called("playStream"));
    EXPECT_TRUE(fakeSound.called("setPan"));
    EXPECT_FALSE(fakeSound.called("unlock"));
    EXPECT_TRUE(everythingReleased());
}

TEST_F(StreamTest, WithoutAPrimaryBufferTheMusicRunsSilently) {
    fakeSound.primaryMissing = true;
    ASSERT_TRUE(output.start(window, 1));
    std::vector<std::uint8_t> block(1764, 7);
    // Without a stream buffer the block is dropped: the cursor stays at 0, and there is no
    // position query and no lock.
    EXPECT_EQ(output.write(block.data(), 1764), 0u);
    EXPECT_EQ(fakeSound.positionQueries.load(), 0);
    EXPECT_FALSE(fakeSound.called("lock"));
}

TEST_F(StreamTest, TheFirstBlockGoesToTheStartOfTheRingAtOnce) {
    ASSERT_TRUE(output.start(window, 1));
    fakeSound.written.clear();
    std::vector<std::uint8_t> block(1764);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
    // write returns the cursor after the block, here 0 + 1764, after one look at the play
    // position.
    EXPECT_EQ(output.write(block.data(), 1764), 1764u);
    EXPECT_EQ(fakeSound.positionQueries.load(), 1);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), fakeSound.ring.begin()));
}

// The filler leaves the cursor 768 bytes from the end, so a 1764-byte block puts 768 bytes there
// and 996 at the start, and the returned cursor is 996.
TEST_F(StreamTest, ABlockAcrossTheEndOfTheRingIsWrittenInTwoRegions) {
    ASSERT_TRUE(output.start(window, 1));
    std::vector<std::uint8_t> filler(RING - 768, 1);
    output.write(filler.data(), RING - 768);
    ASSERT_EQ(output.getWriteCursor(), RING - 768);
    fakeSound.playPosition = 2000;
    std::vector<std::uint8_t> block(1764);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 3);
    EXPECT_EQ(output.write(block.data(), 1764), 996u);
    EXPECT_TRUE(
        std::equal(block.begin(), block.begin() + 768, fakeSound.ring.begin() + RING - 768));
    EXPECT_TRUE(std::equal(block.begin() + 768, block.end(), fakeSound.ring.begin()));
}

TEST_F(StreamTest, AFullRingWaitsUntilThePlayPositionHasMovedFarEnough) {
    ASSERT_TRUE(output.start(window, 1));
    std::vector<std::uint8_t> first(1000, 1);
    output.write(first.data(), 1000);
    // 1000 bytes ahead of the cursor, then exactly one block ahead (still too little: a full
    // ring would read as an empty one), then enough.
    fakeSound.playPosition = 2000;
    // Resetting the counter numbers the queries from this write's first look.
    fakeSound.positionQueries = 0;
    // Looks 1 and 2 see 2000 and looks 3 and 4 see 2764; only look 5, at 2765, leaves room, so the
    // block goes in and the cursor reaches 1000 + 1764 = 2764.
    fakeSound.onPositionQuery = [](int query) {
        if (query == 3) fakeSound.playPosition = 1000 + 1764;
        if (query == 5) fakeSound.playPosition = 1000 + 1765;
    };
    std::vector<std::uint8_t> block(1764, 9);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(output.write(block.data(), 1764), 2764u);
    EXPECT_EQ(fakeSound.positionQueries.load(), 5);
    // Four sleeps of 10 ms between the five looks.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(40));
    EXPECT_EQ(fakeSound.ring[1000], 9);
}

// A failed lock still advances the cursor by a block, so the next block lands at 1764 and the
// dropped region stays silence.
TEST_F(StreamTest, AFailedLockDropsTheBlockButTheCursorMovesOn) {
    ASSERT_TRUE(output.start(window, 1));
    fakeSound.failing.insert("lock");
    std::vector<std::uint8_t> block(1764, 9);
    EXPECT_EQ(output.write(block.data(), 1764), 1764u);
    EXPECT_EQ(fakeSound.ring[0], 128);
    fakeSound.failing.clear();
    EXPECT_EQ(output.write(block.data(), 1764), 3528u);
    EXPECT_EQ(fakeSound.ring[1764], 9);
    EXPECT_EQ(fakeSound.ring[0], 128);
}

TEST_F(StreamTest, TheCancelEventEndsAWaitThatWouldNeverEnd) {
    ASSERT_TRUE(output.start(window, 1));
    std::vector<std::uint8_t> first(1000, 1);
    output.write(first.data(), 1000);
    // 1500 is only 500 bytes past the cursor at 1000, less than a block, so without the event this
    // write would wait for good.
    fakeSound.playPosition = 1500; // and it never moves again
    // A manual-reset event, set from another thread after 50 ms; write then returns with the
    // cursor still at 1000.
    EventHandle cancel = createEvent(true, false);
    output.setCancelEvent(cancel);
    std::thread canceller([cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        setEvent(cancel);
    });
    std::vector<std::uint8_t> block(1764, 9);
    EXPECT_EQ(output.write(block.data(), 1764), 1000u);
    canceller.join();
    EXPECT_EQ(fakeSound.ring[1000], 128); // nothing written
    // The output lets go of the event before its handle is closed, so it never holds a closed
    // handle.
    output.setCancelEvent(nullptr);
    closeHandle(cancel);
}

// A release with nothing started makes no device calls; after a start it stops and frees the
// primary buffer, then the stream, then the device.
TEST_F(StreamTest, ReleasingTwiceOrWithoutAStartFreesNothingTwice) {
    output.release();
    EXPECT_TRUE(fakeSound.calls.empty());
    ASSERT_TRUE(output.start(window, 1));
    fakeSound.calls.clear();
    output.release();
    EXPECT_EQ(fakeSound.calls,
              (std::vector<std::string>{"stopPrimary", "releasePrimary", "stopStream",
                                        "releaseStream", "releaseDevice"}));
    fakeSound.calls.clear();
    output.release();
    EXPECT_TRUE(fakeSound.calls.empty());
    EXPECT_TRUE(everythingReleased());
}

} // namespace
