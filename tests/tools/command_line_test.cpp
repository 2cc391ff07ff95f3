// The tools' command lines as Unix tools take them: options and operands in any order, and "--"
// ending the options, so that a file may be named like an option.
#include "tests/support/tool_run.h"
#include "tools/common/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string SOURCE_DIR = ZQ_SOURCE_DIR;

// An option as the test spells it: its name, its value ("" for none) and whether a rule names it.
struct Option {
    std::string name;
    std::string value;
    bool known = true;
    bool operator==(const Option&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Option& option) {
    return out << (option.known ? "" : "unknown ") << option.name
               << (option.value.empty() ? "" : " = " + option.value);
}

TEST(SplitCommandLine, SortsOptionsFromOperandsInAnyOrder) {
    const tools::OptionRule rules[] = {{"--ticks", true}, {"--mono", false}, {"-o", true}};
    struct Case {
        std::vector<std::string> arguments; // after the program's name
        std::vector<Option> options;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"trace", "song.qx", "--ticks", "5"}, {{"--ticks", "5"}}, {"trace", "song.qx"}},
        {{"--ticks", "5", "trace", "song.qx"}, {{"--ticks", "5"}}, {"trace", "song.qx"}},
        {{"trace", "--mono", "song.qx", "-o", "out"},
         {{"--mono", ""}, {"-o", "out"}},
         {"trace", "song.qx"}},
        // A value is whatever argument follows, even "-", "--" or one that looks like an option.
        {{"-o", "-", "a"}, {{"-o", "-"}}, {"a"}},
        {{"-o", "--mono", "a"}, {{"-o", "--mono"}}, {"a"}},
        {{"-o", "--", "a"}, {{"-o", "--"}}, {"a"}},
        // "-" alone names standard input or output; the empty word is an operand too.
        {{"-", ""}, {}, {"-", ""}},
        // "--" ends the options: the arguments after it are operands, a second "--" among them.
        {{"--mono", "--", "--ticks", "-", "--"}, {{"--mono", ""}}, {"--ticks", "-", "--"}},
        {{"--"}, {}, {}},
        // An option no rule names stays in its place, for the tool to refuse; the word after it
        // is not taken as its value.
        {{"--tick", "5", "a"}, {{"--tick", "", false}}, {"5", "a"}},
        {{"-x", "--mono"}, {{"-x", "", false}, {"--mono", ""}}, {}},
        // The command line can end before an option's value.
        {{"a", "--ticks"}, {{"--ticks", ""}}, {"a"}},
        // Options given twice are both kept, for the tool to refuse.
        {{"--mono", "--mono"}, {{"--mono", ""}, {"--mono", ""}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.arguments;
        words.insert(words.begin(), "tool");
        std::vector<char*> argv;
        std::string trace;
        for (std::string& word : words) {
            argv.push_back(word.data());
            trace += "[" + word + "] ";
        }
        SCOPED_TRACE(trace);
        const tools::CommandLine line =
            tools::splitCommandLine(static_cast<int>(argv.size()), argv.data(), rules);
        std::vector<Option> options;
        for (const tools::GivenOption& given : line.options)
            options.push_back(
                {std::string(given.name), given.value ? given.value : "", given.known});
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(std::vector<std::string>(line.operands.begin(), line.operands.end()), c.operands);
    }
}

TEST(SplitCommandLine, HelpIsAskedForAnywhereBeforeTheEndOfTheOptions) {
    struct Case {
        std::vector<std::string> arguments;
        bool shortFormToo;
        bool asked;
    };
    const Case cases[] = {
        {{"--help"}, false, true},        {{"a", "b", "--help"}, false, true},
        {{"-h"}, false, false},           {{"-h", "a"}, true, true},
        {{"--", "--help"}, false, false}, {{"a", "--", "-h"}, true, false},
        {{"a", "b"}, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.arguments;
        words.insert(words.begin(), "tool");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        EXPECT_EQ(tools::helpRequested(static_cast<int>(argv.size()), argv.data(), c.shortFormToo),
                  c.asked)
            << testing::PrintToString(c.arguments);
    }
}

// A folder of its own, with copies of the sources the tools read.
class ToolCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "zq_command_line_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::copy_file(SOURCE_DIR + "/assets/song/song.txt", dir / "song.txt");
        fs::copy_file(SOURCE_DIR + "/assets/song/song.txt", dir / "-song.txt");
        fs::copy_file(SOURCE_DIR + "/assets/song/song.qx", dir / "song.qx");
        fs::copy_file(SOURCE_DIR + "/assets/font.txt", dir / "font.txt");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a command line in the test's folder. Tool names in it are spelt as on the command
    // line and stand for the built tools.
    test_files::ToolRun run(std::string command) {
        const std::pair<const char*, const char*> tools[] = {
            {"zq-songc", ZQ_SONGC_TOOL}, {"zq-font", ZQ_FONT_TOOL}, {"zq-module", ZQ_MODULE_TOOL},
            {"zq-sim", ZQ_SIM_TOOL},     {"zq-shot", ZQ_SHOT_TOOL}, {"zq-icon", ZQ_ICON_TOOL}};
        for (const auto& [name, path] : tools) {
            const std::size_t at = command.find(std::string(name) + " ");
            if (at != std::string::npos && (at == 0 || command[at - 1] == ' '))
                command.replace(at, std::strlen(name), test_files::shellQuoted(path));
        }
        return test_files::runCommand("cd " + test_files::shellQuoted(dir.string()) + " && " +
                                      command);
    }

    fs::path dir;
};

TEST_F(ToolCommandLine, OptionsAndOperandsComeInAnyOrderAndDoubleDashEndsTheOptions) {
    struct Case {
        const char* command;
        int exitCode;
        const char* said; // on stdout for success, else on stderr
    };
    const Case cases[] = {
        // Options before the operands.
        {"zq-module trace --ticks 22 song.qx", 0, "22 start 0 "},
        {"zq-module trace --from 1 --ticks 22 song.qx", 0, "22 start 0 "},
        {"zq-module render --ticks 1 --raw - song.qx", 0, "\x80"},
        {"zq-module info --embedded", 0, "title: Zomberquatix"},
        {"SDL_AUDIODRIVER=no-such-driver zq-module play --watch song.txt", 1,
         "zq-module: no sound device"},
        {"zq-songc -o out.qx song.txt", 0, ""},
        // Whatever follows "--" is an operand, even where it looks like an option.
        {"zq-module info -- song.qx", 0, "title: Zomberquatix"},
        {"zq-module info -- --embedded", 1, "cannot read --embedded: No such file"},
        {"zq-module info -- --help", 1, "cannot read --help: No such file"},
        {"zq-songc -o out.qx -- -song.txt", 0, ""},
        {"zq-songc -- song.txt -o out.qx", 2, "unexpected argument '-o'"},
        {"zq-font -- font.txt out.bmp", 0, ""},
        {"zq-icon -- missing.txt icon", 1, "zq-icon: cannot read missing.txt"},
        {"zq-sim --frames 0 --seed 1 --", 0, "{\"frame\":0,"},
        {"zq-sim --seed 1 -- --frames 0", 2, "unknown argument '--frames'"},
        {"zq-sim --frames 0 --replay missing.rec --", 1, "zq-sim: cannot read missing.rec"},
        {"zq-shot --seed 1 --frames 1 --out shot.png --keys missing.keys --", 1,
         "zq-shot: cannot read missing.keys"},
        // An argument that looks like an option and is none is still refused.
        {"zq-module info --bogus song.qx", 2, "unexpected argument '--bogus'"},
        {"zq-font -x font.txt out.bmp", 2, "Usage: zq-font"},
        {"zq-icon -x missing.txt icon", 2, "Usage: zq-icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const test_files::ToolRun result = run(c.command);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const std::string& said = c.exitCode == 0 ? result.out : result.err;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        fs::remove(dir / "out.qx");
        fs::remove(dir / "out.bmp");
    }
}

} // namespace
