// The checked load of an image from outside: every byte that playing it can read is
// proved to lie inside the image before anything is touched.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "music/effects.h"
#include "music/module.h"
#include "music/module_upgrade.h"
#include "music/song_player.h"

namespace music {

using namespace layout;

namespace {

// Synth notes copy this many bytes of their wave into the voice's wave buffer.
constexpr std::uint32_t WAVE_BUFFER_SIZE = SongPlayer::WAVE_BUFFER_SIZE;

// Formats into a fixed 256-byte buffer, so a longer message is cut short by snprintf, which still
// ends it with a terminator, and is then copied into the returned string.
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

} // namespace

// The checks follow the file's order: tag, header length, sequence, the highest pattern the
// sequence names, the wave table area, then each instrument's sample data or tables. Only when all
// of them pass are imageSize and imageSizeChecked set and the plain load run on the image itself.
int Module::loadChecked(std::uint32_t size, ModuleProblem& problem) {
    // Clears the previous reason, so a caller that reuses one ModuleProblem never sees a stale
    // message after a successful load.
    problem = {};
    // The checks run on a copy of the header and records with the upgrades applied, so that a
    // refused file is left as it was.
    std::uint8_t header[SEQUENCE_OFFSET] = {};
    // At most 512 bytes are copied. For a shorter file the rest of the copy stays zero, so the tag
    // test below reads zeros rather than bytes past the file.
    if (size > 0) std::memcpy(header, image, std::min<std::uint32_t>(size, SEQUENCE_OFFSET));
    // A tag needs the 29 bytes up to offset 29. upgradeHeader works on the copy, so the image is
    // only changed later, by load().
    if (size < TAG_OFFSET + TAG_SIZE || !upgradeHeader(header)) {
        // The title is filled from the copy even when the file is no module. Title bytes past the
        // end of a short file read as 0.
        std::memcpy(title, header, TITLE_SIZE);
        return LOAD_NOT_A_MODULE;
    }
    // Records where the fault lies and why, and yields LOAD_REJECTED, so each check can end with
    // return reject(...).
    auto reject = [&](std::uint32_t offset, std::string message) {
        problem.offset = offset;
        problem.message = std::move(message);
        return LOAD_REJECTED;
    };
    // All 15 records are read from the copy below, so every one of the 512 bytes must be present.
    if (size < SEQUENCE_OFFSET) {
        return reject(size, format("the file has %u bytes, too short for the header and the "
                                   "15 instrument records (512 bytes)",
                                   size));
    }

    // Every end below is at most a few megabytes, so 64-bit arithmetic cannot overflow.
    const std::uint64_t fileSize = size;
    // The wave table count is a single byte, so it ranges from 0 to 255.
    const std::uint32_t tableCount = header[TABLE_COUNT_OFFSET];
    const std::uint32_t steps = read16(header + STEP_COUNT_OFFSET);
    if (steps == 0) return reject(STEP_COUNT_OFFSET, "the sequence has no steps");
    // Each step takes 16 bytes, for example 10 steps end the sequence at 512 + 160 = 672.
    const std::uint64_t sequenceEnd = SEQUENCE_OFFSET + std::uint64_t{STEP_SIZE} * steps;
    if (sequenceEnd > fileSize) {
        return reject(SEQUENCE_OFFSET,
                      format("the sequence of %u steps ends at offset %llu, past the end of "
                             "the file (%u bytes)",
                             steps, static_cast<unsigned long long>(sequenceEnd), size));
    }
    std::uint32_t largest = 0;
    std::uint32_t largestEntry = SEQUENCE_OFFSET;
    // The sequence lies past the header copy and is read from the image; this is within bounds
    // because sequenceEnd was just checked. With a strict > comparison, largestEntry keeps the
    // first entry holding the highest number.
    for (std::uint32_t entry = 0; entry < steps * VOICES; ++entry) {
        const std::uint32_t at = SEQUENCE_OFFSET + ENTRY_SIZE * entry + ENTRY_PATTERN;
        std::uint32_t number = read16(image + at);
        if (number > largest) {
            largest = number;
            largestEntry = at;
        }
    }
    const std::uint64_t patternsStart = sequenceEnd;
    // The pattern area holds exactly largest patterns of 48 bytes, and pattern 0 takes no room.
    // For example, a highest pattern of 3 after a sequence ending at 672 ends at 672 + 144 = 816.
    const std::uint64_t patternsEnd = patternsStart + std::uint64_t{PATTERN_SIZE} * largest;
    if (patternsEnd > fileSize) {
        return reject(largestEntry,
                      format("pattern %u ends at offset %llu, past the end of the file (%u "
                             "bytes)",
                             largest, static_cast<unsigned long long>(patternsEnd), size));
    }
    const std::uint64_t tablesStart = patternsEnd;
    // Tables follow the patterns directly, 64 bytes each.
    const std::uint64_t tablesEnd = tablesStart + std::uint64_t{TABLE_SIZE} * tableCount;
    if (tablesEnd > fileSize) {
        return reject(static_cast<std::uint32_t>(tablesStart),
                      format("the %u wave tables end at offset %llu, past the end of the file "
                             "(%u bytes)",
                             tableCount, static_cast<unsigned long long>(tablesEnd), size));
    }

    // A table read by an instrument, from the start of the wave table area.
    auto checkTable = [&](int number, std::uint32_t recordOffset, const char* what,
                          std::uint32_t table, std::uint64_t bytes) {
        // A table number may exceed the table count: reads run on past the table area, as
        // getTableByte allows. So the only bound is the end of the file. On failure the reason is
        // recorded and the caller returns LOAD_REJECTED.
        std::uint64_t end = tablesStart + std::uint64_t{TABLE_SIZE} * table + bytes;
        if (end <= fileSize) return true;
        reject(recordOffset, format("instrument %d: its %s (table %u, %llu bytes) ends at "
                                    "offset %llu, past the end of the file (%u bytes)",
                                    number, what, table, static_cast<unsigned long long>(bytes),
                                    static_cast<unsigned long long>(end), size));
        return false;
    };
    // Lengths are doubled into 16-bit byte counts when loaded, so more than 32767 words would not
    // fit.
    auto tooLong = [&](int number, std::uint32_t fieldOffset, const char* what,
                       std::uint32_t words) {
        return reject(fieldOffset, format("instrument %d: its %s of %u words is longer than "
                                          "the 32767 words that fit",
                                          number, what, words));
    };

    // Sample data starts right after the tables. Each sample moves running on by its byte length;
    // synth records take no sample data.
    std::uint64_t running = tablesEnd;
    for (int i = 0; i < INSTRUMENTS; ++i) {
        const int number = i + 1;
        // For example, instrument 3's record is at 32 + 64 = 96. Records are read from the
        // upgraded copy, because revision-2 synth records have another layout.
        const std::uint32_t at = HEADER_SIZE + RECORD_SIZE * i;
        const std::uint8_t* record = header + at;
        if (record[MARKER_OFFSET] != SYNTH_MARKER) {
            std::uint32_t lengthWords = read16(record + SAMPLE_LENGTH);
            std::uint32_t repeatStart = read16(record + SAMPLE_REPEAT_START);
            std::uint32_t repeatWords = read16(record + SAMPLE_REPEAT_LENGTH);
            if (lengthWords > MAX_WORDS)
                return tooLong(number, at + SAMPLE_LENGTH, "sample length", lengthWords);
            if (repeatWords > MAX_WORDS)
                return tooLong(number, at + SAMPLE_REPEAT_LENGTH, "repeat length", repeatWords);
            // For example, a sample of 500 words starting at 1000 ends at 2000.
            std::uint64_t dataEnd = running + 2 * lengthWords;
            if (dataEnd > fileSize) {
                return reject(static_cast<std::uint32_t>(running),
                              format("instrument %d: its %u sample bytes end at offset %llu, "
                                     "past the end of the file (%u bytes)",
                                     number, 2 * lengthWords,
                                     static_cast<unsigned long long>(dataEnd), size));
            }
            // A looping voice plays every position below the end of the loop; positions are
            // 16-bit, so it never gets past 65,535.
            if (2 * repeatWords > 2) {
                // The loop end counts from the sample's own start and may reach into the following
                // samples' data. For example, start 60000 with 4000 words gives 68000, capped to
                // 65536.
                std::uint64_t loopEnd =
                    std::min<std::uint64_t>(repeatStart + 2 * repeatWords, 65536);
                if (running + loopEnd > fileSize) {
                    return reject(at + SAMPLE_REPEAT_START,
                                  format("instrument %d: its loop (start %u, %u bytes) ends at "
                                         "offset %llu, past the end of the file (%u bytes)",
                                         number, repeatStart, 2 * repeatWords,
                                         static_cast<unsigned long long>(running + loopEnd), size));
                }
            }
            // The next sample's data begins right after this one's.
            running = dataEnd;
            continue;
        }
        std::uint32_t waveWords = read16(record + SYNTH_WAVE_LENGTH);
        if (waveWords > MAX_WORDS)
            return tooLong(number, at + SYNTH_WAVE_LENGTH, "wave length", waveWords);
        // A note copies WAVE_BUFFER_SIZE bytes of the wave whatever its length, so at least that
        // many must lie inside the file.
        std::uint64_t waveBytes = std::max<std::uint64_t>(2 * waveWords, WAVE_BUFFER_SIZE);
        if (!checkTable(number, at + SYNTH_WAVE_TABLE, "wave", record[SYNTH_WAVE_TABLE],
                        waveBytes)) {
            return LOAD_REJECTED;
        }
        struct Group {
            const char* name;
            std::uint32_t control, table, length;
        };
        // All of these offsets are below 512, so they index the header copy.
        const Group groups[] = {
            {"ADSR table", at + SYNTH_ADSR_CONTROL, at + SYNTH_ADSR_TABLE, at + SYNTH_ADSR_LENGTH},
            {"LFO table", at + SYNTH_LFO_CONTROL, at + SYNTH_LFO_TABLE, at + SYNTH_LFO_LENGTH},
            {"EG table", at + SYNTH_EG_CONTROL, at + SYNTH_EG_TABLE, at + SYNTH_EG_LENGTH},
            {"MOD table", at + SYNTH_MOD_CONTROL, at + SYNTH_MOD_TABLE, at + SYNTH_MOD_LENGTH},
        };
        for (const Group& group : groups) {
            // A group whose control is 0 is off; its table is never read, so it is not checked.
            if (header[group.control] == 0) continue;
            // A length of 0 plays as 1.
            std::uint64_t bytes = std::max<std::uint32_t>(read16(header + group.length), 1);
            if (!checkTable(number, group.table, group.name, header[group.table], bytes)) {
                return LOAD_REJECTED;
            }
        }
        // FX mode 4 steps the wave toward the table after its own.
        if (record[SYNTH_FX_CONTROL] == FX_MORPH_NEXT) {
            // The & 0xFF wraps table 255 around to table 0.
            std::uint32_t next = (record[SYNTH_WAVE_TABLE] + 1) & 0xFF;
            if (!checkTable(number, at + SYNTH_FX_CONTROL, "FX target wave", next,
                            WAVE_BUFFER_SIZE)) {
                return LOAD_REJECTED;
            }
        }
    }

    // Setting imageSizeChecked makes the file size the image end, as getImageSize describes.
    // load() then upgrades the real image in place.
    imageSize = size;
    imageSizeChecked = true;
    return load();
}

} // namespace music
