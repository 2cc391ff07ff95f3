// The replay engine: plays a loaded Module on the four voices of an AudioMixer, one tick per
// block of 882 mixed frames (50 ticks a second). Every `speed` ticks it reads the next row of
// the current sequence step; between rows it runs the per-tick effects and reshapes the synth
// instruments' waves.
#pragma once

#include <cstdint>

#include "audio/audio_mixer.h"
#include "audio/worker_thread.h"
#include "music/module.h"
#include "platform/platform.h"

// Notes -35 to 48, highest period first; every other note has period 0.
constexpr int PERIOD_TABLE_FIRST_NOTE = -35;
extern const std::uint16_t PERIOD_TABLE[84];
extern const std::int16_t VIBRATO_TABLE[8];

std::uint16_t periodForNote(std::int8_t note);
// Frequency in hertz = 3,506,176 / period as an unsigned 16-bit value; 0 for period 0.
std::uint16_t periodToFrequency(std::uint16_t period);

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

// Sees every voice operation the replay calls on the mixer, in call order, with the values as
// the replay passes them. Used by tracing tools and tests.
class VoiceOperationObserver {
  public:
    virtual ~VoiceOperationObserver() = default;
    virtual void startVoice(int voice, std::uint8_t instrument, std::int32_t frequency,
                            std::int32_t volume) = 0;
    virtual void stopVoice(int voice) = 0;
    virtual void setVoiceFrequency(int voice, std::int32_t frequency) = 0;
    virtual void setVoiceVolume(int voice, std::int32_t volume) = 0;
    virtual void setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                                std::uint16_t blockLength) = 0;
};

class SongPlayer : public WorkerThread {
  public:
    static constexpr std::int16_t INITIAL_SPEED = 6;
    static constexpr std::int16_t INITIAL_TICK_COUNTER = -16;
    static constexpr int WAVE_BUFFER_SIZE = 32;

    // Creates the mixer (owned) over the module (not owned).
    SongPlayer(Module* module, platform::WindowHandle window, std::uint8_t stereo);
    // Stops the song, then deletes the mixer.
    ~SongPlayer() override;

    // Starts the song on its own thread: loads the module again, opens the mixer's sound device
    // with four voices, sets the pans and starts the 10 ms timer and the time-critical thread.
    // Returns 0 when playing, 1 when the image is no module (from Module::load), 2 when the
    // mixer cannot start, 3 without a mixer or when the timer cannot be made. A failure undoes
    // nothing; stop() does.
    int start();
    // One step of the music thread: wait for the timer (at most 10 ms), one replay tick, one
    // mixed block into the ring (which waits for room).
    bool step() override;
    // Ends the thread, the timer and its event and releases the mixer's device; can run any
    // number of times. Returns 0.
    int stop();

    static constexpr std::uint32_t TIMER_PERIOD_MS = 10;

    // Everything of starting the song that needs no sound device: loads the module again,
    // starts the mixer with four voices and sets the pans (voices 0 and 3 left, 1 and 2
    // right). Returns 0, 1 when the image is no module, 2 when the mixer cannot start, 3
    // without a mixer.
    int startReplay();

    void tick();
    void runTickEffects();
    void decodeRow();
    void triggerNotes();
    void applyArpeggio(int voice, std::uint8_t nibbles);
    void applyAutoSlide(int voice, std::int8_t step);
    void applyVibrato(int voice);
    void modulateSynth(int voice);
    void smoothWave(int voice);
    void morphWave(int voice, std::uint8_t waveTable, std::uint8_t step, bool inverted);

    AudioMixer* getMixer() const { return mixer; }
    platform::WindowHandle getWindow() const { return window; }
    void setObserver(VoiceOperationObserver* newObserver) { observer = newObserver; }

    std::int32_t getRow() const { return row; }
    std::int32_t getPosition() const { return position; }
    std::int32_t getJumpPosition() const { return jumpPosition; }
    std::int16_t getSpeed() const { return speed; }
    std::int16_t getTickCounter() const { return tickCounter; }
    std::uint16_t getArpeggioCounter() const { return arpeggioCounter; }
    std::uint16_t getVibratoIndex() const { return vibratoIndex; }
    VoiceState& voiceState(int voice) { return voices[voice]; }
    std::uint8_t* waveBuffer(int voice) { return waveBuffers[voice]; }

  private:
    // Loads the module again, starts the mixer (with or without its sound device) and sets the
    // pans; the codes of start().
    int prepareReplay(bool withDevice);
    // The voice operations, passed to the observer first and then to the mixer.
    void sendStart(int voice, std::uint8_t instrument, std::int32_t frequency, std::int32_t volume);
    void sendStop(int voice);
    void sendFrequency(int voice, std::int32_t frequency);
    void sendVolume(int voice, std::int32_t volume);
    void sendRepeat(int voice);
    void applyEffect(int voice, std::uint8_t effect, std::uint8_t param);

    Module* module;
    AudioMixer* mixer;
    platform::WindowHandle window;
    std::int32_t row = 0;
    std::int32_t position = 0;
    std::int32_t jumpPosition = -1;
    std::int16_t speed = INITIAL_SPEED;
    std::int16_t tickCounter = INITIAL_TICK_COUNTER;
    std::uint16_t arpeggioCounter = 0;
    std::uint16_t vibratoIndex = 0;
    VoiceState voices[VOICE_COUNT] = {};
    std::uint8_t waveBuffers[VOICE_COUNT][WAVE_BUFFER_SIZE] = {};
    std::uint32_t timerId = 0;
    platform::EventHandle timerEvent = nullptr;
    std::uint8_t stereo;
    VoiceOperationObserver* observer = nullptr;
};

// How long a module plays before it repeats itself, from the replay's own timing rules.
struct SongLength {
    std::uint32_t startupTicks;  // ticks before the first row is read
    std::uint64_t ticksToLoop;   // ticks from the first row until the song starts over
    std::uint32_t loopStep;      // the step at which it starts over
    std::uint64_t loopStartTick; // ticks from the first row until that step first began
};
SongLength measureSongLength(const Module& module);
