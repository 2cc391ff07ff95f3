// The game's music: the song in the program's data, played on its own thread from start-up to
// shutdown. Problems are told in a message box and the game goes on without music.
#pragma once

#include "platform/platform.h"

class Module;
class SongPlayer;

namespace MusicService {

// Ends any earlier song, then builds the Module over the embedded song and starts a player.
void start(platform::WindowHandle window);
// Stops and deletes the player, then the Module. Does nothing when nothing was started.
void stop();

// The service's two objects, null while idle.
extern Module* musicModule;
extern SongPlayer* musicPlayer;

} // namespace MusicService
