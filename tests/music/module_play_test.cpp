// zq-module play, run as a musician runs it, on SDL's disk driver: the bytes that reach the
// device must be the offline render of the same song, unbroken.
#include "audio/song_renderer.h"
#include "music/song_length.h"
#include "songtext/song_text.h"
#include "tests/music/replay_fixture.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string TOOL = ZQ_MODULE_TOOL;

std::string temp(const std::string& name) {
    return testing::TempDir() + "zq_module_play_" + std::to_string(getpid()) + "_" + name;
}

// Two steps of the one-voice song: a short song with a loop point a test can wait for.
ModuleBuilder shortSong() {
    ModuleBuilder builder = oneVoice();
    builder.row(1, 0, {13, 1}).row(1, 4, {20, 2, 9, 0x37}).row(2, 8, {25, 1});
    builder.step({SequenceEntry{2}, SequenceEntry{1}, SequenceEntry{1, 1, 0}, SequenceEntry{2}});
    return builder;
}

struct Playing {
    pid_t pid = -1;
    std::string audio, out, err;
};

// Starts `zq-module play ARGUMENTS` with its sound going to a file through SDL's disk driver.
Playing startPlaying(const std::string& arguments, const char* driver = "disk") {
    Playing playing;
    playing.audio = temp("audio.raw");
    playing.out = temp("out");
    playing.err = temp("err");
    std::remove(playing.audio.c_str());
    playing.pid = fork();
    if (playing.pid == 0) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", playing.audio.c_str(), 1);
        const std::string line = "exec '" + TOOL + "' play " + arguments + " >'" + playing.out +
                                 "' 2>'" + playing.err + "' </dev/null";
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return playing;
}

// The exit code, or -1 when it has not ended within the time (it is then killed).
int waitForEnd(const Playing& playing, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (waitpid(playing.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(playing.pid, SIGKILL);
            waitpid(playing.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string render(const std::string& arguments) {
    const std::string raw = temp("render.raw");
    const test_files::ToolRun run =
        test_files::runCommand(test_files::shellQuoted(TOOL) + " render " + arguments + " --raw " +
                               test_files::shellQuoted(raw));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string bytes = test_files::readFile(raw);
    std::remove(raw.c_str());
    return bytes;
}

std::size_t firstSound(const std::string& bytes) {
    const std::size_t at = bytes.find_first_not_of('\x80');
    return at == std::string::npos ? bytes.size() : at;
}

// The played bytes, lined up with the render at the first sound (both start with the replay's
// count-in), hold the render unbroken for as long as they last.
void expectPlayedAsRendered(const std::string& played, const std::string& rendered,
                            std::size_t atLeast) {
    ASSERT_GE(firstSound(played), firstSound(rendered));
    const std::string heard = played.substr(firstSound(played) - firstSound(rendered));
    const std::size_t compared = std::min(heard.size(), rendered.size());
    ASSERT_GE(compared, atLeast);
    for (std::size_t i = 0; i < compared; ++i)
        ASSERT_EQ(heard[i], rendered[i]) << "byte " << i << " (" << i / 88200.0 << " s in)";
}

TEST(ModulePlay, PlaysTheRenderUnbrokenUntilInterruptedAndEndsCleanly) {
    struct Case {
        const char* name;
        std::string arguments; // for play; render takes the same
        const char* firstStatus;
    };
    const Case cases[] = {{"from the start", "--embedded", "step  0/48"},
                          {"from step 8", "--embedded --from 8", "step  8/48"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playing playing = startPlaying(c.arguments);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        const auto asked = std::chrono::steady_clock::now();
        kill(playing.pid, SIGINT);
        EXPECT_EQ(waitForEnd(playing, std::chrono::milliseconds(2000)), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
        const std::string played = test_files::readFile(playing.audio);
        // About two seconds of song after the ring's opening silence.
        expectPlayedAsRendered(played, render(c.arguments + " --ticks 150"), 60 * 1764);
        // Not a terminal: plain status lines, each with the step and the voices' meters.
        const std::string status = test_files::readFile(playing.out);
        EXPECT_EQ(status.rfind(c.firstStatus, 0), 0u) << status;
        EXPECT_EQ(status.find('\r'), std::string::npos);
        // Nothing of its own on stderr (SDL's disk driver announces itself there).
        EXPECT_EQ(test_files::readFile(playing.err).find("zq-module"), std::string::npos);
    }
}

TEST(ModulePlay, OnceEndsWhenTheLoopPointHasBeenHeard) {
    const std::vector<std::uint8_t> image = shortSong().build();
    const std::string module = temp("short.mod");
    std::ofstream(module, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    Replay replay(shortSong());
    const music::SongLength length = music::measureSongLength(replay.module);
    const std::uint64_t ticks = length.startupTicks + length.ticksToLoop;

    Playing playing = startPlaying("'" + module + "' --once");
    const auto songTime = std::chrono::milliseconds(ticks * 20);
    EXPECT_EQ(waitForEnd(playing, songTime + std::chrono::milliseconds(3000)), 0);
    const std::string played = test_files::readFile(playing.audio);
    const std::string rendered = render("'" + module + "' --ticks " + std::to_string(ticks));
    expectPlayedAsRendered(played, rendered, rendered.size() - firstSound(rendered));
    // After the loop point, only silence: the song does not start over.
    const std::size_t end = firstSound(played) - firstSound(rendered) + rendered.size();
    EXPECT_EQ(played.find_first_not_of('\x80', end), std::string::npos);
    std::remove(module.c_str());
}

// The bytes of a song that plays `before` for `swapTick` ticks and then, from the same place,
// `after`: what --watch must play when the file changes.
std::string renderWithSwap(std::vector<std::uint8_t> before, std::vector<std::uint8_t> after,
                           std::size_t swapTick, std::size_t ticks) {
    music::Module first(before.data());
    music::Module second(after.data());
    EXPECT_EQ(second.load(), 0);
    audio::SongRenderer song(first, 1);
    EXPECT_EQ(song.start(), 0);
    std::string bytes;
    for (std::size_t tick = 0; tick < ticks; ++tick) {
        if (tick == swapTick) song.changeSong(second);
        song.tick();
        const std::uint8_t* block = song.getMixer().getMixBuffer();
        bytes.append(reinterpret_cast<const char*>(block), song.getMixer().getBlockBytes());
    }
    return bytes;
}

std::vector<std::uint8_t> compile(const std::string& text) {
    std::vector<std::uint8_t> image;
    songtext::SongTextError error;
    EXPECT_TRUE(songtext::compileSongText(text, image, error)) << error.message;
    return image;
}

TEST(ModulePlay, WatchGoesOnWithEachEditThatCompilesAtATickBoundary) {
    const std::string original = test_files::readFile(ZQ_SOURCE_DIR "/assets/song/song.txt");
    std::string softer = original;
    const std::string pad = "table pad_triangle  = triangle period 32 amplitude 120";
    ASSERT_NE(softer.find(pad), std::string::npos);
    softer.replace(softer.find(pad), pad.size(),
                   "table pad_triangle  = triangle period 32 amplitude 60");
    const std::string song = temp("watched.txt");
    std::ofstream(song) << original;

    Playing playing = startPlaying("'" + song + "' --watch");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::ofstream(song) << softer;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // An edit that does not compile: the softer song plays on, and the place is shown.
    std::ofstream(song) << softer << "bogus\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(playing.pid, SIGINT);
    ASSERT_EQ(waitForEnd(playing, std::chrono::milliseconds(2000)), 0);
    const std::size_t lines = std::count(softer.begin(), softer.end(), '\n');
    EXPECT_NE(
        test_files::readFile(playing.out).find(song + ":" + std::to_string(lines + 1) + ":1: "),
        std::string::npos)
        << test_files::readFile(playing.out);

    // Line the played bytes up with the song's ticks, and find where they leave the original.
    const std::vector<std::uint8_t> before = compile(original);
    const std::vector<std::uint8_t> after = compile(softer);
    const std::string played = test_files::readFile(playing.audio);
    const std::string unchanged = renderWithSwap(before, before, 0, 300);
    ASSERT_GE(firstSound(played), firstSound(unchanged));
    const std::string heard = played.substr(firstSound(played) - firstSound(unchanged));
    constexpr std::size_t BLOCK = 1764;
    const std::size_t ticks = std::min<std::size_t>(heard.size() / BLOCK, 300);
    ASSERT_GT(ticks, 150u);
    std::size_t firstChanged = 0;
    while (firstChanged < ticks &&
           heard.compare(firstChanged * BLOCK, BLOCK, unchanged, firstChanged * BLOCK, BLOCK) == 0)
        ++firstChanged;
    ASSERT_LT(firstChanged, ticks) << "the edit was never heard";
    ASSERT_GT(firstChanged, 20u) << "the original was not heard first";
    // Some tick at or a little before that is where the softer song took over, the rest of the
    // way unbroken: a swap's first ticks can sound as the old song's did.
    bool explained = false;
    for (std::size_t swap = firstChanged; swap + 30 > firstChanged && swap > 0 && !explained;
         --swap) {
        const std::string expected = renderWithSwap(before, after, swap, ticks);
        explained = heard.compare(0, ticks * BLOCK, expected) == 0;
    }
    EXPECT_TRUE(explained) << "from tick " << firstChanged
                           << " the bytes are not the softer song going on from a tick boundary";
}

TEST(ModulePlay, WhatCannotPlayIsOneLineAndAFailure) {
    const std::string broken = temp("broken.txt");
    std::ofstream(broken) << "title \"x\"\nbogus\n";
    struct Case {
        std::string arguments;
        const char* driver;
        std::string message;
    };
    const Case cases[] = {
        {"--embedded", "no-such-driver", "zq-module: no sound device: "},
        {"'" + broken + "'", "disk", broken + ":2:1: "},
        {"--embedded --from 48", "disk", "zq-module: the song has no step 48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Playing playing = startPlaying(c.arguments, c.driver);
        EXPECT_EQ(waitForEnd(playing, std::chrono::milliseconds(5000)), 1);
        const std::string err = test_files::readFile(playing.err);
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    std::remove(broken.c_str());
}

} // namespace
