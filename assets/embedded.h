// The files the program carries inside itself, as the build embedded them.
#pragma once

#include <cstddef>

// assets/font.bmp: the font bitmap, a complete bitmap file (resource 110 of the program).
extern const unsigned char FONT_BITMAP_FILE[];
extern const std::size_t FONT_BITMAP_FILE_SIZE;
