/*
 * Places sound-ring writes and reads in the byte stream; signed differences keep the comparisons
 * right across the 2^32 wrap.
 */
#include "platform/web/ring_stream.h"

namespace platform::web {

std::uint32_t writtenEndAfterWrite(std::uint32_t taken, std::uint32_t writtenEnd,
                                   std::uint32_t offset, std::uint32_t bytes, std::uint32_t size) {
    if (size == 0) return writtenEnd;
    // For example, with size 8, taken 13 and offset 2, ahead is (2+8-5)%8 = 5, so the write starts
    // at stream position 18.
    std::uint32_t ahead = (offset % size + size - taken % size) % size;
    std::uint32_t end = taken + ahead + bytes;
    return static_cast<std::int32_t>(end - writtenEnd) > 0 ? end : writtenEnd;
}

bool takingUnderruns(std::uint32_t taken, std::uint32_t writtenEnd, std::uint32_t needed) {
    return static_cast<std::int32_t>(writtenEnd - (taken + needed)) < 0;
}

} // namespace platform::web
