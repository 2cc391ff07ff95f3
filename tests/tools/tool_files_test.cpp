// The tools' files and streams, run as a person runs them: every output is written whole or not
// at all and never over something the tool was not asked to write, every lost byte of output is
// a failure with one line on stderr, and no input is read beyond what such a file can hold.
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string SOURCE_DIR = ZQ_SOURCE_DIR;

using test_files::ToolRun;

// A folder of its own for each test, with copies of the sources the tools read.
class ToolFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "zq_tool_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::copy_file(SOURCE_DIR + "/assets/song/song.txt", dir / "song.txt");
        fs::copy_file(SOURCE_DIR + "/assets/song/song.qx", dir / "song.qx");
        fs::copy_file(SOURCE_DIR + "/assets/font.txt", dir / "font.txt");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a command line in the test's folder. Tool names in it are spelt as on the command
    // line (zq-songc, zq-font, zq-module, zq-sim, zq-shot, zq-icon) and stand for the built
    // tools.
    ToolRun run(std::string command) {
        const std::pair<const char*, const char*> tools[] = {
            {"zq-songc", ZQ_SONGC_TOOL}, {"zq-font", ZQ_FONT_TOOL}, {"zq-module", ZQ_MODULE_TOOL},
            {"zq-sim", ZQ_SIM_TOOL},     {"zq-shot", ZQ_SHOT_TOOL}, {"zq-icon", ZQ_ICON_TOOL}};
        for (const auto& [name, path] : tools) {
            for (std::size_t at = command.find(name); at != std::string::npos;
                 at = command.find(name, at + 1)) {
                if (at == 0 || command[at - 1] == ' ')
                    command.replace(at, std::strlen(name), std::string("'") + path + "'");
            }
        }
        return test_files::runCommand("cd " + test_files::shellQuoted(dir.string()) + " && " +
                                      command);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string read(const std::string& name) const { return test_files::readFile(path(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // What the folder holds besides the sources: no half-written or temporary file may be left.
    std::vector<std::string> extraFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name != "song.txt" && name != "song.qx" && name != "font.txt")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// A tool run that writes OUT, and how to get what OUT must hold.
struct Output {
    const char* name;
    const char* command;  // with OUT for the output's name
    const char* expected; // a command line printing the expected bytes
};

const Output OUTPUTS[] = {
    {"song compiler", "zq-songc song.txt -o OUT", "cat song.qx"},
    {"font", "zq-font font.txt OUT", "cat '" ZQ_SOURCE_DIR "/assets/font.bmp'"},
    {"raw render", "zq-module render song.qx --ticks 60 --raw OUT",
     "zq-module render song.qx --ticks 60 --raw -"},
    {"wave render", "zq-module render song.qx --ticks 60 --mono --wav OUT",
     "zq-module render song.qx --ticks 60 --mono --wav -"},
};

std::string withOutput(const char* command, const std::string& output) {
    std::string line = command;
    line.replace(line.find("OUT"), 3, output);
    return line;
}

TEST_F(ToolFilesTest, ARegularFileIsReplacedWholeAndKeepsItsMode) {
    for (const Output& output : OUTPUTS) {
        SCOPED_TRACE(output.name);
        const ToolRun expected = run(output.expected);
        ASSERT_EQ(expected.exitCode, 0) << expected.err;
        write("out", "old contents");
        ASSERT_EQ(chmod(path("out").c_str(), 0640), 0);
        // A second name for the old file: replacing leaves it alone, writing in place would not.
        ASSERT_EQ(link(path("out").c_str(), path("old").c_str()), 0);

        const ToolRun result = run(withOutput(output.command, "out"));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(read("out"), expected.out);
        EXPECT_EQ(read("old"), "old contents");
        struct stat info;
        ASSERT_EQ(stat(path("out").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(extraFiles(), (std::vector<std::string>{"old", "out"}));
        fs::remove(path("out"));
        fs::remove(path("old"));
    }
}

TEST_F(ToolFilesTest, ALinkKeepsPointingAtItsFileWhichIsReplaced) {
    for (const Output& output : OUTPUTS) {
        SCOPED_TRACE(output.name);
        const ToolRun expected = run(output.expected);
        fs::create_directory(path("real"));
        write("real/target", "old contents");
        fs::create_symlink("real/target", path("link"));

        const ToolRun result = run(withOutput(output.command, "link"));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(fs::is_symlink(path("link")));
        EXPECT_EQ(read("real/target"), expected.out);
        EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 1);
        fs::remove(path("link"));
        fs::remove_all(path("real"));
    }
}

TEST_F(ToolFilesTest, AFifoIsWrittenIntoAndStaysAFifo) {
    for (const Output& output : OUTPUTS) {
        SCOPED_TRACE(output.name);
        const ToolRun expected = run(output.expected);
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
        std::string received;
        std::thread reader([&] { received = read("fifo"); });

        const ToolRun result = run(withOutput(output.command, "fifo"));
        reader.join();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(received, expected.out);
        EXPECT_TRUE(fs::is_fifo(path("fifo")));
        EXPECT_EQ(extraFiles(), std::vector<std::string>{"fifo"});
        fs::remove(path("fifo"));
    }
}

TEST_F(ToolFilesTest, ADeviceIsWrittenIntoAndStaysADevice) {
    // A node of the test's own for the null device, so a fault cannot replace the system's.
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    for (const Output& output : OUTPUTS) {
        SCOPED_TRACE(output.name);
        const ToolRun result = run(withOutput(output.command, "null"));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(fs::is_character_file(path("null")));
        EXPECT_EQ(extraFiles(), std::vector<std::string>{"null"});
    }
}

TEST_F(ToolFilesTest, LostOutputIsAFailureSaidInOneLine) {
    // Where a tool opens the full device itself, it gets a node of the test's own, so a fault
    // cannot replace the system's; without root to make one, those cases are left out.
    const bool ownFullDevice = mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const char* commands[] = {
        "zq-songc song.txt -o full",
        "zq-songc song.txt -o - > /dev/full",
        "zq-songc --help > /dev/full",
        "zq-songc -h > /dev/full",
        "zq-font font.txt full",
        "zq-font font.txt - > /dev/full",
        "zq-font --help > /dev/full",
        "zq-icon --help > /dev/full",
        "zq-shot --help > /dev/full",
        "zq-module info song.qx > /dev/full",
        "zq-module info --embedded > /dev/full",
        "zq-module trace song.qx --ticks 100 > /dev/full",
        // The first voice operations come at tick 22: a few lines, all still in the buffer at
        // the end.
        "zq-module trace --embedded --ticks 22 > /dev/full",
        "zq-module dump song.qx > /dev/full",
        "zq-module render song.qx --ticks 60 --wav full",
        "zq-module render song.qx --ticks 60 --raw - > /dev/full",
        "zq-module render song.qx --ticks 1 --wav - > /dev/full",
        // The status line goes to the full device from the first moment: the tool ends there
        // rather than playing on unseen. (timeout only keeps a fault from hanging the test.)
        "SDL_AUDIODRIVER=dummy timeout 20 zq-module play song.qx > /dev/full",
        "zq-module --help > /dev/full",
        "zq-module -h > /dev/full",
        "zq-sim --seed 1 --frames 1 > /dev/full",
        "zq-sim --seed 1 --frames 0 > /dev/full",
        "zq-sim --help > /dev/full",
        "zq-sim --replay run.rec > /dev/full",
        "zq-sim --replay run.rec --frames 0 > /dev/full",
    };
    write("run.rec", "zomberquatix-recording 1 rules 1 seed 1\n3 0x70 1\n");
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const bool opensTheDevice = std::string(command).find(" full") != std::string::npos;
        if (opensTheDevice && !ownFullDevice) continue;
        const ToolRun result = run(command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST_F(ToolFilesTest, NothingToWriteIsNothingLost) {
    // Standard output that cannot take a byte, or is not open at all, loses nothing when the
    // tool has nothing to write on it.
    const char* commands[] = {
        "zq-module trace --embedded --ticks 5 > /dev/full",
        "zq-module render --embedded --ticks 0 --raw - > /dev/full",
        "zq-module trace --embedded --ticks 5 >&-",
        "zq-songc song.txt -o out >&-",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const ToolRun result = run(command);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        fs::remove(path("out"));
    }
}

struct Limit {
    const char* what;
    std::size_t limit;
    const char* file;        // the input's name in the command
    const char* command;     // reading it
    int exitCodeWithinLimit; // for filler of exactly the limit: only its content is wrong
    const char* tooLarge;    // the message for one byte more
};

TEST_F(ToolFilesTest, InputIsReadUpToWhatSuchAFileCanHold) {
    const Limit limits[] = {
        {"song text", 16u << 20, "in.txt", "zq-songc in.txt -o out", 1,
         "in.txt is larger than the 16777216 bytes a song text may have"},
        {"font source", 1u << 20, "in.txt", "zq-font in.txt out", 1,
         "in.txt is larger than the 1048576 bytes a font source may have"},
        {"key file", 16u << 20, "in.keys", "zq-sim --seed 1 --frames 1 --keys in.keys", 0,
         "in.keys is larger than the 16777216 bytes a key file may have"},
        {"recording", 64u << 20, "in.rec", "zq-sim --replay in.rec", 2,
         "in.rec is larger than the 67108864 bytes a recording may have"},
        {"module", 5194082, "in.qx", "zq-module info in.qx", 1,
         "in.qx is larger than the 5194082 bytes a module may have"},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.what);
        write(limit.file, std::string(limit.limit, '\n'));
        ToolRun result = run(limit.command);
        EXPECT_EQ(result.exitCode, limit.exitCodeWithinLimit) << result.err;
        EXPECT_EQ(result.err.find("larger than"), std::string::npos) << result.err;

        write(limit.file, std::string(limit.limit + 1, '\n'));
        result = run(limit.command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(limit.tooLarge), std::string::npos) << result.err;

        // A device that never ends is refused the same way, without running out of memory.
        std::string command = limit.command;
        command.replace(command.find(limit.file), std::strlen(limit.file), "/dev/zero");
        result = run(command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("/dev/zero is larger than"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(path("out")));
        fs::remove(path(limit.file));
    }
}

TEST_F(ToolFilesTest, AToolNeverWritesOverItsOwnInput) {
    fs::create_symlink("song.qx", path("alias.qx"));
    const std::pair<const char*, const char*> cases[] = {
        {"zq-songc song.txt -o song.txt", "song.txt"},
        {"zq-font font.txt font.txt", "font.txt"},
        {"zq-module render song.qx --ticks 5 --raw song.qx", "song.qx"},
        {"zq-module render song.qx --ticks 5 --wav alias.qx", "song.qx"},
    };
    for (const auto& [command, input] : cases) {
        SCOPED_TRACE(command);
        const std::string before = read(input);
        const ToolRun result = run(command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("refusing to write"), std::string::npos) << result.err;
        EXPECT_EQ(read(input), before);
    }
    fs::remove(path("alias.qx"));
    EXPECT_EQ(extraFiles(), std::vector<std::string>{});
}

TEST_F(ToolFilesTest, MessagesShowTheBytesTheyQuoteAndRepeatedOptionsAreRefused) {
    write("nul.txt", std::string("title \"a\"\n---\0x\n", 16));
    write("big.keys", "99999999999999999999 1 1\n");
    struct Case {
        const char* command;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"zq-songc nul.txt -o out", 1, "found '---\\x00x'"},
        {"zq-songc song.txt -o a -o b", 2, "zq-songc: -o given twice"},
        {"zq-module render song.qx --ticks 5 --ticks 6 --raw out", 2,
         "zq-module: --ticks given twice"},
        {"zq-module render song.qx --ticks 5 --mono --mono --raw out", 2,
         "zq-module: --mono given twice"},
        {"zq-sim --seed 1 --frames 2 --frames 3", 2, "zq-sim: --frames given twice"},
        {"zq-sim --seed 1 --frames 1 --keys big.keys", 2,
         "frame '99999999999999999999' is out of range (1 to 18446744073709551615)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ToolRun result = run(c.command);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

} // namespace
