// Playing the music allocates nothing once it has started: a minute of the game's song is
// replayed and mixed with the program's allocation functions counting.
#include "assets/song/song_data.h"
#include "audio/song_renderer.h"
#include "music/module.h"

#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <vector>

using allocation_count::allocations;
using allocation_count::counting;

namespace {

TEST(NoAllocation, ReplayingAndMixingAMinuteOfTheSongAllocatesNothing) {
    std::vector<std::uint8_t> image(SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE);
    music::Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    audio::SongRenderer song(module, 1);
    ASSERT_EQ(song.start(), 0);
    const audio::AudioMixer& mixer = song.getMixer();

    counting = true;
    int loud = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        song.tick();
        if (mixer.getMixBuffer()[0] != 128) ++loud;
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(loud, 1000); // the song really played
}

} // namespace
