/*
 * Holds the one song the game plays. start() ends any earlier song, keeps an outside image alive
 * in a file-level vector, builds the Module over it or the embedded image, then makes and starts
 * its thread. stop() tears down in the reverse order: thread, then Module, then image.
 */
#include "audio/music_service.h"

#include "assets/song/song_data.h"
#include "audio/music_thread.h"
#include "music/module.h"

#include <new>

namespace audio::MusicService {

using namespace platform;

music::Module* musicModule = nullptr;
MusicThread* musicPlayer = nullptr;

namespace {
// A song from outside, which the Module refers into while it plays.
std::vector<std::uint8_t> outsideImage;
} // namespace

void tellNoModule() {
    messageBox("No QX module", "ERROR", MessageButtons::Ok, MessageIcon::None);
}

void start(WindowHandle window, std::vector<std::uint8_t> image, const OutputLevel* level) {
    stop();
    // Kept at file scope because the Module points into these bytes until stop() clears them.
    outsideImage = std::move(image);
    const bool fromOutside = !outsideImage.empty();
    musicModule = new (std::nothrow) music::Module(fromOutside ? outsideImage.data() : SONG_IMAGE);
    if (musicModule == nullptr) return;
    music::ModuleProblem problem;
    // Only an outside image gets the size-checked load; the embedded song uses the plain load.
    const bool loaded =
        fromOutside ? musicModule->loadChecked(static_cast<std::uint32_t>(outsideImage.size()),
                                               problem) == music::Module::LOAD_OK
                    : musicModule->load() == 0;
    if (!loaded) {
        tellNoModule();
        delete musicModule;
        musicModule = nullptr;
        return;
    }
    musicPlayer = new (std::nothrow) MusicThread(*musicModule, window, 1);
    if (musicPlayer == nullptr) return;
    musicPlayer->setOutputLevel(level);
    // Every nonzero code (1, 2 or 3) shows this same message, and the thread object stays
    // allocated until stop().
    if (musicPlayer->start() != 0)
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
    outsideImage.clear();
}

} // namespace audio::MusicService
