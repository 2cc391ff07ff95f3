// Runs the zq-sim executable and checks its output, its determinism and its refusals.
#include "game/recording.h"
#include "tests/support/files.h"
#include "tests/support/recorded_run.h"
#include "tests/support/tool_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using test_files::RecordedRun;
using test_files::recordRun;
using test_files::ToolRun;
using test_files::withReplaced;

// A path in the temporary folder that no other test process uses, since ctest may run the tests
// side by side.
std::string tempPath(const std::string& name) {
    // Within one process a name is reused, so a later write replaces the earlier file.
    return testing::TempDir() + "zq_sim_test_" + std::to_string(getpid()) + "_" + name;
}

std::string writeTempFile(const std::string& name, const std::string& content) {
    const std::string path = tempPath(name);
    // The unnamed stream is flushed and closed at the end of this statement, so the file is
    // complete before its path goes to zq-sim.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

ToolRun runSim(const std::vector<std::string>& arguments) {
    // ZQ_SIM_PATH comes from the build. The result holds the exit code and everything written to
    // standard output and standard error.
    return test_files::runCommand(test_files::commandLine(ZQ_SIM_PATH, arguments));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    // getline drops each '\n', and a final one adds no empty line, so the count equals the lines
    // printed; a last line without '\n' is still kept.
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// A state line with its fields in the fixed order; captures frame and running.
const std::regex STATE_LINE(
    R"(\{"frame":(\d+),"running":([01]),"onePlayer":[01],"wave":\d+,"pace":\d+,)"
    R"("bounceLoss":\d+,"attractTimer":-?\d+,"showCreditsScreen":[01],)"
    R"("balls":\[(\[-?\d+(,-?\d+){5},[01]\],){10}\[-?\d+(,-?\d+){5},[01]\]\],)"
    R"("ships":\[\[-?\d+(,-?\d+){2},[01](,-?\d+){4}\],\[-?\d+(,-?\d+){2},[01](,-?\d+){4}\]\]\})");

// A key file has one event per line: a frame, a key code in decimal or 0x hex, and 1 for down or 0
// for up, with '#' comment lines and blank lines allowed. The tests below read from it a
// two-player game from frame 1, both players firing from frame 3, player 1 moving right over
// frames 40 to 89, the game ended on frame 120 and a one-player game from frame 125. Frames 2 and
// 121 let keys go, written in decimal.
const char* const GAME_KEYS = "# a short two-player game\n"
                              "1 0x71 1\n"
                              "2 113 0\n"
                              "\n"
                              "3 0x20 1\n"
                              "3 0x62 1\n"
                              "40 0x27 1\n"
                              "90 0x27 0\n"
                              "120 0x1B 1\n"
                              "121 27 0\n"
                              "125 0x70 1\n";

TEST(ZqSimTest, PrintsOneStateLinePerFrameFromFrameZero) {
    const ToolRun run = runSim({"--seed", "42", "--frames", "5"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> output = lines(run.out);
    // Frames 0 to 5 are five steps plus the start-up state.
    ASSERT_EQ(output.size(), 6u);
    for (std::size_t f = 0; f < output.size(); ++f) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(output[f], match, STATE_LINE)) << output[f];
        EXPECT_EQ(match[1].str(), std::to_string(f));
        // No key starts a game, so every line is attract mode.
        EXPECT_EQ(match[2].str(), "0");
    }
    // Frame 0 is the start-up reset: attract mode before its first step.
    EXPECT_NE(output[0].find(R"("wave":0,"pace":4,"bounceLoss":6,"attractTimer":0,)"
                             R"("showCreditsScreen":1,)"),
              std::string::npos);
    // Both ships are at their starts, 37 and 723, at height 545, with 3 lives, no score and idle
    // shots.
    EXPECT_NE(output[0].find(R"("ships":[[37,545,0,0,3,0,-1,-1],[723,545,0,0,3,0,-1,-1]]})"),
              std::string::npos);
    // The first attract step replaces the timer of 0 with 600 and switches away from the credits
    // screen.
    EXPECT_NE(output[1].find(R"("attractTimer":600,"showCreditsScreen":0,)"), std::string::npos);
}

TEST(ZqSimTest, SameSeedAndKeysGiveTheSameBytes) {
    const std::string keys = writeTempFile("game_keys", GAME_KEYS);
    const std::vector<std::string> arguments = {"--keys",     keys,       "--seed",
                                                "4294967295", "--frames", "3000"};
    const ToolRun first = runSim(arguments);
    const ToolRun second = runSim(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // 3000 frames give 3001 lines, counting frame 0.
    EXPECT_EQ(lines(first.out).size(), 3001u);

    const ToolRun otherSeed = runSim({"--keys", keys, "--seed", "4294967294", "--frames", "3000"});
    ASSERT_EQ(otherSeed.exitCode, 0);
    // A seed one lower changes the output.
    EXPECT_NE(first.out, otherSeed.out);
}

TEST(ZqSimTest, KeyEventsTakeEffectOnTheirFrameAndLast) {
    const std::string keys = writeTempFile("game_keys", GAME_KEYS);
    const ToolRun run = runSim({"--seed", "7", "--frames", "130", "--keys", keys});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> output = lines(run.out);
    ASSERT_EQ(output.size(), 131u);
    // True when the line printed for that frame contains the text.
    auto field = [&](int frame, const std::string& text) {
        return output[frame].find(text) != std::string::npos;
    };
    EXPECT_TRUE(field(1, R"("running":1,"onePlayer":0,"wave":1,)"));
    // Fire held from frame 3: both shots fly from frame 3 on.
    EXPECT_TRUE(field(2, R"(-1,-1],[)"));
    // On frame 3 both shots were fired at 496 and have already climbed 5 to 491, player 1's from x
    // 45 and player 2's from 723.
    EXPECT_TRUE(field(3, R"(,45,491],[723,545,0,0,3,0,723,491]]})"));
    // Right arrow from frame 40 to 89: player 1 moves 3 a frame.
    std::smatch before, after;
    const std::regex shipX(R"("ships":\[\[(\d+),)");
    ASSERT_TRUE(std::regex_search(output[39], before, shipX));
    ASSERT_TRUE(std::regex_search(output[89], after, shipX));
    // The lines of frames 39 and 89 bracket frames 40 to 89: 50 frames at 3 each make 150.
    EXPECT_EQ(std::stoi(after[1]) - std::stoi(before[1]), 150);
    EXPECT_TRUE(field(119, R"("running":1)"));
    // Escape down on frame 120 ends the game in that same frame, and it stays over until the key
    // on frame 125 starts a one-player game.
    EXPECT_TRUE(field(120, R"("running":0)"));
    EXPECT_TRUE(field(124, R"("running":0)"));
    EXPECT_TRUE(field(125, R"("running":1,"onePlayer":1,"wave":1,)"));
}

TEST(ZqSimTest, EventsBeyondTheLastFrameAreHarmless) {
    const std::string keys = writeTempFile("late_keys", "1000000 0x70 1\n");
    const ToolRun withKeys = runSim({"--seed", "3", "--frames", "10", "--keys", keys});
    const ToolRun without = runSim({"--seed", "3", "--frames", "10"});
    EXPECT_EQ(withKeys.exitCode, 0);
    // An event far past --frames neither fails the run nor changes any line.
    EXPECT_EQ(withKeys.out, without.out);
}

TEST(ZqSimTest, HelpPrintsTheUsage) {
    const ToolRun run = runSim({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // rfind at position 0 returns 0 only when the output starts with the usage line.
    EXPECT_EQ(run.out.rfind("Usage: zq-sim --seed S --frames N [--keys FILE]\n", 0), 0u);
    EXPECT_EQ(run.err, "");
}

struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
};

class ZqSimBadArgumentsTest : public ::testing::TestWithParam<BadArguments> {};

TEST_P(ZqSimBadArgumentsTest, ExitsWithTwoAndPrintsNothing) {
    const ToolRun run = runSim(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // Argument errors exit 2, print no state lines, and put a message starting "zq-sim: " on
    // standard error.
    EXPECT_EQ(run.err.rfind("zq-sim: ", 0), 0u) << run.err;
}

// The seed must appear once, in plain decimal with no sign, hex or trailing text, and be at most
// 4294967295. --frames must be a non-negative number, and no unknown option or stray value may
// follow. --replay takes one file and excludes --seed, --keys and --out.
const BadArguments BAD_ARGUMENTS[] = {
    {"None", {}},
    {"NoSeed", {"--frames", "3"}},
    {"NoFrames", {"--seed", "3"}},
    {"SeedWithoutValue", {"--frames", "3", "--seed"}},
    {"SeedNegative", {"--seed", "-1", "--frames", "3"}},
    {"SeedTooLarge", {"--seed", "4294967296", "--frames", "3"}},
    {"SeedHuge", {"--seed", "99999999999999999999999", "--frames", "3"}},
    {"SeedHex", {"--seed", "0x10", "--frames", "3"}},
    {"SeedEmpty", {"--seed", "", "--frames", "3"}},
    {"SeedTrailingText", {"--seed", "12abc", "--frames", "3"}},
    {"SeedTwice", {"--seed", "1", "--seed", "2", "--frames", "3"}},
    {"FramesNegative", {"--seed", "1", "--frames", "-3"}},
    {"FramesNotANumber", {"--seed", "1", "--frames", "many"}},
    {"UnknownOption", {"--seed", "1", "--frames", "3", "--fast"}},
    {"StrayValue", {"--seed", "1", "--frames", "3", "extra"}},
    {"ReplayWithoutValue", {"--replay"}},
    {"ReplayTwice", {"--replay", "a.rec", "--replay", "b.rec"}},
    {"ReplayWithSeed", {"--replay", "a.rec", "--seed", "1"}},
    {"ReplayWithKeys", {"--keys", "a.keys", "--replay", "a.rec", "--frames", "3"}},
    {"ReplayWithOut", {"--replay", "a.rec", "--out", "a.png"}},
    {"ReplayFramesNotANumber", {"--replay", "a.rec", "--frames", "all"}},
};

TEST(ZqSimKeyFile, AFileThatCannotBeReadIsRefusedWithTheReasonAndExitsWithOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/: Is a directory"},
        {"/nonexistent/keys.txt", "/nonexistent/keys.txt: No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        const ToolRun run = runSim({"--seed", "1", "--frames", "3", "--keys", path});
        // A key file that cannot be read exits 1, not the 2 of a malformed one, with the system's
        // reason after the path.
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZqSimBadArgumentsTest, ::testing::ValuesIn(BAD_ARGUMENTS),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadKeyFile {
    const char* name;
    std::string content;
    // Expected in the message: the line and the reason.
    const char* where;
};

class ZqSimBadKeyFileTest : public ::testing::TestWithParam<BadKeyFile> {};

TEST_P(ZqSimBadKeyFileTest, NamesTheLineAndExitsWithTwo) {
    const std::string keys = writeTempFile("bad_keys", GetParam().content);
    const ToolRun run = runSim({"--seed", "1", "--frames", "3", "--keys", keys});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The message holds the path, a colon, the 1-based line number and the field at fault.
    EXPECT_NE(run.err.find(keys + ":" + GetParam().where), std::string::npos) << run.err;
}

const BadKeyFile BAD_KEY_FILES[] = {
    {"FrameZero", "0 0x70 1\n", "1: frame"},
    {"FrameNegative", "1 0x70 1\n-4 0x70 1\n", "2: frame"},
    {"FrameNotANumber", "# fine\nfirst 0x70 1\n", "2: frame"},
    {"KeyTooLarge", "1 256 1\n", "1: key"},
    {"KeyHexTooLarge", "1 0x100 1\n", "1: key"},
    {"KeyHexEmpty", "1 0x 1\n", "1: key"},
    {"KeyNegative", "1 -1 1\n", "1: key"},
    {"KeyName", "1 F1 1\n", "1: key"},
    {"StateTwo", "1 0x70 2\n", "1: state"},
    {"StateWord", "1 0x70 down\n", "1: state"},
    {"TooFewFields", "\n\n1 0x70\n", "3: expected"},
    {"TooManyFields", "1 0x70 1 # note\n", "1: expected"},
    {"IndentedComment", "  # not at the start\n", "1: expected"},
    {"NulByte", std::string("1 0x70 1\n\0\n", 11), "2: "},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZqSimBadKeyFileTest, ::testing::ValuesIn(BAD_KEY_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZqSimTest, AcceptsTheKeyFileForms) {
    // The two files give the same events. One uses CRLF, tabs, an uppercase 0X and a comment and
    // blank line; the other uses decimal 112, a frame with leading zeros and no final newline.
    const std::string hex = writeTempFile("hex_keys", "# comment\n\n1 0x70 1\r\n2\t0X70\t0\n");
    const std::string decimal = writeTempFile("decimal_keys", "1 112 1\n002 112 0");
    const ToolRun hexRun = runSim({"--seed", "9", "--frames", "4", "--keys", hex});
    const ToolRun decimalRun = runSim({"--seed", "9", "--frames", "4", "--keys", decimal});
    ASSERT_EQ(hexRun.exitCode, 0) << hexRun.err;
    ASSERT_EQ(decimalRun.exitCode, 0) << decimalRun.err;
    EXPECT_EQ(hexRun.out, decimalRun.out);
    // The key pressed on frame 1 starts a one-player game on that frame.
    EXPECT_NE(hexRun.out.find(R"({"frame":1,"running":1,"onePlayer":1,)"), std::string::npos);
}

// The first `count` lines of the text.
std::string firstLines(const std::string& text, std::size_t count) {
    // Each pass moves just past the next newline. With fewer lines than count, end becomes npos
    // and substr keeps the whole text; a count of 0 gives the empty string.
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end != std::string::npos; ++i) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    return text.substr(0, end);
}

TEST(ZqSimReplay, PrintsTheLinesOfTheRunItRecorded) {
    const std::string keys = writeTempFile("game_keys", GAME_KEYS);
    // recordRun plays seed 7 with the same keys for 700 frames and gives the recording's text
    // along with the game state of each frame.
    const RecordedRun recorded = recordRun(7, GAME_KEYS, 700);
    const std::string recording = writeTempFile("game.rec", recorded.text);
    const ToolRun live = runSim({"--seed", "7", "--frames", "700", "--keys", keys});
    // The live run with the same seed and keys is the reference that each replay must match byte
    // for byte.
    ASSERT_EQ(live.exitCode, 0) << live.err;

    // To its last frame, or stopped at one before it (at a check, between checks, at frame 0),
    // options in any order.
    const std::pair<std::vector<std::string>, std::size_t> cases[] = {
        {{"--replay", recording}, 701},
        {{"--frames", "700", "--replay", recording}, 701},
        {{"--replay", recording, "--frames", "130"}, 131},
        {{"--replay", recording, "--frames", "120"}, 121},
        {{"--frames", "0", "--replay", recording}, 1},
    };
    for (const auto& [arguments, lineCount] : cases) {
        SCOPED_TRACE(arguments[1] + " " + arguments[0]);
        const ToolRun replay = runSim(arguments);
        EXPECT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(replay.err, "");
        EXPECT_EQ(lines(replay.out).size(), lineCount);
        // --frames N stops after frame N, so N + 1 lines, each the same as the live run's.
        EXPECT_EQ(replay.out, firstLines(live.out, lineCount));
    }
}

// The two-player game the Linux game recorded, which the Windows and browser builds replay in
// their own tiers: in step here too.
TEST(ZqSimReplay, TheRecordedTwoPlayerGameIsInStep) {
    // ZQ_SOURCE_DIR is the source tree named by the build; 5122 lines are frames 0 to 5121, and
    // exit code 0 means every check held.
    const ToolRun replay =
        runSim({"--replay", std::string(ZQ_SOURCE_DIR) + "/tests/e2e/recordings/two-players.zqr"});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(lines(replay.out).size(), 5122u);
}

TEST(ZqSimReplay, ARecordingOutOfStepIsRefusedAtTheFrameOfItsCheck) {
    const RecordedRun recorded = recordRun(7, GAME_KEYS, 700);
    // The right arrow let go a frame early: the ship stops 3 short, seen by the check of 120.
    const std::string moved = withReplaced(recorded.text, "90 0x27 0\n", "89 0x27 0\n");
    const std::string recording = writeTempFile("moved.rec", moved);
    // What the game has at that check, as the rules' own replay finds it.
    game::Recording parsed;
    std::size_t errorLine = 0;
    std::string error;
    // The library's own parse and replay find what the game holds at the failing check, so the
    // test writes no checksum in by hand.
    ASSERT_TRUE(game::parseRecording(moved, parsed, errorLine, error)) << error;
    game::Game game;
    game::ReplayState state;
    game::ReplayMismatch mismatch;
    game::Picture picture;
    ASSERT_TRUE(game::startReplay(parsed, game, state, mismatch));
    while (game::replayFrame(parsed, game, state, picture, mismatch)) ASSERT_LT(state.frame, 120u);
    ASSERT_EQ(mismatch.frame, 120u);
    // The message pairs the checksum of the recorded state at frame 120 with the one the replayed
    // game has.
    const std::string outOfStep = "zq-sim: " + recording + ": out of step at frame 120 (recorded " +
                                  game::checksumText(game::checksum(recorded.games[120])) +
                                  ", the game has " + game::checksumText(mismatch.actual) + ")\n";

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::size_t lineCount;
    };
    // With checks at 60 and 120, a stop anywhere from 61 to 119 still runs on to 120 and fails
    // with exit 1, yet prints only N + 1 lines.
    const Case cases[] = {
        // The lines up to the frame out of step, its own the last.
        {{"--replay", recording}, 1, 121},
        // Stopped before that check, the run goes on to it unseen: the frames since the check
        // before are not known to be in step.
        {{"--replay", recording, "--frames", "100"}, 1, 101},
        {{"--replay", recording, "--frames", "88"}, 1, 89},
        {{"--replay", recording, "--frames", "61"}, 1, 62},
        // Stopped at the check before, or before it, every frame shown is known to be in step.
        {{"--replay", recording, "--frames", "60"}, 0, 61},
        {{"--replay", recording, "--frames", "59"}, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ToolRun run = runSim(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // A failed run writes exactly the out-of-step message to standard error.
        EXPECT_EQ(run.err, c.exitCode == 0 ? "" : outOfStep);
        EXPECT_EQ(lines(run.out).size(), c.lineCount);
    }

    // Out of step from the start: another seed is caught at frame 0, after its line.
    const std::string otherSeed =
        writeTempFile("seed.rec", withReplaced(recorded.text, " seed 7\n", " seed 8\n"));
    const ToolRun run = runSim({"--replay", otherSeed});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("zq-sim: " + otherSeed + ": out of step at frame 0 (recorded ", 0), 0u)
        << run.err;
    // Frame 0's line is printed before its check fails, so there is one line.
    EXPECT_EQ(lines(run.out).size(), 1u);
}

TEST(ZqSimReplay, ARecordingCutShortPlaysToItsLastLine) {
    const RecordedRun recorded = recordRun(7, GAME_KEYS, 700);
    const std::size_t at = recorded.text.find("121 0x1B 0\n");
    ASSERT_NE(at, std::string::npos);
    // Escape pressed on frame 120 and its check are the last lines left: the run ends there.
    const std::string cut = recorded.text.substr(0, at);
    const std::string recording = writeTempFile("cut.rec", cut);
    const ToolRun run = runSim({"--replay", recording});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> output = lines(run.out);
    ASSERT_EQ(output.size(), 121u);
    EXPECT_NE(output[120].find(R"({"frame":120,"running":0,)"), std::string::npos);

    // Asking for a frame the recording does not reach is an argument error: exit 2 and no output.
    const ToolRun past = runSim({"--replay", recording, "--frames", "121"});
    EXPECT_EQ(past.exitCode, 2);
    EXPECT_EQ(past.out, "");
    EXPECT_EQ(past.err, "zq-sim: --frames 121 is past the end of " + recording +
                            ", which ends at frame 120\n");
}

TEST(ZqSimReplay, AFileThatIsNotARecordingIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        std::string content;
        int exitCode;
        const char* where; // after the file's name
    };
    const Case cases[] = {
        {"a key file", GAME_KEYS, 2, ":1: not a Zomberquatix recording"},
        {"another version", "zomberquatix-recording 2 rules 1 seed 1\n", 2,
         ":1: recording format version 2"},
        {"a bad key", "zomberquatix-recording 1 rules 1 seed 1\n\n1 0x70 1\n2 F1 0\n", 2,
         ":4: key 'F1'"},
        {"unprintable bytes", "zomberquatix-recording 1 rules 1 seed 1\n1 \x01 1\n", 2,
         ":2: key '\\x01'"},
        {"an empty file", "", 2, ":1: an empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recording = writeTempFile("bad.rec", c.content);
        const ToolRun run = runSim({"--replay", recording, "--frames", "3"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("zq-sim: " + recording + c.where, 0), 0u) << run.err;
        // Each refusal is a single line of standard error.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // A path that cannot be read exits 1 with "cannot read" and the system's reason.
    for (const char* path : {"/", "/nonexistent/run.rec"}) {
        const ToolRun run = runSim({"--replay", path});
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(std::string("zq-sim: cannot read ") + path + ": ", 0), 0u)
            << run.err;
    }
}

TEST(ZqSimReplay, ReplayAndSeedOrKeysAreRefusedTogetherInWords) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--replay", "a.rec", "--seed", "1"},
         "zq-sim: --replay and --seed cannot be used together: the recording has its seed\n"},
        {{"--keys", "a.keys", "--replay", "a.rec"},
         "zq-sim: --replay and --keys cannot be used together: the recording has its keys\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const ToolRun run = runSim(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // The refusal says why: the recording already holds the seed or the keys.
        EXPECT_EQ(run.err, message);
    }
    const ToolRun help = runSim({"--help"});
    // The usage gives the replay form as a second synopsis line and describes --replay on a line
    // of its own.
    EXPECT_NE(help.out.find("\n  or:  zq-sim --replay FILE [--frames N]\n"), std::string::npos);
    EXPECT_NE(help.out.find("\n  --replay FILE\n"), std::string::npos);
}

} // namespace
