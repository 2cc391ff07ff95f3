// zq-font: the committed font bitmap is exactly what the tool makes from the committed source,
// the bitmap keeps the cell rules, and bad sources are refused with their line.
#include "tests/support/files.h"
#include "tests/support/tool_run.h"
#include "tools/zq-font/font_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace render;

namespace {

const std::string SOURCE_DIR = ZQ_SOURCE_DIR;
const std::string FONT_TOOL = ZQ_FONT_TOOL;

// The process id keeps files from test runs side by side apart in the shared temp directory.
std::string tempPath(const char* name) {
    return testing::TempDir() + "zq_font_test_" + std::to_string(getpid()) + "_" + name;
}

// Runs the tool through the shell; returns its exit status and what it printed on stderr.
int runTool(const std::string& arguments, std::string* errors = nullptr) {
    // Only the tool path is quoted here; callers wrap each path argument in single quotes
    // themselves.
    const test_files::ToolRun run =
        test_files::runCommand(test_files::shellQuoted(FONT_TOOL) + " " + arguments);
    if (errors != nullptr) *errors = run.err;
    return run.exitCode;
}

TEST(FontTool, RebuildsTheCommittedBitmapByteForByte) {
    std::string output = tempPath("font.bmp");
    // Exit status 0 is required before the bytes are compared; the built file is removed before
    // any check on its contents.
    ASSERT_EQ(runTool("'" + SOURCE_DIR + "/assets/font.txt' '" + output + "'"), 0);
    std::string built = test_files::readFile(output);
    std::string committed = test_files::readFile(SOURCE_DIR + "/assets/font.bmp");
    std::remove(output.c_str());
    // A 54-byte header plus 129024 pixel bytes; at 768 bytes per stored row that is 168 rows.
    ASSERT_EQ(committed.size(), 54u + 129024u);
    EXPECT_TRUE(built == committed) << "assets/font.bmp is not what zq-font makes of "
                                       "assets/font.txt: rebuild it with zq-font";
}

TEST(FontTool, CommittedBitmapKeepsTheCellRules) {
    std::string bytes = test_files::readFile(SOURCE_DIR + "/assets/font.bmp");
    ASSERT_EQ(bytes.size(), 54u + 129024u);
    const auto* pixels = reinterpret_cast<const unsigned char*>(bytes.data()) + 54;
    const int shades[] = {0x00, 0x42, 0x63, 0x84, 0xA5, 0xC6, 0xE7};
    int litPerCell[FONT_GLYPH_COUNT] = {};
    for (int storedRow = 0; storedRow < FONT_BITMAP_HEIGHT; ++storedRow) {
        int y = FONT_BITMAP_HEIGHT - 1 - storedRow; // rows are stored bottom row first
        for (int x = 0; x < FONT_BITMAP_WIDTH; ++x) {
            // Three bytes per pixel and 768 per stored row, so x = 10 in stored row 2 starts at
            // byte 1536 + 30 = 1566 of the pixel data.
            const unsigned char* pixel = pixels + storedRow * 768 + x * 3;
            // Every pixel must be a grey, equal in all three channels, and that grey must be one
            // of the seven listed shades.
            ASSERT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]) << x << ", " << y;
            ASSERT_NE(std::find(std::begin(shades), std::end(shades), pixel[0]), std::end(shades))
                << "shade " << int(pixel[0]) << " at " << x << ", " << y;
            if (pixel[0] == 0) continue;
            // The pixel's place within its own cell, counted from the cell's top left because y
            // has already been flipped.
            int column = x % FONT_CELL_WIDTH;
            int row = y % FONT_CELL_HEIGHT;
            EXPECT_TRUE(column <= 30 && row >= 2 && row <= 26)
                << "glyph pixel outside its area at " << x << ", " << y;
            // Cells are numbered row by row from the top left, in FONT_GLYPHS order, so
            // litPerCell[i] counts the lit pixels of glyph FONT_GLYPHS[i].
            ++litPerCell[(y / FONT_CELL_HEIGHT) * FONT_CELL_COLUMNS + x / FONT_CELL_WIDTH];
        }
    }
    // More than 20 lit pixels is the floor for a cell to count as drawn.
    for (int i = 0; i < FONT_GLYPH_COUNT; ++i)
        EXPECT_GT(litPerCell[i], 20) << "glyph '" << FONT_GLYPHS[i] << "' is (nearly) empty";
}

TEST(FontTool, RefusesBadSourcesNamingTheLine) {
    std::string valid = test_files::readFile(SOURCE_DIR + "/assets/font.txt");
    font_tool::FontSource source;
    std::string error;
    // The committed source must parse; it is also the base of the duplicate-glyph case below.
    ASSERT_TRUE(font_tool::parseFontSource(valid, source, error)) << error;

    struct BadSource {
        std::string text;
        std::string message;
    };
    // A glyph header and one full row of 13 blocks, short of the 10 rows a glyph needs.
    std::string glyphA = "glyph A\n" + std::string(13, '#') + "\n";
    const BadSource cases[] = {
        {"glyph a\n", "line 1: 'a' is not a font character"},
        {"glyph AB\n", "line 1: expected"},
        {"glyph\n", "line 1: expected"},
        {"; comment\nglyph A\n#####\n", "line 3: a glyph row needs exactly 13 blocks"},
        {glyphA + "############x\n", "line 3: blocks are '#' or '.'"},
        {glyphA, "line 1: glyph 'A' has 1 of its 10 rows"},
        // A blank line is allowed between glyphs; inside one it means the glyph is short.
        {glyphA + "\nglyph B\n", "line 1: glyph 'A' has 1 of its 10 rows"},
        {glyphA + "glyph B\n", "line 1: glyph 'A' has 1 of its 10 rows"},
        {"", "'A' has no glyph"},
        {valid + "\nglyph Q\n", "is drawn twice"},
        {"hello\n", "line 1: expected"},
    };
    for (const BadSource& bad : cases) {
        // source and error are reused across cases, and the expected message need only appear
        // somewhere in the error text.
        EXPECT_FALSE(font_tool::parseFontSource(bad.text, source, error)) << bad.text;
        EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    }
}

TEST(FontTool, CommandLine) {
    EXPECT_EQ(runTool("--help"), 0);
    std::string errors;
    EXPECT_NE(runTool("", &errors), 0);
    EXPECT_NE(errors.find("Usage: zq-font"), std::string::npos);
    EXPECT_NE(runTool("'" + SOURCE_DIR + "/no/such/font.txt' out.bmp", &errors), 0);
    EXPECT_NE(errors.find("cannot read"), std::string::npos);

    std::string badSource = tempPath("bad.txt");
    std::ofstream(badSource) << "glyph A\n....\n";
    std::string output = tempPath("out.bmp");
    EXPECT_EQ(runTool("'" + badSource + "' '" + output + "'", &errors), 1);
    EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
    EXPECT_FALSE(std::ifstream(output).good()) << "nothing is written for a bad source";
    std::remove(badSource.c_str());

    // The source is valid, so only the write to a directory that does not exist fails, with exit
    // status 1.
    EXPECT_EQ(runTool("'" + SOURCE_DIR + "/assets/font.txt' /no/such/dir/font.bmp", &errors), 1);
    EXPECT_NE(errors.find("cannot write"), std::string::npos);
}

} // namespace
