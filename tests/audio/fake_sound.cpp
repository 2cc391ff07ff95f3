/*
 * Implements the platform sound calls against the global fakeSound record. Each call goes through
 * record, which appends the operation name, runs the onCall hook and reports whether the test
 * listed that name as failing. One static device and two static buffer objects serve as the
 * handles, and the buffer's primary flag picks which names are recorded. The devices and buffers
 * counters rise on creation and fall on release, so a test can see what is still alive. The stream
 * buffer is fakeSound.ring: lock hands out pieces of it, unlock appends them to written, and the
 * position query reports a play position that the test sets.
 */
#include "tests/audio/fake_sound.h"

#include <algorithm>

namespace {
// Ring size in bytes; lock offsets and nextWrite wrap at this value, so offsets passed to lock
// must stay below it.
constexpr std::uint32_t RING = 32768;
}

using namespace platform;

// One instance shared by every test and thread; mutex guards calls and written, while the hooks
// and counters rely on atomics or single-threaded use.
FakeSound fakeSound;

struct platform::SoundDeviceObject {};
// Buffer handles carry only this flag, which decides between the Primary and Stream forms of the
// recorded names.
struct platform::SoundBufferObject {
    bool primary = false;
};

namespace {
SoundDeviceObject device;
SoundBufferObject primary{true};
SoundBufferObject stream{false};

// The mutex is held while onCall runs, so a hook must not call count or called, which lock the
// same non-recursive std::mutex.
bool record(const char* operation) {
    std::lock_guard lock(fakeSound.mutex);
    fakeSound.calls.emplace_back(operation);
    if (fakeSound.onCall) fakeSound.onCall(operation);
    return fakeSound.failing.count(operation) == 0;
}
} // namespace

// Counts exact name matches under the lock, so it can be called while the sound thread is still
// recording.
int FakeSound::count(const std::string& call) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Must run before each test: the ring is refilled with RING zero bytes and every hook, failure and
// counter returns to its default.
void resetFakeSound() {
    std::lock_guard lock(fakeSound.mutex);
    fakeSound.calls.clear();
    fakeSound.failing.clear();
    fakeSound.initializeResult = SOUND_OK;
    fakeSound.primaryMissing = false;
    fakeSound.ring.assign(RING, 0);
    fakeSound.playPosition = 0;
    fakeSound.positionQueries = 0;
    fakeSound.onPositionQuery = nullptr;
    fakeSound.onCall = nullptr;
    fakeSound.written.clear();
    fakeSound.alwaysRoom = false;
    fakeSound.nextWrite = 0;
    fakeSound.devices = fakeSound.buffers = 0;
    fakeSound.cooperativeWindow = nullptr;
    fakeSound.cooperativeLevel = 0;
    fakeSound.playFlags = 0;
    fakeSound.volume = fakeSound.pan = -1;
    fakeSound.frequency = 0;
}

namespace platform {

SoundResult soundCreate(SoundDevice* created) {
    // On a listed failure the handle is nulled and the device counter is left alone, so a failed
    // create needs no release.
    if (!record("create")) {
        *created = nullptr;
        return SOUND_ERROR_NO_DRIVER;
    }
    ++fakeSound.devices;
    *created = &device;
    return SOUND_OK;
}

SoundResult soundInitialize(SoundDevice) {
    // Listing "initialize" as failing has no effect here; only initializeResult decides the
    // answer.
    record("initialize");
    return fakeSound.initializeResult;
}

SoundResult soundSetCooperativeLevel(SoundDevice, WindowHandle window, unsigned level) {
    // The window and level are stored before recording, so a test sees them even when this call is
    // made to fail.
    fakeSound.cooperativeWindow = window;
    fakeSound.cooperativeLevel = level;
    return record("cooperative") ? SOUND_OK : SOUND_ERROR_GENERIC;
}

SoundResult soundCreateBuffer(SoundDevice, const SoundBufferDescription& description,
                              SoundBuffer* buffer) {
    bool isPrimary = (description.flags & SOUND_BUFFER_PRIMARY) != 0;
    // For the primary buffer, primaryMissing still answers SOUND_OK but hands back a null buffer,
    // and only a non-null buffer is counted as alive.
    if (isPrimary) {
        fakeSound.primaryDescription = description;
        bool ok = record("createPrimary");
        *buffer = ok && !fakeSound.primaryMissing ? &primary : nullptr;
        if (*buffer != nullptr) ++fakeSound.buffers;
        return ok ? SOUND_OK : SOUND_ERROR_GENERIC;
    }
    fakeSound.streamDescription = description;
    // The format is copied before the failure check, so a failed creation still shows what was
    // asked for.
    if (description.format != nullptr) fakeSound.streamFormat = *description.format;
    if (!record("createStream")) {
        *buffer = nullptr;
        return SOUND_ERROR_GENERIC;
    }
    ++fakeSound.buffers;
    *buffer = &stream;
    return SOUND_OK;
}

SoundResult soundRelease(SoundDevice) {
    record("releaseDevice");
    // Decrements unconditionally; a release without a matching create leaves the counter negative,
    // which the teardown checks would catch.
    --fakeSound.devices;
    return SOUND_OK;
}

SoundResult bufferSetFormat(SoundBuffer, const WaveFormat& format) {
    fakeSound.primaryFormat = format;
    record("setFormat");
    return SOUND_OK;
}

SoundResult bufferPlay(SoundBuffer buffer, std::uint32_t flags) {
    record(buffer->primary ? "playPrimary" : "playStream");
    // Flags are kept only for the stream buffer.
    if (!buffer->primary) fakeSound.playFlags = flags;
    return SOUND_OK;
}

SoundResult bufferStop(SoundBuffer buffer) {
    record(buffer->primary ? "stopPrimary" : "stopStream");
    return SOUND_OK;
}

SoundResult bufferLock(SoundBuffer, std::uint32_t offset, std::uint32_t bytes, void** firstPart,
                       std::uint32_t* firstSize, void** secondPart, std::uint32_t* secondSize) {
    if (!record("lock")) return SOUND_ERROR_GENERIC;
    // A lock that wraps is split in two: offset 32000 for 1764 bytes gives a first part of 768
    // bytes, a second part of 996 bytes from the ring's start, and nextWrite 996.
    fakeSound.nextWrite = (offset + bytes) % RING;
    std::uint32_t first = std::min<std::uint32_t>(bytes, RING - offset);
    *firstPart = fakeSound.ring.data() + offset;
    *firstSize = first;
    if (secondPart != nullptr) *secondPart = bytes > first ? fakeSound.ring.data() : nullptr;
    if (secondSize != nullptr) *secondSize = bytes - first;
    return SOUND_OK;
}

SoundResult bufferUnlock(SoundBuffer, void* firstPart, std::uint32_t firstSize, void* secondPart,
                         std::uint32_t secondSize) {
    // record releases the lock before this one takes it, so both parts land in written together
    // and in order.
    record("unlock");
    std::lock_guard lock(fakeSound.mutex);
    auto* first = static_cast<std::uint8_t*>(firstPart);
    fakeSound.written.insert(fakeSound.written.end(), first, first + firstSize);
    if (secondPart != nullptr) {
        auto* second = static_cast<std::uint8_t*>(secondPart);
        fakeSound.written.insert(fakeSound.written.end(), second, second + secondSize);
    }
    return SOUND_OK;
}

SoundResult bufferGetCurrentPosition(SoundBuffer, std::uint32_t* playPosition,
                                     std::uint32_t* writePosition) {
    // The counter is raised before the hook, so the hook sees 1 on the first query and can move
    // playPosition before it is read.
    int query = ++fakeSound.positionQueries;
    if (fakeSound.onPositionQuery) fakeSound.onPositionQuery(query);
    // With alwaysRoom the play position is one byte behind nextWrite, so nearly the whole ring
    // counts as free; nextWrite 0 gives 32767.
    if (fakeSound.alwaysRoom) fakeSound.playPosition = (fakeSound.nextWrite + RING - 1) % RING;
    std::uint32_t position = fakeSound.playPosition.load();
    if (playPosition != nullptr) *playPosition = position;
    // Play and write positions are reported as the same value.
    if (writePosition != nullptr) *writePosition = position;
    return SOUND_OK;
}

SoundResult bufferSetVolume(SoundBuffer, std::int32_t volume) {
    // Each setter stores its argument before recording and always answers SOUND_OK.
    fakeSound.volume = volume;
    record("setVolume");
    return SOUND_OK;
}

SoundResult bufferSetFrequency(SoundBuffer, std::uint32_t frequency) {
    fakeSound.frequency = frequency;
    record("setFrequency");
    return SOUND_OK;
}

SoundResult bufferSetPan(SoundBuffer, std::int32_t pan) {
    fakeSound.pan = pan;
    record("setPan");
    return SOUND_OK;
}

SoundResult bufferRelease(SoundBuffer buffer) {
    // Decrements whichever buffer is released, matching the increments made only on successful
    // creation.
    record(buffer->primary ? "releasePrimary" : "releaseStream");
    --fakeSound.buffers;
    return SOUND_OK;
}

} // namespace platform
