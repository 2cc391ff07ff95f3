// The program entry: the system's entry point hands over to the shared program.
#include "app/shell.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // A desktop program has no terminal to complain on: arguments it does not know are ignored.
    app::ProgramOptions options;
    std::string error;
    if (!app::parseProgramArguments(__argc, __argv, options, error)) options = {};
    return app::programMain(options);
}
#else
int main(int argc, char** argv) {
    app::ProgramOptions options;
    std::string error;
    if (!app::parseProgramArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "zomberquatix: %s\nusage: zomberquatix [--song FILE]\n",
                     error.c_str());
        return 2;
    }
    return app::programMain(options);
}
#endif
