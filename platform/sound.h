// The sound device, in the shape of the desktop's streaming sound interface: a device, a primary
// buffer that sets the output format, and a looping secondary buffer used as a byte ring, written
// in locked regions while the device plays it. Every operation returns 0 for success or an error
// code, as the desktop interface does; which results matter is the caller's decision.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace platform {

struct SoundDeviceObject;
struct SoundBufferObject;
using SoundDevice = SoundDeviceObject*;
using SoundBuffer = SoundBufferObject*;
using SoundResult = std::int32_t;

constexpr SoundResult SOUND_OK = 0;
constexpr SoundResult SOUND_ERROR_GENERIC = static_cast<SoundResult>(0x80004005u);
constexpr SoundResult SOUND_ERROR_NO_DRIVER = static_cast<SoundResult>(0x88780078u);
constexpr SoundResult SOUND_ERROR_ALREADY_INITIALIZED = static_cast<SoundResult>(0x88780082u);
constexpr SoundResult SOUND_ERROR_INVALID_PARAM = static_cast<SoundResult>(0x80070057u);
constexpr SoundResult SOUND_ERROR_OUT_OF_MEMORY = static_cast<SoundResult>(0x8007000Eu);

constexpr unsigned SOUND_COOPERATIVE_EXCLUSIVE = 3;

constexpr std::uint32_t SOUND_BUFFER_PRIMARY = 0x1;
constexpr std::uint32_t SOUND_BUFFER_LOCSOFTWARE = 0x8;
constexpr std::uint32_t SOUND_BUFFER_CTRL3D = 0x10;
constexpr std::uint32_t SOUND_BUFFER_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t SOUND_BUFFER_CTRLPAN = 0x40;
constexpr std::uint32_t SOUND_BUFFER_CTRLVOLUME = 0x80;
constexpr std::uint32_t SOUND_BUFFER_CTRLPOSITIONNOTIFY = 0x100;
constexpr std::uint32_t SOUND_BUFFER_STICKYFOCUS = 0x4000;
constexpr std::uint32_t SOUND_BUFFER_GLOBALFOCUS = 0x8000;

constexpr std::uint32_t SOUND_PLAY_LOOPING = 0x1;

constexpr std::uint16_t SOUND_FORMAT_PCM = 1;

struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

struct SoundBufferDescription {
    std::uint32_t size = 0; // 20: the record's size on the desktop system
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    std::uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

// Opens the default output device.
SoundResult soundCreate(SoundDevice* device);
SoundResult soundInitialize(SoundDevice device);
SoundResult soundSetCooperativeLevel(SoundDevice device, WindowHandle window, unsigned level);
SoundResult soundCreateBuffer(SoundDevice device, const SoundBufferDescription& description,
                              SoundBuffer* buffer);
SoundResult soundRelease(SoundDevice device);

SoundResult bufferSetFormat(SoundBuffer buffer, const WaveFormat& format);
SoundResult bufferPlay(SoundBuffer buffer, std::uint32_t flags);
SoundResult bufferStop(SoundBuffer buffer);
// One or two regions covering bytes at offset of the ring; the second starts at offset 0 when
// the range wraps, and is null with size 0 otherwise.
SoundResult bufferLock(SoundBuffer buffer, std::uint32_t offset, std::uint32_t bytes,
                       void** firstPart, std::uint32_t* firstSize, void** secondPart,
                       std::uint32_t* secondSize);
SoundResult bufferUnlock(SoundBuffer buffer, void* firstPart, std::uint32_t firstSize,
                         void* secondPart, std::uint32_t secondSize);
// The offset now being played, and the offset ahead of which writing is safe.
SoundResult bufferGetCurrentPosition(SoundBuffer buffer, std::uint32_t* playPosition,
                                     std::uint32_t* writePosition);
SoundResult bufferSetVolume(SoundBuffer buffer, std::int32_t volume);
SoundResult bufferSetFrequency(SoundBuffer buffer, std::uint32_t frequency);
SoundResult bufferSetPan(SoundBuffer buffer, std::int32_t pan);
SoundResult bufferRelease(SoundBuffer buffer);

} // namespace platform
