// The mixer's sound-device side against a fake device: every step of the start and its failures,
// the ring writes with their wait, and the release.
#include "audio/audio_mixer.h"
#include "music/module.h"
#include "tests/audio/fake_sound.h"
#include "tests/music/module_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint32_t RING = AudioMixer::RING_BYTES;

std::vector<std::uint8_t> moduleImage() {
    std::vector<std::int8_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<std::int8_t>(i - 50);
    return ModuleBuilder().sample(1, SampleRecord{"ramp", ramp, 0, 1, 64}).step(0).build();
}

class StreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakeSound();
        ASSERT_EQ(module.load(), 0);
    }
    std::vector<std::uint8_t> image = moduleImage();
    Module module{image.data()};
    WindowHandle window = reinterpret_cast<WindowHandle>(&image);
    AudioMixer mixer{window, &module};

    bool everythingReleased() {
        return fakeSound.devices == 0 && fakeSound.buffers == 0 && mixer.getVoice(0) == nullptr &&
               mixer.getMixBuffer() == nullptr && !mixer.hasDevice() && !mixer.hasStreamBuffer();
    }
};

TEST_F(StreamTest, StartOpensTheDeviceAndLoopsARingOfSilence) {
    ASSERT_TRUE(mixer.start(4, 1));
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
    EXPECT_EQ(fakeSound.written, std::vector<std::uint8_t>(RING, 128));
    EXPECT_EQ(mixer.getWriteCursor(), 0u);
}

TEST_F(StreamTest, TheStreamFormatFollowsTheChannelCount) {
    struct Case {
        std::uint8_t stereo;
        std::uint16_t channels, blockAlign;
        std::uint32_t bytesPerSecond;
    };
    for (Case c : {Case{1, 2, 2, 88200}, Case{0, 1, 1, 44100}}) {
        resetFakeSound();
        AudioMixer another(window, &module);
        ASSERT_TRUE(another.start(4, c.stereo));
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
        EXPECT_EQ(mixer.start(4, 1), c.started);
        EXPECT_EQ(mixer.hasStreamBuffer(), c.withStream);
        if (!c.started) {
            EXPECT_TRUE(everythingReleased());
        }
        mixer.release();
        EXPECT_TRUE(everythingReleased());
    }
}

TEST_F(StreamTest, AFailedInitialLockStillSetsUpAndPlaysTheBufferBeforeReleasing) {
    fakeSound.failing.insert("lock");
    EXPECT_FALSE(mixer.start(4, 1));
    EXPECT_TRUE(fakeSound.called("playStream"));
    EXPECT_TRUE(fakeSound.called("setPan"));
    EXPECT_FALSE(fakeSound.called("unlock"));
    EXPECT_TRUE(everythingReleased());
}

TEST_F(StreamTest, WithoutAPrimaryBufferTheMusicRunsSilently) {
    fakeSound.primaryMissing = true;
    ASSERT_TRUE(mixer.start(4, 1));
    std::vector<std::uint8_t> block(1764, 7);
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 0u);
    EXPECT_EQ(fakeSound.positionQueries.load(), 0);
    EXPECT_FALSE(fakeSound.called("lock"));
}

TEST_F(StreamTest, TheFirstBlockGoesToTheStartOfTheRingAtOnce) {
    ASSERT_TRUE(mixer.start(4, 1));
    fakeSound.written.clear();
    std::vector<std::uint8_t> block(1764);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 1764u);
    EXPECT_EQ(fakeSound.positionQueries.load(), 1);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), fakeSound.ring.begin()));
}

TEST_F(StreamTest, ABlockAcrossTheEndOfTheRingIsWrittenInTwoRegions) {
    ASSERT_TRUE(mixer.start(4, 1));
    std::vector<std::uint8_t> filler(RING - 768, 1);
    mixer.writeStream(filler.data(), RING - 768);
    ASSERT_EQ(mixer.getWriteCursor(), RING - 768);
    fakeSound.playPosition = 2000;
    std::vector<std::uint8_t> block(1764);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 3);
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 996u);
    EXPECT_TRUE(
        std::equal(block.begin(), block.begin() + 768, fakeSound.ring.begin() + RING - 768));
    EXPECT_TRUE(std::equal(block.begin() + 768, block.end(), fakeSound.ring.begin()));
}

TEST_F(StreamTest, AFullRingWaitsUntilThePlayPositionHasMovedFarEnough) {
    ASSERT_TRUE(mixer.start(4, 1));
    std::vector<std::uint8_t> first(1000, 1);
    mixer.writeStream(first.data(), 1000);
    // 1000 bytes ahead of the cursor, then exactly one block ahead (still too little: a full
    // ring would read as an empty one), then enough.
    fakeSound.playPosition = 2000;
    fakeSound.positionQueries = 0;
    fakeSound.onPositionQuery = [](int query) {
        if (query == 3) fakeSound.playPosition = 1000 + 1764;
        if (query == 5) fakeSound.playPosition = 1000 + 1765;
    };
    std::vector<std::uint8_t> block(1764, 9);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 2764u);
    EXPECT_EQ(fakeSound.positionQueries.load(), 5);
    // Four sleeps of 10 ms between the five looks.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(40));
    EXPECT_EQ(fakeSound.ring[1000], 9);
}

TEST_F(StreamTest, AFailedLockDropsTheBlockButTheCursorMovesOn) {
    ASSERT_TRUE(mixer.start(4, 1));
    fakeSound.failing.insert("lock");
    std::vector<std::uint8_t> block(1764, 9);
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 1764u);
    EXPECT_EQ(fakeSound.ring[0], 128);
    fakeSound.failing.clear();
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 3528u);
    EXPECT_EQ(fakeSound.ring[1764], 9);
    EXPECT_EQ(fakeSound.ring[0], 128);
}

TEST_F(StreamTest, TheCancelEventEndsAWaitThatWouldNeverEnd) {
    ASSERT_TRUE(mixer.start(4, 1));
    std::vector<std::uint8_t> first(1000, 1);
    mixer.writeStream(first.data(), 1000);
    fakeSound.playPosition = 1500; // and it never moves again
    EventHandle cancel = createEvent(true, false);
    mixer.setCancelEvent(cancel);
    std::thread canceller([cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        setEvent(cancel);
    });
    std::vector<std::uint8_t> block(1764, 9);
    EXPECT_EQ(mixer.writeStream(block.data(), 1764), 1000u);
    canceller.join();
    EXPECT_EQ(fakeSound.ring[1000], 128); // nothing written
    mixer.setCancelEvent(nullptr);
    closeHandle(cancel);
}

TEST_F(StreamTest, ReleasingTwiceOrWithoutAStartFreesNothingTwice) {
    mixer.release();
    EXPECT_TRUE(fakeSound.calls.empty());
    ASSERT_TRUE(mixer.start(4, 1));
    fakeSound.calls.clear();
    mixer.release();
    EXPECT_EQ(fakeSound.calls,
              (std::vector<std::string>{"stopPrimary", "releasePrimary", "stopStream",
                                        "releaseStream", "releaseDevice"}));
    fakeSound.calls.clear();
    mixer.release();
    EXPECT_TRUE(fakeSound.calls.empty());
    EXPECT_TRUE(everythingReleased());
}

} // namespace
