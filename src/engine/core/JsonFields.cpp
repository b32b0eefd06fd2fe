// Typed, range-checked reads of a JSON object's fields that name the faulty field in their one-line message.
#include "engine/core/JsonFields.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

namespace Ostrel::Engine {

// Turns JSON text into checked C++ values, keeping one readable message for the first fault.
// ParseJsonText builds the document, and a JsonFields then wraps one object of it. The typed reads
// fetch their value through Get, which notes the key in read_, test it, and write their output
// only once the whole value has passed. Faults go through Fail, which puts the field's path in
// front. Finish compares the object's keys with read_, so it has to come after the last read.
std::string FormatNumber(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", value);
  return buf;
}

namespace {

// Words the bounds for a message: 0 and 1 give "from 0 to 1", or "above 0, at most 1" when the
// lower bound itself is refused. FormatNumber's seven digits hide the noise of a float bound
// widened to double, so 0.1f still prints as "0.1".
std::string Range(double lo, double hi, bool above) {
  return std::string(above ? "above " : "from ") + FormatNumber(lo) + (above ? ", at most " : " to ") +
         FormatNumber(hi);
}

std::string Indexed(const char* key, std::size_t index) {
  return std::string(key) + "[" + std::to_string(index) + "]";
}

// Quotes a faulty value in a message. Values other than numbers are dumped as JSON, so a string
// keeps its quotes and "5" can be told from 5. A dump over 40 bytes is cut to 37 plus three dots,
// which keeps a large array from swamping the line.
std::string Shown(const nlohmann::json& v) {
  if (v.is_number()) return FormatNumber(v.get<double>());
  std::string text = v.dump();
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

}  // namespace

// An empty result means the value passed. The whole-number test goes by the JSON type, not the
// value, so 3.0 is refused where 3 is accepted.
std::string NumberFault(const nlohmann::json& v, double lo, double hi, bool whole, bool above) {
  if (whole ? !v.is_number_integer() : !v.is_number())
    return Shown(v) + (whole ? " is not a whole number" : " is not a number");
  // Unsigned values past int64 read as their own type; as a double they stay out of any int range.
  const double d = v.is_number_unsigned() ? double(v.get<uint64_t>()) : v.get<double>();
  // Written as what must hold rather than what must not, so a NaN, for which each comparison is
  // false, counts as out of range.
  if ((above ? d > lo : d >= lo) && d <= hi) return {};
  return Shown(v) + " is out of range (" + Range(lo, hi, above) + ")";
}

bool ReadUnitColor(const nlohmann::json& v, Color& out) {
  if (v.is_string()) return ParseHexColor(v.get<std::string>(), out);
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  // Alpha starts at 1 and stays there when only three numbers are given: [1, 0.5, 0] becomes
  // opaque. The channels gather here first, so a bad one leaves out untouched.
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!NumberFault(v[i], 0, 1).empty()) return false;
    c[i] = float(v[i].get<double>());
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

namespace {
// The DOM builder, keeping the parser's message instead of throwing it (the browser build has no exceptions).
// It also refuses what the library would take quietly or choke on later: a key given twice in one object
// (the library keeps the last) and nesting deeper than MaxJsonDepth (printing or comparing such a value
// recurses once per level).
class QuietDomParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Base = json_sax_dom_parser<nlohmann::json>;

 public:
  // The false turns off the base class's throwing, so a fault comes back as a false result from
  // the parse.
  explicit QuietDomParser(nlohmann::json& root) : Base(root, false) {}
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    message = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, ..." without the library's tag.
    if (auto close = message.find("] "); message.rfind("[json.", 0) == 0 && close != std::string::npos)
      message.erase(0, close + 2);
    // It quotes the bytes last read, which need not be text: the message is printed and sent as JSON.
    for (char& c : message)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    // Returning false from a handler stops the parse, so the message describes the first fault
    // met.
    return false;
  }
  // Each open object gets its own set of keys. Arrays need none, since they hold no keys of their
  // own.
  bool start_object(std::size_t n) {
    keys_.emplace_back();
    return Deeper() && Base::start_object(n);
  }
  bool end_object() {
    // The enclosing object's set is on top again, so a name may recur at another level: {"a":
    // {"a": 1}} is accepted, {"a": 1, "a": 2} is not.
    keys_.pop_back();
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t n) { return Deeper() && Base::start_array(n); }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  // A key can only arrive inside an open object, so keys_ has a last element here. The check runs
  // before the base class sees the key and could overwrite the earlier value.
  bool key(std::string& k) {
    if (!keys_.back().insert(k).second) {
      message = "the key \"" + Log::Excerpt(k) + "\" is given twice in one object";
      return false;
    }
    return Base::key(k);
  }
  std::string message;

 private:
  // Counts arrays and objects together, and both end handlers count back down. With a limit of 64,
  // the 64th open level is accepted and the 65th stops the parse.
  bool Deeper() {
    if (++depth_ <= MaxJsonDepth) return true;
    message = "nested more than " + std::to_string(MaxJsonDepth) + " levels deep";
    return false;
  }
  int depth_ = 0;
  std::vector<std::set<std::string, std::less<>>> keys_;
};
}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
  // The library takes a NUL byte as the end of the input, so whatever followed it would be dropped
  // without a word.
  if (text.find('\0') != std::string_view::npos) {
    error = "not JSON: the file holds a NUL byte";
    return false;
  }
  // Parsing into a local document keeps a half-built one from reaching out when the text turns out
  // faulty.
  nlohmann::json doc;
  QuietDomParser sax(doc);
  if (!nlohmann::json::sax_parse(text, &sax) || !sax.message.empty()) {
    error = "not JSON: " + (sax.message.empty() ? std::string("unreadable") : sax.message);
    return false;
  }
  out = std::move(doc);
  return true;
}

JsonFields::JsonFields(const nlohmann::json& object, std::string path)
    : object_(object), path_(std::move(path)) {
  // The fault is recorded, not thrown. Get then finds nothing in such a value, and any "is
  // missing" that follows cannot replace this message.
  if (!object_.is_object()) Fail("must be an object");
}

// Later faults are dropped, since they often follow from the first. Path "parts[2]", field
// "radius" and message "is missing" give "parts[2].radius: is missing"; with neither path nor
// field the message stands alone.
void JsonFields::Fail(const std::string& message, std::string_view field) {
  if (!error_.empty()) return;
  std::string where = field.empty() ? path_ : PathOf(std::string(field).c_str());
  error_ = where.empty() ? message : where + ": " + message;
}

std::string JsonFields::PathOf(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

std::string JsonFields::PathOf(const char* key, std::size_t index) const {
  return PathOf(key) + "[" + std::to_string(index) + "]";
}

// Does not mark the key as read, so a key that is only tested here is still reported by Finish.
bool JsonFields::Has(const char* key) const { return object_.is_object() && object_.contains(key); }

// The pointer leads into the caller's object and is good only while that object stays alive and
// unchanged.
const nlohmann::json* JsonFields::Get(const char* key) {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end()) return nullptr;
  // Marked before its value is checked, and once however often it is read. An absent key is not
  // noted.
  if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.emplace_back(key);
  return &*it;
}

// The shared answer for an absent key. An optional one yields true with the output untouched, so a
// caller can preset a default, but must not take true to mean that a value was written.
bool JsonFields::Required(const char* key, bool required) {
  if (required) Fail("is missing", key);
  return !required;
}

bool JsonFields::Float(const char* key, float& out, float lo, float hi, bool required, bool above) {
  double d = 0;
  if (!Number(key, d, lo, hi, required, above)) return false;
  // For an absent optional key Number succeeds and leaves d at 0. Without this test that 0 would
  // overwrite the caller's default.
  if (Has(key)) out = static_cast<float>(d);
  return true;
}

bool JsonFields::Number(const char* key, double& out, double lo, double hi, bool required, bool above) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  if (std::string why = NumberFault(*v, lo, hi, false, above); !why.empty()) {
    Fail(why, key);
    return false;
  }
  out = v->get<double>();
  return true;
}

bool JsonFields::Int(const char* key, int& out, int lo, int hi, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  if (std::string why = NumberFault(*v, lo, hi, true); !why.empty()) {
    Fail(why, key);
    return false;
  }
  // The value already lies between two int bounds, so neither conversion can change it.
  out = static_cast<int>(v->get<int64_t>());
  return true;
}

bool JsonFields::Bool(const char* key, bool& out, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  // Numbers do not stand in for booleans: 1 is refused with "1 is not true or false".
  if (!v->is_boolean()) {
    Fail(Shown(*v) + " is not true or false", key);
    return false;
  }
  out = v->get<bool>();
  return true;
}

bool JsonFields::String(const char* key, std::string& out, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  if (!v->is_string()) {
    Fail(Shown(*v) + " is not a string", key);
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool JsonFields::Vector(const char* key, Vec3& out, float lo, float hi, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  if (!v->is_array() || v->size() != 3) {
    Fail(Shown(*v) + " is not a list of three numbers", key);
    return false;
  }
  // Collected here so that a fault in the third number does not leave out half changed. The
  // message names the element, as in "key[2]".
  float c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& n = (*v)[i];
    if (std::string why = NumberFault(n, lo, hi); !why.empty()) {
      Fail(why, Indexed(key, i));
      return false;
    }
    c[i] = static_cast<float>(n.get<double>());
  }
  out = {c[0], c[1], c[2]};
  return true;
}

// Reads points of two or three numbers into the same Vec3 list, replacing what out held. A bad
// coordinate is reported under its point's index, such as "key[4]", without saying which
// coordinate it was.
bool JsonFields::Points(const char* key, std::vector<Vec3>& out, int dims, std::size_t least, float lo,
                        float hi, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  const std::string shape = dims == 2 ? "[a, b]" : "[x, y, z]";
  if (!v->is_array() || v->size() < least) {
    Fail("must list at least " + std::to_string(least) + " points " + shape, key);
    return false;
  }
  std::vector<Vec3> points;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& p = (*v)[i];
    const std::string field = Indexed(key, i);
    if (!p.is_array() || p.size() != std::size_t(dims)) {
      Fail(Shown(p) + " is not a point " + shape, field);
      return false;
    }
    // With dims of 2 the third slot keeps its zero, so [3, 4] becomes (3, 4, 0).
    float c[3] = {0, 0, 0};
    for (int d = 0; d < dims; ++d) {
      const nlohmann::json& n = p[std::size_t(d)];
      if (std::string why = NumberFault(n, lo, hi); !why.empty()) {
        Fail(why, field);
        return false;
      }
      c[d] = static_cast<float>(n.get<double>());
    }
    points.push_back({c[0], c[1], c[2]});
  }
  out = std::move(points);
  return true;
}

// As Points does for points, this replaces the whole list on success and leaves it alone on a
// fault. With least at 0 an empty array passes and clears the list.
bool JsonFields::Floats(const char* key, std::vector<float>& out, std::size_t least, float lo, float hi,
                        bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  if (!v->is_array() || v->size() < least) {
    Fail("must list at least " + std::to_string(least) + " numbers", key);
    return false;
  }
  std::vector<float> values;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& n = (*v)[i];
    if (std::string why = NumberFault(n, lo, hi); !why.empty()) {
      Fail(why, Indexed(key, i));
      return false;
    }
    values.push_back(static_cast<float>(n.get<double>()));
  }
  out = std::move(values);
  return true;
}

bool JsonFields::Rows(const char* key, std::vector<std::vector<double>>& out, std::size_t minWidth,
                      std::size_t maxWidth, std::size_t least, double lo, double hi, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  // Equal widths read as "3", differing ones as "2 to 4".
  const std::string shape = minWidth == maxWidth
                                ? std::to_string(minWidth)
                                : std::to_string(minWidth) + " to " + std::to_string(maxWidth);
  if (!v->is_array() || v->size() < least) {
    Fail("must list at least " + std::to_string(least) + " lists of " + shape + " numbers", key);
    return false;
  }
  std::vector<std::vector<double>> rows;
  rows.reserve(v->size());
  for (std::size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& row = (*v)[i];
    const std::string field = Indexed(key, i);
    // Rows may differ in length within the limits, so users of the result must go by each row's
    // own size.
    if (!row.is_array() || row.size() < minWidth || row.size() > maxWidth) {
      Fail(Shown(row) + " is not a list of " + shape + " numbers", field);
      return false;
    }
    std::vector<double> values;
    for (const nlohmann::json& n : row) {
      if (std::string why = NumberFault(n, lo, hi); !why.empty()) {
        Fail(why, field);
        return false;
      }
      values.push_back(n.get<double>());
    }
    rows.push_back(std::move(values));
  }
  out = std::move(rows);
  return true;
}

bool ParseHexColor(std::string_view s, Color& out) {
  // The length is tested first, so s[0] is not read from an empty text.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  int bytes[4] = {0, 0, 0, 255};
  // Takes the digits in pairs after the '#'. In "#FF8000" i runs 1, 3, 5 and i / 2 gives slots 0,
  // 1, 2 with 255, 128 and 0; the alpha slot keeps 255 unless a fourth pair is there.
  for (std::size_t i = 1; i + 1 < s.size(); i += 2) {
    const int hi = digit(s[i]), lo = digit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = hi * 16 + lo;
  }
  out = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
  return true;
}

bool JsonFields::HexColor(const char* key, Color& out, bool required) {
  const nlohmann::json* v = Get(key);
  if (!v) return Required(key, required);
  // The type test comes first because get<std::string> fails on a value of another type. Arrays of
  // channels, which ReadUnitColor takes, are refused here.
  if (!v->is_string() || !ParseHexColor(v->get<std::string>(), out)) {
    Fail(Shown(*v) + " is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"", key);
    return false;
  }
  return true;
}

bool JsonFields::Finish() {
  // A recorded fault already settles the answer, and a value that is not an object has no keys to
  // go through.
  if (!Ok() || !object_.is_object()) return Ok();
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) {
      // The key is the content file's own text, so it is shortened and its control characters
      // replaced to keep the message on one line.
      Fail("unknown key", Log::Excerpt(it.key()));
      break;
    }
  return Ok();
}

}  // namespace Ostrel::Engine
