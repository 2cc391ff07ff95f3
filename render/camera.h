// The fixed camera.
#pragma once

namespace render {

// Multiplies the camera's view onto the model-view matrix.
void applyCamera();

} // namespace render
