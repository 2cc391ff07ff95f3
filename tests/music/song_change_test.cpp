// A song changed while it plays (zq-module play --watch): the new one goes on from the place the
// old one had reached, with its voices silent until its next notes.
#include "tests/music/replay_fixture.h"

#include <gtest/gtest.h>

namespace {

ModuleBuilder twoSteps(std::uint8_t instrument) {
    ModuleBuilder builder = oneVoice();
    builder.row(1, 0, {13, instrument}).row(2, 4, {20, instrument});
    builder.step({SequenceEntry{2}, SequenceEntry{1}, SequenceEntry{1}, SequenceEntry{2}});
    return builder;
}

TEST(SongChange, TheNewSongGoesOnFromTheSamePlaceWithSilentVoices) {
    Replay replay(twoSteps(1));
    replay.runTo(130); // into the second step: 16 count-in ticks, 16 rows of 6 ticks, and more
    const SongPlayer::Place before = replay.player->place();
    ASSERT_EQ(before.position, 1);

    Replay other(twoSteps(2));
    replay.song->changeSong(other.module);
    const SongPlayer::Place after = replay.song->getPlayer().place();
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.tickCounter, before.tickCounter);
    EXPECT_EQ(after.speed, before.speed);
    EXPECT_EQ(&replay.song->getModule(), &other.module);
    for (int voice = 0; voice < 4; ++voice) EXPECT_FALSE(replay.mixer().getVoice(voice)->active);

    // Its next row is read on the tick the old song would have read it.
    const int ticksToNextRow = after.speed - after.tickCounter;
    for (int tick = 1; tick < ticksToNextRow; ++tick) {
        replay.song->tick();
        EXPECT_EQ(replay.song->getPlayer().getRow(), after.row);
    }
    replay.song->tick();
    EXPECT_EQ(replay.song->getPlayer().getRow(), after.row + 1);
}

TEST(SongChange, ASongWithFewerStepsGoesOnFromItsFirst) {
    Replay replay(twoSteps(1));
    replay.runTo(130);
    ModuleBuilder oneStep = oneVoice();
    oneStep.row(1, 0, {13, 1});
    Replay shorter(oneStep);
    replay.song->changeSong(shorter.module);
    EXPECT_EQ(replay.song->getPlayer().getPosition(), 0);
}

} // namespace
