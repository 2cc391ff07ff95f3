// The game's music: the song in the program's data, played on its own thread from start-up to
// shutdown. Problems are told in a message box and the game goes on without music.
#pragma once

#include "platform/platform.h"

namespace music {
class Module;
}

namespace audio {

class MusicThread;

namespace MusicService {

// Ends any earlier song, then builds the Module over the embedded song and starts its thread.
void start(platform::WindowHandle window);
// Stops and deletes the thread, then the Module. Does nothing when nothing was started.
void stop();

// The service's two objects, null while idle.
extern music::Module* musicModule;
extern MusicThread* musicPlayer;

} // namespace MusicService

} // namespace audio
