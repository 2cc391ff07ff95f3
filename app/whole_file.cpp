/*
 * Reads a file into memory in 64 KiB chunks, refusing it when the read fails or the file holds
 * more than the caller's limit.
 */
#include "app/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {

bool readWholeFile(const char* path, std::size_t limit, const char* what, std::string& bytes,
                   std::string& why) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        why = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char chunk[65536];
    std::size_t got;
    // The size check comes first, so reading stops within one chunk past the limit.
    while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        why = std::string("cannot read ") + path + ": " + std::strerror(readErrno);
        return false;
    }
    if (bytes.size() > limit) {
        why = std::string(path) + " is larger than any " + what;
        return false;
    }
    return true;
}

} // namespace app
