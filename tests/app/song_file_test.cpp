// The song a player hands the game: the command line that names it, and the file read as a
// module or compiled as song text.
#include "app/song_file.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace app;

namespace {

const std::string SOURCE_DIR = ZQ_SOURCE_DIR;

TEST(ProgramArguments, EachFileOptionIsTakenOnceInAnyOrder) {
    struct Case {
        std::vector<const char*> arguments;
        bool accepted;
        const char* song;
        const char* error;
        const char* record = nullptr;
        const char* replay = nullptr;
    };
    const Case cases[] = {
        {{}, true, nullptr, ""},
        {{"--song", "a.qx"}, true, "a.qx", ""},
        {{"--song"}, false, nullptr, "--song needs a file"},
        {{"--song", "a.qx", "--song", "b.qx"}, false, nullptr, "--song given twice"},
        {{"--fast"}, false, nullptr, "unexpected argument '--fast'"},
        {{"--record", "run.txt", "--song", "a.qx"}, true, "a.qx", "", "run.txt"},
        {{"--replay", "old.txt", "--record", "new.txt"}, true, nullptr, "", "new.txt", "old.txt"},
        {{"--replay"}, false, nullptr, "--replay needs a file"},
        {{"--record", "a", "--record", "b"}, false, nullptr, "--record given twice"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("zomberquatix")};
        for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(parseProgramArguments(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.accepted);
        if (c.accepted) {
            EXPECT_STREQ(options.songPath, c.song);
            EXPECT_STREQ(options.recordPath, c.record);
            EXPECT_STREQ(options.replayPath, c.replay);
        }
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(SongFile, AModuleIsTakenAsItIsAndSongTextIsCompiled) {
    const std::string module = test_files::readFile(SOURCE_DIR + "/assets/song/song.qx");
    for (const char* name : {"/assets/song/song.qx", "/assets/song/song.txt"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> image;
        std::string why;
        ASSERT_TRUE(readSongFile((SOURCE_DIR + name).c_str(), image, why)) << why;
        EXPECT_EQ(std::string(image.begin(), image.end()), module);
    }
}

TEST(SongFile, WhatIsNoSongSaysWhy) {
    const std::string notes = testing::TempDir() + "song_file_test_notes.txt";
    std::ofstream(notes) << "title \"x\"\nbogus\n";
    const std::pair<std::string, std::string> cases[] = {
        {notes, notes + ":2:1: "},
        {"/no/such/song.txt", "cannot read /no/such/song.txt: No such file or directory"},
        {"/", "cannot read /: Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        std::vector<std::uint8_t> image;
        std::string why;
        EXPECT_FALSE(readSongFile(path.c_str(), image, why)) << path;
        EXPECT_EQ(why.rfind(reason, 0), 0u) << why;
    }
    std::remove(notes.c_str());
}

} // namespace
