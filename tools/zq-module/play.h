// zq-module play: a module played on the sound device through the game's own path: the music
// thread, the mixer and the sound output's ring.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "music/module.h"

struct PlayOptions {
    std::uint16_t fromStep = 0; // the sequence step the song begins at
    bool once = false;          // end at the song's loop point instead of playing on
    // With a file to watch: whenever it changes, `reload` makes a module image of it again (false
    // with a one-line reason, such as FILE:LINE:COLUMN of a text that does not compile), and
    // the song goes on from the same place with the new image; a file that does not load leaves
    // the old song playing and its reason on the status line.
    const char* watchPath = nullptr;
    std::function<bool(std::vector<std::uint8_t>& image, std::string& why)> reload;
};

// Plays the loaded module until Ctrl+C (or SIGTERM), or with `once` until its loop point has
// been heard, with a status line on `out`: updated in place on a terminal and fitted to its
// width (a new message from the watched file shown whole once on a line above), a plain line
// twice a second otherwise. Returns the exit code: 0 when it ended as asked, 1 when it could not
// play (the sound device's backend has said why) or its status line could not be written, which
// ends it (said on `err`).
int playModule(music::Module& module, const PlayOptions& options, std::FILE* out, std::FILE* err);
