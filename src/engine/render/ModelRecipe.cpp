// Reading model recipes: every field checked against its shape's keys and ranges, then built part by part.
#include "engine/render/ModelRecipe.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/render/FacePaint.h"
#include "engine/render/MeshBuilder.h"

namespace Ostrel::Engine {

using json = nlohmann::json;

namespace {

// Models are hand-sized: no length or position in a recipe goes beyond this many model units.
constexpr float Far = 10.0f;
// Smallest length, radius or direction a recipe may give wherever zero would leave nothing to
// build or to normalise.
constexpr float Tiny = 0.0001f;
// Groups within groups: deeper nesting than any model needs is refused rather than recursed into.
constexpr int MaxDepth = 16;

// Rotation taking direction a onto direction b.
Quat FromTo(Vec3 a, Vec3 b) {
  // Past 0.9999 either way the cross product is too short to name an axis, so near-parallel
  // directions (within about 0.8 degrees) give no turn and near-opposite ones a half turn. The
  // same two checks keep acos off values just beyond 1, which would give NaN.
  a = a.Normalized();
  b = b.Normalized();
  float d = a.Dot(b);
  if (d > 0.9999f) return Quat::Identity();
  if (d < -0.9999f) {
    // Any axis square to a serves for a half turn. It is crossed with x unless a itself lies close
    // to x, then with y, so the product cannot vanish.
    Vec3 axis = std::fabs(a.x) < 0.9f ? a.Cross({1, 0, 0}) : a.Cross({0, 1, 0});
    return Quat::AngleAxis(180.0f, axis);
  }
  return Quat::AngleAxis(std::acos(d) * Rad2Deg, a.Cross(b));
}

// A small leaf: a flattened, pointed ellipsoid from p along dir, its flat side turned up as far as it can.
MeshData Leaf(Vec3 p, Vec3 dir, float length, Color c, int slices, int stacks) {
  dir = dir.Normalized();
  // The ellipsoid is built upright, its length along y and its thin side along z: a length of 1
  // gives radii 0.22, 0.5 and 0.05.
  MeshData m = MeshBuilder::Ellipsoid({length * 0.22f, length * 0.5f, length * 0.05f}, c, slices, stacks);
  Quat q = FromTo({0, 1, 0}, dir);
  // FromTo leaves the twist about dir open. flat is where the thin axis has ended up, want is
  // straight up with its share along dir removed; the signed angle between them about dir is the
  // twist still needed. For dir = +x, flat is +z, want is +y and the angle is -90 degrees.
  Vec3 flat = q * Vec3{0, 0, 1};
  Vec3 want = (Vec3{0, 1, 0} - dir * dir.y).Normalized();
  // A vertical leaf has no upward side: want comes out without a usable length and the twist is
  // skipped.
  if (want.Length() > 0.5f)
    q = Quat::AngleAxis(std::atan2(dir.Dot(flat.Cross(want)), flat.Dot(want)) * Rad2Deg, dir) * q;
  // Moving the centre half a length along dir puts the leaf's base at p.
  MeshBuilder::Transform(m, p + dir * (length * 0.5f), q);
  return m;
}

// A handle loop standing in the xy plane: a torus arc centred on the direction facingDeg (0 is +x, 90 is +y).
MeshData Handle(Vec3 centre, float major, float minor, float arcDeg, float facingDeg, Color c,
                int majorSegments, int minorSegments) {
  MeshData m = MeshBuilder::Torus(major, minor, c, majorSegments, minorSegments, arcDeg);
  // The arc runs from +x towards +z; standing it up maps its angles u to -u in the xy plane.
  MeshBuilder::Transform(m, {}, Quat::AngleAxis(90.0f, {1, 0, 0}));
  // After the flip the arc covers the angles 0 down to -arcDeg, so turning by the facing plus half
  // the arc centres it: an arc of 180 facing 0 runs from 90 to -90. The centre is added in this
  // last step, because a turn made after it would swing the handle about the origin.
  MeshBuilder::Transform(m, centre, Quat::AngleAxis(facingDeg + arcDeg * 0.5f, {0, 0, 1}));
  return m;
}

// JsonFields hands out points as Vec3 even when a recipe gives two numbers each; profiles and
// outlines drop the z here.
std::vector<Vec2> Flat(const std::vector<Vec3>& points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (Vec3 p : points) out.push_back({p.x, p.y});
  return out;
}

// Walks a recipe depth first. Part and Group call each other, each building into a mesh of its own
// and appending it to the caller's once nothing has failed, so a faulty part adds nothing. The
// palette and the error string are held by reference and must outlive the builder.
class Builder {
 public:
  Builder(const Palette& palette, std::string& error) : palette_(palette), error_(error) {}

  // One part (a primitive or a group), with the defaults of its group's "each" under its own keys.
  bool Part(const json& given, const json* each, const std::string& path, MeshData& out, int depth) {
    json merged;
    const json* part = &given;
    if (each && given.is_object()) {
      merged = *each;
      // The merge is shallow: a key in the part replaces the whole value from each. With each
      // {"shape": "box", "color": "Red"}, a part that gives "color": "Blue" is a box coloured
      // Blue.
      merged.update(given);
      part = &merged;
    }
    JsonFields f(*part, path);
    std::string shape;
    f.String("shape", shape, true);
    if (!f.Ok()) return Fail(f);
    if (shape == "group") return Group(f, out, depth);

    MeshTransform xf;
    bool placed = false;
    Color color;
    if (shape == "leaf" || shape == "handle") {
      // Their own anchor and direction place them; a turn or a scale on top would be a second placement.
      for (const char* key : {"rotation", "quaternion", "along", "scale"})
        if (f.Has(key)) f.Fail("a " + shape + " takes a position only", key);
      f.Vector("position", xf.position, -Far, Far, false);
    } else if (!Placement(f, xf, placed)) {
      return Fail(f);
    }
    if (const json* c = f.Get("color"); !c) {
      f.Fail("is missing", "color");
    } else if (std::string why; !ReadColor(*c, palette_, color, why)) {
      f.Fail(why, "color");
    }
    std::vector<FacePaintRule> paint;
    // A fault inside a rule has already filled error_ when Paint returns false, so Fail(f) keeps
    // that message with the rule's own path.
    if (!Paint(f, paint)) return Fail(f);
    if (!f.Ok()) return Fail(f);

    MeshData mesh;
    if (!Primitive(shape, f, color, xf, mesh)) return Fail(f);
    // Finish has to wait until Primitive has asked for the shape's own keys; before that it could
    // not tell a key the shape uses from one it does not know.
    if (!f.Finish()) return Fail(f);
    // Paint goes on while the part is still alone in its mesh, so its rules cannot touch the parts
    // built before it.
    if (!paint.empty()) PaintFaces(mesh, paint);
    MeshBuilder::Append(out, mesh);
    return true;
  }

  // A group's parts, built in order, then placed and painted as one.
  bool Group(JsonFields& f, MeshData& out, int depth) {
    // The recipe itself is the group at depth 0, so depths 0 to 15 are built and a group at depth
    // 16 is refused.
    if (depth >= MaxDepth) {
      f.Fail("groups are nested more than " + std::to_string(MaxDepth) + " deep");
      return Fail(f);
    }
    MeshTransform xf;
    bool placed = false;
    if (!Placement(f, xf, placed)) return Fail(f);
    std::vector<FacePaintRule> paint;
    if (!Paint(f, paint)) return Fail(f);
    const json* each = f.Get("each");
    if (each && !each->is_object()) f.Fail("must be an object", "each");
    const json* parts = f.Get("parts");
    if (!parts || !parts->is_array() || parts->empty()) f.Fail("must list at least one part", "parts");
    // Nothing is built until the group's own fields have passed; the loop below relies on that
    // when it follows parts without a null check.
    if (!f.Finish()) return Fail(f);
    MeshData mesh;
    // A part that fails has already set error_, so the group just passes the false on.
    for (std::size_t i = 0; i < parts->size(); ++i)
      if (!Part((*parts)[i], each, f.PathOf("parts", i), mesh, depth + 1)) return false;
    // The placement reaches all the parts together, and the paint rules then work on the placed
    // mesh, as they do for a single primitive.
    if (placed) MeshBuilder::Transform(mesh, xf.position, xf.rotation, xf.scale);
    if (!paint.empty()) PaintFaces(mesh, paint);
    MeshBuilder::Append(out, mesh);
    return true;
  }

  // The first message wins: a fault found deep in a part keeps its path while the callers return
  // through their own Fail. BuildModelRecipe clears the string first, as anything left in it would
  // hide the real fault.
  bool Fail(const JsonFields& f) {
    if (error_.empty()) error_ = f.Error();
    return false;
  }

 private:
  // position, one of rotation (Euler degrees), quaternion or along (the direction the part's y axis turns
  // to), and scale.
  bool Placement(JsonFields& f, MeshTransform& xf, bool& placed) {
    int turns = f.Has("rotation") + f.Has("quaternion") + f.Has("along");
    if (turns > 1) {
      f.Fail("give only one of rotation, quaternion and along");
      return false;
    }
    // Taken from the keys present, not their values: Group skips the transform when the recipe
    // gave no placement at all.
    placed = f.Has("position") || turns > 0 || f.Has("scale");
    f.Vector("position", xf.position, -Far, Far, false);
    Vec3 euler;
    if (f.Has("rotation") && f.Vector("rotation", euler, -720, 720, true)) xf.rotation = Quat::Euler(euler);
    Vec3 dir;
    if (f.Has("along") && f.Vector("along", dir, -Far, Far, true)) {
      if (dir.Length() < Tiny)
        f.Fail("must not be zero", "along");
      else
        xf.rotation = FromTo({0, 1, 0}, dir);
    }
    std::vector<float> q;
    if (f.Has("quaternion") && f.Floats("quaternion", q, 4, -1, 1, true)) {
      if (q.size() != 4) f.Fail("must list four numbers x, y, z, w", "quaternion");
      // With a wrong count the length is taken as 1, so the count alone is reported. Otherwise a
      // length within 0.001 of 1 passes, which leaves room for rounded decimals: 0.707, 0, 0,
      // 0.707 has a length of about 0.9998.
      float length = q.size() == 4 ? std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]) : 1;
      if (std::fabs(length - 1) > 1e-3f)
        f.Fail("is not a rotation: its length is " + FormatNumber(length) + ", not 1", "quaternion");
      if (f.Ok()) xf.rotation = {q[0], q[1], q[2], q[3]};
    }
    // Negative factors are allowed and mirror the part; those close to zero, which would flatten
    // it, are refused.
    if (f.Has("scale") && f.Vector("scale", xf.scale, -100, 100, true))
      for (float s : {xf.scale.x, xf.scale.y, xf.scale.z})
        if (std::fabs(s) < 0.001f) {
          f.Fail("must not be 0 (at least 0.001 either way)", "scale");
          break;
        }
    return f.Ok();
  }

  // Reads the rules in the order given and checks each under its own path, such as paint[1]. No
  // paint key at all is fine. A rule that gets through has either one colour and no pick, or a
  // list of at least one colour with a pick to choose from it.
  bool Paint(JsonFields& f, std::vector<FacePaintRule>& out) {
    const json* rules = f.Get("paint");
    if (!rules) return true;
    if (!rules->is_array() || rules->empty()) {
      f.Fail("must list at least one rule", "paint");
      return false;
    }
    for (std::size_t i = 0; i < rules->size(); ++i) {
      JsonFields r((*rules)[i], f.PathOf("paint", i));
      FacePaintRule rule;
      std::string text;
      // The test for the key keeps an absent when from being parsed as an empty formula.
      if (r.String("when", text, false) && r.Has("when")) {
        std::string why;
        rule.hasWhen = FaceFormula::Parse(text, rule.when, why);
        if (!rule.hasWhen) r.Fail(why, "when");
      }
      const json* one = r.Get("color");
      const json* many = r.Get("colors");
      if (r.Has("pick") && r.String("pick", text, true)) {
        std::string why;
        rule.hasPick = FaceFormula::Parse(text, rule.pick, why);
        if (!rule.hasPick) r.Fail(why, "pick");
      }
      if (one && many) {
        r.Fail("give color or colors, not both");
      } else if (one) {
        if (rule.hasPick || r.Has("pick")) r.Fail("a pick chooses among colors: give colors", "pick");
        Color c;
        if (std::string why; !ReadColor(*one, palette_, c, why)) r.Fail(why, "color");
        rule.colors.push_back(c);
      } else if (many) {
        if (!r.Has("pick")) r.Fail("colors need a pick formula to choose among them", "colors");
        if (!many->is_array() || many->empty()) r.Fail("must list at least one colour", "colors");
        for (std::size_t k = 0; r.Ok() && k < many->size(); ++k) {
          Color c;
          if (std::string why; !ReadColor((*many)[k], palette_, c, why))
            r.Fail(why, "colors[" + std::to_string(k) + "]");
          rule.colors.push_back(c);
        }
      } else {
        r.Fail("needs a color, or colors and a pick");
      }
      if (!r.Finish()) return Fail(r);
      out.push_back(std::move(rule));
    }
    return true;
  }

  // Each branch reads its shape's fields with their ranges, then calls the builder if nothing has
  // failed so far; on a fault out stays untouched. A new shape needs a branch here and its name in
  // the message at the end.
  bool Primitive(const std::string& shape, JsonFields& f, Color color, const MeshTransform& xf,
                 MeshData& out) {
    using MB = MeshBuilder;
    Vec3 size;
    float radius = 0, height = 0;
    // Defaults for round shapes; capsule and leaf change them before the recipe's values are read.
    int slices = 16, stacks = 10;
    if (shape == "box" || shape == "roundedBox" || shape == "wedge") {
      f.Vector("size", size, Tiny, Far, true);
      if (shape == "box") {
        if (f.Ok()) out = MB::Box(size, color, xf);
      } else if (shape == "wedge") {
        if (f.Ok()) out = MB::Wedge(size, color, xf);
      } else {
        float bevel = 0;
        int segments = 2;
        f.Float("bevel", bevel, 0, Far, true);
        f.Int("bevelSegments", segments, 1, 8, false);
        if (f.Ok()) out = MB::RoundedBox(size, bevel, color, segments, xf);
      }
    } else if (shape == "sphere" || shape == "ellipsoid") {
      Vec3 radii;
      if (shape == "sphere" && f.Float("radius", radius, Tiny, Far, true)) radii = {radius, radius, radius};
      if (shape == "ellipsoid") f.Vector("radii", radii, Tiny, Far, true);
      f.Int("slices", slices, 3, 256, false);
      f.Int("stacks", stacks, 2, 256, false);
      if (f.Ok())
        out = shape == "sphere" ? MB::Sphere(radius, color, slices, stacks, xf)
                                : MB::Ellipsoid(radii, color, slices, stacks, xf);
    } else if (shape == "cylinder") {
      float bottom = 0, top = 0;
      bool caps = true;
      if (f.Has("radius")) {
        if (f.Has("bottomRadius") || f.Has("topRadius"))
          f.Fail("give radius, or bottomRadius and topRadius, not both");
        f.Float("radius", bottom, Tiny, Far, true);
        top = bottom;
      } else {
        // One end may come down to 0, but not both: 0 and 0.5 pass, while 0 and 0 would leave no
        // body.
        f.Float("bottomRadius", bottom, 0, Far, true);
        f.Float("topRadius", top, 0, Far, true);
        if (f.Ok() && bottom < Tiny && top < Tiny) f.Fail("needs a radius above 0 at one end at least");
      }
      f.Float("height", height, Tiny, Far, true);
      f.Int("slices", slices, 3, 256, false);
      f.Bool("caps", caps, false);
      if (f.Ok()) out = MB::Cylinder(bottom, top, height, color, slices, caps, xf);
    } else if (shape == "cone") {
      f.Float("radius", radius, Tiny, Far, true);
      f.Float("height", height, Tiny, Far, true);
      f.Int("slices", slices, 3, 256, false);
      if (f.Ok()) out = MB::Cone(radius, height, color, slices, xf);
    } else if (shape == "capsule") {
      stacks = 8;
      f.Float("radius", radius, Tiny, Far, true);
      f.Float("height", height, Tiny, Far, true);
      f.Int("slices", slices, 3, 256, false);
      f.Int("stacks", stacks, 1, 256, false);
      if (f.Ok()) out = MB::Capsule(radius, height, color, slices, stacks, xf);
    } else if (shape == "torus") {
      float major = 0, minor = 0, arc = 360;
      int majorSegments = 24, minorSegments = 10;
      f.Float("majorRadius", major, 0, Far, true);
      f.Float("minorRadius", minor, Tiny, Far, true);
      f.Int("majorSegments", majorSegments, 3, 256, false);
      f.Int("minorSegments", minorSegments, 3, 256, false);
      f.Float("arc", arc, 0, 360, false, true);
      if (f.Ok()) out = MB::Torus(major, minor, color, majorSegments, minorSegments, arc, xf);
    } else if (shape == "lathe") {
      std::vector<Vec3> profile;
      float crease = 40;
      f.Points("profile", profile, 2, 2, -Far, Far, true);
      // Points checks both numbers against one range, which must allow negative heights, so the
      // radius in x needs its own check.
      for (std::size_t i = 0; f.Ok() && i < profile.size(); ++i)
        if (profile[i].x < 0) f.Fail("a radius must not be negative", "profile[" + std::to_string(i) + "]");
      f.Int("slices", slices, 3, 256, false);
      f.Float("crease", crease, 0, 180, false);
      if (f.Ok()) out = MB::Lathe(Flat(profile), color, slices, crease, xf);
    } else if (shape == "prism") {
      std::vector<Vec3> outline;
      f.Points("outline", outline, 2, 3, -Far, Far, true);
      f.Float("height", height, Tiny, Far, true);
      if (f.Ok()) out = MB::Prism(Flat(outline), height, color, xf);
    } else if (shape == "sweep") {
      std::vector<Vec3> path;
      std::vector<float> radii;
      int sides = 10;
      f.Points("path", path, 3, 2, -Far, Far, true);
      // Equal answers mean both keys or neither; exactly one of them is needed.
      if (f.Has("radius") == f.Has("radii")) {
        f.Fail("give radius, or radii (one for each point of the path)");
      } else if (f.Has("radius")) {
        f.Float("radius", radius, Tiny, Far, true);
        radii = {radius};
      } else if (f.Floats("radii", radii, 1, 0, Far, true) && radii.size() > path.size()) {
        f.Fail("lists more radii than the path has points", "radii");
      }
      f.Int("sides", sides, 3, 64, false);
      if (f.Ok()) out = MB::Sweep(path, radii, color, sides, xf);
    } else if (shape == "leaf") {
      float length = 0;
      Vec3 dir;
      slices = 8;
      stacks = 6;
      f.Float("length", length, Tiny, Far, true);
      if (f.Vector("direction", dir, -Far, Far, true) && dir.Length() < Tiny)
        f.Fail("must not be zero", "direction");
      f.Int("slices", slices, 3, 256, false);
      f.Int("stacks", stacks, 2, 256, false);
      if (f.Ok()) out = Leaf(xf.position, dir, length, color, slices, stacks);
    } else if (shape == "handle") {
      float major = 0, minor = 0, arc = 0, facing = 0;
      int majorSegments = 14, minorSegments = 6;
      f.Float("majorRadius", major, 0, Far, true);
      f.Float("minorRadius", minor, Tiny, Far, true);
      f.Float("arc", arc, 0, 360, true, true);
      f.Float("facing", facing, -360, 360, false);
      f.Int("majorSegments", majorSegments, 3, 256, false);
      f.Int("minorSegments", minorSegments, 3, 256, false);
      if (f.Ok()) out = Handle(xf.position, major, minor, arc, facing, color, majorSegments, minorSegments);
    } else {
      f.Fail("unknown shape \"" + Log::Excerpt(shape) +
                 "\" (box, roundedBox, wedge, sphere, ellipsoid, cylinder, cone, capsule, "
                 "torus, lathe, prism, sweep, leaf, handle or group)",
             "shape");
    }
    return f.Ok();
  }

  const Palette& palette_;
  std::string& error_;
};

}  // namespace

// Text that starts with # is read as hex and never looked up, which is why ReadPalette refuses
// such names. The message carries no path; callers add the field's name.
bool ReadColor(const json& value, const Palette& palette, Color& out, std::string& error) {
  if (!value.is_string()) {
    error = "a colour is \"#RRGGBB\" or a palette name";
    return false;
  }
  const std::string& text = value.get_ref<const std::string&>();
  if (!text.empty() && text[0] == '#') {
    if (text.size() != 7 || !ParseHexColor(text, out)) {
      error = "\"" + Log::Excerpt(text) + "\" is not a colour \"#RRGGBB\"";
      return false;
    }
    return true;
  }
  auto it = palette.find(text);
  if (it == palette.end()) {
    error = "\"" + Log::Excerpt(text) + "\" is neither \"#RRGGBB\" nor a palette colour";
    return false;
  }
  out = it->second;
  return true;
}

// The entries are gathered in a local palette and moved out at the end, so a bad entry leaves out
// as it was. An empty object gives an empty palette.
bool ReadPalette(const json& object, Palette& out, std::string& error) {
  if (!object.is_object()) {
    error = "must be an object of named colours";
    return false;
  }
  Palette palette;
  for (auto it = object.begin(); it != object.end(); ++it) {
    Color c;
    const std::string& name = it.key();
    if (name.empty() || name[0] == '#') {
      error = "\"" + Log::Excerpt(name) + "\": a colour's name must not be empty or start with #";
      return false;
    }
    // An entry must be a literal colour: rfind at position 0 tests for a leading #, so one name
    // cannot stand for another and the order of the entries does not matter.
    if (std::string why; !it.value().is_string() ||
                         it.value().get_ref<const std::string&>().rfind('#', 0) != 0 ||
                         !ReadColor(it.value(), {}, c, why)) {
      error = Log::Excerpt(name) + ": must be a colour \"#RRGGBB\"";
      return false;
    }
    palette[name] = c;
  }
  out = std::move(palette);
  return true;
}

// Runs the whole recipe through Part as a group at depth 0, so the top level obeys the rules of a
// nested group. out is written only when everything has been built.
bool BuildModelRecipe(const json& recipe, const Palette& palette, float curveTolerance, MeshData& out,
                      std::string& error) {
  error.clear();
  if (!recipe.is_object()) {
    error = "must be an object with parts";
    return false;
  }
  // The key is added below, so a recipe's own would be overwritten unnoticed.
  if (recipe.contains("shape")) {
    error = "shape: unknown key (a model is a group already: give its parts)";
    return false;
  }
  json top = recipe;
  top["shape"] = "group";
  float tolerance = curveTolerance;
  if (top.contains("curveTolerance")) {
    JsonFields t(top, "");
    if (!t.Float("curveTolerance", tolerance, 0, 1, true)) {
      error = t.Error();
      return false;
    }
    // Group does not read this key, so it has to go before Finish checks the group's fields.
    top.erase("curveTolerance");
  }
  // A named object, so the tolerance holds to the end of the function, while Part builds; an
  // unnamed one would end on this line.
  MeshBuilder::CurveTolerance scope(tolerance);
  Builder builder(palette, error);
  MeshData mesh;
  if (!builder.Part(top, nullptr, "", mesh, 0)) return false;
  out = std::move(mesh);
  return true;
}

}  // namespace Ostrel::Engine
