// The numbers of the resources the program carries. Plain preprocessor definitions behind a
// classic include guard, so the Windows resource script can include this file as well as the
// C++ code.
#ifndef ZQ_ASSETS_RESOURCE_IDS_H
#define ZQ_ASSETS_RESOURCE_IDS_H

// The font bitmap.
#define ZQ_FONT_BITMAP_RESOURCE 110

#endif
