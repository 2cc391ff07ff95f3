// zq-songc: compiles a song text (docs/song-format.md) into a module image.
#include "songtext/song_text.h"
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/common/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Usage mistakes exit with 2, while failures to read, compile or write the song exit with 1, so
// callers can tell the two apart.
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "Usage: zq-songc SONG.txt -o FILE\n"
    "\n"
    "Compiles the song text SONG.txt (see docs/song-format.md) into the module\n"
    "image FILE. Errors are reported as SONG.txt:LINE:COLUMN: what was expected;\n"
    "when there is an error nothing is written and FILE is left as it was. FILE\n"
    "is replaced whole once the image is complete; a device or a FIFO is written\n"
    "into, and - is standard output.\n"
    "\n"
    "Options:\n"
    "  -o FILE   the module image to write\n"
    "  --help    print this text\n";

// A song text is small: even one that fills every step, pattern and table of a module stays
// far below this.
constexpr std::size_t SONG_TEXT_LIMIT = 16u << 20;

// Compiles the song text named on the command line; returns the exit status.
int compile(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    // This is checked before any argument is validated, so when helpRequested reports a request,
    // the usage is printed even if other arguments would be rejected.
    if (tools::helpRequested(argc, argv, true)) return tools::printUsage("zq-songc", USAGE);
    const tools::OptionRule rules[] = {{"-o", true}};
    const tools::CommandLine line = tools::splitCommandLine(argc, argv, rules);
    for (const tools::GivenOption& option : line.options) {
        // Once output is set, any later known option counts as a second -o, even if it names the
        // same file.
        if (option.known && output) {
            std::fprintf(stderr, "zq-songc: -o given twice\n%s", USAGE);
            return EXIT_USAGE;
        } else if (option.known && option.value) {
            output = option.value;
        } else {
            std::fprintf(stderr, "zq-songc: unexpected argument '%.*s'\n%s",
                         static_cast<int>(option.name.size()), option.name.data(), USAGE);
            return EXIT_USAGE;
        }
    }
    for (const char* operand : line.operands) {
        // An empty operand is never taken as a file name, and a second operand is refused, so
        // exactly one song text is compiled.
        if (operand[0] == '\0' || input) {
            std::fprintf(stderr, "zq-songc: unexpected argument '%s'\n%s", operand, USAGE);
            return EXIT_USAGE;
        }
        input = operand;
    }
    if (!input || !output) {
        // When both are missing, only the missing song text is reported.
        std::fprintf(stderr, "zq-songc: %s\n%s", input ? "missing -o FILE" : "missing SONG.txt",
                     USAGE);
        return EXIT_USAGE;
    }

    std::string text;
    std::string why;
    // The read is capped at SONG_TEXT_LIMIT, which is 16 << 20 = 16,777,216 bytes.
    if (!tools::readFile(input, SONG_TEXT_LIMIT, "a song text", text, why)) {
        std::fprintf(stderr, "zq-songc: %s\n", why.c_str());
        return 1;
    }
    std::vector<std::uint8_t> image;
    songtext::SongTextError error;
    // Compile errors return before writeFile, so the output file is left untouched.
    if (!songtext::compileSongText(text, image, error)) {
        std::fprintf(stderr, "%s\n", songtext::describeSongTextError(input, error).c_str());
        return 1;
    }
    if (!tools::writeFile(output, image.data(), image.size(), {input}, why)) {
        std::fprintf(stderr, "zq-songc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // compile runs to completion first, and its status then passes through closeStandardOutput,
    // whose result becomes the exit status.
    return tools::closeStandardOutput("zq-songc", compile(argc, argv));
}
