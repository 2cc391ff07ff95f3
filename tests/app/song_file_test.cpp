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

// Every row runs through the same parser, and each row sets only the fields its arguments should
// fill. The file options may come in any order, but each may appear only once, and a flag with no
// file after it is refused.
TEST(ProgramArguments, EachFileOptionIsTakenOnceInAnyOrder) {
    // A row is one command line and its expected outcome. `record` and `replay` default to null,
    // so the rows that set neither can leave them out.
    struct Case {
        std::vector<const char*> arguments;
        bool accepted;
        const char* song;
        const char* error;
        const char* record = nullptr;
        const char* replay = nullptr;
    };
    // As a trace, the row "--replay old.txt --record new.txt" is accepted with no song, record
    // "new.txt" and replay "old.txt". This shows that the order of the flags does not decide which
    // field each file lands in.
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
        // The program name fills argv[0], as a real command line would, so the row's arguments
        // start at index 1. The const_cast only matches the parser's char** parameter, and the
        // parser must not write through these literals.
        std::vector<char*> argv = {const_cast<char*>("zomberquatix")};
        for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(parseProgramArguments(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.accepted);
        // The paths are compared only for accepted rows. A refused command line promises nothing
        // about what `options` holds.
        if (c.accepted) {
            // EXPECT_STREQ counts two null pointers as equal, so a null in the row checks that the
            // option was never set.
            EXPECT_STREQ(options.songPath, c.song);
            EXPECT_STREQ(options.recordPath, c.record);
            EXPECT_STREQ(options.replayPath, c.replay);
        }
        // `rfind(prefix, 0)` returns 0 only when `error` starts with the row's text, so rows need
        // give only the start of the message. An empty prefix always matches, so the accepted rows
        // put no limit on `error`.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Hosting takes an optional port, and joining takes an address whose port may follow a colon or
// come after a bracketed IPv6 host. The delay is checked against 0 to 8 frames and is allowed only
// in a network game.
TEST(ProgramArguments, ANetworkGameIsHostedOrJoinedWithAnInputDelay) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error; // empty when accepted
        // The fields below `error` default to what an unchanged `ProgramOptions` should hold, so a
        // row names only the values it expects to differ.
        bool host = false;
        const char* joinHost = "";
        std::uint16_t port = DEFAULT_NET_PORT;
        int delay = DEFAULT_NET_DELAY;
    };
    // As a trace, "[::1]:5000" gives host "::1" and port 5000, and the unbracketed "::1" is taken
    // whole as the host with the default port. Ports 0 and 70000 and an empty port after "a:" are
    // all refused by the same 1 to 65535 rule.
    const Case cases[] = {
        {{"--host"}, "", true},
        {{"--host", "4000"}, "", true, "", 4000},
        {{"--host", "--delay", "0"}, "", true, "", DEFAULT_NET_PORT, 0},
        {{"--delay", "8", "--join", "localhost"}, "", false, "localhost", DEFAULT_NET_PORT, 8},
        {{"--join", "127.0.0.1:5000"}, "", false, "127.0.0.1", 5000},
        {{"--join", "[::1]:5000"}, "", false, "::1", 5000},
        {{"--join", "[::1]"}, "", false, "::1"},
        {{"--join", "::1"}, "", false, "::1"},
        {{"--host", "70000"}, "--host: the port must be a number from 1 to 65535"},
        {{"--join", "a:0"}, "'a:0': the port must be a number from 1 to 65535"},
        {{"--join", "a:"}, "'a:': the port must be a number from 1 to 65535"},
        {{"--join", "[::1"}, "'[::1' is no address"},
        {{"--join", ":5000"}, "':5000' names no machine"},
        {{"--join"}, "--join needs an address"},
        {{"--host", "--join", "a"}, "--host or --join given twice"},
        {{"--host", "--delay", "9"}, "--delay needs a number of frames from 0 to 8"},
        {{"--host", "--delay", "-1"}, "--delay needs a number of frames from 0 to 8"},
        {{"--delay", "3"}, "--delay is for a network game (--host or --join)"},
        {{"--host", "--replay", "a.zqr"}, "a network game cannot replay a recording"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("zomberquatix")};
        for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
        ProgramOptions options;
        std::string error;
        const bool accepted =
            parseProgramArguments(static_cast<int>(argv.size()), argv.data(), options, error);
        // Every row has at least one argument, so index 0 always exists. Rows with more than one
        // are labelled by their second argument.
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
        // A row is meant to be accepted exactly when its expected error is empty.
        EXPECT_EQ(accepted, *c.error == '\0') << error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // For refused rows only the error prefix above is checked.
        if (!accepted) continue;
        EXPECT_EQ(options.host, c.host);
        EXPECT_EQ(options.joinHost, c.joinHost);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.delay, c.delay);
    }
}

// The compiled text file must produce, byte for byte, the same image as the module that is read as
// it stands.
TEST(SongFile, AModuleIsTakenAsItIsAndSongTextIsCompiled) {
    const std::string module = test_files::readFile(SOURCE_DIR + "/assets/song/song.qx");
    for (const char* name : {"/assets/song/song.qx", "/assets/song/song.txt"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> image;
        std::string why;
        // An ASSERT failure here returns from the whole test, so the second file is not tried once
        // the first fails.
        ASSERT_TRUE(readSongFile((SOURCE_DIR + name).c_str(), image, why)) << why;
        EXPECT_EQ(std::string(image.begin(), image.end()), module);
    }
}

TEST(SongFile, WhatIsNoSongSaysWhy) {
    const std::string notes = testing::TempDir() + "song_file_test_notes.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before `readSongFile` opens it.
    std::ofstream(notes) << "title \"x\"\nbogus\n";
    // A missing file and a directory both fail at the read, and the text after the colon is the
    // system's own error message.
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
    // Each check above is an EXPECT rather than an ASSERT, so this cleanup runs even when a check
    // fails.
    std::remove(notes.c_str());
}

} // namespace
