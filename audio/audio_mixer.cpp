// The mixer's voices as the replay drives them; the mixing of a block is in mix_block.cpp.
#include "audio/audio_mixer.h"

#include <new>

namespace audio {

void MixerVoice::load(const std::uint8_t* newData, std::uint16_t newLength,
                      std::uint16_t newRepeatStart, std::uint16_t newRepeatLength) {
    data = newData;
    length = newLength;
    repeatStart = newRepeatStart;
    repeatLength = newRepeatLength;
    position = 0;
    phase = 0.0;
    blockData = nullptr;
    blockStart = 0;
    blockLength = 0;
}

void MixerVoice::setRepeatBlock(const std::uint8_t* newBlockData, std::uint16_t newBlockStart,
                                std::uint16_t newBlockLength) {
    blockData = newBlockData;
    blockStart = newBlockStart;
    blockLength = newBlockLength;
}

AudioMixer::~AudioMixer() {
    release();
}

bool AudioMixer::start(std::int16_t newVoiceCount, std::uint8_t newStereo) {
    release(); // a second start replaces the voices rather than leaking them
    voiceCount = newVoiceCount;
    stereo = newStereo;
    if (voiceCount < 1) return false;
    voices = new (std::nothrow) MixerVoice[voiceCount];
    if (voices == nullptr) return false;
    mixBuffer = new (std::nothrow) std::uint8_t[STEREO_BLOCK_BYTES];
    if (mixBuffer == nullptr) return false;
    return true;
}

void AudioMixer::release() {
    delete[] voices;
    voices = nullptr;
    delete[] mixBuffer;
    mixBuffer = nullptr;
}

MixerVoice* AudioMixer::voiceAt(int voice) {
    if (voice < 0 || voice >= voiceCount || voices == nullptr) return nullptr;
    return &voices[voice];
}

const MixerVoice* AudioMixer::getVoice(int voice) const {
    if (voice < 0 || voice >= voiceCount || voices == nullptr) return nullptr;
    return &voices[voice];
}

void AudioMixer::startVoice(int voice, const music::VoiceSound& sound, std::int32_t frequency,
                            std::int32_t volume) {
    MixerVoice* target = voiceAt(voice);
    if (target == nullptr) return;
    target->load(sound.data, sound.length, sound.repeatStart, sound.repeatLength);
    target->volume = volume > 64 ? 64 : volume;
    if (frequency <= 0) frequency = 1;
    target->step = MIX_RATE / static_cast<double>(frequency);
    // A sound without bytes leaves the voice silent.
    target->active = sound.data != nullptr ? 1 : 0;
}

void AudioMixer::stopVoice(int voice) {
    if (MixerVoice* target = voiceAt(voice)) target->active = 0;
}

void AudioMixer::setVoiceFrequency(int voice, std::int32_t frequency) {
    MixerVoice* target = voiceAt(voice);
    if (target == nullptr) return;
    if (frequency <= 0) frequency = 1;
    target->step = MIX_RATE / static_cast<double>(frequency);
}

void AudioMixer::setVoiceVolume(int voice, std::int32_t volume) {
    if (MixerVoice* target = voiceAt(voice)) target->volume = volume > 64 ? 64 : volume;
}

void AudioMixer::setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                                std::uint16_t blockLength) {
    if (MixerVoice* target = voiceAt(voice)) {
        target->setRepeatBlock(blockData, blockStart, blockLength);
    }
}

bool AudioMixer::setVoicePan(std::int16_t voice, std::int32_t pan) {
    MixerVoice* target = voiceAt(voice);
    if (target == nullptr) return false;
    target->onLeft = (pan >= 0 && stereo) ? 0 : 1;
    return true;
}

bool AudioMixer::mixTick() {
    mixVoices(voices, voiceCount, stereo != 0, mixBuffer);
    if (stream != nullptr) stream->write(mixBuffer, getBlockBytes());
    return true;
}

} // namespace audio
