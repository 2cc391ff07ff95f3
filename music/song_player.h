// The replay engine: plays a loaded Module on four voices of a VoiceSink, one tick per block of
// 882 mixed frames (50 ticks a second). Every `speed` ticks it reads the next row of the current
// sequence step; between rows it runs the per-tick effects and reshapes the synth instruments'
// waves. It only decides: what it decides goes to the sink.
#pragma once

#include <cstdint>

#include "music/module.h"
#include "music/voice_sink.h"

namespace music {

// Notes -35 to 48, highest period first; every other note has period 0.
constexpr int PERIOD_TABLE_FIRST_NOTE = layout::NOTE_OF_C0;
extern const std::uint16_t PERIOD_TABLE[84];
extern const std::int16_t VIBRATO_TABLE[8];

std::uint16_t periodForNote(std::int8_t note);
// Frequency in hertz = 3,506,176 / period as an unsigned 16-bit value; 0 for period 0.
std::uint16_t periodToFrequency(std::uint16_t period);

// The bytes a note of this instrument plays: a synth wave as a loop over its whole length, a
// sample with its own loop. A one-shot sample without bytes, and a number outside 1 to 15,
// have nothing to play.
VoiceSound instrumentSound(const Module& module, std::uint8_t instrument);

struct VoiceState {
    std::int8_t note;
    std::uint8_t instrument;
    std::uint16_t period;
    std::uint8_t effect;
    std::uint8_t effectParam;
    std::int8_t autoSlide;
    std::uint8_t arpeggio;
    std::uint8_t vibrato;
    std::uint8_t volume;
    std::uint16_t adsrPos;
    std::uint16_t egPos;
    std::uint16_t modPos;
    std::uint16_t lfoPos;
    std::uint8_t adsrCount;
    std::uint8_t egCount;
    std::uint8_t modCount;
    std::uint8_t lfoCount;
    std::uint8_t fxCount;
    std::uint8_t adsrControl;
    std::uint8_t lfoControl;
    std::uint8_t egControl;
    std::uint8_t modControl;
    std::uint8_t fxControl;
    std::uint8_t retrigger;
    std::uint8_t newNote;
};
static_assert(sizeof(VoiceState) == 30);

class SongPlayer {
  public:
    static constexpr std::int16_t INITIAL_SPEED = 6;
    static constexpr std::int16_t INITIAL_TICK_COUNTER = -16;
    static constexpr int WAVE_BUFFER_SIZE = 32;

    // Over a loaded module; both stay owned by the caller and must outlive the player.
    SongPlayer(const Module& module, VoiceSink& sink);

    // Sends the voice operations somewhere else from now on (a trace in front of the real sink).
    void setSink(VoiceSink& newSink) { sink = &newSink; }
    // Before the first tick: the song begins at this sequence step instead of the first (the
    // speed and the voices start as at the beginning). False for a step the song does not have.
    bool startAtStep(std::uint16_t step) {
        if (step >= module->getStepCount()) return false;
        position = step;
        return true;
    }

    // Where the song stands in its time: the step, the row, the tick within the row and the
    // counters of the tick effects.
    struct Place {
        std::int32_t row, position;
        std::int16_t speed, tickCounter;
        std::uint16_t arpeggioCounter, vibratoIndex;
    };
    Place place() const {
        return {row, position, speed, tickCounter, arpeggioCounter, vibratoIndex};
    }
    // Plays another loaded module (which must outlive the player) from the place this one
    // stands: the same step (the first, where the new song has fewer), row, tick and counters.
    // The voices' state starts afresh and takes its next notes from the rows to come; the sink
    // stays.
    void changeModule(const Module& next);

    // One tick: the tick effects and synth modulation, and every `speed` ticks the next row.
    void tick();

    // The synth's wave shaping on a voice's own wave buffer.
    void smoothWave(int voice);
    void morphWave(int voice, std::uint8_t waveTable, std::uint8_t step, bool inverted);

    std::int32_t getRow() const { return row; }
    std::int32_t getPosition() const { return position; }
    std::int32_t getJumpPosition() const { return jumpPosition; }
    std::int16_t getSpeed() const { return speed; }
    const VoiceState& voiceState(int voice) const { return voices[voice]; }
    std::uint8_t* waveBuffer(int voice) { return waveBuffers[voice]; }

  private:
    void runTickEffects();
    void decodeRow();
    void triggerNotes();
    void applyEffect(int voice, std::uint8_t effect, std::uint8_t param);
    void applyArpeggio(int voice, std::uint8_t nibbles);
    void applyAutoSlide(int voice, std::int8_t step);
    void applyVibrato(int voice);
    void modulateSynth(int voice);
    void sendWave(int voice);

    const Module* module;
    VoiceSink* sink;
    std::int32_t row = 0;
    std::int32_t position = 0;
    std::int32_t jumpPosition = -1;
    std::int16_t speed = INITIAL_SPEED;
    std::int16_t tickCounter = INITIAL_TICK_COUNTER;
    std::uint16_t arpeggioCounter = 0;
    std::uint16_t vibratoIndex = 0;
    VoiceState voices[layout::VOICES] = {};
    std::uint8_t waveBuffers[layout::VOICES][WAVE_BUFFER_SIZE] = {};
};

} // namespace music
