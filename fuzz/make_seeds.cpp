// Writes the fuzzer's seed corpus: small modules, built in code, that reach every part of the
// loader, the replay, the synth modulation and the mixer.  Usage: make_seeds DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "tests/music/module_builder.h"

namespace {

// Every effect command on voice 0, notes on the other voices, at speed 1.
void addEffectRows(ModuleBuilder& builder, std::uint16_t pattern, std::uint8_t instrument) {
    // Effects 2 and 7 are skipped in the loop below. Row 0 carries effect 2, and row 2, which the
    // loop leaves empty, is filled last.
    builder.row(pattern, 0, {13, instrument, 2, 1});
    for (int effect = 1; effect < 16; ++effect) {
        if (effect == 2 || effect == 7) continue;
        // Every third effect gets a note, so effect 6 plays note 19. Only odd effects name the
        // instrument, and the parameter is 0x31 + effect, so effect 15 gives 0x40.
        const std::int8_t note = (effect % 3 == 0) ? static_cast<std::int8_t>(1 + effect * 3) : 0;
        builder.row(pattern, effect,
                    {note, static_cast<std::uint8_t>(effect % 2 ? instrument : 0),
                     static_cast<std::uint8_t>(effect), static_cast<std::uint8_t>(0x31 + effect)});
    }
    builder.row(pattern, 2, {0, 0, 0, 0x47});
}

// Synth 2 copies synth 1 but differs in its fx control, its ADSR control and a two-word wave.
// Sample 3 is 40 bytes of value 50.
ModuleBuilder synthSong() {
    SynthRecord synth;
    synth.waveTable = 1;
    synth.waveWords = 24;
    synth.adsrControl = 2;
    synth.adsrTable = 2;
    synth.adsrLength = 20;
    synth.adsrSpeed = 2;
    synth.lfoControl = 2;
    synth.lfoTable = 3;
    synth.lfoDepth = 3;
    synth.lfoLength = 30;
    synth.egControl = 1;
    synth.egTable = 2;
    synth.egLength = 8;
    synth.egDelay = 2;
    synth.fxControl = 4;
    synth.fxSpeed = 5;
    synth.fxDelay = 1;
    synth.modControl = 2;
    synth.modTable = 3;
    synth.modLength = 5;
    synth.modSpeed = 3;
    SynthRecord smooth = synth;
    smooth.fxControl = 1;
    smooth.adsrControl = 1;
    smooth.waveWords = 2;
    ModuleBuilder builder;
    builder.title("fuzz seed synth").synth(1, synth).synth(2, smooth);
    addRampTables(builder);
    builder.sample(3, SampleRecord{"hit", std::vector<std::int8_t>(40, 50), 4, 10, 48});
    builder.step({SequenceEntry{1, 0, 0}, SequenceEntry{2, 1, 12}, SequenceEntry{3},
                  SequenceEntry{2, 0, 0xF4}});
    builder.step({SequenceEntry{3}, SequenceEntry{1}, SequenceEntry{2, 2, 0}, SequenceEntry{1}});
    addEffectRows(builder, 1, 1);
    // These rows include a negative note.
    builder.row(2, 0, {25, 2, 0, 0x37}).row(2, 4, {-20, 3, 10, 0x11}).row(2, 8, {40, 1, 13, 2});
    builder.row(3, 2, {7, 1, 9, 0x47}).row(3, 9, {0, 0, 7, 0}).row(3, 12, {60, 2, 14, 3});
    return builder;
}

ModuleBuilder sampleSong() {
    std::vector<std::int8_t> wave(300);
    // Values above 127 wrap modulo 256, so i = 19 gives 133, which is stored as -123.
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<std::int8_t>(i * 7);
    ModuleBuilder builder;
    builder.title("fuzz seed samples");
    builder.sample(1, SampleRecord{"loop", wave, 100, 50, 64});
    // Sample 2 is the first 30 bytes of the same wave.
    builder.sample(
        2,
        SampleRecord{"once", std::vector<std::int8_t>(wave.begin(), wave.begin() + 30), 0, 1, 30});
    // Sample 3 has no data at all.
    builder.sample(3, SampleRecord{"empty", {}, 0, 0, 64});
    builder.step({SequenceEntry{1}, SequenceEntry{2}, SequenceEntry{0}, SequenceEntry{1, 1, 0}});
    builder.step(2);
    addEffectRows(builder, 1, 1);
    builder.row(2, 0, {36, 2, 8, 0xF0}).row(2, 3, {1, 3, 6, 2}).row(2, 6, {48, 1, 5, 200});
    // Instrument 15 is never defined in this song.
    builder.row(2, 9, {-35, 2, 4, 90}).row(2, 15, {13, 15, 7, 9});
    return builder;
}

// A failure is reported through perror and the program carries on.
void write(const std::string& directory, const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = directory + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::perror(path.c_str());
    }
    // Only a file that was opened is closed.
    if (file != nullptr) std::fclose(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    write(directory, "synth.mod", synthSong().build());
    write(directory, "samples.mod", sampleSong().build());

    // A revision-2 image: its synth records are rebuilt at load.
    const std::array<std::uint8_t, 32> old = {0xFF, 1, 0, 16, 2, 2, 0, 10, 1, 1,  3, 2, 0, 8, 9, 0,
                                              1,    2, 0, 9,  0, 4, 9, 1,  2, 50, 7, 7, 7, 7, 7, 7};
    ModuleBuilder revision2 = synthSong();
    // Starts from the synth song, changes its tag and replaces records 1 and 2 with the raw bytes
    // above.
    revision2.tag("V.2").rawRecord(1, old).rawRecord(2, old);
    write(directory, "revision2.mod", revision2.build());

    ModuleBuilder first = sampleSong();
    first.tag("VRQT");
    write(directory, "first-generation.mod", first.build());

    // Not a module, and a module cut short.
    write(directory, "no-module.bin", std::vector<std::uint8_t>(40, 'x'));
    // This assumes the built song is longer than 100 bytes.
    std::vector<std::uint8_t> cut = synthSong().build();
    cut.resize(cut.size() - 100);
    write(directory, "cut.mod", cut);
    return 0;
}
