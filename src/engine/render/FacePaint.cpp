// The face-paint formulas: parsed once into postfix steps, evaluated in float for every triangle.
#include "engine/render/FacePaint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Ostrel::Engine {

namespace {

using Op = FaceFormula::Node::Op;

// Colours mesh triangles by small text formulas. Parser turns a formula into postfix nodes, and
// FaceFormula::Parse accepts them only if they fit the fixed stack on which Evaluate later runs
// them. PaintFaces evaluates each rule at a triangle's centre until one applies, then gives the
// triangle three vertices of its own in the chosen colour. The order of the Op enumerators is
// shared state: both Parse and Evaluate tell operands, one-value and two-value steps apart by
// comparing against Turn and Degrees.
struct Function {
  const char* name;
  Op op;
  int args;
};
constexpr Function Functions[] = {{"floor", Op::Floor, 1},     {"int", Op::Int, 1},     {"abs", Op::Abs, 1},
                                  {"sqrt", Op::Sqrt, 1},       {"sin", Op::Sin, 1},     {"cos", Op::Cos, 1},
                                  {"degrees", Op::Degrees, 1}, {"atan2", Op::Atan2, 2}, {"min", Op::Min, 2},
                                  {"max", Op::Max, 2}};

// Recursive descent over the text, writing postfix steps; the first fault stops it.
class Parser {
 public:
  Parser(const std::string& text, std::vector<FaceFormula::Node>& out) : text_(text), out_(out) {}

  bool Run(std::string& error) {
    Or();
    Skip();
    // Text left over means the grammar stopped early: "1 2" gives "unexpected '2' at 3".
    if (error_.empty() && at_ < text_.size()) Fail("unexpected '" + std::string(1, text_[at_]) + "'");
    if (!error_.empty()) error = error_;
    return error_.empty();
  }

 private:
  void Fail(const std::string& why) {
    // Later faults are mostly consequences of the first, so only that one is kept; the position
    // counts from 1.
    if (error_.empty()) error_ = why + " at " + std::to_string(at_ + 1);
  }
  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Take(const char* token) {
    Skip();
    std::size_t n = std::char_traits<char>::length(token);
    // compare clamps the length at the end of the text, so a token that would run past it just
    // fails to match.
    if (text_.compare(at_, n, token) != 0) return false;
    // "<" must not take the start of "<=", nor "=" stand alone.
    if (n == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' && std::strchr("<>!", token[0]))
      return false;
    at_ += n;
    return true;
  }
  void Emit(Op op, float value = 0) { out_.push_back({op, value}); }

  // Each level parses its operands with the next tighter level and emits its operator after them,
  // so "1 + 2 * 3" becomes 1 2 3 * +. Both sides of || and && end up as steps and are evaluated;
  // there is no short circuit.
  void Or() {
    And();
    while (error_.empty() && Take("||")) {
      And();
      Emit(Op::Or);
    }
  }
  void And() {
    Compare();
    while (error_.empty() && Take("&&")) {
      Compare();
      Emit(Op::And);
    }
  }
  void Compare() {
    Sum();
    static constexpr std::pair<const char*, Op> ops[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"==", Op::Eq},
                                                         {"!=", Op::Ne}, {"<", Op::Lt},  {">", Op::Gt}};
    // At most one comparison is taken here, so "1 < x < 3" is rejected at the second "<"; it has
    // to be written with &&.
    for (auto [token, op] : ops)
      if (error_.empty() && Take(token)) {
        Sum();
        Emit(op);
        return;
      }
  }
  void Sum() {
    Product();
    while (error_.empty()) {
      if (Take("+")) {
        Product();
        Emit(Op::Add);
      } else if (Take("-")) {
        Product();
        Emit(Op::Sub);
      } else {
        return;
      }
    }
  }
  void Product() {
    Unary();
    while (error_.empty()) {
      if (Take("*")) {
        Unary();
        Emit(Op::Mul);
      } else if (Take("/")) {
        Unary();
        Emit(Op::Div);
      } else if (Take("%")) {
        Unary();
        Emit(Op::Mod);
      } else {
        return;
      }
    }
  }
  // Signs bind tighter than every two-value operator: "!x == 0" reads as (!x) == 0.
  void Unary() {
    if (Take("-")) {
      Unary();
      Emit(Op::Neg);
    } else if (Take("!")) {
      Unary();
      Emit(Op::Not);
    } else {
      Primary();
    }
  }
  void Primary() {
    Skip();
    if (at_ >= text_.size()) return Fail("formula ends early");
    char c = text_[at_];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      // Read as float directly, as a float literal in code would be.
      const char* start = text_.c_str() + at_;
      char* end = nullptr;
      float value = std::strtof(start, &end);
      // A lone "." reads nothing, and a number too large for float comes back infinite; both are
      // refused.
      if (end == start || !std::isfinite(value)) return Fail("bad number");
      at_ += std::size_t(end - start);
      return Emit(Op::Number, value);
    }
    if (Take("(")) {
      Or();
      if (error_.empty() && !Take(")")) Fail("missing ')'");
      return;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) return Fail("unexpected '" + std::string(1, c) + "'");
    const std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
      ++at_;
    const std::string name = text_.substr(start, at_ - start);
    static constexpr std::pair<const char*, Op> names[] = {
        {"x", Op::X}, {"y", Op::Y}, {"z", Op::Z}, {"turn", Op::Turn}};
    for (auto [n, op] : names)
      if (name == n) return Emit(op);
    if (name == "pi") return Emit(Op::Number, Pi);
    for (const Function& f : Functions)
      if (name == f.name) {
        if (!Take("(")) return Fail("'" + name + "' needs '('");
        // Each argument is a full expression left on the stack in order, so in atan2(z, x) the z
        // lies below the x.
        for (int i = 0; i < f.args && error_.empty(); ++i) {
          if (i > 0 && !Take(",")) return Fail("'" + name + "' takes " + std::to_string(f.args) + " values");
          Or();
        }
        if (error_.empty() && !Take(")")) return Fail("missing ')' after the values of '" + name + "'");
        return Emit(f.op);
      }
    // Step back so the reported position is the start of the name.
    at_ = start;
    Fail("unknown name '" + name + "'");
  }

  const std::string& text_;
  std::vector<FaceFormula::Node>& out_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool FaceFormula::Parse(const std::string& text, FaceFormula& out, std::string& error) {
  // Bounds the parser's recursion and the evaluator's stack alike.
  if (text.size() > MaxLength) {
    error = "longer than " + std::to_string(MaxLength) + " characters";
    return false;
  }
  // Built in a local so that a failed parse leaves the caller's formula untouched.
  FaceFormula f;
  if (!Parser(text, f.nodes_).Run(error)) return false;
  int depth = 0, most = 0;
  for (const Node& n : f.nodes_) {
    // Replays the stack height: operands add one, one-value steps keep it, two-value steps remove
    // one. "x + y * 2" is x y 2 * +, heights 1 2 3 2 1, so it needs 3 slots. Evaluate does no
    // bounds check of its own and relies on this.
    depth += n.op <= Op::Turn ? 1 : n.op <= Op::Degrees ? 0 : -1;
    most = std::max(most, depth);
  }
  if (most > StackDepth) {
    error = "nested too deeply";
    return false;
  }
  out = std::move(f);
  return true;
}

float FaceFormula::Evaluate(Vec3 c) const {
  float stack[StackDepth];
  int top = 0;
  auto bit = [](bool b) { return b ? 1.0f : 0.0f; };
  for (const Node& n : nodes_) {
    if (n.op <= Op::Turn) {
      float v = n.value;
      switch (n.op) {
        case Op::X:
          v = c.x;
          break;
        case Op::Y:
          v = c.y;
          break;
        case Op::Z:
          v = c.z;
          break;
        case Op::Turn:
          // Angle around the y axis scaled to 0..1: the +x direction gives 0.5 and +z gives 0.75.
          v = (std::atan2(c.z, c.x) + Pi) / (2 * Pi);
          break;
        default:
          break;
      }
      stack[top++] = v;
      continue;
    }
    if (n.op <= Op::Degrees) {
      float& a = stack[top - 1];
      switch (n.op) {
        case Op::Neg:
          a = -a;
          break;
        case Op::Not:
          a = bit(a == 0);
          break;
        case Op::Floor:
          a = std::floor(a);
          break;
        case Op::Int:
          // Cuts towards zero, so -1.5 becomes -1 where floor gives -2.
          a = std::trunc(a);
          break;
        case Op::Abs:
          a = std::fabs(a);
          break;
        case Op::Sqrt:
          a = std::sqrt(a);
          break;
        case Op::Sin:
          a = std::sin(a);
          break;
        case Op::Cos:
          a = std::cos(a);
          break;
        case Op::Degrees:
          a = a * Rad2Deg;
          break;
        default:
          break;
      }
      continue;
    }
    // The right operand is on top; the result overwrites the left one's slot.
    float b = stack[--top];
    float& a = stack[top - 1];
    switch (n.op) {
      case Op::Add:
        a = a + b;
        break;
      case Op::Sub:
        a = a - b;
        break;
      case Op::Mul:
        a = a * b;
        break;
      case Op::Div:
        a = a / b;
        break;
      case Op::Mod:
        // Floored remainder, which follows the sign of the divisor: -1 % 4 is -1 - 4 * -1 = 3, so
        // patterns repeat evenly across zero. A zero divisor gives 0.
        a = b != 0 ? a - b * std::floor(a / b) : 0.0f;
        break;
      case Op::Lt:
        a = bit(a < b);
        break;
      case Op::Le:
        a = bit(a <= b);
        break;
      case Op::Gt:
        a = bit(a > b);
        break;
      case Op::Ge:
        a = bit(a >= b);
        break;
      case Op::Eq:
        a = bit(a == b);
        break;
      case Op::Ne:
        a = bit(a != b);
        break;
      case Op::And:
        a = bit(a != 0 && b != 0);
        break;
      case Op::Or:
        a = bit(a != 0 || b != 0);
        break;
      case Op::Atan2:
        a = std::atan2(a, b);
        break;
      case Op::Min:
        a = std::min(a, b);
        break;
      case Op::Max:
        a = std::max(a, b);
        break;
      default:
        break;
    }
  }
  // A formula without steps evaluates to 0.
  return top == 1 ? stack[0] : 0.0f;
}

// Corners shared between triangles are split so that each face can hold one flat colour: a quad of
// 4 vertices and 6 indices ends with 6 vertices. One or two leftover indices at the end are
// dropped.
void PaintFaces(MeshData& mesh, const std::vector<FacePaintRule>& rules) {
  MeshData out;
  out.vertices.reserve(mesh.indices.size());
  out.indices.reserve(mesh.indices.size());
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const auto& a = mesh.vertices[mesh.indices[t]];
    const auto& b = mesh.vertices[mesh.indices[t + 1]];
    const auto& c = mesh.vertices[mesh.indices[t + 2]];
    const Vec3 centre = (a.position + b.position + c.position) / 3.0f;
    // Without a rule that applies, the whole face takes its first corner's colour.
    Color col = a.color;
    for (const FacePaintRule& rule : rules) {
      // The first rule that applies decides, so order matters; one without a condition hides those
      // after it. Its colors must not be empty, as both the front and the remainder below need an
      // entry.
      if (rule.hasWhen && rule.when.Evaluate(centre) == 0) continue;
      if (!rule.hasPick) {
        col = rule.colors.front();
        break;
      }
      float v = std::floor(rule.pick.Evaluate(centre));
      if (!std::isfinite(v) || std::fabs(v) > 1e9f) break;  // no sensible entry: the colour stays
      const long count = static_cast<long>(rule.colors.size());
      // % keeps the sign of the left side, so with 5 colours -1 stays -1 and is moved to entry 4
      // below, while 7 gives entry 2.
      long i = static_cast<long>(v) % count;
      col = rule.colors[static_cast<std::size_t>(i < 0 ? i + count : i)];
      break;
    }
    for (const auto* v : {&a, &b, &c}) {
      out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
      out.vertices.push_back({v->position, v->normal, col});
    }
  }
  // Replaced only after the loop, because a, b and c refer into the old vertices.
  mesh.vertices = std::move(out.vertices);
  mesh.indices = std::move(out.indices);
}

}  // namespace Ostrel::Engine
