// The renderer's shaders: lit and shadowed meshes, the shadow depth pass, soft particles and the UI.
#include "engine/render/Shaders.h"

namespace Ostrel::Engine::Render::Shaders {

// Holds the GLSL text of the renderer's programs as constants, and WithDefines, which turns one
// text into a variant by adding defines. Each raw string begins with #version right after the
// opening parenthesis, because GLSL ES accepts that directive on the first line alone, and
// WithDefines finds its place by the end of that line. In the mesh programs the model matrix
// arrives as four column attributes. The lit pair hands world position and uv from stage to stage
// only under PERSPECTIVE and TEXTURED, so both stages must be built with the same choice of these
// two, or their varyings do not match.
const char* const LitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_tint;
layout(location = 8) in vec2 a_uv;
uniform mat4 u_viewProj;
uniform vec2 u_uvScale;
// Few varyings: the software rasteriser sets each one up per triangle on the calling thread, so the shadow
// lookup point of an orthographic view comes from the pixel's window position instead.
out vec3 v_normal;
out vec4 v_color;
#ifdef PERSPECTIVE
out vec3 v_world;
#endif
#ifdef TEXTURED
out vec2 v_uv;
#endif
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  // Inverse-transpose of a rotation-and-scale matrix without building it: divide by the squared axis scales.
  vec3 scale2 = vec3(dot(a_model0.xyz, a_model0.xyz), dot(a_model1.xyz, a_model1.xyz), dot(a_model2.xyz, a_model2.xyz));
  vec3 n = normalize(mat3(model) * (a_normal / max(scale2, vec3(1e-8))));
  v_normal = n;
  v_color = a_color * a_tint;
#ifdef PERSPECTIVE
  v_world = world.xyz;
#endif
#ifdef TEXTURED
  v_uv = a_uv * u_uvScale;
#endif
  gl_Position = u_viewProj * world;
}
)";

// Built in eight variants, with SHADOWS, TEXTURED and PERSPECTIVE defined or not: branching on uniforms
// instead would still cost a software rasteriser every path on every pixel. Texture reads are what such a
// rasteriser pays most for, so the shadow takes two hardware-filtered comparisons.
const char* const LitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
uniform sampler2DShadow u_shadowMap;
uniform sampler2D u_texture;
uniform mat4 u_lightViewProj;
uniform mat4 u_windowToShadow;
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fill;
uniform vec3 u_cameraPos;
uniform vec3 u_cameraForward;
uniform vec3 u_halfway;
uniform float u_specular;
in vec3 v_normal;
in vec4 v_color;
#ifdef PERSPECTIVE
in vec3 v_world;
#endif
#ifdef TEXTURED
in vec2 v_uv;
#endif
out vec4 o_color;

#ifdef SHADOWS
float ShadowLight() {
#ifdef PERSPECTIVE
  vec3 p = (u_lightViewProj * vec4(v_world, 1.0)).xyz * 0.5 + 0.5;
#else
  // Both projections are orthographic: the light's map coordinates are an affine function of the window's.
  vec3 p = (u_windowToShadow * vec4(gl_FragCoord.xyz, 1.0)).xyz;
#endif
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - 0.0006;
  // Two comparison taps half a texel apart across the diagonal, each filtered over 2x2 texels by the
  // hardware: a soft edge without the staircase of one.
  vec2 o = u_shadowTexel * 0.6;
  return 0.5 * (texture(u_shadowMap, vec3(p.xy - o, z)) + texture(u_shadowMap, vec3(p.xy + vec2(o.x, -o.y), z)));
}
#endif

void main() {
  vec4 base = v_color;
#ifdef TEXTURED
  base *= texture(u_texture, v_uv);
#endif
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
#ifdef PERSPECTIVE
  vec3 toEye = normalize(u_cameraPos - v_world);
  vec3 h = normalize(u_toLight + toEye);
#else
  // Orthographic: the eye direction, and so the half vector, is the same for every pixel.
  vec3 toEye = -u_cameraForward;
  vec3 h = u_halfway;
#endif
  float ndl = max(dot(n, u_toLight), 0.0);
#ifdef SHADOWS
  float lit = mix(1.0, ShadowLight(), u_shadowStrength);
#else
  float lit = 1.0;
#endif
  // Hemisphere ambient: cool from above, warmer and darker from the ground.
  vec3 sky = u_ambient * 1.12;
  vec3 ground = u_ambient * vec3(0.62, 0.56, 0.50);
  vec3 ambient = mix(ground, sky, n.y * 0.5 + 0.5);
  // Powers by multiplication: pow() costs a log and an exp per pixel on a software rasteriser.
  float s1 = max(dot(n, h), 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s32 = s8 * s8 * s8 * s8;
  float highlight = s32 * s8 * u_specular * lit * step(0.0, dot(n, u_toLight));
  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  float r1 = 1.0 - facing;
  float rim = r1 * r1 * r1 * 0.16;
  vec3 color = base.rgb * (ambient + u_lightColor * ndl * lit + u_fill * facing + sky * rim) + u_lightColor * highlight;
  // Soft shoulder instead of a hard clip so bright colours keep their hue.
  color = color / (1.0 + max(color - 0.85, 0.0) * 0.6);
  o_color = vec4(color, base.a);
}
)";

// Reads the model columns from the same slots as LitVertex, so one instance layout serves both
// passes. Under PERSPECTIVE the lit fragment stage applies u_lightViewProj again to find its map
// coordinates, so both programs need the same matrix, and it must keep w at 1 because that stage
// does not divide by w. With the default depth range a light clip depth of 0.2 is stored as 0.6;
// the lit stage gets 0.2 * 0.5 + 0.5 = 0.6 and compares 0.5994 after its bias.
const char* const DepthVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_lightViewProj;
void main() {
  gl_Position = u_lightViewProj * mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
}
)";

// The body is empty because depth comes from gl_Position without any shader output, yet GLSL ES
// 3.00 programs still need a fragment stage to draw. No colour is read and nothing is discarded,
// so a mesh casts a full shadow whatever its alpha.
const char* const DepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The centre goes to view space first and the corner is added there along the view's x and y,
// which keeps the quad facing the camera; adding it before the projection lets perspective shrink
// distant particles. a_center.w is the full edge length for corners running from -1 to 1: with w =
// 3, corner (1, -1) moves by (1.5, -1.5). Slots 0 to 2 carry other data here than in the mesh
// programs, so the vertex layouts are not interchangeable.
const char* const ParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_center;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view;
uniform mat4 u_proj;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec4 p = u_view * vec4(a_center.xyz, 1.0);
  p.xy += a_corner * a_center.w * 0.5;
  v_corner = a_corner;
  v_color = a_color;
  gl_Position = u_proj * p;
}
)";

// The fade is squared and then scaled by the colour's alpha. At r = 0.625 smoothstep gives 0.5, so
// a is 0.5, and with an alpha of 0.8 it becomes 0.5 * 0.5 * 0.8 = 0.2. From r = 1 outwards it is
// zero, so the quad's corners never show. The colour leaves premultiplied by a; blending that
// multiplied it by source alpha again would darken the edges.
const char* const ParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float r = length(v_corner);
  float a = 1.0 - smoothstep(0.25, 1.0, r);
  a *= a * v_color.a;
  o_color = vec4(v_color.rgb * a, a);
}
)";

// Positions are pixels counted from the bottom left: on a 1280 x 720 screen (320, 540) becomes
// (-0.5, 0.5). The fragment stage compares a_clip with gl_FragCoord, so clip rectangles use window
// pixels with the same origin. Flat outputs take their value from a single vertex of each
// triangle, so all corners of a quad must carry the same params and clip. In a_shape, xy varies to
// give the pixel's offset from the shape's centre, while zw, the half size, must be equal at every
// corner. The meaning of a_params2 depends on MODE: x is the glyph scale for text but the blur for
// shadows.
const char* const UiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_color2;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_params;
layout(location = 6) in vec4 a_params2;
layout(location = 7) in vec4 a_clip;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_color2;
out vec4 v_shape;
flat out vec4 v_params;
flat out vec4 v_params2;
flat out vec4 v_clip;
void main() {
  v_clip = a_clip;
  v_uv = a_uv;
  v_color = a_color;
  v_color2 = a_color2;
  v_shape = a_shape;
  v_params = a_params;
  v_params2 = a_params2;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Built per mode, MODE being 0 rounded rect, 1 image, 2 text (distance-field glyph) or 3 soft shadow of a
// rounded rect, and with PARTIAL defined for shapes filled only in part: a software rasteriser runs every
// branch of a shader on every pixel, so one shader for all of them would pay for a glyph's and an image's
// reads and a radial fill's arc tangent on each pixel of a plain panel.
const char* const UiFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_image;
uniform sampler2D u_font;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_color2;
in vec4 v_shape;
flat in vec4 v_params;
flat in vec4 v_params2;
flat in vec4 v_clip;
out vec4 o_color;

float RoundRect(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

#ifdef PARTIAL
float FillMask(vec2 p, vec2 halfSize) {
  float amount = v_params.z;
  if (amount >= 1.0) return 1.0;
  if (amount <= 0.0) return 0.0;
  int method = int(v_params.w + 0.5);
  if (method == 0) return clamp((amount * 2.0 * halfSize.x) - (p.x + halfSize.x) + 0.5, 0.0, 1.0);
  if (method == 1) return clamp((amount * 2.0 * halfSize.y) - (p.y + halfSize.y) + 0.5, 0.0, 1.0);
  // Radial: angle from the top, clockwise, as a fraction of a turn.
  float turn = atan(p.x, p.y) / 6.28318530718;
  if (turn < 0.0) turn += 1.0;
  return clamp((amount - turn) * 6.28318530718 * length(p) + 0.5, 0.0, 1.0);
}
#define FILL(p, halfSize) * FillMask(p, halfSize)
#else
#define FILL(p, halfSize)
#endif

void main() {
  if (gl_FragCoord.x < v_clip.x || gl_FragCoord.y < v_clip.y || gl_FragCoord.x > v_clip.z || gl_FragCoord.y > v_clip.w)
    discard;
  vec2 p = v_shape.xy;
  vec2 halfSize = v_shape.zw;
  float radius = v_params.x;
  vec4 tint = vec4(v_color.rgb * v_color.a, v_color.a);
#if MODE == 2
  float pxPerTexel = v_params2.x;
  float d = (texture(u_font, v_uv).r - 0.50196) * 15.9375 * pxPerTexel;
  float fill = clamp(d + 0.5, 0.0, 1.0);
  float width = v_params2.y;
  vec4 outline = vec4(v_color2.rgb * v_color2.a, v_color2.a);
  float edge = width > 0.0 ? clamp(d + width + 0.5, 0.0, 1.0) : 0.0;
  o_color = tint * fill + outline * edge * (1.0 - fill * tint.a);
#elif MODE == 3
  float d = RoundRect(p, halfSize, radius);
  float blur = max(v_params2.x, 0.5);
  float a = 1.0 - smoothstep(-blur, blur, d);
  o_color = tint * a FILL(p, halfSize);
#else
  float d = RoundRect(p, halfSize, radius);
  float cover = clamp(0.5 - d, 0.0, 1.0) FILL(p, halfSize);
  vec4 c = tint;
#if MODE == 1
  vec4 t = texture(u_image, v_uv);
  if (v_params2.z < 0.5) t.rgb *= t.a;
  c = t * tint;
#endif
  o_color = c * cover;
#endif
}
)";

// Quads in frame pixels.
const char* const SmoothVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
uniform vec2 u_texel;
void main() {
  gl_Position = vec4(a_position * u_texel * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Edge smoothing of the pixels the scene was copied into: flat pixels are discarded (keeping the copy) after
// five plain reads, so the filtered reads are spent on edges alone.
const char* const SmoothFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_scene;
uniform highp vec2 u_texel;
uniform ivec2 u_max;
out vec4 o_color;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 c = ivec2(gl_FragCoord.xy);
  vec3 m = texelFetch(u_scene, c, 0).rgb;
  float lm = Luma(m);
  float n = Luma(texelFetch(u_scene, min(c + ivec2(0, 1), u_max), 0).rgb);
  float e = Luma(texelFetch(u_scene, min(c + ivec2(1, 0), u_max), 0).rgb);
  float s = Luma(texelFetch(u_scene, max(c - ivec2(0, 1), ivec2(0)), 0).rgb);
  float w = Luma(texelFetch(u_scene, max(c - ivec2(1, 0), ivec2(0)), 0).rgb);
  float lo = min(lm, min(min(n, s), min(e, w)));
  float hi = max(lm, max(max(n, s), max(e, w)));
  if (hi - lo < max(0.05, hi * 0.125)) discard;
  vec2 g = vec2(e - w, n - s);
  // Two filtered reads along the edge, three quarters of a pixel either side.
  vec2 t = normalize(vec2(-g.y, g.x) + 1e-6) * u_texel;
  vec2 uv = gl_FragCoord.xy * u_texel;
  vec3 a = texture(u_scene, uv + t * 0.75).rgb;
  vec3 b = texture(u_scene, uv - t * 0.75).rgb;
  o_color = vec4((m + a + b) / 3.0, 1.0);
}
)";

std::string WithDefines(const char* source, const std::vector<const char*>& names) {
  std::string s(source);
  // For "#version 300 es" the newline is at index 15, so the insertion point is 16. The source
  // needs that newline: without one, npos + 1 wraps to 0 and the defines would land ahead of
  // #version.
  size_t line = s.find('\n') + 1;
  std::string defines;
  // The closing newline keeps every directive on its own line, as the preprocessor requires. An
  // empty list leaves the source unchanged.
  for (const char* n : names) defines += std::string("#define ") + n + "\n";
  // Inserting the block in one go keeps the names in the order given; inserting them singly at the
  // same offset would reverse them.
  return s.insert(line, defines);
}

}  // namespace Ostrel::Engine::Render::Shaders
