// The program's textures: the font bitmap, converted once into an OpenGL texture.
#pragma once

namespace render {

// The program's texture names; loadFontTexture generates the font's.
constexpr int TEXTURE_COUNT = 1;
constexpr int FONT_TEXTURE_SLOT = 0;
extern unsigned int textureNames[TEXTURE_COUNT];

// Loads a bitmap resource and uploads it into the texture name of the slot; false when the
// bitmap cannot be loaded or converted.
bool loadBitmapTexture(int resourceId, int slot);

// Generates the font's texture name and loads the font bitmap into it. Without its bitmap the
// font draws as solid squares, so a failure is returned only for those who want to know.
bool loadFontTexture();

} // namespace render
