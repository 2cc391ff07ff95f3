// The sound ring that the SDL and browser sound devices share: which buffers they make, the
// ring's silent start, and the regions a lock hands out.
#include "platform/sound.h"
#include "platform/sound_ring.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;

namespace {

// Ring size in bytes for the lock tests; half of it, 16384, is the middle the whole-ring case
// starts from.
constexpr std::uint32_t RING = 32768;

// The game's format: 8-bit stereo PCM at 44100 Hz, so blockAlign is 2 channels × 1 byte = 2 and
// avgBytesPerSec is 44100 × 2 = 88200.
WaveFormat gameFormat() {
    WaveFormat format;
    format.formatTag = SOUND_FORMAT_PCM;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 8;
    format.blockAlign = 2;
    format.avgBytesPerSec = 88200;
    return format;
}

// The first field, 20, is the record size that bufferMayBeCreated checks, and the third is the
// ring's byte count. Only the address of `format` is stored, so the WaveFormat must outlive the
// returned description.
SoundBufferDescription streamDescription(const WaveFormat& format, std::uint32_t bytes = RING) {
    return SoundBufferDescription{20, SOUND_BUFFER_GLOBALFOCUS, bytes, 0, &format};
}

// Each case changes a single field of the game's format, so a failing case points at that field
// alone.
TEST(SoundRing, PlaysEightBitPcmAt44100HzInMonoOrStereo) {
    struct Case {
        const char* what;
        void (*change)(WaveFormat&);
        bool expected;
    };
    const Case cases[] = {
        {"stereo", [](WaveFormat&) {}, true},
        {"mono", [](WaveFormat& f) { f.channels = 1; }, true},
        {"three channels", [](WaveFormat& f) { f.channels = 3; }, false},
        {"no channel", [](WaveFormat& f) { f.channels = 0; }, false},
        {"16-bit", [](WaveFormat& f) { f.bitsPerSample = 16; }, false},
        {"22,050 Hz", [](WaveFormat& f) { f.samplesPerSec = 22050; }, false},
        {"not PCM", [](WaveFormat& f) { f.formatTag = 3; }, false},
    };
    for (const Case& c : cases) {
        WaveFormat format = gameFormat();
        c.change(format);
        EXPECT_EQ(formatIsPlayable(format), c.expected) << c.what;
    }
}

// A device holds one looping buffer at most (deviceHasStream), while the primary buffer is allowed
// either way. Every refused case differs from an accepted one in exactly one field.
TEST(SoundRing, MakesThePrimaryBufferAndOneLoopingBufferInAPlayableFormat) {
    const WaveFormat playable = gameFormat();
    WaveFormat unplayable = gameFormat();
    unplayable.bitsPerSample = 16;
    SoundBufferDescription primary{20, SOUND_BUFFER_PRIMARY, 0, 0, nullptr};
    SoundBufferDescription wrongSize = streamDescription(playable);
    wrongSize.size = 36;
    SoundBufferDescription primaryWrongSize = primary;
    // The primary description starts with record size 20; setting that to 0 shows the primary
    // buffer's record size is checked too.
    primaryWrongSize.size = 0;
    SoundBufferDescription withoutFormat = streamDescription(playable);
    withoutFormat.format = nullptr;

    struct Case {
        const char* what;
        SoundBufferDescription description;
        bool deviceHasStream;
        bool expected;
    };
    const Case cases[] = {
        {"the looping buffer", streamDescription(playable), false, true},
        {"the primary buffer", primary, false, true},
        {"the primary buffer beside a stream", primary, true, true},
        {"a second looping buffer", streamDescription(playable), true, false},
        {"a record of another size", wrongSize, false, false},
        {"a primary record of another size", primaryWrongSize, false, false},
        {"no format", withoutFormat, false, false},
        {"an unplayable format", streamDescription(unplayable), false, false},
        {"no bytes", streamDescription(playable, 0), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bufferMayBeCreated(c.description, c.deviceHasStream), c.expected) << c.what;
}

TEST(SoundRing, TheLoopingBufferStartsSilentAtItsFormatsRate) {
    const WaveFormat format = gameFormat();
    RingBuffer buffer;
    // A 1000-byte ring is enough to check the fill without walking all 32768 bytes.
    ASSERT_EQ(makeRingBuffer(buffer, streamDescription(format, 1000)), SOUND_OK);
    EXPECT_FALSE(buffer.primary);
    ASSERT_NE(buffer.bytes, nullptr);
    ASSERT_EQ(buffer.size, 1000u);
    for (std::uint32_t i = 0; i < buffer.size; ++i)
        ASSERT_EQ(buffer.bytes[i], RING_SILENCE) << "byte " << i;
    // The frequency comes from the format's samplesPerSec, not from the description's byte count.
    EXPECT_EQ(buffer.frequency, 44100u);
    freeRingBuffer(buffer);
    // Freeing nulls the pointer, which guards against a second free or a stale read.
    EXPECT_EQ(buffer.bytes, nullptr);

    RingBuffer primary;
    ASSERT_EQ(
        makeRingBuffer(primary, SoundBufferDescription{20, SOUND_BUFFER_PRIMARY, 0, 0, nullptr}),
        SOUND_OK);
    EXPECT_TRUE(primary.primary);
    // The primary buffer owns no storage, so it has no bytes and size 0 and cannot be locked (see
    // the last case of the next test).
    EXPECT_EQ(primary.bytes, nullptr);
    EXPECT_EQ(primary.size, 0u);
}

TEST(SoundRing, ALockHandsOutOneRegionOrTwoWhenTheRangeWraps) {
    struct Case {
        const char* what;
        std::uint32_t offset, bytes;
        std::uint32_t firstSize, secondSize;
    };
    // Worked wrap: offset 32768 − 1000 = 31768 with 1764 bytes gives 1000 bytes to the end, then
    // 764 from byte 0. The whole ring from 16384 splits into two halves of 16384.
    const Case cases[] = {
        {"inside the ring", 100, 1764, 1764, 0},
        {"up to its end", RING - 1764, 1764, 1764, 0},
        {"across its end", RING - 1000, 1764, 1000, 764},
        {"the whole ring", 0, RING, RING, 0},
        {"the whole ring from its middle", RING / 2, RING, RING / 2, RING / 2},
    };
    const WaveFormat format = gameFormat();
    RingBuffer buffer;
    ASSERT_EQ(makeRingBuffer(buffer, streamDescription(format)), SOUND_OK);
    for (const Case& c : cases) {
        void* first = nullptr;
        void* second = &buffer; // anything but what the lock hands out
        // secondSize starts at 99 so a lock that does not wrap must actively write 0. `second`
        // likewise must be overwritten with null.
        std::uint32_t firstSize = 0, secondSize = 99;
        ASSERT_EQ(lockRing(buffer, c.offset, c.bytes, &first, &firstSize, &second, &secondSize),
                  SOUND_OK)
            << c.what;
        EXPECT_EQ(first, buffer.bytes + c.offset) << c.what;
        EXPECT_EQ(firstSize, c.firstSize) << c.what;
        EXPECT_EQ(second, c.secondSize != 0 ? buffer.bytes : nullptr) << c.what;
        EXPECT_EQ(secondSize, c.secondSize) << c.what;
        // The lock records its range, and unlockRing relies on that state; each case unlocks
        // before the next lock, since a second lock while locked is refused.
        EXPECT_EQ(buffer.lockOffset, c.offset) << c.what;
        EXPECT_EQ(buffer.lockBytes, c.bytes) << c.what;
        EXPECT_TRUE(unlockRing(buffer)) << c.what;
    }
    freeRingBuffer(buffer);
}

TEST(SoundRing, RefusesLocksOutsideTheRingOrWhileLocked) {
    const WaveFormat format = gameFormat();
    RingBuffer buffer;
    ASSERT_EQ(makeRingBuffer(buffer, streamDescription(format)), SOUND_OK);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstSize = 0, secondSize = 0;
    struct Case {
        const char* what;
        std::uint32_t offset, bytes;
    };
    const Case cases[] = {
        {"no bytes", 0, 0},
        {"starting past the end", RING, 10},
        {"longer than the ring", 0, RING + 1},
    };
    // Zero bytes, an offset at or past the ring's end, and a length above the ring are all refused
    // before anything is handed out.
    for (const Case& c : cases)
        EXPECT_EQ(lockRing(buffer, c.offset, c.bytes, &first, &firstSize, &second, &secondSize),
                  SOUND_ERROR_INVALID_PARAM)
            << c.what;
    EXPECT_EQ(lockRing(buffer, 0, 10, nullptr, &firstSize, nullptr, nullptr),
              SOUND_ERROR_INVALID_PARAM)
        << "nowhere to hand the region to";
    // 32763 + 10 runs 5 bytes past the end, so a second region is required, and without its
    // out-pointers the lock fails.
    EXPECT_EQ(lockRing(buffer, RING - 5, 10, &first, &firstSize, nullptr, nullptr),
              SOUND_ERROR_INVALID_PARAM)
        << "a wrapping range with nowhere to hand its second region to";
    // None of the refusals above set the locked flag, which is why the lock further down can
    // succeed.
    EXPECT_FALSE(buffer.locked) << "a refused lock holds nothing";
    EXPECT_FALSE(unlockRing(buffer)) << "nothing locked";

    // Without a second region to ask for, a range that does not wrap is fine.
    ASSERT_EQ(lockRing(buffer, 0, 10, &first, &firstSize, nullptr, nullptr), SOUND_OK);
    // Only one lock may be outstanding at a time.
    EXPECT_EQ(lockRing(buffer, 100, 10, &first, &firstSize, &second, &secondSize),
              SOUND_ERROR_INVALID_PARAM)
        << "locked already";
    EXPECT_TRUE(unlockRing(buffer));
    EXPECT_FALSE(unlockRing(buffer)) << "unlocked twice";
    freeRingBuffer(buffer);

    RingBuffer primary;
    ASSERT_EQ(
        makeRingBuffer(primary, SoundBufferDescription{20, SOUND_BUFFER_PRIMARY, 0, 0, nullptr}),
        SOUND_OK);
    // Locking the primary buffer is an invalid parameter even for one byte, because it has no
    // ring.
    EXPECT_EQ(lockRing(primary, 0, 1, &first, &firstSize, &second, &secondSize),
              SOUND_ERROR_INVALID_PARAM)
        << "the primary buffer has no ring";
}

TEST(SoundRing, WritingIsSafeRightAheadOfThePlayPosition) {
    // The write position reported equals the play position, so a writer may fill from the play
    // cursor itself.
    std::uint32_t play = 0, write = 0;
    tellRingPosition(1234, &play, &write);
    EXPECT_EQ(play, 1234u);
    EXPECT_EQ(write, 1234u);
    // Either may be left out.
    tellRingPosition(55, nullptr, &write);
    EXPECT_EQ(write, 55u);
    tellRingPosition(66, &play, nullptr);
    EXPECT_EQ(play, 66u);
}

} // namespace
