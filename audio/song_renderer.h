// The song's replay driving the mixer, with no sound device and no thread: each tick is one
// replay tick and one mixed block. The music thread runs one of these; tools and tests use it
// on its own.
#pragma once

#include <cstdint>

#include "audio/audio_mixer.h"
#include "music/module.h"
#include "music/song_player.h"

namespace audio {

class SongRenderer {
  public:
    // Over the module (not owned), which start() loads again.
    SongRenderer(music::Module& module, std::uint8_t stereo);

    // Loads the module again, starts the mixer with four voices and sets the pans (voices 0 and
    // 3 left, 1 and 2 right). Returns 0, 1 when the image is no module, 2 when the mixer cannot
    // start.
    int start();
    // One replay tick, then one mixed block to the mixer's stream.
    void tick() {
        player.tick();
        mixer.mixTick();
    }
    // One block of silence in the place of a tick: every voice stopped, the replay left where it
    // is.
    void silentTick() {
        for (int voice = 0; voice < music::layout::VOICES; ++voice) mixer.stopVoice(voice);
        mixer.mixTick();
    }

    // Plays another song from here on, at the place this one stands (the musician's edit of the
    // song being heard). The new module must be loaded and outlive the renderer's use of it.
    void changeSong(music::Module& next);

    std::uint8_t isStereo() const { return stereo; }
    music::Module& getModule() { return *module; }
    music::SongPlayer& getPlayer() { return player; }
    AudioMixer& getMixer() { return mixer; }

  private:
    music::Module* module;
    std::uint8_t stereo;
    AudioMixer mixer;
    music::SongPlayer player;
};

} // namespace audio
