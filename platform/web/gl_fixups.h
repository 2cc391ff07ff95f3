// What the browser's fixed-function emulation lacks or gets wrong, mended under the drawing code's
// own calls: the web build includes this header ahead of every drawing source, so the drawing is
// the same source on every system.
//
// - Every vertex between glBegin and glEnd carries its colour (and its texture coordinate when
//   the primitive has any): the emulation lays the vertices out by the attributes of the first
//   one, so a colour given once for several vertices would shift every vertex after it.
// - Polygons are drawn as triangle fans (convex ones, which is all the game draws).
// - gluPerspective and gluLookAt multiply the current matrix, as GLU's do; the emulation's
//   replace it, and its look-at ignores the eye.
// - Textures are stored in the format they are given in, as WebGL 1 requires; a texture whose
//   sides are not powers of two is clamped at its edges, the only way WebGL 1 samples it.
// - The perspective-correction hint and smooth shading are how WebGL always draws; they are not
//   passed on, since WebGL knows neither call.
// - Lines wider than a pixel are drawn as thin quads, a pixel column or row of the width for each
//   pixel of the line, as desktop OpenGL rasterises them; WebGL draws every line 1 pixel wide.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

namespace platform::webgl {

void begin(GLenum mode);
void end();
void vertex3f(GLfloat x, GLfloat y, GLfloat z);
void color3f(GLfloat red, GLfloat green, GLfloat blue);
void color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void color3ub(GLubyte red, GLubyte green, GLubyte blue);
void texCoord2f(GLfloat s, GLfloat t);
void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                GLint border, GLenum format, GLenum type, const void* pixels);
void lineWidth(GLfloat width);
void hint(GLenum target, GLenum mode);
void shadeModel(GLenum mode);
void perspective(GLdouble fieldOfViewY, GLdouble aspect, GLdouble near, GLdouble far);
void lookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,
            GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ);

} // namespace platform::webgl

#ifndef ZQ_GL_FIXUPS_IMPLEMENTATION
#define glBegin platform::webgl::begin
#define glEnd platform::webgl::end
#define glVertex3f platform::webgl::vertex3f
#define glColor3f platform::webgl::color3f
#define glColor4f platform::webgl::color4f
#define glColor3ub platform::webgl::color3ub
#define glTexCoord2f platform::webgl::texCoord2f
#define glTexImage2D platform::webgl::texImage2D
#define glLineWidth platform::webgl::lineWidth
#define glHint platform::webgl::hint
#define glShadeModel platform::webgl::shadeModel
#define gluPerspective platform::webgl::perspective
#define gluLookAt platform::webgl::lookAt
#endif
