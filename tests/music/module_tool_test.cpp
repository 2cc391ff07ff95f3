/*
 * Runs the zq-module tool in process through runModuleTool, with argv built from strings and
 * temporary files in place of stdout and stderr, and checks its commands. render must write
 * exactly the bytes SongRenderer leaves in its mix buffer, either raw or after a 44-byte WAV
 * header; trace prints voice operations numbered from tick 1; info describes the module. Files
 * that cannot be loaded give exit code 1 with a message on stderr, bad arguments give 2, and
 * --help gives 0.
 */
#include "tools/zq-module/module_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/music/replay_fixture.h"
#include "tests/support/files.h"

namespace {

// The exit code and everything the tool wrote to each stream.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

std::string readAll(std::FILE* file) {
    std::string text;
    // The tool wrote through the same FILE, which leaves its position at the end, so it is rewound
    // before reading; fread returning 0 ends the loop at end of file.
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    return text;
}

ToolRun runTool(std::vector<std::string> args) {
    // argv[0] is the program name, as on a real command line; argv points into the strings of
    // args, which stay alive until runModuleTool returns.
    args.insert(args.begin(), "zq-module");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = runModuleTool(static_cast<int>(argv.size()), argv.data(), out, err);
    // Both files are read before fclose, since tmpfile files are removed when closed.
    ToolRun run{code, readAll(out), readAll(err)};
    std::fclose(out);
    std::fclose(err);
    return run;
}

std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before the path is handed to the tool.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

ModuleBuilder song() {
    // Adds two rows to oneVoice's patterns and a second step in which voices 1 and 2 play pattern
    // 1, voice 2 with sound transpose 1.
    ModuleBuilder builder = oneVoice();
    builder.row(1, 0, {13, 1}).row(1, 4, {20, 2, 9, 0x37});
    builder.step({SequenceEntry{2}, SequenceEntry{1}, SequenceEntry{1, 1, 0}, SequenceEntry{2}});
    return builder;
}

// The bytes the game's stream would receive over a number of ticks.
std::vector<std::uint8_t> expectedStream(bool stereo, int ticks) {
    Replay replay(song());
    // Stereo selects renderer mode 1 and mono mode 0; each tick appends one block of getBlockBytes
    // bytes from the mix buffer.
    audio::SongRenderer renderer(replay.module, stereo ? 1 : 0);
    EXPECT_EQ(renderer.start(), 0);
    std::vector<std::uint8_t> bytes;
    for (int tick = 0; tick < ticks; ++tick) {
        renderer.tick();
        const std::uint8_t* block = renderer.getMixer().getMixBuffer();
        bytes.insert(bytes.end(), block, block + renderer.getMixer().getBlockBytes());
    }
    return bytes;
}

TEST(ModuleTool, RenderWritesExactlyTheStreamBytes) {
    const std::string module = writeFile("render.mod", song().build());
    const std::string raw = ::testing::TempDir() + "render.raw";
    ASSERT_EQ(runTool({"render", module, "--ticks", "40", "--raw", raw}).code, 0);
    const std::vector<std::uint8_t> stereo = expectedStream(true, 40);
    // Stereo blocks come to 1764 bytes a tick here; the count check below makes sure the stream is
    // not made only of the byte 128.
    ASSERT_EQ(stereo.size(), 40u * 1764);
    EXPECT_EQ(test_files::readBytes(raw), stereo);
    EXPECT_NE(std::count(stereo.begin(), stereo.end(), 128), static_cast<long>(stereo.size()));

    const std::string wav = ::testing::TempDir() + "render.wav";
    ASSERT_EQ(runTool({"render", module, "--ticks", "40", "--mono", "--wav", wav}).code, 0);
    const std::vector<std::uint8_t> file = test_files::readBytes(wav);
    const std::vector<std::uint8_t> mono = expectedStream(false, 40);
    // The WAV file is a 44-byte header followed by exactly the mono stream.
    ASSERT_EQ(file.size(), 44 + mono.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(file[22], 1);                              // channels
    EXPECT_EQ(file[24] | file[25] << 8, 44100 & 0xFFFF); // sample rate, low half
    EXPECT_EQ(file[34], 8);                              // bits per sample
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 44, file.end()), mono);
}

TEST(ModuleTool, TraceNumbersTicksFromOne) {
    const std::string module = writeFile("trace.mod", song().build());
    ToolRun run = runTool({"trace", module, "--ticks", "22"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Tick 22 is the tick on which row 0 of the first step is read (rowTick(0)); running ticks 1
    // to 22 prints lines only for that tick, each prefixed by its number.
    EXPECT_EQ(run.out, "22 stop 0\n22 start 0 1 8192 64\n22 freq 0 8192\n");
}

TEST(ModuleTool, InfoDescribesTheModule) {
    // The V.2 tag makes the upgrade on load show in the info text; 213 ticks in 4.26 s is 50 ticks
    // a second.
    const std::string module = writeFile("info.mod", song().tag("V.2").build());
    ToolRun run = runTool({"info", module});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* part : {"title: test module", "tag: V.3 (upgraded from V.2)", "steps: 2",
                             "largest pattern number: 2", "1 sample \"one\": 64 bytes",
                             "length: 213 ticks (4.26 s) until it loops back to step 0"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
}

TEST(ModuleTool, ReportsBadFilesAndArguments) {
    // 600 bytes of 'a' hold no valid tag, so the tool reports that no module was found and names
    // the file.
    const std::string notModule = writeFile("text.txt", std::vector<std::uint8_t>(600, 'a'));
    ToolRun run = runTool({"info", notModule});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("No QX module"), std::string::npos);
    EXPECT_NE(run.err.find(notModule), std::string::npos);

    std::vector<std::uint8_t> cut = song().build();
    // 560 bytes hold the header and the 32-byte sequence but not the patterns, so the checked load
    // rejects the file with an offset.
    cut.resize(560);
    run = runTool({"trace", writeFile("cut.mod", cut), "--ticks", "5"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("rejected at offset"), std::string::npos) << run.err;
    EXPECT_EQ(runTool({"info", ::testing::TempDir() + "missing.mod"}).code, 1);

    const std::string module = writeFile("args.mod", song().build());
    // Each of these argument lists must end with code 2, which keeps them apart from the code 1
    // used for files that cannot be read or loaded.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"fly", module},
             {"play", module, "--ticks", "3"},
             {"play", module, "--once", "--from", "1"},
             {"play", module, "--from", "65536"},
             {"render", module, "--ticks", "3"},
             {"render", module, "--raw", "x"},
             {"trace", module, "--ticks", "-1"},
             {"trace", module, "--ticks", "12x"},
             {"info", module, "--mono"},
             {"render", module, "--ticks", "1", "--raw", "a", "--wav", "b"}}) {
        EXPECT_EQ(runTool(args).code, 2);
    }
    // --help succeeds and prints the usage text to stdout.
    run = runTool({"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("zq-module render FILE --ticks N"), std::string::npos);
}

} // namespace
