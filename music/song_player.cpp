#include "music/song_player.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

const std::uint16_t PERIOD_TABLE[84] = {
    6848, 6464, 6080, 5760, 5440, 5120, 4832, 4576, 4320, 4064, 3840, 3616, // -35 to -24
    3424, 3232, 3040, 2880, 2720, 2560, 2416, 2288, 2160, 2032, 1920, 1808, // -23 to -12
    1712, 1616, 1520, 1440, 1360, 1280, 1208, 1144, 1080, 1016, 960,  904,  // -11 to 0
    856,  808,  760,  720,  680,  640,  604,  572,  540,  508,  480,  452,  // 1 to 12
    428,  404,  380,  360,  340,  320,  302,  286,  270,  254,  240,  226,  // 13 to 24
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,  // 25 to 36
    107,  101,  95,   90,   85,   80,   76,   72,   68,   64,   60,   57,   // 37 to 48
};

const std::int16_t VIBRATO_TABLE[8] = {0, 64, 128, 64, 0, -64, -128, -64};

namespace {

constexpr std::uint32_t FREQUENCY_DIVIDEND = 3506176; // 0x358000
constexpr std::uint8_t NO_JUMP_EFFECT_LIMIT = 13;     // effects 13 to 15 keep the voice playing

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
        if (control == 1) control = 0;
    }
}

const std::uint8_t EMPTY_ROW[ROW_SIZE] = {0, 0, 0};

} // namespace

std::uint16_t periodForNote(std::int8_t note) {
    int index = note - PERIOD_TABLE_FIRST_NOTE;
    if (index < 0 || index >= 84) return 0;
    return PERIOD_TABLE[index];
}

std::uint16_t periodToFrequency(std::uint16_t period) {
    if (period == 0) return 0;
    return static_cast<std::uint16_t>(FREQUENCY_DIVIDEND / period);
}

SongPlayer::SongPlayer(Module* module, platform::WindowHandle window, std::uint8_t stereo)
    : module(module), mixer(new (std::nothrow) AudioMixer(window, module)), window(window),
      stereo(stereo) {}

SongPlayer::~SongPlayer() {
    stop();
    delete mixer;
}

int SongPlayer::startReplay() {
    return prepareReplay(false);
}

int SongPlayer::prepareReplay(bool withDevice) {
    int loaded = module->load();
    if (loaded != 0) return loaded;
    if (mixer == nullptr) return 3;
    bool mixing =
        withDevice ? mixer->start(VOICE_COUNT, stereo) : mixer->createVoices(VOICE_COUNT, stereo);
    if (!mixing) return 2;
    // In stereo, voices 0 and 3 play on the left and voices 1 and 2 on the right.
    mixer->setVoicePan(0, -10000);
    mixer->setVoicePan(1, 10000);
    mixer->setVoicePan(2, 10000);
    mixer->setVoicePan(3, -10000);
    return 0;
}

void SongPlayer::sendStart(int voice, std::uint8_t instrument, std::int32_t frequency,
                           std::int32_t volume) {
    if (observer != nullptr) observer->startVoice(voice, instrument, frequency, volume);
    if (mixer != nullptr)
        mixer->startVoice(static_cast<std::int16_t>(voice), instrument, frequency, volume);
}

void SongPlayer::sendStop(int voice) {
    if (observer != nullptr) observer->stopVoice(voice);
    if (mixer != nullptr) mixer->stopVoice(static_cast<std::int16_t>(voice));
}

void SongPlayer::sendFrequency(int voice, std::int32_t frequency) {
    if (observer != nullptr) observer->setVoiceFrequency(voice, frequency);
    if (mixer != nullptr) mixer->setVoiceFrequency(static_cast<std::int16_t>(voice), frequency);
}

void SongPlayer::sendVolume(int voice, std::int32_t volume) {
    if (observer != nullptr) observer->setVoiceVolume(voice, volume);
    if (mixer != nullptr) mixer->setVoiceVolume(static_cast<std::int16_t>(voice), volume);
}

void SongPlayer::sendRepeat(int voice) {
    if (observer != nullptr)
        observer->setVoiceRepeat(voice, waveBuffers[voice], 0, WAVE_BUFFER_SIZE);
    if (mixer != nullptr) {
        mixer->setVoiceRepeat(static_cast<std::int16_t>(voice), waveBuffers[voice], 0,
                              WAVE_BUFFER_SIZE);
    }
}

void SongPlayer::tick() {
    runTickEffects();
    tickCounter = static_cast<std::int16_t>(tickCounter + 1);
    if (tickCounter < speed) return;
    decodeRow();
    triggerNotes();
    ++row;
    tickCounter = 0;
    if (row == ROWS_PER_PATTERN) {
        row = 0;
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
    arpeggioCounter = static_cast<std::uint16_t>(arpeggioCounter + 1);
    if (arpeggioCounter == 3) arpeggioCounter = 0;
    vibratoIndex = static_cast<std::uint16_t>((vibratoIndex + 1) & 7);
    for (int v = 0; v < VOICE_COUNT; ++v) {
        VoiceState& state = voices[v];
        if (module->isSynthInstrument(state.instrument)) modulateSynth(v);
        if (state.vibrato != 0) applyVibrato(v);
        if (state.arpeggio != 0) {
            applyArpeggio(v, state.arpeggio);
        } else if (state.effect == 0 && state.effectParam != 0) {
            applyArpeggio(v, state.effectParam);
        }
        if (state.autoSlide != 0) applyAutoSlide(v, state.autoSlide);
    }
}

void SongPlayer::decodeRow() {
    // A module without steps has no rows to read.
    if (module->getStepCount() == 0) return;
    const auto step = static_cast<std::uint16_t>(position);
    for (int v = 0; v < VOICE_COUNT; ++v) {
        VoiceState& state = voices[v];
        const std::uint16_t pattern = module->getPatternNumber(step, v);
        const std::uint8_t soundTranspose = module->getSoundTranspose(step, v);
        const std::uint8_t noteTranspose = module->getNoteTranspose(step, v);
        // Pattern number 0 names no pattern: it plays as 16 empty rows.
        const std::uint8_t* bytes = module->getPatternRow(pattern, row);
        if (bytes == nullptr) bytes = EMPTY_ROW;

        auto note = static_cast<std::int8_t>(bytes[0]);
        auto instrument = static_cast<std::uint8_t>(bytes[1] >> 4);
        const auto effect = static_cast<std::uint8_t>(bytes[1] & 0x0F);
        const std::uint8_t param = bytes[2];

        if (noteTranspose != 0 && note != 0 && !(effect == 10 && (param & 0xF0) != 0)) {
            note = static_cast<std::int8_t>(note + noteTranspose);
        }
        if (soundTranspose != 0 && instrument != 0 && !(effect == 10 && (param & 0x0F) != 0)) {
            instrument = static_cast<std::uint8_t>(instrument + soundTranspose);
        }
        state.retrigger = 0;
        if (note != 0) {
            if (instrument == 0) instrument = state.instrument;
            state.autoSlide = 0;
            state.arpeggio = 0;
            state.vibrato = 0;
            if (effect < NO_JUMP_EFFECT_LIMIT) {
                state.retrigger = 1;
                sendStop(v);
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
            state.volume = module->getInstrumentVolume(instrument);
        }
        state.effect = effect;
        state.effectParam = param;
        applyEffect(v, effect, param);
    }
}

void SongPlayer::applyEffect(int v, std::uint8_t effect, std::uint8_t param) {
    VoiceState& state = voices[v];
    switch (effect) {
    case 1:
        state.volume = param;
        sendVolume(v, param);
        break;
    case 2:
        speed = param;
        break;
    case 4:
        state.period = static_cast<std::uint16_t>(state.period - param);
        sendFrequency(v, periodToFrequency(state.period));
        break;
    case 5:
        state.period = static_cast<std::uint16_t>(state.period + param);
        sendFrequency(v, periodToFrequency(state.period));
        break;
    case 6:
        state.vibrato = param;
        state.autoSlide = 0;
        state.arpeggio = 0;
        break;
    case 7:
        jumpPosition = param;
        break;
    case 8:
        state.autoSlide = static_cast<std::int8_t>(param);
        state.arpeggio = 0;
        state.vibrato = 0;
        break;
    case 9:
        state.arpeggio = param;
        state.autoSlide = 0;
        state.vibrato = 0;
        break;
    case 11:
        state.fxControl = param;
        break;
    case 13:
        state.fxControl ^= 1;
        [[fallthrough]];
    case 14:
        state.adsrPos = 0;
        state.adsrCount = 1;
        if (state.adsrControl == 0) state.adsrControl = 1;
        state.arpeggio = param;
        break;
    case 15:
        state.arpeggio = param;
        break;
    default: // 0 arpeggio for this row (run per tick), 3 and 12 none, 10 transposes only
        break;
    }
}

void SongPlayer::triggerNotes() {
    for (int v = 0; v < VOICE_COUNT; ++v) {
        VoiceState& state = voices[v];
        if (state.retrigger == 1) {
            std::int32_t startVolume = state.volume;
            const std::uint8_t number = state.instrument;
            std::uint16_t waveLength = 0;
            const std::uint8_t* wave = nullptr;
            if (module->getSynthWave(number, waveLength, wave)) {
                std::memcpy(waveBuffers[v], wave, WAVE_BUFFER_SIZE);
                std::uint8_t egDelay = 0, lfoDelay = 0, fxDelay = 0, modDelay = 0;
                module->getSynthDelays(number, egDelay, lfoDelay, fxDelay, modDelay);
                state.egCount = static_cast<std::uint8_t>(egDelay + 1);
                state.modCount = static_cast<std::uint8_t>(modDelay + 1);
                state.lfoCount = static_cast<std::uint8_t>(lfoDelay + 1);
                state.fxCount = static_cast<std::uint8_t>(fxDelay + 1);
                module->getSynthControls(number, state.adsrControl, state.lfoControl,
                                         state.egControl, state.fxControl, state.modControl);
                std::uint8_t adsrTable = 0, adsrSpeed = 0;
                std::uint16_t adsrLength = 0;
                module->getSynthAdsr(number, adsrTable, adsrLength, adsrSpeed);
                state.adsrCount = adsrSpeed;
                if (state.adsrControl != 0) {
                    startVolume = module->getTableByte(adsrTable, 0) * state.volume / 256;
                }
            }
            sendStart(v, number, periodToFrequency(state.period), startVolume);
        }
        if (state.period != 0 && state.newNote == 1) {
            sendFrequency(v, periodToFrequency(state.period));
            state.newNote = 0;
        }
    }
}

void SongPlayer::applyArpeggio(int v, std::uint8_t nibbles) {
    VoiceState& state = voices[v];
    int offset = 0;
    if (arpeggioCounter == 1) offset = nibbles & 15;
    if (arpeggioCounter == 2) offset = nibbles >> 4;
    state.period = periodForNote(static_cast<std::int8_t>(state.note + offset));
    sendFrequency(v, periodToFrequency(state.period));
}

void SongPlayer::applyAutoSlide(int v, std::int8_t step) {
    VoiceState& state = voices[v];
    state.period = static_cast<std::uint16_t>(state.period + step);
    sendFrequency(v, periodToFrequency(state.period));
}

void SongPlayer::applyVibrato(int v) {
    VoiceState& state = voices[v];
    if (state.note == 0) return;
    int offset = VIBRATO_TABLE[vibratoIndex & 7] / state.vibrato;
    sendFrequency(v, periodToFrequency(static_cast<std::uint16_t>(state.period + offset)));
}

void SongPlayer::modulateSynth(int v) {
    VoiceState& state = voices[v];
    const std::uint8_t number = state.instrument;
    std::uint8_t* buffer = waveBuffers[v];
    bool waveChanged = false;

    if (state.adsrControl != 0 && countDown(state.adsrCount)) {
        std::uint8_t table = 0, speedTicks = 0;
        std::uint16_t length = 0;
        module->getSynthAdsr(number, table, length, speedTicks);
        state.adsrCount = speedTicks;
        auto volume = static_cast<std::uint8_t>(module->getTableByte(table, state.adsrPos) *
                                                state.volume / 256);
        sendVolume(v, volume);
        advanceGroup(state.adsrPos, length, state.adsrControl);
    }
    if (state.lfoControl != 0 && countDown(state.lfoCount)) {
        std::uint8_t table = 0, speedTicks = 0, depth = 0;
        std::uint16_t length = 0;
        module->getSynthLfo(number, table, length, speedTicks, depth);
        state.lfoCount = speedTicks;
        const int divisor = depth == 0 ? 1 : depth;
        const int offset = (module->getTableByte(table, state.lfoPos) - 128) / divisor;
        sendFrequency(v, periodToFrequency(static_cast<std::uint16_t>(state.period + offset)));
        advanceGroup(state.lfoPos, length, state.lfoControl);
    }
    if (state.egControl != 0 && countDown(state.egCount)) {
        std::uint8_t table = 0, speedTicks = 0;
        std::uint16_t length = 0;
        module->getSynthEg(number, table, length, speedTicks);
        state.egCount = speedTicks;
        const int inverted = module->getTableByte(table, state.egPos) >> 3;
        std::uint16_t waveLength = 0;
        const std::uint8_t* wave = nullptr;
        if (module->getSynthWave(number, waveLength, wave)) {
            std::memcpy(buffer, wave, WAVE_BUFFER_SIZE);
        }
        for (int i = 0; i < inverted; ++i) buffer[i] = static_cast<std::uint8_t>(255 - buffer[i]);
        waveChanged = true;
        advanceGroup(state.egPos, length, state.egControl);
    }
    if (state.fxControl != 0 && countDown(state.fxCount)) {
        std::uint8_t waveTable = 0, fxSpeed = 0;
        module->getSynthFx(number, waveTable, fxSpeed);
        state.fxCount = 1;
        waveChanged = true;
        switch (state.fxControl) {
        case 1:
            smoothWave(v);
            state.fxCount = fxSpeed;
            break;
        case 2:
            morphWave(v, waveTable, fxSpeed, true);
            break;
        case 3:
        case 5:
            morphWave(v, waveTable, fxSpeed, false);
            break;
        case 4:
            morphWave(v, static_cast<std::uint8_t>(waveTable + 1), fxSpeed, false);
            break;
        default:
            break;
        }
    }
    if (state.modControl != 0 && countDown(state.modCount)) {
        std::uint8_t table = 0, speedTicks = 0;
        std::uint16_t length = 0;
        module->getSynthMod(number, table, length, speedTicks);
        state.modCount = speedTicks;
        buffer[WAVE_BUFFER_SIZE - 1] = module->getTableByte(table, state.modPos);
        advanceGroup(state.modPos, length, state.modControl);
        sendRepeat(v);
        return;
    }
    if (waveChanged) sendRepeat(v);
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

SongLength measureSongLength(const Module& module) {
    SongLength length{};
    // The first row is read on the tick that brings tickCounter up to speed.
    length.startupTicks = static_cast<std::uint32_t>(SongPlayer::INITIAL_SPEED -
                                                     SongPlayer::INITIAL_TICK_COUNTER - 1);
    const std::uint32_t steps = module.getStepCount();
    if (steps == 0) return length;
    // A step always starts with no jump pending, so (step, speed) at its first row decides all
    // that follows; the first repeat of such a pair is where the song starts over.
    std::unordered_map<std::uint32_t, std::uint64_t> startTick;
    std::uint32_t step = 0;
    std::int32_t speed = SongPlayer::INITIAL_SPEED;
    std::uint64_t ticks = 0;
    for (;;) {
        const auto [seen, first] =
            startTick.try_emplace(step * 256u + static_cast<std::uint32_t>(speed), ticks);
        if (!first) {
            length.ticksToLoop = ticks;
            length.loopStep = step;
            length.loopStartTick = seen->second;
            return length;
        }
        std::int32_t jump = -1;
        for (int row = 0; row < ROWS_PER_PATTERN; ++row) {
            for (int v = 0; v < VOICE_COUNT; ++v) {
                const std::uint8_t* bytes = module.getPatternRow(
                    module.getPatternNumber(static_cast<std::uint16_t>(step), v), row);
                if (bytes == nullptr) continue;
                const int effect = bytes[1] & 0x0F;
                if (effect == 2) speed = bytes[2];
                if (effect == 7) jump = bytes[2];
            }
            ticks += static_cast<std::uint64_t>(std::max(speed, 1));
        }
        step = jump != -1 ? static_cast<std::uint32_t>(jump) : step + 1;
        if (step >= steps) step = 0;
    }
}
