// Reading the song named on the command line, a module file or song text compiled on the spot.
#include "app/song_file.h"
#include "app/whole_file.h"

#include "songtext/song_text.h"

namespace app {

namespace {

// A song text is far smaller than this; a module cannot be larger than MAX_IMAGE_SIZE.
constexpr std::size_t SONG_FILE_LIMIT = 16u << 20;

} // namespace

bool readSongFile(const char* path, std::vector<std::uint8_t>& image, std::string& why) {
    std::string text;
    if (!readWholeFile(path, SONG_FILE_LIMIT, "song", text, why)) return false;
    return songtext::songFileImage(text, path, image, why);
}

} // namespace app
