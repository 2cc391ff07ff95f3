// Message boxes drawn by SDL. Each box is shown by a process of its own (the program started
// again as the box, see platform/linux/linux_box_process.h) while the program waits for the
// answer. Meanwhile this thread keeps handing the game window its messages, as a desktop message
// box's own message loop does, so frames go on behind the box. A quit that arrives meanwhile (F12,
// the window's close request, a termination signal) ends the box at once and is kept for the main
// loop.
#include "platform/linux/linux_box_process.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <thread>

namespace platform {
namespace {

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

// Boxes are shown by a process of their own only in a program that can become one: it took the
// step of serveAsMessageBoxIfAsked at its start. Any other program, started again, would run as
// itself rather than as a box.
bool programCanBeABox = false;

// Waits for the box's answer, serving the game window if there is one. Returns false when a quit
// ended the wait first; the box is then gone.
bool waitForAnswer(linux_os::BoxProcess& box, std::string& answer, bool& quitAsked,
                   SDL_Event& quitEvent) {
    bool answered = false;
    if (sdl::gameWindowReceivesMessages()) {
        // A watcher turns the box's answer into an event, so one wait covers both.
        int number = ++lastBoxNumber;
        linux_os::BoxWatcher watcher;
        if (!linux_os::startBoxWatcher(watcher, box, sdl::pushBoxAnswered, number)) {
            linux_os::endBoxProcess(box, true);
            return false;
        }
        answered = serveGameWindowUntilAnswered(number, quitEvent);
        quitAsked = !answered;
        linux_os::stopBoxWatcher(watcher);
    } else {
        // No window, so no event queue to serve: only a signal can end the wait early.
        while (!sdl::quitSignalPending()) {
            if (linux_os::boxAnswerArrives(box, 20)) {
                answered = true;
                break;
            }
        }
    }
    if (answered) {
        // The box writes its answer in one go and ends, so the rest follows at once.
        answer = linux_os::readBoxAnswer(box);
        linux_os::endBoxProcess(box, false);
        return true;
    }
    linux_os::endBoxProcess(box, true);
    return false;
}

void reportBoxFailure(const char* text, const char* caption, const char* reason) {
    sdl::reportReason(reason);
    // The user would learn nothing at all otherwise: the box's own words go to the terminal too.
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

} // namespace

void serveAsMessageBoxIfAsked(int argc, char** argv) {
    linux_os::BoxRequest request;
    if (!linux_os::startedAsBox(argc, argv, request)) {
        programCanBeABox = true;
        return;
    }
    BoxContent box;
    describeBox(box, request.text, request.caption, request.buttons, request.icon);
    int pressed = -1;
    linux_os::BoxAnswer answer;
    if (SDL_ShowMessageBox(&box.data, &pressed) != 0)
        answer = {linux_os::BoxReply::Failed, sdl::describeVideoFailure()};
    else
        answer.reply = pressed == 1 ? linux_os::BoxReply::Yes : linux_os::BoxReply::No;
    linux_os::answerAndEnd(answer);
}

MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon) {
    sdl::catchQuitSignals();
    // A quit already asked for ends any box before it shows.
    if (sdl::quitSignalPending()) return answerWhenEnded(buttons);

    bool quitAsked = false;
    SDL_Event quitEvent;
    SDL_zero(quitEvent);
    MessageAnswer result;
    linux_os::BoxProcess process;
    std::string written;
    bool started =
        programCanBeABox && linux_os::startBoxProcess({text, caption, buttons, icon}, process);
    bool endedByQuit = started && !waitForAnswer(process, written, quitAsked, quitEvent);
    linux_os::BoxAnswer answer = linux_os::decodeBoxAnswer(written);
    if (endedByQuit) {
        result = answerWhenEnded(buttons);
    } else if (answer.reply == linux_os::BoxReply::Failed) {
        reportBoxFailure(text, caption, answer.reason.c_str());
        result = MessageAnswer::Failed;
    } else if (answer.reply != linux_os::BoxReply::NotStarted) {
        result = answerTo(buttons, answer.reply == linux_os::BoxReply::Yes);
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
