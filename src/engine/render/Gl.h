// OpenGL ES 3.0 declarations and small helpers for shader programs, shared by the renderer's passes.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace Ostrel::Engine::Render {

// A linked program; 0 when compiling or linking failed (the reason is in error).
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

inline GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

}  // namespace Ostrel::Engine::Render
