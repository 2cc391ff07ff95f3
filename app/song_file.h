// The song a player or a musician hands the game on its command line: a module file, or song
// text compiled on the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The port a network game is hosted on when none is named.
constexpr std::uint16_t DEFAULT_NET_PORT = 27071;
// Frames between a key press and its effect in a network game, when none is named.
constexpr int DEFAULT_NET_DELAY = 2;
constexpr int MAX_NET_DELAY = 8;

struct ProgramOptions {
    const char* songPath = nullptr;   // --song FILE; null for the song inside the program
    const char* recordPath = nullptr; // --record FILE: the run is recorded there
    const char* replayPath = nullptr; // --replay FILE: the run plays that recording first
    // A network game: --host [PORT] waits for the other player, --join ADDRESS[:PORT] joins one.
    bool host = false;
    std::string joinHost; // empty unless joining
    std::uint16_t port = DEFAULT_NET_PORT;
    int delay = DEFAULT_NET_DELAY; // --delay N
};

// The options as the usage line names them.
constexpr const char* PROGRAM_USAGE =
    "usage: zomberquatix [--song FILE] [--record FILE] [--replay FILE]\n"
    "                    [--host [PORT] | --join ADDRESS[:PORT]] [--delay N]";

// Splits "ADDRESS[:PORT]": a name, an IPv4 number, or an IPv6 number alone or in brackets
// ("[::1]:27071"). False with `error` set when the port is no number from 1 to 65535.
bool parseJoinAddress(const std::string& text, std::string& host, std::uint16_t& port,
                      std::string& error);

// Reads the options above, each at most once, in any order. False with `error` set (one line,
// no program name) for anything else.
bool parseProgramArguments(int argc, char** argv, ProgramOptions& options, std::string& error);

// The song file's bytes as a module image: a module file as it is, song text compiled. False
// with `why` set (one line: the file, and where the text goes wrong) when the file cannot be
// read or its text does not compile; the caller then plays no music. The browser build, whose
// page names no song, refuses every file.
bool readSongFile(const char* path, std::vector<std::uint8_t>& image, std::string& why);

} // namespace app
