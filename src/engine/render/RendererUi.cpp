// The UI pass: rounded rects, images with fills and distance-field text, batched into as few draws as
// textures and shader variants allow.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererImpl.h"

namespace Ostrel::Engine {

using namespace Render;

namespace {

// Turns UI draw commands into vertices, four per quad, and draws them in command order so that
// later elements blend over earlier ones. BuildUi fills the vertex list, the texture batches and
// one pixel box per quad, all tied together by the quad's index. DrawUi uploads that data on the
// first call after a build and can then run again, for the whole frame or for one box. Each quad
// carries its mode in its vertices, and DrawUi reads it back to pick the shader variant.
enum Mode { RectMode = 0, ImageMode = 1, TextMode = 2, ShadowMode = 3 };

// Places quads of one element: local coordinates are relative to the box centre before rotation.
struct QuadWriter {
  // Both the vertex list and the clip array are borrowed, so a writer must not outlive them; the
  // clip values are copied into each vertex.
  std::vector<UiVertex>& out;
  float cx, cy, cosA, sinA;
  const float* clip;

  // Corners go out as (x0,y0), (x1,y0), (x1,y1), (x0,y1). DrawUi's index pattern 0,1,2,0,2,3
  // relies on that order and on exactly four vertices per quad.
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color color,
            Color color2, float halfW, float halfH, const float params[4], const float params2[4]) {
    const float lx[4] = {x0, x1, x1, x0}, ly[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
      UiVertex v{};
      v.x = cx + lx[k] * cosA - ly[k] * sinA;
      v.y = cy + lx[k] * sinA + ly[k] * cosA;
      v.u = us[k];
      v.v = vs[k];
      v.color[0] = color.r, v.color[1] = color.g, v.color[2] = color.b, v.color[3] = color.a;
      v.color2[0] = color2.r, v.color2[1] = color2.g, v.color2[2] = color2.b, v.color2[3] = color2.a;
      // The position before rotation goes along with the half size, so the shape stays described
      // in the element's own axes at any angle.
      v.shape[0] = lx[k], v.shape[1] = ly[k], v.shape[2] = halfW, v.shape[3] = halfH;
      std::copy_n(params, 4, v.params);
      std::copy_n(params2, 4, v.params2);
      std::copy_n(clip, 4, v.clip);
      out.push_back(v);
    }
  }
};

}  // namespace

// Makes a single attempt: after a failed atlas the flag stays set, so later calls return false
// without logging again.
bool Renderer::Impl::EnsureFont() {
  if (fontTried) return fontTexture != 0;
  fontTried = true;
  const FontAtlas& atlas = fonts->Atlas();
  if (!atlas.Ok()) {
    Log::Error("text will not be drawn: " + atlas.Error());
    return false;
  }
  glGenTextures(1, &fontTexture);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  // The pixels are one byte each; with GL's default alignment of 4, a row 5 texels wide would be
  // read as 8 bytes and skew the glyphs.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void Renderer::Impl::BuildUi(const std::vector<UiDrawCommand>& ui) {
  uiUploaded = false;
  std::vector<UiBatch>& batches = uiBatches;
  batches.clear();
  uiVertices.clear();
  const FontAtlas& atlas = fonts->Atlas();
  std::vector<PlacedGlyph>& glyphs = uiGlyphs;
  std::vector<float>& lineWidths = uiLineWidths;
  std::vector<int>& glyphLine = uiGlyphLine;

  // Only images need their own texture; rects and text draw with whatever image is bound.
  auto useTexture = [&](GLuint tex) {
    // A batch with texture 0 has no image yet and adopts the first one that comes. For rect, image
    // A, rect, image B, the first batch takes A and is closed with 3 quads, and B opens a batch at
    // quad 3.
    size_t quadsSoFar = uiVertices.size() / 4;
    if (!batches.empty() && batches.back().texture == 0) batches.back().texture = tex;
    if (batches.empty() || (tex != 0 && batches.back().texture != tex)) {
      if (!batches.empty()) batches.back().quads = quadsSoFar - batches.back().firstQuad;
      batches.push_back({tex, quadsSoFar, 0});
    }
  };
  // Opens a batch at quad 0 even if no image follows, so the last batch can be closed below
  // without a check.
  useTexture(0);

  for (const UiDrawCommand& d : ui) {
    const bool isText = d.kind == UiDrawKind::Text;
    if (d.color.a <= 0 && d.shadow.a <= 0 && (!isText || d.outline.a <= 0)) continue;
    // Text may have an empty box, since its quads come from the layout. Other kinds need a
    // positive size because the texture coordinates divide by it.
    if (isText ? (d.w < 0 || d.h < 0) : (d.w <= 0 || d.h <= 0)) continue;
    const float hw = d.w * 0.5f, hh = d.h * 0.5f;
    const float angle = d.rotationDegrees * Deg2Rad;
    const float noClip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
    const float clipBox[4] = {d.clipX, d.clipY, d.clipX + d.clipW, d.clipY + d.clipH};
    if (d.hasClip && (d.clipW <= 0 || d.clipH <= 0)) continue;
    QuadWriter q{uiVertices,      d.x + hw,        d.y + hh,
                 std::cos(angle), std::sin(angle), d.hasClip ? clipBox : noClip};
    // A 100 by 20 box with radius 30 gets 10. The size test above keeps the upper limit from
    // falling below 0, which std::clamp requires.
    const float radius = std::clamp(d.cornerRadius, 0.0f, std::min(hw, hh));
    const float fill = std::clamp(d.fillAmount, 0.0f, 1.0f);

    if (isText) {
      // The font check comes last, so the atlas texture is created only once there is text to
      // draw.
      if (d.text.empty() || d.fontSize <= 0 || !EnsureFont()) continue;
      glyphs.clear();
      lineWidths.clear();
      glyphLine.clear();
      Vec2 block = atlas.Layout(d.text, d.fontSize, d.bold, &glyphs, &lineWidths, &glyphLine);
      // Pixel-aligned pen positions keep upright text crisp.
      float top = hh - (d.h - block.y) * 0.5f;
      // Rounding happens in screen space and is then taken back to local: centre 50.5 and top 9.3
      // give 60 on screen, so top becomes 9.5.
      if (d.rotationDegrees == 0) top = std::round(q.cy + top) - q.cy;
      const float pxPerTexel = d.fontSize / FontAtlas::BakeEm;
      const float outlineWidth = d.outline.a > 0 ? std::max(d.outlineWidth, 0.0f) : 0.0f;
      const float params[4] = {0, TextMode, 1, 0};
      const float params2[4] = {pxPerTexel, outlineWidth, 0, 0};
      auto emit = [&](float dx, float dy, Color color, Color outline) {
        for (size_t g = 0; g < glyphs.size(); ++g) {
          float lineW = lineWidths[static_cast<size_t>(glyphLine[g])];
          float left = d.align == 0 ? -hw : d.align == 2 ? hw - lineW : -lineW * 0.5f;
          if (d.rotationDegrees == 0) left = std::round(q.cx + left) - q.cx;
          const PlacedGlyph& p = glyphs[g];
          q.Quad(left + p.x0 + dx, top + p.y0 + dy, left + p.x1 + dx, top + p.y1 + dy, p.u0, p.v0, p.u1, p.v1,
                 color, outline, 0, 0, params, params2);
        }
      };
      if (d.shadow.a > 0) {
        Color s = d.shadow;
        // The shadow's outline takes the shadow colour, so outlined text casts a shadow of its
        // full, widened shape.
        emit(d.shadowOffset.x, d.shadowOffset.y, s, Color{s.r, s.g, s.b, outlineWidth > 0 ? s.a : 0});
      }
      emit(0, 0, d.color, d.outline);
      continue;
    }

    if (fill <= 0) continue;
    // With no texture found, tex stays null and the image is drawn as a plain rect in its colour.
    const GpuTexture* tex = d.kind == UiDrawKind::Image && d.textureId ? FindTexture(d.textureId) : nullptr;
    if (d.shadow.a > 0) {
      // The shadow's fill follows the element's, so a half-filled bar casts a half-length shadow.
      const float blur = std::max(d.shadowBlur, 0.5f);
      const float params[4] = {radius, ShadowMode, fill, static_cast<float>(d.fillMethod)};
      const float params2[4] = {blur, 0, 0, 0};
      QuadWriter s{uiVertices, q.cx + d.shadowOffset.x, q.cy + d.shadowOffset.y, q.cosA, q.sinA, q.clip};
      // The quad grows by twice the blur on each side, but the shape keeps hw and hh: 100 by 20
      // with blur 4 gives a quad of 116 by 36.
      s.Quad(-hw - 2 * blur, -hh - 2 * blur, hw + 2 * blur, hh + 2 * blur, 0, 0, 0, 0, d.shadow, d.shadow, hw,
             hh, params, params2);
    }
    // Must come after the shadow quad and before the body quad, as a new batch starts at the
    // current quad count.
    if (tex) useTexture(tex->name);
    const float params[4] = {radius, tex ? static_cast<float>(ImageMode) : static_cast<float>(RectMode), fill,
                             static_cast<float>(d.fillMethod)};
    const float params2[4] = {0, 0, tex && tex->premultiplied ? 1.0f : 0.0f, 0};
    // One pixel of margin so the antialiased edge is not clipped by the quad.
    const float m = 1.0f;
    // Extends the mapping past the box so the margin does not stretch the image: at width 100 and
    // a range of 0 to 1, the left edge gets -0.01.
    auto u = [&](float lx) { return d.uvMin.x + (lx + hw) / d.w * (d.uvMax.x - d.uvMin.x); };
    auto v = [&](float ly) { return d.uvMin.y + (hh - ly) / d.h * (d.uvMax.y - d.uvMin.y); };
    q.Quad(-hw - m, -hh - m, hw + m, hh + m, u(-hw - m), v(-hh - m), u(hw + m), v(hh + m), d.color, d.color,
           hw, hh, params, params2);
  }
  const size_t quads = uiVertices.size() / 4;
  uiQuadTexture.clear();
  uiQuadCover.clear();
  if (quads == 0) {
    batches.clear();
    return;
  }
  batches.back().quads = quads - batches.back().firstQuad;
  for (const UiBatch& b : batches)
    uiQuadTexture.insert(uiQuadTexture.end(), b.quads, b.texture ? b.texture : whiteTexture);
  const int width = targets.width, height = targets.height;
  for (size_t k = 0; k < quads; ++k) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t v = k * 4; v < k * 4 + 4; ++v) {
      x0 = std::min(x0, uiVertices[v].x), x1 = std::max(x1, uiVertices[v].x);
      y0 = std::min(y0, uiVertices[v].y), y1 = std::max(y1, uiVertices[v].y);
    }
    // A pixel of margin round the rasterised corners; clamped first, so that a quad far off the frame
    // cannot overflow.
    auto low = [](float v, int size) {
      // An edge at 10.4 gives 9 here, and one at 20.2 gives 22 in the upper counterpart, whose
      // bound is exclusive.
      return std::max(static_cast<int>(std::floor(std::clamp(v, -2.0f, static_cast<float>(size) + 2))) - 1,
                      0);
    };
    auto high = [](float v, int size) {
      return std::min(static_cast<int>(std::ceil(std::clamp(v, -2.0f, static_cast<float>(size) + 2))) + 1,
                      size);
    };
    // If the corners are NaN, the comparisons leave the start values in place, and the quad counts
    // as covering the whole frame.
    uiQuadCover.push_back(x1 >= x0 && y1 >= y0
                              ? PixelRect{low(x0, width), low(y0, height), high(x1, width), high(y1, height)}
                              : PixelRect{0, 0, width, height});
  }
}

void Renderer::Impl::DrawUi(int width, int height, const PixelRect* only) {
  const std::vector<UiBatch>& batches = uiBatches;
  const size_t quads = uiVertices.size() / 4;
  if (quads == 0) return;
  glBindVertexArray(uiVao);
  // Indices depend only on the quad count, so the buffer is refilled only when outgrown, with room
  // to spare: 300 quads make space for 600. The vertex array is bound first because it holds the
  // element buffer binding.
  if (!uiUploaded && quads > uiIndexQuads) {
    uiIndexQuads = std::max<size_t>(256, quads * 2);
    std::vector<uint32_t> indices;
    indices.reserve(uiIndexQuads * 6);
    for (uint32_t k = 0; k < uiIndexQuads; ++k)
      indices.insert(indices.end(), {4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  if (!uiUploaded) {
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                 uiVertices.data(), GL_STREAM_DRAW);
    uiUploaded = true;
  }

  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fontTexture ? fontTexture : whiteTexture);
  // Unit 0 must be active again here, since the batch loop binds its images without choosing a
  // unit.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // The source factor of one means the shader's output colour has to be multiplied by its alpha
  // already.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The shader variant a quad needs: its mode, and whether its shape is filled only in part.
  auto variantOf = [&](size_t quad) {
    // The first vertex speaks for the quad, as Quad writes the same params to all four.
    const UiVertex& v = uiVertices[quad * 4];
    const int mode = static_cast<int>(v.params[1] + 0.5f);
    // A half-filled image gives 1 + 4 = 5. Variants stay within 0 to 7, which the array of flags
    // below relies on.
    return mode + (mode != TextMode && v.params[2] < 1 ? 4 : 0);
  };
  bool set[8] = {};
  GLuint program = 0;
  auto use = [&](int variant) {
    const UiProgram& p = Ui(variant);
    if (p.program == program) return p.program != 0;
    program = p.program;
    glUseProgram(program);
    // Uniforms stay with their program, so once per call is enough, yet each call sets them anew
    // because the size may differ.
    if (program && !set[variant]) {
      set[variant] = true;
      glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
      glUniform1i(p.image, 0);
      glUniform1i(p.font, 1);
    }
    return program != 0;
  };
  // Runs of quads of one variant, drawn in order.
  auto draw = [&](size_t first, size_t count) {
    for (size_t k = first, end = first + count; k < end;) {
      const int variant = variantOf(k);
      size_t run = k + 1;
      while (run < end && variantOf(run) == variant) ++run;
      // A variant without a program loses its run, but the loop still moves on to the next one.
      if (use(variant)) {
        // The offset is in bytes: a run starting at quad 10 begins at 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((run - k) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(k * 6 * sizeof(uint32_t)));
        ++drawCalls;
      }
      k = run;
    }
  };
  if (only) {
    // The overlap test drops only whole quads; the scissor cuts those that reach across the box's
    // edge.
    glEnable(GL_SCISSOR_TEST);
    glScissor(only->x0, only->y0, only->x1 - only->x0, only->y1 - only->y0);
  }
  for (const UiBatch& b : batches) {
    if (!b.quads) continue;
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture);
    if (!only) {
      draw(b.firstQuad, b.quads);
      continue;
    }
    // Runs of the batch's quads that reach into the box.
    for (size_t k = b.firstQuad, end = b.firstQuad + b.quads; k < end;) {
      if (!uiQuadCover[k].Overlaps(*only)) {
        ++k;
        continue;
      }
      // Quad k has just passed the test, so the run holds at least one quad and the loop advances.
      size_t run = k;
      while (run < end && uiQuadCover[run].Overlaps(*only)) ++run;
      draw(k, run - k);
      k = run;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace Ostrel::Engine
