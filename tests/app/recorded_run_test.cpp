// The game's own --record and --replay, over the fake platform: a run recorded with keys typed
// into the window replays to the same game, a recording that goes out of step is told with its
// frame and the player takes over, and a recording never overwrites what the run reads.
#include "app/recorded_run.h"
#include "app/shell.h"
#include "platform/keys.h"
#include "tests/app/fake_platform.h"
#include "tests/audio/fake_sound.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace app;
using namespace platform;

namespace {

class RecordedRunTest : public ::testing::Test {
  protected:
    void SetUp() override { restart(); }

    void restart() {
        resetFakePlatform();
        resetFakeSound();
        fakeSound.alwaysRoom = true;
        fake.answers.push_back(MessageAnswer::No);
        fake.quitCode = 0;
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            fake.queue.push_back({nullptr, MSG_TIMER, FRAME_TIMER_ID, 0});
    }
    void key(unsigned char code, bool down) {
        fake.queue.push_back({nullptr, down ? MSG_KEYDOWN : MSG_KEYUP, code, 0});
    }
    // A two-player game started with F2, player 1 moving right and firing, player 2 moving left:
    // 130 frames in all.
    void playAGame() {
        key(VKEY_F2, true);
        ticks(2);
        key(VKEY_F2, false);
        key(VKEY_RIGHT, true);
        key(VKEY_SPACE, true);
        key(VKEY_NUMPAD1, true);
        ticks(70);
        key(VKEY_SPACE, false);
        key(VKEY_RIGHT, false);
        ticks(58);
    }
    // Plays that game in the program with --record; returns the program's exit code.
    int recordAGame() {
        playAGame();
        ProgramOptions recording;
        recording.recordPath = recordPath.c_str();
        return programMain(recording);
    }
    // Replays the recording over this many frame ticks, the player holding Left or not; returns
    // what the program said on stderr.
    std::string replayFor(int frameTicks, bool playerHoldsLeft = false) {
        restart();
        if (playerHoldsLeft) key(VKEY_LEFT, true);
        ticks(frameTicks);
        ProgramOptions replaying;
        replaying.replayPath = recordPath.c_str();
        testing::internal::CaptureStderr();
        const int code = programMain(replaying);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << said;
        return said;
    }

    // One file per test: ctest runs the tests side by side.
    const std::string recordPath = testing::TempDir() + "recorded_run_" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   ".zqr";
};

TEST_F(RecordedRunTest, ARecordedRunReplaysToTheSameGame) {
    ASSERT_EQ(recordAGame(), 0);
    const game::Game played = programRun.game;
    ASSERT_EQ(played.state.running, 1);

    const std::string text = test_files::readFile(recordPath);
    game::Recording parsed;
    std::size_t line = 0;
    std::string error;
    ASSERT_TRUE(game::parseRecording(text, parsed, line, error)) << line << ": " << error;
    EXPECT_TRUE(parsed.ended);
    EXPECT_EQ(parsed.lastFrame, 130u);
    EXPECT_EQ(parsed.checks.size(), 4u); // frames 0, 60 and 120, and the end
    EXPECT_EQ(parsed.events.front(), (game::KeyEvent{1, VKEY_F2, 1}));

    // The replay runs those frames with the recorded keys, whatever the player presses.
    const std::string said = replayFor(130, true);
    EXPECT_TRUE(programRun.game == played);
    EXPECT_EQ(said.find("out of step"), std::string::npos) << said;

    // One tick more and the recording has ended: the player takes over, and is told.
    EXPECT_NE(replayFor(131).find("the recording ends at frame 130"), std::string::npos);
}

TEST_F(RecordedRunTest, AnEventMovedByAFrameIsCaughtAtTheNextCheck) {
    ASSERT_EQ(recordAGame(), 0);
    std::string text = test_files::readFile(recordPath);
    // Player 1 lets go of Right at frame 73 in the recording; one frame later the ship stands
    // further right from there on, which the check of frame 120 sees.
    const std::string original = "73 0x27 0\n";
    const std::size_t at = text.find(original);
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at, original.size());
    // The events of frame 73 are the last before the check of frame 120.
    text.insert(text.find("check 120 "), "74 0x27 0\n");
    std::ofstream(recordPath, std::ios::binary) << text;

    const std::string said = replayFor(130);
    EXPECT_NE(said.find(recordPath + ": out of step at frame 120"), std::string::npos) << said;
}

TEST_F(RecordedRunTest, ARecordingNeverWritesOverWhatTheRunReads) {
    std::ofstream(recordPath) << "keep me\n";
    ProgramOptions options;
    options.recordPath = recordPath.c_str();
    options.songPath = recordPath.c_str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(programMain(options), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("will not record over"),
              std::string::npos);
    EXPECT_EQ(test_files::readFile(recordPath), "keep me\n");
    EXPECT_TRUE(fake.boxes.empty()) << "refused before the start-up question";
}

TEST_F(RecordedRunTest, AFileThatIsNoRecordingIsRefusedBeforeTheGameStarts) {
    std::ofstream(recordPath) << "zomberquatix-recording 1 rules 1 seed 5\n12 0x70 2\n";
    ProgramOptions options;
    options.replayPath = recordPath.c_str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(programMain(options), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zomberquatix: " + recordPath + ":2: state '2' is neither 1 nor 0\n");
    EXPECT_TRUE(fake.boxes.empty());
}

} // namespace
