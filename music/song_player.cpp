// The sequencer and the effect commands: rows are read and notes started here; the synth
// instruments' modulation is in synth.cpp.
#include "music/song_player.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "music/effects.h"

namespace music {

using namespace layout;

// There are 12 periods per octave, from note -35 at index 0 up to note 48. Each octave halves the
// periods of the one before. For example, note 13 maps to index 48, which gives 428.
const std::uint16_t PERIOD_TABLE[84] = {
    6848, 6464, 6080, 5760, 5440, 5120, 4832, 4576, 4320, 4064, 3840, 3616, // -35 to -24
    3424, 3232, 3040, 2880, 2720, 2560, 2416, 2288, 2160, 2032, 1920, 1808, // -23 to -12
    1712, 1616, 1520, 1440, 1360, 1280, 1208, 1144, 1080, 1016, 960,  904,  // -11 to 0
    856,  808,  760,  720,  680,  640,  604,  572,  540,  508,  480,  452,  // 1 to 12
    428,  404,  380,  360,  340,  320,  302,  286,  270,  254,  240,  226,  // 13 to 24
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,  // 25 to 36
    107,  101,  95,   90,   85,   80,   76,   72,   68,   64,   60,   57,   // 37 to 48
};

// This is one 8-step cycle of the vibrato wave, peaking at ±128. applyVibrato divides it by the
// voice's vibrato parameter, so a parameter of 2 swings the period by up to ±64.
const std::int16_t VIBRATO_TABLE[8] = {0, 64, 128, 64, 0, -64, -128, -64};

namespace {

// periodToFrequency divides this by the period. For example, period 428 gives 8192 and period 6848
// gives 512.
constexpr std::uint32_t FREQUENCY_DIVIDEND = 3506176; // 0x358000

// Note 0, instrument 0 and effect 0 with parameter 0: decoding it starts nothing and changes only
// the stored effect.
const std::uint8_t EMPTY_ROW[ROW_SIZE] = {0, 0, 0};

} // namespace

std::uint16_t periodForNote(std::int8_t note) {
    // Indices run from the lowest note, so notes outside the 84 entries give period 0. The player
    // treats 0 as no pitch.
    int index = note - PERIOD_TABLE_FIRST_NOTE;
    if (index < 0 || index >= 84) return 0;
    return PERIOD_TABLE[index];
}

std::uint16_t periodToFrequency(std::uint16_t period) {
    // Period 0 gives frequency 0 instead of a division by zero. Other periods truncate.
    if (period == 0) return 0;
    return static_cast<std::uint16_t>(FREQUENCY_DIVIDEND / period);
}

// A synth plays its whole wave and loops all of it from the start. A sample takes its own length
// and repeat. For numbers with neither kind, data and lengths keep VoiceSound's defaults.
VoiceSound instrumentSound(const Module& module, std::uint8_t instrument) {
    VoiceSound sound;
    sound.instrument = instrument;
    if (const SynthInstrument* synth = module.synth(instrument)) {
        sound.data = synth->wave;
        sound.length = synth->waveLength;
        sound.repeatStart = 0;
        sound.repeatLength = synth->waveLength;
    } else if (const SampleInstrument* sample = module.sample(instrument)) {
        sound.length = sample->length;
        sound.repeatStart = sample->repeatStart;
        sound.repeatLength = sample->repeatLength;
        // A one-shot sample without bytes has nothing to play: reading its first byte would
        // read the next sample's data, or past the end of the image for the last one.
        sound.data = sample->length == 0 && sample->repeatLength <= 2 ? nullptr : sample->data;
    }
    return sound;
}

// Only pointers are kept, so the module and the sink must outlive the player.
SongPlayer::SongPlayer(const Module& module, VoiceSink& sink) : module(&module), sink(&sink) {}

void SongPlayer::changeModule(const Module& next) {
    // The place is taken before the module changes. The row, speed and counters carry over, while
    // voices, wave buffers and any pending jump are cleared.
    const Place from = place();
    module = &next;
    jumpPosition = -1;
    std::fill(std::begin(voices), std::end(voices), VoiceState{});
    for (auto& buffer : waveBuffers) std::fill(std::begin(buffer), std::end(buffer), 0);
    row = from.row;
    // A step past the new module's sequence starts it over at step 0.
    position = from.position < module->getStepCount() ? from.position : 0;
    speed = from.speed;
    tickCounter = from.tickCounter;
    arpeggioCounter = from.arpeggioCounter;
    vibratoIndex = from.vibratoIndex;
}

void SongPlayer::tick() {
    runTickEffects();
    // The counter rises before the comparison. With speed 6, a row is read every 6th tick; with
    // speed 0 or 1, every tick.
    tickCounter = static_cast<std::int16_t>(tickCounter + 1);
    if (tickCounter < speed) return;
    decodeRow();
    triggerNotes();
    ++row;
    tickCounter = 0;
    if (row == ROWS) {
        row = 0;
        // A jump set anywhere in the step's 16 rows waits until the last row has been read.
        if (jumpPosition != -1) {
            position = jumpPosition;
            jumpPosition = -1;
        } else {
            ++position;
        }
        // A jump past the end of the sequence starts it over, like running off its end.
        if (position >= module->getStepCount()) position = 0;
    }
}

void SongPlayer::runTickEffects() {
    // The counter cycles 0, 1, 2 and the vibrato index cycles 0 to 7. They are shared by all four
    // voices, so voices arpeggiating together stay in step.
    arpeggioCounter = static_cast<std::uint16_t>(arpeggioCounter + 1);
    if (arpeggioCounter == 3) arpeggioCounter = 0;
    vibratoIndex = static_cast<std::uint16_t>((vibratoIndex + 1) & 7);
    for (int v = 0; v < VOICES; ++v) {
        VoiceState& state = voices[v];
        // Synth modulation runs before the pitch effects on every tick.
        if (module->isSynthInstrument(state.instrument)) modulateSynth(v);
        if (state.vibrato != 0) applyVibrato(v);
        if (state.arpeggio != 0) {
            applyArpeggio(v, state.arpeggio);
        } else if (state.effect == EFFECT_ARPEGGIO_ROW && state.effectParam != 0) {
            applyArpeggio(v, state.effectParam);
        }
        if (state.autoSlide != 0) applyAutoSlide(v, state.autoSlide);
    }
}

void SongPlayer::decodeRow() {
    // A module without steps has no rows to read.
    if (module->getStepCount() == 0) return;
    const auto step = static_cast<std::uint16_t>(position);
    for (int v = 0; v < VOICES; ++v) {
        VoiceState& state = voices[v];
        const std::uint16_t pattern = module->getPatternNumber(step, v);
        const std::uint8_t soundTranspose = module->getSoundTranspose(step, v);
        const std::uint8_t noteTranspose = module->getNoteTranspose(step, v);
        // Pattern number 0 names no pattern: it plays as 16 empty rows.
        const std::uint8_t* bytes = module->getPatternRow(pattern, row);
        if (bytes == nullptr) bytes = EMPTY_ROW;

        // A note byte is signed, and 0 means no new note.
        auto note = static_cast<std::int8_t>(bytes[ROW_NOTE]);
        auto instrument = static_cast<std::uint8_t>(bytes[ROW_INSTRUMENT_EFFECT] >> 4);
        const auto effect = static_cast<std::uint8_t>(bytes[ROW_INSTRUMENT_EFFECT] & 0x0F);
        const std::uint8_t param = bytes[ROW_PARAMETER];

        const bool transposeControl = effect == EFFECT_TRANSPOSE_CONTROL;
        // The transpose wraps in 8 bits, so a byte of 244 lowers the note by 12: 13 + 244 = 257
        // wraps to 1.
        if (noteTranspose != 0 && note != 0 && !(transposeControl && (param & KEEP_NOTE) != 0)) {
            note = static_cast<std::int8_t>(note + noteTranspose);
        }
        if (soundTranspose != 0 && instrument != 0 &&
            !(transposeControl && (param & KEEP_SOUND) != 0)) {
            // The sum is not limited, so for example 3 + 14 gives 17, which the module treats as
            // no instrument.
            instrument = static_cast<std::uint8_t>(instrument + soundTranspose);
        }
        state.retrigger = 0;
        if (note != 0) {
            // A note without an instrument replays the voice's last one.
            if (instrument == 0) instrument = state.instrument;
            state.autoSlide = 0;
            state.arpeggio = 0;
            state.vibrato = 0;
            // Effects below FIRST_LEGATO_EFFECT restart the sound and its table positions. Effects
            // from that value up change the note's pitch without a restart, but still cancel
            // slides, arpeggio and vibrato.
            if (effect < FIRST_LEGATO_EFFECT) {
                state.retrigger = 1;
                sink->stopVoice(v);
                state.adsrPos = 0;
                state.egPos = 0;
                state.modPos = 0;
                state.lfoPos = 0;
                state.adsrCount = 1;
            }
        }
        state.newNote = 0;
        if (note != 0) {
            state.newNote = 1;
            state.note = note;
            state.period = periodForNote(note);
            state.instrument = instrument;
            // A legato note also takes its instrument's starting volume.
            state.volume = module->getInstrumentVolume(instrument);
        }
        state.effect = effect;
        state.effectParam = param;
        // The effect runs after the note is set up, so a volume effect on the same row overrides
        // the instrument volume.
        applyEffect(v, effect, param);
    }
}

void SongPlayer::applyEffect(int v, std::uint8_t effect, std::uint8_t param) {
    VoiceState& state = voices[v];
    switch (effect) {
    case EFFECT_VOLUME:
        state.volume = param;
        sink->setVoiceVolume(v, param);
        break;
    case EFFECT_SPEED:
        speed = param;
        break;
    case EFFECT_PERIOD_DOWN:
        // Both slides wrap the period in 16 bits. A larger period means a lower frequency.
        state.period = static_cast<std::uint16_t>(state.period - param);
        sink->setVoiceFrequency(v, periodToFrequency(state.period));
        break;
    case EFFECT_PERIOD_UP:
        state.period = static_cast<std::uint16_t>(state.period + param);
        sink->setVoiceFrequency(v, periodToFrequency(state.period));
        break;
    case EFFECT_VIBRATO:
        state.vibrato = param;
        state.autoSlide = 0;
        state.arpeggio = 0;
        break;
    case EFFECT_JUMP:
        // If several rows or voices set a jump in one step, the last one read wins.
        jumpPosition = param;
        break;
    case EFFECT_AUTO_SLIDE:
        state.autoSlide = static_cast<std::int8_t>(param);
        state.arpeggio = 0;
        state.vibrato = 0;
        break;
    case EFFECT_ARPEGGIO:
        state.arpeggio = param;
        state.autoSlide = 0;
        state.vibrato = 0;
        break;
    case EFFECT_FX_MODE:
        state.fxControl = param;
        break;
    case EFFECT_FX_TOGGLE_ADSR:
        // The smooth bit is toggled, then the ADSR restarts exactly as for EFFECT_ADSR_RESTART.
        state.fxControl ^= FX_SMOOTH;
        [[fallthrough]];
    case EFFECT_ADSR_RESTART:
        state.adsrPos = 0;
        state.adsrCount = 1;
        if (state.adsrControl == GROUP_OFF) state.adsrControl = GROUP_ONCE;
        // The parameter also becomes the voice's held arpeggio.
        state.arpeggio = param;
        break;
    case EFFECT_ARPEGGIO_HOLD:
        state.arpeggio = param;
        break;
    default: // the row's arpeggio runs per tick, 3 and 12 do nothing, transposes are done
        break;
    }
}

// This runs right after decodeRow on the same tick. Restarted voices load their synth state and
// start; every new note, legato ones included, gets its frequency.
void SongPlayer::triggerNotes() {
    for (int v = 0; v < VOICES; ++v) {
        VoiceState& state = voices[v];
        if (state.retrigger == 1) {
            std::int32_t startVolume = state.volume;
            const std::uint8_t number = state.instrument;
            if (const SynthInstrument* synth = module->synth(number)) {
                std::memcpy(waveBuffers[v], synth->wave, WAVE_BUFFER_SIZE);
                // Each count starts one above its delay, so a delay of 0 still counts 1.
                state.egCount = static_cast<std::uint8_t>(synth->egDelay + 1);
                state.modCount = static_cast<std::uint8_t>(synth->modDelay + 1);
                state.lfoCount = static_cast<std::uint8_t>(synth->lfoDelay + 1);
                state.fxCount = static_cast<std::uint8_t>(synth->fxDelay + 1);
                state.adsrControl = synth->adsrControl;
                state.lfoControl = synth->lfoControl;
                state.egControl = synth->egControl;
                state.fxControl = synth->fxControl;
                state.modControl = synth->modControl;
                state.adsrCount = synth->adsrSpeed;
                if (state.adsrControl != GROUP_OFF) {
                    // The starting volume is scaled by the first ADSR byte, for example byte 128
                    // at volume 64 gives 32.
                    startVolume = module->getTableByte(synth->adsrTable, 0) * state.volume / 256;
                }
            }
            sink->startVoice(v, instrumentSound(*module, number), periodToFrequency(state.period),
                             startVolume);
        }
        // Period 0, for a note outside the table, leaves the frequency as it was.
        if (state.period != 0 && state.newNote == 1) {
            sink->setVoiceFrequency(v, periodToFrequency(state.period));
            state.newNote = 0;
        }
    }
}

void SongPlayer::applyArpeggio(int v, std::uint8_t nibbles) {
    VoiceState& state = voices[v];
    int offset = 0;
    // Counter 0 plays the base note. For example, 0x47 on note 13 plays 13, 20 and 17 over three
    // ticks.
    if (arpeggioCounter == 1) offset = nibbles & 15;
    if (arpeggioCounter == 2) offset = nibbles >> 4;
    state.period = periodForNote(static_cast<std::int8_t>(state.note + offset));
    sink->setVoiceFrequency(v, periodToFrequency(state.period));
}

void SongPlayer::applyAutoSlide(int v, std::int8_t step) {
    VoiceState& state = voices[v];
    // The step is added to the stored period on every tick, so the slide accumulates.
    state.period = static_cast<std::uint16_t>(state.period + step);
    sink->setVoiceFrequency(v, periodToFrequency(state.period));
}

void SongPlayer::applyVibrato(int v) {
    VoiceState& state = voices[v];
    if (state.note == 0) return;
    // Only the frequency sent is shifted; the stored period stays. runTickEffects calls this only
    // when vibrato is non-zero, so the divisor is never 0.
    int offset = VIBRATO_TABLE[vibratoIndex & 7] / state.vibrato;
    sink->setVoiceFrequency(v,
                            periodToFrequency(static_cast<std::uint16_t>(state.period + offset)));
}

} // namespace music
