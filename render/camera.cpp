/*
 * Places the fixed camera onto the current model-view matrix.
 */
#include "render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace render {

void applyCamera() {
    gluLookAt(CAMERA_X, CAMERA_Y, CAMERA_DISTANCE, CAMERA_X, CAMERA_Y, 0.0, 0.0, 1.0, 0.0);
}

} // namespace render
