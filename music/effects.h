// The names of the effect commands of a pattern row and of the synth groups' control values.
#pragma once

#include <cstdint>

namespace music {

// The low nibble of a row's second byte.
enum Effect : std::uint8_t {
    EFFECT_ARPEGGIO_ROW = 0,       // arpeggio for this row only, run per tick
    EFFECT_VOLUME = 1,             // set the volume
    EFFECT_SPEED = 2,              // set the ticks per row
    EFFECT_PERIOD_DOWN = 4,        // pitch rises once
    EFFECT_PERIOD_UP = 5,          // pitch falls once
    EFFECT_VIBRATO = 6,            // vibrato with this divisor
    EFFECT_JUMP = 7,               // continue at this step when the patterns end
    EFFECT_AUTO_SLIDE = 8,         // period change per tick
    EFFECT_ARPEGGIO = 9,           // persistent arpeggio
    EFFECT_TRANSPOSE_CONTROL = 10, // suppresses the step's note and sound transposes
    EFFECT_FX_MODE = 11,           // set the synth FX mode
    EFFECT_FX_TOGGLE_ADSR = 13,    // toggle FX smoothing, then as EFFECT_ADSR_RESTART
    EFFECT_ADSR_RESTART = 14,      // restart the ADSR, set the arpeggio
    EFFECT_ARPEGGIO_HOLD = 15,     // set the arpeggio, no restart
};
// Effects from here on let a note change pitch without restarting the voice.
constexpr std::uint8_t FIRST_LEGATO_EFFECT = EFFECT_FX_TOGGLE_ADSR;
// Effect 10's parameter: the high nibble suppresses the note transpose, the low the sound one.
constexpr std::uint8_t KEEP_NOTE = 0xF0;
constexpr std::uint8_t KEEP_SOUND = 0x0F;

// A synth group's control value: 0 off, 1 runs through its table once, anything else loops.
constexpr std::uint8_t GROUP_OFF = 0;
constexpr std::uint8_t GROUP_ONCE = 1;

// The FX group's modes.
enum FxMode : std::uint8_t {
    FX_OFF = 0,
    FX_SMOOTH = 1,         // average each byte with its neighbours
    FX_MORPH_INVERTED = 2, // step towards the inverted wave table
    FX_MORPH = 3,          // step towards the wave table (5 does the same)
    FX_MORPH_NEXT = 4,     // step towards the table after the wave's own
    FX_MORPH_AGAIN = 5,
};

} // namespace music
