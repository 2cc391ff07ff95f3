// Standard output checked to its last byte, over a stream whose writes and close fail as a test
// says: a full disk refuses the bytes when they are flushed, some file systems only when the file
// is closed, and standard output that was never open fails its close with EBADF.
#include "tools/common/output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct FakeFile {
    int writeErrno = 0; // writes fail with it, when set
    int closeErrno = 0; // the close fails with it, when set
    std::string written;
};

ssize_t writeFake(void* cookie, const char* bytes, size_t size) {
    auto* file = static_cast<FakeFile*>(cookie);
    if (file->writeErrno != 0) {
        errno = file->writeErrno;
        return -1;
    }
    file->written.append(bytes, size);
    return static_cast<ssize_t>(size);
}

int closeFake(void* cookie) {
    auto* file = static_cast<FakeFile*>(cookie);
    if (file->closeErrno == 0) return 0;
    errno = file->closeErrno;
    return -1;
}

// Runs closeStandardOutput with the fake file as standard output and stderr caught.
struct Closed {
    int code;
    std::string said;
};

Closed closeOver(FakeFile& file, const std::string& output, int code, int lostErrno) {
    std::FILE* realOut = stdout;
    std::FILE* realErr = stderr;
    char* said = nullptr;
    std::size_t saidSize = 0;
    stdout = fopencookie(&file, "w", {nullptr, writeFake, nullptr, closeFake});
    stderr = open_memstream(&said, &saidSize);
    std::fputs(output.c_str(), stdout);
    const int result = tools::closeStandardOutput("zq-tool", code, lostErrno);
    std::fclose(stderr);
    stdout = realOut;
    stderr = realErr;
    Closed closed{result, std::string(said, saidSize)};
    std::free(said);
    return closed;
}

TEST(StandardOutput, EveryLostByteIsAFailureSaidOnce) {
    struct Case {
        const char* name;
        FakeFile file;
        std::string output;
        int code;
        int lostErrno; // noted by the tool before the end
        int expectedCode;
        const char* said;
    };
    const Case cases[] = {
        {"all written", {}, "one line\n", 0, 0, 0, ""},
        {"a line the disk refuses",
         {ENOSPC, 0, ""},
         "one line\n",
         0,
         0,
         1,
         "zq-tool: cannot write to standard output: No space left on device\n"},
        {"a close that fails",
         {0, EIO, ""},
         "one line\n",
         0,
         0,
         1,
         "zq-tool: cannot write to standard output: Input/output error\n"},
        {"a reason noted before the end",
         {},
         "",
         0,
         ENOSPC,
         1,
         "zq-tool: cannot write to standard output: No space left on device\n"},
        {"a tool that failed already", {ENOSPC, EIO, ""}, "one line\n", 2, 0, 2, ""},
        {"nothing written where nothing is open", {0, EBADF, ""}, "", 0, 0, 0, ""},
        {"a line written where nothing is open",
         {EBADF, EBADF, ""},
         "one line\n",
         0,
         0,
         1,
         "zq-tool: cannot write to standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFile file = c.file;
        const Closed closed = closeOver(file, c.output, c.code, c.lostErrno);
        EXPECT_EQ(closed.code, c.expectedCode);
        EXPECT_EQ(closed.said, c.said);
        if (c.file.writeErrno == 0) {
            EXPECT_EQ(file.written, c.output);
        }
    }
}

} // namespace
