/*
 * Gives each keyword its spelling through a table indexed by the enumeration value, with the order
 * checked at compile time. It also joins keyword lists for error messages and describes the synth
 * option groups with offsets taken from the module layout.
 */
#include "songtext/vocabulary.h"

#include "music/module_layout.h"

#include <iterator>

namespace songtext {

namespace {

using namespace music::layout;

// Pairs a keyword with its spelling so the table can be checked against the enumeration.
struct Spelling {
    Keyword keyword;
    std::string_view text;
};

// In the order of the enumeration, which the check below holds to.
constexpr Spelling SPELLINGS[] = {
    {Keyword::Title, "title"},
    {Keyword::Table, "table"},
    {Keyword::Synth, "synth"},
    {Keyword::Sample, "sample"},
    {Keyword::Patterns, "patterns"},
    {Keyword::Sequence, "sequence"},
    {Keyword::End, "end"},
    {Keyword::Span, "span"},
    {Keyword::Sine, "sine"},
    {Keyword::Triangle, "triangle"},
    {Keyword::Saw, "saw"},
    {Keyword::Square, "square"},
    {Keyword::Pulse, "pulse"},
    {Keyword::Harmonics, "harmonics"},
    {Keyword::Noise, "noise"},
    {Keyword::Ramp, "ramp"},
    {Keyword::Envelope, "envelope"},
    {Keyword::Values, "values"},
    {Keyword::Levels, "levels"},
    {Keyword::Period, "period"},
    {Keyword::Amplitude, "amplitude"},
    {Keyword::Phase, "phase"},
    {Keyword::Duty, "duty"},
    {Keyword::Seed, "seed"},
    {Keyword::Over, "over"},
    {Keyword::Curved, "curved"},
    {Keyword::To, "to"},
    {Keyword::In, "in"},
    {Keyword::Wave, "wave"},
    {Keyword::Length, "length"},
    {Keyword::Adsr, "adsr"},
    {Keyword::Lfo, "lfo"},
    {Keyword::Eg, "eg"},
    {Keyword::Fx, "fx"},
    {Keyword::Mod, "mod"},
    {Keyword::Volume, "volume"},
    {Keyword::Off, "off"},
    {Keyword::Once, "once"},
    {Keyword::Repeat, "repeat"},
    {Keyword::Speed, "speed"},
    {Keyword::Delay, "delay"},
    {Keyword::Depth, "depth"},
    {Keyword::Data, "data"},
    {Keyword::None, "none"},
    {Keyword::Kick, "kick"},
    {Keyword::Snare, "snare"},
    {Keyword::Hat, "hat"},
    {Keyword::Rate, "rate"},
    {Keyword::From, "from"},
    {Keyword::Drop, "drop"},
    {Keyword::Decay, "decay"},
    {Keyword::Tone, "tone"},
    {Keyword::ToneLevel, "tonelevel"},
    {Keyword::ToneDecay, "tonedecay"},
    {Keyword::NoiseDecay, "noisedecay"},
};

// Holds only when entry i names keyword i for every entry and the table ends at NoiseDecay, so no
// keyword up to NoiseDecay is skipped or misplaced.
constexpr bool inEnumerationOrder() {
    for (std::size_t i = 0; i < std::size(SPELLINGS); ++i) {
        if (static_cast<std::size_t>(SPELLINGS[i].keyword) != i) return false;
    }
    return static_cast<std::size_t>(Keyword::NoiseDecay) + 1 == std::size(SPELLINGS);
}
static_assert(inEnumerationOrder(), "every keyword is spelled, in the order of the enumeration");

} // namespace

std::string_view spelling(Keyword keyword) {
    // Direct indexing relies on the order the static_assert above checks.
    return SPELLINGS[static_cast<std::size_t>(keyword)].text;
}

// Joins with commas and a final "or": sine, saw and square give "sine, saw or square". One keyword
// gives just its spelling, and none gives an empty string.
std::string listOf(std::span<const Keyword> keywords) {
    std::string list;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (i > 0) list += i + 1 == keywords.size() ? " or " : ", ";
        list += spelling(keywords[i]);
    }
    return list;
}

// Maps an option keyword to the offset stored in this group. Unknown options give -1, and so do
// offsets the group lacks.
int SynthGroup::offsetOf(Keyword option) const {
    switch (option) {
    case Keyword::Table:
        return table;
    case Keyword::Length:
        return length;
    case Keyword::Speed:
        return speed;
    case Keyword::Delay:
        return delay;
    case Keyword::Depth:
        return depth;
    default:
        return -1;
    }
}

// One entry per synth option group, with offsets from the module layout. A -1 marks an offset the
// group lacks, such as adsr's delay and depth or fx's table and length.
const SynthGroup SYNTH_GROUPS[5] = {
    {Keyword::Adsr, false, SYNTH_ADSR_CONTROL, SYNTH_ADSR_TABLE, SYNTH_ADSR_LENGTH,
     SYNTH_ADSR_SPEED, -1, -1},
    {Keyword::Lfo, false, SYNTH_LFO_CONTROL, SYNTH_LFO_TABLE, SYNTH_LFO_LENGTH, SYNTH_LFO_SPEED,
     SYNTH_LFO_DELAY, SYNTH_LFO_DEPTH},
    {Keyword::Eg, false, SYNTH_EG_CONTROL, SYNTH_EG_TABLE, SYNTH_EG_LENGTH, SYNTH_EG_SPEED,
     SYNTH_EG_DELAY, -1},
    {Keyword::Fx, true, SYNTH_FX_CONTROL, -1, -1, SYNTH_FX_SPEED, SYNTH_FX_DELAY, -1},
    {Keyword::Mod, false, SYNTH_MOD_CONTROL, SYNTH_MOD_TABLE, SYNTH_MOD_LENGTH, SYNTH_MOD_SPEED,
     SYNTH_MOD_DELAY, -1},
};

} // namespace songtext
