// For backends only: the one pixel format a game window offers where the backend makes the
// window itself (SDL, the browser's canvas): double-buffered RGBA with up to 32 colour bits and a
// depth buffer of up to 24 bits, and nothing else.
#pragma once

#include "platform/platform.h"

namespace platform {

inline bool windowOffersFormat(const PixelFormatDescriptor& descriptor) {
    unsigned needed = PIXEL_FLAG_DRAW_TO_WINDOW | PIXEL_FLAG_SUPPORT_OPENGL;
    return (descriptor.flags & needed) == needed && descriptor.pixelType == PIXEL_TYPE_RGBA &&
           descriptor.colorBits <= 32 && descriptor.depthBits <= 24 &&
           descriptor.stencilBits == 0 && descriptor.accumBits == 0 && descriptor.auxBuffers == 0;
}

} // namespace platform
