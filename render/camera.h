// The fixed camera and the one-time scene set-up.
#pragma once

// One-time set-up once the OpenGL context is ready.
void initScene();
// Multiplies the camera's view onto the model-view matrix.
void applyCamera();
