// The browser build names no song: its page starts the program with the recording options only,
// and nothing else reaches the program's files. So it plays its own song and leaves the song
// text compiler out, which is 15 KB less to download.
#include "app/song_file.h"

namespace app {

bool readSongFile(const char* path, std::vector<std::uint8_t>& image, std::string& why) {
    image.clear();
    why = std::string(path) + ": in the browser, the game plays its own song";
    return false;
}

} // namespace app
