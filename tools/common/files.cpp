/*
 * Moves whole files between disk and memory. readFile reads in fixed chunks and stops one byte
 * past the limit. OutputFile writes to stdout, straight into a non-regular file, or into a mkstemp
 * temporary beside the target that commit syncs and renames over it. discard closes the descriptor
 * and unlinks any unfinished temporary, and it also runs from the destructor. writeFile is open,
 * write and commit in one call.
 */
#include "tools/common/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {

namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string describeErrno(const std::string& action, const char* path) {
    return action + " " + path + ": " + std::strerror(errno);
}

// Follows a chain of symbolic links to the name the file itself has (or will have, for a link
// that points nowhere yet).
std::string followLinks(const std::string& path) {
    std::string current = path;
    // At most 40 hops, so a loop of links ends; the name reached then is returned as it is.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) return current;
        std::string link(target, static_cast<std::size_t>(length));
        std::size_t slash = current.rfind('/');
        // A relative target is relative to the link's directory: "out/a.bin" pointing to "b.bin"
        // becomes "out/b.bin".
        if (link[0] == '/' || slash == std::string::npos)
            current = link;
        else
            current = current.substr(0, slash + 1) + link;
    }
    return current;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = write(fd, next, size);
        if (written < 0) {
            // A write interrupted by a signal is retried; a short write advances and loops for the
            // rest.
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

mode_t modeForNewFiles() {
    // umask can only be read by setting it, so it is set to 0 and put straight back. With a mask
    // of 022 the result is 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool readFile(const char* path, std::size_t limit, const char* what, std::string& contents,
              std::string& why) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        why = describeErrno("cannot read", path);
        return false;
    }
    std::string bytes;
    char chunk[65536];
    bool tooLarge = false;
    for (;;) {
        // Asks for at most the bytes still allowed plus one. With limit 10 the first read wants
        // 11, so a file of 11 bytes or more sets tooLarge, and one of 10 ends on a short read.
        std::size_t wanted = std::min(sizeof chunk, limit + 1 - bytes.size());
        std::size_t got = std::fread(chunk, 1, wanted, file);
        bytes.append(chunk, got);
        if (bytes.size() > limit) {
            tooLarge = true;
            break;
        }
        if (got < wanted) break;
    }
    bool failed = std::ferror(file) != 0;
    // errno is kept before fclose, which may change it, so the message names the read error.
    int savedErrno = errno;
    std::fclose(file);
    if (tooLarge) {
        why = std::string(path) + " is larger than the " + std::to_string(limit) + " bytes " +
              what + " may have";
        return false;
    }
    if (failed) {
        errno = savedErrno;
        why = describeErrno("cannot read", path);
        return false;
    }
    contents = std::move(bytes);
    return true;
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const char* target, const std::vector<const char*>& inputs,
                      std::string& why) {
    discard();
    path = target;
    failed = false;
    if (path == "-") {
        toStandardOutput = true;
        return true;
    }
    struct stat existing;
    const bool exists = stat(target, &existing) == 0;
    if (exists) {
        // Comparing device and inode catches the input under another name, through a symbolic or
        // hard link. This only runs when the target exists.
        for (const char* input : inputs) {
            struct stat source;
            if (input != nullptr && stat(input, &source) == 0 && source.st_dev == existing.st_dev &&
                source.st_ino == existing.st_ino) {
                why = "refusing to write " + path + ": it is the input " + input;
                return false;
            }
        }
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            why = describeErrno("cannot write", target);
            return false;
        }
        // A device, a FIFO or another file that is not regular cannot be replaced: write into
        // it.
        if (!S_ISREG(existing.st_mode)) {
            // Opened without O_CREAT or O_TRUNC; temporary stays empty, so commit neither syncs
            // nor renames.
            fd = ::open(target, O_WRONLY | O_CLOEXEC);
            if (fd < 0) why = describeErrno("cannot write", target);
            return fd >= 0;
        }
    }
    // A regular file, or none yet: a temporary file beside it, renamed over it once complete.
    destination = followLinks(path);
    temporary = destination + ".tmp-XXXXXX";
    // mkstemp fills in the X's in place; fchmod then gives the file the replaced file's permission
    // bits, or the default for new files.
    fd = mkstemp(temporary.data());
    const mode_t mode = exists ? (existing.st_mode & 07777) : modeForNewFiles();
    if (fd < 0 || fchmod(fd, mode) != 0) {
        why = describeErrno("cannot write", target);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::write(const void* bytes, std::size_t size) {
    // failed latches: after the first error nothing more is written, and failedErrno keeps that
    // first errno for commit.
    if (failed) return false;
    const bool written =
        toStandardOutput ? std::fwrite(bytes, 1, size, stdout) == size : writeAll(fd, bytes, size);
    if (!written) {
        failed = true;
        failedErrno = errno;
    }
    return written;
}

bool OutputFile::commit(std::string& why) {
    if (toStandardOutput) {
        if (!failed && std::fflush(stdout) != 0) {
            failed = true;
            failedErrno = errno;
        }
        toStandardOutput = false;
        if (failed) {
            why = std::string("cannot write to standard output: ") + std::strerror(failedErrno);
            return false;
        }
        return true;
    }
    // fsync comes before rename so the name only points at data that reached storage.
    if (!failed && !temporary.empty() && fsync(fd) != 0) {
        failed = true;
        failedErrno = errno;
    }
    if (close(fd) != 0 && !failed) {
        failed = true;
        failedErrno = errno;
    }
    // Set to -1 even when close failed, so discard does not close the descriptor again.
    fd = -1;
    if (!failed && !temporary.empty() && std::rename(temporary.c_str(), destination.c_str()) != 0) {
        failed = true;
        failedErrno = errno;
    }
    if (failed) {
        errno = failedErrno;
        why = describeErrno("cannot write", path.c_str());
        discard();
        return false;
    }
    // Cleared after the rename so the destructor's discard has no temporary to unlink.
    temporary.clear();
    return true;
}

void OutputFile::discard() {
    if (fd >= 0) close(fd);
    fd = -1;
    if (!temporary.empty()) unlink(temporary.c_str());
    temporary.clear();
    toStandardOutput = false;
}

bool writeFile(const char* path, const void* bytes, std::size_t size,
               const std::vector<const char*>& inputs, std::string& why) {
    OutputFile file;
    if (!file.open(path, inputs, why)) return false;
    // The result is not needed here: a failed write marks the file, and commit reports it.
    file.write(bytes, size);
    return file.commit(why);
}

std::string printable(const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string shown;
    for (unsigned char c : text) {
        // Only control bytes are escaped; bytes from 0x80 up pass unchanged. A newline becomes
        // "\x0a".
        if (c < 0x20 || c == 0x7F) {
            shown += "\\x";
            shown += HEX[c >> 4];
            shown += HEX[c & 0xF];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

} // namespace tools
