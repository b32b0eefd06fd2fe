// The texts the game shows, in every language it ships: one file <language>.json per language, each an object
// of keys and texts, where a composed text names its parts in braces ("Level {n}"). English is the source:
// every other file has exactly its keys, and no placeholder the English text lacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ostrel::Engine {

class Runtime;
class World;

// The parts of a composed text: {"n", "12"} fills "{n}".
using TextArgs = std::vector<std::pair<std::string, std::string>>;

// The pattern with each {name} replaced by its part; a placeholder without a part stays as written.
std::string FillPlaceholders(std::string_view pattern, const TextArgs& args);
// The names of the placeholders of a text, in order of appearance, each once.
std::vector<std::string> Placeholders(std::string_view text);

class StringTable {
 public:
  static constexpr const char* SourceLanguage = "en";

  // Reads <folder>/en.json, then every other <language>.json there. False with one line naming the file
  // (and the key) when a file is missing, not an object of texts, lacks a key, has one English lacks, or
  // uses a placeholder its English text does not have.
  bool Load(const std::string& folder, std::string& error);
  // The same for texts already read: the source first, then the others, each {language, JSON text, path}.
  struct File {
    std::string language, json, path;
  };
  bool Parse(const std::vector<File>& files, std::string& error);

  // "en" first, then the others in the order of their names.
  const std::vector<std::string>& Languages() const { return languages_; }
  bool HasLanguage(std::string_view language) const { return Index(language) >= 0; }
  bool HasKey(const std::string& key) const;
  // The text of that key in that language (English when the language is unknown); nullptr for a key
  // English lacks.
  const std::string* Find(std::string_view language, const std::string& key) const;
  // Every code point of every text of every language, sorted, each once.
  std::vector<uint32_t> Codepoints() const;
  // The shipped language for a locale name ("de_DE.UTF-8", "pt-BR", "fr", "C"): the same language and
  // region, else the same language in any region; empty when none.
  std::string Match(std::string_view locale) const;

 private:
  int Index(std::string_view language) const;
  std::vector<std::string> languages_;
  std::vector<std::unordered_map<std::string, std::string>> texts_;  // per language, in that order
};

// The texts of one run in the language it shows; a service of the runtime.
class Strings {
 public:
  explicit Strings(std::shared_ptr<const StringTable> table);
  static Strings* Of(const Runtime& runtime);

  const StringTable& Table() const { return *table_; }
  const std::string& Language() const { return language_; }
  // Shows that language from now on (English when the table lacks it), and relabels every text of the world
  // that was given a key.
  void SetLanguage(World& world, std::string_view language);

  // The text of the key in the language shown; the key itself when no language has it.
  const std::string& Get(const std::string& key) const;
  std::string Format(const std::string& key, const TextArgs& args) const;

 private:
  std::shared_ptr<const StringTable> table_;
  std::string language_ = StringTable::SourceLanguage;
};

// The text of a key in the runtime's language, composed with its parts; the key itself without the service.
std::string Tr(const Runtime& runtime, const std::string& key, const TextArgs& args = {});

}  // namespace Ostrel::Engine
