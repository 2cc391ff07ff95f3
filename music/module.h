// The song as a module image: a 32-byte header, 15 instrument records, a sequence of steps,
// 16-row patterns, 64-byte wave tables and 8-bit sample data, all in one contiguous block of
// big-endian data. The Module refers into that block; loading checks it, upgrades older
// revisions in place, finds the sections and converts the 8-bit data to excess-128 once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "music/module_layout.h"

namespace music {

// The fields of a synth record in record order; lengths in native byte order. waveLength is in
// bytes, the four table lengths are table bytes as stored.
struct SynthInstrument {
    std::uint8_t marker;
    std::uint8_t waveTable;
    std::uint16_t waveLength;
    std::uint8_t adsrControl;
    std::uint8_t adsrTable;
    std::uint16_t adsrLength;
    std::uint8_t adsrSpeed;
    std::uint8_t lfoControl;
    std::uint8_t lfoTable;
    std::uint8_t lfoDepth;
    std::uint16_t lfoLength;
    std::uint8_t lfoDelay;
    std::uint8_t lfoSpeed;
    std::uint8_t egControl;
    std::uint8_t egTable;
    std::uint16_t egLength;
    std::uint8_t egDelay;
    std::uint8_t egSpeed;
    std::uint8_t fxControl;
    std::uint8_t fxSpeed;
    std::uint8_t fxDelay;
    std::uint8_t modControl;
    std::uint8_t modTable;
    std::uint8_t modSpeed;
    std::uint8_t modDelay;
    std::uint8_t volume;
    std::uint16_t modLength;
    const std::uint8_t* wave;
};

// The fields of a sample record; length and repeatLength in bytes, repeatStart as stored.
struct SampleInstrument {
    char name[24];
    std::uint16_t length;
    std::uint16_t repeatStart;
    std::uint16_t repeatLength;
    std::uint16_t volume;
    const std::uint8_t* data;
};

// One of the 15 instrument records, as loading found it.
class Instrument {
  public:
    void parse(const std::uint8_t* record, const std::uint8_t* sampleData,
               const std::uint8_t* waveTables);

    bool isSynthInstrument() const { return isSynth; }
    // The record's fields when it is of that kind, else null.
    const SynthInstrument* synth() const { return isSynth ? &synthFields : nullptr; }
    const SampleInstrument* sample() const { return isSynth ? nullptr : &sampleFields; }

  private:
    bool isSynth = false;
    SynthInstrument synthFields{};
    SampleInstrument sampleFields{};
};

// Why a module file was refused, and where in the file the fault lies.
struct ModuleProblem {
    std::string message;
    std::uint32_t offset = 0;
};

class Module {
  public:
    // Results of loadChecked beyond load's 0 (ready) and 1 (not a module).
    static constexpr int LOAD_OK = 0;
    static constexpr int LOAD_NOT_A_MODULE = 1;
    static constexpr int LOAD_REJECTED = 2;

    // Does not read the image; the image stays owned by the caller and must be writable.
    explicit Module(std::uint8_t* image);

    // For the game's own, trusted image: 0 when ready, 1 when the image is no module.
    int load();
    // For an image of imageSize bytes from outside (a file): proves before touching anything
    // that every byte that playing the song can read lies inside the image, then loads it.
    // Returns LOAD_OK, LOAD_NOT_A_MODULE or LOAD_REJECTED with the reason in problem.
    int loadChecked(std::uint32_t imageSize, ModuleProblem& problem);

    // Rewrites the tag and the 15 records of an image in the revision-2 layout into the current
    // one, in place.
    static void upgradeFromV2(std::uint8_t* image);
    static void convertSigns(std::uint8_t* bytes, std::int32_t count);

    std::uint16_t getPatternNumber(std::uint16_t step, int voice) const;
    // The sound and note transposes of a sequence entry.
    std::uint8_t getSoundTranspose(std::uint16_t step, int voice) const;
    std::uint8_t getNoteTranspose(std::uint16_t step, int voice) const;
    // The 3 bytes of a pattern row, or null for pattern number 0, which holds no rows.
    const std::uint8_t* getPatternRow(std::uint16_t patternNumber, int row) const;

    // The instrument with this number, or null outside 1 to 15.
    const Instrument* getInstrument(int number) const;
    // The instrument's fields when it is of that kind, else null (also outside 1 to 15).
    const SynthInstrument* synth(int number) const;
    const SampleInstrument* sample(int number) const;
    bool isSynthInstrument(int number) const;
    // The volume a note of this instrument starts with: the synth volume byte, or the low
    // 8 bits of the sample volume; 0 for numbers outside 1 to 15.
    std::uint8_t getInstrumentVolume(int number) const;

    // Byte position of table t, counted from the start of the wave table area so that reads
    // past byte 63 run on into the following tables. Bytes past the end of the image read as
    // the zero level 128, so a table position that runs away stays inside the image.
    std::uint8_t getTableByte(std::uint8_t table, std::uint32_t position) const {
        std::uint32_t offset = table * std::uint32_t{layout::TABLE_SIZE} + position;
        return offset < tableBytesAvailable ? waveTables[offset] : 128;
    }

    const char* getTitle() const { return title; }
    std::uint16_t getStepCount() const { return stepCount; }
    std::uint16_t getWaveTableCount() const { return waveTableCount; }
    std::uint8_t getSignsConverted() const { return signsConverted; }
    const std::uint8_t* getImage() const { return image; }
    const std::uint8_t* getSequence() const { return sequence; }
    const std::uint8_t* getPatterns() const { return patterns; }
    const std::uint8_t* getWaveTables() const { return waveTables; }
    const std::uint8_t* getSampleData() const { return sampleData; }
    // The largest pattern number in the sequence, as found by the last load.
    std::uint16_t getLargestPatternNumber() const { return largestPattern; }
    // The end of the image: the file size for a checked load, else the end of the sample data.
    std::uint32_t getImageSize() const { return imageSize; }

  private:
    std::uint8_t* image;
    std::uint8_t* sequence = nullptr;
    std::uint8_t* patterns = nullptr;
    std::uint8_t* waveTables = nullptr;
    std::uint8_t* sampleData = nullptr;
    char title[layout::TITLE_SIZE + 1] = {};
    std::uint16_t stepCount = 0;
    std::uint16_t waveTableCount = 0;
    Instrument instruments[layout::INSTRUMENTS];
    std::uint8_t signsConverted = 0;
    std::uint16_t largestPattern = 0;
    std::uint32_t imageSize = 0;
    bool imageSizeChecked = false;
    std::uint32_t tableBytesAvailable = 0;
};

} // namespace music
