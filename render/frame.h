// The OpenGL state around the game's drawing: the fixed state set once with the context, the
// projection, and the start of every frame.
#pragma once

namespace render {

// The fixed state every frame relies on: smooth shading, the clear values, depth testing with
// LEQUAL, perspective correction, the blend function text drawing starts from, and face culling
// off. False, with nothing set, when the context cannot name its version and so cannot draw.
bool initFixedState();

// The viewport over the client area and a 45-degree perspective whose aspect is that of the
// view's creation size, so a reshaped window stretches the view; leaves the model-view matrix
// current and reset. The height must not be 0.
void setProjection(int width, int height, int viewWidth, int viewHeight);

// Clears the buffers and sets the state each frame starts from (unlit, untextured, unblended,
// with additive blending ready for the drawing that switches it on, depth testing on), then
// places the camera.
void startFrame();
// The dark blue playfield, half a unit behind the plane the game is drawn in.
void drawBackground();
// startFrame and drawBackground: what the frame driver calls before the game's step.
void beginFrame();

} // namespace render
