#include "render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace render {

void applyCamera() {
    gluLookAt(4.0, -3.0, 7.8, 4.0, -3.0, 0.0, 0.0, 1.0, 0.0);
}

} // namespace render
