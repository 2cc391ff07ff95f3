/*
 * The zq-module command. parseArguments checks the command line into Arguments, loadModule reads
 * FILE or copies the embedded song and loads it with every check, and runModuleTool then runs
 * info, render, trace, dump or play on the one LoadedModule. render and trace build a SongRenderer
 * with startSong and step it tick by tick: render sends the mixer's blocks through FileStream into
 * an OutputFile, and trace sends voice operations to `out`. dump works from the bytes as read, and
 * play hands the module to playModule. Failed writes to standard output are kept in lostErrno, and
 * finishOutput turns them into exit status 1.
 */
#include "tools/zq-module/module_tool.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/song/song_data.h"
#include "audio/audio_mixer.h"
#include "audio/song_renderer.h"
#include "music/module.h"
#include "music/song_length.h"
#include "music/voice_trace.h"
#include "songtext/song_text.h"
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/common/output.h"
#include "tools/zq-module/play.h"

using namespace audio;
using namespace music;

namespace {

constexpr const char* TOOL = "zq-module";
// The replay ticks once for every block the mixer makes.
constexpr double TICKS_PER_SECOND = static_cast<double>(MIX_RATE) / FRAMES_PER_TICK;
constexpr const char* USAGE =
    "Usage: zq-module info FILE\n"
    "   or: zq-module render FILE --ticks N [--mono] [--from STEP] (--raw OUT | --wav OUT)\n"
    "   or: zq-module trace FILE --ticks N [--from STEP]\n"
    "   or: zq-module dump FILE\n"
    "   or: zq-module play FILE [--from STEP] [--once] [--watch]\n"
    "\n"
    "FILE is a module image, or --embedded for the song inside the game; play also\n"
    "takes song text (docs/song-format.md), compiled as it starts.\n"
    "  info    title, tag, counts, instruments and the song's length until it loops\n"
    "  render  N ticks of the song as the game mixes them: 882 frames of 8-bit\n"
    "          unsigned PCM at 44,100 Hz per tick, stereo unless --mono; --raw writes\n"
    "          the bytes, --wav the same bytes as a WAVE file; OUT may be - for stdout\n"
    "  trace   every voice operation of N ticks, one line each:\n"
    "          T start V INSTRUMENT FREQUENCY VOLUME | T stop V | T freq V FREQUENCY |\n"
    "          T vol V VOLUME | T repeat V BLOCKSTART BLOCKLENGTH HEX\n"
    "  dump    the module as song text (docs/song-format.md), which zq-songc\n"
    "          compiles back into the same bytes\n"
    "  play    the song on the sound device through the game's own music thread,\n"
    "          mixer and ring, so it sounds exactly as in the game, with a status\n"
    "          line: the step, the row, the time and each voice's level. Ctrl+C\n"
    "          stops it\n"
    "\n"
    "Options:\n"
    "  --from STEP  render, trace and play begin at sequence step STEP\n"
    "  --once       play stops once the song's loop point has been heard\n"
    "  --watch      play compiles FILE again whenever it changes and goes on from the\n"
    "               same place with the new song; a text that does not compile leaves\n"
    "               the old song playing and shows FILE:LINE:COLUMN on the status line\n"
    "Exit status: 0 done, 1 the file cannot be used, 2 bad arguments.\n";

// Filled by parseArguments. ticks and fromStep stay 0 unless their Given flag is set, and at most
// one of rawPath and wavPath is non-empty.
struct Arguments {
    std::string command;
    std::string file;      // as named in messages
    bool embedded = false; // the song inside the game rather than a file
    bool ticksGiven = false;
    std::uint64_t ticks = 0;
    bool mono = false;
    std::string rawPath;
    std::string wavPath;
    bool fromGiven = false;
    std::uint64_t fromStep = 0;
    bool once = false;
    bool watch = false;
};

// 2 is the exit status that the usage text gives for bad arguments.
int usageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "%s: %s\n(zq-module --help shows the usage)\n", TOOL, message.c_str());
    return 2;
}

// At most 10 characters and at most 4294967295, so "0004294967295" is refused for its length even
// though its value fits.
bool parseCount(std::string_view text, std::uint64_t& value) {
    return text.size() <= 10 &&
           tools::parseUnsigned(text, 10, std::numeric_limits<std::uint32_t>::max(), value);
}

// The options of every command; each command takes only some of them.
constexpr tools::OptionRule OPTION_RULES[] = {
    {"--ticks", true}, {"--from", true},  {"--raw", true},    {"--wav", true},
    {"--mono", false}, {"--once", false}, {"--watch", false}, {"--embedded", false}};

// Returns 0 when the arguments are good, else the exit code after reporting.
int parseArguments(int argc, char** argv, Arguments& args, std::FILE* err) {
    // Options are split out by OPTION_RULES, which says which of them take a value. The first
    // operand is the command, and any operands after it are FILE.
    const tools::CommandLine line = tools::splitCommandLine(argc, argv, OPTION_RULES);
    if (line.operands.empty()) return usageError(err, "missing command");
    args.command = line.operands[0];
    if (args.command != "info" && args.command != "render" && args.command != "trace" &&
        args.command != "dump" && args.command != "play") {
        return usageError(err, "unknown command '" + args.command + "'");
    }
    // Each option is accepted only with the commands that take it; any other pairing falls through
    // to the last branch and is reported as unexpected. An option given a second time is an error.
    for (const tools::GivenOption& given : line.options) {
        const std::string_view option = given.name;
        const char* value = given.value;
        if (option == "--ticks" && (args.command == "render" || args.command == "trace")) {
            if (args.ticksGiven) return usageError(err, "--ticks given twice");
            // A value option given without a value arrives with a null value.
            if (value == nullptr) return usageError(err, "--ticks needs a number");
            if (!parseCount(value, args.ticks)) {
                return usageError(err, std::string("bad tick count '") + value + "'");
            }
            args.ticksGiven = true;
        } else if (option == "--from" && (args.command == "render" || args.command == "trace" ||
                                          args.command == "play")) {
            if (args.fromGiven) return usageError(err, "--from given twice");
            // Limited to 65535, so the later narrowing to std::uint16_t keeps the step whole.
            if (value == nullptr || !tools::parseUnsigned(value, 10, 65535, args.fromStep))
                return usageError(err, "--from needs a step number from 0 to 65535");
            args.fromGiven = true;
        } else if (option == "--watch" && args.command == "play") {
            if (args.watch) return usageError(err, "--watch given twice");
            args.watch = true;
        } else if (option == "--once" && args.command == "play") {
            if (args.once) return usageError(err, "--once given twice");
            args.once = true;
        } else if (option == "--mono" && args.command == "render") {
            if (args.mono) return usageError(err, "--mono given twice");
            args.mono = true;
        } else if ((option == "--raw" || option == "--wav") && args.command == "render") {
            if (value == nullptr) return usageError(err, std::string(option) + " needs a file");
            // Any second output option is refused, --raw twice included, so at most one path is
            // ever set.
            if (!args.rawPath.empty() || !args.wavPath.empty()) {
                return usageError(err, "give one of --raw and --wav, once");
            }
            (option == "--raw" ? args.rawPath : args.wavPath) = value;
        } else if (option == "--embedded") {
            if (args.embedded) return usageError(err, "--embedded given twice");
            args.embedded = true;
        } else {
            return usageError(err, "unexpected argument '" + std::string(option) + "'");
        }
    }
    // FILE is the operand after the command, or --embedded in its place.
    const std::size_t files = line.operands.size() - 1;
    // FILE is missing only when --embedded does not stand in for it.
    if (files == 0 && !args.embedded) return usageError(err, "missing FILE");
    // With --embedded no operand may follow the command, and without it exactly one may. The first
    // extra operand is named: operands[1] with --embedded, operands[2] without.
    if (files > (args.embedded ? 0 : 1))
        return usageError(err, "unexpected argument '" +
                                   std::string(line.operands[args.embedded ? 1 : 2]) + "'");
    args.file = args.embedded ? "--embedded" : line.operands[1];
    if (args.watch && args.embedded)
        return usageError(err, "--watch needs a file to watch, not --embedded");
    // --once has to measure the loop from the start, so it cannot take a starting step.
    if (args.once && args.fromGiven)
        return usageError(err, "--once plays from the start to the loop point: no --from with it");
    const bool needsTicks = args.command == "render" || args.command == "trace";
    if (needsTicks && !args.ticksGiven) return usageError(err, "missing --ticks N");
    if (args.command == "render" && args.rawPath.empty() && args.wavPath.empty()) {
        return usageError(err, "missing --raw OUT or --wav OUT");
    }
    const std::uint64_t blockBytes = args.mono ? MONO_BLOCK_BYTES : STEREO_BLOCK_BYTES;
    // The RIFF size field holds 36 plus the data bytes in 32 bits, so the data may be at most
    // 0xFFFFFFFF - 36 bytes. With blocks of 1764 bytes, the usage's 882 stereo frames, that allows
    // 2,434,788 ticks. A raw file has no such limit.
    if (!args.wavPath.empty() && args.ticks * blockBytes > 0xFFFFFFFFull - 36) {
        return usageError(err, "too many ticks for a WAVE file");
    }
    return 0;
}

// loadModule fills it in order: image, its copy in original, originalTag, and then module, built
// on image's data.
struct LoadedModule {
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> original; // the bytes as read, before loading changed them
    std::unique_ptr<Module> module;
    std::string originalTag;
};

// Reads a module file, or, where song text is taken, compiles a file that is not a module as song
// text, as zq-songc would. On failure `why` is the whole line to show.
bool readSong(const std::string& path, bool textTaken, std::vector<std::uint8_t>& image,
              std::string& why) {
    std::string bytes;
    // The read is capped at the largest image size; "a module" describes the file in readFile's
    // messages.
    if (!tools::readFile(path.c_str(), layout::MAX_IMAGE_SIZE, "a module", bytes, why)) {
        why = std::string(TOOL) + ": " + why;
        return false;
    }
    // Only play passes textTaken, and songFileImage then turns the bytes into an image. Every
    // other command uses the bytes as read.
    if (textTaken) return songtext::songFileImage(bytes, path, image, why);
    image.assign(bytes.begin(), bytes.end());
    return true;
}

// Loads FILE with every check of an untrusted image; returns 0 or the exit code.
int loadModule(const Arguments& args, LoadedModule& loaded, std::FILE* err) {
    if (args.embedded) {
        // A copy, so that the game's own image stays as the build embedded it.
        loaded.image.assign(SONG_IMAGE, SONG_IMAGE + SONG_IMAGE_SIZE);
    } else {
        std::string why;
        if (!readSong(args.file, args.command == "play", loaded.image, why)) {
            std::fprintf(err, "%s\n", why.c_str());
            return 1;
        }
    }
    // Copied before loadChecked runs, since loading may change image; dump needs the bytes as
    // read.
    loaded.original = loaded.image;
    const std::uint32_t size = static_cast<std::uint32_t>(loaded.image.size());
    // Only an image with its whole header can load, so only then is there a tag to show.
    if (size >= layout::HEADER_SIZE) {
        const char* tag = reinterpret_cast<const char*>(loaded.image.data()) + layout::TAG_OFFSET;
        constexpr std::size_t longTagSize = sizeof layout::UNCOUNTED_TABLES_TAG - 1;
        // The long tag is compared without its terminating zero. A match keeps the whole long tag,
        // and anything else keeps exactly TAG_SIZE raw bytes, which describeModule compares with
        // layout::TAG.
        loaded.originalTag = std::memcmp(tag, layout::UNCOUNTED_TABLES_TAG, longTagSize) == 0
                                 ? layout::UNCOUNTED_TABLES_TAG
                                 : std::string(tag, layout::TAG_SIZE);
    }
    loaded.image.reserve(loaded.image.size() + 1); // a valid pointer even for an empty file
    loaded.module = std::make_unique<Module>(loaded.image.data());
    ModuleProblem problem;
    // loadChecked is given the image's length in bytes, and `problem` is filled in when it rejects
    // the image.
    const int result = loaded.module->loadChecked(size, problem);
    // A file that is not a module gets a short message; any other rejection reports where and why,
    // from `problem`.
    if (result == Module::LOAD_NOT_A_MODULE) {
        std::fprintf(err, "%s: %s: No QX module\n", TOOL, args.file.c_str());
        return 1;
    }
    if (result != Module::LOAD_OK) {
        std::fprintf(err, "%s: %s: rejected at offset %" PRIu32 ": %s\n", TOOL, args.file.c_str(),
                     problem.offset, problem.message.c_str());
        return 1;
    }
    return 0;
}

// Stops at the first zero byte or after `length` bytes, and replaces anything outside printable
// ASCII with '?': the bytes 0x41 0xE9 0x00 give "A?".
std::string printable(const char* text, std::size_t length) {
    std::string result;
    for (std::size_t i = 0; i < length && text[i] != 0; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        result += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    return result;
}

// printf onto the end of the text.
[[gnu::format(printf, 2, 3)]] void appendFormat(std::string& text, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    // The first vsnprintf uses up `arguments`, so the second call needs this fresh copy.
    va_copy(again, arguments);
    // A null buffer with size 0 only measures the output.
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // A length of zero, or a negative one on a formatting error, appends nothing.
    if (length > 0) {
        const std::size_t at = text.size();
        // One extra byte makes room for the terminating zero that vsnprintf writes; the next
        // resize cuts it off again.
        text.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data() + at, static_cast<std::size_t>(length) + 1, format, again);
        text.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

// What info shows, line by line.
std::string describeModule(const LoadedModule& loaded) {
    std::string text;
    const Module& module = *loaded.module;
    appendFormat(text, "title: %s\n", printable(module.getTitle(), layout::TITLE_SIZE).c_str());
    // The tag shown is always layout::TAG. Any other tag as read is named as the one it was
    // upgraded from.
    if (loaded.originalTag == layout::TAG) {
        appendFormat(text, "tag: %s\n", layout::TAG);
    } else {
        appendFormat(text, "tag: %s (upgraded from %s)\n", layout::TAG, loaded.originalTag.c_str());
    }
    appendFormat(text, "steps: %u\n", module.getStepCount());
    appendFormat(text, "largest pattern number: %u\n", module.getLargestPatternNumber());
    appendFormat(text, "wave tables: %u\n", module.getWaveTableCount());
    int synths = 0;
    // Instruments are numbered from 1; each one that is not a synth is counted as a sample.
    for (int number = 1; number <= layout::INSTRUMENTS; ++number)
        synths += module.isSynthInstrument(number);
    appendFormat(text, "instruments: %d synth, %d sample\n", synths, layout::INSTRUMENTS - synths);
    for (int number = 1; number <= layout::INSTRUMENTS; ++number) {
        // When synth() gives null for an instrument, that instrument is described as a sample.
        if (const SynthInstrument* synth = module.synth(number)) {
            const SynthInstrument& s = *synth;
            appendFormat(text,
                         "  %2d synth: wave table %u, wave %u bytes, volume %u; "
                         "ADSR control %u table %u length %u speed %u; "
                         "LFO control %u table %u depth %u length %u delay %u speed %u; "
                         "EG control %u table %u length %u delay %u speed %u; "
                         "FX control %u speed %u delay %u; "
                         "MOD control %u table %u length %u delay %u speed %u\n",
                         number, s.waveTable, s.waveLength, s.volume, s.adsrControl, s.adsrTable,
                         s.adsrLength, s.adsrSpeed, s.lfoControl, s.lfoTable, s.lfoDepth,
                         s.lfoLength, s.lfoDelay, s.lfoSpeed, s.egControl, s.egTable, s.egLength,
                         s.egDelay, s.egSpeed, s.fxControl, s.fxSpeed, s.fxDelay, s.modControl,
                         s.modTable, s.modLength, s.modDelay, s.modSpeed);
        } else {
            const SampleInstrument& s = *module.sample(number);
            appendFormat(text,
                         "  %2d sample \"%s\": %u bytes, repeat start %u, repeat length %u "
                         "bytes (%s), volume %u\n",
                         number, printable(s.name, sizeof s.name).c_str(), s.length, s.repeatStart,
                         s.repeatLength, s.repeatLength > 2 ? "loops" : "one-shot", s.volume);
        }
    }
    const SongLength length = measureSongLength(module);
    // Seconds are ticks divided by TICKS_PER_SECOND. At 44,100 Hz with 882 frames a tick that is
    // 50 ticks a second, so 1000 ticks show as 20.00 s.
    const std::uint64_t total = length.startupTicks + length.ticksToLoop;
    appendFormat(text,
                 "length: %" PRIu64 " ticks (%.2f s) until it loops back to step %" PRIu32
                 ", %" PRIu32 " of them before the first row\n",
                 total, static_cast<double>(total) / TICKS_PER_SECOND, length.loopStep,
                 length.startupTicks);
    return text;
}

// The mixer's blocks, on their way into the output file.
class FileStream final : public AudioStream {
  public:
    explicit FileStream(tools::OutputFile& file) : file(file) {}
    // Returns the running total of bytes offered, cut to 32 bits, whether or not they reached the
    // file. A failed write only sets `failed`, which render checks before each tick.
    std::uint32_t write(const std::uint8_t* bytes, std::uint32_t count) override {
        if (!file.write(bytes, count)) failed = true;
        written += count;
        return static_cast<std::uint32_t>(written);
    }
    tools::OutputFile& file;
    bool failed = false;
    std::uint64_t written = 0;
};

// Lowest byte first: 0x12345678 over 4 bytes gives 78 56 34 12.
void putLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The 44-byte PCM header. For 8-bit samples the byte rate is rate times channels and the block
// align is the channel count, so stereo at 44,100 Hz gives 88,200 and 2.
bool writeWaveHeader(tools::OutputFile& file, int channels, std::uint32_t dataBytes) {
    std::uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    putLittleEndian(header + 4, 36 + dataBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittleEndian(header + 16, 16, 4);
    putLittleEndian(header + 20, 1, 2); // PCM
    putLittleEndian(header + 22, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(header + 24, MIX_RATE, 4);
    putLittleEndian(header + 28, static_cast<std::uint32_t>(MIX_RATE * channels), 4);
    putLittleEndian(header + 32, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(header + 34, 8, 2);
    std::memcpy(header + 36, "data", 4);
    putLittleEndian(header + 40, dataBytes, 4);
    return file.write(header, sizeof header);
}

// Builds the replay and the mixer over the loaded module as the game does, without a sound
// device.
std::unique_ptr<SongRenderer> startSong(LoadedModule& loaded, bool stereo, std::uint16_t fromStep,
                                        std::FILE* err) {
    // The stereo choice reaches SongRenderer as 1 or 0. A non-zero code from start() and a step
    // that startAtStep refuses both end in null after a message.
    auto song = std::make_unique<SongRenderer>(*loaded.module, stereo ? 1 : 0);
    const int result = song->start();
    if (result != 0) {
        std::fprintf(err, "%s: cannot start the replay (code %d)\n", TOOL, result);
        return nullptr;
    }
    if (!song->getPlayer().startAtStep(fromStep)) {
        std::fprintf(err, "%s: the song has no step %u\n", TOOL, fromStep);
        return nullptr;
    }
    return song;
}

int render(const Arguments& args, LoadedModule& loaded, std::FILE* err) {
    // parseArguments leaves exactly one of the two paths set.
    const std::string& path = args.rawPath.empty() ? args.wavPath : args.rawPath;
    std::unique_ptr<SongRenderer> song =
        startSong(loaded, !args.mono, static_cast<std::uint16_t>(args.fromStep), err);
    if (song == nullptr) return 1;
    // The file appears only once every block is in it, and never over the module it is made of.
    tools::OutputFile file;
    std::string why;
    // The embedded song has no file of its own, so no input path is given to keep the output off.
    const char* input = args.embedded ? nullptr : args.file.c_str();
    if (!file.open(path.c_str(), {input}, why)) {
        std::fprintf(err, "%s: %s\n", TOOL, why.c_str());
        return 1;
    }
    FileStream stream(file);
    // The header comes before any block, its size computed from the tick count that parseArguments
    // checked. For example, 100 stereo ticks of 882 frames are 176,400 data bytes.
    if (!args.wavPath.empty()) {
        const int channels = args.mono ? 1 : 2;
        stream.failed = !writeWaveHeader(
            file, channels, static_cast<std::uint32_t>(args.ticks * FRAMES_PER_TICK * channels));
    }
    // Set before the first tick, so that every block the mixer makes goes into the file.
    song->getMixer().setStream(&stream);
    // Stops at the first failed write instead of mixing the rest for nothing.
    for (std::uint64_t tick = 0; tick < args.ticks && !stream.failed; ++tick) song->tick();
    if (!file.commit(why)) {
        std::fprintf(err, "%s: %s\n", TOOL, why.c_str());
        return 1;
    }
    return 0;
}

// A trace whose lines are being lost ends there, the reason noted in lostErrno.
int trace(const Arguments& args, LoadedModule& loaded, std::FILE* out, std::FILE* err,
          int& lostErrno) {
    std::unique_ptr<SongRenderer> song =
        startSong(loaded, true, static_cast<std::uint16_t>(args.fromStep), err);
    if (song == nullptr) return 1;
    VoiceTrace voiceTrace(&song->getMixer());
    // The player reports each voice operation to voiceTrace, which turns it into lines.
    song->getPlayer().setSink(voiceTrace);
    // Ticks count from 1, and setTick comes before tick() so that the operations of that tick
    // carry its number.
    for (std::uint64_t tick = 1; tick <= args.ticks; ++tick) {
        voiceTrace.setTick(tick);
        song->tick();
        // When output is lost the trace stops but still returns 0; lostErrno holds the reason for
        // finishOutput to report.
        if (!tools::writeOutput(out, voiceTrace.take(), lostErrno)) break;
    }
    return 0;
}

int dump(const Arguments& args, const LoadedModule& loaded, std::FILE* out, std::FILE* err,
         int& lostErrno) {
    std::string text, problem;
    // Writes from `original`, because loading may have changed `image`.
    if (!songtext::writeSongText(loaded.original.data(), loaded.original.size(), text, problem)) {
        std::fprintf(err, "%s: %s: %s\n", TOOL, args.file.c_str(), problem.c_str());
        return 1;
    }
    // The result is not checked here, because a lost write is left in lostErrno for finishOutput.
    tools::writeOutput(out, text, lostErrno);
    return 0;
}

// Whatever went to the output must have arrived, the last line too: a full disk is a failure,
// not success. A failing command has said why already.
int finishOutput(int code, std::FILE* out, std::FILE* err, int lostErrno) {
    // When the command already failed, the flush is skipped, so its own message is not followed by
    // a second one.
    if (code != 0 || tools::flushOutput(out, lostErrno)) return code;
    std::fprintf(err, "%s: cannot write to standard output: %s\n", TOOL, std::strerror(lostErrno));
    return 1;
}

} // namespace

int runModuleTool(int argc, char** argv, std::FILE* out, std::FILE* err) {
    int lostErrno = 0;
    if (tools::helpRequested(argc, argv, true)) {
        // The usage goes to `out`, and the exit status is 0 unless writing it fails.
        tools::writeOutput(out, USAGE, lostErrno);
        return finishOutput(0, out, err, lostErrno);
    }
    Arguments args;
    // Argument errors return before anything has gone to `out`, so finishOutput is not needed.
    if (int code = parseArguments(argc, argv, args, err); code != 0) return code;
    LoadedModule loaded;
    if (int code = loadModule(args, loaded, err); code != 0) return code;
    int code;
    if (args.command == "info") {
        tools::writeOutput(out, describeModule(loaded), lostErrno);
        code = 0;
    } else if (args.command == "render") {
        code = render(args, loaded, err);
    } else if (args.command == "dump") {
        code = dump(args, loaded, out, err, lostErrno);
    } else if (args.command == "play") {
        // play does not go through startSong, so its starting step is checked against the step
        // count here.
        if (args.fromStep >= loaded.module->getStepCount()) {
            std::fprintf(err, "%s: the song has no step %llu\n", TOOL,
                         static_cast<unsigned long long>(args.fromStep));
            return 1;
        }
        PlayOptions options;
        options.fromStep = static_cast<std::uint16_t>(args.fromStep);
        options.once = args.once;
        if (args.watch) {
            // The lambda holds `args` by reference, and `args` outlives playModule, which runs
            // inside this call.
            options.watchPath = args.file.c_str();
            options.reload = [&args](std::vector<std::uint8_t>& image, std::string& why) {
                // Reloads always take song text, as play does when it first reads FILE.
                return readSong(args.file, true, image, why);
            };
        }
        code = playModule(*loaded.module, options, out, err);
    } else {
        // parseArguments admits only five commands, so what is left is trace.
        code = trace(args, loaded, out, err, lostErrno);
    }
    return finishOutput(code, out, err, lostErrno);
}
