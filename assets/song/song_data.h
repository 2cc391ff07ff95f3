// The game's own song, a module image embedded from assets/song/song.qx, which zq-songc
// compiles from assets/song/song.txt. The image is writable because Module::load upgrades and
// converts it in place; load it through one Module only.
#pragma once

#include <cstddef>

extern unsigned char SONG_IMAGE[];
extern const std::size_t SONG_IMAGE_SIZE;
