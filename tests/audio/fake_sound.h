// A sound device for tests: every operation is recorded and can be made to fail, the stream
// buffer is plain memory, and the test decides where the play position stands.
#pragma once

#include "platform/sound.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct FakeSound {
    std::mutex mutex;
    std::vector<std::string> calls; // operation names in call order
    std::set<std::string> failing;  // operations that answer with an error
    platform::SoundResult initializeResult = platform::SOUND_OK;
    bool primaryMissing = false; // the primary buffer's creation hands back no buffer

    std::vector<std::uint8_t> ring; // the stream buffer's bytes
    std::atomic<std::uint32_t> playPosition{0};
    std::atomic<int> positionQueries{0};
    // Called on every position query, before the position is read: a test moves it here.
    std::function<void(int query)> onPositionQuery;
    // When set, the play position always stands just behind the next write: the ring never
    // fills, as with a device that plays instantly.
    std::atomic<bool> alwaysRoom{false};
    std::atomic<std::uint32_t> nextWrite{0};
    // Called with every operation's name as it is recorded, on the thread that calls it: a test
    // that follows one thread's calls among others' filters here.
    std::function<void(const std::string& call)> onCall;
    // Every region unlocked, in order: what the device would go on to play.
    std::vector<std::uint8_t> written;

    platform::SoundBufferDescription primaryDescription{}, streamDescription{};
    platform::WaveFormat streamFormat{}, primaryFormat{};
    int devices = 0, buffers = 0; // objects alive
    platform::WindowHandle cooperativeWindow = nullptr;
    unsigned cooperativeLevel = 0;
    std::uint32_t playFlags = 0;
    std::int32_t volume = -1, pan = -1;
    std::uint32_t frequency = 0;

    int count(const std::string& call);
    bool called(const std::string& call) { return count(call) > 0; }
};

extern FakeSound fakeSound;
void resetFakeSound();
