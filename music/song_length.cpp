#include "music/song_length.h"

#include <algorithm>
#include <unordered_map>

#include "music/effects.h"
#include "music/song_player.h"

namespace music {

using namespace layout;

SongLength measureSongLength(const Module& module) {
    SongLength length{};
    // The first row is read on the tick that brings tickCounter up to speed.
    length.startupTicks = static_cast<std::uint32_t>(SongPlayer::INITIAL_SPEED -
                                                     SongPlayer::INITIAL_TICK_COUNTER - 1);
    const std::uint32_t steps = module.getStepCount();
    if (steps == 0) return length;
    // A step always starts with no jump pending, so (step, speed) at its first row decides all
    // that follows; the first repeat of such a pair is where the song starts over.
    std::unordered_map<std::uint32_t, std::uint64_t> startTick;
    std::uint32_t step = 0;
    std::int32_t speed = SongPlayer::INITIAL_SPEED;
    std::uint64_t ticks = 0;
    for (;;) {
        const auto [seen, first] =
            startTick.try_emplace(step * 256u + static_cast<std::uint32_t>(speed), ticks);
        if (!first) {
            length.ticksToLoop = ticks;
            length.loopStep = step;
            length.loopStartTick = seen->second;
            return length;
        }
        std::int32_t jump = -1;
        for (int row = 0; row < ROWS; ++row) {
            for (int v = 0; v < VOICES; ++v) {
                const std::uint8_t* bytes = module.getPatternRow(
                    module.getPatternNumber(static_cast<std::uint16_t>(step), v), row);
                if (bytes == nullptr) continue;
                const int effect = bytes[ROW_INSTRUMENT_EFFECT] & 0x0F;
                if (effect == EFFECT_SPEED) speed = bytes[ROW_PARAMETER];
                if (effect == EFFECT_JUMP) jump = bytes[ROW_PARAMETER];
            }
            ticks += static_cast<std::uint64_t>(std::max(speed, 1));
        }
        step = jump != -1 ? static_cast<std::uint32_t>(jump) : step + 1;
        if (step >= steps) step = 0;
    }
}

} // namespace music
