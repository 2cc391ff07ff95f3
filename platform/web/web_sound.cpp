// The sound device in a web browser. The looping buffer is a byte ring in the program's memory,
// which is shared with the page's audio worklet (page/ring-player.js): the worklet plays straight
// from the ring at 44,100 Hz and publishes its play position atomically, as a looping hardware
// buffer would. Writers only ever write ahead of the play position, so no lock is needed; the end
// of what is written is published after the bytes, so the worklet can tell an underrun.
//
// Browsers start sound only after the user has pressed a key or clicked; until then the ring
// stands still, and so does the music that waits on it.
#include "platform/sound.h"
#include "platform/sound_ring.h"
#include "platform/web/ring_stream.h"
#include "platform/web/web_shared.h"

#include <emscripten.h>

#include <atomic>
#include <new>

namespace platform {

namespace {

// Shared with the worklet, which reads and writes it as 32-bit words in this order.
struct RingControl {
    std::atomic<std::int32_t> ring{0};         // address of the ring
    std::atomic<std::int32_t> size{0};         // its length in bytes
    std::atomic<std::int32_t> channels{0};     // 1 or 2, 8-bit unsigned samples
    std::atomic<std::int32_t> playing{0};      // the worklet takes bytes only while set
    std::atomic<std::int32_t> looping{0};      // cleared: the ring plays once
    std::atomic<std::int32_t> playPosition{0}; // the offset the worklet takes next
    std::atomic<std::int32_t> taken{0};        // bytes taken so far, wrapping at 2^32
    std::atomic<std::int32_t> writtenEnd{0};   // the stream position up to which bytes are written
    std::atomic<std::int32_t> underruns{0};    // times the worklet needed bytes not yet written
    std::atomic<std::int32_t> leadingSilence{-1}; // bytes of silence before the first sound
    std::atomic<std::int32_t> soundHash{0};       // FNV-1a of the bytes from the first sound on
    std::atomic<std::int32_t> soundBytes{0};      // how many bytes that hash covers
};
static_assert(sizeof(RingControl) == 12 * 4, "the worklet reads the control block as 12 words");

// One for the program's life: the worklet may still be reading it after the ring is released.
RingControl ringControl;

} // namespace

} // namespace platform

struct platform::SoundBufferObject {
    SoundDeviceObject* device = nullptr;
    RingBuffer ring;
    RingControl* control = nullptr; // null for the primary buffer
};

struct platform::SoundDeviceObject {
    bool initialized = false;
    int channels = 2;
    SoundBufferObject* stream = nullptr;
};

namespace platform {

namespace {

// The page's side runs on the page's thread, whichever thread asks.
bool openPageSound() {
    return MAIN_THREAD_EM_ASM_INT({ return Module.zq.sound.open() ? 1 : 0; }) != 0;
}

void attachRing(RingControl* control) {
    MAIN_THREAD_EM_ASM({ Module.zq.sound.attach($0); }, control);
}

void closePageSound() {
    MAIN_THREAD_EM_ASM({ Module.zq.sound.close(); });
}

} // namespace

SoundResult soundCreate(SoundDevice* device) {
    if (device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    *device = nullptr;
    if (!openPageSound()) return SOUND_ERROR_NO_DRIVER;
    auto* created = new (std::nothrow) SoundDeviceObject;
    if (created == nullptr) {
        closePageSound();
        return SOUND_ERROR_OUT_OF_MEMORY;
    }
    *device = created;
    return SOUND_OK;
}

SoundResult soundInitialize(SoundDevice device) {
    if (device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    if (device->initialized) return SOUND_ERROR_ALREADY_INITIALIZED;
    device->initialized = true;
    return SOUND_OK;
}

SoundResult soundSetCooperativeLevel(SoundDevice device, WindowHandle, unsigned) {
    return device == nullptr ? SOUND_ERROR_INVALID_PARAM : SOUND_OK;
}

SoundResult soundCreateBuffer(SoundDevice device, const SoundBufferDescription& description,
                              SoundBuffer* buffer) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    *buffer = nullptr;
    if (device == nullptr || !bufferMayBeCreated(description, device->stream != nullptr))
        return SOUND_ERROR_INVALID_PARAM;
    auto* created = new (std::nothrow) SoundBufferObject;
    if (created == nullptr) return SOUND_ERROR_OUT_OF_MEMORY;
    created->device = device;
    if (SoundResult made = makeRingBuffer(created->ring, description); made != SOUND_OK) {
        delete created;
        return made;
    }
    if (!created->ring.primary) {
        created->control = &ringControl;
        RingControl& control = ringControl;
        control.playing.store(0);
        control.playPosition.store(0);
        control.taken.store(0);
        control.writtenEnd.store(0);
        control.ring.store(
            static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(created->ring.bytes)));
        control.size.store(static_cast<std::int32_t>(description.bufferBytes));
        control.channels.store(description.format->channels);
        device->stream = created;
        attachRing(created->control);
    }
    *buffer = created;
    return SOUND_OK;
}

SoundResult soundRelease(SoundDevice device) {
    if (device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    closePageSound();
    if (device->stream != nullptr) device->stream->device = nullptr;
    delete device;
    return SOUND_OK;
}

SoundResult bufferSetFormat(SoundBuffer buffer, const WaveFormat& format) {
    if (buffer == nullptr || buffer->device == nullptr || !buffer->ring.primary ||
        !formatIsPlayable(format))
        return SOUND_ERROR_INVALID_PARAM;
    if (buffer->device->stream != nullptr && buffer->device->channels != format.channels)
        return SOUND_ERROR_GENERIC; // not while a stream plays
    buffer->device->channels = format.channels;
    return SOUND_OK;
}

SoundResult bufferPlay(SoundBuffer buffer, std::uint32_t flags) {
    if (buffer == nullptr || buffer->device == nullptr) return SOUND_ERROR_INVALID_PARAM;
    if (!buffer->ring.primary) {
        buffer->control->looping.store((flags & SOUND_PLAY_LOOPING) != 0 ? 1 : 0);
        buffer->control->playing.store(1);
    }
    return SOUND_OK;
}

SoundResult bufferStop(SoundBuffer buffer) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    if (!buffer->ring.primary) buffer->control->playing.store(0);
    return SOUND_OK;
}

SoundResult bufferLock(SoundBuffer buffer, std::uint32_t offset, std::uint32_t bytes,
                       void** firstPart, std::uint32_t* firstSize, void** secondPart,
                       std::uint32_t* secondSize) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    return lockRing(buffer->ring, offset, bytes, firstPart, firstSize, secondPart, secondSize);
}

SoundResult bufferUnlock(SoundBuffer buffer, void*, std::uint32_t, void*, std::uint32_t) {
    if (buffer == nullptr || !unlockRing(buffer->ring)) return SOUND_ERROR_INVALID_PARAM;
    // Published after the bytes themselves, so the worklet never counts them written too early.
    const RingBuffer& ring = buffer->ring;
    RingControl& control = *buffer->control;
    std::uint32_t end =
        web::writtenEndAfterWrite(static_cast<std::uint32_t>(control.taken.load()),
                                  static_cast<std::uint32_t>(control.writtenEnd.load()),
                                  ring.lockOffset, ring.lockBytes, ring.size);
    control.writtenEnd.store(static_cast<std::int32_t>(end));
    return SOUND_OK;
}

SoundResult bufferGetCurrentPosition(SoundBuffer buffer, std::uint32_t* playPosition,
                                     std::uint32_t* writePosition) {
    if (buffer == nullptr || buffer->ring.primary) return SOUND_ERROR_INVALID_PARAM;
    tellRingPosition(static_cast<std::uint32_t>(buffer->control->playPosition.load()), playPosition,
                     writePosition);
    return SOUND_OK;
}

SoundResult bufferSetVolume(SoundBuffer buffer, std::int32_t volume) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->ring.volume = volume;
    return SOUND_OK;
}

SoundResult bufferSetFrequency(SoundBuffer buffer, std::uint32_t frequency) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->ring.frequency = frequency;
    return SOUND_OK;
}

SoundResult bufferSetPan(SoundBuffer buffer, std::int32_t pan) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    buffer->ring.pan = pan;
    return SOUND_OK;
}

SoundResult bufferRelease(SoundBuffer buffer) {
    if (buffer == nullptr) return SOUND_ERROR_INVALID_PARAM;
    SoundDeviceObject* device = buffer->device;
    if (!buffer->ring.primary) {
        // Stopped first: the worklet plays silence from its next block on and lets go of the ring.
        buffer->control->playing.store(0);
        buffer->control->size.store(0);
        MAIN_THREAD_EM_ASM({ Module.zq.sound.detach(); });
        if (device != nullptr && device->stream == buffer) device->stream = nullptr;
    }
    freeRingBuffer(buffer->ring);
    delete buffer;
    return SOUND_OK;
}

} // namespace platform
