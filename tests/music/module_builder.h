// Builds small module images in memory for tests: header, records, sequence, patterns, wave
// tables and sample data, laid out as the loader expects them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A 64-byte wave table that starts at `start` and moves by `step` a byte, wrapping round 256.
inline std::vector<std::uint8_t> waveRamp(int start, int step) {
    // Each byte is start + step × i truncated to 8 bits, so waveRamp(255, -4) gives 255, 251, …
    // and waveRamp(128, 9) wraps at i = 15, where 128 + 135 = 263 becomes 7.
    std::vector<std::uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(start + step * i);
    return bytes;
}

struct SynthRecord {
    std::uint8_t waveTable = 0;
    std::uint16_t waveWords = 16;
    std::uint8_t adsrControl = 0, adsrTable = 0;
    std::uint16_t adsrLength = 0;
    std::uint8_t adsrSpeed = 1;
    std::uint8_t lfoControl = 0, lfoTable = 0, lfoDepth = 0;
    std::uint16_t lfoLength = 0;
    std::uint8_t lfoDelay = 0, lfoSpeed = 1;
    std::uint8_t egControl = 0, egTable = 0;
    std::uint16_t egLength = 0;
    std::uint8_t egDelay = 0, egSpeed = 1;
    std::uint8_t fxControl = 0, fxSpeed = 1, fxDelay = 0;
    std::uint8_t modControl = 0, modTable = 0, modSpeed = 1, modDelay = 0;
    std::uint8_t volume = 64;
    std::uint16_t modLength = 0;

    // Lays the fields out in a fixed 32-byte record, with 16-bit fields written big-endian through
    // put16. Byte 0 is always 0xFF, the byte that sample() keeps out of a sample record's first
    // position.
    std::array<std::uint8_t, 32> bytes() const {
        std::array<std::uint8_t, 32> r{};
        r[0] = 0xFF;
        r[1] = waveTable;
        put16(r, 2, waveWords);
        r[4] = adsrControl;
        r[5] = adsrTable;
        put16(r, 6, adsrLength);
        r[8] = adsrSpeed;
        r[9] = lfoControl;
        r[10] = lfoTable;
        r[11] = lfoDepth;
        put16(r, 12, lfoLength);
        r[14] = lfoDelay;
        r[15] = lfoSpeed;
        r[16] = egControl;
        r[17] = egTable;
        put16(r, 18, egLength);
        r[20] = egDelay;
        r[21] = egSpeed;
        r[22] = fxControl;
        r[23] = fxSpeed;
        r[24] = fxDelay;
        r[25] = modControl;
        r[26] = modTable;
        r[27] = modSpeed;
        r[28] = modDelay;
        r[29] = volume;
        put16(r, 30, modLength);
        return r;
    }
    // Writes the high byte first, so 0x0102 at offset 6 puts 1 in r[6] and 2 in r[7].
    static void put16(std::array<std::uint8_t, 32>& r, int at, std::uint16_t value) {
        r[at] = static_cast<std::uint8_t>(value >> 8);
        r[at + 1] = static_cast<std::uint8_t>(value);
    }
};

struct SampleRecord {
    std::string name = "sample";
    std::vector<std::int8_t> data; // signed, as stored; an odd count is padded with 0
    std::uint16_t repeatStart = 0;
    std::uint16_t repeatWords = 1;
    std::uint16_t volume = 64;
    // Rounds the byte count up to whole 16-bit words, so 5 bytes give 3 words, matching the zero
    // pad that build() appends.
    std::uint16_t lengthWords() const { return static_cast<std::uint16_t>((data.size() + 1) / 2); }
};

struct SequenceEntry {
    std::uint16_t pattern = 1;
    std::uint8_t soundTranspose = 0;
    std::uint8_t noteTranspose = 0;
};

struct PatternRow {
    std::int8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
};

class ModuleBuilder {
  public:
    ModuleBuilder() {
        // The std::array members start uninitialised, so each record must be zeroed before build()
        // copies all 15 of them.
        for (auto& record : records) record.fill(0);
    }

    ModuleBuilder& title(const std::string& text) {
        titleText = text;
        return *this;
    }
    ModuleBuilder& tag(const std::string& text) {
        tagText = text;
        return *this;
    }
    // Numbers are 1-based and index the 15 record slots. Erasing any sample under the same number
    // keeps build() from appending that sample's data after the record has been replaced.
    ModuleBuilder& synth(int number, const SynthRecord& record) {
        records[number - 1] = record.bytes();
        samples.erase(number);
        return *this;
    }
    // The sample record holds up to 24 name bytes, then length in words, repeat start, repeat
    // words and volume, each big-endian at offsets 24, 26, 28 and 30. The data itself is kept in
    // samples for build() to append.
    ModuleBuilder& sample(int number, const SampleRecord& record) {
        samples[number] = record;
        auto& r = records[number - 1];
        r.fill(0);
        std::memcpy(r.data(), record.name.data(), std::min<std::size_t>(record.name.size(), 24));
        // Prevents a name whose first byte is 0xFF from starting the record the way bytes() starts
        // every synth record.
        if (r[0] == 0xFF) r[0] = 0;
        SynthRecord::put16(r, 24, record.lengthWords());
        SynthRecord::put16(r, 26, record.repeatStart);
        SynthRecord::put16(r, 28, record.repeatWords);
        SynthRecord::put16(r, 30, record.volume);
        return *this;
    }
    ModuleBuilder& rawRecord(int number, const std::array<std::uint8_t, 32>& bytes) {
        records[number - 1] = bytes;
        samples.erase(number);
        return *this;
    }
    ModuleBuilder& step(const std::array<SequenceEntry, 4>& entries) {
        steps.push_back(entries);
        return *this;
    }
    // Every voice plays the same pattern.
    ModuleBuilder& step(std::uint16_t pattern) {
        return step({SequenceEntry{pattern}, SequenceEntry{pattern}, SequenceEntry{pattern},
                     SequenceEntry{pattern}});
    }
    ModuleBuilder& row(std::uint16_t pattern, int rowIndex, const PatternRow& contents) {
        auto& bytes = patternBytes(pattern);
        // A pattern is 48 bytes, or 16 rows of 3 bytes, so rowIndex runs from 0 to 15. A negative
        // note is stored as its two's-complement byte, so -1 becomes 0xFF.
        bytes[3 * rowIndex] = static_cast<std::uint8_t>(contents.note);
        // The instrument goes in the high nibble and the effect in the low one: instrument 2 with
        // effect 9 gives 0x29.
        bytes[3 * rowIndex + 1] =
            static_cast<std::uint8_t>(contents.instrument << 4 | contents.effect);
        bytes[3 * rowIndex + 2] = contents.param;
        return *this;
    }
    // Wave tables are given as excess-128 bytes (how the replay reads them after loading) and
    // stored signed. Tables not given are filled with the zero level.
    ModuleBuilder& waveTable(int table, const std::vector<std::uint8_t>& bytes) {
        // Growing the list fills every new table with silentTable(), so setting table 3 alone also
        // creates silent tables 0 to 2.
        if (tables.size() <= static_cast<std::size_t>(table))
            tables.resize(table + 1, silentTable());
        for (std::size_t i = 0; i < 64 && i < bytes.size(); ++i) tables[table][i] = bytes[i];
        return *this;
    }
    ModuleBuilder& waveTableCount(int count) {
        // resize can also shrink the list, which drops tables already given.
        tables.resize(count, silentTable());
        return *this;
    }
    // Overrides the step count written to the header (the sequence itself stays as built).
    ModuleBuilder& stepCountField(std::uint16_t count) {
        stepCountOverride = count;
        return *this;
    }

    std::vector<std::uint8_t> build() const {
        // The header is 512 bytes: a 26-byte title, a 4-byte tag at offset 26, the step count
        // big-endian at 30 and 31, and 15 records of 32 bytes from offset 32.
        std::vector<std::uint8_t> image(512, 0);
        std::memcpy(image.data(), titleText.data(), std::min<std::size_t>(titleText.size(), 26));
        std::memcpy(image.data() + 26, tagText.data(), std::min<std::size_t>(tagText.size(), 4));
        // With a tag under four bytes, such as the default "V.3", the tag's fourth byte carries
        // the wave-table count instead.
        if (tagText.size() < 4) image[29] = static_cast<std::uint8_t>(tables.size());
        const std::uint16_t stepCount = stepCountOverride >= 0
                                            ? static_cast<std::uint16_t>(stepCountOverride)
                                            : static_cast<std::uint16_t>(steps.size());
        image[30] = static_cast<std::uint8_t>(stepCount >> 8);
        image[31] = static_cast<std::uint8_t>(stepCount);
        for (int i = 0; i < 15; ++i) std::memcpy(image.data() + 32 + 32 * i, records[i].data(), 32);
        std::uint16_t largest = 0;
        // Each step adds 16 bytes, 4 bytes per voice: the pattern number big-endian, the sound
        // transpose and the note transpose.
        for (const auto& entries : steps) {
            for (const auto& entry : entries) {
                image.push_back(static_cast<std::uint8_t>(entry.pattern >> 8));
                image.push_back(static_cast<std::uint8_t>(entry.pattern));
                image.push_back(entry.soundTranspose);
                image.push_back(entry.noteTranspose);
                largest = std::max(largest, entry.pattern);
            }
        }
        // Patterns are written from 1 up to the largest number any step uses, 48 bytes each, zeros
        // for any never given. Steps naming pattern 2 produce 96 bytes, and patterns above that
        // number are left out.
        for (std::uint16_t p = 1; p <= largest; ++p) {
            auto found = patterns.find(p);
            for (int i = 0; i < 48; ++i)
                image.push_back(found == patterns.end() ? 0 : found->second[i]);
        }
        // Wave tables appear only under the same short-tag condition as the count in byte 29.
        if (tagText.size() < 4) {
            for (const auto& table : tables) {
                for (std::uint8_t byte : table)
                    image.push_back(static_cast<std::uint8_t>(byte - 128));
            }
        }
        // std::map yields the samples in ascending number order, and an odd-length sample gets one
        // zero byte so its size matches lengthWords().
        for (const auto& [number, record] : samples) {
            for (std::int8_t byte : record.data) image.push_back(static_cast<std::uint8_t>(byte));
            if (record.data.size() % 2 != 0) image.push_back(0);
        }
        return image;
    }

  private:
    static std::array<std::uint8_t, 64> silentTable() {
        std::array<std::uint8_t, 64> table;
        // 128 is the zero level in excess-128 and is written as 0 by build().
        table.fill(128);
        return table;
    }
    std::array<std::uint8_t, 48>& patternBytes(std::uint16_t pattern) {
        // Creates a pattern on its first use with every row zero, so rows that are never set read
        // as empty.
        auto [it, inserted] = patterns.try_emplace(pattern);
        if (inserted) it->second.fill(0);
        return it->second;
    }

    std::string titleText = "test module";
    std::string tagText = "V.3";
    std::array<std::array<std::uint8_t, 32>, 15> records;
    std::map<int, SampleRecord> samples;
    std::vector<std::array<SequenceEntry, 4>> steps;
    std::map<std::uint16_t, std::array<std::uint8_t, 48>> patterns;
    std::vector<std::array<std::uint8_t, 64>> tables;
    // Any negative value means build() writes steps.size() as the step count.
    int stepCountOverride = -1;
};

// Four wave tables 0 to 3 of different shapes for busy synth instruments to read: a rise by 4
// from 0, a steep rise from the middle, a fall by 4 from the top and a slow rise from 60.
inline ModuleBuilder& addRampTables(ModuleBuilder& builder) {
    // Leaves at least four tables in the builder and returns that same builder, so the calls can
    // go on being chained.
    return builder.waveTable(0, waveRamp(0, 4))
        .waveTable(1, waveRamp(128, 9))
        .waveTable(2, waveRamp(255, -4))
        .waveTable(3, waveRamp(60, 2));
}
