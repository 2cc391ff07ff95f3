// zq-songc run as a person runs it: what it writes, what it reports, and that an error never
// leaves a file behind.
#include "songtext/song_text.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a folder named from gtest's random seed and the test's name. The folder is
// emptied before the test and removed after it, so different tests never share files.
class ZqSongc : public ::testing::Test {
  protected:
    void SetUp() override {
        directory =
            fs::temp_directory_path() /
            ("zq-songc-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string path(const char* name) const { return (directory / name).string(); }

    void writeText(const char* name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    test_files::ToolRun run(const std::string& arguments) const {
        // Only the tool's path is quoted; the arguments go to the shell as they are, so an empty
        // string runs the tool with no arguments at all.
        return test_files::runCommand(test_files::shellQuoted(ZQ_SONGC_TOOL) + " " + arguments);
    }

    fs::path directory;
};

const char SONG[] = "title \"tool test\"\n"
                    "table sq = square period 32\n"
                    "synth 1\n  wave sq length 32\n  volume 40\nend\n"
                    "patterns 1\n"
                    "C-4 01 ...\n--- .. ...\n--- .. ...\n--- .. ...\n--- .. ...\n--- .. ...\n"
                    "--- .. ...\n--- .. ...\n--- .. ...\n--- .. ...\n--- .. ...\n--- .. ...\n"
                    "--- .. ...\n--- .. ...\n--- .. ...\n--- .. ...\n"
                    "sequence\n  00: 1 | 1 | 1 | 1 +0 +12\nend\n";

TEST_F(ZqSongc, WritesTheImageThatTheCompilerMakes) {
    writeText("song.txt", SONG);
    const test_files::ToolRun result = run(path("song.txt") + " -o " + path("song.qx"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::uint8_t> expected;
    songtext::SongTextError error;
    // The tool must write exactly the bytes that compiling the same text in this process gives.
    ASSERT_TRUE(songtext::compileSongText(SONG, expected, error));
    EXPECT_EQ(test_files::readFile(path("song.qx")), std::string(expected.begin(), expected.end()));
}

TEST_F(ZqSongc, AnErrorNamesThePlaceAndWritesNothing) {
    std::string broken = SONG;
    broken.replace(broken.find("C-4 01"), 6, "C-4 31");
    writeText("broken.txt", broken);
    writeText("old.qx", "previous image");

    test_files::ToolRun result = run(path("broken.txt") + " -o " + path("new.qx"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              path("broken.txt") + ":8:5: expected an instrument 1 to 15 or '..', found '31'\n");
    EXPECT_FALSE(fs::exists(path("new.qx")));

    // A failed run over an existing file must leave that file untouched and leave no temporary
    // file, so the folder holds only the two files written here.
    result = run(path("broken.txt") + " -o " + path("old.qx"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(test_files::readFile(path("old.qx")), "previous image");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"broken.txt", "old.qx"}));
}

TEST_F(ZqSongc, ArgumentsAndFilesItCannotUse) {
    writeText("song.txt", SONG);
    // Usage mistakes exit with 2, and files that cannot be read or written exit with 1. Each
    // message is matched as a part of standard error.
    const struct {
        std::string arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {"", 2, "missing SONG.txt"},
        {path("song.txt"), 2, "missing -o FILE"},
        {path("song.txt") + " -o", 2, "unexpected argument '-o'"},
        {path("song.txt") + " -x -o " + path("a.qx"), 2, "unexpected argument '-x'"},
        {path("missing.txt") + " -o " + path("a.qx"), 1, "cannot read"},
        {path("song.txt") + " -o " + path("no/such/dir/a.qx"), 1, "cannot write"},
    };
    for (const auto& c : cases) {
        const test_files::ToolRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // No case, not even the one whose folder does not exist, may leave a.qx behind.
    EXPECT_FALSE(fs::exists(path("a.qx")));
    EXPECT_EQ(run("--help").exitCode, 0);
}

} // namespace
