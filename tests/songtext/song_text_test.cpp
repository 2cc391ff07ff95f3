// The song text compiler and writer: the bytes a text compiles to, the faults it reports, and
// the promise that writing any module back as text and compiling it gives the same bytes.
#include "music/module_layout.h"
#include "songtext/song_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace music::layout;
using namespace songtext;

namespace {

// One-voice rows with nothing in them. A pattern is 16 rows of 3 bytes, 48 bytes in all, so
// emptyRows(16) is a whole empty pattern.
std::string emptyRows(int rows) {
    std::string text;
    for (int i = 0; i < rows; ++i) text += "--- .. ...\n";
    return text;
}

// A small song that uses each kind of statement once.
const std::string SMALL_SONG = "title \"Small \\\"one\\\"\\x01\"\n"
                               "table up = values\n" +
                               [] {
                                   // The values table lists -32 through 31, 64 values, one per
                                   // table byte; tables[0] and tables[63] check the two ends
                                   // below.
                                   std::string values;
                                   for (int i = 0; i < 64; ++i)
                                       values += std::to_string(i - 32) + " ";
                                   return values + "\n";
                               }() +
                               "table env = envelope 255 to 0 in 63\n"
                               "synth 2\n"
                               "  wave up length 40\n"
                               "  adsr once table env length 64 speed 3\n"
                               "  lfo repeat table 1 length 64 speed 2 delay 5 depth 4\n"
                               "  eg 7 table up length 10 speed 9 delay 11\n"
                               "  fx 4 speed 12 delay 13\n"
                               "  mod once table env length 300 speed 14 delay 15\n"
                               "  volume 48\n"
                               "end\n"
                               "sample 1 \"hit\"\n"
                               "  data values 1 -2 3 -4\n"
                               "  repeat 2 2\n"
                               "  volume 40\n"
                               "end\n"
                               "sample 3\n"
                               "  data values 100 101\n"
                               "end\n"
                               "patterns 2 3\n"
                               "00 C-4 02 947 | --- .. ...\n"
                               "01 C-0 15 F00 | B-6 .. A11\n"
                               "02 n-40 .. ... | n100 01 0FF\n" +
                               [] {
                                   // Rows 00 to 02 plus these 13 give the 16 rows that each of
                                   // patterns 2 and 3 needs.
                                   std::string rows;
                                   for (int i = 0; i < 13; ++i) rows += "--- .. ... | --- .. ...\n";
                                   return rows;
                               }() +
                               "sequence\n"
                               "  00: 2 +1 -12 | 3 | 0 | 2 255 200\n"
                               "end\n";

// On failure, prints the located message followed by the whole text, so the offending line can be
// found.
std::vector<std::uint8_t> compile(const std::string& text) {
    std::vector<std::uint8_t> image;
    SongTextError error;
    EXPECT_TRUE(compileSongText(text, image, error)) << describeSongTextError("song", error) << "\n"
                                                     << text;
    return image;
}

TEST(SongCompiler, PlacesEverySectionAndFieldWhereTheModuleFormatHasIt) {
    const std::vector<std::uint8_t> image = compile(SMALL_SONG);
    // 512 bytes of header and instrument records, one 16-byte step, three 48-byte patterns, two
    // 64-byte tables and 4 + 2 sample bytes give 806 in all.
    ASSERT_EQ(image.size(), 512u + 16 + 3 * 48 + 2 * 64 + 4 + 2);

    // The escapes \" and \x01 each become one byte, giving 12 title bytes; byte 12 is the zero
    // padding after them.
    EXPECT_EQ(0, std::memcmp(image.data(), "Small \"one\"\x01", 12));
    EXPECT_EQ(0, image[12]);
    EXPECT_EQ(0, std::memcmp(image.data() + 26, "V.3", 3));
    EXPECT_EQ(2, image[29]);                 // wave tables
    EXPECT_EQ(1, read16(image.data() + 30)); // steps

    const std::uint8_t expectedSynth[32] = {
        0xFF, 0,   0,  20,           // marker, wave table, 20 words
        1,    1,   0,  64, 3,        // ADSR once, table 1, 64 bytes, speed 3
        2,    1,   4,  0,  64, 5, 2, // LFO repeat, table 1, depth 4, 64 bytes, delay 5, speed 2
        7,    0,   0,  10, 11, 9,    // EG 7, table 0, 10 bytes, delay 11, speed 9
        4,    12,  13,               // FX mode 4, speed 12, delay 13
        1,    1,   14, 15, 48,       // MOD once, table 1, speed 14, delay 15, volume 48
        0x01, 0x2C};                 // MOD length 300
    // Instrument 2's record starts at 32 + 32. Tables are numbered in the order they are defined,
    // so up is 0 and env is 1. Length 300 is stored as 0x01, 0x2C (1 * 256 + 44), high byte first,
    // and the wave's 40 bytes become 20 words.
    EXPECT_EQ(0, std::memcmp(image.data() + 32 + 32, expectedSynth, 32));

    // Instrument 1 is the sample named hit, its name padded with zeros. Its four data bytes make 2
    // words. In 'repeat 2 2' the start stays 2 while the length of 2 becomes 1 word.
    const std::uint8_t* hit = image.data() + 32;
    EXPECT_EQ(0, std::memcmp(hit, "hit\0\0", 5));
    const std::uint8_t hitTail[8] = {0, 2, 0, 2, 0, 1, 0, 40}; // 2 words, start 2, 1 word, 40
    EXPECT_EQ(0, std::memcmp(hit + 24, hitTail, 8));
    // Instrument 3 has two data bytes, which make 1 word. With no volume line it gets 64.
    const std::uint8_t* third = image.data() + 32 + 64;
    EXPECT_EQ(1, read16(third + 24));
    EXPECT_EQ(64, read16(third + 30)); // the default volume

    // Voice 1 plays pattern 2 with +1 and -12 (0xF4). Voice 2 plays pattern 3 with zero
    // transposes, and voice 3 plays pattern 0. Voice 4 keeps 255 and 200 as the raw bytes.
    const std::uint8_t step[16] = {0, 2, 1, 0xF4, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 255, 200};
    EXPECT_EQ(0, std::memcmp(image.data() + 512, step, 16));

    // Pattern 1 is stored, empty, because the sequence plays pattern 3.
    const std::uint8_t* patterns = image.data() + 528;
    EXPECT_TRUE(std::all_of(patterns, patterns + 48, [](std::uint8_t b) { return b == 0; }));
    const std::uint8_t* two = patterns + 48;
    // Row 00 C-4 02 947 becomes note 13, then instrument 2 in the high nibble with effect 9
    // (0x29), then 0x47. Row 01 C-0 15 F00 becomes -35, 0xFF, 0. Row 02 n-40 with no instrument
    // becomes -40, 0, 0.
    const std::uint8_t twoRows[9] = {
        13, 0x29, 0x47, static_cast<std::uint8_t>(-35), 0xFF, 0, static_cast<std::uint8_t>(-40),
        0,  0};
    EXPECT_EQ(0, std::memcmp(two, twoRows, 9));
    const std::uint8_t* three = patterns + 96;
    // Row 00 is empty. B-6 is note 48 with effect A and parameter 0x11. n100 01 0FF becomes 100,
    // 0x10, 0xFF.
    const std::uint8_t threeRows[9] = {0, 0, 0, 48, 0x0A, 0x11, 100, 0x10, 0xFF};
    EXPECT_EQ(0, std::memcmp(three, threeRows, 9));

    // Tables follow the patterns in definition order. Envelope levels are shifted into signed
    // bytes: 255 - 128 = 127 and 0 - 128 = -128.
    const std::uint8_t* tables = patterns + 3 * 48;
    EXPECT_EQ(static_cast<std::uint8_t>(-32), tables[0]);
    EXPECT_EQ(31, tables[63]);
    EXPECT_EQ(127, tables[64]);                              // envelope level 255
    EXPECT_EQ(static_cast<std::uint8_t>(-128), tables[127]); // level 0

    // Sample data in instrument order, right after the tables.
    const std::uint8_t samples[6] = {1, 0xFE, 3, 0xFC, 100, 101};
    EXPECT_EQ(0, std::memcmp(tables + 128, samples, 6));
}

// Notes count from C-3 = 1 in semitones, so C-4 = 13, C-0 = 1 - 36 = -35 and B-9 = 1 + 72 + 11 =
// 84. --- and n0 are both 0, which is why B-2 (also 0) is refused further down.
TEST(SongCompiler, NamesNotesFromC0AtTheLowestPeriodToB9) {
    const struct {
        const char* name;
        int note;
    } cases[] = {{"C-0", -35}, {"B-1", -12},    {"C-3", 1},    {"C-4", 13}, {"c#4", 14},
                 {"A-4", 22},  {"B-6", 48},     {"C-7", 49},   {"B-9", 84}, {"---", 0},
                 {"n0", 0},    {"n-128", -128}, {"n+127", 127}};
    for (const auto& c : cases) {
        const std::string text = "patterns 1\n" + std::string(c.name) + " .. ...\n" +
                                 emptyRows(15) + "sequence\n1 | 1 | 1 | 1\nend\n";
        const std::vector<std::uint8_t> image = compile(text);
        ASSERT_EQ(image.size(), 576u);
        // The text is one pattern plus one step, 512 + 16 + 48 = 576 bytes, and byte 528 is the
        // note of the pattern's first row.
        EXPECT_EQ(static_cast<std::int8_t>(image[528]), c.note) << c.name;
    }
}

TEST(SongCompiler, ReportsLineColumnAndWhatWasExpected) {
    const std::string sequence = "sequence\n1 | 1 | 1 | 1\nend\n";
    const std::string pattern = "patterns 1\n" + emptyRows(16);
    const struct {
        std::string text;
        int line, column;
        const char* message;
    } cases[] = {
        {"tempo 6\n", 1, 1, "expected title, table, synth, sample, patterns or sequence"},
        {"title \"" + std::string(27, 'x') + "\"\n", 1, 7, "at most 26 bytes"},
        {"title \"open\n", 1, 7, "closing '\"'"},
        {"title \"a\\q\"\n", 1, 9, "escape"},
        {"table 1x = saw\n", 1, 7, "a table name"},
        {"table a = saw\ntable a = sine\n", 2, 7, "already exists"},
        {"table a = wobble\n", 1, 11, "a shape"},
        {"table a = saw period 0\n", 1, 22, "a period in bytes (1 to 65536)"},
        {"table a = saw duty 30\n", 1, 15, "only a pulse has a duty"},
        {"table a = values 1 2 3\nsequence\n", 2, 1, "64 values (3 so far)"},
        {"table a = levels 256\n", 1, 18, "a level (0 to 255)"},
        {"table a = envelope 0 to 255 on 4\n", 1, 29, "'in'"},
        {"synth 16\n", 1, 7, "an instrument number (1 to 15)"},
        {"synth 1\nend\n", 2, 1, "a wave line"},
        {"synth 1\n wave 3\n wave 3\nend\n", 3, 2, "already given"},
        {"synth 1\n wave nowhere\nend\n", 2, 7, "no table is named 'nowhere'"},
        {"synth 1\n wave 0 length 31\nend\n", 2, 16, "even number"},
        {"synth 1\n wave 0\n adsr once table 0 speed 2\nend\n", 3, 27,
         "needs a table and a length"},
        {"synth 1\n wave 0\n fx 2 table 0\nend\n", 3, 7, "fx has no table"},
        {"synth 1\n wave 0\n lfo sometimes\nend\n", 3, 6, "off, once, repeat"},
        {"synth 1\n wave 0\nend\nsample 1\nend\n", 4, 8, "instrument 1 is already defined"},
        {"sample 2 \"" + std::string(25, 'n') + "\"\nend\n", 1, 10, "at most 24 bytes"},
        {"sample 2 \"\\xff\"\nend\n", 1, 10, "marks a synth"},
        {"sample 2\n data values 1 2 3\nend\n", 2, 14, "even number of sample bytes"},
        {"sample 2\n data kick length 101\nend\n", 2, 19, "even number of bytes"},
        {"sample 2\n data snare tone 0\nend\n", 2, 18, "a value (1 to 20000)"},
        {"patterns 1\nH-4 .. ...\n", 2, 1, "a note such as C-4"},
        {"patterns 1\nB-2 .. ...\n", 2, 1, "note 0"},
        {"patterns 1\nC-4 16 ...\n", 2, 5, "an instrument 1 to 15 or '..'"},
        {"patterns 1\nC-4 1 9G0\n", 2, 7, "three hex digits"},
        {"patterns 1\nC-4 1 947 | C-4 1 947\n", 2, 11, "the end of the line"},
        {"patterns 1 2\nC-4 1 947\n", 2, 10, "'|' and the next pattern's row"},
        {"patterns 1\n00 --- .. ...\n02 --- .. ...\n", 3, 1, "expected row 1"},
        {"patterns 1\n" + emptyRows(15) + "sequence\n", 17, 1, "a note"},
        {pattern + "patterns 1\n", 18, 10, "pattern 1 is already defined"},
        {pattern + "sequence\n1 | 1 | 1\nend\n", 19, 10, "'|' and the next voice"},
        {pattern + "sequence\n1 | 1 | 1 | 1 | 1\nend\n", 19, 15, "the end of the line"},
        {pattern + "sequence\n1 | 1 | 1 | 1 +300\nend\n", 19, 15, "a sound transpose"},
        {pattern + "sequence\n1: 1 | 1 | 1 | 1\nend\n", 19, 1, "expected step 0"},
        {pattern + "sequence\n1 | 1 | 1 | 1\n", 20, 1, "'end' after the sequence"},
        {pattern + "sequence\n1 | 2 | 1 | 1\nend\n", 19, 5, "pattern 2 is not defined"},
        {"patterns 3\n" + emptyRows(16) + pattern + sequence, 1, 10, "pattern 3 is never stored"},
        {pattern, 18, 1, "expected a sequence"},
        {pattern + "sequence\nend\n", 18, 1, "at least one step"},
        {pattern + sequence + "sequence\n", 21, 1, "already given"},
    };
    for (const auto& c : cases) {
        // Filling image beforehand shows that a failed compile clears it rather than leaving old
        // bytes behind.
        std::vector<std::uint8_t> image = {1, 2, 3};
        SongTextError error;
        EXPECT_FALSE(compileSongText(c.text, image, error)) << c.text;
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(error.line, c.line) << c.text << "\n" << error.message;
        EXPECT_EQ(error.column, c.column) << c.text << "\n" << error.message;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << "\n"
                                                                    << error.message;
    }
    // Errors are described as path:line:column: message.
    SongTextError error{3, 14, "expected a note"};
    EXPECT_EQ(describeSongTextError("assets/song.txt", error),
              "assets/song.txt:3:14: expected a note");
}

// Writes the image as text and compiles that text again. The text is handed back so that a failure
// can show it.
std::vector<std::uint8_t> roundTrip(const std::vector<std::uint8_t>& image, std::string& text) {
    std::string problem;
    EXPECT_TRUE(writeSongText(image.data(), image.size(), text, problem)) << problem;
    std::vector<std::uint8_t> again;
    SongTextError error;
    EXPECT_TRUE(compileSongText(text, again, error)) << describeSongTextError("dump", error) << "\n"
                                                     << text;
    return again;
}

// The writer puts a row number in front of every row, writes a note without a name as n-40, and
// always gives both transposes, with bytes 255 and 200 shown as -1 and -56. Table names are not
// stored, so table 0 comes back as w0.
TEST(SongWriter, WritesTextThatCompilesToTheSameBytes) {
    const std::vector<std::uint8_t> image = compile(SMALL_SONG);
    std::string text;
    EXPECT_EQ(roundTrip(image, text), image);
    EXPECT_NE(text.find("title \"Small \\\"one\\\"\\x01\""), std::string::npos);
    EXPECT_NE(text.find("  00 C-4 02 947 | --- .. ..."), std::string::npos) << text;
    EXPECT_NE(text.find("n-40"), std::string::npos);
    EXPECT_NE(text.find("  00: 2 +1 -12 | 3 +0 +0 | 0 +0 +0 | 2 -1 -56"), std::string::npos);
    EXPECT_NE(text.find("  eg 7 table w0 length 10 speed 9 delay 11"), std::string::npos);
}

// Builds module images with every byte that the format lets vary set at random: odd control
// values, references past the table area, unplayed patterns, pattern 0 in the sequence,
// titles and names with any bytes.
std::vector<std::uint8_t> randomModule(std::mt19937& random) {
    // Picks 0 to 5 tables and 1 to 5 steps. About two thirds of the title bytes are random and the
    // rest zero. Each of the 15 slots is left empty, made a synth, or made a sample of 0 to 19
    // words whose data bytes are added to sampleBytes.
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    const int tables = static_cast<int>(random() % 6);
    const int steps = 1 + static_cast<int>(random() % 5);
    std::vector<std::uint8_t> image(512);
    for (int i = 0; i < 26; ++i) image[i] = random() % 3 ? byte() : 0;
    std::memcpy(image.data() + 26, "V.3", 3);
    image[29] = static_cast<std::uint8_t>(tables);
    write16(image.data() + 30, static_cast<unsigned>(steps));
    int sampleBytes = 0;
    for (int i = 0; i < 15; ++i) {
        std::uint8_t* record = image.data() + 32 + 32 * i;
        const int kind = static_cast<int>(random() % 3);
        if (kind == 0) continue; // empty slot
        for (int b = 0; b < 32; ++b) record[b] = byte();
        if (kind == 1) {
            record[0] = 0xFF;
            record[2] &= 0x7F;
        } else {
            // A sample's first byte is kept off the synth marker, so the slot stays a sample.
            if (record[0] == 0xFF) record[0] = 0;
            const int words = static_cast<int>(random() % 20);
            write16(record + 24, static_cast<unsigned>(words));
            record[28] &= 0x7F;
            sampleBytes += 2 * words;
        }
    }
    int largest = 0;
    for (int entry = 0; entry < 4 * steps; ++entry) {
        // Pattern numbers run from 0 to 6 with a zero high byte. Patterns are stored up to the
        // largest one used, so unplayed patterns occur, and three quarters of their bytes are
        // zero.
        const int pattern = static_cast<int>(random() % 7);
        largest = std::max(largest, pattern);
        const std::uint8_t bytes[4] = {0, static_cast<std::uint8_t>(pattern), byte(), byte()};
        image.insert(image.end(), bytes, bytes + 4);
    }
    for (int i = 0; i < 48 * largest; ++i) image.push_back(random() % 4 ? 0 : byte());
    for (int i = 0; i < 64 * tables + sampleBytes; ++i) image.push_back(byte());
    return image;
}

TEST(SongWriter, RoundTripsAnyModuleByteForByte) {
    // A fixed seed makes each run build the same 120 modules, so a failing module number can be
    // reproduced.
    std::mt19937 random(20240613);
    for (int i = 0; i < 120; ++i) {
        const std::vector<std::uint8_t> image = randomModule(random);
        std::string text;
        ASSERT_EQ(roundTrip(image, text), image) << "module " << i << "\n" << text;
    }
}

TEST(SongWriter, WritesOlderRevisionsAsTheCurrentOneTheyLoadAs) {
    // Instrument 2 is a synth; as a revision-2 record it keeps bytes 0 to 13 and the rest
    // moves as loading moves it.
    std::vector<std::uint8_t> v2 = compile(SMALL_SONG);
    std::memcpy(v2.data() + 26, "V.2", 3);
    std::uint8_t* record = v2.data() + 64;
    // Filling bytes 14 to 31 with their own offsets makes rebuilt read as a map: its first
    // entries, 15 to 18, show that bytes 15 to 18 of the revision-2 record land at 14 to 17.
    for (int b = 14; b < 32; ++b) record[b] = static_cast<std::uint8_t>(b);
    std::vector<std::uint8_t> expected = v2;
    std::memcpy(expected.data() + 26, "V.3", 3);
    const std::uint8_t rebuilt[18] = {15, 16, 17, 18, 20, 21, 23, 24, 0,
                                      1,  0,  0,  0,  1,  0,  25, 0,  0};
    std::memcpy(expected.data() + 64 + 14, rebuilt, 18);
    std::string text;
    EXPECT_EQ(roundTrip(v2, text), expected);

    // A first-generation image has no wave tables; its records stand as they are.
    std::vector<std::uint8_t> first(512 + 16 + 48, 0);
    // The 4-byte mark overlaps the table count at byte 29, so rewriting it as V.3 followed by 0
    // gives a table count of 0. Byte 31 makes one step, which plays pattern 1.
    std::memcpy(first.data() + 26, "VRQT", 4);
    first[31] = 1;
    first[512 + 1] = 1;
    first[512 + 16 + 47] = 5;
    expected = first;
    std::memcpy(expected.data() + 26, "V.3\0", 4);
    EXPECT_EQ(roundTrip(first, text), expected);
}

TEST(SongWriter, RefusesBytesThatAreNoCompleteModule) {
    std::string text, problem;
    // 40 bytes of text with no module header.
    const std::uint8_t notModule[40] = "just some text, not a module at all";
    EXPECT_FALSE(writeSongText(notModule, sizeof notModule, text, problem));
    EXPECT_EQ(problem, "No QX module");

    // Every truncation of a valid module is refused, never read past its end.
    const std::vector<std::uint8_t> image = compile(SMALL_SONG);
    // Every prefix shorter than the full image, down to zero bytes, must be refused with a reason.
    for (std::size_t size = 0; size < image.size(); ++size) {
        std::vector<std::uint8_t> cut(image.begin(),
                                      image.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(writeSongText(cut.data(), cut.size(), text, problem)) << size;
        EXPECT_FALSE(problem.empty());
    }

    std::vector<std::uint8_t> noSteps = image;
    write16(noSteps.data() + 30, 0);
    EXPECT_FALSE(writeSongText(noSteps.data(), noSteps.size(), text, problem));
    EXPECT_EQ(problem, "the sequence has no steps");

    std::vector<std::uint8_t> tooLong = image;
    // 40000 words is far more sample data than the image holds, and the refusal names the
    // instrument.
    write16(tooLong.data() + 32 + 24, 40000); // instrument 1's sample length
    EXPECT_FALSE(writeSongText(tooLong.data(), tooLong.size(), text, problem));
    EXPECT_NE(problem.find("instrument 1"), std::string::npos);

    // Bytes after the last sample are no part of the module.
    std::vector<std::uint8_t> trailing = image;
    trailing.push_back(9);
    // The extra byte is dropped, so the round trip gives the image without it.
    EXPECT_EQ(roundTrip(trailing, text), image);
}

} // namespace
