// How long a module plays before it repeats itself, from the replay's own timing rules.
#pragma once

#include <cstdint>

#include "music/module.h"

namespace music {

struct SongLength {
    std::uint32_t startupTicks;  // ticks before the first row is read
    std::uint64_t ticksToLoop;   // ticks from the first row until the song starts over
    std::uint32_t loopStep;      // the step at which it starts over
    std::uint64_t loopStartTick; // ticks from the first row until that step first began
};
SongLength measureSongLength(const Module& module);

} // namespace music
