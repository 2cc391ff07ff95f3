// The byte layout of a module image, as the loader, the song compiler and the writer read and
// write it: header, 15 instrument records, sequence, patterns, wave tables and sample data,
// big-endian.
#pragma once

#include <cstdint>
#include <cstring>

namespace music::layout {

constexpr int TITLE_SIZE = 26;
constexpr int TAG_OFFSET = 26;
constexpr int TABLE_COUNT_OFFSET = 29;
constexpr int STEP_COUNT_OFFSET = 30;
constexpr int HEADER_SIZE = 32;
constexpr int INSTRUMENTS = 15;
constexpr int RECORD_SIZE = 32;
constexpr int SEQUENCE_OFFSET = HEADER_SIZE + INSTRUMENTS * RECORD_SIZE; // 512
constexpr int VOICES = 4;
constexpr int STEP_SIZE = 16;
constexpr int ROWS = 16;
constexpr int ROW_SIZE = 3;
constexpr int PATTERN_SIZE = ROWS * ROW_SIZE; // 48
constexpr int TABLE_SIZE = 64;
constexpr int MAX_TABLES = 255;
constexpr int MAX_STEPS = 65535;
constexpr int MAX_PATTERN = 65535;
constexpr int SAMPLE_NAME_SIZE = 24;
constexpr std::uint8_t SYNTH_MARKER = 0xFF;
// Lengths in 16-bit words become 16-bit byte counts when the module is loaded.
constexpr int MAX_WORDS = 32767;

// Synth record offsets.
constexpr int SYNTH_WAVE_TABLE = 1;
constexpr int SYNTH_WAVE_LENGTH = 2; // words
constexpr int SYNTH_ADSR_CONTROL = 4;
constexpr int SYNTH_ADSR_TABLE = 5;
constexpr int SYNTH_ADSR_LENGTH = 6;
constexpr int SYNTH_ADSR_SPEED = 8;
constexpr int SYNTH_LFO_CONTROL = 9;
constexpr int SYNTH_LFO_TABLE = 10;
constexpr int SYNTH_LFO_DEPTH = 11;
constexpr int SYNTH_LFO_LENGTH = 12;
constexpr int SYNTH_LFO_DELAY = 14;
constexpr int SYNTH_LFO_SPEED = 15;
constexpr int SYNTH_EG_CONTROL = 16;
constexpr int SYNTH_EG_TABLE = 17;
constexpr int SYNTH_EG_LENGTH = 18;
constexpr int SYNTH_EG_DELAY = 20;
constexpr int SYNTH_EG_SPEED = 21;
constexpr int SYNTH_FX_CONTROL = 22;
constexpr int SYNTH_FX_SPEED = 23;
constexpr int SYNTH_FX_DELAY = 24;
constexpr int SYNTH_MOD_CONTROL = 25;
constexpr int SYNTH_MOD_TABLE = 26;
constexpr int SYNTH_MOD_SPEED = 27;
constexpr int SYNTH_MOD_DELAY = 28;
constexpr int SYNTH_VOLUME = 29;
constexpr int SYNTH_MOD_LENGTH = 30;

// Sample record offsets.
constexpr int SAMPLE_LENGTH = 24;        // words
constexpr int SAMPLE_REPEAT_START = 26;  // bytes
constexpr int SAMPLE_REPEAT_LENGTH = 28; // words
constexpr int SAMPLE_VOLUME = 30;

// The most bytes a module can address: the longest sequence, the highest pattern number, every
// wave table and 15 samples of the longest length. A file beyond this holds nothing the replay
// could reach.
constexpr std::uint32_t MAX_IMAGE_SIZE = SEQUENCE_OFFSET + std::uint32_t{MAX_STEPS} * STEP_SIZE +
                                         std::uint32_t{MAX_PATTERN} * PATTERN_SIZE +
                                         std::uint32_t{MAX_TABLES} * TABLE_SIZE +
                                         std::uint32_t{INSTRUMENTS} * MAX_WORDS * 2;

// Notes are signed; note -35 is the lowest of the period table and is named C-0, so note 13
// is C-4 and note 48 is B-6. Names reach from C-0 to B-9 (note 84).
constexpr int NOTE_OF_C0 = -35;
constexpr int HIGHEST_NAMED_NOTE = NOTE_OF_C0 + 10 * 12 - 1;

inline std::uint16_t read16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline void write16(std::uint8_t* bytes, unsigned value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

// The header starts with the title; the tag tells the revision.
constexpr int TITLE_OFFSET = 0;
constexpr int TAG_SIZE = 3;
constexpr char TAG[] = "V.3"; // the first-generation tag "VRQT" takes 4 bytes
// The older revisions, which load as the current one: "V.2" with its own synth record layout,
// and "VRQT", whose four-byte tag covers the wave table count (it has no wave tables).
constexpr char REVISION_2_TAG[] = "V.2";
constexpr char UNCOUNTED_TABLES_TAG[] = "VRQT";

// The first byte of a record is SYNTH_MARKER for a synth; a sample record starts with its name.
constexpr int MARKER_OFFSET = 0;
constexpr int SAMPLE_NAME = 0;

// A sequence step holds one entry per voice: the pattern to play (16-bit, 0 for none), then
// the sound and note transposes.
constexpr int ENTRY_SIZE = STEP_SIZE / VOICES; // 4
constexpr int ENTRY_PATTERN = 0;
constexpr int ENTRY_SOUND_TRANSPOSE = 2;
constexpr int ENTRY_NOTE_TRANSPOSE = 3;

// A pattern row: the note, then the instrument (high nibble) with the effect (low nibble),
// then the effect's parameter.
constexpr int ROW_NOTE = 0;
constexpr int ROW_INSTRUMENT_EFFECT = 1;
constexpr int ROW_PARAMETER = 2;

// Revision-2 synth record offsets where they differ from the current ones (the fields before
// the LFO delay are where they are now). That revision has no FX and no modulation.
constexpr int REVISION_2_LFO_DELAY = 15;
constexpr int REVISION_2_LFO_SPEED = 16;
constexpr int REVISION_2_EG_CONTROL = 17;
constexpr int REVISION_2_EG_TABLE = 18;
constexpr int REVISION_2_EG_LENGTH = 20;
constexpr int REVISION_2_EG_DELAY = 23;
constexpr int REVISION_2_EG_SPEED = 24;
constexpr int REVISION_2_VOLUME = 25;

// Rewrites a revision-2 synth record into the current layout, as loading does: its fields
// move to their current places, FX and modulation are off with speeds of one tick a step.
inline void upgradeRevision2Synth(std::uint8_t* record) {
    std::uint8_t old[RECORD_SIZE];
    std::memcpy(old, record, RECORD_SIZE);
    std::memset(record + SYNTH_LFO_DELAY, 0, RECORD_SIZE - SYNTH_LFO_DELAY);
    record[SYNTH_LFO_DELAY] = old[REVISION_2_LFO_DELAY];
    record[SYNTH_LFO_SPEED] = old[REVISION_2_LFO_SPEED];
    record[SYNTH_EG_CONTROL] = old[REVISION_2_EG_CONTROL];
    record[SYNTH_EG_TABLE] = old[REVISION_2_EG_TABLE];
    write16(record + SYNTH_EG_LENGTH, read16(old + REVISION_2_EG_LENGTH));
    record[SYNTH_EG_DELAY] = old[REVISION_2_EG_DELAY];
    record[SYNTH_EG_SPEED] = old[REVISION_2_EG_SPEED];
    record[SYNTH_FX_SPEED] = 1;
    record[SYNTH_MOD_SPEED] = 1;
    record[SYNTH_VOLUME] = old[REVISION_2_VOLUME];
}

} // namespace music::layout
