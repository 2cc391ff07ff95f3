// The program entry up to a failing window: the start-up question comes first, and a window that
// cannot open ends the program before anything else starts.
#include "app/shell.h"
#include "app/window.h"
#include "tests/app/fake_platform.h"

#include <gtest/gtest.h>

using namespace app;
using namespace platform;

namespace {

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { resetFakePlatform(); }
};

TEST_F(ProgramTest, TheProgramAsksFirstAndEndsWithCodeZeroWhenTheWindowFails) {
    fake.answers.push_back(MessageAnswer::No);
    fake.failing.insert("registerClass");
    EXPECT_EQ(programMain(), 0);
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].text, "Would You Like To Run In Fullscreen Mode?");
    EXPECT_EQ(fake.boxes[0].caption, "Start FullScreen?");
    EXPECT_EQ(fake.boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fake.boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(windowContext.fullscreen, 0);
    EXPECT_FALSE(fake.called("raiseProcessPriority"));
}

TEST_F(ProgramTest, AnsweringYesAsksForFullScreen) {
    fake.answers.push_back(MessageAnswer::Yes);
    fake.failing.insert("createWindowEx");
    EXPECT_EQ(programMain(), 0);
    EXPECT_TRUE(fake.modeRequested);
    EXPECT_TRUE(fake.called("restoreDisplayMode"));
}

} // namespace
