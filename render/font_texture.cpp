/*
 * Turns a 24-bit bitmap resource into RGBA texels and uploads it into a texture slot, the font
 * taking slot 0. A slot's name must be generated before loadBitmapTexture binds it, which
 * loadFontTexture does first; once loaded, the bitmap is released on every path out.
 */
#include "render/font_texture.h"

#include "assets/resource_ids.h"
#include "platform/platform.h"
#include "render/text_layout.h"

#include <GL/gl.h>

#include <cstddef>
#include <new>

namespace render {

// Each name is 0 until glGenTextures fills its slot.
unsigned int textureNames[TEXTURE_COUNT];

bool loadBitmapTexture(int resourceId, int slot) {
    platform::BitmapInfo bitmap;
    if (!platform::loadBitmapResource(resourceId, bitmap)) return false;
    // The conversion reads the pixels as one run of 24-bit values, so it takes only rows
    // without padding.
    if (bitmap.bitsPerPixel != 24 || bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rowBytes != bitmap.width * 3 || slot < 0 || slot >= TEXTURE_COUNT) {
        platform::releaseBitmapResource(bitmap);
        return false;
    }

    // The texture is as tall as its longer side: a 256 by 168 bitmap gives a 256 by 256 texture
    // and 262144 bytes of texels.
    int side = bitmap.width > bitmap.height ? bitmap.width : bitmap.height;
    std::size_t bufferSize = static_cast<std::size_t>(bitmap.width) * side * 4;
    auto* texels = new (std::nothrow) unsigned char[bufferSize];
    if (texels == nullptr) {
        platform::releaseBitmapResource(bitmap);
        return false;
    }
    convertBitmapToTexels(bitmap.width, bitmap.height, bitmap.pixels, texels);

    // Each RGBA texel is 4 bytes, so rows of any width meet this alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, textureNames[slot]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    platform::releaseBitmapResource(bitmap);
    delete[] texels;
    return true;
}

bool loadFontTexture() {
    // The name is generated whether or not the load that follows succeeds.
    glGenTextures(1, &textureNames[FONT_TEXTURE_SLOT]);
    return loadBitmapTexture(ZQ_FONT_BITMAP_RESOURCE, FONT_TEXTURE_SLOT);
}

} // namespace render
