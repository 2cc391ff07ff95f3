// The song text: a plain-text form of a module image that a musician can read and edit
// (docs/song-format.md). compileSongText turns the text into module bytes; writeSongText turns
// module bytes back into text that compiles to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace songtext {

// Where the text is wrong: 1-based line and column, and what was expected there.
struct SongTextError {
    int line = 0;
    int column = 0;
    std::string message;
};

// "FILE:LINE:COLUMN: MESSAGE", the form compilers use so that editors can jump to the place.
std::string describeSongTextError(std::string_view fileName, const SongTextError& error);

// Compiles song text into a complete module image. Returns false and describes the first
// fault in `error` when the text is not a valid song; `image` is then left empty.
bool compileSongText(std::string_view text, std::vector<std::uint8_t>& image, SongTextError& error);

// A song file's bytes as a module image: a module (of any revision) as it is, anything else
// compiled as song text. False with `why` set to "FILE:LINE:COLUMN: ..." when the text does not
// compile; `image` is then left empty.
bool songFileImage(std::string_view bytes, std::string_view fileName,
                   std::vector<std::uint8_t>& image, std::string& why);

// Writes a module image as song text. Images of the older revisions ("V.2", "VRQT") are
// written as the current revision they load as. Bytes after the end of the last sample are
// not part of the module and are not written. Returns false with a reason in `problem` when
// the bytes are not a complete module.
bool writeSongText(const std::uint8_t* bytes, std::size_t size, std::string& text,
                   std::string& problem);

} // namespace songtext
