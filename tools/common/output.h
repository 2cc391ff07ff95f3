// Standard output checked to its last byte. stdio remembers only that a write failed, and drops
// what it could not write, so a later flush can succeed with the reason gone: a tool that writes
// as it goes notes the reason where a write fails, and closing standard output at the end sees
// every byte that was still waiting, a single line's too.
#pragma once

#include <cstdio>
#include <string_view>

namespace tools {

// Writes the bytes to the stream. False when any could not be written, with the reason noted in
// lostErrno unless one was noted already.
bool writeOutput(std::FILE* stream, std::string_view bytes, int& lostErrno);

// Flushes the stream. False once any byte written to it has been lost, now or before, with the
// reason in lostErrno: the one noted already, else the flush's, else EIO for a reason that went
// with the bytes stdio dropped.
bool flushOutput(std::FILE* stream, int& lostErrno);

// Ends a tool's use of standard output: flushes and closes it. With `code` 0, a byte lost now or
// before (lostErrno, where the tool noted the reason) is said on stderr as "TOOL: cannot write to
// standard output: REASON" and gives 1. Any other code is returned as it is: the tool has said why
// it failed. Standard output that was never open loses nothing when nothing was written to it.
int closeStandardOutput(const char* tool, int code, int lostErrno = 0);

} // namespace tools
