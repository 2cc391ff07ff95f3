/*
 * Checks the synth instrument's per-tick groups (ADSR volume, LFO pitch, EG inversion, FX wave
 * morphing and MOD byte replacement) by playing one synth note and comparing the voice operation
 * lines each later tick sends. synthSong builds the song. ticksAfterNote plays up to the note's
 * row at tick 22, then collects one line list per tick. hexOf renders a wave block the way it
 * appears in a repeat line. Two tests instead fill a wave buffer by hand, call the player's
 * smoothWave or morphWave directly and read the bytes back.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/music/replay_fixture.h"

namespace {

// Two lowercase hex digits per byte, matching the block dump at the end of a repeat line; the
// three-char buffer holds both digits and the terminator.
std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Synth instrument 1 on voice 0, note 13 on row 0 (tick 22). Table 0 holds the wave (bytes
// 10, 13, 16, ...), table 1 a rising ramp 0, 4, 8, ..., table 2 and 3 whatever a test sets.
ModuleBuilder synthSong(const SynthRecord& synth, std::vector<std::uint8_t> table2 = {},
                        std::vector<std::uint8_t> table3 = {}) {
    ModuleBuilder builder;
    builder.synth(1, synth).waveTable(0, waveRamp(10, 3)).waveTable(1, waveRamp(0, 4));
    // An empty argument gives a flat 64-byte table of 128.
    builder.waveTable(2, table2.empty() ? std::vector<std::uint8_t>(64, 128) : table2);
    builder.waveTable(3, table3.empty() ? std::vector<std::uint8_t>(64, 128) : table3);
    builder.step({SequenceEntry{1}, SequenceEntry{2}, SequenceEntry{2}, SequenceEntry{2}});
    builder.row(1, 0, {13, 1});
    return builder;
}

// The 32 bytes 10, 13, 16, ... that each repeat line in these tests sends before any shaping.
std::vector<std::uint8_t> waveStart() {
    std::vector<std::uint8_t> bytes = waveRamp(10, 3);
    bytes.resize(32);
    return bytes;
}

// The voice operations of the ticks after the note, grouped by tick.
std::vector<Lines> ticksAfterNote(Replay& replay, int count) {
    // Playing through tick 22 first makes index 0 of the result tick 23, the first tick after the
    // note.
    replay.runTo(22);
    std::vector<Lines> ticks;
    for (int tick = 23; tick < 23 + count; ++tick) ticks.push_back(replay.ticks(tick));
    return ticks;
}

TEST(SynthAdsr, RunsOnceThroughTheTableOrRepeats) {
    for (std::uint8_t control : {1, 2}) {
        SynthRecord synth;
        synth.adsrControl = control;
        synth.adsrTable = 1;
        synth.adsrLength = 64;
        synth.adsrSpeed = 1;
        Replay replay(synthSong(synth));
        EXPECT_EQ(replay.ticks(22)[1], "22 start 0 1 8192 0"); // table byte 0 at volume 64
        std::vector<Lines> ticks = ticksAfterNote(replay, 66);
        // Byte 0 again, then bytes 1 to 63: byte k is 4k, so the volume is k.
        for (int k = 0; k < 64; ++k) {
            EXPECT_EQ(ticks[k], Lines{std::to_string(23 + k) + " vol 0 " + std::to_string(k)});
        }
        // Control 1 stops after byte 63 and clears the voice's ADSR control; control 2 wraps to
        // byte 0 on tick 87, which is 23 + 64.
        if (control == 1) {
            EXPECT_EQ(ticks[64], Lines{});
            EXPECT_EQ(replay.voice(0).adsrControl, 0);
        } else {
            EXPECT_EQ(ticks[64], Lines{"87 vol 0 0"});
            EXPECT_EQ(ticks[65], Lines{"88 vol 0 1"});
        }
    }
}

TEST(SynthAdsr, StartVolumeAndStepVolumeScaleTheTableByte) {
    struct Case {
        std::uint8_t byte, volume;
        int expected;
    };
    // The cases fit byte times volume over 256, rounded down: 255 * 64 / 256 = 63.75 gives 63, 128
    // * 64 / 256 = 32, and 255 * 255 / 256 = 254.0 gives 254.
    for (const Case& test : {Case{255, 64, 63}, Case{128, 64, 32}, Case{255, 255, 254}}) {
        SynthRecord synth;
        synth.adsrControl = 2;
        synth.adsrTable = 2;
        synth.adsrLength = 1;
        synth.adsrSpeed = 3;
        synth.volume = test.volume;
        Replay replay(synthSong(synth, std::vector<std::uint8_t>(64, test.byte)));
        EXPECT_EQ(replay.ticks(22)[1], "22 start 0 1 8192 " + std::to_string(test.expected));
        // Speed 3: the first step comes on the third tick after the note.
        std::vector<Lines> ticks = ticksAfterNote(replay, 6);
        EXPECT_EQ(ticks[0], Lines{});
        EXPECT_EQ(ticks[1], Lines{});
        EXPECT_EQ(ticks[2], Lines{"25 vol 0 " + std::to_string(test.expected)});
        // The next step comes three ticks later, on tick 28.
        EXPECT_EQ(ticks[5], Lines{"28 vol 0 " + std::to_string(test.expected)});
    }
}

TEST(SynthLfo, SwingsThePitchByTheTableOverTheDepth) {
    struct Case {
        std::uint8_t byte, depth;
        int periodOffset;
    };
    // The cases fit an offset of (byte - 128) divided by the depth, with depth 0 counting as 1: (0
    // - 128) / 4 = -32, 127 / 2 = 63 and 1 / 3 = 0.
    for (const Case& test :
         {Case{0, 4, -32}, Case{0, 0, -128}, Case{255, 2, 63}, Case{129, 3, 0}}) {
        SynthRecord synth;
        synth.lfoControl = 1;
        synth.lfoTable = 2;
        synth.lfoLength = 2;
        synth.lfoDepth = test.depth;
        synth.lfoDelay = 1;
        Replay replay(synthSong(synth, std::vector<std::uint8_t>(64, test.byte)));
        std::vector<Lines> ticks = ticksAfterNote(replay, 4);
        const std::string frequency =
            std::to_string(periodToFrequency(static_cast<std::uint16_t>(428 + test.periodOffset)));
        EXPECT_EQ(ticks[0], Lines{}); // delay 1: the first step on the second tick
        EXPECT_EQ(ticks[1], Lines{"24 freq 0 " + frequency});
        EXPECT_EQ(ticks[2], Lines{"25 freq 0 " + frequency});
        EXPECT_EQ(ticks[3], Lines{}); // run once over 2 bytes
        // The LFO changes only the frequency sent; the voice's stored period stays at 428.
        EXPECT_EQ(replay.voice(0).period, 428);
    }
}

TEST(SynthEg, InvertsTheStartOfAFreshCopyOfTheWave) {
    SynthRecord synth;
    synth.egControl = 2;
    synth.egTable = 2;
    synth.egLength = 2;
    synth.egDelay = 2;
    synth.egSpeed = 2;
    std::vector<std::uint8_t> eg(64, 0);
    eg[0] = 0x47; // 8 bytes
    eg[1] = 0x07; // none
    Replay replay(synthSong(synth, eg));
    // Delay 2 puts the first EG step on tick 25, and speed 2 puts the second on tick 27.
    std::vector<Lines> ticks = ticksAfterNote(replay, 5);
    std::vector<std::uint8_t> inverted = waveStart();
    for (int i = 0; i < 8; ++i) inverted[i] = static_cast<std::uint8_t>(255 - inverted[i]);
    EXPECT_EQ(ticks[0], Lines{});
    EXPECT_EQ(ticks[1], Lines{});
    EXPECT_EQ(ticks[2], Lines{"25 repeat 0 0 32 " + hexOf(inverted)});
    EXPECT_EQ(ticks[3], Lines{});
    // The second step inverts no bytes and sends the plain wave, so each step starts from an
    // unshaped copy rather than from the last result.
    EXPECT_EQ(ticks[4], Lines{"27 repeat 0 0 32 " + hexOf(waveStart())});
}

TEST(SynthWaveShaping, SmoothWaveAveragesWithTheByteJustWritten) {
    Replay replay(synthSong(SynthRecord{}));
    std::uint8_t* buffer = replay.player->waveBuffer(2);
    for (int i = 0; i < 32; ++i) buffer[i] = (i % 2 == 0) ? 0 : 255;
    replay.player->smoothWave(2);
    // Each inner byte becomes the rounded-down mean of the byte just smoothed before it and the
    // unsmoothed byte after it: byte 2 is (0 + 255) / 2 = 127 and byte 3 is (127 + 0) / 2 = 63,
    // settling at 169 and 84, while bytes 0 and 31 stay.
    std::vector<int> expected = {0, 0, 127, 63, 159, 79, 167, 83, 169, 84};
    while (expected.size() < 31) expected.push_back(expected.size() % 2 == 0 ? 169 : 84);
    expected.push_back(255);
    EXPECT_EQ(std::vector<int>(buffer, buffer + 32), expected);
}

TEST(SynthWaveShaping, MorphWaveStepsTowardTheTableAndWraps) {
    std::vector<std::uint8_t> target(64, 255);
    target[1] = 100;
    target[2] = 100;
    target[3] = 0;
    Replay replay(synthSong(SynthRecord{}, target));
    std::uint8_t* buffer = replay.player->waveBuffer(1);
    std::fill(buffer, buffer + 32, 0);
    buffer[0] = 250;
    buffer[1] = 100;
    buffer[2] = 120;
    buffer[3] = 5;
    replay.player->morphWave(1, 2, 16, false);
    // Each byte moves 16 toward its target without stopping at it and wraps at 8 bits. So 250
    // below 255 rises to 266 - 256 = 10, 100 equal to 100 falls to 84, and 5 above 0 falls to 245.
    EXPECT_EQ((std::vector<int>(buffer, buffer + 5)), (std::vector<int>{10, 84, 104, 245, 16}));
    // Inverted targets: 255 - byte.
    std::fill(buffer, buffer + 32, 100);
    // Against 255 - byte the targets are 0, 155, 155, 255 and 0, so each 100 moves by one.
    replay.player->morphWave(1, 2, 1, true);
    EXPECT_EQ((std::vector<int>(buffer, buffer + 5)), (std::vector<int>{99, 101, 101, 101, 99}));
}

TEST(SynthFx, ModesStepAfterTheirDelay) {
    std::vector<std::uint8_t> next(64, 200);
    struct Case {
        std::uint8_t mode;
        std::uint8_t speed;
        std::vector<int> stepTicks; // within ticks 23 to 30
    };
    // After delay 2 the first step is on tick 25. Mode 1 then waits its speed between steps (3
    // gives 25 and 28, while 0 gives no further step within the window), but modes 3 and 6 step
    // every tick.
    const Case cases[] = {{3, 16, {25, 26, 27, 28, 29, 30}},
                          {1, 3, {25, 28}},
                          {1, 0, {25}},
                          {6, 3, {25, 26, 27, 28, 29, 30}}};
    for (const Case& test : cases) {
        SynthRecord synth;
        synth.waveTable = 2;
        synth.fxControl = test.mode;
        synth.fxSpeed = test.speed;
        synth.fxDelay = 2;
        Replay replay(synthSong(synth, waveRamp(10, 3), next));
        std::vector<Lines> ticks = ticksAfterNote(replay, 8);
        std::vector<int> stepped;
        for (int i = 0; i < 8; ++i) {
            // Each tick sends at most its one block.
            ASSERT_LE(ticks[i].size(), 1u);
            if (!ticks[i].empty()) stepped.push_back(23 + i);
        }
        EXPECT_EQ(stepped, test.stepTicks) << int(test.mode);
        if (test.mode == 6) { // no such mode: the buffer stays, the block is sent again
            EXPECT_EQ(ticks[2][0], "25 repeat 0 0 32 " + hexOf(waveStart()));
        }
    }
}

TEST(SynthFx, ModeChoosesTheTargetWave) {
    std::vector<std::uint8_t> next(64, 200);
    struct Case {
        std::uint8_t mode;
        std::uint8_t firstByte; // byte 0 after the first step, from 10
    };
    // Mode 2 aims at 255 - 10 = 245, mode 3 and 5 at the own wave (equal: down), mode 4 at the
    // next table (200).
    for (const Case& test : {Case{2, 14}, Case{3, 6}, Case{4, 14}, Case{5, 6}}) {
        SynthRecord synth;
        synth.waveTable = 2;
        synth.fxControl = test.mode;
        synth.fxSpeed = 4;
        Replay replay(synthSong(synth, waveRamp(10, 3), next));
        // With no FX delay set, the first step already shows in the buffer after tick 23.
        replay.ticks(22);
        replay.ticks(23);
        EXPECT_EQ(replay.player->waveBuffer(0)[0], test.firstByte) << int(test.mode);
    }
}

TEST(SynthMod, ReplacesTheLastByteAndSendsOneBlockPerTick) {
    SynthRecord synth;
    synth.modControl = 1;
    synth.modTable = 1;
    synth.modLength = 3;
    synth.egControl = 2;
    synth.egTable = 3; // zero bytes: restores the wave every tick
    synth.egLength = 1;
    Replay replay(synthSong(synth, {}, std::vector<std::uint8_t>(64, 0)));
    std::vector<Lines> ticks = ticksAfterNote(replay, 4);
    for (int k = 0; k < 3; ++k) {
        std::vector<std::uint8_t> expected = waveStart();
        // MOD writes table 1's byte k, which is 4k, over the block's last byte on the k-th tick
        // after the note.
        expected[31] = static_cast<std::uint8_t>(4 * k);
        EXPECT_EQ(ticks[k], Lines{std::to_string(23 + k) + " repeat 0 0 32 " + hexOf(expected)});
    }
    // MOD has run once; the EG still rebuilds the buffer and sends it.
    EXPECT_EQ(ticks[3], Lines{"26 repeat 0 0 32 " + hexOf(waveStart())});
}

TEST(SynthGroups, LengthZeroPlaysAsOneAndSpeedZeroAsTwoHundredFiftySix) {
    SynthRecord synth;
    synth.adsrControl = 2;
    synth.adsrTable = 1;
    synth.adsrLength = 0;
    synth.adsrSpeed = 1;
    Replay replay(synthSong(synth));
    std::vector<Lines> ticks = ticksAfterNote(replay, 3);
    // Length 0 keeps the ADSR on byte 0, which is 0 in the ramp, so every tick sends volume 0 and
    // the position stays 0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ticks[k], Lines{std::to_string(23 + k) + " vol 0 0"});
    EXPECT_EQ(replay.voice(0).adsrPos, 0);

    SynthRecord slow;
    slow.egControl = 2;
    slow.egTable = 1;
    slow.egLength = 1;
    slow.egSpeed = 0;
    ModuleBuilder slowSong = synthSong(slow);
    slowSong.row(2, 0, {0, 0, 2, 255}); // speed 255, so no new note comes in between
    Replay slowReplay(slowSong);
    slowReplay.runTo(23);
    // EG speed 0 leaves 256 ticks between steps: nothing from tick 24 through 278, then one line
    // on tick 279.
    EXPECT_EQ(slowReplay.runTo(23 + 255), Lines{});
    EXPECT_EQ(slowReplay.ticks(23 + 256).size(), 1u);
}

TEST(SynthGroups, ATickSendsVolumeThenFrequencyThenOneBlock) {
    SynthRecord synth;
    synth.adsrControl = 2;
    synth.adsrTable = 1;
    synth.adsrLength = 4;
    synth.lfoControl = 2;
    synth.lfoTable = 1;
    synth.lfoLength = 4;
    synth.egControl = 2;
    synth.egTable = 1;
    synth.egLength = 4;
    synth.fxControl = 1;
    synth.modControl = 2;
    synth.modTable = 1;
    synth.modLength = 4;
    Replay replay(synthSong(synth));
    Lines tick = ticksAfterNote(replay, 1)[0];
    // EG, FX and MOD all reshape the wave, yet the tick sends exactly three lines, only one of
    // them a block.
    ASSERT_EQ(tick.size(), 3u);
    EXPECT_EQ(tick[0].substr(0, 6), "23 vol");
    EXPECT_EQ(tick[1].substr(0, 7), "23 freq");
    EXPECT_EQ(tick[2].substr(0, 9), "23 repeat");
}

} // namespace
