// The browser's sound ring: where a write lands in the played stream, and when the worklet
// would read past what is written.
#include "platform/web/ring_stream.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform::web;

namespace {

constexpr std::uint32_t RING = 32768;
constexpr std::uint32_t BLOCK = 1764; // one tick of stereo sound

TEST(WebRingStream, WritesLandAheadOfThePlayPosition) {
    struct Case {
        const char* what;
        std::uint32_t taken, writtenEnd, offset, bytes, expected;
    };
    const Case cases[] = {
        {"the silence that fills the ring at the start", 0, 0, 0, RING, RING},
        {"the first block, over that silence, is no further", 0, RING, 0, BLOCK, RING},
        {"a block past the ring's end in the first lap", 100, RING, RING - BLOCK, BLOCK, RING},
        {"a block at offset 0 once the play position has moved on", 5000, RING, 0, BLOCK,
         RING + BLOCK},
        {"in a later lap", 10 * RING + 300, 10 * RING + 400, 400, BLOCK, 10 * RING + 400 + BLOCK},
        {"a late write, behind the play position, lands a lap ahead", 3 * RING + 900,
         3 * RING + 500, 500, BLOCK, 4 * RING + 500 + BLOCK},
        {"a write wrapping around the ring", RING - 100, RING - 50, RING - 50, 300, RING + 250},
        {"positions wrap at 2^32", 0xFFFFFF00u, 0xFFFFFF80u, (0xFFFFFF80u % RING), 0x100,
         0x00000080u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writtenEndAfterWrite(c.taken, c.writtenEnd, c.offset, c.bytes, RING), c.expected)
            << c.what;
    // A ring that is gone changes nothing.
    EXPECT_EQ(writtenEndAfterWrite(0, 77, 0, 10, 0), 77u);
}

TEST(WebRingStream, AnUnderrunIsReadingPastTheWrittenEnd) {
    EXPECT_FALSE(takingUnderruns(0, RING, 256));
    EXPECT_FALSE(takingUnderruns(RING - 256, RING, 256)); // the last written byte is fine
    EXPECT_TRUE(takingUnderruns(RING - 255, RING, 256));
    EXPECT_TRUE(takingUnderruns(2 * RING, RING, 256));
    // Across the wrap of the stream position.
    EXPECT_FALSE(takingUnderruns(0xFFFFFF00u, 0x00000100u, 0x200));
    EXPECT_TRUE(takingUnderruns(0xFFFFFF00u, 0x00000100u, 0x201));
}

} // namespace
