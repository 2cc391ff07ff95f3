#include "audio/song_renderer.h"

namespace audio {

SongRenderer::SongRenderer(music::Module& module, std::uint8_t stereo)
    : module(&module), stereo(stereo), player(module, mixer) {}

int SongRenderer::start() {
    int loaded = module->load();
    if (loaded != 0) return loaded;
    if (!mixer.start(music::layout::VOICES, stereo)) return 2;
    // In stereo, voices 0 and 3 play on the left and voices 1 and 2 on the right.
    mixer.setVoicePan(0, AudioMixer::PAN_LEFT);
    mixer.setVoicePan(1, AudioMixer::PAN_RIGHT);
    mixer.setVoicePan(2, AudioMixer::PAN_RIGHT);
    mixer.setVoicePan(3, AudioMixer::PAN_LEFT);
    return 0;
}

void SongRenderer::changeSong(music::Module& next) {
    for (int voice = 0; voice < music::layout::VOICES; ++voice) mixer.stopVoice(voice);
    player.changeModule(next);
    module = &next;
}

} // namespace audio
