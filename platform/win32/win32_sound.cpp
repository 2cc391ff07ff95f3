// The sound device on Windows: DirectSound, called directly. The handles are the interfaces.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>

#include <dsound.h>

#include "platform/sound.h"

#include <cstring>

namespace platform {
namespace {

// The opaque device handle is the IDirectSound interface pointer itself, cast back with no lookup
// or check.
IDirectSound* toDevice(SoundDevice device) {
    return reinterpret_cast<IDirectSound*>(device);
}
IDirectSoundBuffer* toBuffer(SoundBuffer buffer) {
    return reinterpret_cast<IDirectSoundBuffer*>(buffer);
}

// The struct is zeroed first so its padding and any field not copied stay 0; cbSize is taken from
// extraSize as given.
WAVEFORMATEX toSystemFormat(const WaveFormat& format) {
    WAVEFORMATEX system;
    std::memset(&system, 0, sizeof system);
    system.wFormatTag = format.formatTag;
    system.nChannels = format.channels;
    system.nSamplesPerSec = format.samplesPerSec;
    system.nAvgBytesPerSec = format.avgBytesPerSec;
    system.nBlockAlign = format.blockAlign;
    system.wBitsPerSample = format.bitsPerSample;
    system.cbSize = format.extraSize;
    return system;
}

} // namespace

SoundResult soundCreate(SoundDevice* device) {
    IDirectSound* created = nullptr;
    // A null device GUID asks DirectSound for the default playback device.
    HRESULT result = DirectSoundCreate(nullptr, &created, nullptr);
    *device = reinterpret_cast<SoundDevice>(created);
    // The handle is written whatever the result, so a caller must check the returned result before
    // using it.
    return result;
}

SoundResult soundInitialize(SoundDevice device) {
    // Initialize with a null GUID names the default device.
    return toDevice(device)->Initialize(nullptr);
}

SoundResult soundSetCooperativeLevel(SoundDevice device, WindowHandle window, unsigned level) {
    // The level is passed through unchanged, so callers give DirectSound's own DSSCL values.
    return toDevice(device)->SetCooperativeLevel(reinterpret_cast<HWND>(window), level);
}

SoundResult soundCreateBuffer(SoundDevice device, const SoundBufferDescription& description,
                              SoundBuffer* buffer) {
    // The description's first form (20 bytes in a 32-bit program) has the platform's own size
    // for that form here: the size field tells the system which form it reads.
    WAVEFORMATEX format;
    DSBUFFERDESC system;
    std::memset(&system, 0, sizeof system);
    // Any other size, not only the larger form's, selects the full DSBUFFERDESC.
    system.dwSize = description.size == 20 ? sizeof(DSBUFFERDESC1) : sizeof(DSBUFFERDESC);
    system.dwFlags = description.flags;
    system.dwBufferBytes = description.bufferBytes;
    system.dwReserved = description.reserved;
    // format lives outside this block because lpwfxFormat points at it and CreateSoundBuffer reads
    // it later; with no format the pointer stays null from the memset.
    if (description.format != nullptr) {
        format = toSystemFormat(*description.format);
        system.lpwfxFormat = &format;
    }
    IDirectSoundBuffer* created = nullptr;
    HRESULT result = toDevice(device)->CreateSoundBuffer(&system, &created, nullptr);
    *buffer = reinterpret_cast<SoundBuffer>(created);
    return result;
}

SoundResult soundRelease(SoundDevice device) {
    // Release returns the interface's remaining reference count, which is what comes back here as
    // the result.
    return toDevice(device)->Release();
}

SoundResult bufferSetFormat(SoundBuffer buffer, const WaveFormat& format) {
    WAVEFORMATEX system = toSystemFormat(format);
    return toBuffer(buffer)->SetFormat(&system);
}

SoundResult bufferPlay(SoundBuffer buffer, std::uint32_t flags) {
    // The reserved argument and priority are both 0; the flags, such as looping, pass straight
    // through.
    return toBuffer(buffer)->Play(0, 0, flags);
}

SoundResult bufferStop(SoundBuffer buffer) {
    return toBuffer(buffer)->Stop();
}

SoundResult bufferLock(SoundBuffer buffer, std::uint32_t offset, std::uint32_t bytes,
                       void** firstPart, std::uint32_t* firstSize, void** secondPart,
                       std::uint32_t* secondSize) {
    DWORD first = 0, second = 0;
    // A lock may wrap past the buffer's end: with a 1000-byte buffer, offset 900 and 200 bytes
    // give 100 bytes at 900 and 100 bytes at the start; the second size is asked for only when the
    // caller wants the second part.
    HRESULT result = toBuffer(buffer)->Lock(offset, bytes, firstPart, &first, secondPart,
                                            secondPart != nullptr ? &second : nullptr, 0);
    *firstSize = first;
    // secondSize may be null; firstSize must not be.
    if (secondSize != nullptr) *secondSize = second;
    return result;
}

SoundResult bufferUnlock(SoundBuffer buffer, void* firstPart, std::uint32_t firstSize,
                         void* secondPart, std::uint32_t secondSize) {
    // The pointers and sizes must be the ones bufferLock returned, including the second part.
    return toBuffer(buffer)->Unlock(firstPart, firstSize, secondPart, secondSize);
}

SoundResult bufferGetCurrentPosition(SoundBuffer buffer, std::uint32_t* playPosition,
                                     std::uint32_t* writePosition) {
    DWORD play = 0, write = 0;
    HRESULT result = toBuffer(buffer)->GetCurrentPosition(&play, &write);
    // Either position may be skipped by passing null.
    if (playPosition != nullptr) *playPosition = play;
    if (writePosition != nullptr) *writePosition = write;
    return result;
}

SoundResult bufferSetVolume(SoundBuffer buffer, std::int32_t volume) {
    // DirectSound volume is in hundredths of a decibel, 0 being full and negative values quieter.
    return toBuffer(buffer)->SetVolume(volume);
}

SoundResult bufferSetFrequency(SoundBuffer buffer, std::uint32_t frequency) {
    return toBuffer(buffer)->SetFrequency(frequency);
}

SoundResult bufferSetPan(SoundBuffer buffer, std::int32_t pan) {
    // Negative pans to the left and positive to the right.
    return toBuffer(buffer)->SetPan(pan);
}

SoundResult bufferRelease(SoundBuffer buffer) {
    return toBuffer(buffer)->Release();
}

} // namespace platform
