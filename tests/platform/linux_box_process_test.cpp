// The Linux message box's process handling, both sides: this test program starts itself again as
// a box, as the game does. Its box draws nothing; it answers from what it was asked (the caption
// says how), so the request's way there and the answer's way back are both checked.
#include "platform/linux/linux_box_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace platform::linux_os;

namespace {

// The box side: the caption names the answer; "echo" fails with the request as its reason.
[[noreturn]] void answerAsTold(const BoxRequest& request) {
    std::string caption = request.caption;
    // answerAsTold is [[noreturn]], so every matching caption ends the process inside answerAndEnd
    // and the later checks never run for it; no else is needed.
    if (caption == "yes") answerAndEnd({BoxReply::Yes, {}});
    if (caption == "no") answerAndEnd({BoxReply::No, {}});
    // Ends without writing a word, which the asking side decodes as NotStarted (see the "silent"
    // case in the request test).
    if (caption == "silent") _exit(0);
    // Waits on signals forever, so only a kill ends this box; the process-group and watcher tests
    // depend on that.
    if (caption == "hang") {
        for (;;) pause();
    }
    // The reason packs text, buttons and icon number between bars, e.g. "hi|ok|" followed by the
    // icon's integer, so one Failed reply shows all three fields arrived.
    std::string echoed = std::string(request.text) + "|" +
                         (request.buttons == MessageButtons::YesNo ? "yes-no" : "ok") + "|" +
                         std::to_string(static_cast<int>(request.icon));
    answerAndEnd({BoxReply::Failed, echoed});
}

// One whole round trip: a box that cannot be started gives NotStarted with a reason; otherwise it
// waits up to 10000 for the answer, reads it, ends the box without killing it and decodes what was
// written.
BoxAnswer askBox(const BoxRequest& request) {
    BoxProcess box;
    if (!startBoxProcess(request, box)) return {BoxReply::NotStarted, "no process"};
    EXPECT_TRUE(boxAnswerArrives(box, 10000));
    std::string written = readBoxAnswer(box);
    endBoxProcess(box, false);
    return decodeBoxAnswer(written);
}

// Signal 0 only checks that the process exists and may be signalled; an unreaped zombie still
// counts, so a false result also means it was waited for.
bool processExists(pid_t pid) {
    return kill(pid, 0) == 0;
}

// Each answer is written as one letter, and Failed alone carries text after its letter; each case
// is checked both ways.
TEST(LinuxBoxAnswer, IsWrittenAsOneLetterAndAFailuresReason) {
    struct Case {
        BoxAnswer answer;
        const char* written;
    };
    const Case cases[] = {
        {{BoxReply::Yes, {}}, "Y"},
        {{BoxReply::No, {}}, "N"},
        {{BoxReply::Failed, "no display: DISPLAY is not set"}, "Fno display: DISPLAY is not set"},
        {{BoxReply::NotStarted, {}}, "E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeBoxAnswer(c.answer), c.written);
        BoxAnswer read = decodeBoxAnswer(c.written);
        EXPECT_EQ(read.reply, c.answer.reply) << c.written;
        EXPECT_EQ(read.reason, c.answer.reason) << c.written;
    }
    // A box that ended without a word never showed; a letter it never writes is no Yes.
    EXPECT_EQ(decodeBoxAnswer("").reply, BoxReply::NotStarted);
    EXPECT_EQ(decodeBoxAnswer("?").reply, BoxReply::No);
}

TEST(LinuxBoxProcess, TheBoxGetsTheRequestAndItsAnswerComesBack) {
    EXPECT_EQ(askBox({"", "yes", MessageButtons::YesNo, MessageIcon::Question}).reply,
              BoxReply::Yes);
    EXPECT_EQ(askBox({"", "no", MessageButtons::YesNo, MessageIcon::Question}).reply, BoxReply::No);
    EXPECT_EQ(askBox({"", "silent", MessageButtons::Ok, MessageIcon::None}).reply,
              BoxReply::NotStarted);

    // The text must come back exactly as sent, so a newline, quotes and $HOME may not be split,
    // unquoted or expanded on the way to the box.
    BoxAnswer echoed = askBox({"Two lines,\nwith \"quotes\" and $HOME", "echo", MessageButtons::Ok,
                               MessageIcon::Exclamation});
    EXPECT_EQ(echoed.reply, BoxReply::Failed);
    EXPECT_EQ(echoed.reason, "Two lines,\nwith \"quotes\" and $HOME|ok|" +
                                 std::to_string(static_cast<int>(MessageIcon::Exclamation)));
}

TEST(LinuxBoxProcess, RunsInAProcessGroupOfItsOwnThatCanBeEndedAtOnce) {
    BoxProcess box;
    ASSERT_TRUE(startBoxProcess({"", "hang", MessageButtons::Ok, MessageIcon::None}, box));
    const pid_t pid = box.pid;
    EXPECT_FALSE(boxAnswerArrives(box, 100)) << "a box nobody answers";
    // The group is there by the time the box process runs anything of its own.
    for (int tries = 0; tries < 100 && getpgid(pid) != pid; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A group id equal to the pid means the box leads a group of its own.
    EXPECT_EQ(getpgid(pid), pid);
    // It must differ from the test's own group, or ending the box's group would end the test as
    // well.
    EXPECT_NE(getpgid(pid), getpgid(0));
    // True kills the box; the checks below show it was also reaped and its answer descriptor set
    // to -1.
    endBoxProcess(box, true);
    EXPECT_FALSE(processExists(pid)) << "killed and waited for";
    EXPECT_EQ(box.answerFd, -1);
}

// Atomic because the watcher may store into it while the test polls it.
std::atomic<int> answeredBox{0};

void noteAnswered(int number) {
    answeredBox.store(number);
}

TEST(LinuxBoxWatcher, TellsTheAnswerByTheBoxsNumberUnlessStoppedFirst) {
    BoxProcess box;
    ASSERT_TRUE(startBoxProcess({"", "yes", MessageButtons::YesNo, MessageIcon::None}, box));
    BoxWatcher watcher;
    answeredBox.store(0);
    // The 7 is passed back to the callback unchanged, so the test can tell which box answered.
    ASSERT_TRUE(startBoxWatcher(watcher, box, noteAnswered, 7));
    for (int tries = 0; tries < 1000 && answeredBox.load() == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stopBoxWatcher(watcher);
    EXPECT_EQ(answeredBox.load(), 7);
    // The watcher leaves the answer itself unread, so it can still be read and decoded after the
    // watcher stops.
    EXPECT_EQ(decodeBoxAnswer(readBoxAnswer(box)).reply, BoxReply::Yes);
    endBoxProcess(box, false);

    ASSERT_TRUE(startBoxProcess({"", "hang", MessageButtons::Ok, MessageIcon::None}, box));
    answeredBox.store(0);
    ASSERT_TRUE(startBoxWatcher(watcher, box, noteAnswered, 8));
    // Stopped at once; the hanging box never answers, so the callback must never run.
    stopBoxWatcher(watcher);
    EXPECT_EQ(answeredBox.load(), 0) << "stopped before any answer";
    endBoxProcess(box, true);
}

TEST(LinuxBoxStart, AProgramStartedOtherwiseIsNoBox) {
    // Without the variable set, even a valid-looking command line does not start a box.
    unsetenv("ZQ_MESSAGE_BOX_OF");
    char name[] = "program";
    char* arguments[] = {name, nullptr};
    BoxRequest request;
    EXPECT_FALSE(startedAsBox(1, arguments, request));
}

TEST(LinuxBoxStart, ABoxNotStartedByItsParentEndsAtOnce) {
    // After the name come caption, text, buttons and icon, in that order.
    char name[] = "program (message box)", caption[] = "yes", text[] = "", buttons[] = "ok",
         icon[] = "0";
    char* arguments[] = {name, caption, text, buttons, icon, nullptr};
    // Named by another process, or with arguments missing: it ends without showing anything.
    EXPECT_EXIT(
        {
            setenv("ZQ_MESSAGE_BOX_OF", "1", 1);
            BoxRequest request;
            startedAsBox(5, arguments, request);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    // Here the variable names the death test's parent, but an argc of 4 leaves out the icon, so
    // the box must still exit with code 0 instead of reaching _exit(3).
    EXPECT_EXIT(
        {
            setenv("ZQ_MESSAGE_BOX_OF", std::to_string(getppid()).c_str(), 1);
            BoxRequest request;
            startedAsBox(4, arguments, request);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// The same program is both the test runner and the box: a box child is caught before any test
// setup and never returns from answerAsTold.
int main(int argc, char** argv) {
    BoxRequest request;
    if (startedAsBox(argc, argv, request)) answerAsTold(request);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
