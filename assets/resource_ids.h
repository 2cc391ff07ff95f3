// The numbers of the resources the program carries. Plain preprocessor definitions behind a
// classic include guard, so the Windows resource script can include this file as well as the
// C++ code.
#ifndef ZQ_ASSETS_RESOURCE_IDS_H
#define ZQ_ASSETS_RESOURCE_IDS_H

// The game's icon, the first in the file so Explorer shows it. The window class keeps the
// system's icon.
#define ZQ_ICON_RESOURCE 1

// The font bitmap.
#define ZQ_FONT_BITMAP_RESOURCE 110

#endif
