// The fixed camera.
#pragma once

namespace render {

// Where the camera stands, in world units: over the playfield's centre, looking straight at it
// (down the z axis).
constexpr double CAMERA_X = 4.0;
constexpr double CAMERA_Y = -3.0;
constexpr double CAMERA_DISTANCE = 7.8;

// Multiplies the camera's view onto the model-view matrix.
void applyCamera();

} // namespace render
