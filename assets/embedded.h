// The files the program carries inside itself, as the build embedded them.
#pragma once

#include <cstddef>

// assets/font.bmp: the font bitmap, a complete bitmap file (resource 110 of the program) of
// FONT_BITMAP_FILE_SIZE bytes, as fontBitmapFile() gives it. The program carries it with every
// byte complemented: the font's black pixels are long runs of zero bytes, which the browser
// build's linker would cut out into hundreds of small data segments, each copied in by code of
// its own, costing more of the download than the whole font.
extern const unsigned char FONT_BITMAP_FILE_COMPLEMENT[];
extern const std::size_t FONT_BITMAP_FILE_SIZE;

// The font bitmap file's own bytes, restored on the first call; the same bytes ever after.
const unsigned char* fontBitmapFile();
