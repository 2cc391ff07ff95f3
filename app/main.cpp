// The program entry: the system's entry point hands over to the shared program.
#include "app/shell.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    platform::serveAsMessageBoxIfAsked(__argc, __argv);
    // A desktop program has no terminal to complain on: arguments it does not know are ignored.
    app::ProgramOptions options;
    std::string error;
    if (!app::parseProgramArguments(__argc, __argv, options, error)) options = {};
    return app::programMain(options);
}
#elif defined(__EMSCRIPTEN__)
#include "app/recorded_run.h"

#include <emscripten.h>

// The page's Save recording, between two frames: the run so far into /recording-so-far.zqr,
// which the page reads and hands the player. 0 saved, 1 before the run has begun, 2 the run is
// not recorded, 3 failed (said on stderr).
extern "C" EMSCRIPTEN_KEEPALIVE int zq_save_recording_so_far() {
    std::string why;
    switch (app::saveProgramRecordingSoFar("/recording-so-far.zqr", why)) {
    case app::SavedSoFar::Saved:
        return 0;
    case app::SavedSoFar::NoRunYet:
        return 1;
    case app::SavedSoFar::NotRecorded:
        return 2;
    case app::SavedSoFar::Failed:
        break;
    }
    std::fprintf(stderr, "zomberquatix: %s\n", why.c_str());
    return 3;
}

int main(int argc, char** argv) {
    platform::serveAsMessageBoxIfAsked(argc, argv);
    // A page has no command line to complain on: what it does not know is ignored.
    app::ProgramOptions options;
    std::string error;
    if (!app::parseProgramArguments(argc, argv, options, error)) options = {};
    // The program's end is the page's to show; ending here also ends the program's threads.
    emscripten_force_exit(app::programMain(options));
    return 0;
}
#else
int main(int argc, char** argv) {
    // First of all: this process may have been started to be one of the game's message boxes.
    platform::serveAsMessageBoxIfAsked(argc, argv);
    app::ProgramOptions options;
    std::string error;
    if (!app::parseProgramArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "zomberquatix: %s\n%s\n", error.c_str(), app::PROGRAM_USAGE);
        return 2;
    }
    return app::programMain(options);
}
#endif
