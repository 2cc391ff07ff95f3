#include "platform/linux/linux_box_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::linux_os {
namespace {

// The variable that makes a started image a box, holding the process number of its program.
constexpr const char* BOX_VARIABLE = "ZQ_MESSAGE_BOX_OF";
// The box writes its answer to this descriptor.
constexpr int BOX_ANSWER_FD = 3;
constexpr char ANSWER_YES = 'Y';
constexpr char ANSWER_NO = 'N';
constexpr char ANSWER_FAILED = 'F';
constexpr char ANSWER_NOT_STARTED = 'E';
// The arguments a box is started with: its name, caption, text, buttons and icon.
constexpr int BOX_ARGUMENTS = 5;

} // namespace

std::string encodeBoxAnswer(const BoxAnswer& answer) {
    switch (answer.reply) {
    case BoxReply::Yes:
        return std::string(1, ANSWER_YES);
    case BoxReply::No:
        return std::string(1, ANSWER_NO);
    case BoxReply::Failed:
        return std::string(1, ANSWER_FAILED) + answer.reason;
    case BoxReply::NotStarted:
        break;
    }
    return std::string(1, ANSWER_NOT_STARTED);
}

BoxAnswer decodeBoxAnswer(const std::string& written) {
    if (written.empty() || written[0] == ANSWER_NOT_STARTED) return {BoxReply::NotStarted, {}};
    if (written[0] == ANSWER_FAILED) return {BoxReply::Failed, written.substr(1)};
    // Anything but a plain Yes is taken as No, as Escape would answer.
    return {written[0] == ANSWER_YES ? BoxReply::Yes : BoxReply::No, {}};
}

bool startBoxProcess(const BoxRequest& request, BoxProcess& box) {
    // Everything the new process needs is made before it exists: after fork only
    // async-signal-safe calls are allowed.
    std::string parentVariable = std::string(BOX_VARIABLE) + "=" + std::to_string(getpid());
    std::vector<char*> environment;
    std::size_t prefixLength = std::strlen(BOX_VARIABLE) + 1;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, parentVariable.c_str(), prefixLength) != 0)
            environment.push_back(*entry);
    }
    environment.push_back(parentVariable.data());
    environment.push_back(nullptr);
    std::string buttonsArgument = request.buttons == MessageButtons::YesNo ? "yes-no" : "ok";
    std::string iconArgument = std::to_string(static_cast<int>(request.icon));
    std::string name = std::string(program_invocation_short_name) + " (message box)";
    char* arguments[BOX_ARGUMENTS + 1] = {name.data(),
                                          const_cast<char*>(request.caption),
                                          const_cast<char*>(request.text),
                                          buttonsArgument.data(),
                                          iconArgument.data(),
                                          nullptr};

    int answerPipe[2];
    if (pipe2(answerPipe, O_CLOEXEC) != 0) return false;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(answerPipe[0]);
        close(answerPipe[1]);
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // The box ends with the program, even when the program is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (answerPipe[1] == BOX_ANSWER_FD)
            fcntl(BOX_ANSWER_FD, F_SETFD, 0);
        else if (dup2(answerPipe[1], BOX_ANSWER_FD) < 0)
            _exit(127);
        // Nothing of the program's stays open in the box, its display connection least of all.
        close_range(BOX_ANSWER_FD + 1, ~0U, 0);
        execve("/proc/self/exe", arguments, environment.data());
        char notStarted = ANSWER_NOT_STARTED;
        ssize_t written = write(BOX_ANSWER_FD, &notStarted, 1);
        (void)written;
        _exit(127);
    }
    setpgid(pid, pid); // also here, so the group exists whichever process runs first
    close(answerPipe[1]);
    box.pid = pid;
    box.answerFd = answerPipe[0];
    return true;
}

bool boxAnswerArrives(const BoxProcess& box, int milliseconds) {
    pollfd waiting = {box.answerFd, POLLIN, 0};
    return poll(&waiting, 1, milliseconds) > 0;
}

std::string readBoxAnswer(const BoxProcess& box) {
    std::string answer;
    char chunk[256];
    for (;;) {
        ssize_t got = read(box.answerFd, chunk, sizeof chunk);
        if (got > 0)
            answer.append(chunk, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return answer;
    }
}

void endBoxProcess(BoxProcess& box, bool kill) {
    if (kill) {
        ::kill(-box.pid, SIGKILL);
        ::kill(box.pid, SIGKILL);
    }
    while (waitpid(box.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(box.answerFd);
    box = BoxProcess{};
}

bool startBoxWatcher(BoxWatcher& watcher, const BoxProcess& box, void (*answered)(int number),
                     int number) {
    if (pipe2(watcher.stopPipe, O_CLOEXEC) != 0) return false;
    int answerFd = box.answerFd;
    int stopFd = watcher.stopPipe[0];
    watcher.thread = std::thread([answerFd, stopFd, answered, number] {
        pollfd waiting[2] = {{answerFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        while (poll(waiting, 2, -1) < 0 && errno == EINTR) {
        }
        if (waiting[1].revents == 0) answered(number);
    });
    return true;
}

void stopBoxWatcher(BoxWatcher& watcher) {
    char stop = 1;
    ssize_t written = write(watcher.stopPipe[1], &stop, 1);
    (void)written;
    watcher.thread.join();
    close(watcher.stopPipe[0]);
    close(watcher.stopPipe[1]);
    watcher.stopPipe[0] = watcher.stopPipe[1] = -1;
}

bool startedAsBox(int argc, char** argv, BoxRequest& request) {
    const char* parent = std::getenv(BOX_VARIABLE);
    if (parent == nullptr) return false;
    // The program's death arrives as SIGTERM: end this process and the box's own helpers with it.
    std::signal(SIGTERM, [](int) { kill(0, SIGKILL); });
    if (std::to_string(getppid()) != parent || argc != BOX_ARGUMENTS) _exit(0);
    request.caption = argv[1];
    request.text = argv[2];
    request.buttons =
        std::strcmp(argv[3], "yes-no") == 0 ? MessageButtons::YesNo : MessageButtons::Ok;
    request.icon = static_cast<MessageIcon>(std::atoi(argv[4]));
    return true;
}

void answerAndEnd(const BoxAnswer& answer) {
    std::string written = encodeBoxAnswer(answer);
    ssize_t done = write(BOX_ANSWER_FD, written.data(), written.size());
    (void)done;
    _exit(0);
}

} // namespace platform::linux_os
