// The in-place upgrades of older module revisions, shared by the plain and the checked load.
#pragma once

#include <cstdint>

namespace music {

// True when the image's tag is this one.
bool hasTag(const std::uint8_t* image, const char* tag);
// Brings the header of a first-generation or revision-2 image up to date in place (the records
// too); true when the image then reads as the current revision.
bool upgradeHeader(std::uint8_t* image);

} // namespace music
