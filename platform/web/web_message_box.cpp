// Message boxes as a dialog on the page. The program waits for the answer as the desktop's modal
// box makes it wait, by yielding to the browser until a button is chosen.
#include "platform/platform.h"
#include "platform/web/web_shared.h"

#include <emscripten.h>

namespace platform {

namespace {

// The page's answers, in the order of MessageAnswer.
EM_ASYNC_JS(int, askOnPage,
            (const char* text, const char* caption, int yesNo, int icon, int asksFullscreen), {
                return await Module.zq.ask(UTF8ToString(text), UTF8ToString(caption), yesNo != 0,
                                           icon, asksFullscreen != 0);
            });

EM_JS(void, sayLineOnPage, (const char* line), { Module.zq.say(UTF8ToString(line)); });

} // namespace

// The page's dialogs belong to the program's own page.
void serveAsMessageBoxIfAsked(int, char**) {}

MessageAnswer messageBox(const char* text, const char* caption, MessageButtons buttons,
                         MessageIcon icon) {
    bool yesNo = buttons == MessageButtons::YesNo;
    // The one question whose Yes leads to a full-screen switch. A browser grants full screen only
    // inside the key press or click that asks for it, so the dialog asks there, and
    // changeDisplaySettings later reports what the browser said.
    bool asksFullscreen = yesNo && icon == MessageIcon::Question;
    int answer = askOnPage(text != nullptr ? text : "", caption != nullptr ? caption : "",
                           yesNo ? 1 : 0, static_cast<int>(icon), asksFullscreen ? 1 : 0);
    switch (answer) {
    case 1:
        return MessageAnswer::Ok;
    case 2:
        return MessageAnswer::Yes;
    case 3:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Failed;
    }
}

void web::sayOnPage(const char* line) {
    sayLineOnPage(line);
}

} // namespace platform
