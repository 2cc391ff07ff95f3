// Message boxes. Each box is shown by a process of its own: the program starts itself again as a
// box (a fresh image that holds none of the game's connections) and waits for the answer. Meanwhile
// this thread keeps handing the game window its messages, as a desktop message box's own message
// loop does, so frames go on behind the box. A quit that arrives meanwhile (F12, the window's close
// request, a termination signal) ends the box at once and is kept for the main loop. The box
// process lives in a process group of its own, which dies with the game however the game ends.
#include "platform/platform.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// The variable that makes a started image a box, holding the process number of its game.
constexpr const char* BOX_VARIABLE = "ZQ_MESSAGE_BOX_OF";
// The box writes its answer to this descriptor: one letter, then for a failure the reason.
constexpr int BOX_ANSWER_FD = 3;
constexpr char ANSWER_YES = 'Y';
constexpr char ANSWER_NO = 'N';
constexpr char ANSWER_FAILED = 'F';
constexpr char ANSWER_NOT_STARTED = 'E';

struct BoxContent {
    SDL_MessageBoxButtonData buttons[2];
    SDL_MessageBoxData data;
};

SDL_MessageBoxFlags boxFlags(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return static_cast<SDL_MessageBoxFlags>(0);
    case MessageIcon::Stop:
        return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Exclamation:
        return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Question:
    case MessageIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

// Return answers the default button (Yes, OK); Escape answers No, or OK in a box without No.
void describeBox(BoxContent& box, const char* text, const char* caption, MessageButtons buttons,
                 MessageIcon icon) {
    SDL_zero(box);
    int count;
    if (buttons == MessageButtons::YesNo) {
        box.buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"};
        box.buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"};
        count = 2;
    } else {
        box.buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                              SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          1, "OK"};
        count = 1;
    }
    box.data.flags = boxFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.data.title = caption;
    box.data.message = text;
    box.data.numbuttons = count;
    box.data.buttons = box.buttons;
}

// What a box answered: OK for a box without a question, else Yes or No.
MessageAnswer answerTo(MessageButtons buttons, bool defaultButton) {
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return defaultButton ? MessageAnswer::Yes : MessageAnswer::No;
}

// The answer a box gives when a quit ends it before the user does: No for a question (as
// Escape), OK otherwise.
MessageAnswer answerWhenEnded(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

// Each box has a number, so an answer event left over from an earlier box is not taken for this
// box's.
int lastBoxNumber = 0;

// Hands the game window its messages until the box answers (true) or a quit message arrives
// (false, with the message kept in quitEvent). It never waits with a time limit: SDL 2 can leave
// its wake-up pointed at the window after such a wait, and a later wake-up may then reach the
// window after it is gone.
bool serveGameWindowUntilAnswered(int box, SDL_Event& quitEvent) {
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) return true;
        if (sdl::isBoxAnsweredEvent(event, box)) return true;
        if (sdl::isQuitEvent(event)) {
            quitEvent = event;
            return false;
        }
        Message message;
        if (sdl::translateEvent(event, message)) dispatchMessage(message);
    }
}

// The box shown by a thread of this process, for when no box process can be started. A quit
// meanwhile is kept, but this box can only end by its answer.
int showBoxInProcess(const SDL_MessageBoxData& data, int& pressed, bool& quitAsked,
                     SDL_Event& quitEvent) {
    if (!sdl::gameWindowReceivesMessages()) return SDL_ShowMessageBox(&data, &pressed);
    int box = ++lastBoxNumber;
    int result = -1;
    std::thread shown([&] {
        result = SDL_ShowMessageBox(&data, &pressed);
        sdl::pushBoxAnswered(box);
    });
    SDL_Event event;
    while (!serveGameWindowUntilAnswered(box, event)) {
        if (!quitAsked) quitEvent = event;
        quitAsked = true;
    }
    shown.join();
    return result;
}

struct BoxProcess {
    pid_t pid = -1;
    int answerFd = -1;
};

// Starts this program again as a box. False when no process could be made.
bool startBoxProcess(const char* text, const char* caption, MessageButtons buttons,
                     MessageIcon icon, BoxProcess& box) {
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
    std::string buttonsArgument = buttons == MessageButtons::YesNo ? "yes-no" : "ok";
    std::string iconArgument = std::to_string(static_cast<int>(icon));
    std::string name = std::string(program_invocation_short_name) + " (message box)";
    char* arguments[] = {name.data(),
                         const_cast<char*>(caption),
                         const_cast<char*>(text),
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
        // The box ends with the game, even when the game is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (answerPipe[1] == BOX_ANSWER_FD)
            fcntl(BOX_ANSWER_FD, F_SETFD, 0);
        else if (dup2(answerPipe[1], BOX_ANSWER_FD) < 0)
            _exit(127);
        // Nothing of the game's stays open in the box, its display connection least of all.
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

void endBoxProcess(BoxProcess& box, bool kill) {
    if (kill) {
        ::kill(-box.pid, SIGKILL);
        ::kill(box.pid, SIGKILL);
    }
    while (waitpid(box.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(box.answerFd);
}

// Reads what the box has written, up to its end.
void readAnswer(int fd, std::string& answer) {
    char chunk[256];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0)
            answer.append(chunk, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return;
    }
}

// Waits for the box's answer, serving the game window if there is one. Returns false when a quit
// ended the wait first; the box is then gone.
bool waitForAnswer(BoxProcess& box, std::string& answer, bool& quitAsked, SDL_Event& quitEvent) {
    bool answered = false;
    if (sdl::gameWindowReceivesMessages()) {
        // A watcher turns the box's answer into an event, so one wait covers both.
        int cancelPipe[2];
        if (pipe2(cancelPipe, O_CLOEXEC) != 0) {
            endBoxProcess(box, true);
            return false;
        }
        int number = ++lastBoxNumber;
        int answerFd = box.answerFd;
        int cancelFd = cancelPipe[0];
        std::thread watcher([answerFd, cancelFd, number] {
            pollfd waiting[2] = {{answerFd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
            while (poll(waiting, 2, -1) < 0 && errno == EINTR) {
            }
            if (waiting[1].revents == 0) sdl::pushBoxAnswered(number);
        });
        answered = serveGameWindowUntilAnswered(number, quitEvent);
        quitAsked = !answered;
        char stop = 1;
        ssize_t written = write(cancelPipe[1], &stop, 1);
        (void)written;
        watcher.join();
        close(cancelPipe[0]);
        close(cancelPipe[1]);
    } else {
        // No window, so no event queue to serve: only a signal can end the wait early.
        while (!sdl::quitSignalPending()) {
            pollfd waiting = {box.answerFd, POLLIN, 0};
            if (poll(&waiting, 1, 20) > 0) {
                answered = true;
                break;
            }
        }
    }
    if (answered) {
        // The box writes its answer in one go and ends, so the rest follows at once.
        readAnswer(box.answerFd, answer);
        endBoxProcess(box, false);
        return true;
    }
    endBoxProcess(box, true);
    return false;
}

void reportBoxFailure(const char* text, const char* caption, const char* reason) {
    sdl::reportReason(reason);
    // The user would learn nothing at all otherwise: the box's own words go to the terminal too.
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

// The started image: show the box, write the answer, end.
__attribute__((constructor)) void runAsMessageBox(int argc, char** argv, char**) {
    const char* parent = std::getenv(BOX_VARIABLE);
    if (parent == nullptr) return;
    // The game's death arrives as SIGTERM: end this process and the box's own helpers with it.
    std::signal(SIGTERM, [](int) { kill(0, SIGKILL); });
    if (std::to_string(getppid()) != parent || argc != 5) _exit(0);
    BoxContent box;
    describeBox(box, argv[2], argv[1],
                std::strcmp(argv[3], "yes-no") == 0 ? MessageButtons::YesNo : MessageButtons::Ok,
                static_cast<MessageIcon>(std::atoi(argv[4])));
    int pressed = -1;
    std::string answer;
    if (SDL_ShowMessageBox(&box.data, &pressed) != 0)
        answer = std::string(1, ANSWER_FAILED) + sdl::describeVideoFailure();
    else
        answer = pressed == 1 ? ANSWER_YES : ANSWER_NO;
    ssize_t written = write(BOX_ANSWER_FD, answer.data(), answer.size());
    (void)written;
    _exit(0);
}

} // namespace

MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon) {
    sdl::catchQuitSignals();
    // A quit already asked for ends any box before it shows.
    if (sdl::quitSignalPending()) return answerWhenEnded(buttons);

    bool quitAsked = false;
    SDL_Event quitEvent;
    SDL_zero(quitEvent);
    MessageAnswer result;
    BoxProcess process;
    std::string answer;
    bool started = startBoxProcess(text, caption, buttons, icon, process);
    if (started && !waitForAnswer(process, answer, quitAsked, quitEvent)) {
        result = answerWhenEnded(buttons);
    } else if (started && !answer.empty() && answer[0] != ANSWER_NOT_STARTED) {
        if (answer[0] == ANSWER_FAILED) {
            reportBoxFailure(text, caption, answer.c_str() + 1);
            result = MessageAnswer::Failed;
        } else {
            result = answerTo(buttons, answer[0] == ANSWER_YES);
        }
    } else {
        // No box process: show the box from this process instead.
        BoxContent box;
        describeBox(box, text, caption, buttons, icon);
        int pressed = -1;
        if (showBoxInProcess(box.data, pressed, quitAsked, quitEvent) != 0) {
            reportBoxFailure(text, caption, sdl::describeVideoFailure());
            result = MessageAnswer::Failed;
        } else {
            result = answerTo(buttons, pressed == 1);
        }
    }
    if (quitAsked) SDL_PushEvent(&quitEvent); // the main loop ends on it
    return result;
}

} // namespace platform
