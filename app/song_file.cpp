#include "app/song_file.h"

#include "songtext/song_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// A song text is far smaller than this; a module cannot be larger than MAX_IMAGE_SIZE.
constexpr std::size_t SONG_FILE_LIMIT = 16u << 20;

} // namespace

bool parseProgramArguments(int argc, char** argv, ProgramOptions& options, std::string& error) {
    const struct {
        const char* name;
        const char** path;
    } fileOptions[] = {
        {"--song", &options.songPath},
        {"--record", &options.recordPath},
        {"--replay", &options.replayPath},
    };
    for (int i = 1; i < argc; ++i) {
        bool known = false;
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
                    "' (the options are --song FILE, --record FILE and --replay FILE)";
            return false;
        }
    }
    return true;
}

bool readSongFile(const char* path, std::vector<std::uint8_t>& image, std::string& why) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        why = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    while (bytes.size() <= SONG_FILE_LIMIT && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        why = std::string("cannot read ") + path + ": " + std::strerror(readErrno);
        return false;
    }
    if (bytes.size() > SONG_FILE_LIMIT) {
        why = std::string(path) + " is larger than any song";
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return songtext::songFileImage(text, path, image, why);
}

} // namespace app
