/*
 * Builds shader programs from sources that carry no version line: compile() puts the preamble and
 * the caller's defines in front, and linkProgram() joins the two stages. The preamble rests on one
 * probe compile, whose answer stays in `esState` for the rest of the process. A context must
 * therefore be current even for the first shaderPreamble() call.
 */
#include "app/desktop/gl_program.h"

namespace app::desktop {

namespace {

// ES fragment shaders have no default precision for floats or shadow samplers, so sources that use
// them rely on these statements.
const char* kEsPreamble =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
const char* kCorePreamble = "#version 330 core\n";

int esState = -1;  // -1: not tried yet, 0: core, 1: ES

// Tries a small ES 3.00 program once: the answer holds for the context's driver.
bool probeEs() {
    // The whole preamble is part of the test, so a driver that rejects any line of it gets the
    // core one.
    const char* src[] = {kEsPreamble, "out vec4 c;\nvoid main() { c = vec4(1.0); }\n"};
    GLuint s = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(s, 2, src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    glDeleteShader(s);
    return ok != 0;
}

GLuint compile(GLenum kind, const char* src, std::string* error, const char* defines) {
    GLuint s = glCreateShader(kind);
    // The version line has to come first, and the defines before the source that tests them. GL
    // joins the strings with nothing between, so define lines must bring their own final newline.
    const char* parts[] = {shaderPreamble(), defines, src};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error)
            *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const char* const kSpriteVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColour;
void main() {
    vCorner = aCorner;
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

void spriteVertexLayout() {
    // 9 floats make a stride of 36 bytes, with the position at byte 0, the place in the sprite at
    // 12 and the colour at 20.
    const GLsizei stride = kSpriteVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
}

bool shaderLanguageIsEs() {
    if (esState < 0)
        esState = probeEs() ? 1 : 0;
    return esState == 1;
}

const char* shaderPreamble() {
    return shaderLanguageIsEs() ? kEsPreamble : kCorePreamble;
}

GLuint linkProgram(const char* vertex, const char* fragment, std::string* error, const char* defines) {
    GLuint v = compile(GL_VERTEX_SHADER, vertex, error, defines);
    // Skipped after a vertex failure, so `error` keeps that stage's log.
    GLuint f = v ? compile(GL_FRAGMENT_SHADER, fragment, error, defines) : 0;
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error)
            *error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace app::desktop
