// Colours a mesh triangle by triangle from rules on where each triangle's centre lies: stripes, bands, caps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

// A formula over a triangle's centre, in float arithmetic: the names x, y, z (the centre), turn (how far
// round the y axis the centre lies, 0 to 1 starting from -x: (atan2(z, x) + pi) / (2 pi)) and pi; numbers; +
// - * / and % (remainder, never negative); comparisons < <= > >= == != and && || ! giving 1 or 0; brackets;
// and floor, int (towards zero), abs, sqrt, sin, cos, degrees (of radians), atan2(a, b), min(a, b), max(a,
// b).
class FaceFormula {
 public:
  // False with the reason and its column ("unknown name 'q' at 7") when text is not a formula.
  static bool Parse(const std::string& text, FaceFormula& out, std::string& error);
  float Evaluate(Vec3 centre) const;

  // One step of the formula in postfix order: values first (up to Turn), then functions of one value (up
  // to Degrees), then of two.
  struct Node {
    // clang-format off
    enum class Op {
      Number, X, Y, Z, Turn,
      Neg, Not, Floor, Int, Abs, Sqrt, Sin, Cos, Degrees,
      Add, Sub, Mul, Div, Mod, Lt, Le, Gt, Ge, Eq, Ne, And, Or, Atan2, Min, Max
    };
    // clang-format on
    Op op;
    float value = 0;
  };

 private:
  static constexpr std::size_t MaxLength = 200;
  static constexpr int StackDepth = 32;
  std::vector<Node> nodes_;  // postfix order; the last one is the result
};

// One rule: where `when` holds (everywhere when it is absent), the triangle takes `color`, or the entry of
// `colors` that `pick` numbers (rounded down, counted round the list).
struct FacePaintRule {
  bool hasWhen = false;
  FaceFormula when;
  bool hasPick = false;
  FaceFormula pick;
  std::vector<Color> colors;  // one entry without a pick
};

// Gives every triangle its own three vertices, coloured by the first rule that applies to its centre;
// triangles no rule applies to keep their colour.
void PaintFaces(MeshData& mesh, const std::vector<FacePaintRule>& rules);

}  // namespace Ostrel::Engine
