/*
 * Reads a tool's arguments in two independent passes: splitCommandLine sorts them into options,
 * matched against the tool's rules, and operands, while helpRequested only looks for a help
 * option. Both stop reading options at the first "--".
 */
#include "tools/common/command_line.h"

#include "game/key_events.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

const std::string_view END_OF_OPTIONS = "--";

bool looksLikeAnOption(std::string_view argument) {
    // "-" alone has size 1, so it stays an operand.
    return argument.size() > 1 && argument[0] == '-';
}

} // namespace

CommandLine splitCommandLine(int argc, char** argv, std::span<const OptionRule> rules) {
    CommandLine line;
    int i = 1;
    for (; i < argc && argv[i] != END_OF_OPTIONS; ++i) {
        const std::string_view argument = argv[i];
        if (!looksLikeAnOption(argument)) {
            line.operands.push_back(argv[i]);
            continue;
        }
        GivenOption option{argument, nullptr, false};
        for (const OptionRule& rule : rules) {
            if (rule.name != argument) continue;
            option.known = true;
            // A value is taken even when it starts with '-': "--out --seed" gives --out the value
            // "--seed".
            if (rule.takesValue && i + 1 < argc) option.value = argv[++i];
        }
        line.options.push_back(option);
    }
    // Skips the "--"; with none, i is argc and becomes argc + 1, adding nothing.
    for (++i; i < argc; ++i) line.operands.push_back(argv[i]);
    return line;
}

bool helpRequested(int argc, char** argv, bool shortFormToo) {
    for (int i = 1; i < argc && argv[i] != END_OF_OPTIONS; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || (shortFormToo && argument == "-h")) return true;
    }
    return false;
}

int printUsage(const char* tool, std::string_view usage) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    // The flush makes a write error show up here rather than after this returns.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", tool, std::strerror(errno));
    return 1;
}

bool parseUnsigned(std::string_view text, unsigned base, std::uint64_t limit,
                   std::uint64_t& value) {
    // The same digits as the key events of a key file or a recording.
    return game::parseDigits(text, base, limit, value);
}

} // namespace tools
