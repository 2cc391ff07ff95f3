// Whole files in and out of memory, for the tools that read a source and write what they make.
#pragma once

#include <string>

namespace tools {

// Reads the whole file as bytes. Returns false with errno telling why when it cannot.
bool readFile(const char* path, std::string& contents);

} // namespace tools
