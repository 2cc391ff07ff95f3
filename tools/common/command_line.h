// The pieces of a command line that every tool reads the same way: options and operands, the
// request for the usage text and unsigned numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tools {

// An option a tool takes, named as it is typed ("--ticks", "-o"), and whether the argument after
// it is its value.
struct OptionRule {
    std::string_view name;
    bool takesValue = false;
};

// An option as the command line gives it. One that no rule names is kept too (`known` false),
// for the tool to refuse in its own words. `value` is null for an option without a value, and
// for one whose value the command line ended before.
struct GivenOption {
    std::string_view name;
    const char* value = nullptr;
    bool known = true;
};

struct CommandLine {
    std::vector<GivenOption> options;  // in the order given
    std::vector<const char*> operands; // in the order given
};

// Sorts the arguments after the program name into options and operands, which may come in any
// order, as Unix tools take them. An argument that starts with '-' is an option, except "-"
// alone, which names standard input or output; "--" ends the options, so every argument after
// it is an operand, even one that looks like an option.
CommandLine splitCommandLine(int argc, char** argv, std::span<const OptionRule> rules);

// True when one of the options is "--help", or "-h" as well where the tool takes the short form.
// The request wins over every other argument, so a user can add it to any command line; after
// "--" it is an operand, a file's name.
bool helpRequested(int argc, char** argv, bool shortFormToo);

// Prints the usage text on stdout. Returns the exit status: 0, or 1 when the text could not be
// written, which is said on stderr.
int printUsage(const char* tool, std::string_view usage);

// Parses digits in the given base (10 or 16) into value, failing on an empty string, any other
// character or a value above limit; value is left alone on failure.
bool parseUnsigned(std::string_view text, unsigned base, std::uint64_t limit, std::uint64_t& value);

} // namespace tools
