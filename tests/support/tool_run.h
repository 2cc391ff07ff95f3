// Runs a tool as a person runs it from the shell, for the tests that check what it writes, what
// it says and how it exits.
#pragma once

#include "tests/support/files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test_files {

struct ToolRun {
    int exitCode = -1; // -1 when the command did not end by itself (a signal ended it)
    std::string out;
    std::string err;
};

// The text as one shell word, whatever it holds.
inline std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// A program and its arguments as one shell command line, every word quoted.
inline std::string commandLine(std::string_view program,
                               const std::vector<std::string>& arguments) {
    std::string line = shellQuoted(program);
    // Appended piece by piece: GCC 12 misreads " " + string as an overlapping copy.
    for (const std::string& argument : arguments) line.append(" ").append(shellQuoted(argument));
    return line;
}

// Runs a shell command line with no standard input, catching what it writes on standard output
// and standard error. A command that sends its standard output elsewhere itself ("... > FILE")
// keeps doing so, and `out` stays empty.
inline ToolRun runCommand(const std::string& command) {
    // Files of their own for each run, since ctest runs test processes side by side.
    static int runs = 0;
    const char* folder = std::getenv("TMPDIR");
    const std::string stem = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                             "/zq_tool_run_" + std::to_string(getpid()) + "_" +
                             std::to_string(++runs);
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";
    const std::string line = "{ " + command + "\n} >" + shellQuoted(outPath) + " 2>" +
                             shellQuoted(errPath) + " </dev/null";
    const int status = std::system(line.c_str());
    ToolRun result;
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

} // namespace test_files
