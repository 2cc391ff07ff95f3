// The song a player or a musician hands the game on its command line: a module file, or song
// text compiled on the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct ProgramOptions {
    const char* songPath = nullptr;   // --song FILE; null for the song inside the program
    const char* recordPath = nullptr; // --record FILE: the run is recorded there
    const char* replayPath = nullptr; // --replay FILE: the run plays that recording first
};

// The options as the usage line names them.
constexpr const char* PROGRAM_USAGE =
    "usage: zomberquatix [--song FILE] [--record FILE] [--replay FILE]";

// Reads "--song FILE", "--record FILE" and "--replay FILE", each at most once, in any order.
// False with `error` set (one line, no program name) for anything else.
bool parseProgramArguments(int argc, char** argv, ProgramOptions& options, std::string& error);

// The song file's bytes as a module image: a module file as it is, song text compiled. False
// with `why` set (one line: the file, and where the text goes wrong) when the file cannot be
// read or its text does not compile; the caller then plays no music.
bool readSongFile(const char* path, std::vector<std::uint8_t>& image, std::string& why);

} // namespace app
