#include "audio/music_service.h"

#include "assets/song/song_data.h"
#include "music/module.h"
#include "music/song_player.h"

#include <new>

using namespace platform;

namespace MusicService {

Module* musicModule = nullptr;
SongPlayer* musicPlayer = nullptr;

void start(WindowHandle window) {
    stop();
    musicModule = new (std::nothrow) Module(SONG_IMAGE);
    if (musicModule == nullptr) return;
    if (musicModule->load() == 1) {
        messageBox("No QX module", "ERROR", MessageButtons::Ok, MessageIcon::None);
        delete musicModule;
        musicModule = nullptr;
        return;
    }
    musicPlayer = new (std::nothrow) SongPlayer(musicModule, window, 1);
    if (musicPlayer != nullptr && musicPlayer->start() != 0)
        messageBox("Direct-X error", "ERROR", MessageButtons::Ok, MessageIcon::None);
}

void stop() {
    // The player first: its thread and mixer read the Module until it has stopped.
    if (musicPlayer != nullptr) {
        musicPlayer->stop();
        delete musicPlayer;
        musicPlayer = nullptr;
    }
    if (musicModule != nullptr) {
        delete musicModule;
        musicModule = nullptr;
    }
}

} // namespace MusicService
