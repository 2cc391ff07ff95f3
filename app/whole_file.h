// Files the player hands the game (a song, a recording), read whole.
#pragma once

#include <cstddef>
#include <string>

namespace app {

// Reads a whole file of at most `limit` bytes (at most limit + 1 are read, so a device that never
// ends cannot exhaust memory). False with `why` set (one line, naming the file and saying that it
// is larger than any `what`) on failure.
bool readWholeFile(const char* path, std::size_t limit, const char* what, std::string& bytes,
                   std::string& why);

} // namespace app
