// Recordings: written as a run goes, read back line by line, and played again against their
// checks; a file that is not a recording is refused at the line at fault.
#include "game/recording.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace game;
using namespace platform;

namespace {

// A key going down or up before a frame of a played run.
struct Press {
    std::uint64_t frame;
    unsigned char key;
    unsigned char down;
};

// A two-player game: started, both ships steered and firing, a key the rules do not read held
// along the way, player 1 sunk by Escape and a one-player game started after.
const std::vector<Press> PLAYED_RUN = {
    {1, VKEY_F2, 1},        {2, VKEY_F2, 0},        {3, VKEY_A, 1},         {10, VKEY_RIGHT, 1},
    {40, VKEY_SPACE, 1},    {41, VKEY_SPACE, 0},    {70, VKEY_NUMPAD1, 1},  {100, VKEY_RIGHT, 0},
    {100, VKEY_NUMPAD2, 1}, {130, VKEY_NUMPAD2, 0}, {150, VKEY_Z, 1},       {200, VKEY_X, 1},
    {260, VKEY_X, 0},       {300, VKEY_Z, 0},       {300, VKEY_NUMPAD1, 0}, {400, VKEY_ESCAPE, 1},
    {401, VKEY_ESCAPE, 0},  {402, VKEY_A, 0},       {450, VKEY_F1, 1},      {451, VKEY_F1, 0},
    {460, VKEY_C, 1},       {520, VKEY_C, 0},       {521, VKEY_DOWN, 1},    {600, VKEY_CONTROL, 1},
};

// A run played live and recorded as it went, with the game after every frame (frame 0 the reset
// game).
struct PlayedRun {
    std::string text;
    std::vector<Game> games;
    std::vector<Picture> pictures; // frame 0's is empty: the reset draws nothing
};

bool samePicture(const Picture& a, const Picture& b) {
    if (a.count != b.count || a.onePlayer != b.onePlayer || a.scores[0] != b.scores[0] ||
        a.scores[1] != b.scores[1])
        return false;
    for (int i = 0; i < a.count; ++i)
        if (!(a.calls[i] == b.calls[i])) return false;
    return true;
}

PlayedRun playAndRecord(std::uint32_t seed, const std::vector<Press>& presses,
                        std::uint64_t frames) {
    PlayedRun run;
    Game live;
    seedRandom(live, seed);
    resetGame(live);
    RecordingWriter writer;
    run.text = startRecording(writer, seed, live);
    run.games.push_back(live);
    run.pictures.emplace_back();
    unsigned char keys[256] = {};
    std::size_t nextPress = 0;
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        for (; nextPress < presses.size() && presses[nextPress].frame == frame; ++nextPress)
            keys[presses[nextPress].key] = presses[nextPress].down;
        run.text += recordFrameKeys(writer, keys);
        run.pictures.push_back(stepFrame(live, keys));
        run.text += recordFrameStepped(writer, live);
        run.games.push_back(live);
    }
    run.text += endRecording(writer, live);
    return run;
}

Recording parsed(const std::string& text) {
    Recording recording;
    std::size_t errorLine = 0;
    std::string error;
    EXPECT_TRUE(parseRecording(text, recording, errorLine, error))
        << "line " << errorLine << ": " << error;
    return recording;
}

// The text with one line replaced by another.
std::string replaced(std::string text, const std::string& line, const std::string& with) {
    const std::size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.replace(at, line.size(), with);
    return text;
}

// How a replay ended: in step at the recording's last frame, or at the first check that did not
// match.
struct ReplayEnd {
    std::uint64_t framesRun = 0;
    bool inStep = true;
    ReplayMismatch mismatch;
    Game game;
};

// Plays the recording back to its end or its first check that does not match. Given the live
// run it came from, each frame's game and picture are compared with the live run's.
ReplayEnd replayAll(const Recording& recording, const PlayedRun* live = nullptr) {
    ReplayEnd end;
    ReplayState state;
    if (!startReplay(recording, end.game, state, end.mismatch)) {
        end.inStep = false;
        return end;
    }
    if (live) {
        EXPECT_EQ(end.game, live->games[0]);
    }
    Picture picture;
    while (!replayFinished(recording, state)) {
        const bool inStep = replayFrame(recording, end.game, state, picture, end.mismatch);
        end.framesRun = state.frame;
        if (live && state.frame < live->games.size()) {
            EXPECT_EQ(end.game, live->games[state.frame]) << "frame " << state.frame;
            EXPECT_TRUE(samePicture(picture, live->pictures[state.frame]))
                << "frame " << state.frame;
        }
        if (!inStep) {
            end.inStep = false;
            break;
        }
    }
    return end;
}

TEST(RecordingTest, APlayedRunRecordedAndReadBackReplaysInStepToTheLiveGame) {
    // Runs that end between checks, on one, before the first and at the reset game itself.
    for (std::uint64_t frames : {700u, 660u, 59u, 1u, 0u}) {
        SCOPED_TRACE("frames " + std::to_string(frames));
        const PlayedRun run = playAndRecord(4242, PLAYED_RUN, frames);
        const Recording recording = parsed(run.text);
        EXPECT_EQ(recording.seed, 4242u);
        EXPECT_TRUE(recording.ended);
        EXPECT_EQ(recording.lastFrame, frames);
        // Frame 0, every 60th frame, and the end.
        ASSERT_EQ(recording.checks.size(), frames / CHECK_INTERVAL + 2);
        for (std::size_t i = 0; i + 1 < recording.checks.size(); ++i) {
            EXPECT_EQ(recording.checks[i].frame, i * CHECK_INTERVAL);
            EXPECT_EQ(recording.checks[i].checksum, checksum(run.games[i * CHECK_INTERVAL]));
        }
        EXPECT_EQ(recording.checks.back(), (CheckPoint{frames, checksum(run.games.back())}));

        const ReplayEnd end = replayAll(recording, &run);
        EXPECT_TRUE(end.inStep) << "out of step at frame " << end.mismatch.frame;
        EXPECT_EQ(end.framesRun, frames);
        EXPECT_EQ(end.game, run.games.back());
    }
}

TEST(RecordingTest, TheWriterKeepsTheKeysTheRulesReadAndOnlyTheirChanges) {
    const PlayedRun run = playAndRecord(7, PLAYED_RUN, 700);
    const Recording recording = parsed(run.text);
    // Every press but those of A, the key the rules never read.
    std::vector<KeyEvent> expected;
    for (const Press& press : PLAYED_RUN)
        if (press.key != VKEY_A) expected.push_back({press.frame, press.key, press.down});
    EXPECT_EQ(recording.events, expected);
    EXPECT_EQ(run.text.find(" 0x41 "), std::string::npos);

    // A key held down for many frames is one line, and a key that does not change is none.
    Game game;
    RecordingWriter writer;
    startRecording(writer, 7, game);
    unsigned char keys[256] = {};
    keys[VKEY_LEFT] = 1;
    EXPECT_EQ(recordFrameKeys(writer, keys), "1 0x25 1\n");
    recordFrameStepped(writer, game);
    keys[VKEY_LEFT] = 0x80; // down as a platform may say it: any non-zero byte
    EXPECT_EQ(recordFrameKeys(writer, keys), "");
    recordFrameStepped(writer, game);
    keys[VKEY_LEFT] = 0;
    keys[VKEY_NUMPAD3] = 1;
    EXPECT_EQ(recordFrameKeys(writer, keys), "3 0x25 0\n3 0x63 1\n");
}

TEST(RecordingTest, TheTextHasTheHeaderTheChecksAndTheEndAsTheFormatSays) {
    const PlayedRun run = playAndRecord(3000000000u, {{1, VKEY_F1, 1}, {2, VKEY_F1, 0}}, 61);
    const std::string expected = "zomberquatix-recording 1 rules 1 seed 3000000000\n"
                                 "check 0 " +
                                 checksumText(checksum(run.games[0])) +
                                 "\n"
                                 "1 0x70 1\n"
                                 "2 0x70 0\n"
                                 "check 60 " +
                                 checksumText(checksum(run.games[60])) +
                                 "\n"
                                 "end 61 " +
                                 checksumText(checksum(run.games[61])) + "\n";
    EXPECT_EQ(run.text, expected);
    EXPECT_EQ(checksumText(0x0123456789ABCDEFull), "0123456789abcdef");
    EXPECT_EQ(checksumText(5), "0000000000000005");
}

TEST(RecordingTest, AReplayOutOfStepIsCaughtAtTheFirstCheckThatDisagrees) {
    const PlayedRun run = playAndRecord(99, PLAYED_RUN, 700);
    const std::string endLine = "end 700 " + checksumText(checksum(run.games[700]));
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t frame; // of the first check out of step
    };
    const Case cases[] = {
        // The right arrow pressed a frame late, or let go a frame early: the ship stops 3 short.
        {"key event a frame late", replaced(run.text, "10 0x27 1\n", "11 0x27 1\n"), 60},
        {"key event a frame early", replaced(run.text, "100 0x27 0\n", "99 0x27 0\n"), 120},
        // Fire pressed a frame early: the shot flies a frame ahead.
        {"fire a frame early", replaced(run.text, "200 0x58 1\n", "199 0x58 1\n"), 240},
        {"another seed", replaced(run.text, " seed 99\n", " seed 98\n"), 0},
        {"a key event dropped", replaced(run.text, "460 0x43 1\n", ""), 480},
        {"the end line's checksum", replaced(run.text, endLine, "end 700 0000000000000000"), 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording recording = parsed(c.text);
        const ReplayEnd end = replayAll(recording);
        ASSERT_FALSE(end.inStep);
        EXPECT_EQ(end.mismatch.frame, c.frame);
        EXPECT_EQ(end.framesRun, c.frame);
        const CheckPoint* recorded = nullptr;
        for (const CheckPoint& check : recording.checks)
            if (check.frame == c.frame) recorded = &check;
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(end.mismatch.recorded, recorded->checksum);
        EXPECT_EQ(end.mismatch.actual, checksum(end.game));
        EXPECT_NE(end.mismatch.actual, end.mismatch.recorded);
    }
}

TEST(RecordingTest, AFileCutShortWithoutItsEndLineReplaysToItsLastLine) {
    const PlayedRun run = playAndRecord(5, PLAYED_RUN, 700);
    struct Case {
        const char* after; // the last line the file keeps
        std::uint64_t lastFrame;
        std::size_t checks;
    };
    const Case cases[] = {
        {"check 300 ", 300, 6},
        {"450 0x70 1\n", 450, 8},
        {"460 0x43 1\n", 460, 8},
        {"zomberquatix-recording 1 rules 1 seed 5\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const std::size_t at = run.text.find(c.after);
        ASSERT_NE(at, std::string::npos);
        const std::string cut = run.text.substr(0, run.text.find('\n', at) + 1);
        const Recording recording = parsed(cut);
        EXPECT_FALSE(recording.ended);
        EXPECT_EQ(recording.lastFrame, c.lastFrame);
        EXPECT_EQ(recording.checks.size(), c.checks);
        const ReplayEnd end = replayAll(recording, &run);
        EXPECT_TRUE(end.inStep);
        EXPECT_EQ(end.framesRun, c.lastFrame);
        EXPECT_EQ(end.game, run.games[c.lastFrame]);
    }
}

TEST(RecordingTest, HandWrittenFormsAreRead) {
    const std::string header = "zomberquatix-recording 1 rules 1 seed 0\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<KeyEvent> events;
        std::uint64_t lastFrame;
    };
    const Case cases[] = {
        {"comments, blank lines and CR LF",
         "zomberquatix-recording\t1  rules 1 seed 0\r\n# a note\n\n  \t\r\n1 112 1\r\n2\t0X70\t0",
         {{1, VKEY_F1, 1}, {2, VKEY_F1, 0}},
         2},
        {"a header alone", header, {}, 0},
        {"the highest frame",
         header + "4294967295 0x70 1\n",
         {{4294967295u, VKEY_F1, 1}},
         4294967295u},
        {"events of one frame in any key order",
         header + "5 0x27 1\n5 0x25 1\n5 0x27 0\n",
         {{5, VKEY_RIGHT, 1}, {5, VKEY_LEFT, 1}, {5, VKEY_RIGHT, 0}},
         5},
        {"a key the rules do not read", header + "3 0 1\n3 255 1\n", {{3, 0, 1}, {3, 255, 1}}, 3},
        {"a 200-character line", header + "#" + std::string(199, '-') + "\n", {}, 0},
        {"upper-case checksum digits", header + "check 0 0123456789ABCDEF\n", {}, 0},
        {"an end on its frame's check",
         header + "check 0 0000000000000000\nend 0 0000000000000000\n",
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording recording = parsed(c.text);
        EXPECT_EQ(recording.events, c.events);
        EXPECT_EQ(recording.lastFrame, c.lastFrame);
    }

    // The last frame may be named by any line, and replays leave later keys as they were.
    const Recording recording = parsed(header + "3 0x70 1\n");
    Game game;
    ReplayState state;
    ReplayMismatch mismatch;
    Picture picture;
    ASSERT_TRUE(startReplay(recording, game, state, mismatch));
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_FALSE(replayFinished(recording, state));
        ASSERT_TRUE(replayFrame(recording, game, state, picture, mismatch));
    }
    EXPECT_TRUE(replayFinished(recording, state));
    EXPECT_EQ(state.keys[VKEY_F1], 1);
    EXPECT_EQ(game.state.running, 1);
}

struct Malformed {
    const char* name;
    std::string text;
    std::size_t line;
    const char* message; // a part of the error
};

// What check 0 of a recording from seed 1 says: the reset game's checksum.
const char* const CHECKSUM_OF_SEED_1 = "42b83c1720e7e6a3";

const std::string HEADER = "zomberquatix-recording 1 rules 1 seed 1\n";
const std::string CHECK0 = "check 0 0000000000000000\n";

const Malformed MALFORMED[] = {
    {"empty file", "", 1, "an empty file"},
    {"garbage", "hello, world\n", 1, "not a Zomberquatix recording"},
    {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1,
     "not a Zomberquatix recording"},
    {"a key file", "1 0x70 1\n2 0x70 0\n", 1, "not a Zomberquatix recording"},
    {"a comment first", "# notes\n" + HEADER, 1, "not a Zomberquatix recording"},
    {"header cut short", "zomberquatix-recording 1 rules 1\n", 1,
     "expected 'zomberquatix-recording VERSION rules VERSION seed SEED'"},
    {"header words swapped", "zomberquatix-recording 1 seed 1 rules 1\n", 1, "expected '"},
    {"header with a word more", "zomberquatix-recording 1 rules 1 seed 1 x\n", 1, "expected '"},
    {"another format version", "zomberquatix-recording 2 rules 1 seed 1\n", 1,
     "recording format version 2; this build reads version 1"},
    {"a huge format version", "zomberquatix-recording 99999999999999999999999 rules 1 seed 1\n", 1,
     "recording format version 99999999999999999999999;"},
    {"another rules version", "zomberquatix-recording 1 rules 2 seed 1\n", 1,
     "recorded with rules version 2; this build plays rules version 1"},
    {"rules version 0", "zomberquatix-recording 1 rules 0 seed 1\n", 1, "rules version 0;"},
    {"a huge seed", "zomberquatix-recording 1 rules 1 seed 4294967296\n", 1,
     "seed '4294967296' is not a number from 0 to 4294967295"},
    {"a negative seed", "zomberquatix-recording 1 rules 1 seed -1\n", 1, "seed '-1'"},
    {"a huge frame", HEADER + "\n4294967296 0x70 1\n", 3,
     "frame '4294967296' is out of range (1 to 4294967295)"},
    {"a huge check frame", HEADER + "check 99999999999999999999999 0000000000000000\n", 2,
     "frame '99999999999999999999999' is out of range (0 to 4294967295)"},
    {"a frame that is not a number", HEADER + "first 0x70 1\n", 2,
     "frame 'first' is not a decimal number"},
    {"frame 0", HEADER + "0 0x70 1\n", 2, "frame must be at least 1"},
    {"a key past 255", HEADER + "1 256 1\n", 2, "key '256' is not a key code from 0 to 255"},
    {"a hex key past 255", HEADER + "1 0x100 1\n", 2, "key '0x100'"},
    {"a negative key", HEADER + "1 -1 1\n", 2, "key '-1'"},
    {"a key by name", HEADER + "1 F1 1\n", 2, "key 'F1'"},
    {"a state of 2", HEADER + "1 0x70 2\n", 2, "state '2' is neither 1 nor 0"},
    {"too few fields", HEADER + "1 0x70\n", 2,
     "expected FRAME KEY STATE, check FRAME CHECKSUM or end FRAME CHECKSUM"},
    {"an indented comment", HEADER + "  # note\n", 2, "expected FRAME KEY STATE"},
    {"frames out of order", HEADER + "5 0x70 1\n7 0x70 0\n6 0x27 1\n", 4,
     "frame 6 comes after frame 7"},
    {"check frames out of order",
     HEADER + CHECK0 + "check 120 0000000000000000\n" + "check 60 0000000000000000\n", 4,
     "frame 60 comes after frame 120"},
    {"a check twice", HEADER + CHECK0 + "check 0 0000000000000000\n", 3,
     "a second check of frame 0"},
    {"a check before its frame's events", HEADER + "61 0x70 1\ncheck 60 0000000000000000\n", 3,
     "frame 60 comes after frame 61"},
    {"an event after its frame's check", HEADER + "check 60 0000000000000000\n60 0x70 1\n", 3,
     "frame 60 comes after the check of frame 60"},
    {"an end before the last check",
     HEADER + "check 60 0000000000000000\nend 59 0000000000000000\n", 3,
     "frame 59 comes after frame 60"},
    {"an event after the end", HEADER + "end 5 0000000000000000\n\n# note\n6 0x70 1\n", 5,
     "nothing may follow the end line"},
    {"a check after the end", HEADER + "end 5 0000000000000000\ncheck 5 0000000000000000\n", 3,
     "nothing may follow the end line"},
    {"a second end", HEADER + "end 5 0000000000000000\nend 5 0000000000000000\n", 3,
     "nothing may follow the end line"},
    {"a NUL byte", HEADER + CHECK0 + std::string("1 0x70 1\0\n", 10), 3, "contains a NUL byte"},
    {"an endless line", HEADER + CHECK0 + std::string(100000, '7'), 3,
     "line longer than 200 characters"},
    {"a 201-character comment", HEADER + "#" + std::string(200, '-') + "\n", 2,
     "line longer than 200"},
    {"a checksum digit that is not hex", HEADER + "check 0 0123456789abcdeg\n", 2,
     "checksum '0123456789abcdeg' is not 16 hex digits"},
    {"a short checksum", HEADER + "check 0 abc\n", 2, "checksum 'abc'"},
    {"a long checksum", HEADER + "check 0 00000000000000000\n", 2, "checksum '00000000000000000'"},
    {"a signed checksum", HEADER + "check 0 +000000000000000\n", 2, "checksum '+000000000000000'"},
    {"a check without its checksum", HEADER + "check 60\n", 2, "expected 'check FRAME CHECKSUM'"},
    {"an end with a word more", HEADER + "end 60 0000000000000000 x\n", 2,
     "expected 'end FRAME CHECKSUM'"},
};

// A failing case is named by its name rather than its bytes.
void PrintTo(const Malformed& malformed, std::ostream* out) {
    *out << malformed.name;
}

class MalformedRecordingTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedRecordingTest, IsRefusedAtTheLineAtFault) {
    Recording recording;
    std::size_t errorLine = 0;
    std::string error;
    ASSERT_FALSE(parseRecording(GetParam().text, recording, errorLine, error));
    EXPECT_EQ(errorLine, GetParam().line) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // One line, so a tool can put the file's name and the line number before it.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedRecordingTest, ::testing::ValuesIn(MALFORMED),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// The keys a recording keeps are exactly the keys that make a difference to some step: a key
// the rules read but the writer dropped would replay out of step.
TEST(RecordingTest, TheKeptKeysAreTheKeysTheRulesRead) {
    Game attract;
    seedRandom(attract, 11);
    resetGame(attract);
    Game twoPlayers = attract;
    unsigned char start[256] = {};
    start[VKEY_F2] = 1;
    stepFrame(twoPlayers, start);
    const unsigned char none[256] = {};
    for (int key = 0; key < 256; ++key) {
        bool matters = false;
        for (const Game& before : {attract, twoPlayers}) {
            Game withKey = before;
            Game without = before;
            unsigned char keys[256] = {};
            keys[key] = 1;
            stepFrame(withKey, keys);
            stepFrame(without, none);
            matters = matters || !(withKey == without);
        }
        EXPECT_EQ(rulesReadKey(static_cast<std::uint8_t>(key)), matters) << "key " << key;
    }
}

// The checksum as docs/recording-format.md tells another program to compute it: every value as
// a 32-bit number in the documented order, each mixed into a 64-bit hash, then a last scramble.
std::uint64_t documentedChecksum(const Game& game) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](std::int64_t value) {
        hash ^= static_cast<std::uint32_t>(value);
        hash *= 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    const GameState& s = game.state;
    for (const Ball& b : s.balls) {
        mix(b.x), mix(b.y), mix(b.phase), mix(b.amplitude), mix(b.dx), mix(b.phaseStep);
        mix(b.parked);
    }
    for (const PlayerShip& p : s.ships) {
        mix(p.x), mix(p.y), mix(p.dx), mix(p.fireRequest), mix(p.lives), mix(p.score);
        mix(p.shot.x), mix(p.shot.y);
    }
    mix(s.running), mix(s.onePlayer), mix(s.wave), mix(s.pace), mix(s.bounceLoss);
    mix(s.attractTimer), mix(s.showCreditsScreen);
    mix(game.random);
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

TEST(RecordingTest, TheChecksumIsTheOneTheFormatDescribes) {
    // Every game of a played run, negative values among them (idle shots at -1, balls moving
    // left).
    const PlayedRun run = playAndRecord(123, PLAYED_RUN, 700);
    for (std::size_t frame = 0; frame < run.games.size(); ++frame)
        ASSERT_EQ(checksum(run.games[frame]), documentedChecksum(run.games[frame]))
            << "frame " << frame;

    // The example in the format's description, the same on every build.
    Game reset;
    seedRandom(reset, 1);
    resetGame(reset);
    EXPECT_EQ(checksumText(checksum(reset)), CHECKSUM_OF_SEED_1);

    // Each value reaches the checksum: a change to any one of them changes it.
    const Game base = run.games[300];
    std::vector<Game> changed;
    for (int i = 0; i < BALL_COUNT; ++i)
        for (std::int32_t Ball::*value :
             {&Ball::x, &Ball::y, &Ball::phase, &Ball::amplitude, &Ball::dx, &Ball::phaseStep}) {
            changed.push_back(base);
            changed.back().state.balls[i].*value += 1;
        }
    for (int i = 0; i < SHIP_COUNT; ++i)
        for (std::int32_t PlayerShip::*value : {&PlayerShip::x, &PlayerShip::y, &PlayerShip::dx,
                                                &PlayerShip::lives, &PlayerShip::score}) {
            changed.push_back(base);
            changed.back().state.ships[i].*value += 1;
        }
    for (std::int32_t GameState::*value :
         {&GameState::wave, &GameState::pace, &GameState::bounceLoss, &GameState::attractTimer}) {
        changed.push_back(base);
        changed.back().state.*value += 1;
    }
    changed.push_back(base), changed.back().state.balls[10].parked ^= 1;
    changed.push_back(base), changed.back().state.ships[1].fireRequest ^= 1;
    changed.push_back(base), changed.back().state.ships[1].shot.x += 1;
    changed.push_back(base), changed.back().state.ships[1].shot.y += 1;
    changed.push_back(base), changed.back().state.running ^= 1;
    changed.push_back(base), changed.back().state.onePlayer ^= 1;
    changed.push_back(base), changed.back().state.showCreditsScreen ^= 1;
    changed.push_back(base), changed.back().random ^= 0x80000000u;
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(checksum(changed[i]), checksum(base)) << "change " << i;
}

} // namespace
