// Reading and checking layout files and the style sheet: every key known, every value of its type and in
// its range, every style, font, kind and name one that exists; the first fault is reported in one line.
#include "engine/ui/LayoutFile.h"

#include "engine/core/Files.h"
#include "engine/core/JsonFields.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Ostrel::Engine {

using nlohmann::json;

// The font keeps its outline width and shadow offset in font sizes, so they scale with the text:
// at size 40 an outlineWidth of 0.05 becomes 2, and a shadowOffset of {0.1, -0.05} becomes {4,
// -2}.
TextStyle LayoutFont::Style(float size, Color c) const {
  TextStyle t;
  t.fontSize = size;
  t.color = c;
  t.bold = bold;
  t.outline = outline;
  // A negative width leaves the TextStyle's own default in place. A style sheet can only give 0 to
  // 1, so 0 is a real value and means no width, not "not given".
  if (outlineWidth >= 0) t.outlineWidth = size * outlineWidth;
  t.shadow = shadow;
  // Offsets may be negative or zero, so no number could stand for "not given"; the separate flag
  // does that.
  if (hasShadowOffset) t.shadowOffset = {size * shadowOffset.x, size * shadowOffset.y};
  return t;
}

// Null means the key was not given, which the getters below turn into their fallback. The getters
// don't look at the value's type, so ask with the one that matches the key's rule: Number on a
// text value would read n, which the reader never filled.
const LayoutValue* LayoutProps::Find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}
float LayoutProps::Number(const std::string& key, float fallback) const {
  const LayoutValue* v = Find(key);
  return v ? float(v->n[0]) : fallback;
}
// The cast would cut off a fraction, but a value read under a Count rule has already passed as a
// whole number in that rule's range.
int LayoutProps::Count(const std::string& key, int fallback) const {
  const LayoutValue* v = Find(key);
  return v ? int(v->n[0]) : fallback;
}
bool LayoutProps::Flag(const std::string& key, bool fallback) const {
  const LayoutValue* v = Find(key);
  return v ? v->flag : fallback;
}
Color LayoutProps::ColorOf(const std::string& key, Color fallback) const {
  const LayoutValue* v = Find(key);
  return v ? v->color : fallback;
}
Vec2 LayoutProps::Pair(const std::string& key, Vec2 fallback) const {
  const LayoutValue* v = Find(key);
  return v ? Vec2{float(v->n[0]), float(v->n[1])} : fallback;
}
Vec3 LayoutProps::Triple(const std::string& key, Vec3 fallback) const {
  const LayoutValue* v = Find(key);
  return v ? Vec3{float(v->n[0]), float(v->n[1]), float(v->n[2])} : fallback;
}
// Four numbers are there even when the file gave a single one, because ReadValue spreads it over
// all sides. Their order is left, bottom, right, top.
Edges LayoutProps::Margins(const std::string& key, Edges fallback) const {
  const LayoutValue* v = Find(key);
  return v ? Edges{float(v->n[0]), float(v->n[1]), float(v->n[2]), float(v->n[3])} : fallback;
}
std::string LayoutProps::Text(const std::string& key, const std::string& fallback) const {
  const LayoutValue* v = Find(key);
  return v ? v->text : fallback;
}
// The colour comes from colorKey if given, else from the font, else from the default TextStyle.
// Without a font the default look is used and only the size and colour are set on it.
TextStyle LayoutProps::TextLook(const std::string& key, float size, const std::string& colorKey) const {
  const LayoutValue* font = Find(key);
  LayoutFont look = font ? font->font : LayoutFont{};
  TextStyle t = font ? look.Style(size, look.color) : TextStyle{};
  t.fontSize = size;
  t.color = ColorOf(colorKey, t.color);
  return t;
}

// Registering a name a second time replaces the earlier entry, here and in the other Add methods.
// Names must be registered before a sheet or layout that uses them is parsed, since the reader
// looks them up while it reads.
void LayoutCatalog::AddKind(std::string name, std::vector<PropRule> props, KindBuild build) {
  kinds_[std::move(name)] = {std::move(props), std::move(build)};
}
// The fields are handed on as a pointer and not copied here, so they have to live as long as the
// catalog uses them.
void LayoutCatalog::AddBehaviour(std::string name, std::vector<PropRule> props, BehaviourAttach attach,
                                 const NodeFields* fields) {
  behaviours_[std::move(name)] = {std::move(props), std::move(attach), fields};
}
void LayoutCatalog::AddSpriteKind(std::string name, std::vector<PropRule> props, SpriteMake make) {
  sprites_[std::move(name)] = {std::move(props), std::move(make)};
}
void LayoutCatalog::AddIcon(std::string name, std::function<Sprite(World&)> make) {
  icons_[std::move(name)] = std::move(make);
}
void LayoutCatalog::AddTexture(std::string name, std::function<std::shared_ptr<const Texture>(World&)> make) {
  textures_[std::move(name)] = std::move(make);
}
void LayoutCatalog::AddSource(std::string name, std::function<std::string(const World&)> make) {
  sources_[std::move(name)] = std::move(make);
}

const LayoutCatalog::Kind* LayoutCatalog::FindKind(const std::string& name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : &it->second;
}
const LayoutCatalog::Behaviour* LayoutCatalog::FindBehaviour(const std::string& name) const {
  auto it = behaviours_.find(name);
  return it == behaviours_.end() ? nullptr : &it->second;
}
const LayoutCatalog::SpriteKind* LayoutCatalog::FindSpriteKind(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}
// Only the types whose values are names registered with the catalog, or keys of the string table,
// can answer true. Without a string table every key counts as unknown, so a layout with a String
// property then fails to parse.
bool LayoutCatalog::HasName(PropType group, const std::string& name) const {
  switch (group) {
    case PropType::Icon:
      return icons_.count(name) > 0;
    case PropType::Texture:
      return textures_.count(name) > 0;
    case PropType::Source:
      return sources_.count(name) > 0;
    case PropType::String:
      return strings_ && strings_->HasKey(name);
    default:
      return false;
  }
}
// Used for styles, which are read before it is known which kind of node will wear them. The first
// rule with that key wins, looking through kinds, then behaviours, then sprite kinds. A style's
// value must pass that rule first; ReadNode later checks it with Fits against the rule of the
// node's actual kind.
const PropRule* LayoutCatalog::AnyRule(const std::string& key) const {
  auto in = [&](const std::vector<PropRule>& rules) -> const PropRule* {
    for (auto& s : rules)
      if (s.key == key) return &s;
    return nullptr;
  };
  for (auto& [name, k] : kinds_)
    if (auto* s = in(k.props)) return s;
  for (auto& [name, b] : behaviours_)
    if (auto* s = in(b.props)) return s;
  for (auto& [name, k] : sprites_)
    if (auto* s = in(k.props)) return s;
  return nullptr;
}
// An unknown name gives an empty sprite instead of an error. Names in a parsed layout were already
// checked with HasName. The maker runs again on each call; nothing is kept here.
Sprite LayoutCatalog::MakeIcon(World& w, const std::string& name) const {
  auto it = icons_.find(name);
  return it == icons_.end() ? Sprite{} : it->second(w);
}
std::shared_ptr<const Texture> LayoutCatalog::MakeTexture(World& w, const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second(w);
}
std::string LayoutCatalog::MakeSource(const World& w, const std::string& name) const {
  auto it = sources_.find(name);
  return it == sources_.end() ? std::string() : it->second(w);
}

namespace {

// Control characters shown as escapes, so that a message quoting the file stays one line.
std::string Flat(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A plain char may be signed, which would make the bytes of UTF-8 letters negative and so
    // smaller than 0x20. As unsigned they stay above 0x7f and pass through unchanged.
    auto u = static_cast<unsigned char>(c);
    // Only the newline gets a visible escape. The other control characters become one space each,
    // so a tab between a and b shows as "a b".
    if (c == '\n')
      out += "\\n";
    else if (u < 0x20 || u == 0x7f)
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string Q(const std::string& s) { return "\"" + Flat(s) + "\""; }

std::string TypeWords(const PropRule& s) {
  auto range = [&] {
    // The stream writes numbers without trailing zeros, so the bounds -1e5 and 1e5 read " from
    // -100000 to 100000" in a message.
    std::ostringstream o;
    o << " from " << s.lo << " to " << s.hi;
    return o.str();
  };
  switch (s.type) {
    case PropType::Number:
      return "a number" + range();
    case PropType::Count:
      return "a whole number" + range();
    case PropType::Flag:
      return "true or false";
    case PropType::Color:
      return "a colour (a palette name, \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)";
    case PropType::Pair:
      return "[x, y] with each" + range();
    case PropType::Triple:
      return "[x, y, z] with each" + range();
    case PropType::Margins:
      return "a number or [left, bottom, right, top], each" + range();
    case PropType::Text:
      return "a text";
    case PropType::Choice: {
      std::string words = "one of";
      for (std::size_t i = 0; i < s.choices.size(); ++i) words += (i ? ", " : " ") + Q(s.choices[i]);
      return words;
    }
    case PropType::Icon:
      return "the name of an icon";
    case PropType::Texture:
      return "the name of a texture";
    case PropType::Source:
      return "the name of a text source";
    case PropType::String:
      return "a key of the string table";
    case PropType::Font:
      return "the name of a font of the style sheet";
  }
  return "a value";
}

// Null is how callers learn that a key is unknown. The result points into the given rules and is
// good only as long as they are.
const PropRule* RuleIn(const std::vector<PropRule>& rules, const std::string& key) {
  for (auto& s : rules)
    if (s.key == key) return &s;
  return nullptr;
}

// Both ends belong to the range. The finite check keeps infinity out even under a rule with an
// infinite bound; NaN fails the comparisons as well.
bool InRange(const PropRule& s, double v) { return std::isfinite(v) && v >= s.lo && v <= s.hi; }

// Whether an already typed value (a style's) suits another rule of the same key.
bool Fits(const PropRule& s, const LayoutValue& v) {
  // The types must be the same, not just alike: a value read as Count does not suit a Number rule,
  // though every whole number is a number.
  if (s.type != v.type) return false;
  int count = 0;
  switch (s.type) {
    case PropType::Number:
    case PropType::Count:
      count = 1;
      break;
    case PropType::Pair:
      count = 2;
      break;
    case PropType::Triple:
      count = 3;
      break;
    case PropType::Margins:
      count = 4;
      break;
    // Two kinds may list different choices under the same key, so a word that was fine for the
    // rule the style was read with is looked up again in this one.
    case PropType::Choice:
      for (auto& c : s.choices)
        if (c == v.text) return true;
      return false;
    default:
      return true;
  }
  // For example, a corner radius of 12 read under a rule from 0 to 100 fails here for a kind that
  // takes 0 to 10. For pairs, triples and margins each number has to fit.
  for (int i = 0; i < count; ++i)
    if (!InRange(s, v.n[i])) return false;
  return true;
}

// These are the keys a node handles itself instead of passing them to its kind. ReadProps skips
// them on nodes, and ReadSheet refuses them in styles. A kind's own property must not use one of
// these names, as its value on a node would be skipped; a new key that ReadNode handles must be
// added here, or ReadProps reports it as unknown.
const std::set<std::string>& StructuralKeys() {
  static const std::set<std::string> keys = {"name",       "kind",   "template", "style", "children",
                                             "behaviours", "active", "drawn",    "scale", "fill",
                                             "anchor",     "pos",    "size",     "pivot", "note"};
  return keys;
}

// Reads one sheet or one layout, then is thrown away. Each step returns false on a fault and its
// caller passes that straight up, so reading stops at the first one and `error` holds it. The
// catalog and the sheet are only referred to and must outlive the reader. When a sheet is being
// read, sheet_ starts as null and is set once the colours are in.
class Reader {
 public:
  Reader(std::string path, const LayoutCatalog& catalog, const LayoutStyleSheet* sheet)
      : path_(std::move(path)), catalog_(catalog), sheet_(sheet) {}

  std::string error;

  // `place` says where in the file: "node \"Card/m_Btn_Play\"", "style \"pill\"", ... (empty: the file).
  bool Fail(const std::string& place, const std::string& what) {
    // The first fault is kept and a later call can't overwrite it. Returning false lets callers
    // write "return Fail(...)". A finished message looks like: menu.json: node "Card/Play":
    // unknown style "pill".
    if (error.empty()) error = path_ + ": " + (place.empty() ? std::string() : place + ": ") + what;
    return false;
  }
  static std::string At(const std::string& nodePath) { return nodePath.empty() ? "" : "node " + Q(nodePath); }

  bool Parse(const std::string& text, json& out) {
    if (std::string why; !ParseJsonText(text, out, why))
      return Fail("not JSON", why.substr(why.find(": ") + 2));
    // An array or a bare number is valid JSON too, but the code after this asks for the keys of j,
    // which the JSON library allows only on objects.
    if (!out.is_object()) return Fail("not a layout", "the file must hold one JSON object");
    return true;
  }

  // Leaves `out` as it was on a fault and reports nothing, so the caller has to word the error. A
  // whole number is asked for only when the rule is a Count.
  bool ReadNumber(const json& v, const PropRule& s, double& out) {
    if (!NumberFault(v, s.lo, s.hi, s.type == PropType::Count).empty()) return false;
    out = v.get<double>();
    return true;
  }

  // "#RRGGBB", "#RRGGBBAA", [r, g, b(, a)] from 0 to 1, or (where names are allowed) a colour of the sheet.
  bool ReadColor(const json& v, Color& out, bool namesAllowed) {
    // rfind with position 0 looks at the first character only, so this asks whether the string
    // does not start with '#'. Such a string is a colour name and never reaches the code that
    // reads hex digits.
    if (v.is_string() && v.get_ref<const std::string&>().rfind('#', 0) != 0) {
      if (!namesAllowed || !sheet_) return false;
      auto it = sheet_->colors.find(v.get<std::string>());
      if (it == sheet_->colors.end()) return false;
      out = it->second;
      return true;
    }
    return ReadUnitColor(v, out);
  }

  // The array must have exactly `count` entries, and `out` needs room for them. If a later entry
  // is wrong, the earlier ones are already written, so the caller must drop `out` on false.
  bool ReadNumbers(const json& v, const PropRule& s, int count, double* out) {
    if (!v.is_array() || int(v.size()) != count) return false;
    for (int i = 0; i < count; ++i)
      if (!ReadNumber(v[std::size_t(i)], s, out[i])) return false;
    return true;
  }

  // One value of that rule; the reason names the key and what it takes.
  bool ReadValue(const std::string& place, const PropRule& s, const json& v, LayoutValue& out) {
    // The type is stored with the value because Fits compares it when a style meets a node's kind.
    // If this returns false, `out` may be half filled and must not be used.
    out.type = s.type;
    bool ok = false;
    switch (s.type) {
      case PropType::Number:
      case PropType::Count:
        ok = ReadNumber(v, s, out.n[0]);
        break;
      case PropType::Flag:
        ok = v.is_boolean();
        if (ok) out.flag = v.get<bool>();
        break;
      case PropType::Color:
        ok = ReadColor(v, out.color, true);
        // Only a string that was meant as a name gets the "unknown colour" message. A malformed
        // "#12" or a bad array falls to the general message below, which lists the accepted forms.
        if (!ok && v.is_string() && v.get<std::string>().rfind('#', 0) != 0)
          return Fail(place, Q(s.key) + ": unknown colour " + Q(v.get<std::string>()));
        break;
      case PropType::Pair:
        ok = ReadNumbers(v, s, 2, out.n);
        break;
      case PropType::Triple:
        ok = ReadNumbers(v, s, 3, out.n);
        break;
      case PropType::Margins:
        if (v.is_number()) {
          ok = ReadNumber(v, s, out.n[0]);
          // One number stands for all four sides: 8 becomes 8, 8, 8, 8. If the number was refused,
          // ok is false and the copies are dropped with the rest.
          out.n[1] = out.n[2] = out.n[3] = out.n[0];
        } else {
          ok = ReadNumbers(v, s, 4, out.n);
        }
        break;
      case PropType::Text:
        ok = v.is_string();
        if (ok) out.text = v.get<std::string>();
        break;
      case PropType::Choice:
        // A value that isn't a string leaves ok false, so the get<std::string> after the loop,
        // which would throw on another type, is not reached.
        if (v.is_string())
          for (auto& c : s.choices) ok |= c == v.get<std::string>();
        if (ok) out.text = v.get<std::string>();
        break;
      case PropType::Icon:
      case PropType::Texture:
      case PropType::Source:
      case PropType::String:
        // A string that names nothing gets a message with that name in it. A value that is no
        // string at all goes on to the general "must be" message.
        if (v.is_string() && !catalog_.HasName(s.type, v.get<std::string>()))
          return Fail(place, Q(s.key) + ": unknown " +
                                 (s.type == PropType::Icon      ? "icon "
                                  : s.type == PropType::Texture ? "texture "
                                  : s.type == PropType::Source  ? "text source "
                                                                : "string key ") +
                                 Q(v.get<std::string>()));
        ok = v.is_string();
        if (ok) out.text = v.get<std::string>();
        break;
      case PropType::Font:
        // The font itself is copied into the value along with its name, so TextLook can work from
        // the properties alone, without the sheet. With no sheet every font is refused.
        if (v.is_string() && sheet_) {
          auto it = sheet_->fonts.find(v.get<std::string>());
          if (it == sheet_->fonts.end())
            return Fail(place, Q(s.key) + ": unknown font " + Q(v.get<std::string>()));
          out.text = it->first;
          out.font = it->second;
          ok = true;
        }
        break;
    }
    if (!ok) return Fail(place, Q(s.key) + " must be " + TypeWords(s));
    return true;
  }

  // Properties other than the structural keys, each one the rules know.
  bool ReadProps(const std::string& place, const json& j, const std::vector<PropRule>& rules,
                 const std::string& what, LayoutProps& out, const std::set<std::string>& skip) {
    // The JSON library keeps an object's keys sorted by name, not in the order of the file. With
    // several faults in one object, the one reported is therefore the first by name.
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (skip.count(it.key())) continue;
      const PropRule* rule = RuleIn(rules, it.key());
      if (!rule) return Fail(place, "unknown key " + Q(it.key()) + " for " + what);
      LayoutValue v;
      if (!ReadValue(place, *rule, it.value(), v)) return false;
      // Set comes after the check, and on a node after the style's values were put in, so the
      // node's own value replaces the style's.
      out.Set(it.key(), std::move(v));
    }
    return true;
  }

  // A missing key is no fault: `out` keeps what the caller put there, so defaults must be set
  // before this call. The rule is made on the spot so that ReadValue does the range check and
  // words the error.
  bool ReadPair(const std::string& where, const json& j, const char* key, double lo, double hi, Vec2& out) {
    if (!j.contains(key)) return true;
    PropRule s{key, PropType::Pair, lo, hi, {}};
    LayoutValue v;
    if (!ReadValue(At(where), s, j[key], v)) return false;
    out = {float(v.n[0]), float(v.n[1])};
    return true;
  }

  // A node is placed in one of two ways: "fill" with margins to its parent's edges, or "size" with
  // an optional "anchor" and "pos". "pivot" goes with both. `out` is written from scratch either
  // way; nothing of an earlier place is merged in.
  bool ReadPlace(const std::string& where, const json& j, Place& out) {
    const bool fill = j.contains("fill");
    if (fill) {
      for (const char* k : {"anchor", "pos", "size"})
        if (j.contains(k)) return Fail(At(where), "\"fill\" and " + Q(k) + " exclude each other");
      Edges e;
      if (!j["fill"].is_boolean()) {
        PropRule s{"fill", PropType::Margins, -1e5, 1e5, {}};
        LayoutValue v;
        if (!ReadValue(At(where), s, j["fill"], v)) return false;
        e = {float(v.n[0]), float(v.n[1]), float(v.n[2]), float(v.n[3])};
      } else if (!j["fill"].get<bool>()) {
        // "fill": false is an error and not the same as leaving the key out, so a node can't carry
        // a switched-off fill next to a size.
        return Fail(At(where), "\"fill\" must be true, a number or [left, bottom, right, top]");
      }
      out = Place::Fill(e.left, e.bottom, e.right, e.top);
      return ReadPair(where, j, "pivot", 0, 1, out.pivot);
    }
    if (!j.contains("size"))
      return Fail(At(where), "a node needs a \"size\", or \"fill\" to fill its parent");
    // The starting values for keys that may be missing: centred, no offset. The zero size doesn't
    // last, since "size" was just found to be there and is read below.
    out = Place::At(Anchors::Center(), {0, 0}, {0, 0});
    if (j.contains("anchor")) {
      const json& a = j["anchor"];
      static const std::map<std::string, Anchors> named = {
          {"topLeft", Anchors::TopLeft()},
          {"top", Anchors::Top()},
          {"topRight", Anchors::TopRight()},
          {"left", Anchors::Left()},
          {"center", Anchors::Center()},
          {"right", Anchors::Right()},
          {"bottomLeft", Anchors::BottomLeft()},
          {"bottom", Anchors::Bottom()},
          {"bottomRight", Anchors::BottomRight()},
          {"stretch", Anchors::Stretch()},
          {"stretchTop", Anchors::StretchTop()},
          {"stretchBottom", Anchors::StretchBottom()},
          {"stretchVertical", Anchors::StretchVertical()},
      };
      if (a.is_string() && named.count(a.get<std::string>())) {
        out.anchors = named.at(a.get<std::string>());
      } else {
        PropRule s{"anchor", PropType::Margins, 0, 1, {}};
        LayoutValue v;
        // ReadValue isn't used here because its margins rule also takes a single number, which
        // makes no sense as an anchor. A name that isn't in the table ends here too, as it is no
        // array. [0, 0.5, 1, 1] gives the minimum corner (0, 0.5) and the maximum corner (1, 1).
        if (!a.is_array() || a.size() != 4 || !ReadNumbers(a, s, 4, v.n))
          return Fail(At(where),
                      "\"anchor\" must be a name (center, top, topLeft, stretch, stretchTop, ...) or "
                      "[minX, minY, maxX, maxY] from 0 to 1");
        out.anchors = {{float(v.n[0]), float(v.n[1])}, {float(v.n[2]), float(v.n[3])}};
      }
    }
    return ReadPair(where, j, "pos", -1e5, 1e5, out.pos) && ReadPair(where, j, "size", -1e5, 1e5, out.size) &&
           ReadPair(where, j, "pivot", 0, 1, out.pivot);
  }

  bool ReadFlag(const std::string& where, const json& j, const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return Fail(At(where), Q(key) + " must be true or false");
    out = j[key].get<bool>();
    return true;
  }

  // Shared by nodes, copies of templates and the root. Keys that are missing change nothing, so a
  // copy keeps its template's "active" and scale unless it gives its own.
  bool ReadCommon(const std::string& where, const json& j, LayoutNode& out) {
    if (!ReadFlag(where, j, "active", out.active) || !ReadFlag(where, j, "drawn", out.drawn)) return false;
    if (j.contains("scale")) {
      PropRule s{"scale", PropType::Triple, -100, 100, {}};
      LayoutValue v;
      if (j["scale"].is_number()) {
        if (!ReadNumber(j["scale"], s, v.n[0]))
          return Fail(At(where), "\"scale\" must be a number from -100 to 100");
        // One number scales all three axes: 2 becomes (2, 2, 2).
        v.n[1] = v.n[2] = v.n[0];
      } else if (!ReadValue(At(where), s, j["scale"], v)) {
        return false;
      }
      out.hasScale = true;
      out.scale = {float(v.n[0]), float(v.n[1]), float(v.n[2])};
    }
    // Notes are for people: their type is checked here, and the text is not kept.
    if (j.contains("note") && !j["note"].is_string()) return Fail(At(where), "\"note\" must be a text");
    return true;
  }

  bool ReadBehaviours(const std::string& where, const json& j, LayoutNode& out) {
    if (!j.contains("behaviours")) return true;
    if (!j["behaviours"].is_array()) return Fail(At(where), "\"behaviours\" must be a list");
    for (const json& b : j["behaviours"]) {
      if (!b.is_object() || !b.contains("type") || !b["type"].is_string())
        return Fail(At(where), "each behaviour must be an object with a \"type\"");
      const std::string type = b["type"].get<std::string>();
      const LayoutCatalog::Behaviour* known = catalog_.FindBehaviour(type);
      if (!known) return Fail(At(where), "unknown behaviour " + Q(type));
      LayoutNode::Behaviour use;
      use.type = type;
      // Only "type" and "note" are set aside here, not the structural keys, so a behaviour may
      // have a property called "size" or "name" where a widget kind may not.
      if (!ReadProps(At(where), b, known->props, "the behaviour " + Q(type), use.props, {"type", "note"}))
        return false;
      out.behaviours.push_back(std::move(use));
    }
    return true;
  }

  // Children are kept in the order of the list. Each is read one level deeper and gets this node's
  // path as the front of its own.
  bool ReadChildren(const std::string& where, const json& j, LayoutNode& out, int depth) {
    if (!j.contains("children")) return true;
    if (!j["children"].is_array()) return Fail(At(where), "\"children\" must be a list");
    for (const json& c : j["children"]) {
      LayoutNode child;
      if (!ReadNode(where, c, child, depth + 1)) return false;
      out.children.push_back(std::move(child));
    }
    return true;
  }

  bool ReadNode(const std::string& parentPath, const json& j, LayoutNode& out, int depth) {
    // Bounds the recursion between ReadNode and ReadChildren. A screen's direct children start at
    // depth 1 and a template at 0; depth 64 is still read and 65 is refused.
    if (depth > 64) return Fail(At(parentPath), "nodes nest more than 64 deep");
    if (!j.is_object()) return Fail(At(parentPath), "a node must be an object");
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      return Fail(At(parentPath), "a node needs a \"name\"");
    const std::string name = j["name"].get<std::string>();
    // The path is built from the names, so "Play" inside "Card" becomes "Card/Play". A node
    // directly under the screen has just its own name, without the screen's.
    const std::string where = parentPath.empty() ? name : parentPath + "/" + name;

    // A copy can change only its name, place, scale and "active". Kind, style, properties,
    // behaviours and children come from the template, and giving them here is an unknown key.
    if (j.contains("template")) {
      // A copy of a template under its own name, placed where the copy says if it says.
      static const std::set<std::string> allowed = {"name", "template", "note",  "fill",   "anchor",
                                                    "pos",  "size",     "pivot", "active", "scale"};
      for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key()))
          return Fail(At(where), "unknown key " + Q(it.key()) + " for a template's copy");
      if (!j["template"].is_string()) return Fail(At(where), "\"template\" must be a text");
      // Only templates read so far can be found. They are read in the order of their names, so a
      // template "Row" may use "Cell", but "Cell" can't use "Row". This also means a template
      // can't contain itself, directly or through another.
      auto t = templates_.find(j["template"].get<std::string>());
      if (t == templates_.end())
        return Fail(At(where), "unknown template " + Q(j["template"].get<std::string>()));
      // Copies the whole subtree. Only the top node gets the new name and path; the nodes below
      // keep the paths they were given in the template.
      out = t->second;
      out.name = name;
      out.path = where;
      // A single placement key replaces the template's whole place, as ReadPlace starts afresh. A
      // copy that gives only "pos" is therefore refused for want of a "size"; it has to repeat the
      // size, or leave out all five keys.
      for (const char* k : {"fill", "anchor", "pos", "size", "pivot"})
        if (j.contains(k)) return ReadPlace(where, j, out.place) && ReadCommon(where, j, out);
      return ReadCommon(where, j, out);
    }

    if (!j.contains("kind") || !j["kind"].is_string()) return Fail(At(where), "a node needs a \"kind\"");
    out.name = name;
    out.path = where;
    out.kind = j["kind"].get<std::string>();
    const LayoutCatalog::Kind* kind = catalog_.FindKind(out.kind);
    if (!kind) return Fail(At(where), "unknown widget kind " + Q(out.kind));
    const std::string what = "a " + out.kind;
    if (j.contains("style")) {
      if (!j["style"].is_string()) return Fail(At(where), "\"style\" must be a text");
      const std::string style = j["style"].get<std::string>();
      // Only ReadFile leads here, and a reader for layouts is always made with a sheet, so sheet_
      // is not null.
      auto it = sheet_->styles.find(style);
      if (it == sheet_->styles.end()) return Fail(At(where), "unknown style " + Q(style));
      // The kind must take every key of the style; one it doesn't know is a fault and is not
      // skipped. These values go in before the node's own properties, so the node can override
      // them one by one.
      for (auto& [key, value] : it->second.Values()) {
        const PropRule* rule = RuleIn(kind->props, key);
        if (!rule)
          return Fail(At(where),
                      "the style " + Q(style) + " has " + Q(key) + ", which " + what + " does not take");
        if (!Fits(*rule, value))
          return Fail(At(where), "the style " + Q(style) + ": " + Q(key) + " must be " + TypeWords(*rule) +
                                     " for " + what);
        out.props.Set(key, value);
      }
    }
    if (!ReadProps(At(where), j, kind->props, what, out.props, StructuralKeys())) return false;
    return ReadPlace(where, j, out.place) && ReadCommon(where, j, out) && ReadBehaviours(where, j, out) &&
           ReadChildren(where, j, out, depth);
  }

  bool ReadFile(const json& j, const std::string& key, LayoutFile& out) {
    static const std::set<std::string> top = {"screen",    "canvas",  "behaviours", "children",
                                              "templates", "sprites", "note"};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!top.count(it.key())) return Fail("", "unknown key " + Q(it.key()));
    // The name inside the file must equal the key it was asked for by, so a file copied or renamed
    // without changing "screen" is refused.
    if (!j.contains("screen") || !j["screen"].is_string() || j["screen"].get<std::string>() != key)
      return Fail("", "\"screen\" must be " + Q(key) + ", the name of the file");
    out.key = key;
    out.root.name = key;
    // The root has no entry of its own in the file, so its kind, path and place are set here
    // instead of being read. It fills its parent.
    out.root.kind = "node";
    out.root.path = key;
    out.root.place = Place::Fill();
    // Giving the key is enough: an empty object makes the root a canvas with the default sort
    // order and touches.
    if (j.contains("canvas")) {
      const json& c = j["canvas"];
      if (!c.is_object()) return Fail("", "\"canvas\" must be an object");
      for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "sortOrder") {
          PropRule s{"sortOrder", PropType::Count, -100000, 100000, {}};
          double v = 0;
          if (!ReadNumber(it.value(), s, v)) return Fail("canvas", "\"sortOrder\" must be " + TypeWords(s));
          // ReadNumber has made sure the value is whole and within 100000 either way, so the cast
          // loses nothing.
          out.sortOrder = int(v);
        } else if (it.key() == "touches") {
          if (!it.value().is_boolean()) return Fail("canvas", "\"touches\" must be true or false");
          out.touches = it.value().get<bool>();
        } else {
          return Fail("canvas", "unknown key " + Q(it.key()));
        }
      }
      out.isCanvas = true;
    }
    if (j.contains("sprites")) {
      if (!j["sprites"].is_object()) return Fail("", "\"sprites\" must be an object");
      for (auto it = j["sprites"].begin(); it != j["sprites"].end(); ++it) {
        const std::string where = "sprite " + Q(it.key());
        const json& s = it.value();
        if (!s.is_object() || !s.contains("kind") || !s["kind"].is_string())
          return Fail(where, "a sprite must be an object with a \"kind\"");
        const LayoutCatalog::SpriteKind* kind = catalog_.FindSpriteKind(s["kind"].get<std::string>());
        if (!kind) return Fail(where, "unknown sprite kind " + Q(s["kind"].get<std::string>()));
        LayoutSprite sprite;
        sprite.kind = s["kind"].get<std::string>();
        if (!ReadProps(where, s, kind->props, "a " + sprite.kind + " sprite", sprite.props, {"kind", "note"}))
          return false;
        out.sprites[it.key()] = std::move(sprite);
      }
    }
    // Has to come before the children, because ReadNode looks up copies in templates_ while it
    // reads them.
    if (j.contains("templates")) {
      if (!j["templates"].is_object()) return Fail("", "\"templates\" must be an object");
      for (auto it = j["templates"].begin(); it != j["templates"].end(); ++it) {
        LayoutNode node;
        if (!ReadNode("", it.value(), node, 0)) return false;
        // Kept twice: the reader needs it to resolve copies in this file, and the layout keeps it
        // so that the template can still be built by name later. The copy has to be made before
        // the move on the next line empties the node. The key, not the node's own "name", is what
        // a copy refers to.
        templates_[it.key()] = node;
        out.templates[it.key()] = std::move(node);
      }
    }
    // The top-level keys allow no "active", "drawn" or "scale", so for the root ReadCommon has
    // only the note to check.
    if (!ReadCommon(key, j, out.root) || !ReadBehaviours(key, j, out.root)) return false;
    if (j.contains("children")) {
      if (!j["children"].is_array()) return Fail("", "\"children\" must be a list");
      // ReadChildren isn't used here because it would put the screen's name in front of every
      // path.
      for (const json& c : j["children"]) {
        LayoutNode child;
        if (!ReadNode("", c, child, 1)) return false;
        out.root.children.push_back(std::move(child));
      }
    }
    return true;
  }

  bool ReadSheet(const json& j, LayoutStyleSheet& out) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "colors" && it.key() != "fonts" && it.key() != "styles" && it.key() != "note")
        return Fail("", "unknown key " + Q(it.key()));
    auto section = [&](const char* name) -> const json* {
      if (!j.contains(name)) return nullptr;
      return &j[name];
    };
    if (const json* colors = section("colors")) {
      if (!colors->is_object()) return Fail("", "\"colors\" must be an object");
      for (auto it = colors->begin(); it != colors->end(); ++it) {
        Color c;
        // Names are refused here, so a palette colour can't be defined through another one.
        if (!ReadColor(it.value(), c, false))
          return Fail("colour " + Q(it.key()),
                      "must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1");
        out.colors[it.key()] = c;
      }
    }
    sheet_ = &out;  // fonts and styles may name the colours above, styles the fonts
    if (const json* fonts = section("fonts")) {
      if (!fonts->is_object()) return Fail("", "\"fonts\" must be an object");
      for (auto it = fonts->begin(); it != fonts->end(); ++it) {
        const std::string where = "font " + Q(it.key());
        if (!it.value().is_object()) return Fail(where, "a font must be an object");
        LayoutFont f;
        for (auto p = it.value().begin(); p != it.value().end(); ++p) {
          const std::string& k = p.key();
          const json& v = p.value();
          PropRule size{k, PropType::Number, 0, 1, {}};
          PropRule offset{k, PropType::Pair, -1, 1, {}};
          double n[2] = {0, 0};
          if (k == "color" || k == "outline" || k == "shadow") {
            Color c;
            // Names are allowed now: the palette is complete and sheet_ points at the sheet being
            // read.
            if (!ReadColor(v, c, true)) return Fail(where, Q(k) + " must be a colour");
            (k == "color" ? f.color : k == "outline" ? f.outline : f.shadow) = c;
          } else if (k == "bold") {
            if (!v.is_boolean()) return Fail(where, "\"bold\" must be true or false");
            f.bold = v.get<bool>();
          } else if (k == "outlineWidth") {
            if (!ReadNumber(v, size, n[0]))
              return Fail(where, "\"outlineWidth\" must be " + TypeWords(size) + " (in font sizes)");
            f.outlineWidth = float(n[0]);
          } else if (k == "shadowOffset") {
            if (!ReadNumbers(v, offset, 2, n))
              return Fail(where, "\"shadowOffset\" must be " + TypeWords(offset) + " (in font sizes)");
            f.hasShadowOffset = true;
            f.shadowOffset = {float(n[0]), float(n[1])};
          } else if (k != "note") {
            return Fail(where, "unknown key " + Q(k));
          }
        }
        out.fonts[it.key()] = f;
      }
    }
    if (const json* styles = section("styles")) {
      if (!styles->is_object()) return Fail("", "\"styles\" must be an object");
      for (auto it = styles->begin(); it != styles->end(); ++it) {
        const std::string where = "style " + Q(it.key());
        if (!it.value().is_object()) return Fail(where, "a style must be an object");
        LayoutProps props;
        for (auto p = it.value().begin(); p != it.value().end(); ++p) {
          if (p.key() == "note") continue;
          // A style's values go into a node's properties, while place, children and the like are
          // read from the node's JSON. One of these keys in a style would have no effect, so it is
          // reported.
          if (StructuralKeys().count(p.key()))
            return Fail(where, Q(p.key()) + " belongs on a node, not in a style");
          const PropRule* rule = catalog_.AnyRule(p.key());
          if (!rule) return Fail(where, "unknown key " + Q(p.key()));
          LayoutValue v;
          if (!ReadValue(where, *rule, p.value(), v)) return false;
          props.Set(p.key(), std::move(v));
        }
        out.styles[it.key()] = std::move(props);
      }
    }
    return true;
  }

 private:
  std::string path_;
  const LayoutCatalog& catalog_;
  const LayoutStyleSheet* sheet_;
  std::map<std::string, LayoutNode> templates_;
};

// Adds "missing asset: " to whatever reason Files::Read gives, which includes more than a missing
// file, such as one over the size limit.
bool ReadText(const std::string& path, std::string& text, std::string& error) {
  if (Files::Read(path, Files::MaxAssetBytes, text, error)) return true;
  error = "missing asset: " + error;
  return false;
}

}  // namespace

// Anything `out` held before is dropped at the start. On failure it may hold the part read before
// the fault, so use it only when this returns true; `error` is written only on failure.
bool ParseStyleSheet(const std::string& text, const std::string& path, const LayoutCatalog& catalog,
                     LayoutStyleSheet& out, std::string& error) {
  Reader r(path, catalog, nullptr);
  json j;
  out = LayoutStyleSheet{};
  out.path = path;
  if (!r.Parse(text, j) || !r.ReadSheet(j, out)) {
    error = r.error;
    return false;
  }
  return true;
}

bool ReadStyleSheet(const std::string& path, const LayoutCatalog& catalog, LayoutStyleSheet& out,
                    std::string& error) {
  std::string text;
  return ReadText(path, text, error) && ParseStyleSheet(text, path, catalog, out, error);
}

// The sheet must have been parsed before, and with the same catalog, since its values were typed
// by that catalog's rules. Colours, fonts and style values are copied into the nodes, so a changed
// sheet shows only after the layout is parsed again.
bool ParseLayoutFile(const std::string& text, const std::string& path, const std::string& key,
                     const LayoutStyleSheet& sheet, const LayoutCatalog& catalog, LayoutFile& out,
                     std::string& error) {
  Reader r(path, catalog, &sheet);
  json j;
  out = LayoutFile{};
  out.path = path;
  if (!r.Parse(text, j) || !r.ReadFile(j, key, out)) {
    error = r.error;
    return false;
  }
  return true;
}

// If the file can't be read, parsing doesn't start and `out` keeps its old content; a fault in the
// text, by contrast, comes after `out` was reset.
bool ReadLayoutFile(const std::string& path, const std::string& key, const LayoutStyleSheet& sheet,
                    const LayoutCatalog& catalog, LayoutFile& out, std::string& error) {
  std::string text;
  return ReadText(path, text, error) && ParseLayoutFile(text, path, key, sheet, catalog, out, error);
}

}  // namespace Ostrel::Engine
