// zq-icon: the committed icons are exactly what the tool draws from the committed source, the
// source is read strictly, the pictures are shrunk and packed correctly, and the command line
// fails as the other tools do.
#include "tests/support/files.h"
#include "tests/support/tool_run.h"
#include "tools/zq-icon/icon_image.h"
#include "tools/zq-icon/icon_source.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string SOURCE_DIR = ZQ_SOURCE_DIR;
const std::string ICON_TOOL = ZQ_ICON_TOOL;

// Paths carry the process id so concurrent runs of this test do not share files.
std::string tempPath(const std::string& name) {
    return testing::TempDir() + "zq_icon_test_" + std::to_string(getpid()) + "_" + name;
}

// Runs the tool through the shell; returns its exit status and what it printed on stderr.
int runTool(const std::string& arguments, std::string* errors = nullptr) {
    // Only the tool path is quoted; path arguments are quoted by the callers.
    const test_files::ToolRun run =
        test_files::runCommand(test_files::shellQuoted(ICON_TOOL) + " " + arguments);
    if (errors != nullptr) *errors = run.err;
    return run.exitCode;
}

// A PNG's pixels as RGBA, empty when it cannot be decoded.
std::vector<std::uint8_t> decodePng(const std::string& bytes, int& width, int& height) {
    // libpng's simplified API needs the struct zeroed and its version set before reading begins.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pixels;
    // The format is set after the header is read and before PNG_IMAGE_SIZE, so the buffer holds 4
    // bytes per pixel whatever the file stores.
    image.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows; a failed finish, like a failed start, yields an empty
    // vector, which is what callers test.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    return pixels;
}

// Reads count bytes from offset at, least significant first, by shifting in the highest-addressed
// byte first: bytes 26 00 00 00 give 38.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Order matters: the icon file's directory entry i is checked against SIZES[i].
const std::string SIZES[] = {"16", "24", "32", "48", "64", "128", "256"};

TEST(IconTool, RedrawsTheCommittedIconsByteForByte) {
    const std::string prefix = tempPath("icon");
    // Given a prefix, the tool writes prefix-N.png for each size and prefix.ico.
    ASSERT_EQ(runTool("'" + SOURCE_DIR + "/assets/icons/icon.txt' '" + prefix + "'"), 0);
    for (const std::string& size : SIZES) {
        const std::string built = test_files::readFile(prefix + "-" + size + ".png");
        const std::string committed =
            test_files::readFile(SOURCE_DIR + "/assets/icons/zomberquatix-" + size + ".png");
        std::remove((prefix + "-" + size + ".png").c_str());
        int width = 0;
        int height = 0;
        // The committed PNG must decode to a square of its named size; its pixels are the
        // reference for the built one.
        const std::vector<std::uint8_t> pixels = decodePng(committed, width, height);
        ASSERT_FALSE(pixels.empty()) << "assets/icons/zomberquatix-" << size << ".png";
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), size + "x" + size);
        // Pixels first: a different picture is a different fault from a different encoding.
        int builtWidth = 0;
        int builtHeight = 0;
        EXPECT_TRUE(decodePng(built, builtWidth, builtHeight) == pixels)
            << "zomberquatix-" << size << ".png: zq-icon draws other pixels than those committed";
        EXPECT_TRUE(built == committed)
            << "assets/icons/zomberquatix-" << size
            << ".png is not what zq-icon makes of assets/icons/icon.txt: rebuild it with zq-icon";
    }
    const std::string builtIco = test_files::readFile(prefix + ".ico");
    std::remove((prefix + ".ico").c_str());
    EXPECT_TRUE(builtIco == test_files::readFile(SOURCE_DIR + "/assets/icons/zomberquatix.ico"))
        << "assets/icons/zomberquatix.ico is not what zq-icon makes: rebuild it with zq-icon";
}

TEST(IconTool, CommittedIconFileHoldsTheCommittedPngs) {
    const std::string ico = test_files::readFile(SOURCE_DIR + "/assets/icons/zomberquatix.ico");
    // A 6-byte header plus seven 16-byte directory entries, 118 bytes, must be present before any
    // entry is read.
    ASSERT_GE(ico.size(), 6u + 7u * 16u);
    // The header holds a reserved zero, the type and the image count, two bytes each.
    EXPECT_EQ(littleEndian(ico, 0, 2), 0u);
    EXPECT_EQ(littleEndian(ico, 2, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(littleEndian(ico, 4, 2), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int size = std::stoi(SIZES[i]);
        // Width and height take one byte each, so 256 is stored as 256 % 256 = 0 while the smaller
        // sizes appear as themselves.
        EXPECT_EQ(littleEndian(ico, entry, 1), static_cast<std::uint32_t>(size % 256)) << size;
        EXPECT_EQ(littleEndian(ico, entry + 1, 1), static_cast<std::uint32_t>(size % 256)) << size;
        EXPECT_EQ(littleEndian(ico, entry + 4, 2), 1u) << "planes";
        EXPECT_EQ(littleEndian(ico, entry + 6, 2), 32u) << "bits per pixel";
        // Each entry's image length sits at +8 and its offset from the file start at +12, four
        // bytes each.
        const std::size_t length = littleEndian(ico, entry + 8, 4);
        const std::size_t offset = littleEndian(ico, entry + 12, 4);
        // The range is checked first so the substr below stays within the file.
        ASSERT_LE(offset + length, ico.size()) << size;
        EXPECT_TRUE(
            ico.substr(offset, length) ==
            test_files::readFile(SOURCE_DIR + "/assets/icons/zomberquatix-" + SIZES[i] + ".png"))
            << "the " << size << "-pixel image is not the committed PNG";
    }
}

TEST(IconTool, ReadsTheSourceStrictly) {
    icon_tool::IconSource source;
    std::string error;
    // The accepted text exercises # comments, a blank line, a CRLF ending, a trailing comment and
    // a fractional view centre.
    ASSERT_TRUE(icon_tool::parseIconSource(
        "# comment\n\nview 400 514.5 88\r\nball 409 473 1 # yellow\nshot 387 494\n"
        "ship 387 548 0.5 1 0.75 -25\n",
        source, error))
        << error;
    EXPECT_EQ(source.view.centreX, 400.0f);
    EXPECT_EQ(source.view.centreY, 514.5f);
    EXPECT_EQ(source.view.width, 88.0f);
    ASSERT_EQ(source.shapes.size(), 3u);
    EXPECT_EQ(source.shapes[0].kind, icon_tool::ShapeKind::Ball);
    EXPECT_EQ(source.shapes[0].x, 409);
    EXPECT_EQ(source.shapes[0].y, 473);
    EXPECT_EQ(source.shapes[0].ballIndex, 1);
    EXPECT_EQ(source.shapes[1].kind, icon_tool::ShapeKind::Shot);
    EXPECT_EQ(source.shapes[1].y, 494);
    EXPECT_EQ(source.shapes[2].kind, icon_tool::ShapeKind::Ship);
    // The ship's fields run RED GREEN BLUE ANGLE after X Y, so 0.5 1 0.75 -25 gives green 1, blue
    // 0.75 and angle -25.
    EXPECT_EQ(source.shapes[2].green, 1.0f);
    EXPECT_EQ(source.shapes[2].blue, 0.75f);
    EXPECT_EQ(source.shapes[2].angle, -25.0f);

    struct BadSource {
        std::string text;
        std::string message;
    };
    const std::string view = "view 400 500 80\n";
    // A shape with no view line fails on the missing view, not on the shape; out-of-range values
    // such as ball index 11, shot Y 2000, angle 400 or view width 0 fail with the expected form
    // followed by a note on the allowed values.
    const BadSource cases[] = {
        {"", "no view"},
        {view, "nothing to draw"},
        {"ball 1 2 3\n", "no view"},
        {view + view + "shot 1 2\n", "line 2: a second view"},
        {view + "circle 1 2\n", "line 2: unknown statement \"circle\""},
        {view + "ball 1 2\n", "line 2: expected \"ball X Y INDEX\""},
        {view + "ball 1 2 11\n", "line 2: expected \"ball X Y INDEX\", the index 0"},
        {view + "ball 1.5 2 1\n", "line 2: expected \"ball X Y INDEX\", X and Y"},
        {view + "shot 1 2000\n", "line 2: expected \"shot X Y\", X and Y"},
        {view + "ship 1 2 1 1 1.5 0\n", "line 2: expected \"ship X Y RED GREEN BLUE ANGLE\""},
        {view + "ship 1 2 1 1 1 400\n", "the angle -360 to 360"},
        {view + "ship 1 2 1 1 nan 0\n", "line 2: expected \"ship"},
        {"view 400 500 0\nshot 1 2\n", "line 1: expected \"view X Y WIDTH\", the width 1"},
        {"view 400 500 80x\nshot 1 2\n", "line 1: expected \"view X Y WIDTH\""},
        {"view 400 500\nshot 1 2\n", "line 1: expected \"view X Y WIDTH\""},
    };
    for (const BadSource& bad : cases) {
        // source and error are reused; only a fragment of each message is looked for.
        EXPECT_FALSE(icon_tool::parseIconSource(bad.text, source, error)) << bad.text;
        EXPECT_NE(error.find(bad.message), std::string::npos) << bad.text << "\n" << error;
    }
}

TEST(IconTool, ShrinksByTheRoundedMeanOfEachSquare) {
    // A 4x4 picture into 2x2: each output pixel averages its own 2x2 square, channel by channel.
    icon_tool::Picture picture{4, std::vector<std::uint8_t>(4 * 4 * 3, 0)};
    auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* pixel = &picture.rgb[static_cast<std::size_t>(y * 4 + x) * 3];
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
    };
    set(0, 0, 255, 1, 0); // top left square: (255+0+0+0)/4 rounds to 64; 1/4 rounds to 0
    set(3, 0, 0, 2, 10);  // top right: 2/4 rounds up to 1; 10/4 to 3
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) set(x, y, 200, 100, 50); // bottom right: flat
    set(0, 3, 3, 3, 3);                                      // bottom left: 3/4 rounds to 1
    // The second argument is the output side, so each output pixel covers a 2x2 square; halves
    // round up, as 2/4 and 10/4 show.
    const icon_tool::Picture small = icon_tool::boxFilter(picture, 2);
    ASSERT_EQ(small.size, 2);
    // Output pixels in row order: top left, top right, bottom left, bottom right.
    const std::vector<std::uint8_t> expected = {64, 0, 0, 0, 1, 3, 1, 1, 1, 200, 100, 50};
    EXPECT_EQ(small.rgb, expected);
}

TEST(IconTool, PacksEveryImageIntoTheIconFile) {
    // Each image pairs a side length with the bytes stored for it; the payloads are placed in the
    // file in the given order.
    const std::vector<icon_tool::IconImage> images = {{16, {1, 2, 3}}, {256, {4, 5}}};
    const std::vector<std::uint8_t> file = icon_tool::buildIconFile(images);
    const std::string bytes(file.begin(), file.end());
    // A 6-byte header, two 16-byte entries, then 3 + 2 payload bytes: 43 in all.
    ASSERT_EQ(bytes.size(), 6u + 2u * 16u + 5u);
    EXPECT_EQ(littleEndian(bytes, 4, 2), 2u);
    EXPECT_EQ(littleEndian(bytes, 6, 1), 16u);
    EXPECT_EQ(littleEndian(bytes, 22, 1), 0u) << "256 is written as 0";
    EXPECT_EQ(littleEndian(bytes, 6 + 8, 4), 3u);
    // The first payload starts right after the directory at 6 + 2 * 16 = 38, the second at 38 + 3
    // = 41.
    EXPECT_EQ(littleEndian(bytes, 6 + 12, 4), 38u);
    EXPECT_EQ(littleEndian(bytes, 22 + 8, 4), 2u);
    EXPECT_EQ(littleEndian(bytes, 22 + 12, 4), 41u);
    EXPECT_EQ(bytes.substr(38), std::string("\1\2\3\4\5"));
}

TEST(IconTool, CommandLine) {
    EXPECT_EQ(runTool("--help"), 0);
    std::string errors;
    // No arguments exits with 2 and a usage message; a read failure exits with 1.
    EXPECT_EQ(runTool("", &errors), 2);
    EXPECT_NE(errors.find("Usage"), std::string::npos);
    EXPECT_EQ(runTool("'" + SOURCE_DIR + "/no/such/icon.txt' out", &errors), 1);
    EXPECT_NE(errors.find("cannot read"), std::string::npos) << errors;

    const std::string badSource = tempPath("bad.txt");
    std::ofstream(badSource) << "view 400 500 80\nball 1 2\n";
    const std::string prefix = tempPath("bad");
    EXPECT_EQ(runTool("'" + badSource + "' '" + prefix + "'", &errors), 1);
    EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
    EXPECT_FALSE(std::ifstream(prefix + "-16.png").good()) << "nothing is written for a bad source";
    EXPECT_FALSE(std::ifstream(prefix + ".ico").good());
    std::remove(badSource.c_str());

    // The tool never writes over its own source, here named as the icon file it would write.
    const std::string sourceAsIcon = tempPath("self.ico");
    const std::string source = test_files::readFile(SOURCE_DIR + "/assets/icons/icon.txt");
    std::ofstream(sourceAsIcon) << source;
    EXPECT_EQ(runTool("'" + sourceAsIcon + "' '" + tempPath("self") + "'", &errors), 1);
    EXPECT_EQ(test_files::readFile(sourceAsIcon), source);
    std::remove(sourceAsIcon.c_str());
    // Any PNGs written under the self prefix are removed whether or not the tool got that far.
    for (const std::string& size : SIZES)
        std::remove((tempPath("self") + "-" + size + ".png").c_str());

    // A missing directory makes the write fail for a valid source, with exit status 1.
    EXPECT_EQ(runTool("'" + SOURCE_DIR + "/assets/icons/icon.txt' /no/such/dir/icon", &errors), 1);
    EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
}

} // namespace
