// The words of the song text, shared by the compiler and the writer: the keywords, the note
// names, the placeholders of an empty pattern cell, and the synth's modulation groups with the
// record fields each one sets.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace songtext {

enum class Keyword {
    // Statements.
    Title,
    Table,
    Synth,
    Sample,
    Patterns,
    Sequence,
    End,
    // Wave tables: shapes and their options.
    Span,
    Sine,
    Triangle,
    Saw,
    Square,
    Pulse,
    Harmonics,
    Noise,
    Ramp,
    Envelope,
    Values,
    Levels,
    Period,
    Amplitude,
    Phase,
    Duty,
    Seed,
    Over,
    Curved,
    To,
    In,
    // Synths: lines, controls and group options.
    Wave,
    Length,
    Adsr,
    Lfo,
    Eg,
    Fx,
    Mod,
    Volume,
    Off,
    Once,
    Repeat,
    Speed,
    Delay,
    Depth,
    // Samples: lines, data and drum recipe settings.
    Data,
    None,
    Kick,
    Snare,
    Hat,
    Rate,
    From,
    Drop,
    Decay,
    Tone,
    ToneLevel,
    ToneDecay,
    NoiseDecay,
};

// How the keyword is written.
std::string_view spelling(Keyword keyword);

// The keywords as a list to read in a message: "a, b or c".
std::string listOf(std::span<const Keyword> keywords);

// Note names within an octave, C first; a name is followed by its octave digit.
constexpr const char* NOTE_NAMES[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                        "F#", "G-", "G#", "A-", "A#", "B-"};
// What a pattern cell holds when it has no note, no instrument or no effect.
constexpr std::string_view NO_NOTE = "---";
constexpr std::string_view NO_INSTRUMENT = "..";
constexpr std::string_view NO_EFFECT = "...";

// A modulation group's control byte: these words stand for the values 0, 1 and 2, and any other
// value is written as its number.
constexpr Keyword CONTROL_WORDS[] = {Keyword::Off, Keyword::Once, Keyword::Repeat};

// A modulation group of a synth record with the offsets of its fields, -1 where the group has
// no such field.
struct SynthGroup {
    Keyword keyword;
    bool modeControl; // its control is "off" or a mode number rather than one of CONTROL_WORDS
    int control, table, length, speed, delay, depth;

    // The offset an option keyword (Table, Length, Speed, Delay or Depth) sets; -1 for none.
    int offsetOf(Keyword option) const;
};

// In the order the song text writes them.
extern const SynthGroup SYNTH_GROUPS[5];

} // namespace songtext
