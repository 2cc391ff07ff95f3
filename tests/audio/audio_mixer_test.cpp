#include "audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "music/module.h"
#include "music/song_player.h"
#include "tests/music/module_builder.h"

using namespace audio;
using music::Module;

namespace {

class CapturingStream final : public AudioStream {
  public:
    std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) override {
        blocks.emplace_back(bytes, bytes + count);
        return static_cast<std::uint32_t>(blocks.size());
    }
    std::vector<std::vector<std::uint8_t>> blocks;
};

// A ramp of 200 bytes (excess-128 value 28 + i after loading) as sample 1 (one-shot), the same
// as sample 2 looping from 100 over 50 bytes, and a synth on a 64-byte wave.
std::vector<std::uint8_t> mixerModuleImage() {
    std::vector<std::int8_t> ramp(200);
    for (int i = 0; i < 200; ++i) ramp[i] = static_cast<std::int8_t>(i - 100);
    std::vector<std::uint8_t> wave(64);
    for (int i = 0; i < 64; ++i) wave[i] = static_cast<std::uint8_t>(i * 4);
    std::vector<std::int8_t> longLoop(800);
    for (int i = 0; i < 800; ++i) longLoop[i] = static_cast<std::int8_t>(i * 37);
    SynthRecord synth;
    synth.waveWords = 32;
    return ModuleBuilder()
        .sample(1, SampleRecord{"oneshot", ramp, 0, 1, 64})
        .sample(2, SampleRecord{"loop", ramp, 100, 25, 64})
        .synth(3, synth)
        .sample(4, SampleRecord{"empty", {}, 0, 0, 64})
        .sample(5, SampleRecord{"long loop", longLoop, 10, 350, 64})
        .sample(6, SampleRecord{"lowest", std::vector<std::int8_t>(64, -128), 0, 32, 64})
        .waveTable(0, wave)
        .step(1)
        .build();
}

// Mixes one tick and hands back the one block it wrote to the stream.
const std::vector<std::uint8_t>& mixOneBlock(AudioMixer& mixer, CapturingStream& stream) {
    static const std::vector<std::uint8_t> nothing;
    const std::size_t before = stream.blocks.size();
    mixer.mixTick();
    if (stream.blocks.size() != before + 1) {
        ADD_FAILURE() << "the tick wrote " << stream.blocks.size() - before << " blocks";
        return nothing;
    }
    return stream.blocks.back();
}

class Mixer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(module.load(), 0);
        ASSERT_TRUE(mixer.start(4, 1));
        mixer.setStream(&stream);
    }
    // The positions a voice outputs over a number of frames; -1 while it is idle.
    std::vector<int> positions(int voice, int frames) {
        std::vector<int> seen;
        MixerVoice& target = const_cast<MixerVoice&>(*mixer.getVoice(voice));
        for (int i = 0; i < frames; ++i) {
            seen.push_back(target.active ? target.position : -1);
            std::uint8_t left, right;
            target.nextFrame(left, right);
        }
        return seen;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> values;
        for (int i = from; i < to; ++i) values.push_back(i);
        return values;
    }

    std::vector<std::uint8_t> image = mixerModuleImage();
    Module module{image.data()};
    AudioMixer mixer;
    CapturingStream stream;
};

TEST(MixerVoiceScaling, FloorsTowardMinusInfinity) {
    struct Case {
        std::uint8_t byte;
        std::int32_t volume;
        std::uint8_t expected;
    };
    const Case cases[] = {{127, 32, 127}, {129, 32, 128}, {0, 0, 128}, {255, 0, 128},
                          {255, 64, 255}, {0, 64, 0},     {0, 32, 64}, {130, 1, 128},
                          {126, 1, 127},  {200, 10, 139}, {10, 63, 11}};
    for (const Case& test : cases) {
        std::uint8_t source[1] = {test.byte};
        MixerVoice voice;
        voice.load(source, 1, 0, 0);
        voice.volume = test.volume;
        voice.active = 1;
        voice.step = 1.0;
        std::uint8_t left = 0, right = 0;
        voice.nextFrame(left, right);
        EXPECT_EQ(left, test.expected) << int(test.byte) << " at " << test.volume;
        EXPECT_EQ(right, 128);
    }
}

TEST_F(Mixer, FrequencySetsTheStepAndPositionsAdvanceByAtMostOneByte) {
    mixer.startVoice(0, music::instrumentSound(module, 1), 44100, 64);
    EXPECT_EQ(positions(0, 4), range(0, 4));
    mixer.startVoice(0, music::instrumentSound(module, 1), 22050, 64);
    EXPECT_EQ(positions(0, 6), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    for (int frequency : {0, -5}) {
        mixer.startVoice(0, music::instrumentSound(module, 1), frequency, 64);
        EXPECT_DOUBLE_EQ(mixer.getVoice(0)->step, 44100.0);
    }
    // Above 44,100 Hz the voice still moves one byte per frame while phase builds up.
    mixer.startVoice(0, music::instrumentSound(module, 1), 61511, 64);
    EXPECT_EQ(positions(0, 10), range(0, 10));
    EXPECT_NEAR(mixer.getVoice(0)->phase, 10 * (1 - 44100.0 / 61511), 1e-9);
    mixer.setVoiceFrequency(0, 22050);
    // phase is about 2.83, so it keeps advancing every frame until it drops below 2.
    EXPECT_EQ(positions(0, 5), (std::vector<int>{10, 11, 12, 12, 13}));
}

TEST_F(Mixer, OneShotSamplesEndAndLoopsRepeat) {
    mixer.startVoice(0, music::instrumentSound(module, 1), 44100, 64);
    std::vector<int> expected = range(0, 200);
    expected.insert(expected.end(), {-1, -1});
    EXPECT_EQ(positions(0, 202), expected);
    EXPECT_EQ(mixer.getVoice(0)->position, 200);
    mixer.setVoiceFrequency(0, 1000);
    mixer.setVoiceVolume(0, 30);
    EXPECT_EQ(mixer.getVoice(0)->active, 0);

    mixer.startVoice(1, music::instrumentSound(module, 2), 44100, 64);
    expected = range(0, 150);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> loop = range(100, 150);
        expected.insert(expected.end(), loop.begin(), loop.end());
    }
    EXPECT_EQ(positions(1, 250), expected);
}

TEST_F(Mixer, RepeatBlockReplacesItsPositionsUntilTheNextStart) {
    mixer.startVoice(0, music::instrumentSound(module, 3), 44100, 64);
    std::uint8_t block[32];
    for (int i = 0; i < 32; ++i) block[i] = static_cast<std::uint8_t>(200 + i);
    mixer.setVoiceRepeat(0, block, 0, 32);
    std::vector<int> bytes;
    MixerVoice& voice = const_cast<MixerVoice&>(*mixer.getVoice(0));
    for (int i = 0; i < 66; ++i) {
        bytes.push_back(voice.currentByte());
        std::uint8_t left, right;
        voice.nextFrame(left, right);
    }
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], 200 + i);
    for (int i = 32; i < 64; ++i) EXPECT_EQ(bytes[i], i * 4);
    EXPECT_EQ(bytes[64], 200); // the whole 64-byte wave loops
    mixer.startVoice(0, music::instrumentSound(module, 3), 44100, 64);
    EXPECT_EQ(mixer.getVoice(0)->blockData, nullptr);
    EXPECT_EQ(mixer.getVoice(0)->blockLength, 0);
}

TEST_F(Mixer, StartVoiceLoadsTheInstrumentAndClampsTheVolume) {
    ASSERT_TRUE(mixer.setVoicePan(0, 5));
    mixer.startVoice(0, music::instrumentSound(module, 3), 8192, 200);
    const MixerVoice& synth = *mixer.getVoice(0);
    EXPECT_EQ(synth.data, module.getWaveTables());
    EXPECT_EQ(
        (std::array<int, 4>{synth.length, synth.repeatStart, synth.repeatLength, synth.volume}),
        (std::array<int, 4>{64, 0, 64, 64}));
    EXPECT_EQ(synth.onLeft, 0);
    EXPECT_EQ(synth.active, 1);
    EXPECT_DOUBLE_EQ(synth.step, 44100.0 / 8192);

    mixer.startVoice(1, music::instrumentSound(module, 2), 8192, 17);
    const MixerVoice& sample = *mixer.getVoice(1);
    EXPECT_EQ(sample.data, module.getSampleData() + 200);
    EXPECT_EQ(
        (std::array<int, 4>{sample.length, sample.repeatStart, sample.repeatLength, sample.volume}),
        (std::array<int, 4>{200, 100, 50, 17}));
    mixer.setVoiceVolume(1, 65);
    EXPECT_EQ(sample.volume, 64);
}

TEST_F(Mixer, IgnoresVoicesOutsideItsOwn) {
    mixer.startVoice(0, music::instrumentSound(module, 1), 1000, 10);
    const MixerVoice before = *mixer.getVoice(0);
    for (int voice : {4, -1}) {
        mixer.startVoice(voice, music::instrumentSound(module, 2), 44100, 64);
        mixer.stopVoice(voice);
        mixer.setVoiceFrequency(voice, 100);
        mixer.setVoiceVolume(voice, 1);
        mixer.setVoiceRepeat(voice, nullptr, 0, 0);
        EXPECT_FALSE(mixer.setVoicePan(voice, 0));
    }
    const MixerVoice& after = *mixer.getVoice(0);
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(after.volume, before.volume);
    EXPECT_EQ(after.step, before.step);
    EXPECT_EQ(after.active, 1);
    mixer.stopVoice(0);
    EXPECT_EQ(mixer.getVoice(0)->active, 0);
}

TEST_F(Mixer, ASoundWithoutBytesLeavesTheVoiceSilent) {
    // Instrument numbers outside 1 to 15 have no bytes, nor has an empty one-shot sample.
    for (int instrument : {0, 16, 255, 4}) {
        mixer.startVoice(0, music::instrumentSound(module, 1), 1000, 10);
        mixer.startVoice(0, music::instrumentSound(module, static_cast<std::uint8_t>(instrument)),
                         44100, 64);
        EXPECT_EQ(mixer.getVoice(0)->active, 0) << instrument;
        EXPECT_EQ(mixOneBlock(mixer, stream), std::vector<std::uint8_t>(1764, 128)) << instrument;
    }
}

TEST_F(Mixer, IdleBlocksAreSilenceOfTheRightSize) {
    EXPECT_EQ(mixOneBlock(mixer, stream), std::vector<std::uint8_t>(1764, 128));

    AudioMixer mono;
    ASSERT_TRUE(mono.start(4, 0));
    mono.setStream(&stream);
    EXPECT_EQ(mixOneBlock(mono, stream), std::vector<std::uint8_t>(882, 128));
}

// Four voices held at constant bytes: the sums divide by the full voice count, truncating.
TEST_F(Mixer, SumsDivideByTheVoiceCountTowardZero) {
    struct Case {
        std::vector<int> leftOffsets; // excess-128 offsets of the left voices 0 and 3
        std::vector<int> rightOffsets;
        std::uint8_t left, right;
    };
    const Case cases[] = {
        {{-5, 0}, {3, 0}, 127, 128},
        {{-3, -2}, {2, 1}, 127, 128},
        {{127, 127}, {-128, -128}, 191, 64},
        {{-8, 0}, {7, 1}, 126, 130},
    };
    for (const Case& test : cases) {
        std::uint8_t bytes[4][1];
        const int voiceOrder[4] = {0, 3, 1, 2};
        const int offsets[4] = {test.leftOffsets[0], test.leftOffsets[1], test.rightOffsets[0],
                                test.rightOffsets[1]};
        for (int i = 0; i < 4; ++i) {
            const int v = voiceOrder[i];
            bytes[v][0] = static_cast<std::uint8_t>(128 + offsets[i]);
            MixerVoice& voice = const_cast<MixerVoice&>(*mixer.getVoice(v));
            voice.load(bytes[v], 1, 0, 0);
            voice.volume = 64;
            voice.active = 1;
            voice.step = 1e9;
            mixer.setVoicePan(static_cast<std::int16_t>(v), (v == 0 || v == 3) ? -10000 : 10000);
        }
        const std::vector<std::uint8_t>& block = mixOneBlock(mixer, stream);
        ASSERT_EQ(block.size(), 1764u);
        EXPECT_EQ(block[0], test.left);
        EXPECT_EQ(block[1], test.right);
        EXPECT_EQ(block[1762], test.left);
        EXPECT_EQ(block[1763], test.right);
    }
}

TEST_F(Mixer, MonoPutsEveryPannedVoiceLeftAndDropsRightVoices) {
    AudioMixer mono;
    ASSERT_TRUE(mono.start(4, 0));
    mono.setStream(&stream);
    ASSERT_TRUE(mono.setVoicePan(1, 10000));
    EXPECT_EQ(mono.getVoice(1)->onLeft, 1);
    mono.startVoice(1, music::instrumentSound(module, 3), 44100, 64);
    const std::vector<std::uint8_t>& block = mixOneBlock(mono, stream);
    ASSERT_EQ(block.size(), 882u);
    EXPECT_EQ(block[0], 128 + (0 - 128) / 4);
    EXPECT_EQ(block[10], 128 + (40 - 128) / 4);
    // A voice that was put on the right by hand contributes nothing in mono.
    const_cast<MixerVoice*>(mono.getVoice(1))->onLeft = 0;
    EXPECT_EQ(mixOneBlock(mono, stream), std::vector<std::uint8_t>(882, 128));
}

// The block mix must give exactly the bytes of calling nextFrame on every voice in every frame.
// Plays a mixer tick by tick next to copies of its voices stepped frame by frame through
// MixerVoice::nextFrame, changing the voices before each tick as `change` says; every block,
// position and phase (to the last bit) must be the same.
void expectFrameByFrameMixing(
    std::int16_t voiceCount, std::uint8_t stereo, int ticks,
    const std::function<void(AudioMixer&, const Module&, int tick)>& change) {
    std::vector<std::uint8_t> image = mixerModuleImage();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    AudioMixer mixer;
    ASSERT_TRUE(mixer.start(voiceCount, stereo));
    CapturingStream stream;
    mixer.setStream(&stream);
    std::vector<MixerVoice> reference(voiceCount);
    for (int tick = 0; tick < ticks; ++tick) {
        change(mixer, module, tick);
        for (std::int16_t v = 0; v < voiceCount; ++v) reference[v] = *mixer.getVoice(v);
        const std::vector<std::uint8_t> block = mixOneBlock(mixer, stream);
        std::vector<std::uint8_t> expected;
        for (int frame = 0; frame < FRAMES_PER_TICK; ++frame) {
            int left = 0, right = 0;
            for (auto& voice : reference) {
                std::uint8_t l, r;
                voice.nextFrame(l, r);
                left += l - 128;
                right += r - 128;
            }
            expected.push_back(static_cast<std::uint8_t>(left / voiceCount + 128));
            if (stereo) expected.push_back(static_cast<std::uint8_t>(right / voiceCount + 128));
        }
        ASSERT_EQ(block, expected) << "tick " << tick;
        for (std::int16_t v = 0; v < voiceCount; ++v) {
            ASSERT_EQ(mixer.getVoice(v)->position, reference[v].position) << "tick " << tick;
            ASSERT_EQ(mixer.getVoice(v)->phase, reference[v].phase) << "tick " << tick;
            ASSERT_EQ(mixer.getVoice(v)->active, reference[v].active) << "tick " << tick;
        }
        stream.blocks.clear();
    }
}

TEST(MixerBlocks, MatchFrameByFrameMixingForRandomVoices) {
    std::mt19937 random(1234);
    std::uint8_t block[32];
    for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
    // More than 255 voices no longer fit both sides' sums into one 32-bit word.
    for (std::int16_t voiceCount : {std::int16_t{4}, std::int16_t{3}, std::int16_t{300}}) {
        for (std::uint8_t stereo : {std::uint8_t{1}, std::uint8_t{0}}) {
            const int ticks = voiceCount > 255 ? 6 : 40;
            expectFrameByFrameMixing(
                voiceCount, stereo, ticks, [&](AudioMixer& mixer, const Module& module, int) {
                    for (std::int16_t v = 0; v < mixer.getVoiceCount(); ++v) {
                        const int choice = static_cast<int>(random() % 8);
                        const int frequency = static_cast<int>(random() % 70000) - 100;
                        if (choice == 0)
                            mixer.startVoice(
                                v,
                                music::instrumentSound(module,
                                                       static_cast<std::uint8_t>(1 + random() % 5)),
                                frequency, static_cast<int>(random() % 80));
                        if (choice == 1) mixer.setVoiceFrequency(v, frequency);
                        if (choice == 2) mixer.setVoiceVolume(v, static_cast<int>(random() % 80));
                        if (choice == 3) mixer.setVoiceRepeat(v, block, 0, 32);
                        if (choice == 4) mixer.setVoicePan(v, static_cast<int>(random() % 3) - 1);
                        if (choice == 5) mixer.stopVoice(v);
                    }
                });
        }
    }
}

TEST(MixerBlocks, ManyVoicesAtTheirLowestSumWithoutWrapping) {
    // 300 voices at -128 each reach -38,400 on one side, beyond a 16-bit sum.
    for (std::uint8_t stereo : {std::uint8_t{1}, std::uint8_t{0}}) {
        expectFrameByFrameMixing(
            300, stereo, 2, [](AudioMixer& mixer, const Module& module, int tick) {
                if (tick != 0) return;
                for (std::int16_t v = 0; v < mixer.getVoiceCount(); ++v) {
                    mixer.setVoicePan(v, -10000);
                    mixer.startVoice(v, music::instrumentSound(module, 6), 8000 + v, 64);
                }
            });
    }
}

// Long notes whose frequency moves a little every tick (as under vibrato) or jumps between
// three values (as under arpeggio), around rates whose step lies just below a power of two,
// where adding a frame to the phase rounds, and around ordinary ones. Over thousands of ticks
// the phase passes through every kind of value that the block mixing must reproduce.
TEST(MixerBlocks, MatchFrameByFrameMixingForLongNotesUnderVibratoAndArpeggio) {
    struct Case {
        const char* name;
        int frequencies[4]; // the centre of each voice's note
        int depth;          // vibrato swing, or 0 for the arpeggio below
        int ratios[3];      // the arpeggio's three frequencies, in percent of the centre
    };
    const Case cases[] = {
        {"ordinary vibrato", {8287, 13000, 3100, 21000}, 40, {}},
        {"steps just below powers of two", {44100 * 4 / 15, 44100 * 8 / 31, 44099, 22051}, 25, {}},
        {"arpeggio", {8287, 11025, 6000, 16574}, 0, {100, 126, 150}},
        {"arpeggio below powers of two", {14701, 6301, 23000, 2941}, 0, {100, 126, 150}},
        // Leaps up to many times the frequency leave the phase several steps high.
        {"leaps", {1201, 2939, 883, 4409}, 0, {100, 430, 970}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFrameByFrameMixing(
            4, 1, 1500, [&](AudioMixer& mixer, const Module& module, int tick) {
                for (std::int16_t v = 0; v < 4; ++v) {
                    int frequency = c.frequencies[v];
                    if (c.depth != 0) {
                        frequency += static_cast<int>(c.depth * std::sin((tick + 7 * v) * 0.37));
                    } else {
                        frequency = frequency * c.ratios[(tick + v) % 3] / 100;
                    }
                    if (tick % 300 == 0) {
                        // The looping sample and the synth wave, so the notes go on for ever.
                        mixer.startVoice(v,
                                         music::instrumentSound(
                                             module, static_cast<std::uint8_t>(v % 2 == 0 ? 2 : 3)),
                                         frequency, 64);
                        mixer.setVoicePan(v, v == 0 || v == 3 ? -10000 : 10000);
                    } else {
                        mixer.setVoiceFrequency(v, frequency);
                    }
                }
            });
    }
}

TEST(MixerLifecycle, StartNeedsVoicesAndReleaseIsRepeatable) {
    AudioMixer withoutVoices;
    EXPECT_FALSE(withoutVoices.start(0, 1));
    AudioMixer mixer;
    mixer.release();
    ASSERT_TRUE(mixer.start(4, 1));
    EXPECT_NE(mixer.getMixBuffer(), nullptr);
    // A second start replaces the voices (the leak checker sees any that are lost).
    ASSERT_TRUE(mixer.start(2, 0));
    EXPECT_EQ(mixer.getVoiceCount(), 2);
    EXPECT_EQ(mixer.getVoice(2), nullptr);
    mixer.release();
    mixer.release();
    EXPECT_EQ(mixer.getMixBuffer(), nullptr);
    EXPECT_EQ(mixer.getVoice(0), nullptr);
}

} // namespace
