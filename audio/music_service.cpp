#include "audio/music_service.h"

#include "assets/song/song_data.h"
#include "audio/music_thread.h"
#include "music/module.h"

#include <new>

namespace audio::MusicService {

using namespace platform;

music::Module* musicModule = nullptr;
MusicThread* musicPlayer = nullptr;

void start(WindowHandle window) {
    stop();
    musicModule = new (std::nothrow) music::Module(SONG_IMAGE);
    if (musicModule == nullptr) return;
    if (musicModule->load() == 1) {
        messageBox("No QX module", "ERROR", MessageButtons::Ok, MessageIcon::None);
        delete musicModule;
        musicModule = nullptr;
        return;
    }
    musicPlayer = new (std::nothrow) MusicThread(*musicModule, window, 1);
    if (musicPlayer != nullptr && musicPlayer->start() != 0)
        messageBox("Direct-X error", "ERROR", MessageButtons::Ok, MessageIcon::None);
}

void stop() {
    // The thread first: it reads the Module until it has stopped.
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

} // namespace audio::MusicService
