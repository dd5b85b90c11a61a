#pragma once

// OpenGL 3.3 core entry points, taken straight from the system's libGL (Mesa exports
// every core function), so the window needs no loader of its own.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
