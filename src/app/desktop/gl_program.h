#pragma once

#include <string>

#include "app/desktop/gl.h"

// Compiling and linking the window's shader programs. Every shader is written in the
// OpenGL ES 3.00 shading language, so that a phone build can take the same sources: the
// window compiles them as "#version 300 es" where the driver takes that (desktop drivers
// with ES 3 compatibility do), else as "#version 330 core", whose language the sources'
// subset also is. Sources start after the version line; `defines` go in between.
namespace app::desktop {

// The version line and precision statements put in front of every shader, picked once a
// context is current (see shaderLanguageIsEs()).
const char* shaderPreamble();
// Whether the shaders compile as ES 3.00 on this driver (decided on the first compile).
bool shaderLanguageIsEs();

// The vertex code of camera-facing sprites (particles, light pools, glows): a corner's world
// position (location 0), its place in the sprite, -1..1 (1), its colour (2); it hands
// `vCorner` and `vColour` on. The sprites' fragment code reads those.
extern const char* const kSpriteVertexShader;
// A sprite corner's numbers in a vertex buffer: position (3), place in the sprite (2), colour (4).
inline constexpr int kSpriteVertexFloats = 9;
// Sets that layout on the bound vertex array over the bound array buffer.
void spriteVertexLayout();

// 0 (with `error` set) when a stage fails to compile or the program fails to link.
GLuint linkProgram(const char* vertex, const char* fragment, std::string* error, const char* defines = "");

}  // namespace app::desktop
