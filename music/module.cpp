#include "music/module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t TAG_OFFSET = 26;
constexpr std::uint32_t TITLE_LENGTH = 26;
constexpr std::uint8_t SYNTH_MARKER = 0xFF;
// Byte lengths are 16-bit, so a length field holds at most this many 16-bit words.
constexpr std::uint16_t MAX_WORDS = 32767;
// Synth notes copy this many bytes of their wave into the voice's wave buffer.
constexpr std::uint32_t WAVE_BUFFER_SIZE = 32;

bool hasTag(const std::uint8_t* image, const char* tag) {
    return std::memcmp(image + TAG_OFFSET, tag, std::strlen(tag)) == 0;
}

// Rewrites the 15 records of an image in the revision-2 layout into the current one.
void upgradeRecords(std::uint8_t* image) {
    std::memcpy(image + TAG_OFFSET, "V.3", 3);
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
        std::uint8_t* record = image + HEADER_SIZE + RECORD_SIZE * i;
        if (record[0] != SYNTH_MARKER) continue;
        std::uint8_t old[RECORD_SIZE];
        std::memcpy(old, record, RECORD_SIZE);
        record[14] = old[15];
        record[15] = old[16];
        record[16] = old[17];
        record[17] = old[18];
        record[18] = old[20];
        record[19] = old[21];
        record[20] = old[23];
        record[21] = old[24];
        record[22] = 0;
        record[23] = 1;
        record[24] = 0;
        record[25] = 0;
        record[26] = 0;
        record[27] = 1;
        record[28] = 0;
        record[29] = old[25];
        record[30] = 0;
        record[31] = 0;
    }
}

// Applies the in-place upgrades of load steps 1 and 2; true when the image then reads "V.3".
bool upgradeHeader(std::uint8_t* image) {
    if (hasTag(image, "VRQT")) {
        std::memcpy(image + TAG_OFFSET, "V.3", 4); // the tag and a zero wave table count
    }
    if (hasTag(image, "V.2")) upgradeRecords(image);
    return hasTag(image, "V.3");
}

std::uint16_t scanLargestPattern(const std::uint8_t* sequence, std::uint16_t stepCount) {
    std::uint16_t largest = 0;
    for (std::uint32_t entry = 0; entry < std::uint32_t{stepCount} * VOICE_COUNT; ++entry) {
        largest = std::max(largest, readBigEndian16(sequence + 4 * entry));
    }
    return largest;
}

std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

} // namespace

Instrument::Instrument() : sample{} {}

Instrument::~Instrument() = default;

void Instrument::parse(const std::uint8_t* record, const std::uint8_t* sampleData,
                       const std::uint8_t* waveTables) {
    if (record[0] == SYNTH_MARKER) {
        isSynth = 1;
        synth = {};
        synth.marker = record[0];
        synth.waveTable = record[1];
        synth.waveLength = static_cast<std::uint16_t>(readBigEndian16(record + 2) * 2);
        synth.adsrControl = record[4];
        synth.adsrTable = record[5];
        synth.adsrLength = readBigEndian16(record + 6);
        synth.adsrSpeed = record[8];
        synth.lfoControl = record[9];
        synth.lfoTable = record[10];
        synth.lfoDepth = record[11];
        synth.lfoLength = readBigEndian16(record + 12);
        synth.lfoDelay = record[14];
        synth.lfoSpeed = record[15];
        synth.egControl = record[16];
        synth.egTable = record[17];
        synth.egLength = readBigEndian16(record + 18);
        synth.egDelay = record[20];
        synth.egSpeed = record[21];
        synth.fxControl = record[22];
        synth.fxSpeed = record[23];
        synth.fxDelay = record[24];
        synth.modControl = record[25];
        synth.modTable = record[26];
        synth.modSpeed = record[27];
        synth.modDelay = record[28];
        synth.volume = record[29];
        synth.modLength = readBigEndian16(record + 30);
        synth.wave = waveTables + WAVE_TABLE_SIZE * record[1];
    } else {
        isSynth = 0;
        sample = {};
        std::memcpy(sample.name, record, sizeof sample.name);
        sample.length = static_cast<std::uint16_t>(readBigEndian16(record + 24) * 2);
        sample.repeatStart = readBigEndian16(record + 26);
        sample.repeatLength = static_cast<std::uint16_t>(readBigEndian16(record + 28) * 2);
        sample.volume = readBigEndian16(record + 30);
        sample.data = sampleData;
    }
}

bool Instrument::getSampleInstrument(std::uint16_t& length, std::uint16_t& repeatStart,
                                     std::uint16_t& repeatLength, std::uint16_t& volume,
                                     const std::uint8_t*& data) const {
    if (isSynth) return false;
    length = sample.length;
    repeatStart = sample.repeatStart;
    repeatLength = sample.repeatLength;
    volume = sample.volume;
    data = sample.data;
    return true;
}

bool Instrument::getSynthWave(std::uint16_t& waveLength, const std::uint8_t*& wave) const {
    if (!isSynth) return false;
    waveLength = synth.waveLength;
    wave = synth.wave;
    return true;
}

bool Instrument::getSynthAdsr(std::uint8_t& table, std::uint16_t& length,
                              std::uint8_t& speed) const {
    if (!isSynth) return false;
    table = synth.adsrTable;
    length = synth.adsrLength;
    speed = synth.adsrSpeed;
    return true;
}

bool Instrument::getSynthLfo(std::uint8_t& table, std::uint16_t& length, std::uint8_t& speed,
                             std::uint8_t& depth) const {
    if (!isSynth) return false;
    table = synth.lfoTable;
    length = synth.lfoLength;
    speed = synth.lfoSpeed;
    depth = synth.lfoDepth;
    return true;
}

bool Instrument::getSynthEg(std::uint8_t& table, std::uint16_t& length, std::uint8_t& speed) const {
    if (!isSynth) return false;
    table = synth.egTable;
    length = synth.egLength;
    speed = synth.egSpeed;
    return true;
}

bool Instrument::getSynthFx(std::uint8_t& waveTable, std::uint8_t& speed) const {
    if (!isSynth) return false;
    waveTable = synth.waveTable;
    speed = synth.fxSpeed;
    return true;
}

bool Instrument::getSynthMod(std::uint8_t& table, std::uint16_t& length,
                             std::uint8_t& speed) const {
    if (!isSynth) return false;
    table = synth.modTable;
    length = synth.modLength;
    speed = synth.modSpeed;
    return true;
}

bool Instrument::getSynthDelays(std::uint8_t& egDelay, std::uint8_t& lfoDelay,
                                std::uint8_t& fxDelay, std::uint8_t& modDelay) const {
    if (!isSynth) return false;
    egDelay = synth.egDelay;
    lfoDelay = synth.lfoDelay;
    fxDelay = synth.fxDelay;
    modDelay = synth.modDelay;
    return true;
}

bool Instrument::getSynthControls(std::uint8_t& adsrControl, std::uint8_t& lfoControl,
                                  std::uint8_t& egControl, std::uint8_t& fxControl,
                                  std::uint8_t& modControl) const {
    if (!isSynth) return false;
    adsrControl = synth.adsrControl;
    lfoControl = synth.lfoControl;
    egControl = synth.egControl;
    fxControl = synth.fxControl;
    modControl = synth.modControl;
    return true;
}

Module::Module(std::uint8_t* image) : image(image) {}

Module::~Module() = default;

int Module::load() {
    upgradeHeader(image);
    std::memcpy(title, image, TITLE_LENGTH);
    title[TITLE_LENGTH] = 0;
    if (!hasTag(image, "V.3")) return LOAD_NOT_A_MODULE;

    waveTableCount = image[29];
    stepCount = readBigEndian16(image + 30);
    sequence = image + SEQUENCE_OFFSET;
    patterns = sequence + STEP_SIZE * stepCount;
    largestPattern = scanLargestPattern(sequence, stepCount);
    waveTables = patterns + PATTERN_SIZE * largestPattern;
    sampleData = waveTables + WAVE_TABLE_SIZE * waveTableCount;

    if (waveTableCount != 0 && signsConverted == 0) {
        convertSigns(waveTables, static_cast<std::int32_t>(WAVE_TABLE_SIZE * waveTableCount));
    }
    std::uint8_t* running = sampleData;
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
        Instrument& instrument = instruments[i];
        instrument.parse(image + HEADER_SIZE + RECORD_SIZE * i, running, waveTables);
        if (instrument.isSynthInstrument()) continue;
        std::uint16_t length = instrument.sampleFields().length;
        if (signsConverted == 0) convertSigns(running, length);
        running += length;
    }
    signsConverted = 1;

    if (!imageSizeChecked) imageSize = static_cast<std::uint32_t>(running - image);
    tableBytesAvailable = static_cast<std::uint32_t>(image + imageSize - waveTables);
    return LOAD_OK;
}

int Module::loadChecked(std::uint32_t size, ModuleProblem& problem) {
    problem = {};
    // The checks run on a copy of the header and records with the upgrades applied, so that a
    // refused file is left as it was.
    std::uint8_t header[SEQUENCE_OFFSET] = {};
    if (size > 0) std::memcpy(header, image, std::min(size, SEQUENCE_OFFSET));
    if (size < TAG_OFFSET + 3 || !upgradeHeader(header)) {
        std::memcpy(title, header, TITLE_LENGTH);
        return LOAD_NOT_A_MODULE;
    }
    auto reject = [&](std::uint32_t offset, std::string message) {
        problem.offset = offset;
        problem.message = std::move(message);
        return LOAD_REJECTED;
    };
    if (size < SEQUENCE_OFFSET) {
        return reject(size, format("the file has %u bytes, too short for the header and the "
                                   "15 instrument records (512 bytes)",
                                   size));
    }

    // Every end below is at most a few megabytes, so 64-bit arithmetic cannot overflow.
    const std::uint64_t fileSize = size;
    const std::uint32_t tableCount = header[29];
    const std::uint32_t steps = readBigEndian16(header + 30);
    if (steps == 0) return reject(30, "the sequence has no steps");
    const std::uint64_t sequenceEnd = SEQUENCE_OFFSET + std::uint64_t{STEP_SIZE} * steps;
    if (sequenceEnd > fileSize) {
        return reject(SEQUENCE_OFFSET,
                      format("the sequence of %u steps ends at offset %llu, past the end of "
                             "the file (%u bytes)",
                             steps, static_cast<unsigned long long>(sequenceEnd), size));
    }
    std::uint32_t largest = 0;
    std::uint32_t largestEntry = SEQUENCE_OFFSET;
    for (std::uint32_t entry = 0; entry < steps * VOICE_COUNT; ++entry) {
        std::uint32_t number = readBigEndian16(image + SEQUENCE_OFFSET + 4 * entry);
        if (number > largest) {
            largest = number;
            largestEntry = SEQUENCE_OFFSET + 4 * entry;
        }
    }
    const std::uint64_t patternsStart = sequenceEnd;
    const std::uint64_t patternsEnd = patternsStart + std::uint64_t{PATTERN_SIZE} * largest;
    if (patternsEnd > fileSize) {
        return reject(largestEntry,
                      format("pattern %u ends at offset %llu, past the end of the file (%u "
                             "bytes)",
                             largest, static_cast<unsigned long long>(patternsEnd), size));
    }
    const std::uint64_t tablesStart = patternsEnd;
    const std::uint64_t tablesEnd = tablesStart + std::uint64_t{WAVE_TABLE_SIZE} * tableCount;
    if (tablesEnd > fileSize) {
        return reject(static_cast<std::uint32_t>(tablesStart),
                      format("the %u wave tables end at offset %llu, past the end of the file "
                             "(%u bytes)",
                             tableCount, static_cast<unsigned long long>(tablesEnd), size));
    }

    // A table read by an instrument, from the start of the wave table area.
    auto checkTable = [&](int number, std::uint32_t recordOffset, const char* what,
                          std::uint32_t table, std::uint64_t bytes) {
        std::uint64_t end = tablesStart + std::uint64_t{WAVE_TABLE_SIZE} * table + bytes;
        if (end <= fileSize) return true;
        reject(recordOffset, format("instrument %d: its %s (table %u, %llu bytes) ends at "
                                    "offset %llu, past the end of the file (%u bytes)",
                                    number, what, table, static_cast<unsigned long long>(bytes),
                                    static_cast<unsigned long long>(end), size));
        return false;
    };
    auto tooLong = [&](int number, std::uint32_t fieldOffset, const char* what,
                       std::uint32_t words) {
        return reject(fieldOffset, format("instrument %d: its %s of %u words is longer than "
                                          "the 32767 words that fit",
                                          number, what, words));
    };

    std::uint64_t running = tablesEnd;
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
        const int number = i + 1;
        const std::uint32_t at = HEADER_SIZE + RECORD_SIZE * i;
        const std::uint8_t* record = header + at;
        if (record[0] != SYNTH_MARKER) {
            std::uint32_t lengthWords = readBigEndian16(record + 24);
            std::uint32_t repeatStart = readBigEndian16(record + 26);
            std::uint32_t repeatWords = readBigEndian16(record + 28);
            if (lengthWords > MAX_WORDS)
                return tooLong(number, at + 24, "sample length", lengthWords);
            if (repeatWords > MAX_WORDS)
                return tooLong(number, at + 28, "repeat length", repeatWords);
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
                std::uint64_t loopEnd =
                    std::min<std::uint64_t>(repeatStart + 2 * repeatWords, 65536);
                if (running + loopEnd > fileSize) {
                    return reject(at + 26,
                                  format("instrument %d: its loop (start %u, %u bytes) ends at "
                                         "offset %llu, past the end of the file (%u bytes)",
                                         number, repeatStart, 2 * repeatWords,
                                         static_cast<unsigned long long>(running + loopEnd), size));
                }
            }
            running = dataEnd;
            continue;
        }
        std::uint32_t waveWords = readBigEndian16(record + 2);
        if (waveWords > MAX_WORDS) return tooLong(number, at + 2, "wave length", waveWords);
        std::uint64_t waveBytes = std::max<std::uint64_t>(2 * waveWords, WAVE_BUFFER_SIZE);
        if (!checkTable(number, at + 1, "wave", record[1], waveBytes)) return LOAD_REJECTED;
        struct Group {
            const char* name;
            std::uint32_t control, table, length;
        };
        const Group groups[] = {
            {"ADSR table", at + 4, at + 5, at + 6},
            {"LFO table", at + 9, at + 10, at + 12},
            {"EG table", at + 16, at + 17, at + 18},
            {"MOD table", at + 25, at + 26, at + 30},
        };
        for (const Group& group : groups) {
            if (header[group.control] == 0) continue;
            // A length of 0 plays as 1.
            std::uint64_t bytes =
                std::max<std::uint32_t>(readBigEndian16(header + group.length), 1);
            if (!checkTable(number, group.table, group.name, header[group.table], bytes)) {
                return LOAD_REJECTED;
            }
        }
        // FX mode 4 steps the wave toward the table after its own.
        if (record[22] == 4) {
            std::uint32_t next = (record[1] + 1) & 0xFF;
            if (!checkTable(number, at + 22, "FX target wave", next, WAVE_BUFFER_SIZE)) {
                return LOAD_REJECTED;
            }
        }
    }

    imageSize = size;
    imageSizeChecked = true;
    return load();
}

void Module::upgradeFromV2() {
    upgradeRecords(image);
}

void Module::convertSigns(std::uint8_t* bytes, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(bytes[i] + 128);
}

std::uint16_t Module::getPatternNumber(std::uint16_t step, int voice) const {
    return readBigEndian16(sequence + 4 * (4 * step + voice));
}

std::uint8_t Module::getSoundTranspose(std::uint16_t step, int voice) const {
    return sequence[4 * (4 * step + voice) + 2];
}

std::uint8_t Module::getNoteTranspose(std::uint16_t step, int voice) const {
    return sequence[4 * (4 * step + voice) + 3];
}

const std::uint8_t* Module::getPatternRow(std::uint16_t patternNumber, int row) const {
    if (patternNumber == 0) return nullptr;
    return patterns + PATTERN_SIZE * (patternNumber - 1) + ROW_SIZE * row;
}

const Instrument* Module::getInstrument(int number) const {
    if (number < 1 || number > INSTRUMENT_COUNT) return nullptr;
    return &instruments[number - 1];
}

const Instrument* Module::instrumentOfKind(std::int16_t number, bool synth) const {
    const Instrument* instrument = getInstrument(number);
    if (instrument == nullptr || instrument->isSynthInstrument() != synth) return nullptr;
    return instrument;
}

bool Module::isSynthInstrument(int number) const {
    const Instrument* instrument = getInstrument(number);
    return instrument != nullptr && instrument->isSynthInstrument();
}

std::uint8_t Module::getInstrumentVolume(int number) const {
    const Instrument* instrument = getInstrument(number);
    if (instrument == nullptr) return 0;
    if (instrument->isSynthInstrument()) return instrument->synthFields().volume;
    return static_cast<std::uint8_t>(instrument->sampleFields().volume & 0xFF);
}

bool Module::getSampleInstrument(std::int16_t number, std::uint16_t& length,
                                 std::uint16_t& repeatStart, std::uint16_t& repeatLength,
                                 std::uint16_t& volume, const std::uint8_t*& data) const {
    const Instrument* instrument = instrumentOfKind(number, false);
    return instrument != nullptr &&
           instrument->getSampleInstrument(length, repeatStart, repeatLength, volume, data);
}

bool Module::getSynthWave(std::int16_t number, std::uint16_t& waveLength,
                          const std::uint8_t*& wave) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr && instrument->getSynthWave(waveLength, wave);
}

bool Module::getSynthAdsr(std::int16_t number, std::uint8_t& table, std::uint16_t& length,
                          std::uint8_t& speed) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr && instrument->getSynthAdsr(table, length, speed);
}

bool Module::getSynthLfo(std::int16_t number, std::uint8_t& table, std::uint16_t& length,
                         std::uint8_t& speed, std::uint8_t& depth) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr && instrument->getSynthLfo(table, length, speed, depth);
}

bool Module::getSynthEg(std::int16_t number, std::uint8_t& table, std::uint16_t& length,
                        std::uint8_t& speed) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr && instrument->getSynthEg(table, length, speed);
}

bool Module::getSynthFx(std::int16_t number, std::uint8_t& waveTable, std::uint8_t& speed) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr && instrument->getSynthFx(waveTable, speed);
}

bool Module::getSynthMod(std::int16_t number, std::uint8_t& table, std::uint16_t& length,
                         std::uint8_t& speed) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr && instrument->getSynthMod(table, length, speed);
}

bool Module::getSynthDelays(std::int16_t number, std::uint8_t& egDelay, std::uint8_t& lfoDelay,
                            std::uint8_t& fxDelay, std::uint8_t& modDelay) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr &&
           instrument->getSynthDelays(egDelay, lfoDelay, fxDelay, modDelay);
}

bool Module::getSynthControls(std::int16_t number, std::uint8_t& adsrControl,
                              std::uint8_t& lfoControl, std::uint8_t& egControl,
                              std::uint8_t& fxControl, std::uint8_t& modControl) const {
    const Instrument* instrument = instrumentOfKind(number, true);
    return instrument != nullptr &&
           instrument->getSynthControls(adsrControl, lfoControl, egControl, fxControl, modControl);
}
