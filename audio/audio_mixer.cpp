#include "audio/audio_mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

namespace audio {

namespace {

// Scales an excess-128 byte by a 0..64 volume and returns it as a signed offset from the zero
// level, exactly as the byte that a voice outputs: floor((byte - 128) * volume / 64), kept to
// 8 bits. The product is taken in 64 bits so that no volume can overflow it.
inline int scaledOffset(std::uint8_t byte, std::int32_t volume) {
    // Within 0..64 the result already fits in 8 bits.
    if (volume >= 0 && volume <= music::FULL_VOLUME) return ((byte - 128) * volume) >> 6;
    std::int64_t product = std::int64_t{byte - 128} * volume;
    std::uint8_t output = static_cast<std::uint8_t>((product >> 6) + 128);
    return output - 128;
}

// Where the levels of one side of the block change: from frame f on, a side's level is the sum
// of its changes up to f. Both sides share a word per frame, the right one in the upper half,
// so that one running sum makes both; the words are unsigned, so that the sums wrap instead of
// overflowing on the way, and each half is wide enough for the sum of every voice's extreme.
template <typename Word> struct LevelChanges {
    Word* words;
    int shift; // 0 for the left side, half the word for the right

    // A level or a change of level, placed in this side's half.
    Word placed(int level) const { return static_cast<Word>(static_cast<Word>(level) << shift); }
    void add(std::int64_t frame, Word change) const { words[frame] += change; }
};

// Records where a voice's level changes over the block, stepping its phase one frame at a time.
template <typename Word> void mixVoiceFrameByFrame(MixerVoice& voice, LevelChanges<Word> changes) {
    Word offset = changes.placed(scaledOffset(voice.currentByte(), voice.volume));
    changes.add(0, offset);
    double phase = voice.phase;
    const double step = voice.step;
    for (int frame = 1; frame <= FRAMES_PER_TICK; ++frame) {
        phase += 1.0;
        if (phase < step) continue;
        phase -= step;
        if (!voice.advance()) {
            changes.add(frame, static_cast<Word>(0 - offset));
            break;
        }
        const Word next = changes.placed(scaledOffset(voice.currentByte(), voice.volume));
        changes.add(frame, static_cast<Word>(next - offset));
        offset = next;
    }
    voice.phase = phase;
}

// Loops up to this many bytes are mixed from a table of their levels.
constexpr int MAX_TABLED_LOOP = 256;

// Where a voice without a repeat block turns back to its loop or ends: the loop's end, or the
// sample's; zero when the loop's end lies beyond the 16-bit position, which then wraps first.
std::uint32_t plainEnd(const MixerVoice& voice) {
    if (voice.repeatLength <= 2) return voice.length;
    const std::uint32_t loopEnd = std::uint32_t{voice.repeatStart} + voice.repeatLength;
    return loopEnd <= UINT16_MAX ? loopEnd : 0;
}

// A double's bits and back (std::bit_cast, which not every standard library here has yet).
std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The exponent of the lowest set bit of a positive finite double.
int lowestBitExponent(double value) {
    const std::uint64_t bits = bitsOf(value);
    const auto biasedExponent = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biasedExponent == 0) return -1074 + std::countr_zero(fraction);
    return biasedExponent - 1075 + std::countr_zero(fraction | std::uint64_t{1} << 52);
}

// 2^exponent, for exponents of normal doubles; multiplying by it is exact.
double powerOfTwo(int exponent) {
    return doubleOf(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// The double nearest to a whole number, as a whole number (ties to even, as the hardware does).
std::int64_t nearestDouble(std::int64_t value) {
    return static_cast<std::int64_t>(static_cast<double>(value));
}

// The same changes as mixVoiceFrameByFrame, without stepping the phase frame by frame, which is a
// chain of dependent additions and costs more than the mixing itself. The phase is counted in
// whole units of the finest bit that the phase, the step and 1.0 use. While every sum stays
// below 2^53 units the double additions are exact, so the frame at which the voice moves on
// for the k-th time follows from k alone, and the level is recorded only where it changes.
// Returns false, having changed nothing, for a voice whose phase this cannot count exactly: a
// step below one frame, or one so close under a power of two that adding 1.0 rounds.
template <typename Word> bool mixVoiceInRuns(MixerVoice& mixerVoice, LevelChanges<Word> changes) {
    const double step = mixerVoice.step;
    const double phase = mixerVoice.phase;
    if (!(step >= 1.0) || !(phase >= 0.0) || !(phase < 0x1p52)) return false;
    int unit = std::min(lowestBitExponent(step), 0);
    if (phase != 0.0) unit = std::min(unit, lowestBitExponent(phase));
    // With a step of at least 1.0, finer units would put the step beyond 2^53 of them.
    if (unit < -52) return false;
    const double stepUnits = step * powerOfTwo(-unit);
    const double phaseUnits = phase * powerOfTwo(-unit);
    const int shift = -unit; // 1.0 in units
    const std::int64_t one = std::int64_t{1} << shift;
    if (stepUnits + static_cast<double>(one) > 0x1p53 || phaseUnits >= 0x1p62) return false;
    const auto stepCount = static_cast<std::int64_t>(stepUnits);
    auto count = static_cast<std::int64_t>(phaseUnits);

    // A copy the compiler can keep in registers, since the level stores cannot alias it.
    MixerVoice voice = mixerVoice;
    Word offset = changes.placed(scaledOffset(voice.currentByte(), voice.volume));
    changes.add(0, offset);
    // Moves the voice on by a byte from frame `frame` on; false when a one-shot sample ended.
    auto moveOn = [&](std::int64_t frame) {
        if (!voice.advance()) {
            changes.add(frame, static_cast<Word>(0 - offset));
            return false;
        }
        const Word next = changes.placed(scaledOffset(voice.currentByte(), voice.volume));
        changes.add(frame, static_cast<Word>(next - offset));
        offset = next;
        return true;
    };

    // A phase left at or above a step that has just shrunk moves on one byte a frame until it
    // is below the step again; these sums can round, as the double ones do.
    int frame = 0;
    bool playing = true;
    while (count >= stepCount && frame < FRAMES_PER_TICK) {
        count = nearestDouble(nearestDouble(count + one) - stepCount);
        playing = moveOn(++frame);
        if (!playing) break;
    }
    if (playing && frame < FRAMES_PER_TICK) {
        // Below the step the k-th move comes at the first frame whose sum reaches k steps;
        // `reach` is k steps less the phase, plus what rounds the division up.
        std::int64_t reach = (std::int64_t{frame} << shift) - count + one - 1;
        std::int64_t movesAt = 0;
        const std::uint32_t loopEnd = std::uint32_t{voice.repeatStart} + voice.repeatLength;
        if (voice.repeatLength > 2 && voice.repeatLength <= MAX_TABLED_LOOP &&
            loopEnd <= UINT16_MAX && voice.position >= voice.repeatStart &&
            voice.position < loopEnd) {
            // A short loop, such as a synth wave, goes round many times a tick: its levels are
            // worked out once, and moving on is a step round the table.
            Word loopLevels[MAX_TABLED_LOOP];
            const int loopLength = voice.repeatLength;
            for (int i = 0; i < loopLength; ++i) {
                const auto at = static_cast<std::uint16_t>(voice.repeatStart + i);
                loopLevels[i] = changes.placed(scaledOffset(voice.byteAt(at), voice.volume));
            }
            int index = voice.position - voice.repeatStart;
            for (;;) {
                reach += stepCount;
                movesAt = reach >> shift;
                if (movesAt > FRAMES_PER_TICK) break;
                index = index + 1 == loopLength ? 0 : index + 1;
                const Word next = loopLevels[index];
                changes.add(movesAt, static_cast<Word>(next - offset));
                offset = next;
            }
            voice.position = static_cast<std::uint16_t>(voice.repeatStart + index);
        } else if (voice.blockLength == 0 && voice.position < plainEnd(voice)) {
            // A long loop or a one-shot sample read straight from its bytes: the same moves as
            // MixerVoice::advance, without the repeat block to look for.
            const std::uint8_t* bytes = voice.data;
            const bool loops = voice.repeatLength > 2;
            const std::uint32_t end = plainEnd(voice);
            std::uint32_t position = voice.position;
            for (;;) {
                reach += stepCount;
                movesAt = reach >> shift;
                if (movesAt > FRAMES_PER_TICK) break;
                if (++position >= end) {
                    if (!loops) {
                        voice.active = 0;
                        changes.add(movesAt, static_cast<Word>(0 - offset));
                        break;
                    }
                    position = voice.repeatStart;
                }
                const Word next = changes.placed(scaledOffset(bytes[position], voice.volume));
                changes.add(movesAt, static_cast<Word>(next - offset));
                offset = next;
            }
            voice.position = static_cast<std::uint16_t>(position);
        } else {
            for (;;) {
                reach += stepCount;
                movesAt = reach >> shift;
                if (movesAt > FRAMES_PER_TICK || !moveOn(movesAt)) break;
            }
        }
        // The phase after the last move in the block, or at the end of the block.
        const std::int64_t lastFrame = std::min<std::int64_t>(movesAt, FRAMES_PER_TICK);
        count =
            (lastFrame << shift) - (reach - one + 1) + (movesAt > FRAMES_PER_TICK ? stepCount : 0);
    }
    voice.phase = static_cast<double>(count) * powerOfTwo(unit);
    mixerVoice = voice;
    return true;
}

// Mixes the voices into one block of bytes: each voice records where its level changes, one
// running sum turns the changes into both sides' levels, and each level is divided among the
// voices and moved to the excess-128 zero.
// A fixed divisor (the usual four voices) keeps the truncating division cheap.
template <typename Word, typename Half, int FixedDivisor>
void mixBlock(MixerVoice* voices, int voiceCount, bool stereo, std::uint8_t* out, int divisor) {
    constexpr int HALF_BITS = 8 * sizeof(Half);
    if constexpr (FixedDivisor != 0) divisor = FixedDivisor;
    Word levels[FRAMES_PER_TICK + 1] = {};
    for (int v = 0; v < voiceCount; ++v) {
        MixerVoice& voice = voices[v];
        if (voice.active == 0 || voice.data == nullptr) continue;
        const LevelChanges<Word> changes{levels, voice.onLeft == 1 ? 0 : HALF_BITS};
        if (!mixVoiceInRuns(voice, changes)) mixVoiceFrameByFrame(voice, changes);
    }
    // Six frames a round (882 = 6 * 147) keep the loop's own counting out of the running sum.
    static_assert(FRAMES_PER_TICK % 6 == 0);
    Word sum = 0;
    for (int frame = 0; frame < FRAMES_PER_TICK; frame += 6) {
        for (int i = 0; i < 6; ++i) {
            sum += levels[frame + i];
            levels[frame + i] = sum;
        }
    }
    using SignedWord = std::make_signed_t<Word>;
    if (stereo) {
        for (int frame = 0; frame < FRAMES_PER_TICK; ++frame) {
            const auto left = static_cast<Half>(levels[frame]);
            const auto right =
                static_cast<SignedWord>(levels[frame] - static_cast<Word>(left)) >> HALF_BITS;
            out[2 * frame] = static_cast<std::uint8_t>(left / divisor + 128);
            out[2 * frame + 1] = static_cast<std::uint8_t>(right / divisor + 128);
        }
    } else {
        for (int frame = 0; frame < FRAMES_PER_TICK; ++frame) {
            const auto left = static_cast<Half>(levels[frame]);
            out[frame] = static_cast<std::uint8_t>(left / divisor + 128);
        }
    }
}

} // namespace

void MixerVoice::nextFrame(std::uint8_t& left, std::uint8_t& right) {
    left = 128;
    right = 128;
    if (active == 0 || data == nullptr) return;
    std::uint8_t output = static_cast<std::uint8_t>(scaledOffset(currentByte(), volume) + 128);
    (onLeft == 1 ? left : right) = output;
    phase += 1.0;
    if (phase < step) return;
    phase -= step;
    advance();
}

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
    target->volume = volume > music::FULL_VOLUME ? music::FULL_VOLUME : volume;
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
    if (MixerVoice* target = voiceAt(voice))
        target->volume = volume > music::FULL_VOLUME ? music::FULL_VOLUME : volume;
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

// Mixing runs voice by voice over the whole block rather than frame by frame: a voice's state
// depends only on itself, and integer sums do not care about order, so the bytes are the same
// as calling MixerVoice::nextFrame for every voice in every frame. A voice's level changes only
// when it moves on a byte, so each voice records just those changes and one running sum per
// side turns them into levels. The divisor is a constant for the usual four voices, which keeps
// the truncating division cheap.
template <int FixedVoiceCount> void AudioMixer::mixFrames(int divisor) {
    // Half a 32-bit word holds both sides' levels for up to 255 voices of at most 128 each.
    if (voiceCount <= 255) {
        mixBlock<std::uint32_t, std::int16_t, FixedVoiceCount>(voices, voiceCount, stereo,
                                                               mixBuffer, divisor);
    } else {
        mixBlock<std::uint64_t, std::int32_t, FixedVoiceCount>(voices, voiceCount, stereo,
                                                               mixBuffer, divisor);
    }
}

bool AudioMixer::mixTick() {
    if (voiceCount == 4) {
        mixFrames<4>(4);
    } else {
        mixFrames<0>(voiceCount);
    }
    // The voices mix on whatever the level: music that is turned on again goes on from here.
    if (outputLevel != nullptr)
        applyOutputLevel(mixBuffer, getBlockBytes(), outputLevel->muted(), outputLevel->volume());
    if (stream != nullptr) stream->write(mixBuffer, getBlockBytes());
    return true;
}

} // namespace audio
