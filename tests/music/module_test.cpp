/*
 * Tests the module loader against images made by ModuleBuilder: load() finds the sequence,
 * pattern, wave table and sample sections by their offsets, parses synth and sample instrument
 * records, turns signed wave and sample bytes into excess-128 form in place and upgrades the V.2
 * and VRQT tags to V.3, while loadChecked() must refuse any truncated or inconsistent file without
 * writing to it. Each test builds a byte vector, wraps its data() in a Module and calls load() or
 * loadChecked() before reading any accessor. The accessors return pointers straight into that
 * vector, so it must outlive the Module and must not be reallocated.
 */
#include "music/module.h"

#include <gtest/gtest.h>

#include "tests/music/module_builder.h"

using namespace music;

namespace {

// Fills a 64-byte wave table with first, first + 1 and so on, wrapping past 255; waveTableOf(100)
// holds 128 at index 28, the byte the sign check below reads.
std::vector<std::uint8_t> waveTableOf(std::uint8_t first) {
    std::vector<std::uint8_t> bytes(64);
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Two patterns named 2 and 5 (so 1 to 5 are reserved), two wave tables, a synth, two samples
// around an empty one.
ModuleBuilder layoutModule() {
    // Each synth field gets a distinct value, so a field read from the wrong record offset shows
    // up in the checks below; table numbers 0 and 1 with these lengths keep every table the synth
    // names inside the 128 bytes of the two wave tables, which the checked load requires.
    SynthRecord synth;
    synth.waveTable = 1;
    synth.waveWords = 32;
    synth.adsrControl = 1;
    synth.adsrTable = 0;
    synth.adsrLength = 100;
    synth.adsrSpeed = 3;
    synth.lfoControl = 2;
    synth.lfoTable = 1;
    synth.lfoDepth = 5;
    synth.lfoLength = 6;
    synth.lfoDelay = 7;
    synth.lfoSpeed = 8;
    synth.egControl = 9;
    synth.egTable = 0;
    synth.egLength = 11;
    synth.egDelay = 12;
    synth.egSpeed = 13;
    synth.fxControl = 3;
    synth.fxSpeed = 14;
    synth.fxDelay = 15;
    synth.modControl = 16;
    synth.modTable = 1;
    synth.modSpeed = 18;
    synth.modDelay = 19;
    synth.volume = 50;
    synth.modLength = 0x0020;
    // Sample data is given signed and reads 128 higher after loading, so {0, 1, -1, -128, 127, 5}
    // becomes {128, 129, 127, 0, 255, 133}; 0x0140 is a 16-bit volume.
    SampleRecord first{"kick", {0, 1, -1, -128, 127, 5}, 2, 2, 0x0140};
    SampleRecord empty{"", {}, 0, 0, 0};
    SampleRecord second{"snare", {10, -10, 20, -20}, 0, 1, 33};
    // The steps name patterns 2 and 5 only, yet the pattern section is sized by the largest
    // number, 5 patterns of 48 bytes; a sequence entry reads as pattern, sound transpose, note
    // transpose, as the transposes checked for step 0, voice 0 show.
    return ModuleBuilder()
        .title("A title of exactly 26 char")
        .synth(1, synth)
        .sample(2, first)
        .sample(3, empty)
        .sample(4, second)
        .waveTable(0, waveTableOf(0))
        .waveTable(1, waveTableOf(100))
        .step({SequenceEntry{2, 1, 2}, SequenceEntry{5}, SequenceEntry{2}, SequenceEntry{2}})
        .step(2);
}

// Expected layout: 512 header bytes, then 2 steps of 4 entries at 4 bytes each (32 bytes), 5
// patterns of 48 bytes, 2 wave tables of 64 bytes, and 6 + 0 + 4 sample bytes, which together make
// up the whole image.
TEST(ModuleLoad, LocatesSectionsParsesInstrumentsAndConvertsSigns) {
    std::vector<std::uint8_t> image = layoutModule().build();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);

    EXPECT_STREQ(module.getTitle(), "A title of exactly 26 char");
    EXPECT_EQ(module.getStepCount(), 2);
    EXPECT_EQ(module.getWaveTableCount(), 2);
    EXPECT_EQ(module.getSignsConverted(), 1);
    EXPECT_EQ(module.getSequence(), image.data() + 512);
    EXPECT_EQ(module.getPatterns(), image.data() + 512 + 32);
    // Pattern numbers 2 and 5 reserve room for patterns 1 to 5.
    EXPECT_EQ(module.getLargestPatternNumber(), 5);
    // Pattern numbers start at 1, so pattern n begins at (n - 1) * 48 and the section ends after
    // pattern 5.
    EXPECT_EQ(module.getWaveTables(), module.getPatterns() + 5 * 48);
    EXPECT_EQ(module.getSampleData(), module.getWaveTables() + 128);
    EXPECT_EQ(module.getPatternNumber(0, 1), 5);
    EXPECT_EQ(module.getSoundTranspose(0, 0), 1);
    EXPECT_EQ(module.getNoteTranspose(0, 0), 2);

    // Wave table bytes were stored signed and now read in excess-128 form.
    EXPECT_EQ(module.getWaveTables()[0], 0);
    // The builder takes wave bytes in the read form and stores them signed, so byte 28 of the
    // second table, given as 128, is stored as 0 and reads 128 again after the load.
    EXPECT_EQ(module.getWaveTables()[64 + 28], 128);

    const SynthInstrument* synth = module.synth(1);
    ASSERT_NE(synth, nullptr);
    // waveWords counts 16-bit words, so 32 words give a 64-byte wave, and waveTable 1 places it 64
    // bytes into the tables.
    EXPECT_EQ(synth->waveLength, 64);
    EXPECT_EQ(synth->wave, module.getWaveTables() + 64);
    EXPECT_EQ(synth->adsrLength, 100);
    EXPECT_EQ(synth->modLength, 0x0020);
    EXPECT_EQ(
        (std::array<int, 4>{synth->lfoTable, synth->lfoLength, synth->lfoSpeed, synth->lfoDepth}),
        (std::array<int, 4>{1, 6, 8, 5}));
    EXPECT_EQ((std::array<int, 3>{synth->egTable, synth->egLength, synth->egSpeed}),
              (std::array<int, 3>{0, 11, 13}));
    EXPECT_EQ((std::array<int, 2>{synth->waveTable, synth->fxSpeed}), (std::array<int, 2>{1, 14}));
    EXPECT_EQ((std::array<int, 3>{synth->modTable, synth->modLength, synth->modSpeed}),
              (std::array<int, 3>{1, 0x0020, 18}));
    EXPECT_EQ(
        (std::array<int, 4>{synth->egDelay, synth->lfoDelay, synth->fxDelay, synth->modDelay}),
        (std::array<int, 4>{12, 7, 15, 19}));
    EXPECT_EQ((std::array<int, 5>{synth->adsrControl, synth->lfoControl, synth->egControl,
                                  synth->fxControl, synth->modControl}),
              (std::array<int, 5>{1, 2, 9, 3, 16}));
    EXPECT_EQ(module.getInstrumentVolume(1), 50);

    const SampleInstrument* sample = module.sample(2);
    ASSERT_NE(sample, nullptr);
    // The record's repeat length 2 reads as 4 while the repeat start stays 2; the length is the 6
    // data bytes.
    EXPECT_EQ((std::array<int, 4>{sample->length, sample->repeatStart, sample->repeatLength,
                                  sample->volume}),
              (std::array<int, 4>{6, 2, 4, 0x0140}));
    const std::uint8_t* data = sample->data;
    EXPECT_EQ(data, module.getSampleData());
    EXPECT_EQ((std::vector<int>(data, data + 6)), (std::vector<int>{128, 129, 127, 0, 255, 133}));
    EXPECT_EQ(module.getInstrumentVolume(2), 0x40); // the low 8 bits of the 16-bit volume

    // The empty sample takes no data: the next sample starts at the same place.
    const SampleInstrument* empty = module.sample(3);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
    // The first sample's 6 bytes fill offsets 0 to 5, so the empty sample starts at 6.
    EXPECT_EQ(empty->data, module.getSampleData() + 6);
    ASSERT_NE(module.sample(4), nullptr);
    data = module.sample(4)->data;
    EXPECT_EQ(data, empty->data);
    // The second sample's -10 reads as -10 + 128 = 118.
    EXPECT_EQ(data[1], 118);
    // The image size is the sum of all sections, equal to the built vector here because nothing
    // follows the last sample.
    EXPECT_EQ(module.getImageSize(), image.size());
}

// load() can run twice on the same image; the sign conversion must happen only once, because
// adding 128 a second time would bring every byte back to its signed value.
TEST(ModuleLoad, SecondLoadChangesNothing) {
    std::vector<std::uint8_t> image = ModuleBuilder()
                                          .waveTable(0, std::vector<std::uint8_t>(64, 128))
                                          .sample(1, SampleRecord{"s", {0, 0}, 0, 1, 64})
                                          .step(1)
                                          .build();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    // Copy taken after the first load, to compare byte for byte after the second.
    const std::vector<std::uint8_t> afterFirst = image;
    EXPECT_EQ(module.getWaveTables()[0], 0x80); // stored as 0x00
    ASSERT_EQ(module.load(), 0);
    EXPECT_EQ(image, afterFirst);
    EXPECT_EQ(module.getWaveTables()[0], 0x80);
    EXPECT_EQ(module.getSampleData()[0], 0x80);
}

// A V.2 image whose instrument 1 record holds 100 + i at byte i, with 0xFF at byte 0; loading
// rewrites that record in place into the V.3 layout and the tag to V.3, and leaves instrument 2
// and the wave table count as they were.
TEST(ModuleLoad, UpgradesRevisionTwoSynthRecordsOnce) {
    std::array<std::uint8_t, 32> old{};
    for (int i = 0; i < 32; ++i) old[i] = static_cast<std::uint8_t>(100 + i);
    old[0] = 0xFF;
    std::array<std::uint8_t, 32> sampleRecord{};
    sampleRecord[3] = 0x77;
    std::vector<std::uint8_t> image = ModuleBuilder()
                                          .tag("V.2")
                                          .waveTableCount(3)
                                          .rawRecord(1, old)
                                          .rawRecord(2, sampleRecord)
                                          .step(1)
                                          .build();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);

    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data()) + 26, 3), "V.3");
    EXPECT_EQ(image[29], 3); // the wave table count stays
    const std::uint8_t* record = image.data() + 32;
    std::vector<int> expected;
    // Expected V.3 record: bytes 0 to 13 are copied, then old bytes 15, 16, 17, 18, 20, 21, 23 and
    // 24 (values 115 and up), then fixed values with old byte 25 (125) at byte 29, which becomes
    // the volume.
    for (int i = 0; i < 14; ++i) expected.push_back(old[i]);
    for (int source : {115, 116, 117, 118, 120, 121, 123, 124}) expected.push_back(source);
    for (int value : {0, 1, 0, 0, 0, 1, 0, 125, 0, 0}) expected.push_back(value);
    EXPECT_EQ(std::vector<int>(record, record + 32), expected);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 64, image.begin() + 96),
              std::vector<std::uint8_t>(sampleRecord.begin(), sampleRecord.end()));
    EXPECT_EQ(module.getInstrumentVolume(1), 125);

    const std::vector<std::uint8_t> afterFirst = image;
    // The second load sees V.3 and must not upgrade again.
    ASSERT_EQ(module.load(), 0);
    EXPECT_EQ(image, afterFirst);
}

// VRQT loads as a module with no wave tables: the tag becomes V.3 followed by a zero byte, and the
// sample data starts where the wave tables would, so {1, 2} reads 129 at its first byte.
TEST(ModuleLoad, FirstGenerationTagLoadsWithoutWaveTables) {
    std::vector<std::uint8_t> image =
        ModuleBuilder().tag("VRQT").sample(1, SampleRecord{"s", {1, 2}, 0, 1, 64}).step(1).build();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data()) + 26, 4), std::string("V.3\0", 4));
    EXPECT_EQ(module.getWaveTableCount(), 0);
    EXPECT_EQ(module.getWaveTables(), module.getSampleData());
    EXPECT_EQ(module.getSampleData()[0], 129);
}

// Any other tag, including a lower-case one, makes load() return 1 without touching the image; the
// title is still readable, but no step count is taken and no signs are converted.
TEST(ModuleLoad, OtherTagsAreNoModule) {
    for (const char* tag : {"V.4", "v.3", "XYZ"}) {
        std::vector<std::uint8_t> image = ModuleBuilder().tag(tag).title("name").step(1).build();
        const std::vector<std::uint8_t> before = image;
        Module module(image.data());
        EXPECT_EQ(module.load(), 1) << tag;
        EXPECT_STREQ(module.getTitle(), "name");
        EXPECT_EQ(module.getStepCount(), 0);
        EXPECT_EQ(module.getSignsConverted(), 0);
        EXPECT_EQ(image, before);
    }
}

// Instrument numbers run from 1 to 15; 0, 16 and -1 fall outside, and asking for the other kind
// also gives nullptr, so callers must check the pointer; the volume outside the range is 0.
TEST(ModuleAccessors, RefuseOtherKindsAndNumbersOutsideTheRange) {
    std::vector<std::uint8_t> image = layoutModule().build();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    for (int number : {0, 16, -1, 2, 3}) { // out of range, or sample instruments
        EXPECT_EQ(module.synth(number), nullptr) << number;
        EXPECT_FALSE(module.isSynthInstrument(number)) << number;
    }
    for (int number : {0, 16, -1, 1}) { // out of range, or the synth
        EXPECT_EQ(module.sample(number), nullptr) << number;
    }
    EXPECT_EQ(module.getInstrumentVolume(0), 0);
    EXPECT_EQ(module.getInstrumentVolume(16), 0);
}

// Rows are 3 bytes, 16 to a 48-byte pattern, so row 15 of pattern 5 sits at 4 * 48 + 15 * 3 = 237;
// pattern 0 has no rows and gives nullptr.
TEST(ModuleAccessors, PatternZeroHasNoRowsAndTableReadsStayInsideTheImage) {
    std::vector<std::uint8_t> image = layoutModule().build();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    EXPECT_EQ(module.getPatternRow(0, 3), nullptr);
    EXPECT_EQ(module.getPatternRow(5, 15), module.getPatterns() + 4 * 48 + 45);
    // A wave that runs past byte 63 continues into the next table.
    EXPECT_EQ(module.getTableByte(0, 64), 100);
    // inside is the distance from the wave tables to the end of the image; offsets below it read
    // image bytes, while offsets at or past it read 128, even for the largest table and offset.
    const std::uint32_t inside =
        static_cast<std::uint32_t>(image.data() + image.size() - module.getWaveTables());
    EXPECT_EQ(module.getTableByte(0, inside - 1), image.back());
    EXPECT_EQ(module.getTableByte(0, inside), 128);
    EXPECT_EQ(module.getTableByte(255, 65535), 128);
}

// A module file from outside is checked before anything is written into it.
struct CheckedCase {
    // The name for the trace, the file bytes, the expected loadChecked result, a piece the problem
    // message must contain and the byte offset it must report; the last two are checked only for
    // rejected files.
    const char* name;
    std::vector<std::uint8_t> image;
    int result;
    const char* messagePart;
    std::uint32_t offset;
};

// Each case starts from the valid layout module and either cuts it short or patches single bytes:
// the header (title 0 to 25, tag 26 to 28, wave table count 29, step count 30 to 31), instrument 1
// at 32 or instrument 2 at 64. Sections start at 512 (sequence), 544 (patterns), 784 (wave tables)
// and 912 (samples).
std::vector<CheckedCase> checkedCases() {
    std::vector<CheckedCase> cases;
    const std::vector<std::uint8_t> valid = layoutModule().build();
    auto truncated = [&](std::size_t size) {
        return std::vector<std::uint8_t>(valid.begin(), valid.begin() + size);
    };
    const std::uint32_t patternsAt = 512 + 32;
    const std::uint32_t tablesAt = patternsAt + 5 * 48;
    const std::uint32_t samplesAt = tablesAt + 128;

    // A file too short to hold a tag is simply no module and reports no problem; a file with a
    // valid tag that is cut short is rejected with the offset of the first read that fails.
    cases.push_back({"empty file", {}, Module::LOAD_NOT_A_MODULE, "", 0});
    cases.push_back({"no tag", truncated(28), Module::LOAD_NOT_A_MODULE, "", 0});
    // 300 bytes cover the tag but not the 512 bytes before the sequence; the offset reported is
    // the end of the file.
    cases.push_back({"header only", truncated(300), Module::LOAD_REJECTED, "too short", 300});
    cases.push_back(
        {"sequence cut", truncated(520), Module::LOAD_REJECTED, "sequence of 2 steps", 512});
    // Step 0's second entry names pattern 5, which starts at 544 + 4 * 48 = 736, past the 644-byte
    // file, while pattern 2 still fits; the offset given is that sequence entry, 4 bytes into the
    // sequence.
    cases.push_back({"pattern cut", truncated(patternsAt + 100), Module::LOAD_REJECTED, "pattern 5",
                     512 + 4 + 0});
    // 70 bytes reach only into the second wave table.
    cases.push_back(
        {"tables cut", truncated(tablesAt + 70), Module::LOAD_REJECTED, "2 wave tables", tablesAt});
    // Keeps 5 of the 6 data bytes of instrument 2.
    cases.push_back(
        {"sample cut", truncated(samplesAt + 5), Module::LOAD_REJECTED, "instrument 2", samplesAt});

    std::vector<std::uint8_t> noSteps = valid;
    // The big-endian step count at bytes 30 to 31 becomes 0.
    noSteps[30] = noSteps[31] = 0;
    cases.push_back({"no steps", noSteps, Module::LOAD_REJECTED, "no steps", 30});

    std::vector<std::uint8_t> longWave = valid;
    // The wave word count is big-endian at bytes 34 to 35, so 0x80 in its high byte exceeds the
    // 32767 limit the message names.
    longWave[32 + 2] = 0x80; // 32768 words
    cases.push_back({"wave too long", longWave, Module::LOAD_REJECTED, "32767", 34});

    std::vector<std::uint8_t> farWave = valid;
    farWave[32 + 1] = 200; // wave table 200
    cases.push_back({"wave outside", farWave, Module::LOAD_REJECTED, "wave (table 200", 33});

    std::vector<std::uint8_t> farAdsr = valid;
    farAdsr[32 + 5] = 2; // ADSR table 2, control 1: 100 bytes from byte 128
    cases.push_back({"ADSR outside", farAdsr, Module::LOAD_REJECTED, "ADSR table", 37});

    std::vector<std::uint8_t> loopOutside = valid;
    loopOutside[64 + 26] = 0x01; // repeat start 258 on the 6-byte sample
    cases.push_back({"loop outside", loopOutside, Module::LOAD_REJECTED, "loop", 64 + 26});

    std::vector<std::uint8_t> bigSample = valid;
    // 0x90 in the high byte of instrument 2's length field at byte 88 takes it past 32767.
    bigSample[64 + 24] = 0x90;
    cases.push_back({"sample too long", bigSample, Module::LOAD_REJECTED, "32767", 64 + 24});

    std::vector<std::uint8_t> fxFour = valid;
    fxFour[32 + 1] = 0; // wave in table 0, so mode 4 aims at table 1: inside
    fxFour[32 + 22] = 4;
    // push_back copies fxFour, so the changes below do not alter this case.
    cases.push_back({"FX mode 4 inside", fxFour, Module::LOAD_OK, "", 0});
    fxFour[32 + 1] = 1;  // mode 4 now aims at table 2, which lies in the sample data
    fxFour[32 + 3] = 16; // keep the wave itself short enough to fit
    cases.push_back({"FX mode 4 target", fxFour, Module::LOAD_REJECTED, "FX target", 32 + 22});

    cases.push_back({"valid", valid, Module::LOAD_OK, "", 0});
    std::vector<std::uint8_t> trailing = valid;
    trailing.push_back(1);
    // Bytes after the last sample are accepted.
    cases.push_back({"trailing bytes", trailing, Module::LOAD_OK, "", 0});
    return cases;
}

// Every case must give its expected result; rejected files must name the problem and its offset,
// and any file that does not load must stay byte for byte the same, with no signs converted.
TEST(ModuleLoadChecked, RejectsEveryReadOutsideTheFileAndSaysWhere) {
    for (CheckedCase& test : checkedCases()) {
        SCOPED_TRACE(test.name);
        std::vector<std::uint8_t> image = test.image;
        // Reserving makes data() point to a real allocation even when the file is empty.
        image.reserve(image.size() + 1); // keep data() valid for an empty file
        const std::vector<std::uint8_t> before = image;
        Module module(image.data());
        ModuleProblem problem;
        EXPECT_EQ(module.loadChecked(static_cast<std::uint32_t>(image.size()), problem),
                  test.result);
        if (test.result == Module::LOAD_REJECTED) {
            EXPECT_NE(problem.message.find(test.messagePart), std::string::npos) << problem.message;
            EXPECT_EQ(problem.offset, test.offset) << problem.message;
        }
        if (test.result != Module::LOAD_OK) {
            EXPECT_EQ(image, before);
            EXPECT_EQ(module.getSignsConverted(), 0);
        }
    }
}

// On a valid file the checked load must change the bytes exactly as load() does, and a later
// load() on the same Module must keep the size that loadChecked was given.
TEST(ModuleLoadChecked, LoadsAValidFileExactlyAsTheTrustedLoad) {
    std::vector<std::uint8_t> trusted = layoutModule().build();
    std::vector<std::uint8_t> checked = trusted;
    Module trustedModule(trusted.data());
    Module checkedModule(checked.data());
    ModuleProblem problem;
    ASSERT_EQ(trustedModule.load(), 0);
    ASSERT_EQ(checkedModule.loadChecked(static_cast<std::uint32_t>(checked.size()), problem), 0)
        << problem.message;
    EXPECT_EQ(trusted, checked);
    // The second load that starting the song makes keeps the checked size.
    ASSERT_EQ(checkedModule.load(), 0);
    EXPECT_EQ(checkedModule.getImageSize(), checked.size());
    EXPECT_EQ(trusted, checked);
}

} // namespace
