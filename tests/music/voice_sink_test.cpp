// The replay's seam: what it hands a voice sink, without any mixer behind it, and the trace
// that passes every call on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "music/module.h"
#include "music/song_player.h"
#include "music/voice_sink.h"
#include "music/voice_trace.h"
#include "tests/music/module_builder.h"

using namespace music;

namespace {

// Remembers every call with its values.
class RecordingSink final : public VoiceSink {
  public:
    struct Call {
        std::string operation;
        int voice;
        VoiceSound sound;
        std::int32_t value; // frequency, volume or block length
        std::int32_t volume;
        const std::uint8_t* block;
    };
    void startVoice(int voice, const VoiceSound& sound, std::int32_t frequency,
                    std::int32_t volume) override {
        calls.push_back({"start", voice, sound, frequency, volume, nullptr});
    }
    void stopVoice(int voice) override { calls.push_back({"stop", voice, {}, 0, 0, nullptr}); }
    void setVoiceFrequency(int voice, std::int32_t frequency) override {
        calls.push_back({"freq", voice, {}, frequency, 0, nullptr});
    }
    void setVoiceVolume(int voice, std::int32_t volume) override {
        calls.push_back({"vol", voice, {}, volume, 0, nullptr});
    }
    void setVoiceRepeat(int voice, const std::uint8_t* blockData, std::uint16_t blockStart,
                        std::uint16_t blockLength) override {
        calls.push_back({"repeat", voice, {}, blockLength, blockStart, blockData});
    }
    std::vector<Call> calls;
};

// Instrument 1 a synth on table 1 with a 48-byte wave, 2 a looping sample, 3 a one-shot, 4 an
// empty one-shot, 5 a loop without any sample bytes. Voice 0 plays each in turn at speed 1.
std::vector<std::uint8_t> soundsModule() {
    SynthRecord synth;
    synth.waveTable = 1;
    synth.waveWords = 24;
    synth.modControl = 2; // reshapes the wave every tick
    synth.modTable = 0;
    synth.modLength = 4;
    ModuleBuilder builder;
    builder.synth(1, synth)
        .sample(2, SampleRecord{"loop", std::vector<std::int8_t>(40, 5), 10, 8, 64})
        .sample(3, SampleRecord{"once", std::vector<std::int8_t>(12, -5), 0, 1, 50})
        .sample(4, SampleRecord{"empty", {}, 0, 0, 64})
        .sample(5, SampleRecord{"bare loop", {}, 0, 4, 64})
        .waveTable(0, waveRamp(0, 8))
        .waveTable(1, waveRamp(128, 3))
        .step({SequenceEntry{1}, SequenceEntry{0}, SequenceEntry{0}, SequenceEntry{0}});
    builder.row(1, 0, {13, 1, 2, 1}); // speed 1 from here on
    for (int instrument = 2; instrument <= 5; ++instrument) {
        builder.row(1, instrument - 1, {13, static_cast<std::uint8_t>(instrument)});
    }
    return builder.build();
}

TEST(InstrumentSound, EachKindOfInstrumentBecomesItsBytes) {
    std::vector<std::uint8_t> image = soundsModule();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    struct Case {
        int instrument;
        const std::uint8_t* data;
        int length, repeatStart, repeatLength;
    };
    const std::uint8_t* samples = module.getSampleData();
    const Case cases[] = {
        {1, module.getWaveTables() + 64, 48, 0, 48}, // a synth wave loops over its whole length
        {2, samples, 40, 10, 16},
        {3, samples + 40, 12, 0, 2},
        {4, nullptr, 0, 0, 0},      // an empty one-shot has nothing to play
        {5, samples + 52, 0, 0, 8}, // a loop plays even without a sample length
        {0, nullptr, 0, 0, 0},      // no instrument
        {16, nullptr, 0, 0, 0},
    };
    for (const Case& test : cases) {
        const VoiceSound sound =
            instrumentSound(module, static_cast<std::uint8_t>(test.instrument));
        EXPECT_EQ(sound.instrument, test.instrument);
        EXPECT_EQ(sound.data, test.data) << test.instrument;
        EXPECT_EQ(sound.length, test.length) << test.instrument;
        EXPECT_EQ(sound.repeatStart, test.repeatStart) << test.instrument;
        EXPECT_EQ(sound.repeatLength, test.repeatLength) << test.instrument;
    }
}

TEST(ReplaySink, StartsEachNoteOnItsSoundAndReshapesTheSynthWaveInPlace) {
    std::vector<std::uint8_t> image = soundsModule();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    RecordingSink sink;
    SongPlayer player(module, sink);
    std::vector<RecordingSink::Call> starts;
    const std::uint8_t* block = nullptr;
    for (int tick = 0; tick < 30; ++tick) player.tick();
    for (const auto& call : sink.calls) {
        if (call.operation == "start") starts.push_back(call);
        if (call.operation == "repeat" && block == nullptr) block = call.block;
    }
    ASSERT_EQ(starts.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const VoiceSound expected = instrumentSound(module, static_cast<std::uint8_t>(i + 1));
        EXPECT_EQ(starts[i].voice, 0);
        EXPECT_EQ(starts[i].sound.instrument, i + 1);
        EXPECT_EQ(starts[i].sound.data, expected.data) << i + 1;
        EXPECT_EQ(starts[i].sound.repeatLength, expected.repeatLength) << i + 1;
    }
    EXPECT_EQ(starts[3].sound.data, nullptr); // the empty one-shot starts nothing
    // The synth's wave changes through the player's own buffer, never the module's bytes.
    EXPECT_EQ(block, player.waveBuffer(0));
}

TEST(VoiceTrace, PassesEveryCallOnInOrderWithItsValues) {
    std::vector<std::uint8_t> image = soundsModule();
    Module module(image.data());
    ASSERT_EQ(module.load(), 0);
    RecordingSink direct;
    RecordingSink behindTrace;
    VoiceTrace trace(&behindTrace);
    SongPlayer plain(module, direct);
    SongPlayer traced(module, trace);
    for (int tick = 0; tick < 30; ++tick) {
        plain.tick();
        traced.tick();
    }
    std::vector<std::string> lines;
    std::istringstream text(trace.take());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(behindTrace.calls.size(), direct.calls.size());
    ASSERT_EQ(lines.size(), direct.calls.size());
    for (std::size_t i = 0; i < direct.calls.size(); ++i) {
        const auto& expected = direct.calls[i];
        const auto& passed = behindTrace.calls[i];
        EXPECT_EQ(passed.operation, expected.operation) << i;
        EXPECT_EQ(passed.voice, expected.voice) << i;
        EXPECT_EQ(passed.value, expected.value) << i;
        EXPECT_EQ(passed.volume, expected.volume) << i;
        EXPECT_EQ(passed.sound.data, expected.sound.data) << i;
        EXPECT_EQ(passed.sound.length, expected.sound.length) << i;
        EXPECT_EQ(lines[i].rfind("0 " + expected.operation + " ", 0), 0u) << lines[i];
    }
    // Without a sink behind it the trace only writes.
    VoiceTrace alone;
    alone.stopVoice(2);
    EXPECT_EQ(alone.take(), "0 stop 2\n");
}

} // namespace
