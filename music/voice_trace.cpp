/*
 * Turns every voice operation into one text line prefixed with the tick the driver last set, then
 * forwards the same call with its arguments unchanged to the next sink when there is one. All five
 * operations format through line, which appends to one growing string. take hands that string over
 * and leaves it empty, so each call returns only the lines written since the call before.
 */
#include "music/voice_trace.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "music/song_player.h"

namespace music {

std::string VoiceTrace::take() {
    std::string lines;
    // Swapping moves the collected lines out without copying them and leaves text empty for the
    // next batch.
    lines.swap(text);
    return lines;
}

void VoiceTrace::line(const char* format, ...) {
    char buffer[160];
    // The tick prefix takes at most 20 digits and a space, so used stays far below 160 and the
    // operation text always has room after it; vsnprintf cuts anything longer to fit the buffer.
    int used = std::snprintf(buffer, sizeof buffer, "%" PRIu64 " ", currentTick);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer + used, sizeof buffer - used, format, arguments);
    va_end(arguments);
    text += buffer;
    text += '\n';
}

void VoiceTrace::startVoice(int voice, const VoiceSound& sound, std::int32_t frequency,
                            std::int32_t volume) {
    line("start %d %d %d %d", voice, sound.instrument, static_cast<int>(frequency),
         static_cast<int>(volume));
    if (next != nullptr) next->startVoice(voice, sound, frequency, volume);
}

void VoiceTrace::stopVoice(int voice) {
    line("stop %d", voice);
    if (next != nullptr) next->stopVoice(voice);
}

void VoiceTrace::setVoiceFrequency(int voice, std::int32_t frequency) {
    line("freq %d %d", voice, static_cast<int>(frequency));
    if (next != nullptr) next->setVoiceFrequency(voice, frequency);
}

void VoiceTrace::setVoiceVolume(int voice, std::int32_t volume) {
    line("vol %d %d", voice, static_cast<int>(volume));
    if (next != nullptr) next->setVoiceVolume(voice, volume);
}

void VoiceTrace::setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                                std::uint16_t blockLength) {
    // The replay always passes its 32-byte wave buffer.
    char hex[2 * SongPlayer::WAVE_BUFFER_SIZE + 1];
    for (int i = 0; i < SongPlayer::WAVE_BUFFER_SIZE; ++i) {
        // Each call writes two digits and a terminator, and the next call overwrites that
        // terminator; after the last byte, hex holds 64 digits ending at hex[64]. A byte of 10
        // prints as 0a.
        std::snprintf(hex + 2 * i, 3, "%02x", blockData[i]);
    }
    line("repeat %d %d %d %s", voice, blockStart, blockLength, hex);
    if (next != nullptr) next->setVoiceRepeat(voice, blockData, blockStart, blockLength);
}

} // namespace music
