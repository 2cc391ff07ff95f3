/*
 * Reads a music module in place from a byte image. upgradeHeader first brings older tags to the
 * current one. Module::load then derives each region from the end of the one before: the sequence,
 * the patterns, the wave tables, then the sample data, which each sample instrument's record
 * consumes in turn. Wave tables and sample bytes are shifted by 128 in place only once, guarded by
 * signsConverted, because a second shift would undo the first. The getters read sequence entries
 * and pattern rows straight from the image; pattern and instrument numbers count from 1.
 */
#include "music/module.h"

#include <algorithm>
#include <cstring>

#include "music/module_upgrade.h"

namespace music {

using namespace layout;

namespace {


// The image stores no pattern count. Since pattern numbers count from 1, the largest number among
// all stepCount × VOICES entries is the count of patterns before the wave tables. The 32-bit
// counter keeps the entry count from wrapping in 16 bits.
std::uint16_t scanLargestPattern(const std::uint8_t* sequence, std::uint16_t stepCount) {
    std::uint16_t largest = 0;
    for (std::uint32_t entry = 0; entry < std::uint32_t{stepCount} * VOICES; ++entry) {
        largest = std::max(largest, read16(sequence + ENTRY_SIZE * entry + ENTRY_PATTERN));
    }
    return largest;
}

} // namespace

// Compares only strlen(tag) bytes and no terminator, so the image matches whenever its bytes at
// TAG_OFFSET begin with the tag.
bool hasTag(const std::uint8_t* image, const char* tag) {
    return std::memcmp(image + TAG_OFFSET, tag, std::strlen(tag)) == 0;
}

void Module::upgradeFromV2(std::uint8_t* image) {
    std::memcpy(image + TAG_OFFSET, TAG, TAG_SIZE);
    for (int i = 0; i < INSTRUMENTS; ++i) {
        std::uint8_t* record = image + HEADER_SIZE + RECORD_SIZE * i;
        if (record[MARKER_OFFSET] != SYNTH_MARKER) continue;
        upgradeRevision2Synth(record);
    }
}

bool upgradeHeader(std::uint8_t* image) {
    // This test runs before the revision-2 test. An image rewritten here already carries TAG, so
    // the later test does not match it.
    if (hasTag(image, UNCOUNTED_TABLES_TAG)) {
        // The tag and a zero wave table count.
        std::memcpy(image + TAG_OFFSET, TAG, TAG_SIZE + 1);
    }
    if (hasTag(image, REVISION_2_TAG)) Module::upgradeFromV2(image);
    // The result tells whether the image now carries the current tag.
    return hasTag(image, TAG);
}

void Instrument::parse(const std::uint8_t* record, const std::uint8_t* sampleData,
                       const std::uint8_t* waveTables) {
    isSynth = record[MARKER_OFFSET] == SYNTH_MARKER;
    if (isSynth) {
        SynthInstrument& synth = synthFields;
        synth = {};
        synth.marker = record[MARKER_OFFSET];
        synth.waveTable = record[SYNTH_WAVE_TABLE];
        // Lengths are stored in two-byte words and doubled into bytes: a stored 64 gives 128.
        synth.waveLength = static_cast<std::uint16_t>(read16(record + SYNTH_WAVE_LENGTH) * 2);
        synth.adsrControl = record[SYNTH_ADSR_CONTROL];
        synth.adsrTable = record[SYNTH_ADSR_TABLE];
        synth.adsrLength = read16(record + SYNTH_ADSR_LENGTH);
        synth.adsrSpeed = record[SYNTH_ADSR_SPEED];
        synth.lfoControl = record[SYNTH_LFO_CONTROL];
        synth.lfoTable = record[SYNTH_LFO_TABLE];
        synth.lfoDepth = record[SYNTH_LFO_DEPTH];
        synth.lfoLength = read16(record + SYNTH_LFO_LENGTH);
        synth.lfoDelay = record[SYNTH_LFO_DELAY];
        synth.lfoSpeed = record[SYNTH_LFO_SPEED];
        synth.egControl = record[SYNTH_EG_CONTROL];
        synth.egTable = record[SYNTH_EG_TABLE];
        synth.egLength = read16(record + SYNTH_EG_LENGTH);
        synth.egDelay = record[SYNTH_EG_DELAY];
        synth.egSpeed = record[SYNTH_EG_SPEED];
        synth.fxControl = record[SYNTH_FX_CONTROL];
        synth.fxSpeed = record[SYNTH_FX_SPEED];
        synth.fxDelay = record[SYNTH_FX_DELAY];
        synth.modControl = record[SYNTH_MOD_CONTROL];
        synth.modTable = record[SYNTH_MOD_TABLE];
        synth.modSpeed = record[SYNTH_MOD_SPEED];
        synth.modDelay = record[SYNTH_MOD_DELAY];
        synth.volume = record[SYNTH_VOLUME];
        synth.modLength = read16(record + SYNTH_MOD_LENGTH);
        // The record's table number picks the table, each TABLE_SIZE bytes from the start of the
        // wave tables.
        synth.wave = waveTables + TABLE_SIZE * record[SYNTH_WAVE_TABLE];
    } else {
        SampleInstrument& sample = sampleFields;
        sample = {};
        std::memcpy(sample.name, record + SAMPLE_NAME, SAMPLE_NAME_SIZE);
        sample.length = static_cast<std::uint16_t>(read16(record + SAMPLE_LENGTH) * 2);
        sample.repeatStart = read16(record + SAMPLE_REPEAT_START);
        sample.repeatLength = static_cast<std::uint16_t>(read16(record + SAMPLE_REPEAT_LENGTH) * 2);
        sample.volume = read16(record + SAMPLE_VOLUME);
        // sampleData is load's running pointer, so each sample's bytes start where the previous
        // sample's end.
        sample.data = sampleData;
    }
}

Module::Module(std::uint8_t* image) : image(image) {}

int Module::load() {
    // The upgrade comes first so that older images are read with the current layout below.
    upgradeHeader(image);
    // The title is copied before the tag test, so even a refused image leaves its title set.
    std::memcpy(title, image, TITLE_SIZE);
    title[TITLE_SIZE] = 0;
    if (!hasTag(image, TAG)) return LOAD_NOT_A_MODULE;

    waveTableCount = image[TABLE_COUNT_OFFSET];
    stepCount = read16(image + STEP_COUNT_OFFSET);
    sequence = image + SEQUENCE_OFFSET;
    // Each region starts where the previous one ends, so a wrong stepCount or pattern number
    // shifts every region after it.
    patterns = sequence + STEP_SIZE * stepCount;
    largestPattern = scanLargestPattern(sequence, stepCount);
    waveTables = patterns + PATTERN_SIZE * largestPattern;
    sampleData = waveTables + TABLE_SIZE * waveTableCount;

    if (waveTableCount != 0 && signsConverted == 0) {
        convertSigns(waveTables, static_cast<std::int32_t>(TABLE_SIZE * waveTableCount));
    }
    std::uint8_t* running = sampleData;
    // Records are walked in order. Only sample instruments move the running pointer, by their byte
    // length; synth instruments take no sample bytes.
    for (int i = 0; i < INSTRUMENTS; ++i) {
        Instrument& instrument = instruments[i];
        instrument.parse(image + HEADER_SIZE + RECORD_SIZE * i, running, waveTables);
        const SampleInstrument* sample = instrument.sample();
        if (sample == nullptr) continue;
        if (signsConverted == 0) convertSigns(running, sample->length);
        running += sample->length;
    }
    // Set after both conversions, so calling load again parses again without shifting the bytes
    // back.
    signsConverted = 1;

    // Unless imageSizeChecked is set, the image is taken to end where the last sample ends.
    if (!imageSizeChecked) imageSize = static_cast<std::uint32_t>(running - image);
    tableBytesAvailable = static_cast<std::uint32_t>(image + imageSize - waveTables);
    return LOAD_OK;
}

void Module::convertSigns(std::uint8_t* bytes, std::int32_t count) {
    // Adding 128 modulo 256 maps signed bytes to offset values: 0x80 becomes 0x00 and 0x00 becomes
    // 0x80.
    for (std::int32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(bytes[i] + 128);
}

std::uint16_t Module::getPatternNumber(std::uint16_t step, int voice) const {
    // Entries are stored step by step, VOICES to a step, so step s, voice v is entry s × VOICES +
    // v.
    return read16(sequence + ENTRY_SIZE * (VOICES * step + voice) + ENTRY_PATTERN);
}

std::uint8_t Module::getSoundTranspose(std::uint16_t step, int voice) const {
    return sequence[ENTRY_SIZE * (VOICES * step + voice) + ENTRY_SOUND_TRANSPOSE];
}

std::uint8_t Module::getNoteTranspose(std::uint16_t step, int voice) const {
    return sequence[ENTRY_SIZE * (VOICES * step + voice) + ENTRY_NOTE_TRANSPOSE];
}

const std::uint8_t* Module::getPatternRow(std::uint16_t patternNumber, int row) const {
    // Pattern 0 means no pattern. Pattern n's rows start at (n - 1) × PATTERN_SIZE.
    if (patternNumber == 0) return nullptr;
    return patterns + PATTERN_SIZE * (patternNumber - 1) + ROW_SIZE * row;
}

const Instrument* Module::getInstrument(int number) const {
    // Instruments are numbered 1 to INSTRUMENTS; any other number gives null, so synth, sample and
    // the volume fall back too.
    if (number < 1 || number > INSTRUMENTS) return nullptr;
    return &instruments[number - 1];
}

const SynthInstrument* Module::synth(int number) const {
    const Instrument* instrument = getInstrument(number);
    return instrument != nullptr ? instrument->synth() : nullptr;
}

const SampleInstrument* Module::sample(int number) const {
    const Instrument* instrument = getInstrument(number);
    return instrument != nullptr ? instrument->sample() : nullptr;
}

bool Module::isSynthInstrument(int number) const {
    return synth(number) != nullptr;
}

std::uint8_t Module::getInstrumentVolume(int number) const {
    if (const SynthInstrument* synthFields = synth(number)) return synthFields->volume;
    // A sample's volume is 16 bits, and only its low byte is returned: 0x0140 gives 0x40.
    if (const SampleInstrument* sampleFields = sample(number))
        return static_cast<std::uint8_t>(sampleFields->volume & 0xFF);
    return 0;
}

} // namespace music
