// Shader compilation with readable error text.
#include "engine/render/Gl.h"

#include <vector>

namespace Ostrel::Engine::Render {
namespace {

// Builds a GL program from two shader sources, handing back 0 and the driver's log when a stage
// fails. BuildProgram compiles the vertex shader, then the fragment shader, then links, and
// deletes what it has made so far on each failure. A GL context must be current.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint len = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  // At least one zero byte is kept, so an empty log still reads as an empty string.
  std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, len, nullptr, buf.data());
  else
    glGetShaderInfoLog(object, len, nullptr, buf.data());
  return buf.data();
}

GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error =
        std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only flagged here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "link: " + InfoLog(program, true);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace Ostrel::Engine::Render
