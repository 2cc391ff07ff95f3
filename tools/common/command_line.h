// The pieces of a command line that every tool reads the same way: the request for the usage
// text and unsigned numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace tools {

// True when one of the arguments after the program name is "--help", or "-h" as well where
// the tool takes the short form. The request wins over every other argument, so a user can
// add it to any command line.
bool helpRequested(int argc, char** argv, bool shortFormToo);

// Prints the usage text on stdout. Returns the exit status: 0, or 1 when the text could not be
// written, which is said on stderr.
int printUsage(const char* tool, std::string_view usage);

// Parses digits in the given base (10 or 16) into value, failing on an empty string, any other
// character or a value above limit; value is left alone on failure.
bool parseUnsigned(std::string_view text, unsigned base, std::uint64_t limit, std::uint64_t& value);

} // namespace tools
