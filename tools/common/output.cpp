/*
 * Keeps the first reason a write failed in a variable the caller holds, so later calls that
 * succeed cannot erase it. closeStandardOutput flushes and then closes standard output, and turns
 * a lost byte into a message and exit status 1, but only when the tool was otherwise about to exit
 * with 0.
 */
#include "tools/common/output.h"

#include <cerrno>
#include <cstring>

namespace tools {

bool writeOutput(std::FILE* stream, std::string_view bytes, int& lostErrno) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return true;
    // fwrite need not set errno, so EIO stands in when errno is 0.
    if (lostErrno == 0) lostErrno = errno != 0 ? errno : EIO;
    return false;
}

bool flushOutput(std::FILE* stream, int& lostErrno) {
    const bool flushed = std::fflush(stream) == 0;
    if (!flushed && lostErrno == 0) lostErrno = errno;
    if (flushed && !std::ferror(stream) && lostErrno == 0) return true;
    if (lostErrno == 0) lostErrno = EIO;
    return false;
}

int closeStandardOutput(const char* tool, int code, int lostErrno) {
    bool lost = !flushOutput(stdout, lostErrno);
    // Some file systems tell of a failed write only when the file is closed.
    errno = 0;
    if (std::fclose(stdout) != 0 && !lost && errno != EBADF) {
        lost = true;
        lostErrno = errno != 0 ? errno : EIO;
    }
    if (!lost || code != 0) return code;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", tool,
                 std::strerror(lostErrno));
    return 1;
}

} // namespace tools
