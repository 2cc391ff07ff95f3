// Reading the bitmap files that a backend carries as linked-in data instead of system resources.
#pragma once

#include "platform/platform.h"

#include <cstddef>

namespace platform {

// Reads the headers of a 24-bit uncompressed bitmap file held in memory and fills the bitmap's
// size, row layout and a pointer to its rows (into data, nothing is copied). Rejects anything
// else, and any header whose rows would not fit inside the given bytes.
bool parseBitmapFile(const unsigned char* data, std::size_t size, BitmapInfo& bitmap);

} // namespace platform
