// Whole files in and out of memory, for the tools that read a source and write what they make.
// Input is read up to a limit, so a device that never ends cannot exhaust memory; output is
// written whole or not at all, and never over anything the tool was not asked to write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// Reads the whole file as bytes, refusing a file of more than `limit` bytes: at most limit + 1
// bytes are ever read. `what` names the kind of file for the message ("a song text"). On failure
// `why` holds one line without the tool's name, such as "cannot read song.txt: No such file or
// directory" or "/dev/zero is larger than the 16777216 bytes a song text may have".
bool readFile(const char* path, std::size_t limit, const char* what, std::string& contents,
              std::string& why);

// A file written piece by piece that appears under its name only once it is complete, with the
// same rules as writeFile below. A file that is not committed leaves nothing behind.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Starts the file; false with `why` set when it cannot be written at all.
    bool open(const char* path, const std::vector<const char*>& inputs, std::string& why);
    // Adds bytes; false once anything could not be written (the rest is then dropped).
    bool write(const void* bytes, std::size_t size);
    // Finishes the file: flushed, and renamed into place where it was replaced. False with `why`
    // set when anything written was lost; nothing is left under the name then.
    bool commit(std::string& why);

  private:
    void discard();

    std::string path;        // as given
    std::string destination; // the file a replacement is renamed to
    std::string temporary;   // the replacement being written, empty when writing straight
    int fd = -1;
    bool toStandardOutput = false;
    bool failed = false;
    int failedErrno = 0;
};

// Writes the bytes to `path` whole or not at all.
// - "-" is standard output, flushed and checked.
// - A regular file, or a path that does not exist yet, gets a temporary file beside it that is
//   renamed over it once complete, keeping the mode of the file it replaces; a symbolic link
//   keeps being a link and the file it points to is replaced.
// - Anything else (a device, a FIFO) is written straight through, since it cannot be replaced.
// A path that names one of the `inputs` is refused, so a tool never overwrites its own source.
// On failure `why` holds one line without the tool's name.
bool writeFile(const char* path, const void* bytes, std::size_t size,
               const std::vector<const char*>& inputs, std::string& why);

// Shows text from a file in a message: bytes that are not printable (a NUL among them) become
// \xNN escapes, so the message reads to its end.
std::string printable(const std::string& text);

} // namespace tools
