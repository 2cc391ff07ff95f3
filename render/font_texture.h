// The program's textures: the font bitmap, converted once into an OpenGL texture.
#pragma once

// The program's texture names; initGLState generates them.
constexpr int TEXTURE_COUNT = 1;
constexpr int FONT_TEXTURE_SLOT = 0;
extern unsigned int textureNames[TEXTURE_COUNT];

// Loads a bitmap resource and uploads it into the texture name of the slot; false when the
// bitmap cannot be loaded or converted.
bool loadBitmapTexture(int resourceId, int slot);
