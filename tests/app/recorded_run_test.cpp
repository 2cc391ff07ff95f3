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
#include <functional>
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
    // Done between two frame ticks, as the page around the game calls in.
    void between(std::function<void()> action) {
        fake.actions.push_back(std::move(action));
        fake.queue.push_back({nullptr, FAKE_MSG_ACTION, 0, 0});
    }
    // A two-player game started with F2, player 1 moving right and firing, player 2 moving left:
    // 130 frames in all; `at75` is done after frame 75.
    void playAGame(std::function<void()> at75 = [] {}) {
        key(VKEY_F2, true);
        ticks(2);
        key(VKEY_F2, false);
        key(VKEY_RIGHT, true);
        key(VKEY_SPACE, true);
        key(VKEY_NUMPAD1, true);
        ticks(70);
        key(VKEY_SPACE, false);
        key(VKEY_RIGHT, false);
        ticks(3);
        between(std::move(at75));
        ticks(55);
    }
    // Plays that game in the program with --record; returns the program's exit code.
    int recordAGame(std::function<void()> at75 = [] {}) {
        playAGame(std::move(at75));
        ProgramOptions recording;
        recording.recordPath = recordPath.c_str();
        return programMain(recording);
    }
    // Replays the recording over this many frame ticks, the player holding Left or not; returns
    // what the program said on stderr.
    std::string replayFor(int frameTicks, bool playerHoldsLeft = false, std::string path = {}) {
        restart();
        if (playerHoldsLeft) key(VKEY_LEFT, true);
        ticks(frameTicks);
        if (path.empty()) path = recordPath;
        ProgramOptions replaying;
        replaying.replayPath = path.c_str();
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

TEST_F(RecordedRunTest, TheRunSoFarSavesAsARecordingThatEndsAtTheFrameReached) {
    // Saved 75 frames in, with key events since the check of frame 60 still pending, while the
    // run goes on being recorded to its end.
    const std::string savedPath = recordPath + ".so-far";
    game::Game atSave;
    SavedSoFar saved = SavedSoFar::Failed;
    std::string why;
    ASSERT_EQ(recordAGame([&] {
                  atSave = programRun.game;
                  saved = saveProgramRecordingSoFar(savedPath.c_str(), why);
              }),
              0);
    ASSERT_EQ(saved, SavedSoFar::Saved) << why;

    const std::string live = test_files::readFile(recordPath);
    const std::string soFar = test_files::readFile(savedPath);
    game::Recording parsed;
    std::size_t line = 0;
    std::string error;
    ASSERT_TRUE(game::parseRecording(soFar, parsed, line, error)) << line << ": " << error;
    EXPECT_TRUE(parsed.ended);
    EXPECT_EQ(parsed.lastFrame, 75u);
    // The run's own recording is what it would have been: the copy is its first 75 frames.
    const std::size_t endLine = soFar.rfind("end 75 ");
    ASSERT_NE(endLine, std::string::npos) << soFar;
    EXPECT_EQ(live.substr(0, endLine), soFar.substr(0, endLine));
    EXPECT_NE(soFar.find("73 0x27 0\n"), std::string::npos) << "the pending events are lost";
    ASSERT_TRUE(game::parseRecording(live, parsed, line, error)) << line << ": " << error;
    EXPECT_EQ(parsed.lastFrame, 130u);

    // Its end line is the game as it stood: a replay of it checks that, then hands over.
    const std::string said = replayFor(75, false, savedPath);
    EXPECT_EQ(said.find("out of step"), std::string::npos) << said;
    EXPECT_TRUE(programRun.game == atSave);
    EXPECT_NE(replayFor(76, false, savedPath).find("the recording ends at frame 75"),
              std::string::npos);
}

TEST_F(RecordedRunTest, TheRunSoFarIsSavedOnlyFromARecordedRunThatHasBegun) {
    std::string why;
    const std::string savedPath = recordPath + ".so-far";
    EXPECT_EQ(saveRecordingSoFar(RunRecorder{}, game::Game{}, savedPath.c_str(), why),
              SavedSoFar::NoRunYet);

    SavedSoFar saved = SavedSoFar::Saved;
    playAGame([&] { saved = saveProgramRecordingSoFar(savedPath.c_str(), why); });
    EXPECT_EQ(programMain(), 0);
    EXPECT_EQ(saved, SavedSoFar::NotRecorded);

    restart();
    const std::string nowhere = recordPath + ".missing/so-far.zqr";
    ASSERT_EQ(recordAGame([&] { saved = saveProgramRecordingSoFar(nowhere.c_str(), why); }), 0);
    EXPECT_EQ(saved, SavedSoFar::Failed);
    EXPECT_EQ(why.find("cannot write " + nowhere + ": "), 0u) << why;
    EXPECT_EQ(test_files::readFile(savedPath), "") << "saved without a recorded run";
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
