// Reading the bitmap files carried as linked-in data: the font itself and damaged headers.
#include "assets/embedded.h"
#include "platform/embedded/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<unsigned char> fontFile() {
    // Copies the linked-in font so each test can damage its own copy.
    return std::vector<unsigned char>(fontBitmapFile(), fontBitmapFile() + FONT_BITMAP_FILE_SIZE);
}

void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    // Writes little-endian, the byte order of bitmap header fields.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

void put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

TEST(BitmapFile, TheEmbeddedFontIsA256By168TwentyFourBitBitmap) {
    platform::BitmapInfo bitmap;
    ASSERT_TRUE(platform::parseBitmapFile(fontBitmapFile(), FONT_BITMAP_FILE_SIZE, bitmap));
    EXPECT_EQ(bitmap.width, 256);
    EXPECT_EQ(bitmap.height, 168);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    // 256 pixels × 3 bytes = 768, already a multiple of 4, so these rows carry no padding.
    EXPECT_EQ(bitmap.rowBytes, 768);
    // Pixels start right after the 54 bytes of file and info headers and point into the embedded
    // data, not into a copy.
    EXPECT_EQ(bitmap.pixels, fontBitmapFile() + 54);
    // 768 bytes per row × 168 rows = 129024 bytes of pixels.
    EXPECT_EQ(FONT_BITMAP_FILE_SIZE, 54u + 129024u);
}

// The program carries the font complemented; what it restores is the committed file itself.
TEST(BitmapFile, TheRestoredFontIsTheCommittedFile) {
    // ZQ_SOURCE_DIR must name the source tree at build time, or the file cannot be opened and the
    // test fails.
    std::ifstream file(ZQ_SOURCE_DIR "/assets/font.bmp", std::ios::binary);
    ASSERT_TRUE(file) << "cannot read assets/font.bmp";
    const std::vector<unsigned char> committed{std::istreambuf_iterator<char>(file),
                                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(fontFile(), committed);
}

TEST(BitmapFile, TheFontIsResource110) {
    platform::BitmapInfo bitmap;
    // The resource pixel pointer is the embedded data itself, at the same 54-byte offset.
    ASSERT_TRUE(platform::loadBitmapResource(110, bitmap));
    EXPECT_EQ(bitmap.width, 256);
    EXPECT_EQ(bitmap.pixels, fontBitmapFile() + 54);
    platform::releaseBitmapResource(bitmap);
    EXPECT_EQ(bitmap.pixels, nullptr);

    // An unknown id fails and leaves pixels null.
    EXPECT_FALSE(platform::loadBitmapResource(111, bitmap));
    EXPECT_EQ(bitmap.pixels, nullptr);
}

TEST(BitmapFile, RejectsDamagedOrUnsupportedHeaders) {
    struct Damage {
        const char* what;
        void (*apply)(std::vector<unsigned char>&);
    };
    // The header fields are read at fixed offsets: 10 pixel offset, 14 info header size, 18 width,
    // 22 height, 26 planes, 28 bits per pixel, 30 compression. Height 169 needs 169 × 768 bytes,
    // one row more than the file holds.
    const Damage damages[] = {
        {"not a bitmap", [](auto& b) { b[0] = 'X'; }},
        {"8 bits per pixel", [](auto& b) { put16(b, 28, 8); }},
        {"two planes", [](auto& b) { put16(b, 26, 2); }},
        {"compressed", [](auto& b) { put32(b, 30, 1); }},
        {"zero width", [](auto& b) { put32(b, 18, 0); }},
        {"negative width", [](auto& b) { put32(b, 18, 0xFFFFFF00u); }},
        {"top-down rows", [](auto& b) { put32(b, 22, static_cast<std::uint32_t>(-168)); }},
        {"huge height", [](auto& b) { put32(b, 22, 0x7FFFFFFFu); }},
        {"rows past the end", [](auto& b) { put32(b, 22, 169); }},
        {"pixels past the end", [](auto& b) { put32(b, 10, 60); }},
        {"pixels inside the header", [](auto& b) { put32(b, 10, 20); }},
        {"pixel offset beyond the file", [](auto& b) { put32(b, 10, 0xFFFFFFF0u); }},
        {"short info header", [](auto& b) { put32(b, 14, 12); }},
        {"info header beyond the file", [](auto& b) { put32(b, 14, 0x80000000u); }},
        {"truncated", [](auto& b) { b.resize(b.size() - 1); }},
        {"headers only", [](auto& b) { b.resize(54); }},
        {"shorter than the headers", [](auto& b) { b.resize(53); }},
    };
    for (const Damage& damage : damages) {
        std::vector<unsigned char> bytes = fontFile();
        damage.apply(bytes);
        platform::BitmapInfo bitmap;
        EXPECT_FALSE(platform::parseBitmapFile(bytes.data(), bytes.size(), bitmap)) << damage.what;
        // A refused parse must leave pixels null, not pointing at partly checked data.
        EXPECT_EQ(bitmap.pixels, nullptr) << damage.what;
    }
    platform::BitmapInfo bitmap;
    EXPECT_FALSE(platform::parseBitmapFile(nullptr, 100, bitmap));
}

TEST(BitmapFile, PaddedRowsAreReportedWithTheirStride) {
    // A 3 x 2 bitmap: rows of 9 bytes padded to 12.
    std::vector<unsigned char> bytes = fontFile();
    // Two rows of 3 × 3 = 9 bytes, each padded to the next multiple of 4 (12), make 24 pixel
    // bytes.
    bytes.resize(54 + 24);
    // Offset 2 holds the file size, kept equal to the shortened buffer.
    put32(bytes, 2, 54 + 24);
    put32(bytes, 18, 3);
    put32(bytes, 22, 2);
    platform::BitmapInfo bitmap;
    ASSERT_TRUE(platform::parseBitmapFile(bytes.data(), bytes.size(), bitmap));
    EXPECT_EQ(bitmap.rowBytes, 12);
    // One byte short of the last padded row, so rows are checked against the padded stride, not
    // the 18 bytes of actual pixels.
    bytes.resize(54 + 23);
    EXPECT_FALSE(platform::parseBitmapFile(bytes.data(), bytes.size(), bitmap));
}

} // namespace
