// The synth instruments' modulation, run every tick for a voice that plays one: the ADSR shapes
// the volume, the LFO the pitch, the EG inverts the start of the wave, the FX smooths or morphs
// it and the MOD sets its last byte. Each group steps through its table at its own speed.
#include <cstring>

#include "music/effects.h"
#include "music/song_player.h"

namespace music {

namespace {

// A group length of 0 would let the position run through all 65,536 values before it met the
// length; it plays as a table of one byte instead.
inline std::uint16_t groupLength(std::uint16_t length) {
    return length == 0 ? 1 : length;
}

// Counts a group's tick counter down (8-bit, so 0 wraps to 255); true when it reaches 0.
inline bool countDown(std::uint8_t& counter) {
    counter = static_cast<std::uint8_t>(counter - 1);
    return counter == 0;
}

// Advances a group position; at the end of the table it returns to 0 and a run-once control
// switches itself off.
inline void advanceGroup(std::uint16_t& position, std::uint16_t length, std::uint8_t& control) {
    position = static_cast<std::uint16_t>(position + 1);
    if (position == groupLength(length)) {
        position = 0;
        if (control == GROUP_ONCE) control = GROUP_OFF;
    }
}

} // namespace

void SongPlayer::sendWave(int v) {
    sink->setVoiceRepeat(v, waveBuffers[v], 0, WAVE_BUFFER_SIZE);
}

void SongPlayer::modulateSynth(int v) {
    VoiceState& state = voices[v];
    const SynthInstrument& synth = *module->synth(state.instrument);
    std::uint8_t* buffer = waveBuffers[v];
    bool waveChanged = false;

    if (state.adsrControl != GROUP_OFF && countDown(state.adsrCount)) {
        state.adsrCount = synth.adsrSpeed;
        auto volume = static_cast<std::uint8_t>(
            module->getTableByte(synth.adsrTable, state.adsrPos) * state.volume / 256);
        sink->setVoiceVolume(v, volume);
        advanceGroup(state.adsrPos, synth.adsrLength, state.adsrControl);
    }
    if (state.lfoControl != GROUP_OFF && countDown(state.lfoCount)) {
        state.lfoCount = synth.lfoSpeed;
        const int divisor = synth.lfoDepth == 0 ? 1 : synth.lfoDepth;
        const int offset = (module->getTableByte(synth.lfoTable, state.lfoPos) - 128) / divisor;
        sink->setVoiceFrequency(
            v, periodToFrequency(static_cast<std::uint16_t>(state.period + offset)));
        advanceGroup(state.lfoPos, synth.lfoLength, state.lfoControl);
    }
    if (state.egControl != GROUP_OFF && countDown(state.egCount)) {
        state.egCount = synth.egSpeed;
        const int inverted = module->getTableByte(synth.egTable, state.egPos) >> 3;
        std::memcpy(buffer, synth.wave, WAVE_BUFFER_SIZE);
        for (int i = 0; i < inverted; ++i) buffer[i] = static_cast<std::uint8_t>(255 - buffer[i]);
        waveChanged = true;
        advanceGroup(state.egPos, synth.egLength, state.egControl);
    }
    if (state.fxControl != FX_OFF && countDown(state.fxCount)) {
        state.fxCount = 1;
        waveChanged = true;
        switch (state.fxControl) {
        case FX_SMOOTH:
            smoothWave(v);
            state.fxCount = synth.fxSpeed;
            break;
        case FX_MORPH_INVERTED:
            morphWave(v, synth.waveTable, synth.fxSpeed, true);
            break;
        case FX_MORPH:
        case FX_MORPH_AGAIN:
            morphWave(v, synth.waveTable, synth.fxSpeed, false);
            break;
        case FX_MORPH_NEXT:
            morphWave(v, static_cast<std::uint8_t>(synth.waveTable + 1), synth.fxSpeed, false);
            break;
        default:
            break;
        }
    }
    if (state.modControl != GROUP_OFF && countDown(state.modCount)) {
        state.modCount = synth.modSpeed;
        buffer[WAVE_BUFFER_SIZE - 1] = module->getTableByte(synth.modTable, state.modPos);
        advanceGroup(state.modPos, synth.modLength, state.modControl);
        sendWave(v);
        return;
    }
    if (waveChanged) sendWave(v);
}

void SongPlayer::smoothWave(int v) {
    std::uint8_t* buffer = waveBuffers[v];
    for (int i = 1; i < WAVE_BUFFER_SIZE - 1; ++i) {
        buffer[i] = static_cast<std::uint8_t>((buffer[i - 1] + buffer[i + 1]) / 2);
    }
}

void SongPlayer::morphWave(int v, std::uint8_t waveTable, std::uint8_t step, bool inverted) {
    std::uint8_t* buffer = waveBuffers[v];
    for (int i = 0; i < WAVE_BUFFER_SIZE; ++i) {
        int target = module->getTableByte(waveTable, static_cast<std::uint32_t>(i));
        if (inverted) target = 255 - target;
        if (buffer[i] < target) {
            buffer[i] = static_cast<std::uint8_t>(buffer[i] + step);
        } else {
            buffer[i] = static_cast<std::uint8_t>(buffer[i] - step);
        }
    }
}

} // namespace music
