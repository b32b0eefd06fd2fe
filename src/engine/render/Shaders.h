// GLSL ES 3.00 sources of the renderer's programs.
#pragma once

#include <string>
#include <vector>

namespace Ostrel::Engine::Render::Shaders {

// Vertex attribute slots shared by the mesh programs; slots 3-6 hold the instance's model matrix columns.
enum Attrib { Position = 0, Normal = 1, VertexColor = 2, Model0 = 3, Tint = 7, TexCoord = 8 };

extern const char* const LitVertex;
extern const char* const LitFragment;
extern const char* const DepthVertex;
extern const char* const DepthFragment;
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
extern const char* const UiVertex;
extern const char* const UiFragment;
extern const char* const SmoothVertex;
extern const char* const SmoothFragment;

// The source with "#define NAME" lines inserted after its #version line.
std::string WithDefines(const char* source, const std::vector<const char*>& names);

}  // namespace Ostrel::Engine::Render::Shaders
