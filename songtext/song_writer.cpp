// Module bytes to song text. Everything is written explicitly (tables and sample data as
// values, every instrument field by name), so the text compiles back to the same bytes.
#include "music/module_layout.h"
#include "songtext/song_text.h"
#include "songtext/vocabulary.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace songtext {

using namespace music::layout;

namespace {

void append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 256-byte buffer and appends it; vsnprintf cuts output longer than 255 characters.
void append(std::string& text, const char* format, ...) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
}

// A quoted text of a fixed-size field; trailing zero bytes are left out, since the compiler
// pads with zeros.
std::string quoted(const std::uint8_t* bytes, int size) {
    while (size > 0 && bytes[size - 1] == 0) --size;
    std::string text = "\"";
    for (int i = 0; i < size; ++i) {
        const std::uint8_t c = bytes[i];
        // Quotes and backslashes get a backslash, other printable ASCII is copied, and any other
        // byte becomes \xNN, so a field of A, a tab and two zeros is written as "A\x09".
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            append(text, "\\x%02x", c);
        }
    }
    return text + "\"";
}

std::string noteName(std::int8_t note) {
    if (note == 0) return std::string(NO_NOTE);
    // Appended rather than prefixed: GCC 12 misreads "n" + string as an overlapping copy.
    if (note < NOTE_OF_C0 || note > HIGHEST_NAMED_NOTE)
        return std::string("n").append(std::to_string(note));
    // The inverse of parseRowColumn's formula: fromC0 25 gives NOTE_NAMES[1] and the octave digit
    // 2.
    const int fromC0 = note - NOTE_OF_C0;
    return std::string(NOTE_NAMES[fromC0 % 12]) + static_cast<char>('0' + fromC0 / 12);
}

std::string controlName(std::uint8_t control) {
    // A control with a word in CONTROL_WORDS is written by name, and any other as its decimal
    // value.
    if (control < std::size(CONTROL_WORDS)) return std::string(spelling(CONTROL_WORDS[control]));
    return std::to_string(control);
}

void appendValues(std::string& text, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Sixteen values to an indented line, each read as a signed byte in a four-wide field, so
        // the byte 255 is written as -1.
        text += i % 16 == 0 ? "\n   " : "";
        append(text, " %4d", static_cast<std::int8_t>(bytes[i]));
    }
    text += "\n";
}

struct ImageLayout {
    // A copy of the first SEQUENCE_OFFSET bytes, rewritten to the current revision when the file
    // has an older tag; instrument records are read from this copy, not from the file.
    std::uint8_t header[SEQUENCE_OFFSET];
    int tableCount = 0;
    int stepCount = 0;
    int largestPattern = 0;
    // Byte offsets in the file of the pattern area, the wave tables and the first sample.
    std::size_t patterns = 0;
    std::size_t tables = 0;
    std::size_t samples = 0;
};

bool hasTag(const std::uint8_t* header, const char* tag) {
    // Compares strlen(tag) bytes, so tags of different lengths can be tested at the same place.
    return std::memcmp(header + TAG_OFFSET, tag, std::strlen(tag)) == 0;
}

// Finds the sections and proves that each lies inside the bytes.
bool readLayout(const std::uint8_t* bytes, std::size_t size, ImageLayout& layout,
                std::string& problem) {
    std::memset(layout.header, 0, sizeof layout.header);
    // A short file is copied as far as it goes over a zeroed header, so the tag checks below stay
    // inside the copy.
    if (size > 0) std::memcpy(layout.header, bytes, std::min<std::size_t>(size, SEQUENCE_OFFSET));
    std::uint8_t* header = layout.header;
    // The older tags are rewritten before the check for the current tag, so modules of both older
    // revisions pass it once upgraded in the copy.
    if (size >= TAG_OFFSET + std::strlen(UNCOUNTED_TABLES_TAG) &&
        hasTag(header, UNCOUNTED_TABLES_TAG)) {
        std::memcpy(header + TAG_OFFSET, TAG, sizeof TAG); // the tag and a zero wave table count
    }
    if (size >= TAG_OFFSET + TAG_SIZE && hasTag(header, REVISION_2_TAG)) {
        // The older record layout, rebuilt the way loading rebuilds it.
        std::memcpy(header + TAG_OFFSET, TAG, TAG_SIZE);
        for (int i = 0; i < INSTRUMENTS; ++i) {
            std::uint8_t* record = header + HEADER_SIZE + RECORD_SIZE * i;
            if (record[MARKER_OFFSET] == SYNTH_MARKER) upgradeRevision2Synth(record);
        }
    }
    if (size < TAG_OFFSET + TAG_SIZE || !hasTag(header, TAG)) {
        problem = "No QX module";
        return false;
    }
    if (size < SEQUENCE_OFFSET) {
        problem = "the file has " + std::to_string(size) +
                  " bytes, too short for the header and the 15 instrument records (512 bytes)";
        return false;
    }
    layout.tableCount = header[TABLE_COUNT_OFFSET];
    layout.stepCount = read16(header + STEP_COUNT_OFFSET);
    // Like compileSongText, this refuses a sequence without steps.
    if (layout.stepCount == 0) {
        problem = "the sequence has no steps";
        return false;
    }
    // The sections follow one another: sequence, patterns up to the largest number played, wave
    // tables, then sample data. With 2 steps, largest pattern 3 and 1 table, the tables start 3 *
    // PATTERN_SIZE bytes after the sequence ends, and the samples start TABLE_SIZE bytes later.
    const std::size_t sequenceEnd =
        SEQUENCE_OFFSET + static_cast<std::size_t>(STEP_SIZE) * layout.stepCount;
    if (sequenceEnd > size) {
        problem = "the sequence of " + std::to_string(layout.stepCount) +
                  " steps runs past the end of the file";
        return false;
    }
    for (int entry = 0; entry < layout.stepCount * VOICES; ++entry) {
        // Read from the file, which the check above has shown to hold the whole sequence.
        layout.largestPattern =
            std::max<int>(layout.largestPattern,
                          read16(bytes + SEQUENCE_OFFSET + ENTRY_SIZE * entry + ENTRY_PATTERN));
    }
    layout.patterns = sequenceEnd;
    layout.tables =
        layout.patterns + static_cast<std::size_t>(PATTERN_SIZE) * layout.largestPattern;
    layout.samples = layout.tables + static_cast<std::size_t>(TABLE_SIZE) * layout.tableCount;
    if (layout.samples > size) {
        problem = "the patterns and wave tables run past the end of the file";
        return false;
    }
    std::size_t sampleEnd = layout.samples;
    for (int i = 0; i < INSTRUMENTS; ++i) {
        const std::uint8_t* record = header + HEADER_SIZE + RECORD_SIZE * i;
        const char* tooLong = nullptr;
        // Lengths are counted in 16-bit words. Only non-synth records add sample data, 2 bytes per
        // word, matching what buildImage appends.
        if (record[MARKER_OFFSET] == SYNTH_MARKER) {
            if (read16(record + SYNTH_WAVE_LENGTH) > MAX_WORDS) tooLong = "wave length";
        } else {
            if (read16(record + SAMPLE_LENGTH) > MAX_WORDS) tooLong = "sample length";
            if (read16(record + SAMPLE_REPEAT_LENGTH) > MAX_WORDS) tooLong = "repeat length";
            sampleEnd += 2u * read16(record + SAMPLE_LENGTH);
        }
        if (tooLong) {
            problem = "instrument " + std::to_string(i + 1) + ": its " + tooLong +
                      " is longer than the 32767 words that fit";
            return false;
        }
    }
    if (sampleEnd > size) {
        problem = "the sample data runs past the end of the file";
        return false;
    }
    return true;
}

std::string tableReference(int table, int tableCount) {
    // Indexes below the table count get the w names that writeSongText gives the tables; any other
    // index is written as a plain number.
    return table < tableCount ? std::string("w").append(std::to_string(table))
                              : std::to_string(table);
}

void writeSynth(std::string& text, int number, const std::uint8_t* record, int tableCount) {
    append(text, "synth %d\n", number);
    // The stored wave length is in words and is written in bytes, twice the value.
    append(text, "  wave %s length %u\n",
           tableReference(record[SYNTH_WAVE_TABLE], tableCount).c_str(),
           2u * read16(record + SYNTH_WAVE_LENGTH));
    for (const SynthGroup& group : SYNTH_GROUPS) {
        const std::uint8_t control = record[group.control];
        text += "  ";
        text += spelling(group.keyword);
        text += " ";
        // A mode control other than 0 is written as a number; every other control goes through
        // controlName.
        text += group.modeControl && control != 0 ? std::to_string(control) : controlName(control);
        // A negative offset means the group has no such field, and the field is left out.
        if (group.table >= 0) {
            text += " table ";
            text += tableReference(record[group.table], tableCount);
        }
        if (group.length >= 0) append(text, " length %u", read16(record + group.length));
        append(text, " speed %u", record[group.speed]);
        if (group.delay >= 0) append(text, " delay %u", record[group.delay]);
        if (group.depth >= 0) append(text, " depth %u", record[group.depth]);
        text += "\n";
    }
    append(text, "  volume %u\nend\n\n", record[SYNTH_VOLUME]);
}

void writeSample(std::string& text, int number, const std::uint8_t* record,
                 const std::uint8_t* data) {
    append(text, "sample %d %s\n", number, quoted(record + SAMPLE_NAME, SAMPLE_NAME_SIZE).c_str());
    // Sample and repeat lengths are stored in words and written in bytes; the repeat start is
    // written as stored.
    const unsigned length = 2u * read16(record + SAMPLE_LENGTH);
    if (length == 0) {
        text += "  data none\n";
    } else {
        text += "  data values";
        appendValues(text, data, length);
    }
    append(text, "  repeat %u %u\n", read16(record + SAMPLE_REPEAT_START),
           2u * read16(record + SAMPLE_REPEAT_LENGTH));
    append(text, "  volume %u\nend\n\n", read16(record + SAMPLE_VOLUME));
}

void writePatterns(std::string& text, const std::vector<int>& numbers, const std::uint8_t* area) {
    text += "patterns";
    for (int number : numbers) append(text, " %d", number);
    text += "\n";
    for (int row = 0; row < ROWS; ++row) {
        // The two-digit label is what parsePatterns checks against the row index.
        append(text, "  %02d ", row);
        for (std::size_t column = 0; column < numbers.size(); ++column) {
            const std::uint8_t* bytes =
                area + PATTERN_SIZE * (numbers[column] - 1) + ROW_SIZE * row;
            // The packed byte holds the instrument in its high four bits and the effect in its low
            // four.
            const int instrument = bytes[ROW_INSTRUMENT_EFFECT] >> 4;
            const int effect = bytes[ROW_INSTRUMENT_EFFECT] & 15;
            std::string instrumentText(NO_INSTRUMENT);
            if (instrument != 0) {
                instrumentText.clear();
                append(instrumentText, "%02d", instrument);
            }
            append(text, "%s%-3s %s ", column ? " | " : "",
                   noteName(static_cast<std::int8_t>(bytes[ROW_NOTE])).c_str(),
                   instrumentText.c_str());
            // A zero effect with a zero parameter is written as NO_EFFECT; otherwise effect 9 with
            // parameter 0x47 becomes 947, the three hex digits parseRowColumn reads.
            if (effect == 0 && bytes[ROW_PARAMETER] == 0) {
                text += NO_EFFECT;
            } else {
                append(text, "%X%02X", effect, bytes[ROW_PARAMETER]);
            }
        }
        text += "\n";
    }
    text += "\n";
}

} // namespace

bool writeSongText(const std::uint8_t* bytes, std::size_t size, std::string& text,
                   std::string& problem) {
    text.clear();
    ImageLayout layout;
    if (!readLayout(bytes, size, layout, problem)) return false;
    const std::uint8_t* header = layout.header;

    text += "; Module written back as song text.\n\n";
    append(text, "title %s\n\n", quoted(header + TITLE_OFFSET, TITLE_SIZE).c_str());

    for (int table = 0; table < layout.tableCount; ++table) {
        append(text, "table w%d = values", table);
        appendValues(text, bytes + layout.tables + TABLE_SIZE * table, TABLE_SIZE);
    }
    if (layout.tableCount > 0) text += "\n";

    // Sample data lies in instrument order from layout.samples, so this offset advances by each
    // written sample's byte length.
    std::size_t sample = layout.samples;
    for (int i = 0; i < INSTRUMENTS; ++i) {
        const std::uint8_t* record = header + HEADER_SIZE + RECORD_SIZE * i;
        if (record[MARKER_OFFSET] == SYNTH_MARKER) {
            writeSynth(text, i + 1, record, layout.tableCount);
            continue;
        }
        const std::size_t length = 2u * read16(record + SAMPLE_LENGTH);
        // An empty slot is a record of zeros, which is what an undefined instrument compiles to.
        if (std::all_of(record, record + RECORD_SIZE, [](std::uint8_t b) { return b == 0; })) {
            continue;
        }
        writeSample(text, i + 1, record, bytes + sample);
        sample += length;
    }

    // Every pattern the sequence plays and every other one that holds anything, four to a block.
    const std::uint8_t* area = bytes + layout.patterns;
    // Indexed by pattern number, 0 to largestPattern, and marked from every sequence entry.
    std::vector<bool> played(static_cast<std::size_t>(layout.largestPattern) + 1);
    for (int entry = 0; entry < layout.stepCount * VOICES; ++entry) {
        played[read16(bytes + SEQUENCE_OFFSET + ENTRY_SIZE * entry + ENTRY_PATTERN)] = true;
    }
    std::vector<int> block;
    for (int number = 1; number <= layout.largestPattern; ++number) {
        const std::uint8_t* pattern = area + PATTERN_SIZE * (number - 1);
        const bool empty =
            std::all_of(pattern, pattern + PATTERN_SIZE, [](std::uint8_t b) { return b == 0; });
        if (!played[number] && empty) continue;
        // A block closes at four patterns or at a gap in the numbers: written patterns 1 to 5 and
        // 7 give the blocks 1 to 4, 5 and 7.
        if (!block.empty() && (block.size() == 4 || block.back() != number - 1)) {
            writePatterns(text, block, area);
            block.clear();
        }
        block.push_back(number);
    }
    if (!block.empty()) writePatterns(text, block, area);

    text += "sequence\n";
    for (int step = 0; step < layout.stepCount; ++step) {
        // The label with its colon is what parseSequence recognizes as a step label.
        append(text, "  %02d:", step);
        for (int voice = 0; voice < VOICES; ++voice) {
            const std::uint8_t* entry =
                bytes + SEQUENCE_OFFSET + STEP_SIZE * step + ENTRY_SIZE * voice;
            // Transposes are written as signed values with an explicit sign, as in 3 +0 -2, inside
            // the range parseSequence reads.
            append(text, "%s%d %+d %+d", voice ? " | " : " ", read16(entry + ENTRY_PATTERN),
                   static_cast<std::int8_t>(entry[ENTRY_SOUND_TRANSPOSE]),
                   static_cast<std::int8_t>(entry[ENTRY_NOTE_TRANSPOSE]));
        }
        text += "\n";
    }
    text += "end\n";
    return true;
}

} // namespace songtext
