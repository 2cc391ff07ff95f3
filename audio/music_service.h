// The game's music: the song in the program's data, played on its own thread from start-up to
// shutdown. Problems are told in a message box and the game goes on without music.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <vector>

namespace music {
class Module;
}

namespace audio {

class MusicThread;
class OutputLevel;

namespace MusicService {

// Ends any earlier song, then builds the Module over the song and starts its thread: the song
// embedded in the program, or, when `image` holds bytes, that image from outside, every byte of
// which is checked before anything reads it. A song that is no module is told as "No QX module"
// and the game goes on without music. The music plays at `level` (not owned, outliving the
// song; null for the mix as it is), which may change while it plays.
void start(platform::WindowHandle window, std::vector<std::uint8_t> image = {},
           const OutputLevel* level = nullptr);
// Tells the user, as a song that is no module is told, that there is no song to play.
void tellNoModule();
// Stops and deletes the thread, then the Module. Does nothing when nothing was started.
void stop();

// The service's two objects, null while idle.
extern music::Module* musicModule;
extern MusicThread* musicPlayer;

} // namespace MusicService

} // namespace audio
