// The SDL sound device played through SDL's disk driver, which writes everything the device
// plays to a file in real time: the ring must come out byte for byte, looping at its end.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t RING = 32768;

WaveFormat stereoFormat() {
    WaveFormat format;
    format.formatTag = SOUND_FORMAT_PCM;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.avgBytesPerSec = 88200;
    format.blockAlign = 2;
    format.bitsPerSample = 8;
    return format;
}

class SdlSoundTest : public ::testing::Test {
  protected:
    // One file per process: ctest runs the cases of this file side by side.
    std::string capture =
        ::testing::TempDir() + "sdl_sound_capture_" + std::to_string(getpid()) + ".raw";
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        std::remove(capture.c_str());
    }
    void TearDown() override { std::remove(capture.c_str()); }
    std::vector<std::uint8_t> captured() {
        std::ifstream file(capture, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};

TEST_F(SdlSoundTest, TheRingPlaysLoopingAndIsWrittenInOneOrTwoRegions) {
    SoundDevice device = nullptr;
    ASSERT_EQ(soundCreate(&device), SOUND_OK);
    EXPECT_EQ(soundInitialize(device), SOUND_OK);
    EXPECT_EQ(soundInitialize(device), SOUND_ERROR_ALREADY_INITIALIZED);
    EXPECT_EQ(soundSetCooperativeLevel(device, nullptr, SOUND_COOPERATIVE_EXCLUSIVE), SOUND_OK);

    SoundBufferDescription primaryDescription{20, SOUND_BUFFER_PRIMARY, 0, 0, nullptr};
    SoundBuffer primary = nullptr;
    ASSERT_EQ(soundCreateBuffer(device, primaryDescription, &primary), SOUND_OK);
    WaveFormat format = stereoFormat();
    EXPECT_EQ(bufferSetFormat(primary, format), SOUND_OK);
    EXPECT_EQ(bufferPlay(primary, 0), SOUND_OK);

    SoundBufferDescription streamDescription{20, 0xC1F8, RING, 0, &format};
    SoundBuffer stream = nullptr;
    ASSERT_EQ(soundCreateBuffer(device, streamDescription, &stream), SOUND_OK);

    // The whole ring is one region.
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstSize = 0, secondSize = 0;
    ASSERT_EQ(bufferLock(stream, 0, RING, &first, &firstSize, &second, &secondSize), SOUND_OK);
    EXPECT_EQ(firstSize, RING);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondSize, 0u);
    auto* bytes = static_cast<std::uint8_t*>(first);
    std::vector<std::uint8_t> pattern(RING);
    for (std::uint32_t i = 0; i < RING; ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    std::copy(pattern.begin(), pattern.end(), bytes);
    EXPECT_EQ(bufferUnlock(stream, first, firstSize, second, secondSize), SOUND_OK);

    // A range across the end comes back as the tail and the head of the ring.
    ASSERT_EQ(bufferLock(stream, RING - 768, 1764, &first, &firstSize, &second, &secondSize),
              SOUND_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(first), bytes + RING - 768);
    EXPECT_EQ(firstSize, 768u);
    EXPECT_EQ(static_cast<std::uint8_t*>(second), bytes);
    EXPECT_EQ(secondSize, 996u);
    EXPECT_EQ(bufferUnlock(stream, first, firstSize, second, secondSize), SOUND_OK);

    std::uint32_t play = 99, write = 99;
    EXPECT_EQ(bufferGetCurrentPosition(stream, &play, &write), SOUND_OK);
    EXPECT_EQ(play, 0u);

    EXPECT_EQ(bufferSetVolume(stream, 0), SOUND_OK);
    EXPECT_EQ(bufferSetFrequency(stream, 44100), SOUND_OK);
    EXPECT_EQ(bufferSetPan(stream, 0), SOUND_OK);
    ASSERT_EQ(bufferPlay(stream, SOUND_PLAY_LOOPING), SOUND_OK);

    // Play until the position has come round past the end at least once.
    std::uint32_t previous = 0;
    bool wrapped = false;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!wrapped && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        bufferGetCurrentPosition(stream, &play, nullptr);
        ASSERT_LT(play, RING);
        wrapped = play < previous;
        previous = play;
    }
    EXPECT_TRUE(wrapped);
    std::this_thread::sleep_for(150ms); // some of the second time round
    bufferStop(stream);
    bufferRelease(stream);
    bufferStop(primary);
    bufferRelease(primary);
    soundRelease(device);

    // After any leading silence, the file holds the ring in order, then the ring again.
    std::vector<std::uint8_t> out = captured();
    std::size_t start = 0;
    while (start < out.size() && out[start] == 128) ++start;
    ASSERT_GT(out.size(), start + RING + 1000);
    for (std::uint32_t i = 0; i < RING + 1000; ++i)
        ASSERT_EQ(out[start + i], pattern[i % RING]) << "at byte " << i;
}

TEST_F(SdlSoundTest, WithoutAnAudioDriverTheDeviceCannotBeCreated) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundDevice device = reinterpret_cast<SoundDevice>(1);
    EXPECT_NE(soundCreate(&device), SOUND_OK);
    EXPECT_EQ(device, nullptr);
}

} // namespace
