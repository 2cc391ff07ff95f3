#include "tools/zq-module/play.h"

#include "audio/music_thread.h"
#include "audio/sound_output.h"
#include "music/song_length.h"
#include "tools/common/output.h"
#include "tools/zq-module/status_line.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::atomic<bool> stopAsked{false};

// A song made from the watched file, kept until the music thread has let go of it.
struct WatchedSong {
    std::vector<std::uint8_t> image;
    std::unique_ptr<music::Module> module;
};

// What identifies a version of the file: its size and time of change, in nanoseconds.
std::pair<long long, long long> fileVersion(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return {-1, -1};
    return {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

// Watches the file and hands each version that loads to the music thread.
class Watcher {
  public:
    Watcher(const PlayOptions& options, audio::MusicThread& thread)
        : options(options), thread(thread), version(fileVersion(options.watchPath)) {}

    // Called a few times a second on the main thread. Returns true when the status line's
    // message changed.
    bool poll() {
        // The thread hands back the song it replaced: it is ours to free, unless it is the
        // song the tool started with.
        if (music::Module* replaced = thread.takeReplacedSong()) {
            std::erase_if(songs, [replaced](const std::unique_ptr<WatchedSong>& song) {
                return song->module.get() == replaced;
            });
        }
        if (waiting != nullptr) {
            if (thread.offerSong(*waiting->module)) waiting = nullptr;
            return false;
        }
        const auto now = fileVersion(options.watchPath);
        if (now == version) return false;
        version = now;
        auto song = std::make_unique<WatchedSong>();
        std::string why;
        if (!options.reload(song->image, why)) return show(why);
        song->image.reserve(song->image.size() + 1);
        song->module = std::make_unique<music::Module>(song->image.data());
        music::ModuleProblem problem;
        if (song->module->loadChecked(static_cast<std::uint32_t>(song->image.size()), problem) !=
            music::Module::LOAD_OK)
            return show(std::string(options.watchPath) + ": not a module: " + problem.message);
        waiting = song.get();
        songs.push_back(std::move(song));
        if (thread.offerSong(*waiting->module)) waiting = nullptr;
        return show("");
    }

    const std::string& message() const { return shown; }

  private:
    bool show(const std::string& message) {
        const bool changed = message != shown;
        shown = message;
        return changed;
    }

    const PlayOptions& options;
    audio::MusicThread& thread;
    std::pair<long long, long long> version;
    std::vector<std::unique_ptr<WatchedSong>> songs;
    WatchedSong* waiting = nullptr; // made, but not yet taken by the thread
    std::string shown;
};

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

// The replay ticks once for every block the mixer makes: 50 times a second of sound.
constexpr std::uint64_t TICKS_PER_SECOND = audio::MIX_RATE / audio::FRAMES_PER_TICK;
constexpr std::uint64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;

// "step 12/48  row 05  01:23.4  [##..] [#...] [....] [####]": four meters of a voice's level.
std::string describe(const PlayStatus& status, int steps) {
    const std::uint64_t ticks = status.ticks.load();
    char line[160];
    int length = std::snprintf(line, sizeof line, "step %2d/%d  row %02d  %02llu:%04.1f ",
                               status.position.load(), steps, status.row.load(),
                               static_cast<unsigned long long>(ticks / TICKS_PER_MINUTE),
                               static_cast<double>(ticks % TICKS_PER_MINUTE) / TICKS_PER_SECOND);
    std::string shown(line, static_cast<std::size_t>(length));
    for (const auto& level : status.levels) {
        const int bars = (std::min(level.load(), music::FULL_VOLUME) * 4 + music::FULL_VOLUME - 1) /
                         music::FULL_VOLUME;
        shown += " [" + std::string(static_cast<std::size_t>(bars), '#') +
                 std::string(static_cast<std::size_t>(4 - bars), '.') + "]";
    }
    return shown;
}

// The terminal's width in columns, asked again at every update so that a resized window is
// followed; 0 when the terminal does not say.
int terminalColumns(std::FILE* terminal) {
    struct winsize size;
    if (ioctl(fileno(terminal), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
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
    auto nextLook = nextStatus;
    std::optional<Watcher> watcher;
    if (options.watchPath != nullptr) watcher.emplace(options, thread);
    int lostErrno = 0; // the status line could not be written: play ends there
    while (!stopAsked.load() && lostErrno == 0) {
        if (options.once && status.ticks.load() >= playedOut) break;
        const auto now = std::chrono::steady_clock::now();
        bool news = false;
        if (watcher && now >= nextLook) {
            news = watcher->poll();
            nextLook = now + std::chrono::milliseconds(100);
        }
        if (now >= nextStatus || news) {
            const std::string line = describe(status, module.getStepCount());
            const std::string message = watcher ? watcher->message() : std::string();
            // Appended piece by piece: GCC 12 misreads "\r" + string as an overlapping copy.
            std::string shown;
            if (terminal) {
                // The line is rewritten in place, its old end cleared, and fitted to the
                // terminal's width as it is now. It has room for only the start of a message, so
                // a new one is shown whole once, on a line of its own above.
                if (news && !message.empty()) shown.append("\r").append(message).append("\033[K\n");
                shown.append("\r")
                    .append(module_tool::fitStatusLine(line, message, terminalColumns(out)))
                    .append("\033[K");
            } else {
                shown.append(line);
                if (!message.empty()) shown.append("  ").append(message);
                shown.append("\n");
            }
            if (tools::writeOutput(out, shown, lostErrno)) tools::flushOutput(out, lostErrno);
            nextStatus = now + interval;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    thread.stop();
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    if (lostErrno != 0) {
        std::fprintf(err, "zq-module: cannot write to standard output: %s\n",
                     std::strerror(lostErrno));
        return 1;
    }
    if (terminal) std::fputc('\n', out);
    return 0;
}
