// The icon's text source: the part of the playfield the icon shows and the game's shapes drawn
// in it, in playfield units as the game places them (x 0 to 800 rightwards, y 0 to 600 downwards).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace icon_tool {

// The square of the plane the game is drawn in that the icon shows, as the game's camera sees
// it: the icon is that part of the game's picture, drawn larger.
struct IconView {
    float centreX = 0.0f;
    float centreY = 0.0f;
    float width = 0.0f;
};

enum class ShapeKind { Ball, Ship, Shot };

// One shape, drawn in the order of the source. A ball uses x, y (top-left corner) and
// ballIndex; a ship x, y (base line's middle), red, green, blue and angle; a shot x, y (centre).
struct IconShape {
    ShapeKind kind = ShapeKind::Ball;
    int x = 0;
    int y = 0;
    int ballIndex = 0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float angle = 0.0f;
};

struct IconSource {
    IconView view;
    std::vector<IconShape> shapes;
};

// Parses the source (see assets/icons/icon.txt): one statement a line, '#' comments, blank
// lines. On failure `error` reads "line N: reason" (or names what is missing) and false is
// returned.
bool parseIconSource(std::string_view text, IconSource& source, std::string& error);

} // namespace icon_tool
