/*
 * Turns the command line into ProgramOptions. parseProgramArguments walks argv once and takes each
 * option's value by advancing the index past it. --host and --join share one branch and pass their
 * text to parsePort or parseJoinAddress, --delay is checked on its own, and the three file options
 * go through one table of pointers into the options. Checks that tie options together wait until
 * the loop ends, so the order on the line does not matter.
 */
#include "app/song_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// At most five characters, all digits, reach std::stol, so it cannot throw. The range check then
// refuses "0" or "70000". On failure `port` is left untouched.
bool parsePort(const std::string& text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::stol(text);
    if (value < 1 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// The text in quotes, followed by what is wrong with it. (Built by appending: GCC 12 at -O3
// warns falsely about a literal added to a string.)
std::string quotedError(const std::string& text, const char* what) {
    std::string error(1, '\'');
    error += text;
    error += '\'';
    error += what;
    return error;
}

// True only for a non-empty run of digits: "27071" passes, "" and "-1" do not.
bool isDigits(const char* text) {
    return *text != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
}

} // namespace

bool parseJoinAddress(const std::string& text, std::string& host, std::uint16_t& port,
                      std::string& error) {
    // Set first, so an address without a port gives the default.
    port = DEFAULT_NET_PORT;
    std::string portText;
    bool portGiven = false;
    // Bracketed IPv6: for "[::1]:9000", close is 4, the host is "::1" and the port text is "9000".
    // Empty brackets, a missing ']' or anything but ':' right after it is refused. "[::1]:" leaves
    // an empty port text, which parsePort refuses.
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close == 1 ||
            (close + 1 < text.size() && text[close + 1] != ':')) {
            error =
                quotedError(text, " is no address: an IPv6 number goes in brackets, [::1]:27071");
            return false;
        }
        host = text.substr(1, close - 1);
        portGiven = close + 1 < text.size();
        if (portGiven) portText = text.substr(close + 2);
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        portGiven = true;
        portText = text.substr(colon + 1);
    } else {
        // No colon, or an IPv6 number without brackets, which then has no port.
        host = text;
    }
    if (host.empty()) {
        error = quotedError(text, " names no machine");
        return false;
    }
    if (portGiven && !parsePort(portText, port)) {
        error = quotedError(text, ": the port must be a number from 1 to 65535");
        return false;
    }
    return true;
}

bool parseProgramArguments(int argc, char** argv, ProgramOptions& options, std::string& error) {
    bool joining = false, delayGiven = false;
    const struct {
        const char* name;
        const char** path;
    } fileOptions[] = {
        {"--song", &options.songPath},
        {"--record", &options.recordPath},
        {"--replay", &options.replayPath},
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--host") == 0 || std::strcmp(argv[i], "--join") == 0) {
            const bool host = argv[i][2] == 'h';
            // One flag for each, so a second --host, a second --join, or both together are
            // refused.
            if (options.host || joining) {
                error = "--host or --join given twice";
                return false;
            }
            if (host) {
                options.host = true;
                // The port is optional: a number after --host is taken as one.
                if (i + 1 < argc && isDigits(argv[i + 1]) && !parsePort(argv[++i], options.port)) {
                    error = std::string("--host: the port must be a number from 1 to 65535");
                    return false;
                }
                continue;
            }
            if (i + 1 >= argc) {
                error = "--join needs an address";
                return false;
            }
            joining = true;
            if (!parseJoinAddress(argv[++i], options.joinHost, options.port, error)) return false;
            continue;
        }
        if (std::strcmp(argv[i], "--delay") == 0) {
            if (delayGiven) {
                error = "--delay given twice";
                return false;
            }
            delayGiven = true;
            // Only one digit is taken, no more than MAX_NET_DELAY. With a limit of 8, "9" fails on
            // its value and "10" on its length before atoi runs.
            if (i + 1 >= argc || !isDigits(argv[i + 1]) || std::strlen(argv[i + 1]) > 1 ||
                std::atoi(argv[i + 1]) > MAX_NET_DELAY) {
                error =
                    "--delay needs a number of frames from 0 to " + std::to_string(MAX_NET_DELAY);
                return false;
            }
            options.delay = std::atoi(argv[++i]);
            continue;
        }
        bool known = false;
        // A name that matches writes through its pointer into the options. A field still null
        // means the option has not been given yet.
        for (const auto& option : fileOptions) {
            if (std::strcmp(argv[i], option.name) != 0) continue;
            known = true;
            if (*option.path != nullptr) {
                error = std::string(option.name) + " given twice";
                return false;
            }
            if (i + 1 >= argc) {
                error = std::string(option.name) + " needs a file";
                return false;
            }
            *option.path = argv[++i];
        }
        if (!known) {
            error = std::string("unexpected argument '") + argv[i] +
                    "' (the options are --song, --record, --replay, --host, --join and --delay)";
            return false;
        }
    }
    // Checked after the loop, so "--delay 3 --host" is accepted just like "--host --delay 3".
    if (delayGiven && !options.host && !joining) {
        error = "--delay is for a network game (--host or --join)";
        return false;
    }
    if ((options.host || joining) && options.replayPath != nullptr) {
        error = "a network game cannot replay a recording";
        return false;
    }
    return true;
}

} // namespace app
