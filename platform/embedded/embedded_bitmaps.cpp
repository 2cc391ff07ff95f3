// Bitmap resources for backends without a resource system: the bitmaps are linked into the
// program as data and numbered as the desktop build numbers its resources.
#include "assets/embedded.h"
#include "assets/resource_ids.h"
#include "platform/embedded/bitmap_file.h"

namespace platform {

bool loadBitmapResource(int id, BitmapInfo& bitmap) {
    if (id == ZQ_FONT_BITMAP_RESOURCE)
        return parseBitmapFile(fontBitmapFile(), FONT_BITMAP_FILE_SIZE, bitmap);
    bitmap = BitmapInfo{};
    return false;
}

// The rows live in the program's data: nothing to free, only the reference to drop.
void releaseBitmapResource(BitmapInfo& bitmap) {
    bitmap = BitmapInfo{};
}

} // namespace platform
