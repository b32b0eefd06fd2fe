// Reading and checking the string files, choosing a language for a locale, composing texts.
#include "engine/ui/Strings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Runtime.h"
#include "engine/core/Files.h"
#include "engine/core/JsonFields.h"
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace Ostrel::Engine {

namespace {

// Names are plain ASCII tested by range, so neither the C locale nor the sign of char matters; a
// byte of a UTF-8 letter such as "é" ends a name.
bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Calls f(name, begin, end) for each "{name}" of the text.
template <class F>
void ForEachPlaceholder(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') continue;
    std::size_t j = i + 1;
    while (j < text.size() && NameChar(text[j])) ++j;
    // The name must be non-empty and closed at once by '}', so "{}", "{a b}" and an unclosed "{a"
    // stay plain text. On a failed match i has not moved, so the scan resumes right after the
    // brace: "{{n}" still yields n with begin 1 and end 4.
    if (j > i + 1 && j < text.size() && text[j] == '}') {
      f(text.substr(i + 1, j - i - 1), i, j + 1);
      i = j;
    }
  }
}

// "de_DE.UTF-8@euro" -> {"de", "DE"}; "pt-BR" -> {"pt", "BR"}; lower-case language, upper-case region.
std::pair<std::string, std::string> SplitLocale(std::string_view locale) {
  // An absent mark gives npos, the largest value, so the minimum picks whichever mark comes first
  // and keeps the whole text when there is neither.
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  // Only the first separator splits: "zh-Hans-CN" becomes {"zh", "HANS-CN"}. Without one the
  // region is empty.
  const std::size_t sep = locale.find_first_of("_-");
  std::string lang(locale.substr(0, sep)),
      region(sep == std::string_view::npos ? "" : locale.substr(sep + 1));
  // The cast matters because std::tolower is undefined for negative char values.
  for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
  return {lang, region};
}

}  // namespace

// Copies the pattern in pieces, with `done` marking the end of what is already in `out`. For "Hi
// {a}!" with a = "Bo", the match spans 3 to 6: "Hi " and "Bo" are appended, then the tail "!". A
// name without an argument leaves `done` alone, so it is copied as written with the next piece.
// Inserted values are not scanned again.
std::string FillPlaceholders(std::string_view pattern, const TextArgs& args) {
  std::string out;
  out.reserve(pattern.size() + 8);
  std::size_t done = 0;
  ForEachPlaceholder(pattern, [&](std::string_view name, std::size_t begin, std::size_t end) {
    for (auto& [k, v] : args)
      if (k == name) {
        out.append(pattern.substr(done, begin - done));
        out += v;
        done = end;
        // Leaves only the lambda; the scan goes on to the next placeholder.
        return;
      }
  });
  out.append(pattern.substr(done));
  return out;
}

std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> names;
  ForEachPlaceholder(text, [&](std::string_view name, std::size_t, std::size_t) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  });
  return names;
}

bool StringTable::Load(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<File> files;
  std::vector<std::string> others;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".json" && p.stem() != SourceLanguage) others.push_back(p.stem().string());
  }
  std::sort(others.begin(), others.end());
  // Put in front after sorting, because Parse measures every later file against the first one.
  others.insert(others.begin(), SourceLanguage);
  for (const std::string& language : others) {
    const std::string path = folder + "/" + language + ".json";
    std::string text;
    if (!Files::Read(path, Files::MaxAssetBytes, text, error)) {
      error = "missing asset: " + error;
      return false;
    }
    files.push_back({language, std::move(text), path});
  }
  return Parse(files, error);
}

// Fills languages_ and texts_ in step, so one index serves both. The old contents go first, and a
// failure leaves only the files accepted before it.
bool StringTable::Parse(const std::vector<File>& files, std::string& error) {
  languages_.clear();
  texts_.clear();
  for (const File& f : files) {
    nlohmann::json j;
    std::string why;
    if (!ParseJsonText(f.json, j, why) || !j.is_object()) {
      error = f.path + ": not a JSON object of texts" + (why.empty() ? "" : " (" + why + ")");
      return false;
    }
    std::unordered_map<std::string, std::string> texts;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it.value().is_string()) {
        error = f.path + ": \"" + it.key() + "\" must be a text";
        return false;
      }
      texts[it.key()] = it.value().get<std::string>();
    }
    if (!texts_.empty()) {
      const auto& source = texts_.front();
      for (auto& [key, text] : texts) {
        auto english = source.find(key);
        if (english == source.end()) {
          error = f.path + ": unknown key \"" + key + "\"";
          return false;
        }
        // A translation may drop a placeholder but not add one: against "{n} of {m}", "{n}" passes
        // and "{x}" is refused.
        const std::vector<std::string> allowed = Placeholders(english->second);
        for (const std::string& name : Placeholders(text))
          if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            error = f.path + ": \"" + key + "\" has the placeholder {" + name + "}, which English does not";
            return false;
          }
      }
      // Reported in the order of the English file's keys would need its order; the smallest missing key is
      // as good a name and the same on every run.
      std::set<std::string> missing;
      // Unknown keys were refused above, so with this check every language has exactly the first
      // file's keys.
      for (auto& [key, text] : source)
        if (!texts.count(key)) missing.insert(key);
      if (!missing.empty()) {
        error = f.path + ": missing key \"" + *missing.begin() + "\"";
        return false;
      }
    }
    languages_.push_back(f.language);
    texts_.push_back(std::move(texts));
  }
  if (texts_.empty()) {
    error = "no string files";
    return false;
  }
  return true;
}

int StringTable::Index(std::string_view language) const {
  for (std::size_t i = 0; i < languages_.size(); ++i)
    if (languages_[i] == language) return int(i);
  return -1;
}

// Looking in the first table is enough, since Parse demands the same keys of all.
bool StringTable::HasKey(const std::string& key) const { return !texts_.empty() && texts_[0].count(key); }

const std::string* StringTable::Find(std::string_view language, const std::string& key) const {
  if (texts_.empty()) return nullptr;
  // An unknown language gives -1, raised to 0, the first file's language.
  const int i = std::max(Index(language), 0);
  auto it = texts_[std::size_t(i)].find(key);
  return it == texts_[std::size_t(i)].end() ? nullptr : &it->second;
}

std::vector<uint32_t> StringTable::Codepoints() const {
  std::set<uint32_t> all;
  for (auto& texts : texts_)
    for (auto& [key, text] : texts)
      for (std::size_t i = 0; i < text.size();) all.insert(Render::NextCodepoint(text, i));
  return {all.begin(), all.end()};
}

// An exact region wins, otherwise the first loaded language that matches. With en, pt-BR and
// pt-PT, "pt_PT" gives pt-PT and "pt_AO" gives pt-BR. No match gives an empty string.
std::string StringTable::Match(std::string_view locale) const {
  const auto [lang, region] = SplitLocale(locale);
  if (lang.empty() || lang == "c" || lang == "posix") return {};
  std::string sameLanguage;
  for (const std::string& shipped : languages_) {
    const auto [l, r] = SplitLocale(shipped);
    if (l != lang) continue;
    if (r == region) return shipped;
    if (sameLanguage.empty()) sameLanguage = shipped;
  }
  return sameLanguage;
}

Strings::Strings(std::shared_ptr<const StringTable> table) : table_(std::move(table)) {}

Strings* Strings::Of(const Runtime& runtime) { return runtime.Service<Strings>(); }

void Strings::SetLanguage(World& world, std::string_view language) {
  // Set before the walk, so that texts relabelled in it can look up the new language.
  language_ = table_->HasLanguage(language) ? std::string(language) : StringTable::SourceLanguage;
  // A rare change, made by the player: every object is looked at once.
  world.ForEachObject([](GameObject& o) {
    if (auto* t = o.GetComponent<Text>(); t && !t->key.empty()) t->Relabel();
  });
}

// For an unknown key the result refers to `key` itself, so it must not outlive the caller's
// string.
const std::string& Strings::Get(const std::string& key) const {
  const std::string* text = table_->Find(language_, key);
  return text ? *text : key;
}

std::string Strings::Format(const std::string& key, const TextArgs& args) const {
  return FillPlaceholders(Get(key), args);
}

std::string Tr(const Runtime& runtime, const std::string& key, const TextArgs& args) {
  const Strings* strings = Strings::Of(runtime);
  // Without the service the key itself serves as the pattern, its placeholders still filled.
  return strings ? strings->Format(key, args) : FillPlaceholders(key, args);
}

}  // namespace Ostrel::Engine
