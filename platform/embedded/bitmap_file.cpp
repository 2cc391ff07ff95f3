/*
 * Reads the headers of a bitmap file held in memory and accepts only one layout: the 'BM'
 * signature, an info header of at least 40 bytes, one plane, 24 bits per pixel, no compression,
 * and a positive width and height of at most 16384. On success the result points into the caller's
 * bytes, so those bytes must outlive it.
 */
#include "platform/embedded/bitmap_file.h"

#include <cstdint>

namespace platform {
namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t INFO_HEADER_SIZE = 40;
// Far beyond any bitmap the program carries; keeps every size computation small.
constexpr std::int32_t LARGEST_SIDE = 16384;

// Header fields are little-endian, so the lowest byte comes first.
std::uint32_t read32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t read16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

bool parseBitmapFile(const unsigned char* data, std::size_t size, BitmapInfo& bitmap) {
    // Reset first, so any false return leaves an empty BitmapInfo.
    bitmap = BitmapInfo{};
    // Requiring at least 54 bytes also keeps the later size - FILE_HEADER_SIZE from wrapping.
    if (data == nullptr || size < FILE_HEADER_SIZE + INFO_HEADER_SIZE) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    std::uint32_t pixelOffset = read32(data + 10);

    const unsigned char* info = data + FILE_HEADER_SIZE;
    std::uint32_t infoSize = read32(info);
    // The cast makes a negative height (top-down rows) fail the check below.
    auto width = static_cast<std::int32_t>(read32(info + 4));
    auto height = static_cast<std::int32_t>(read32(info + 8));
    std::uint16_t planes = read16(info + 12);
    std::uint16_t bitsPerPixel = read16(info + 14);
    std::uint32_t compression = read32(info + 16);

    // Only bottom-up rows of 24-bit pixels without compression or palette are read.
    if (infoSize < INFO_HEADER_SIZE || infoSize > size - FILE_HEADER_SIZE) return false;
    if (planes != 1 || bitsPerPixel != 24 || compression != 0) return false;
    if (width <= 0 || height <= 0 || width > LARGEST_SIDE || height > LARGEST_SIDE) return false;

    // Rows are padded to four bytes: width 5 gives 15 bytes, (15 + 3) / 4 * 4 = 16.
    std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // At most 49152 × 16384 = 805306368, which fits even a 32-bit size_t.
    std::size_t imageBytes = rowBytes * static_cast<std::size_t>(height);
    // pixelOffset > size is tested first, so size - pixelOffset cannot wrap.
    if (pixelOffset < FILE_HEADER_SIZE + infoSize || pixelOffset > size ||
        size - pixelOffset < imageBytes)
        return false;

    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = 24;
    bitmap.rowBytes = static_cast<int>(rowBytes);
    bitmap.pixels = data + pixelOffset;
    return true;
}

} // namespace platform
