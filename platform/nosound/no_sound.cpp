// The sound device of a program that has none: creation fails as it does on a machine without a
// sound driver, so a mixer started here runs without output.
#include "platform/sound.h"

namespace platform {

// The out-pointer is cleared when given, so the caller is left holding no device.
SoundResult soundCreate(SoundDevice* device) {
    if (device != nullptr) *device = nullptr;
    return SOUND_ERROR_NO_DRIVER;
}
// No device is ever made, so every later call answers SOUND_ERROR_INVALID_PARAM, just as it would
// for an invalid handle.
SoundResult soundInitialize(SoundDevice) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult soundSetCooperativeLevel(SoundDevice, WindowHandle, unsigned) {
    return SOUND_ERROR_INVALID_PARAM;
}
// Like soundCreate, this clears the out-pointer so the caller has no buffer handle to use.
SoundResult soundCreateBuffer(SoundDevice, const SoundBufferDescription&, SoundBuffer* buffer) {
    if (buffer != nullptr) *buffer = nullptr;
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult soundRelease(SoundDevice) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferSetFormat(SoundBuffer, const WaveFormat&) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferPlay(SoundBuffer, std::uint32_t) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferStop(SoundBuffer) {
    return SOUND_ERROR_INVALID_PARAM;
}
// The region pointers and sizes are left untouched, so a caller must check the result before
// reading them.
SoundResult bufferLock(SoundBuffer, std::uint32_t, std::uint32_t, void**, std::uint32_t*, void**,
                       std::uint32_t*) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferUnlock(SoundBuffer, void*, std::uint32_t, void*, std::uint32_t) {
    return SOUND_ERROR_INVALID_PARAM;
}
// The play and write positions are not written either.
SoundResult bufferGetCurrentPosition(SoundBuffer, std::uint32_t*, std::uint32_t*) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferSetVolume(SoundBuffer, std::int32_t) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferSetFrequency(SoundBuffer, std::uint32_t) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferSetPan(SoundBuffer, std::int32_t) {
    return SOUND_ERROR_INVALID_PARAM;
}
SoundResult bufferRelease(SoundBuffer) {
    return SOUND_ERROR_INVALID_PARAM;
}

} // namespace platform
