#include "app/song_file.h"

#include "music/module_layout.h"
#include "songtext/song_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

// A song text is far smaller than this; a module cannot be larger than MAX_IMAGE_SIZE.
constexpr std::size_t SONG_FILE_LIMIT = 16u << 20;

bool isModuleImage(const std::vector<std::uint8_t>& bytes) {
    using namespace music::layout;
    if (bytes.size() < HEADER_SIZE) return false;
    const char* tag = reinterpret_cast<const char*>(bytes.data()) + TAG_OFFSET;
    return std::memcmp(tag, TAG, TAG_SIZE) == 0 ||
           std::memcmp(tag, REVISION_2_TAG, TAG_SIZE) == 0 ||
           std::memcmp(tag, UNCOUNTED_TABLES_TAG, 4) == 0;
}

} // namespace

bool parseProgramArguments(int argc, char** argv, ProgramOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--song") == 0 && i + 1 < argc && options.songPath == nullptr) {
            options.songPath = argv[++i];
        } else if (std::strcmp(argv[i], "--song") == 0) {
            error = options.songPath ? "--song given twice" : "--song needs a file";
            return false;
        } else {
            error = std::string("unexpected argument '") + argv[i] +
                    "' (the one option is --song FILE)";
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
    if (isModuleImage(bytes)) {
        image = std::move(bytes);
        return true;
    }
    songtext::SongTextError error;
    const std::string text(bytes.begin(), bytes.end());
    if (!songtext::compileSongText(text, image, error)) {
        why = songtext::describeSongTextError(path, error);
        return false;
    }
    return true;
}

} // namespace app
