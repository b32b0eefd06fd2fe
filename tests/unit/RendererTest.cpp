// Offscreen renderer: camera mapping, face culling, instancing, shadows, UI fills and text, read-back and PNG
// output.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "CiEnvironment.h"
#include "engine/Runtime.h"
#include "engine/render/Renderer.h"

namespace Ostrel::Engine {
namespace {

// Frame size in pixels, giving an aspect of 0.6. The fixed coordinates in the tests depend on it,
// such as the 64 px square that spans x 16 to 80 around the centre column 48.
constexpr int W = 96, H = 160;

// Channels from 0 to 255 held as int, so that sums and products such as s.r * 10 in the tests do
// not wrap as bytes would.
struct Rgb {
  int r, g, b, a;
};

// A box of half-size h whose six faces have their own colours: -x, +x, -y, +y, -z, +z.
MeshData FacedBox(float h, const Color (&faces)[6]) {
  // The outward normal and the two directions that span the face.
  struct Face {
    Vec3 n, u, v;
  };
  // u x v == n for each face, so (b - a) x (c - a) points outwards.
  const Face f[6] = {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                     {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                     {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  MeshData m;
  m.name = "box";
  for (int i = 0; i < 6; ++i) {
    // Each face gets four vertices of its own, because corners shared between faces could not
    // carry three colours and normals. Face 2 therefore starts at vertex 8, and a box has 24
    // vertices.
    auto base = static_cast<uint32_t>(m.vertices.size());
    // The corners run round the face from u towards v. For the +y face the first three are (-1, 1,
    // -1), (-1, 1, 1) and (1, 1, 1); the cross product of the edges from the first is (0, 4, 0),
    // pointing out of the box. Another order would turn the triangles inwards and have them
    // culled.
    for (Vec2 s : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
      m.vertices.push_back({(f[i].n + f[i].u * s.x + f[i].v * s.y) * h, f[i].n, faces[i]});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

MeshData PlainBox(float h, Color c) {
  const Color faces[6] = {c, c, c, c, c, c};
  return FacedBox(h, faces);
}

// Where the camera convention puts a world point: pixel x from the left, y from the bottom.
Vec2 Project(const CameraDesc& cam, Vec3 world, float aspect) {
  // The inverse rotation takes the point into the camera's own axes, where z is the depth ahead of
  // it.
  Vec3 l = cam.rotation.Inverse() * (world - cam.position);
  float nx, ny;
  if (cam.orthographic) {
    // Half the view's width is its half height times the aspect. With a half height of 5 and an
    // aspect of 0.6 it is 3, so x = 1.5 gives nx = 0.5 and lands on pixel 72 of 96.
    nx = l.x / (cam.orthoHalfHeight * aspect);
    ny = l.y / cam.orthoHalfHeight;
  } else {
    float t = std::tan(cam.fovYDegrees * Deg2Rad * 0.5f);
    // In perspective the visible half height grows with depth, so both axes are divided by depth
    // times the tangent of half the vertical angle. A point at depth zero or behind the camera has
    // no meaningful result.
    nx = l.x / (l.z * t * aspect);
    ny = l.y / (l.z * t);
  }
  return {(nx + 1) * 0.5f * W, (ny + 1) * 0.5f * H};
}

// Tests fill in the frame, call Draw and sample with At. The first At after a Draw reads the whole
// picture back and later ones reuse it, so a test that renders without Draw would sample an old
// picture.
class RendererTest : public ::testing::Test {
 protected:
  // A 64 px red rect with its lower left corner at (16, 40).
  static UiDrawCommand RedSquare() {
    UiDrawCommand d;
    d.kind = UiDrawKind::Rect;
    d.x = 16;
    d.y = 40;
    d.w = 64;
    d.h = 64;
    d.color = {1, 0, 0, 1};
    return d;
  }
  void SetUp() override {
    std::string error;
    renderer = Renderer::CreateOffscreen(W, H, rt.Fonts(), error);
    if (!renderer) TRIVANE_NEEDS("no offscreen OpenGL ES 3 here: " + error);
    frame.clearColor = {0, 0, 0, 1};
    // Light and ambient are half each: a face turned away from the light still gets the ambient
    // half, which keeps its colour recognisable from any side.
    frame.lightColor = {0.5f, 0.5f, 0.5f, 1};
    frame.ambientColor = {0.5f, 0.5f, 0.5f, 1};
    // Shadows are off unless a test turns them on, so they cannot darken a sampled pixel by
    // accident.
    frame.shadowStrength = 0;
  }

  // Pixel at (x, y) with y from the bottom, from the last frame.
  Rgb At(float x, float y) {
    if (pixels.rgba.empty()) {
      EXPECT_TRUE(renderer->ReadPixels(pixels));
    }
    int px = std::clamp(static_cast<int>(x), 0, W - 1);
    // The picture is stored top row first while the tests count y upwards, so y = 0 is row 159.
    // Points off the frame are clamped to its nearest edge pixel.
    int row = std::clamp(H - 1 - static_cast<int>(y), 0, H - 1);
    const uint8_t* p = &pixels.rgba[(static_cast<size_t>(row) * W + static_cast<size_t>(px)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Draw() {
    // Emptying the saved picture is what makes the next At read the new frame.
    pixels = {};
    renderer->Render(frame);
  }
  static bool IsClear(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }
  // Judged by ratio as well as brightness, so a shaded red passes while white or grey of any
  // brightness fails.
  static bool Reddish(Rgb c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; }

  // Declared before the renderer so that it is destroyed after it, since the renderer is created
  // with its fonts.
  Runtime rt{1};  // whose glyph atlas draws the text
  std::unique_ptr<Renderer> renderer;
  FrameDesc frame;
  ImageData pixels;
};

TEST_F(RendererTest, ObjectsAppearWhereTheCameraConventionMapsThem) {
  MeshId box = renderer->UploadMesh(PlainBox(0.25f, Color(1, 0, 0)));
  ASSERT_NE(box, 0u);
  struct Case {
    const char* name;
    Vec3 position;
    Vec3 euler;
    bool orthographic;
  };
  const Case cases[] = {{"straight ahead", {0, 0, -10}, {0, 0, 0}, true},
                        {"tilted down", {0, 12, -9}, {52, 0, 0}, true},
                        {"turned and rolled", {-6, 5, -7}, {30, 40, 15}, true},
                        {"perspective", {1, 6, -8}, {35, -10, 0}, false}};
  // Off centre by a different amount on each axis, so that swapped or negated axes move the box to
  // another pixel.
  const Vec3 target{1.7f, 0.8f, 2.2f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.camera.position = c.position;
    frame.camera.rotation = Quat::Euler(c.euler);
    frame.camera.orthographic = c.orthographic;
    frame.camera.orthoHalfHeight = 5;
    frame.instances = {{box, Mat4::TRS(target, Quat::Identity(), {1, 1, 1})}};
    Draw();
    Vec2 p = Project(frame.camera, target, static_cast<float>(W) / H);
    // A condition on the case, not on the renderer: too close to the border, At would clamp and
    // sample a pixel that is not the projected point.
    ASSERT_TRUE(p.x > 4 && p.x < W - 4 && p.y > 4 && p.y < H - 4) << "case projects off screen";
    EXPECT_TRUE(Reddish(At(p.x, p.y))) << "box missing at " << p.x << "," << p.y;
    // The point mirrored through the screen centre must stay empty, which catches flipped axes.
    EXPECT_TRUE(IsClear(At(W - p.x, H - p.y)));
  }
}

TEST_F(RendererTest, ClosedBoxShowsTheFaceTowardsTheCameraFromEverySide) {
  // No two faces have the same set of channels switched on, so knowing for each channel whether it
  // is bright is enough to tell which face is seen.
  const Color faces[6] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1),
                          Color(1, 1, 0), Color(0, 1, 1), Color(1, 0, 1)};
  MeshId box = renderer->UploadMesh(FacedBox(1, faces));
  ASSERT_NE(box, 0u);
  struct Case {
    const char* name;
    Vec3 euler;
    int face;
    Vec3 scale;
  };
  // Each camera looks at the box centre from outside, along the given rotation's forward axis.
  const Case cases[] = {{"from the front (-z)", {0, 0, 0}, 4, {1, 1, 1}},
                        {"from behind (+z)", {0, 180, 0}, 5, {1, 1, 1}},
                        {"from the left (-x)", {0, 90, 0}, 0, {1, 1, 1}},
                        {"from the right (+x)", {0, -90, 0}, 1, {1, 1, 1}},
                        {"from above (+y)", {90, 0, 0}, 3, {1, 1, 1}},
                        {"from below (-y)", {-90, 0, 0}, 2, {1, 1, 1}},
                        {"mirrored model, from the front", {0, 0, 0}, 4, {-1, 1, 1}}};
  // No directed light and full ambient, so a face has the same brightness from every side and a
  // threshold of 60 separates on from off.
  frame.lightColor = {0, 0, 0, 1};
  frame.ambientColor = {1, 1, 1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.camera.rotation = Quat::Euler(c.euler);
    // Steps back 10 units along the camera's own forward axis, so that it faces the origin under
    // any rotation. Turned by 180 degrees about y it stands at z = +10 and looks towards -z.
    frame.camera.position = frame.camera.rotation * Vec3{0, 0, -10};
    frame.camera.orthoHalfHeight = 3;
    // A negative scale reverses the winding of the triangles. Culling has to allow for that, or
    // the mirrored box would show the inside of its far face instead of the front.
    frame.instances = {{box, Mat4::TRS({}, Quat::Identity(), c.scale)}};
    Draw();
    Rgb px = At(W / 2.0f, H / 2.0f);
    const Color& want = faces[c.face];
    EXPECT_EQ(px.r > 60, want.r > 0) << px.r << "," << px.g << "," << px.b;
    EXPECT_EQ(px.g > 60, want.g > 0) << px.r << "," << px.g << "," << px.b;
    EXPECT_EQ(px.b > 60, want.b > 0) << px.r << "," << px.g << "," << px.b;
  }
}

TEST_F(RendererTest, DrawCallsGrowWithDistinctMeshesNotInstances) {
  MeshId a = renderer->UploadMesh(PlainBox(0.1f, Color(1, 0, 0)));
  MeshId b = renderer->UploadMesh(PlainBox(0.1f, Color(0, 1, 0)));
  // Shadows and a floor are part of the frame, so calls spent on the shadow pass are counted as
  // well.
  frame.shadowStrength = 0.8f;
  frame.camera.position = {0, 10, -10};
  frame.camera.rotation = Quat::Euler({45, 0, 0});
  frame.floors = {{{0, 0, 0}, {10, 10}, 0, 1}};
  // Draws count boxes and returns the draw calls. With meshes = 1 the remainder is zero for each
  // box and all use mesh a; with 2 they alternate between a and b. Boxes stand in rows of ten, 0.5
  // apart and 0.2 wide, so they do not overlap.
  auto callsWith = [&](int count, int meshes) {
    frame.instances.clear();
    for (int i = 0; i < count; ++i)
      frame.instances.push_back(
          {i % meshes ? b : a,
           Mat4::TRS({(i % 10) * 0.5f - 2.5f, 0.1f, (i / 10) * 0.5f - 2.5f}, {}, {1, 1, 1})});
    Draw();
    return renderer->DrawCallsLastFrame();
  };
  int one = callsWith(1, 1);
  EXPECT_GT(one, 0);
  // A hundred instances of one mesh must cost what a single one does.
  EXPECT_EQ(callsWith(100, 1), one);
  int two = callsWith(100, 2);
  EXPECT_GT(two, one);
  // Two boxes of two meshes cost the same as a hundred of two, which rules out a share of the cost
  // that grows with the count.
  EXPECT_EQ(callsWith(2, 2), two);
}

TEST_F(RendererTest, RaisedBoxShadowsTheFloorAlongTheLight) {
  MeshId box = renderer->UploadMesh(PlainBox(0.5f, Color(1, 1, 1)));
  frame.camera.position = {0, 20, 0};
  frame.camera.rotation = Quat::Euler({90, 0, 0});  // looking straight down, screen up = world +z
  frame.camera.orthoHalfHeight = 5;
  frame.lightDirection = Vec3{1, -1, 0};  // the shadow falls 2 units along +x from a box 2 units up
  frame.lightColor = {0.8f, 0.8f, 0.8f, 1};
  frame.ambientColor = {0.3f, 0.3f, 0.3f, 1};
  frame.shadowStrength = 1;
  frame.floors = {{{0, 0, 0}, {12, 20}, 0, 1}};
  frame.instances = {{box, Mat4::TRS({0, 2, 0}, {}, {1, 1, 1})}};
  Draw();
  float aspect = static_cast<float>(W) / H;
  // The light leans equally along x and down, so the box at height 2 shades the floor around x =
  // 2. The point at x = -2 is equally far from the box on the other side and gives the lit
  // brightness to compare with.
  Vec2 shadowed = Project(frame.camera, {2, 0, 0}, aspect), lit = Project(frame.camera, {-2, 0, 0}, aspect);
  Rgb s = At(shadowed.x, shadowed.y), l = At(lit.x, lit.y);
  // The shadowed floor must be below 70 per cent of the lit one, written in whole numbers: with
  // 200 lit, the shadow must be under 140.
  EXPECT_LT(s.r * 10, l.r * 7) << "shadowed " << s.r << " lit " << l.r;

  // Drawn again unchanged, the shadow map is reused and the shadow stays; moved, the shadow follows the box.
  int calls = renderer->DrawCallsLastFrame();
  Draw();
  // Fewer calls than for the same frame before, since the pass that fills the shadow map is left
  // out.
  EXPECT_LT(renderer->DrawCallsLastFrame(), calls);
  EXPECT_LT(At(shadowed.x, shadowed.y).r * 10, l.r * 7);
  // From x = -4 the shadow falls around x = -2, the point that was lit before. The view reaches 3
  // units to each side, so the box itself is out of the picture and the darkening can come only
  // from its shadow, which must be kept for objects that the camera does not see.
  frame.instances[0].model = Mat4::TRS({-4, 2, 0}, {}, {1, 1, 1});
  Draw();
  EXPECT_NEAR(At(shadowed.x, shadowed.y).r, l.r, 8);
  EXPECT_LT(At(lit.x, lit.y).r * 10, l.r * 7);

  frame.shadowStrength = 0;
  // The box is back where it shaded this point, so the brightness now depends on the strength
  // alone; zero must give the fully lit floor.
  frame.instances[0].model = Mat4::TRS({0, 2, 0}, {}, {1, 1, 1});
  Draw();
  Rgb unshadowed = At(shadowed.x, shadowed.y);
  EXPECT_NEAR(unshadowed.r, l.r, 8);
}

// Made again in its context (as after a lost one): the old ids draw nothing, and the same scene uploaded anew
// draws the same picture, shadow, text and image included.
TEST_F(RendererTest, RebuiltItDrawsTheSamePictureFromNewUploadsAndForgetsTheOldIds) {
  // Builds the whole frame from the two ids, so that the frames before and after the rebuild
  // differ in nothing else.
  auto scene = [&](MeshId box, TextureId image) {
    frame.camera.position = {0, 20, 0};
    frame.camera.rotation = Quat::Euler({90, 0, 0});
    frame.camera.orthoHalfHeight = 5;
    frame.lightDirection = Vec3{1, -1, 0};
    frame.shadowStrength = 1;
    frame.floors = {{{0, 0, 0}, {12, 20}, 0, 1}};
    frame.instances = {{box, Mat4::TRS({0, 2, 0}, {}, {1, 1, 1})}};
    UiDrawCommand text;
    text.kind = UiDrawKind::Text;
    text.x = 4, text.y = 4, text.w = 88, text.h = 30;
    text.text = "Lv 3";
    text.fontSize = 22;
    UiDrawCommand picture = RedSquare();
    picture.kind = UiDrawKind::Image;
    picture.textureId = image;
    picture.w = picture.h = 24;
    frame.ui = {text, picture};
  };
  ImageData checker;
  checker.width = checker.height = 2;
  checker.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const MeshData boxData = PlainBox(0.5f, Color(1, 1, 1));
  const MeshId box = renderer->UploadMesh(boxData);
  const TextureId image = renderer->UploadTexture(checker, false, false);
  scene(box, image);
  Draw();
  ImageData before;
  ASSERT_TRUE(renderer->ReadPixels(before));

  std::string error;
  ASSERT_TRUE(renderer->Rebuild(error)) << error;
  EXPECT_EQ(renderer->Width(), W);
  EXPECT_EQ(renderer->Height(), H);
  // The frame still holds the ids from before the rebuild. The text needs no uploaded id, so the
  // check is that the picture differs, not that it is empty.
  Draw();
  ImageData stale;
  ASSERT_TRUE(renderer->ReadPixels(stale));
  EXPECT_NE(stale.rgba, before.rgba) << "the ids from before the rebuild still draw";
  const MeshId box2 = renderer->UploadMesh(boxData);
  const TextureId image2 = renderer->UploadTexture(checker, false, false);
  // New uploads must not be given the old numbers, or an id kept from before would quietly show a
  // different mesh or image.
  EXPECT_NE(box2, box);
  EXPECT_NE(image2, image);
  scene(box2, image2);
  Draw();
  ImageData after;
  ASSERT_TRUE(renderer->ReadPixels(after));
  // Byte for byte: the rebuild must bring back the same settings, not merely a similar picture.
  EXPECT_EQ(after.rgba, before.rgba);
}

TEST_F(RendererTest, UiFillsCoverTheRightPartOfTheBox) {
  struct Case {
    const char* name;
    int method;
    float amount;
    Vec2 inside, outside;  // fractions of the box
  };
  // Each case samples one point in the filled part and one outside it. Horizontal at 0.5 fills x
  // 16 to 48, so pixel 32 is red and pixel 64 clear. Radial at 0.25 covers the upper right
  // quarter; at 0.7 it sweeps 252 degrees clockwise from the top, past the lower left point at 225
  // but short of the upper left one at 315. The full rect is sampled 0.2 widths to its left, where
  // nothing may spill.
  const Case cases[] = {{"horizontal", 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
                        {"vertical", 1, 0.3f, {0.5f, 0.15f}, {0.5f, 0.6f}},
                        {"radial from the top, clockwise", 2, 0.25f, {0.7f, 0.7f}, {0.3f, 0.7f}},
                        {"radial past half", 2, 0.7f, {0.3f, 0.3f}, {0.3f, 0.7f}},
                        {"full", 0, 1.0f, {0.95f, 0.95f}, {-0.2f, 0.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDrawCommand d = RedSquare();
    d.fillMethod = c.method;
    d.fillAmount = c.amount;
    frame.ui = {d};
    Draw();
    EXPECT_TRUE(Reddish(At(d.x + c.inside.x * d.w, d.y + c.inside.y * d.h)));
    EXPECT_TRUE(IsClear(At(d.x + c.outside.x * d.w, d.y + c.outside.y * d.h)));
  }
}

// Plain, part-filled and shadowed shapes are drawn by different shaders; painting order must hold across
// them.
TEST_F(RendererTest, UiShapesOfDifferentShadersKeepTheirOrder) {
  // Across the 64 px square from x = 16, the top rect covers 16 to 32, its shadow 40 to 56 and the
  // green bar 16 to 48. The samples at 24, 36, 44 and 72 thus meet the top rect, the bar between
  // rect and shadow, the shadow over the bar, and the first rect where the bar is unfilled.
  // Sorting the draws by shader would change at least one of them.
  UiDrawCommand under = RedSquare();
  UiDrawCommand half = RedSquare();
  half.color = {0, 1, 0, 1};
  half.fillAmount = 0.5f;  // the left half
  UiDrawCommand top = RedSquare();
  top.w = 16;  // over the bar's left end, its shadow over the bar's middle
  top.shadow = {0, 0, 1, 1};
  top.shadowOffset = {24, 0};
  top.shadowBlur = 1;
  frame.ui = {under, half, top};
  Draw();
  const float y = under.y + under.h * 0.5f;
  EXPECT_TRUE(Reddish(At(under.x + 8, y))) << "the last rect goes over the bar";
  const Rgb bar = At(under.x + 20, y);
  EXPECT_TRUE(bar.g > 150 && bar.r < 60) << "the bar goes over the first rect";
  const Rgb shadow = At(under.x + 28, y);
  EXPECT_TRUE(shadow.b > 150 && shadow.g < 60) << "the shadow goes over the bar";
  EXPECT_TRUE(Reddish(At(under.x + 56, y))) << "the bar's unfilled half shows the rect below";
}

TEST_F(RendererTest, ClipBoxHidesWhatFallsOutsideIt) {
  UiDrawCommand d = RedSquare();
  d.hasClip = true;
  d.clipX = 0;
  // The rect spans y 40 to 104, so the samples at 90 and 60 lie on either side of this edge. The
  // clip box reaches beyond the top of the frame, which must do no harm.
  d.clipY = 72;  // only the top half of the rect
  d.clipW = W;
  d.clipH = H;
  UiDrawCommand t = d;
  t.kind = UiDrawKind::Text;
  t.text = "8";
  t.fontSize = 32;
  t.bold = true;
  t.y = 0;
  t.h = 30;
  t.hasClip = false;
  frame.ui = {t};
  Draw();
  // Drawn unclipped first to prove that the sampled pixel is inked; without this, the later check
  // for an empty pixel would also pass with text that drew nothing there.
  ASSERT_TRUE(Reddish(At(48, 15))) << "the 8's waist is inked without a clip";
  t.hasClip = true;
  // Zero width is a real clip box that hides everything, not a sign for no clipping; hasClip alone
  // says whether there is one.
  t.clipW = 0;  // an empty clip box shows nothing
  frame.ui = {d, t};
  Draw();
  EXPECT_TRUE(Reddish(At(48, 90)));
  EXPECT_TRUE(IsClear(At(48, 60)));
  EXPECT_TRUE(IsClear(At(48, 15)));
}

TEST_F(RendererTest, ImagesShowTheirUvRectUpright) {
  // 2x2 image: top row red, green; bottom row blue, white.
  ImageData img;
  img.width = img.height = 2;
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  TextureId tex = renderer->UploadTexture(img, false, false);
  ASSERT_NE(tex, 0u);
  UiDrawCommand d;
  d.kind = UiDrawKind::Image;
  d.textureId = tex;
  d.x = 8;
  d.y = 8;
  d.w = 80;
  d.h = 80;
  frame.ui = {d};
  Draw();
  // The image covers 8 to 88 on both axes, so this point is in its upper left quarter, where the
  // first texel of the stored picture must appear.
  EXPECT_TRUE(Reddish(At(20, 76)));  // top left
  Rgb bottomLeft = At(20, 20);
  EXPECT_GT(bottomLeft.b, 200);
  EXPECT_LT(bottomLeft.r, 50);
  // Only the top-right texel.
  frame.ui[0].uvMin = {0.5f, 0};
  frame.ui[0].uvMax = {1, 0.5f};
  Draw();
  Rgb c = At(48, 48);  // the centre of the image samples the middle of that texel
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.r + c.b, 40);
}

TEST_F(RendererTest, TextDrawsInsideItsBoxAndMeasuresConsistently) {
  UiDrawCommand t;
  t.kind = UiDrawKind::Text;
  t.text = "01:00";
  t.fontSize = 20;
  t.bold = true;
  t.x = 10;
  t.y = 60;
  t.w = 76;
  t.h = 40;
  t.color = {1, 1, 1, 1};
  frame.ui = {t};
  Draw();
  int inside = 0, outside = 0;
  // Started at the opposite ends, so the first inked pixel sets both.
  float minX = W, maxX = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Visits every pixel of the frame, so a glyph that spills out of the box anywhere is
      // counted. At reads the picture back once and serves the rest from memory.
      if (IsClear(At(static_cast<float>(x), static_cast<float>(y)))) continue;
      bool in = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
      (in ? inside : outside)++;
      minX = std::min(minX, static_cast<float>(x));
      maxX = std::max(maxX, static_cast<float>(x));
    }
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
  Vec2 size = renderer->MeasureText(t.text, t.fontSize, true);
  // Centred: the inked span is about the measured width and sits in the middle of the box.
  EXPECT_NEAR(maxX - minX, size.x, 5);
  EXPECT_NEAR((minX + maxX) * 0.5f, t.x + t.w * 0.5f, 3);

  Vec2 one = renderer->MeasureText("Level 1", 32, true);
  // Doubling the font size must double the width, so a layout worked out at one size holds at
  // another.
  EXPECT_NEAR(renderer->MeasureText("Level 1", 64, true).x, 2 * one.x, 0.5f);
  EXPECT_GT(one.x, renderer->MeasureText("Level 1", 32, false).x);
  EXPECT_GT(one.y, 32);
  // A line break adds a second line of about the same height; the tolerance leaves room for
  // spacing that differs between one line and two.
  EXPECT_NEAR(renderer->MeasureText("a\nb", 32, true).y, 2 * renderer->MeasureText("a", 32, true).y, 12);
  EXPECT_EQ(renderer->MeasureText("", 32, true).x, 0);
}

TEST_F(RendererTest, ReadPixelsReturnsTheTopRowFirstAndSavePngWritesIt) {
  ImageData none;
  // Nothing has been rendered yet, so there is no picture to read and the call must report
  // failure.
  EXPECT_FALSE(renderer->ReadPixels(none));
  UiDrawCommand band;
  band.kind = UiDrawKind::Rect;
  band.x = 0;
  band.y = H - 10;  // y from the bottom: the top ten rows
  band.w = W;
  band.h = 10;
  band.color = {1, 0, 0, 1};
  frame.ui = {band};
  Draw();
  ImageData img;
  ASSERT_TRUE(renderer->ReadPixels(img));
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);
  EXPECT_EQ(img.rgba[0], 255);
  // The first byte of the last row is the red of the bottom left pixel. If the rows came bottom
  // first, this would be 255 and the first byte of the picture 0.
  EXPECT_EQ(img.rgba[(static_cast<size_t>(H - 1) * W) * 4], 0);

  std::string path = ::testing::TempDir() + "renderer_test.png", error;
  ASSERT_TRUE(renderer->SavePng(path, error)) << error;
  std::ifstream in(path, std::ios::binary);
  // Enough for the 8 byte signature, the length and type of the first chunk, and the width and
  // height at bytes 16 and 20.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, head));
  // PNG stores numbers with the highest byte first: a width of 96 is 0, 0, 0, 96.
  auto be32 = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), W);
  EXPECT_EQ(be32(20), H);
  std::remove(path.c_str());
  // A file that cannot be written must give false and a message, not end the program.
  EXPECT_FALSE(renderer->SavePng("/nonexistent-dir/x.png", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(RendererTest, MalformedAssetsAreRefusedAndUnknownIdsDrawNothing) {
  MeshData bad = PlainBox(1, Color(1, 0, 0));
  // Index 999 points past the 24 vertices of the box; passed on to the driver, it would read
  // beyond the vertex buffer.
  bad.indices.back() = 999;
  EXPECT_EQ(renderer->UploadMesh(bad), 0u);
  EXPECT_EQ(renderer->UploadMesh(MeshData{}), 0u);
  ImageData short_;
  short_.width = short_.height = 4;
  // A 4 by 4 picture with four bytes a pixel needs 64 bytes, so the 10 here do not match its
  // stated size.
  short_.rgba.resize(10);
  EXPECT_EQ(renderer->UploadTexture(short_, false, false), 0u);

  // An id that was not handed out by this renderer must be skipped and the rest of the frame still
  // drawn.
  frame.instances = {{12345, Mat4{}}};
  UiDrawCommand img;
  img.kind = UiDrawKind::Image;
  img.textureId = 999;
  img.color = {0, 0, 0, 0};
  frame.ui = {img};
  Draw();
  EXPECT_TRUE(IsClear(At(W / 2.0f, H / 2.0f)));
}

TEST_F(RendererTest, IconAtlasHoldsEachMeshOnATransparentCell) {
  MeshId red = renderer->UploadMesh(PlainBox(1, Color(1, 0, 0)));
  MeshId green = renderer->UploadMesh(PlainBox(0.5f, Color(0, 1, 0)));
  std::vector<std::pair<Vec2, Vec2>> uv;
  // The first mesh is asked for twice: the result has one UV range for each entry of the request,
  // in the same order, not one for each distinct mesh.
  TextureId atlas = renderer->BuildIconAtlas({red, green, red}, 32, uv);
  ASSERT_NE(atlas, 0u);
  ASSERT_EQ(uv.size(), 3u);
  EXPECT_NE(uv[0].first, uv[1].first);
  for (const auto& [mn, mx] : uv) {
    // Each range must lie within the atlas and have some area, or the icon would sample a
    // neighbour or nothing at all.
    EXPECT_TRUE(mn.x >= 0 && mn.y >= 0 && mx.x <= 1 && mx.y <= 1 && mn.x < mx.x && mn.y < mx.y);
  }
  // Blue appears in neither mesh, so wherever the cell is transparent the background shows as pure
  // blue.
  frame.clearColor = {0, 0, 1, 1};
  UiDrawCommand d;
  d.kind = UiDrawKind::Image;
  d.textureId = atlas;
  d.x = 8;
  d.y = 40;
  d.w = 80;
  d.h = 80;
  d.uvMin = uv[1].first;
  d.uvMax = uv[1].second;
  frame.ui = {d};
  Draw();
  // The corner sample is 2 px inside the image's lower left corner, in the cell but beside the
  // box.
  Rgb centre = At(48, 80), corner = At(10, 42);
  EXPECT_GT(centre.g, 60);
  EXPECT_LT(centre.r, 40);
  EXPECT_LT(centre.b, 120);  // opaque: the blue clear colour does not show through
  EXPECT_EQ(corner.b, 255);
  EXPECT_LT(corner.r + corner.g, 10);
}

TEST_F(RendererTest, ParticlesAppearAtTheirProjectedPoint) {
  frame.camera.position = {0, 0, -10};
  frame.camera.orthoHalfHeight = 5;
  // The two lie diagonally opposite, at pixels (72, 48) and (24, 112), so a flipped axis would
  // move them away from their samples. Both are too small to reach the centre, which must stay
  // clear.
  frame.particles = {{{1.5f, -2, 0}, 0.8f, Color(1, 0.5f, 0, 1), true},
                     {{-1.5f, 2, 0}, 0.8f, Color(0, 1, 0, 1), false}};
  Draw();
  float aspect = static_cast<float>(W) / H;
  Vec2 a = Project(frame.camera, frame.particles[0].position, aspect);
  Vec2 b = Project(frame.camera, frame.particles[1].position, aspect);
  EXPECT_GT(At(a.x, a.y).r, 150);
  EXPECT_GT(At(b.x, b.y).g, 150);
  EXPECT_TRUE(IsClear(At(W / 2.0f, H / 2.0f)));
}

// A frame that keeps what did not change must show exactly what the same frame drawn whole shows, whatever
// changed since the last one, with edge smoothing, multisampling or neither, and with the scene drawn smaller
// than the frame (under a UI that stays where it is).
TEST(RendererReuseTest, AKeptFrameIsThePictureDrawnWholeAndRedrawsOnlyWhatChanged) {
  constexpr int Width = 256, Height = 320;
  std::string error;
  Runtime rt(1);
  auto kept = Renderer::CreateOffscreen(Width, Height, rt.Fonts(), error);
  auto whole = Renderer::CreateOffscreen(Width, Height, rt.Fonts(), error);
  if (!kept || !whole) TRIVANE_NEEDS("no offscreen OpenGL ES 3 here: " + error);
  // This renderer draws each frame in full and serves as the reference; the other one keeps what
  // it can. Both receive the same frames in the same order.
  whole->SetFrameReuse(false);

  FrameDesc f;
  f.camera.position = {0, 14, -10};
  f.camera.rotation = Quat::Euler({55, 0, 0});
  f.camera.orthoHalfHeight = 6;
  f.lightDirection = {0.5f, -1, -0.32f};
  f.shadowStrength = 0.8f;
  ImageData checker;
  checker.width = checker.height = 8;
  // Adding the row number shifts the pattern by one texel in each row, which makes a checkerboard
  // instead of stripes. A textured floor shows a part that was kept in the wrong place, where a
  // plain one would hide it.
  for (int i = 0; i < 64; ++i)
    for (uint8_t c : {uint8_t((i + i / 8) % 2 ? 230 : 140), uint8_t(180), uint8_t(120), uint8_t(255)})
      checker.rgba.push_back(c);
  UiDrawCommand clock;
  clock.kind = UiDrawKind::Text;
  clock.text = "00:57";
  clock.fontSize = 24;
  clock.bold = true;
  clock.x = 80, clock.y = 280, clock.w = 96, clock.h = 32;
  clock.outline = {0, 0, 0, 1};
  clock.outlineWidth = 2;
  UiDrawCommand button;
  button.x = 16, button.y = 16, button.w = 60, button.h = 40;
  button.color = {0.2f, 0.5f, 1, 1};
  button.cornerRadius = 12;
  button.shadow = {0, 0, 0, 0.5f};
  button.shadowOffset = {0, -4};
  button.shadowBlur = 10;
  // Starts as a copy of the button, so the bar has its rounded corners and shadow as well as its
  // own part fill.
  UiDrawCommand bar = button;
  bar.x = 120, bar.w = 120;
  bar.fillAmount = 0.7f;

  // The reference picture of the first step in plain quality. It is compared in the last round, so
  // the plain round has to come first.
  ImageData plainFirst;
  for (const int quality : {0, 1, 2, 3}) {
    SCOPED_TRACE(quality == 0   ? "plain"
                 : quality == 1 ? "edge smoothing"
                 : quality == 2 ? "multisampling"
                                : "the scene at three quarters");
    // Each round changes one setting from the plain one: four samples a pixel, edge smoothing, or
    // a scene of three quarters the size.
    for (Renderer* r : {kept.get(), whole.get()})
      r->SetQuality(quality == 2 ? 4 : 1, 1024, quality == 1, quality == 3 ? 3 : 4);
    MeshId box = kept->UploadMesh(PlainBox(0.5f, Color(0.9f, 0.3f, 0.2f)));
    MeshId box2 = whole->UploadMesh(PlainBox(0.5f, Color(0.9f, 0.3f, 0.2f)));
    // The same frame goes to both renderers and names meshes and textures by id, so the ids must
    // agree.
    ASSERT_EQ(box, box2) << "both renderers must name the mesh alike";
    TextureId floor = kept->UploadTexture(checker, true, true);
    ASSERT_EQ(floor, whole->UploadTexture(checker, true, true));
    // A fresh copy for each quality, since the steps below change it and every round has to start
    // from the same picture.
    FrameDesc frame = f;
    frame.floors = {{{0, 0, 0}, {14, 18}, floor, 4}};
    for (int i = 0; i < 6; ++i)
      frame.instances.push_back(
          {box, Mat4::TRS({-3.0f + 1.3f * i, 0.5f + 0.2f * (i % 3), -1.0f + 0.9f * (i % 2)},
                          Quat::Euler({0, 20.0f * i, 0}), {1, 1, 1})});
    frame.ui = {button, bar, clock};

    // One change to the frame and the share of the picture it may cause to be drawn again. The
    // changes add up: each works on the frame the steps before it left behind, so moving the
    // sparks needs the step that adds them, and a new step can alter what later indices refer to.
    struct Step {
      const char* what;
      std::function<void(FrameDesc&)> change;
      // A minimum above zero catches a change that was missed, a maximum below one catches a frame
      // drawn whole without need. 0 and 0 demand that nothing is redrawn, 1 and 1 that everything
      // is.
      float minShare, maxShare;  // of the picture drawn again
    };
    const Step steps[] = {
        {"the first frame", [](FrameDesc&) {}, 1, 1},
        {"nothing changed", [](FrameDesc&) {}, 0, 0},
        {"the clock ticks", [](FrameDesc& d) { d.ui[2].text = "00:56"; }, 0.01f, 0.2f},
        {"a button pulses", [](FrameDesc& d) { d.ui[0].w += 3, d.ui[0].h += 2; }, 0.01f, 0.2f},
        {"a bar drains", [](FrameDesc& d) { d.ui[1].fillAmount = 0.65f; }, 0.01f, 0.2f},
        {"a box is nudged, its shadow too",
         [](FrameDesc& d) {
           // This box stood at (-0.4, 0.9, -1), so it moves by a tenth or two and also loses its
           // turn. Both its old and its new place have to be drawn again, along with both shadows.
           d.instances[2].model = Mat4::TRS({-0.3f, 0.7f, -0.95f}, {}, {1, 1, 1});
         },
         0.01f, 0.5f},
        {"a box turns see-through", [](FrameDesc& d) { d.instances[4].tint.a = 0.5f; }, 0.01f, 0.5f},
        {"a box is added, no higher than the rest",
         [box](FrameDesc& d) {
           d.instances.push_back({box, Mat4::TRS({2, 0.5f, 2}, {}, {1, 1, 1})});
         },
         0.01f, 0.5f},
        {"the first box goes", [](FrameDesc& d) { d.instances.erase(d.instances.begin()); }, 0.01f, 1},
        {"sparks fly",
         [](FrameDesc& d) {
           d.particles = {{{1, 1, 0}, 0.6f, Color(1, 0.8f, 0.2f, 1), true}};
         },
         0.01f, 0.2f},
        {"they move and fade",
         [](FrameDesc& d) { d.particles[0].position.x += 0.3f, d.particles[0].color.a = 0.5f; }, 0.01f, 0.2f},
        {"an element is put in front of the rest",
         [](FrameDesc& d) {
           UiDrawCommand banner;
           banner.x = 0, banner.y = 200, banner.w = 256, banner.h = 20, banner.color = {1, 1, 1, 0.6f};
           // Put at the start of the list, the banner is painted before the other elements and
           // shifts each of them by one index. An element can then no longer be matched with its
           // old self by position alone, so up to a whole redraw is allowed.
           d.ui.insert(d.ui.begin(), banner);
         },
         0.01f, 1},
        {"the camera moves", [](FrameDesc& d) { d.camera.position.x += 0.1f; }, 1, 1},
        {"nothing changed again", [](FrameDesc&) {}, 0, 0},
    };
    ImageData a, b;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(frame);
      kept->Render(frame);
      whole->Render(frame);
      ASSERT_TRUE(kept->ReadPixels(a) && whole->ReadPixels(b));
      size_t differing = 0;
      // Compares four bytes at a time, so the failure message gives a number of pixels rather than
      // of channels.
      for (size_t i = 0; i < a.rgba.size(); i += 4)
        differing += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0 ? 1 : 0;
      EXPECT_EQ(differing, 0u) << "pixels differ from the whole frame";
      if (quality == 0 && plainFirst.rgba.empty()) plainFirst = b;
      if (quality == 3 && &step == &steps[0]) {
        // Inside the far corner of the opaque button (UI y runs up, picture rows down): the UI is drawn on
        // the frame's pixels, not the scene's.
        const size_t at = (size_t(Height - 1 - 50) * Width + 70) * 4;
        EXPECT_EQ(std::memcmp(&b.rgba[at], &plainFirst.rgba[at], 4), 0)
            << "the UI moved with the scene's size";
      }
      EXPECT_GE(kept->RedrawnShareLastFrame(), step.minShare);
      EXPECT_LE(kept->RedrawnShareLastFrame(), step.maxShare);
    }
  }
}

// Linux lists each thread of the process as an entry in this directory. Names that start with a
// dot are the directory itself and its parent and are not counted. The result is 0 if the
// directory cannot be opened.
int RunningThreads() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

// The driver's threads end with the last renderer: none is left for the leak checker to stop at exit.
TEST(RendererThreadsTest, NoneOutliveTheLastRenderer) {
  // Taken before the runtime exists, so the comparison below also covers any thread that the
  // runtime would leave running.
  const int before = RunningThreads();
  Runtime rt(1);
  // The second round shows that the display can be opened again after the last renderer has closed
  // it, and that this leaves no threads either.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    auto first = Renderer::CreateOffscreen(W, H, rt.Fonts(), error);
    if (!first) TRIVANE_NEEDS("no offscreen OpenGL ES 3 here: " + error);
    auto second = Renderer::CreateOffscreen(W, H, rt.Fonts(), error);
    ASSERT_NE(second, nullptr) << error;
    FrameDesc frame;
    first->Render(frame);
    // The first renderer goes while the second is alive, so what they share may be closed only
    // with the last one.
    first.reset();
    // The display stays usable for the renderer still alive.
    ImageData pixels;
    second->Render(frame);
    EXPECT_TRUE(second->ReadPixels(pixels));
    EXPECT_EQ(pixels.width, W);
    second.reset();
    // Counted straight after the reset with no waiting, so the threads must have ended by the time
    // the last renderer's destructor returns.
    EXPECT_EQ(RunningThreads(), before) << "in round " << round;
  }
}

}  // namespace
}  // namespace Ostrel::Engine
