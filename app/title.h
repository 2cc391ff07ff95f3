// The window title: a credit line shown in the title bar and nowhere else.
#pragma once

namespace app {

constexpr const char* WINDOW_TITLE = "ZOMBERQUATIX - WRITTEN BY THE ZOMBERQUATIX TEAM";

} // namespace app
