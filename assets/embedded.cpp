/*
 * Rebuilds the font bitmap file by complementing every stored byte, once, and hands out the same
 * restored bytes thereafter.
 */
#include "assets/embedded.h"

#include <vector>

const unsigned char* fontBitmapFile() {
    static const std::vector<unsigned char> file = [] {
        std::vector<unsigned char> bytes(FONT_BITMAP_FILE_SIZE);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(~FONT_BITMAP_FILE_COMPLEMENT[i]);
        return bytes;
    }();
    // The pointer stays valid for the program's life, since the static vector is never resized.
    return file.data();
}
