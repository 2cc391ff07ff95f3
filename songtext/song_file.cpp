/*
 * Turns a song file's bytes into a module image. Bytes whose tag area matches one of three module
 * tags are copied as they are, and anything else goes through compileSongText, whose first error
 * becomes the reason string.
 */
#include "music/module_layout.h"
#include "songtext/song_text.h"

#include <cstring>

namespace songtext {

namespace {

bool hasModuleTag(std::string_view bytes) {
    using namespace music::layout;
    // Bytes shorter than a header never count as a module and are compiled as text.
    if (bytes.size() < HEADER_SIZE) return false;
    const char* tag = bytes.data() + TAG_OFFSET;
    return std::memcmp(tag, TAG, TAG_SIZE) == 0 ||
           std::memcmp(tag, REVISION_2_TAG, TAG_SIZE) == 0 ||
           std::memcmp(tag, UNCOUNTED_TABLES_TAG, 4) == 0;
}

} // namespace

bool songFileImage(std::string_view bytes, std::string_view fileName,
                   std::vector<std::uint8_t>& image, std::string& why) {
    if (hasModuleTag(bytes)) {
        image.assign(bytes.begin(), bytes.end());
        return true;
    }
    SongTextError error;
    if (compileSongText(bytes, image, error)) return true;
    why = describeSongTextError(fileName, error);
    return false;
}

} // namespace songtext
