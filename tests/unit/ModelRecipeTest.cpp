// Recipes build exactly what the primitives they name build, placed, defaulted and painted as written; face
// formulas compute in float as code would; every fault names its field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/render/FacePaint.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ModelRecipe.h"

using namespace Ostrel::Engine;
using json = nlohmann::json;

namespace {

// Parses recipe text, builds it and compares the mesh with one made by direct primitive calls, or
// checks the text of the error it gives. Two helpers carry most tests: one expects a build to
// succeed and returns the mesh, the other expects it to fail and returns the message. Both resolve
// colour names through this palette, so Red and Blue are the names the recipes can use. The face
// formulas used by paint rules are also tested alone, by parsing a string and evaluating it at a
// point, and so is the reading of palettes and colours.
const Palette Colours{{"Red", Color::Hex(0xE8453C)}, {"Blue", Color::Hex(0x3D8BFF)}};

// The tolerance is the default for recipes that set none of their own, and 0 leaves segment counts
// uncut. A failure is recorded with EXPECT because ASSERT cannot be used in a function that
// returns a value, so the caller still gets whatever the mesh holds.
MeshData Build(const std::string& text, float tolerance = 0) {
  MeshData m;
  std::string error;
  EXPECT_TRUE(BuildModelRecipe(json::parse(text), Colours, tolerance, m, error)) << text << ": " << error;
  return m;
}

std::string Fault(const std::string& text) {
  MeshData m;
  std::string error;
  EXPECT_FALSE(BuildModelRecipe(json::parse(text), Colours, 0, m, error)) << text;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  return error;
}

// Bit for bit: a recipe must not build something merely close to what the same call in code builds.
bool Same(const MeshData& a, const MeshData& b) {
  // The vertex counts are compared before memcmp, which would otherwise read past the end of the
  // shorter array. Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
  return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MeshVertex)) == 0;
}

// Finds the triangle whose centre is nearest the given point and returns its first corner's
// colour, which stands for the whole triangle when each is painted in one colour. On a tie the
// earlier triangle wins, and a mesh without triangles gives a default colour.
Color FaceColour(const MeshData& m, Vec3 near) {
  float best = 1e9f;
  Color c;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 centre = (m.vertices[m.indices[t]].position + m.vertices[m.indices[t + 1]].position +
                   m.vertices[m.indices[t + 2]].position) /
                  3.0f;
    if ((centre - near).Length() < best) best = (centre - near).Length(), c = m.vertices[m.indices[t]].color;
  }
  return c;
}

}  // namespace

TEST(ModelRecipe, PartsBuildWhatTheirPrimitivesBuildWherePlaced) {
  const Color red = Color::Hex(0xE8453C);
  using MB = MeshBuilder;
  struct Case {
    const char* part;
    MeshData expected;
  };
  // Fields left out must fall back to the defaults of the direct call: the rounded box names no
  // segment count and is compared with 2. The cylinder's quaternion has unit length, 0.36 + 0.64 =
  // 1, and its negative scale covers mirroring.
  const Case cases[] = {
      {R"({"shape": "box", "size": [1, 2, 3], "color": "Red", "position": [1, 0, 0], "rotation": [0, 30, 0]})",
       MB::Box({1, 2, 3}, red, {{1, 0, 0}, Quat::Euler({0, 30, 0}), {1, 1, 1}})},
      {R"({"shape": "cylinder", "bottomRadius": 0.2, "topRadius": 0, "height": 1, "slices": 7, "caps": false,
           "color": "#E8453C", "quaternion": [0, 0, 0.6, 0.8], "scale": [1, -2, 1]})",
       MB::Cylinder(0.2f, 0, 1, red, 7, false, {{}, {0, 0, 0.6f, 0.8f}, {1, -2, 1}})},
      {R"({"shape": "torus", "majorRadius": 0.3, "minorRadius": 0.1, "majorSegments": 9, "minorSegments": 5,
           "arc": 200, "color": "Red"})",
       MB::Torus(0.3f, 0.1f, red, 9, 5, 200)},
      {R"({"shape": "lathe", "profile": [[0, 0], [0.5, 0.2], [0, 1]], "slices": 11, "crease": 20, "color": "Red"})",
       MB::Lathe({{0, 0}, {0.5f, 0.2f}, {0, 1}}, red, 11, 20)},
      {R"({"shape": "sweep", "path": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "radii": [0.1, 0.2], "sides": 5,
           "color": "Red"})",
       MB::Sweep({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0.1f, 0.2f}, red, 5)},
      {R"({"shape": "roundedBox", "size": [1, 1, 1], "bevel": 0.1, "color": "Red"})",
       MB::RoundedBox({1, 1, 1}, 0.1f, red, 2)},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Same(Build(std::string(R"({"parts": [)") + c.part + "]}"), c.expected)) << c.part;

  // along turns the part's y axis to the direction: a cone pointing along +x has its tip there.
  MeshData cone = Build(
      R"({"parts": [{"shape": "cone", "radius": 0.1, "height": 1, "color": "Red", "along": [1, 0, 0]}]})");
  Vec3 lo, hi;
  cone.Bounds(lo, hi);
  // The cone is centred on its height of 1, so its tip is 0.5 from the middle. Left unturned it
  // would reach only its radius, 0.1, along x, and its y extent would be 1 instead of the base's
  // 0.2.
  EXPECT_NEAR(hi.x, 0.5f, 1e-5f);
  EXPECT_NEAR(hi.y - lo.y, 0.2f, 1e-3f);
}

TEST(ModelRecipe, GroupsPlaceTheirPartsTogetherAndLendThemDefaults) {
  const Color red = Color::Hex(0xE8453C), blue = Color::Hex(0x3D8BFF);
  MeshData expected, inner;
  MeshBuilder::Append(inner, MeshBuilder::Sphere(0.1f, red, 8, 6, {{1, 0, 0}, {}, {1, 1, 1}}));
  MeshBuilder::Append(inner, MeshBuilder::Sphere(0.2f, blue, 8, 6, {{-1, 0, 0}, {}, {1, 1, 1}}));
  // The group's transform is applied to the joined children, after their own. The first sphere
  // goes from (1, 0, 0) to (2, 0, 0) by scale, to (0, 2, 0) by rotation and to (0, 3, 0) by the
  // move. The bitwise comparison also makes the order of the parts count.
  MeshBuilder::Transform(inner, {0, 1, 0}, Quat::Euler({0, 0, 90}), {2, 2, 2});
  MeshBuilder::Append(expected, inner);
  // The first child takes everything but its position from "each". The second overrides radius and
  // colour and still inherits the shape and segment counts.
  MeshData built = Build(
      R"({"parts": [{"shape": "group", "position": [0, 1, 0], "rotation": [0, 0, 90], "scale": [2, 2, 2],
      "each": {"shape": "sphere", "radius": 0.1, "slices": 8, "stacks": 6, "color": "Red"},
      "parts": [{"position": [1, 0, 0]}, {"position": [-1, 0, 0], "radius": 0.2, "color": "Blue"}]}]})");
  EXPECT_TRUE(Same(built, expected));

  // A curve tolerance cuts the segments of small round parts; the recipe's own one wins over the default.
  const char* ball =
      R"({"parts": [{"shape": "sphere", "radius": 0.05, "slices": 48, "stacks": 24, "color": "Red"}]})";
  EXPECT_LT(Build(ball, 0.01f).vertices.size(), Build(ball).vertices.size());
  // A tolerance of 0 written in the recipe must be told apart from none given, or the 0.01 passed
  // here would cut the segments.
  EXPECT_EQ(
      Build(R"({"curveTolerance": 0, "parts": [{"shape": "sphere", "radius": 0.05, "slices": 48, "stacks": 24,
                      "color": "Red"}]})",
            0.01f)
          .vertices.size(),
      Build(ball).vertices.size());
}

TEST(ModelRecipe, PaintRulesColourEachTriangleByTheFirstThatApplies) {
  // A unit box: the top painted blue, the rest striped by x across two colours; a rule that never applies
  // leaves its colour.
  MeshData m = Build(R"J({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#00FF00", "paint": [
      {"when": "y > 0.4", "color": "Blue"},
      {"when": "z < -0.4", "pick": "floor(x * 2)", "colors": ["Red", "#FFFFFF"]}]}]})J");
  // The top lies at y = 0.5 and meets the first rule. The triangles of the back face have their
  // centres at y = 1/6 and -1/6, miss it and fall to the second.
  EXPECT_EQ(FaceColour(m, {0, 0.5f, 0}), Color::Hex(0x3D8BFF));
  EXPECT_EQ(FaceColour(m, {-0.3f, 0, -0.5f}),
            Color::Hex(0xFFFFFF));  // floor(-0.6) = -1: counted round the list
  // Between x = 0 and 0.5, floor(x * 2) is 0, which picks the first colour in the list.
  EXPECT_EQ(FaceColour(m, {0.3f, 0, -0.5f}), Color::Hex(0xE8453C));
  // The front face meets neither condition, so the part's own green remains.
  EXPECT_EQ(FaceColour(m, {0, 0, 0.5f}), Color::Hex(0x00FF00));
  EXPECT_EQ(m.vertices.size(), m.indices.size());  // each triangle its own vertices, so edges stay crisp
}

TEST(FaceFormula, ComputesInFloatAsCodeWould) {
  struct Case {
    const char* text;
    Vec3 at;
    float value;
  };
  const Vec3 p{0.3f, -0.2f, 0.7f};
  // Maps the angle about the y axis from -pi..pi to 0..1. At p the angle is about 1.166, so turn
  // is about 0.686 and floor(turn * 12) is 8.
  const float turn = (std::atan2(p.z, p.x) + Pi) / (2 * Pi);
  // Some rows fix rules that differ from C++: 7 / 3 is a real division, so int(-7 / 3) cuts -2.33
  // to -2 while floor gives -3, and -7 % 3 is 2, where C++ gives -1. Comparisons and logic yield 1
  // or 0.
  const Case cases[] = {
      {"1 + 2 * 3 - 4 / 2", {}, 5},
      {"-x - -1", p, 1 - 0.3f},
      {"(x + 1) * 60", p, (0.3f + 1) * 60.0f},
      {"floor(turn * 12)", p, std::floor(turn * 12.0f)},
      {"y > 0.1 - 0.018 * (1 + cos(atan2(z, x) * 6))", p,
       -0.2f > 0.1f - 0.018f * (1 + std::cos(std::atan2(p.z, p.x) * 6)) ? 1.0f : 0.0f},
      {"int(-7 / 3) + floor(-7 / 3)", {}, -2 + -3},
      {"-7 % 3", {}, 2},
      {"x > 0 && y > 0 || !(z < 1)", p, 0},
      {"y <= -0.2 && y >= -0.2 && y != 0 && x == 0.3", p, 1},
      {"abs(y) + sqrt(4) + min(1, 2) + max(1, 2) + degrees(pi)", p, 0.2f + 2 + 1 + 2 + 180},
      {"sin(0) + 0.5e1", {}, 5},
  };
  for (const Case& c : cases) {
    FaceFormula f;
    std::string error;
    ASSERT_TRUE(FaceFormula::Parse(c.text, f, error)) << c.text << ": " << error;
    // Compared exactly, without a tolerance. The row with x == 0.3 holds because both sides are
    // floats; 0.3f widened to double would not equal the double 0.3.
    EXPECT_EQ(f.Evaluate(c.at), c.value) << c.text;
  }
}

TEST(FaceFormula, RefusesWhatIsNotAFormulaSayingWhere) {
  // Each pair is a formula and a fragment its error must contain. Positions count from 1, so "x
  // +", three characters long, ends early at 4, one past its end.
  const std::pair<const char*, const char*> cases[] = {
      {"x +", "formula ends early at 4"}, {"q * 2", "unknown name 'q' at 1"},
      {"floor x", "'floor' needs '('"},   {"atan2(x)", "'atan2' takes 2 values"},
      {"(x + 1", "missing ')'"},          {"x & y", "unexpected '&' at 3"},
      {"x y", "unexpected 'y' at 3"},     {"", "formula ends early"},
  };
  for (auto [text, want] : cases) {
    FaceFormula f;
    std::string error;
    EXPECT_FALSE(FaceFormula::Parse(text, f, error)) << text;
    EXPECT_NE(error.find(want), std::string::npos) << text << ": " << error;
  }
  FaceFormula f;
  std::string error;
  // The brackets balance and the digits form a number, yet both are refused: nesting and size have
  // limits.
  EXPECT_FALSE(FaceFormula::Parse(std::string(100, '(') + "1" + std::string(100, ')'), f, error));
  EXPECT_FALSE(FaceFormula::Parse(std::string(300, '1'), f, error));
}

TEST(ModelRecipe, FaultsNameTheFieldAndWhy) {
  // Adds fields to a valid box, so the text passed in must begin with a comma. Where it gives
  // "color" a second time, the case relies on the later value being the one read.
  auto part = [](const std::string& p) {
    return std::string(R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "Red")") + p + "}]}";
  };
  // Errors start with the path to the field, counting list entries from 0. In the group case
  // "each" supplies no size, so the fault falls on the second child, parts[1], while the first
  // brings its own. The two quaternion cases differ: 2 is outside the range of one component,
  // while 0.5 is inside it but leaves a length that is not 1.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"parts": []})", "parts: must list at least one part"},
      {R"({"shape": "box"})", "shape: unknown key"},
      {R"({"parts": [{"shape": "blob", "color": "Red"}]})", "parts[0].shape: unknown shape \"blob\""},
      {part(R"(, "colour": "Red")"), "parts[0].colour: unknown key"},
      {part(R"(, "col\nour": "Red")"), "parts[0].col?our: unknown key"},  // quoted names stay on one line
      {R"({"parts": [{"shape": "box", "size": [1, 1], "color": "Red"}]})",
       "parts[0].size: [1,1] is not a list of three numbers"},
      {R"({"parts": [{"shape": "box", "size": [1, 0, 1], "color": "Red"}]})",
       "parts[0].size[1]: 0 is out of range"},
      {R"({"parts": [{"shape": "sphere", "radius": 0.1, "slices": 2, "color": "Red"}]})",
       "parts[0].slices: 2 is out of range (from 3 to 256)"},
      {R"({"parts": [{"shape": "sphere", "radius": 0.1, "slices": 2.5, "color": "Red"}]})",
       "parts[0].slices: 2.5 is not a whole number"},
      {R"({"parts": [{"shape": "box", "size": [1, 1, 1]}]})", "parts[0].color: is missing"},
      {part(R"(, "color": "Mauve")"), "\"Mauve\" is neither"},
      {R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#12345"}]})",
       "parts[0].color: \"#12345\" is not a colour"},
      {part(R"(, "rotation": [0, 0, 0], "along": [0, 1, 0])"),
       "parts[0]: give only one of rotation, quaternion and along"},
      {part(R"(, "quaternion": [0, 0, 0, 2])"), "parts[0].quaternion[3]: 2 is out of range"},
      {part(R"(, "quaternion": [0, 0, 0, 0.5])"), "parts[0].quaternion: is not a rotation"},
      {part(R"(, "scale": [1, 0, 1])"), "parts[0].scale: must not be 0"},
      {part(R"(, "position": [0, 11, 0])"), "parts[0].position[1]: 11 is out of range (from -10 to 10)"},
      {R"({"parts": [{"shape": "lathe", "profile": [[0, 0], [-0.1, 1]], "color": "Red"}]})",
       "parts[0].profile[1]: a radius must not be negative"},
      {R"({"parts": [{"shape": "sweep", "path": [[0, 0, 0], [1, 0, 0]], "radii": [1, 1, 1], "color": "Red"}]})",
       "parts[0].radii: lists more radii than the path has points"},
      {R"({"parts": [{"shape": "cylinder", "bottomRadius": 0, "topRadius": 0, "height": 1, "color": "Red"}]})",
       "parts[0]: needs a radius above 0"},
      {R"({"parts": [{"shape": "leaf", "length": 0.1, "direction": [1, 0, 0], "color": "Red", "rotation": [0, 1, 0]}]})",
       "parts[0].rotation: a leaf takes a position only"},
      {R"({"parts": [{"shape": "group", "each": {"shape": "box", "color": "Red"}, "parts": [{"size": [1, 1, 1]}, {}]}]})",
       "parts[0].parts[1].size: is missing"},
      {part(R"(, "paint": [{"when": "y >", "color": "Red"}])"), "parts[0].paint[0].when: formula ends early"},
      {part(R"(, "paint": [{"colors": ["Red", "Blue"]}])"), "parts[0].paint[0].colors: colors need a pick"},
      {part(R"(, "paint": [{"pick": "x", "color": "Red"}])"),
       "parts[0].paint[0].pick: a pick chooses among colors"},
      {part(R"(, "paint": [{"pick": "x", "colors": ["Red", 3]}])"),
       "parts[0].paint[0].colors[1]: a colour is"},
      {part(R"(, "paint": [{"when": "x > 0"}])"), "parts[0].paint[0]: needs a color"},
  };
  for (const auto& [text, want] : cases) {
    std::string error = Fault(text);
    EXPECT_NE(error.find(want), std::string::npos) << text << "\n  -> " << error;
  }
  // Nesting deeper than any model needs is refused, not recursed into.
  std::string deep = R"({"shape": "box", "size": [1, 1, 1], "color": "Red"})";
  // Wraps a valid box in 40 groups, so the depth is the only thing to refuse.
  for (int i = 0; i < 40; ++i) deep = R"({"shape": "group", "parts": [)" + deep + "]}";
  EXPECT_NE(Fault(R"({"parts": [)" + deep + "]}").find("nested more than"), std::string::npos);
}

TEST(ModelRecipe, ColoursComeAsHexOrFromThePalette) {
  Palette p;
  std::string error;
  // Hex digits are accepted in either case: "#e3b778" must equal 0xE3B778 below.
  ASSERT_TRUE(ReadPalette(json::parse(R"({"Sea": "#2EC4B6", "Sand": "#e3b778"})"), p, error)) << error;
  Color c;
  ASSERT_TRUE(ReadColor("Sand", p, c, error));
  EXPECT_EQ(c, Color::Hex(0xE3B778));
  EXPECT_FALSE(ReadPalette(json::parse(R"({"Sea": "Sand"})"), p, error));  // entries are colours, not names
  // The colour is valid here, so it is the name "#1" that is refused.
  EXPECT_FALSE(ReadPalette(json::parse(R"({"#1": "#000000"})"), p, error));
  // The right length is not enough, as G is not a hex digit.
  EXPECT_FALSE(ReadColor("#GG0000", p, c, error));
}
