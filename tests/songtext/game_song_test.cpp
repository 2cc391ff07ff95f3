// The game's own song: the committed image is what zq-songc makes of the committed text, the
// executable carries exactly that image, zq-module reads it with --embedded, and the song uses
// what its notes (docs/song.md) say it uses.
#include "assets/song/song_data.h"
#include "music/module.h"
#include "music/module_layout.h"
#include "songtext/song_text.h"
#include "tools/zq-module/module_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace sl = music::layout;
using songtext::compileSongText;
using songtext::describeSongTextError;
using songtext::SongTextError;

namespace {

// Reads the file in binary mode, so its bytes reach the caller untranslated. A file that cannot be
// opened records a failure naming the path, yet an empty string is still returned, so the caller
// carries on and fails on the empty content too.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The same content as bytes, so that images and rendered sound can be compared with vector
// equality.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    const std::string text = readText(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Both paths point into the source tree under ZQ_SOURCE_DIR, so the tests check the committed text
// and image themselves.
const std::string SONG_TEXT = std::string(ZQ_SOURCE_DIR) + "/assets/song/song.txt";
const std::string SONG_FILE = std::string(ZQ_SOURCE_DIR) + "/assets/song/song.qx";

// On a compile failure the message gives path:line:column, and the image comes back empty, so a
// comparison against it fails as well.
std::vector<std::uint8_t> compileFile(const std::string& path) {
    std::vector<std::uint8_t> image;
    SongTextError error;
    EXPECT_TRUE(compileSongText(readText(path), image, error))
        << describeSongTextError(path, error);
    return image;
}

// What one run of the module tool left behind: its return code, and everything it wrote to its
// output and error streams.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Calls the tool's entry point in-process, as a command line would. The program name is put in
// front as argv[0]. argv points into the strings of args, which is why args is taken by value and
// kept alive across the call.
ToolRun runZqModule(std::vector<std::string> args) {
    args.insert(args.begin(), "zq-module");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // Output and error go to temporary files, which are read back only after the tool has
    // returned.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ToolRun run;
    run.code = runModuleTool(static_cast<int>(argv.size()), argv.data(), out, err);
    // Pairs each stream with the string it fills. text is a pointer, so appending through the
    // copied pair reaches run. Each file is rewound, read in 4096-byte chunks until fread returns
    // 0, and closed.
    for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        std::rewind(file);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text->append(buffer, got);
        }
        std::fclose(file);
    }
    return run;
}

TEST(GameSong, TheCommittedImageIsWhatZqSongcMakesOfTheText) {
    const std::vector<std::uint8_t> committed = readBytes(SONG_FILE);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(compileFile(SONG_TEXT), committed)
        << "assets/song/song.qx is stale: run zq-songc assets/song/song.txt -o "
           "assets/song/song.qx";
    // The executable carries the same bytes, untouched until the music service loads them.
    ASSERT_EQ(SONG_IMAGE_SIZE, committed.size());
    // std::equal reads as many bytes from SONG_IMAGE as committed holds, which the size assertion
    // just above keeps within the array.
    EXPECT_TRUE(std::equal(committed.begin(), committed.end(), SONG_IMAGE));
}

// The writer's text for the embedded image must compile back to the committed file. Dumping the
// file on disk must give identical text, which ties the embedded bytes to the file through the
// writer as well.
TEST(GameSong, DumpingItGivesTextThatCompilesToTheSameBytes) {
    const ToolRun run = runZqModule({"dump", "--embedded"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::uint8_t> again;
    SongTextError error;
    ASSERT_TRUE(compileSongText(run.out, again, error)) << describeSongTextError("dump", error);
    EXPECT_EQ(again, readBytes(SONG_FILE));

    const ToolRun fromFile = runZqModule({"dump", SONG_FILE});
    EXPECT_EQ(fromFile.code, 0);
    EXPECT_EQ(fromFile.out, run.out);
}

TEST(GameSong, ZqModuleDescribesAndRendersTheEmbeddedSong) {
    const ToolRun info = runZqModule({"info", "--embedded"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("title: Zomberquatix\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("instruments: 13 synth, 2 sample\n"), std::string::npos);

    // Rendering --embedded gives the same bytes as rendering the committed file.
    const std::string embedded = ::testing::TempDir() + "embedded.raw";
    const std::string fromFile = ::testing::TempDir() + "file.raw";
    ASSERT_EQ(runZqModule({"render", "--embedded", "--ticks", "400", "--raw", embedded}).code, 0);
    ASSERT_EQ(runZqModule({"render", SONG_FILE, "--ticks", "400", "--raw", fromFile}).code, 0);
    const std::vector<std::uint8_t> sound = readBytes(embedded);
    // Each tick renders 1764 bytes, so 400 ticks give 705600.
    ASSERT_EQ(sound.size(), 400u * 1764);
    EXPECT_EQ(sound, readBytes(fromFile));
    // By tick 400 the intro's pad and hats sound on both sides.
    std::set<std::uint8_t> left, right;
    // Only ticks 300 to 399 are sampled. The bytes alternate, even offsets on one side and odd
    // offsets on the other. More than eight distinct values per side rules out silence or a steady
    // level.
    for (std::size_t i = 300 * 1764; i < sound.size(); i += 2) {
        left.insert(sound[i]);
        right.insert(sound[i + 1]);
    }
    EXPECT_GT(left.size(), 8u);
    EXPECT_GT(right.size(), 8u);
}

// Loading gets its own copy, loaded, so that image keeps the bytes as stored for the field reads
// below.
TEST(GameSong, UsesEveryPartOfTheSynthAndTheEffectsItPromises) {
    const std::vector<std::uint8_t> image = readBytes(SONG_FILE);
    std::vector<std::uint8_t> loaded = image;
    music::Module module(loaded.data());
    music::ModuleProblem problem;
    ASSERT_EQ(module.loadChecked(static_cast<std::uint32_t>(loaded.size()), problem),
              music::Module::LOAD_OK)
        << problem.message;

    const int steps = sl::read16(image.data() + sl::STEP_COUNT_OFFSET);
    EXPECT_GE(steps, 48);
    EXPECT_GE(image[sl::TABLE_COUNT_OFFSET], 40);

    int synths = 0;
    std::set<int> fxModes, adsrModes;
    bool lfo = false, eg = false, mod = false;
    std::set<std::string> samples;
    // Each record sits at HEADER_SIZE + RECORD_SIZE * i. A first byte other than SYNTH_MARKER
    // makes it a sample, whose name is read from the start of the record.
    for (int i = 0; i < sl::INSTRUMENTS; ++i) {
        const std::uint8_t* record = image.data() + sl::HEADER_SIZE + sl::RECORD_SIZE * i;
        if (record[0] != sl::SYNTH_MARKER) {
            samples.insert(reinterpret_cast<const char*>(record));
            continue;
        }
        ++synths;
        fxModes.insert(record[sl::SYNTH_FX_CONTROL]);
        // The ADSR control byte is reduced to three cases: 1 counts as once, any other nonzero
        // value counts as repeating (2), and 0 counts as off.
        adsrModes.insert(record[sl::SYNTH_ADSR_CONTROL] == 1 ? 1
                         : record[sl::SYNTH_ADSR_CONTROL]    ? 2
                                                             : 0);
        lfo |= record[sl::SYNTH_LFO_CONTROL] != 0;
        eg |= record[sl::SYNTH_EG_CONTROL] != 0;
        mod |= record[sl::SYNTH_MOD_CONTROL] != 0;
    }
    EXPECT_GE(synths, 10);
    EXPECT_EQ(samples, (std::set<std::string>{"kick", "snare"}));
    for (int mode = 1; mode <= 5; ++mode) EXPECT_TRUE(fxModes.count(mode)) << "FX mode " << mode;
    EXPECT_TRUE(adsrModes.count(1) && adsrModes.count(2)) << "ADSR once and repeating";
    EXPECT_TRUE(lfo && eg && mod);

    // Effects in the patterns the sequence plays, and transposes in the sequence.
    std::set<int> effects;
    bool soundTranspose = false, noteTranspose = false;
    // Patterns are stored right after the sequence, which holds STEP_SIZE bytes for each step.
    const std::uint8_t* patterns = image.data() + sl::SEQUENCE_OFFSET + sl::STEP_SIZE * steps;
    // Each sequence entry is 4 bytes: a 16-bit pattern number, then a sound transpose byte and a
    // note transpose byte. Pattern numbers start at 1, so pattern p begins at PATTERN_SIZE * (p -
    // 1).
    for (int entry = 0; entry < steps * sl::VOICES; ++entry) {
        const std::uint8_t* bytes = image.data() + sl::SEQUENCE_OFFSET + 4 * entry;
        soundTranspose |= bytes[2] != 0;
        noteTranspose |= bytes[3] != 0;
        const int pattern = sl::read16(bytes);
        ASSERT_NE(pattern, 0) << "every voice plays a stored pattern";
        for (int row = 0; row < sl::ROWS; ++row) {
            const std::uint8_t* cells =
                patterns + sl::PATTERN_SIZE * (pattern - 1) + sl::ROW_SIZE * row;
            // The effect is the low nibble of the cell's second byte, and its parameter is the
            // third byte. A row counts when either is nonzero, so effect 0 with a parameter is
            // recorded, while an empty cell adds nothing.
            if ((cells[1] & 15) != 0 || cells[2] != 0) effects.insert(cells[1] & 15);
        }
    }
    EXPECT_TRUE(soundTranspose && noteTranspose);
    for (int effect : {0, 1, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15}) {
        EXPECT_TRUE(effects.count(effect)) << "effect " << effect;
    }
    EXPECT_FALSE(effects.count(2)) << "the song keeps speed 6 throughout";
    EXPECT_FALSE(effects.count(7)) << "the song plays its steps in order and loops at the end";
}

// Takes the first fenced block. The search matches only a fence followed directly by a newline, so
// an opening fence with a language tag would not match. The text between the two fences, minus the
// 4-byte opening fence line, must compile.
TEST(GameSong, TheExampleInTheFormatNotesCompiles) {
    const std::string notes = readText(std::string(ZQ_SOURCE_DIR) + "/docs/song-format.md");
    const std::size_t start = notes.find("```\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = notes.find("```\n", start + 4);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::uint8_t> image;
    SongTextError error;
    EXPECT_TRUE(compileSongText(notes.substr(start + 4, end - start - 4), image, error))
        << describeSongTextError("docs/song-format.md example", error);
}

} // namespace
