// What the tools that run the game headless share: the command line (seed, frame count, key
// file and, for tools that write a file, its path) and the key file of timed key events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/key_events.h"

namespace tools {

// A key file's lines are read by the parser recordings use, into the same events.
using KeyEvent = game::KeyEvent;

struct RunOptions {
    std::uint32_t seed = 0;
    std::uint64_t frames = 0;
    const char* keysPath = nullptr;
    const char* outPath = nullptr;
};

// The --keys option and its file as the usage texts describe them.
extern const char* const KEYS_OPTION_USAGE;

// Parses "--seed S --frames N [--keys FILE]", plus a required "--out FILE" when withOutput is
// set. Errors go to stderr as "TOOL: message"; returns false on any of them.
bool parseRunArguments(const char* tool, int argc, char** argv, bool withOutput,
                       RunOptions& options);

// Reads the key file: lines "FRAME KEY STATE", blank lines and '#' comments. On success the
// events are sorted by frame, keeping the file's order within a frame, and 0 is returned. Errors
// name the file (and line) on stderr and give the exit status: 1 for a file that cannot be read
// or is too large to be a key file, 2 for a line that is not a key event.
int readKeyFile(const char* tool, const char* path, std::vector<KeyEvent>& events);

// Checks one line of a key file; a blank or comment line adds nothing. On error, reason says why.
bool parseKeyLine(std::string_view line, std::vector<KeyEvent>& events, std::string& reason);

// Applies the events of the given frame to the key states, from nextEvent on; events must be
// sorted and every earlier frame applied already.
void applyKeyEvents(const std::vector<KeyEvent>& events, std::size_t& nextEvent,
                    std::uint64_t frame, unsigned char keyState[256]);

} // namespace tools
