// The music thread: the song's replay and mixer, the sound output and the 10 ms timer, and the
// order in which they start and stop.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/output_level.h"
#include "audio/song_renderer.h"
#include "audio/sound_output.h"
#include "audio/worker_thread.h"
#include "platform/platform.h"

namespace audio {

// Sees every tick the music thread plays, on that thread, once the tick's block is in the ring.
// What it does there must be quick, and it must share what it sees with other threads safely.
class TickListener {
  public:
    virtual void afterTick(SongRenderer& song, std::uint64_t ticksPlayed) = 0;

  protected:
    ~TickListener() = default;
};

class MusicThread final : public WorkerThread {
  public:
    static constexpr std::uint32_t TIMER_PERIOD_MS = 10;

    // Over the module (not owned), for the window's sound device.
    MusicThread(music::Module& module, platform::WindowHandle window, std::uint8_t stereo);
    // Stops the song.
    ~MusicThread();

    // Starts the song on its own thread: loads the module again, starts the mixer with four
    // voices and their pans, opens the sound device and starts the 10 ms timer and the
    // time-critical thread. Returns 0 when playing, 1 when the image is no module, 2 when the
    // mixer or the sound device cannot start, 3 when the timer or the thread cannot be made. A
    // failure after the device has opened undoes nothing; stop() does.
    int start();
    // One step of the music thread: wait for the timer (at most 10 ms), one replay tick, one
    // mixed block into the ring (which waits for room).
    bool step() override;
    // Ends the thread, the timer and its event and releases the sound output and the mixer; can
    // run any number of times. Returns 0.
    int stop();

    // Set before start(): a listener (not owned), the step the song begins at, and a number of
    // ticks after which only silence is played (0: no end).
    void setTickListener(TickListener* listener) { tickListener = listener; }
    void setStartStep(std::uint16_t step) { startStep = step; }
    void setTickLimit(std::uint64_t ticks) { tickLimit = ticks; }
    // Set before start(): the player's level for the mixed output (not owned), which the window
    // thread may change while the song plays.
    void setOutputLevel(const OutputLevel* level) { song.getMixer().setOutputLevel(level); }
    // From any thread while the song plays: another loaded module to go on with at the next tick
    // (false while an earlier offer is still waiting), and the module it replaced, once it has
    // (null until then; each is handed back once).
    bool offerSong(music::Module& next) {
        music::Module* none = nullptr;
        return offeredSong.compare_exchange_strong(none, &next);
    }
    music::Module* takeReplacedSong() { return replacedSong.exchange(nullptr); }

    SongRenderer& getSong() { return song; }
    const SoundOutput& getOutput() const { return output; }

  private:
    SongRenderer song;
    SoundOutput output;
    platform::WindowHandle window;
    std::uint32_t timerId = 0;
    platform::EventHandle timerEvent = nullptr;
    TickListener* tickListener = nullptr;
    std::uint16_t startStep = 0;
    std::uint64_t tickLimit = 0;
    std::uint64_t ticksPlayed = 0;
    std::atomic<music::Module*> offeredSong{nullptr};
    std::atomic<music::Module*> replacedSong{nullptr};
};

} // namespace audio
