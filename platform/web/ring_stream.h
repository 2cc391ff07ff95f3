// Where the sound ring's bytes fall in the stream the worklet plays: plain arithmetic, kept apart
// so it can be tested without a browser. Stream positions count bytes from the start and wrap at
// 2^32, which the comparisons allow for.
#pragma once

#include <cstdint>

namespace platform::web {

// The stream position up to which the ring holds written bytes, after `bytes` were written at
// `offset` in a ring of `size` bytes, with `taken` bytes played so far and the old end
// `writtenEnd`. A writer writes ahead of the play position, so the write starts at the first
// stream position from `taken` on that falls on `offset`; the end never moves back.
std::uint32_t writtenEndAfterWrite(std::uint32_t taken, std::uint32_t writtenEnd,
                                   std::uint32_t offset, std::uint32_t bytes, std::uint32_t size);

// Whether taking `needed` more bytes reads past the written end: an underrun.
bool takingUnderruns(std::uint32_t taken, std::uint32_t writtenEnd, std::uint32_t needed);

} // namespace platform::web
