#include "music/song_player.h"

#include <gtest/gtest.h>

#include "music/song_length.h"
#include "tests/music/replay_fixture.h"

namespace {

TEST(PeriodTables, OctavesDoubleAndFrequenciesFollowTheDivision) {
    for (int note = -35; note <= 36; ++note) {
        const int period = periodForNote(static_cast<std::int8_t>(note));
        const int above = periodForNote(static_cast<std::int8_t>(note + 12));
        if (note + 12 <= 36) {
            EXPECT_EQ(period, 2 * above) << note;
        } else {
            EXPECT_EQ(above, (period + 1) / 2) << note; // the top octave halves, rounding up
        }
    }
    EXPECT_EQ(periodForNote(-35), 6848);
    EXPECT_EQ(periodForNote(48), 57);
    for (int note : {-128, -36, 0 - 36, 49, 127})
        EXPECT_EQ(periodForNote(static_cast<std::int8_t>(note)), 0);
    EXPECT_EQ(periodToFrequency(periodForNote(1)), 4096);
    EXPECT_EQ(periodToFrequency(428), 8192);
    EXPECT_EQ(periodToFrequency(0), 0);
    EXPECT_EQ(periodToFrequency(1), 0x8000); // the low 16 bits of 0x358000
    EXPECT_EQ(periodToFrequency(53), 66154 - 65536);
}

TEST(ReplayTiming, FirstRowOnTick22AndThenEverySixTicks) {
    Replay replay(oneVoice().row(1, 0, {13, 1}).row(1, 1, {25, 2}));
    EXPECT_EQ(replay.runTo(21), Lines{});
    EXPECT_EQ(replay.ticks(22), (Lines{"22 stop 0", "22 start 0 1 8192 64", "22 freq 0 8192"}));
    EXPECT_EQ(replay.runTo(27), Lines{});
    EXPECT_EQ(replay.ticks(28), (Lines{"28 stop 0", "28 start 0 2 16384 40", "28 freq 0 16384"}));
}

TEST(ReplayTiming, SpeedZeroReadsARowEveryTick) {
    Replay replay(oneVoice().row(1, 0, {0, 0, 2, 0}).row(1, 1, {13, 1}).row(1, 2, {25, 1}));
    EXPECT_EQ(replay.ticks(23), (Lines{"23 stop 0", "23 start 0 1 8192 64", "23 freq 0 8192"}));
    EXPECT_EQ(replay.ticks(24), (Lines{"24 stop 0", "24 start 0 1 16384 64", "24 freq 0 16384"}));
    EXPECT_EQ(replay.player->getSpeed(), 0);
}

TEST(ReplayJumps, TakeEffectAfterTheStepAndWrapAtTheEnd) {
    struct Case {
        std::uint8_t target;
        int expectedStep;
    };
    for (const Case& test : {Case{2, 2}, Case{4, 0}, Case{200, 0}, Case{0, 0}}) {
        ModuleBuilder builder = oneVoice();
        builder.step(1).step(1).step(1); // four steps
        builder.row(1, 3, {0, 0, 7, test.target}).row(1, 10, {13, 1});
        Replay replay(builder);
        // Row 10, after the jump row, is still played in step 0.
        EXPECT_EQ(replay.ticks(rowTick(10))[1], std::to_string(rowTick(10)) + " start 0 1 8192 64");
        replay.runTo(rowTick(15));
        EXPECT_EQ(replay.player->getPosition(), test.expectedStep) << int(test.target);
        EXPECT_EQ(replay.player->getJumpPosition(), -1);
        EXPECT_EQ(replay.player->getRow(), 0);
    }
}

TEST(ReplaySequence, StepsAdvanceAndTheSongLoops) {
    ModuleBuilder builder = oneVoice();
    builder.step({SequenceEntry{3}, SequenceEntry{2}, SequenceEntry{2}, SequenceEntry{2}});
    builder.row(1, 0, {13, 1}).row(3, 0, {25, 1});
    Replay replay(builder);
    EXPECT_EQ(replay.ticks(rowTick(0))[2], "22 freq 0 8192");
    EXPECT_EQ(replay.ticks(rowTick(16))[2], std::to_string(rowTick(16)) + " freq 0 16384");
    EXPECT_EQ(replay.ticks(rowTick(32))[2], std::to_string(rowTick(32)) + " freq 0 8192");
}

TEST(ReplayTransposes, EffectTenMasksEachTranspose) {
    struct Case {
        std::uint8_t param;
        int instrument;
        int frequency;
    };
    const Case cases[] = {{0x00, 2, 8192}, {0x10, 2, 4096}, {0x01, 1, 8192}, {0x11, 1, 4096}};
    for (const Case& test : cases) {
        ModuleBuilder builder;
        builder.sample(1, SampleRecord{"one", {1, 2}, 0, 1, 64});
        builder.sample(2, SampleRecord{"two", {1, 2}, 0, 1, 64});
        builder.step(
            {SequenceEntry{1, 1, 12}, SequenceEntry{2}, SequenceEntry{2}, SequenceEntry{2}});
        builder.row(1, 0, {1, 1, 10, test.param});
        Replay replay(builder);
        EXPECT_EQ(replay.ticks(22)[1], "22 start 0 " + std::to_string(test.instrument) + " " +
                                           std::to_string(test.frequency) + " 64")
            << int(test.param);
    }
}

TEST(ReplayTransposes, WrapAt8BitsAndANoteTransposedToZeroIsNoNote) {
    ModuleBuilder builder;
    builder.sample(1, SampleRecord{"one", {1, 2}, 0, 1, 64});
    builder.step(
        {SequenceEntry{1, 0, 0xF4}, SequenceEntry{3, 0xFF, 0}, SequenceEntry{2}, SequenceEntry{2}});
    builder.row(1, 0, {12, 1}).row(1, 1, {25, 1}).row(3, 1, {13, 2});
    Replay replay(builder);
    EXPECT_EQ(replay.ticks(22), Lines{}); // 12 - 12 = 0
    // 25 - 12 = 13; on voice 1, instrument 2 + 255 wraps to 1.
    // Every voice's row is read before any note starts.
    EXPECT_EQ(replay.ticks(28),
              (Lines{"28 stop 0", "28 stop 1", "28 start 0 1 8192 64", "28 freq 0 8192",
                     "28 start 1 1 8192 64", "28 freq 1 8192"}));
}

TEST(ReplayNotes, InstrumentsOutsideTheRangeAndNotesOutsideTheTable) {
    ModuleBuilder builder;
    builder.sample(1, SampleRecord{"one", {1, 2}, 0, 1, 64});
    builder.sample(2, SampleRecord{"two", {1, 2}, 0, 1, 64});
    builder.step({SequenceEntry{1, 1, 0}, SequenceEntry{2}, SequenceEntry{2}, SequenceEntry{2}});
    builder.row(1, 0, {13, 15})
        .row(1, 1, {60, 1})
        .row(1, 2, {13, 1, 14, 0})
        .row(1, 3, {60, 0, 15, 0});
    Replay replay(builder);
    // 15 + 1 = 16: the voice stops, the start has no bytes to play, and the volume is 0.
    EXPECT_EQ(replay.ticks(22), (Lines{"22 stop 0", "22 start 0 16 8192 0", "22 freq 0 8192"}));
    EXPECT_EQ(replay.mixer().getVoice(0)->active, 0);
    EXPECT_EQ(replay.voice(0).volume, 0);
    // Note 60 has period 0: started at frequency 0, with no frequency sent after.
    EXPECT_EQ(replay.ticks(28), (Lines{"28 stop 0", "28 start 0 2 0 64"}));
    EXPECT_EQ(replay.ticks(34), Lines{"34 freq 0 8192"}); // effect 14 keeps the voice playing
    // Under effects 13 to 15 a note without a period sends nothing; without an instrument
    // number the voice keeps its instrument.
    EXPECT_EQ(replay.ticks(40), Lines{});
    EXPECT_EQ(replay.voice(0).instrument, 2);
    EXPECT_EQ(replay.voice(0).note, 60);
}

TEST(ReplayEffects, VolumeSpeedAndOneShotPeriodChanges) {
    Replay replay(oneVoice()
                      .row(1, 0, {13, 1, 1, 100})
                      .row(1, 1, {0, 0, 4, 28})
                      .row(1, 2, {0, 0, 5, 56})
                      .row(1, 3, {0, 0, 2, 3})
                      .row(1, 4, {25, 0, 3, 9})
                      .row(1, 5, {25, 0, 12, 9}));
    EXPECT_EQ(replay.ticks(22),
              (Lines{"22 stop 0", "22 vol 0 100", "22 start 0 1 8192 100", "22 freq 0 8192"}));
    EXPECT_EQ(replay.voice(0).volume, 100);
    EXPECT_EQ(replay.mixer().getVoice(0)->volume, 64);
    EXPECT_EQ(replay.ticks(28), Lines{"28 freq 0 8765"}); // period 400
    EXPECT_EQ(replay.ticks(34), Lines{"34 freq 0 7688"}); // period 456
    replay.runTo(40);
    EXPECT_EQ(replay.player->getSpeed(), 3);
    EXPECT_EQ(replay.ticks(43).size(), 3u); // row 4 three ticks later; effect 3 does nothing
    EXPECT_EQ(replay.ticks(46).size(), 3u);
}

// The one frequency each of the ticks sends.
std::vector<int> frequenciesFrom(Replay& replay, int firstTick, int count) {
    std::vector<int> periods;
    for (int tick = firstTick; tick < firstTick + count; ++tick) {
        Lines lines = replay.ticks(tick);
        EXPECT_EQ(lines.size(), 1u) << tick;
        if (lines.empty()) continue;
        periods.push_back(std::stoi(lines[0].substr(lines[0].rfind(' ') + 1)));
    }
    return periods;
}

TEST(ReplayEffects, VibratoSwingsAroundThePeriodByTheTableOverTheDivisor) {
    Replay replay(oneVoice().row(1, 0, {13, 1, 6, 3}));
    replay.runTo(22);
    const int offsets[8] = {0, 21, 42, 21, 0, -21, -42, -21};
    for (int tick = 23; tick < 31; ++tick) {
        EXPECT_EQ(replay.ticks(tick),
                  Lines{std::to_string(tick) + " freq 0 " +
                        std::to_string(periodToFrequency(
                            static_cast<std::uint16_t>(428 + offsets[tick & 7])))});
    }
    EXPECT_EQ(replay.voice(0).period, 428);
}

TEST(ReplayEffects, AutoSlideMovesThePeriodEveryTick) {
    Replay replay(oneVoice().row(1, 0, {13, 1, 8, 0xFE}).row(1, 1, {0, 0, 8, 3}));
    replay.runTo(22);
    const std::vector<int> expected = {periodToFrequency(426), periodToFrequency(424),
                                       periodToFrequency(422)};
    EXPECT_EQ(frequenciesFrom(replay, 23, 3), expected);
    replay.runTo(28); // on the row tick the old slide runs once more: 428 - 12 = 416
    EXPECT_EQ(replay.voice(0).period, 416);
    EXPECT_EQ(frequenciesFrom(replay, 29, 1), std::vector<int>{periodToFrequency(419)});
}

TEST(ReplayEffects, ArpeggioCyclesThroughTheNibbles) {
    // 0x47 on note 13: note 20 at counter 1, 17 at counter 2, 13 at counter 0.
    Replay replay(oneVoice()
                      .row(1, 0, {13, 1, 9, 0x47})
                      .row(1, 1, {0, 0, 0, 0x03})
                      .row(1, 2, {13, 0, 0, 0x03})
                      .row(1, 3, {0, 0, 3, 0}));
    replay.runTo(22);
    auto arpeggio = [](int tick, int low, int high) {
        const int offsets[3] = {0, low, high};
        return periodToFrequency(periodForNote(static_cast<std::int8_t>(13 + offsets[tick % 3])));
    };
    // Ticks 23, 24 and 25 run the counter at 2, 0 and 1.
    EXPECT_EQ(
        frequenciesFrom(replay, 23, 3),
        (std::vector<int>{periodToFrequency(340), periodToFrequency(428), periodToFrequency(286)}));
    // A persistent arpeggio outlives rows without a note and wins over effect 0.
    replay.runTo(28);
    EXPECT_EQ(frequenciesFrom(replay, 29, 1), (std::vector<int>{arpeggio(29, 7, 4)}));
    // A note clears it; effect 0 then arpeggiates until the next row.
    replay.runTo(34);
    EXPECT_EQ(frequenciesFrom(replay, 35, 3),
              (std::vector<int>{arpeggio(35, 3, 0), arpeggio(36, 3, 0), arpeggio(37, 3, 0)}));
    replay.runTo(40);
    EXPECT_EQ(replay.ticks(41), Lines{});
}

TEST(ReplayEffects, FxControlEffectsAndRestartWithoutRetrigger) {
    SynthRecord synth;
    synth.fxControl = 2;
    synth.adsrControl = 0;
    ModuleBuilder builder = oneVoice();
    builder.synth(3, synth).waveTableCount(2);
    builder.row(1, 0, {13, 3})
        .row(1, 1, {0, 0, 13, 0x00})
        .row(1, 2, {0, 0, 13, 0x00})
        .row(1, 3, {25, 1, 14, 0x35})
        .row(1, 4, {0, 0, 11, 0x07})
        .row(1, 5, {13, 0, 15, 0x21});
    Replay replay(builder);
    replay.runTo(22);
    EXPECT_EQ(replay.voice(0).fxControl, 2); // copied at the note
    replay.runTo(28);
    EXPECT_EQ(replay.voice(0).fxControl, 3);
    EXPECT_EQ(replay.voice(0).adsrControl, 1); // effect 13 also restarts an ADSR that was off
    replay.runTo(34);
    EXPECT_EQ(replay.voice(0).fxControl, 2); // effect 13 twice leaves it as it was
    replay.runTo(39);
    ASSERT_EQ(replay.voice(0).adsrControl, 0); // the restarted ADSR has run to its end
    // A note under effect 14 keeps the voice playing: no stop, no start, the pitch at once.
    Lines row3 = replay.ticks(40);
    EXPECT_EQ(row3.back(), "40 freq 0 16384");
    for (const std::string& line : row3) {
        EXPECT_EQ(line.find("start"), std::string::npos) << line;
        EXPECT_EQ(line.find("stop"), std::string::npos) << line;
    }
    EXPECT_EQ(replay.voice(0).adsrPos, 0);
    EXPECT_EQ(replay.voice(0).adsrControl, 1);
    EXPECT_EQ(replay.voice(0).arpeggio, 0x35);
    EXPECT_EQ(replay.voice(0).instrument, 1);
    EXPECT_EQ(replay.voice(0).volume, 64);
    EXPECT_EQ(replay.mixer().getVoice(0)->data, replay.module.getWaveTables());
    replay.runTo(46);
    EXPECT_EQ(replay.voice(0).fxControl, 7);
    replay.runTo(52);
    EXPECT_EQ(replay.voice(0).arpeggio, 0x21);
    EXPECT_EQ(replay.voice(0).note, 13);
}

TEST(ReplayPatterns, PatternZeroPlaysAsEmptyRows) {
    ModuleBuilder builder = oneVoice();
    builder.step({SequenceEntry{0}, SequenceEntry{0}, SequenceEntry{0}, SequenceEntry{0}});
    builder.row(1, 0, {13, 1});
    Replay replay(builder);
    replay.runTo(22);
    EXPECT_EQ(replay.runTo(rowTick(31)), Lines{}); // the sample loops on through step 1
    EXPECT_EQ(replay.mixer().getVoice(0)->active, 1);
    EXPECT_EQ(replay.ticks(rowTick(32))[0], std::to_string(rowTick(32)) + " stop 0");
}

TEST(SongLengthMeasure, FollowsSpeedChangesAndJumps) {
    ModuleBuilder builder = oneVoice();
    builder.step(1).step(1);
    builder.row(1, 0, {0, 0, 2, 2});
    SongLength plain = measureSongLength(Replay(builder).module);
    EXPECT_EQ(plain.startupTicks, 21u);
    // Row 0 sets speed 2 at once, so every step lasts 32 ticks. Step 0 first began at speed
    // 6 and comes round again at speed 2; only step 1 repeats the state it began with.
    EXPECT_EQ(plain.ticksToLoop, 4u * 32);
    EXPECT_EQ(plain.loopStep, 1u);
    EXPECT_EQ(plain.loopStartTick, 32u);

    ModuleBuilder jumping = oneVoice();
    jumping.step({SequenceEntry{3}, SequenceEntry{2}, SequenceEntry{2}, SequenceEntry{2}}).step(1);
    jumping.row(3, 0, {0, 0, 7, 1});
    SongLength jumped = measureSongLength(Replay(jumping).module);
    EXPECT_EQ(jumped.ticksToLoop, 96u * 2);
    EXPECT_EQ(jumped.loopStep, 1u);
    EXPECT_EQ(jumped.loopStartTick, 96u);
}

} // namespace
