// Strict reading of one JSON object from a content file: typed fields with ranges, and no key left unread.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Ostrel::Engine {

// Reads the fields of one object, keeping the first fault as a message that starts with the field's path
// ("parts[2].radius: ..."). A missing optional field leaves its output as it was. Finish() then fails on any
// key that no read asked for, so a misspelt key is reported instead of quietly ignored.
class JsonFields {
 public:
  // path names the object in messages ("" for a file's top level, else e.g. "parts[2]"). The reader keeps a
  // reference: the object must outlive it.
  JsonFields(const nlohmann::json& object, std::string path);

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Records a fault of the object itself, or of one of its fields when key is given; the first one stays.
  void Fail(const std::string& message, std::string_view field = {});
  // The path of a field, for the messages of nested readers.
  std::string PathOf(const char* key) const;
  std::string PathOf(const char* key, std::size_t index) const;

  bool Has(const char* key) const;
  // The raw value, marked as read; nullptr when absent.
  const nlohmann::json* Get(const char* key);

  // Numbers within [lo, hi]; with above set, lo itself is refused too.
  bool Float(const char* key, float& out, float lo, float hi, bool required, bool above = false);
  // The same in full precision, for values that are computed with further (sound recipes).
  bool Number(const char* key, double& out, double lo, double hi, bool required, bool above = false);
  bool Int(const char* key, int& out, int lo, int hi, bool required);
  bool Bool(const char* key, bool& out, bool required);
  bool String(const char* key, std::string& out, bool required);
  // An array of three numbers, each within [lo, hi].
  bool Vector(const char* key, Vec3& out, float lo, float hi, bool required);
  // An array of at least `least` points of `dims` (2 or 3) numbers each within [lo, hi].
  bool Points(const char* key, std::vector<Vec3>& out, int dims, std::size_t least, float lo, float hi,
              bool required);
  bool Floats(const char* key, std::vector<float>& out, std::size_t least, float lo, float hi, bool required);
  // An array of at least `least` rows, each an array of minWidth to maxWidth numbers within [lo, hi].
  bool Rows(const char* key, std::vector<std::vector<double>>& out, std::size_t minWidth,
            std::size_t maxWidth, std::size_t least, double lo, double hi, bool required);
  // A colour written "#RRGGBB" or "#RRGGBBAA".
  bool HexColor(const char* key, Color& out, bool required);

  // Fails on the first key that was never read; true when no fault was recorded.
  bool Finish();

 private:
  bool Required(const char* key, bool required);
  const nlohmann::json& object_;
  std::string path_;
  std::vector<std::string> read_;
  std::string error_;
};

// The deepest nesting of arrays and objects any JSON the game reads may have; its own files need a handful.
constexpr int MaxJsonDepth = 64;

// Parses a whole content file or line; on a fault, false with "not JSON: " and where and why ("parse error at
// line 3, column 5: ..."). A NUL byte, a key given twice in one object and nesting deeper than MaxJsonDepth
// are faults too.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// Typed checks of one value, which the fields above are read with, for readers whose keys come from a table
// of rules rather than fixed names (the screen layouts). Why a value is not a number within [lo, hi] (a whole
// one when asked; above lo when asked), in the words of the messages ("\"x\" is not a number", "5 is out
// of range (from 0 to 1)"), or empty when it is one.
std::string NumberFault(const nlohmann::json& v, double lo, double hi, bool whole = false,
                        bool above = false);
// A colour written "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] with each from 0 to 1.
bool ReadUnitColor(const nlohmann::json& v, Color& out);
// A colour written "#RRGGBB" or "#RRGGBBAA" (hex digits of either case); false for anything else.
bool ParseHexColor(std::string_view text, Color& out);

// A number as messages quote it ("0.25", "-3").
std::string FormatNumber(double value);

}  // namespace Ostrel::Engine
