// zq-songc: compiles a song text (docs/song-format.md) into a module image.
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/songtext/song_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "usage: zq-songc SONG.txt -o FILE\n"
    "\n"
    "Compiles the song text SONG.txt (see docs/song-format.md) into the module\n"
    "image FILE. Errors are reported as SONG.txt:LINE:COLUMN: what was expected;\n"
    "when there is an error nothing is written and FILE is left as it was.\n"
    "\n"
    "  -o FILE   the module image to write\n"
    "  --help    print this text\n";

// Writes beside the target first and renames it into place, so that a failed write never
// leaves a partial image under the target's name.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    const int saved = errno;
    std::remove(temporary.c_str());
    errno = saved;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    if (tools::helpRequested(argc, argv, true)) return tools::printUsage(USAGE);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && !output) {
            output = argv[++i];
        } else if (argv[i][0] != '-' && argv[i][0] != '\0' && !input) {
            input = argv[i];
        } else {
            std::fprintf(stderr, "zq-songc: unexpected argument '%s'\n%s", argv[i], USAGE);
            return EXIT_USAGE;
        }
    }
    if (!input || !output) {
        std::fprintf(stderr, "zq-songc: %s\n%s", input ? "missing -o FILE" : "missing SONG.txt",
                     USAGE);
        return EXIT_USAGE;
    }

    std::string text;
    if (!tools::readFile(input, text)) {
        std::fprintf(stderr, "zq-songc: cannot read %s: %s\n", input, std::strerror(errno));
        return 1;
    }
    std::vector<std::uint8_t> image;
    songtext::SongTextError error;
    if (!songtext::compileSongText(text, image, error)) {
        std::fprintf(stderr, "%s\n", songtext::describeSongTextError(input, error).c_str());
        return 1;
    }
    if (!writeFile(output, image)) {
        std::fprintf(stderr, "zq-songc: cannot write %s: %s\n", output, std::strerror(errno));
        return 1;
    }
    return 0;
}
