// For the Linux desktop backend only: a message box in a process of its own. The program starts
// itself again (execve of /proc/self/exe) as the box, a fresh image that holds none of the game's
// connections, in a process group of its own that dies with the game however the game ends. The
// box writes its answer into a pipe and ends. Drawing the box is the backend's; this is the
// process handling on both sides.
#pragma once

#include "platform/platform.h"

#include <string>
#include <sys/types.h>
#include <thread>

namespace platform::linux_os {

// What a box shows.
struct BoxRequest {
    const char* text = "";
    const char* caption = "";
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

// What a box answered. NotStarted: the box never showed (the image could not be started, or it
// ended without a word), so the program shows the box itself.
enum class BoxReply { Yes, No, Failed, NotStarted };
struct BoxAnswer {
    BoxReply reply = BoxReply::NotStarted;
    std::string reason; // why showing it failed
};

// The answer as the box writes it and the program reads it: one letter, then for a failure the
// reason.
std::string encodeBoxAnswer(const BoxAnswer& answer);
BoxAnswer decodeBoxAnswer(const std::string& written);

// The program's side.

struct BoxProcess {
    pid_t pid = -1;
    int answerFd = -1;
};

// Starts this program again as a box showing the request. False when no process could be made.
bool startBoxProcess(const BoxRequest& request, BoxProcess& box);
// Whether the box's answer (or its end) arrives within the time.
bool boxAnswerArrives(const BoxProcess& box, int milliseconds);
// Everything the box has written, up to its end.
std::string readBoxAnswer(const BoxProcess& box);
// Waits for the box process to end, killing it and its group first when asked, and closes the
// answer pipe.
void endBoxProcess(BoxProcess& box, bool kill);

// A thread that waits for the box's answer and then calls answered(number), unless it is
// stopped first; so a caller that waits for other things too can wait for the answer with them.
struct BoxWatcher {
    std::thread thread;
    int stopPipe[2] = {-1, -1};
};
bool startBoxWatcher(BoxWatcher& watcher, const BoxProcess& box, void (*answered)(int number),
                     int number);
void stopBoxWatcher(BoxWatcher& watcher);

// The box's side.

// Whether this process was started as a box by its parent. If so, fills the request from the
// arguments and readies the process to die with its group; the caller shows the box and ends with
// answerAndEnd. A box started by another process, or with the wrong arguments, ends here.
bool startedAsBox(int argc, char** argv, BoxRequest& request);
[[noreturn]] void answerAndEnd(const BoxAnswer& answer);

} // namespace platform::linux_os
