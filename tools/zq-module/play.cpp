#include "tools/zq-module/play.h"

#include "audio/music_thread.h"
#include "audio/sound_output.h"
#include "music/song_length.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> stopAsked{false};

void askToStop(int) {
    stopAsked.store(true);
}

// What the music thread has played, shared with the main thread that shows it.
class PlayStatus final : public audio::TickListener {
  public:
    void afterTick(audio::SongRenderer& song, std::uint64_t played) override {
        position.store(song.getPlayer().getPosition());
        row.store(song.getPlayer().getRow());
        for (int voice = 0; voice < music::layout::VOICES; ++voice) {
            const audio::MixerVoice* mixed = song.getMixer().getVoice(voice);
            levels[voice].store(mixed != nullptr && mixed->active ? mixed->volume : 0);
        }
        ticks.store(played);
    }

    std::atomic<std::uint64_t> ticks{0};
    std::atomic<std::int32_t> position{0};
    std::atomic<std::int32_t> row{0};
    std::atomic<std::int32_t> levels[music::layout::VOICES] = {};
};

// "step 12/48  row 05  01:23.4  [##..] [#...] [....] [####]": four meters of a voice's level.
std::string describe(const PlayStatus& status, int steps) {
    const std::uint64_t ticks = status.ticks.load();
    char line[160];
    int length = std::snprintf(line, sizeof line, "step %2d/%d  row %02d  %02llu:%04.1f ",
                               status.position.load(), steps, status.row.load(),
                               static_cast<unsigned long long>(ticks / 3000),
                               static_cast<double>(ticks % 3000) / 50.0);
    std::string shown(line, static_cast<std::size_t>(length));
    for (const auto& level : status.levels) {
        const int bars = (std::min(level.load(), 64) * 4 + 63) / 64;
        shown += " [" + std::string(static_cast<std::size_t>(bars), '#') +
                 std::string(static_cast<std::size_t>(4 - bars), '.') + "]";
    }
    return shown;
}

} // namespace

int playModule(music::Module& module, const PlayOptions& options, std::FILE* out, std::FILE* err) {
    audio::MusicThread thread(module, nullptr, 1);
    PlayStatus status;
    status.position.store(options.fromStep);
    thread.setTickListener(&status);
    thread.setStartStep(options.fromStep);
    std::uint64_t lastTick = 0;
    if (options.once) {
        const music::SongLength length = music::measureSongLength(module);
        lastTick = length.startupTicks + length.ticksToLoop;
        thread.setTickLimit(lastTick);
    }

    struct sigaction stopping, previousInterrupt, previousTerminate;
    std::memset(&stopping, 0, sizeof stopping);
    stopping.sa_handler = askToStop;
    sigemptyset(&stopping.sa_mask);
    sigaction(SIGINT, &stopping, &previousInterrupt);
    sigaction(SIGTERM, &stopping, &previousTerminate);
    stopAsked.store(false);

    const int started = thread.start();
    if (started != 0) {
        thread.stop();
        if (started != 2) std::fprintf(err, "zq-module: cannot play (code %d)\n", started);
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGTERM, &previousTerminate, nullptr);
        return 1;
    }

    // Once the last tick is written, the ring still holds up to its size of the song: the song
    // has been heard when that much silence has followed it.
    const std::uint64_t playedOut =
        lastTick + audio::SoundOutput::RING_BYTES / audio::STEREO_BLOCK_BYTES + 2;
    const bool terminal = isatty(fileno(out)) != 0;
    const auto interval = std::chrono::milliseconds(terminal ? 100 : 500);
    auto nextStatus = std::chrono::steady_clock::now();
    while (!stopAsked.load()) {
        if (options.once && status.ticks.load() >= playedOut) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextStatus) {
            const std::string line = describe(status, module.getStepCount());
            // On a terminal the line is rewritten in place, its old end cleared.
            std::fprintf(out, terminal ? "\r%s\033[K" : "%s\n", line.c_str());
            std::fflush(out);
            nextStatus = now + interval;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    thread.stop();
    if (terminal) std::fputc('\n', out);
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    return 0;
}
