// The OpenGL set-up, frame start and drawing the shell calls, as a script: nothing is drawn, each
// call is recorded in the fake platform's log, and the fixed-state set-up fails when a test names
// it.
#include "render/font_texture.h"
#include "render/frame.h"
#include "render/picture.h"
#include "render/text.h"
#include "tests/app/fake_platform.h"

namespace render {

void drawPicture(const game::Picture& picture, const Look& look) {
    fake.calls.emplace_back("drawPicture");
    fake.lastPicture = picture;
    fake.lastLook = look;
}

void drawNotice(const char* text) {
    fake.calls.push_back(std::string("notice:") + text);
}

bool initFixedState() {
    fake.calls.emplace_back("initFixedState");
    return !fake.fails("initFixedState");
}

void setProjection(int width, int height, int viewWidth, int viewHeight) {
    fake.calls.push_back("setProjection:" + std::to_string(width) + "x" + std::to_string(height));
    fake.projectionWidth = width;
    fake.projectionHeight = height;
    fake.projectionViewWidth = viewWidth;
    fake.projectionViewHeight = viewHeight;
}

void startFrame() {
    fake.calls.emplace_back("startFrame");
}

void drawBackground() {
    fake.calls.emplace_back("drawBackground");
}

void beginFrame() {
    ++fake.framesBegun;
    fake.calls.emplace_back("beginFrame");
}

bool loadFontTexture() {
    fake.calls.emplace_back("loadFontTexture");
    return true;
}

} // namespace render
