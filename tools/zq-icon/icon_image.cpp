/*
 * Shrinks a square RGB picture by averaging blocks of pixels, encodes a picture as an opaque RGBA
 * PNG in memory with libpng's simplified write API, and packs PNG images into an icon file. The
 * icon file is a 6-byte header, then one 16-byte directory entry per image, then each image's PNG
 * bytes in the same order.
 */
#include "tools/zq-icon/icon_image.h"

#include <png.h>

#include <cstring>

namespace icon_tool {

Picture boxFilter(const Picture& picture, int size) {
    // Each output pixel averages a factor x factor block. Example: 256 down to 32 gives factor 8
    // and count 64. Pixels beyond factor * size on the right and bottom are not read.
    const int factor = picture.size / size;
    const std::uint32_t count = static_cast<std::uint32_t>(factor * factor);
    Picture small{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint32_t sums[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::size_t row = static_cast<std::size_t>(y * factor + dy) * picture.size;
                for (int dx = 0; dx < factor; ++dx) {
                    const std::uint8_t* pixel = &picture.rgb[(row + x * factor + dx) * 3];
                    for (int c = 0; c < 3; ++c) sums[c] += pixel[c];
                }
            }
            std::uint8_t* out = &small.rgb[(static_cast<std::size_t>(y) * size + x) * 3];
            // Adding count / 2 rounds to the nearest value rather than down. Example: a sum of 100
            // over 64 gives (100 + 32) / 64 = 2.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
        }
    }
    return small;
}

std::vector<std::uint8_t> encodePng(const Picture& picture, std::string& error) {
    // RGBA, fully opaque: icon loaders that expect 32-bit icon images read it as they do any.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(picture.size) * picture.size * 4);
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        std::memcpy(&rgba[i * 4], &picture.rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.size);
    image.height = static_cast<png_uint_32>(picture.size);
    image.format = PNG_FORMAT_RGBA;
    // libpng writes no time or text chunks here, so the same pixels give the same bytes.
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> encoded;
    // The first call only measures the encoded size, and the buffer is sized from it. The second
    // call writes into that buffer and sets size to the bytes it actually used.
    if (png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) {
        encoded.resize(size);
        if (png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), 0, nullptr))
            encoded.resize(size);
        else
            encoded.clear();
    }
    // An empty result is the only failure signal to the caller, with libpng's message appended to
    // the error text.
    if (encoded.empty()) error = std::string("cannot encode the picture: ") + image.message;
    png_image_free(&image);
    return encoded;
}

namespace {

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> buildIconFile(const std::vector<IconImage>& images) {
    constexpr std::uint32_t HEADER_SIZE = 6;
    constexpr std::uint32_t ENTRY_SIZE = 16;
    std::vector<std::uint8_t> file;
    putLittleEndian(file, 0, 2); // reserved
    putLittleEndian(file, 1, 2); // an icon, not a cursor
    putLittleEndian(file, static_cast<std::uint32_t>(images.size()), 2);
    // Image data starts after the header and every entry. Example: two images put the first PNG at
    // 6 + 2 * 16 = 38.
    std::uint32_t offset = HEADER_SIZE + ENTRY_SIZE * static_cast<std::uint32_t>(images.size());
    for (const IconImage& image : images) {
        // A width or height of 256 is written as 0.
        file.push_back(static_cast<std::uint8_t>(image.size & 0xFF));
        file.push_back(static_cast<std::uint8_t>(image.size & 0xFF));
        file.push_back(0);            // no palette
        file.push_back(0);            // reserved
        putLittleEndian(file, 1, 2);  // colour planes
        putLittleEndian(file, 32, 2); // bits per pixel
        putLittleEndian(file, static_cast<std::uint32_t>(image.png.size()), 4);
        putLittleEndian(file, offset, 4);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    // The PNGs are appended in entry order, so each running offset written above points at its own
    // image.
    for (const IconImage& image : images)
        file.insert(file.end(), image.png.begin(), image.png.end());
    return file;
}

} // namespace icon_tool
