// The string table's pieces: choosing a shipped language for a locale name, and filling in placeholders.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Strings.h"

namespace Ostrel::Engine {
namespace {

TEST(Strings, ALocaleNameFindsTheShippedLanguageOfItsRegionElseOfAnother) {
  StringTable table;
  std::string error;
  ASSERT_TRUE(table.Parse({{"en", R"({"a": "A"})", "en.json"},
                           {"de", R"({"a": "A"})", "de.json"},
                           {"pt-BR", R"({"a": "A"})", "pt-BR.json"},
                           {"pt-PT", R"({"a": "A"})", "pt-PT.json"}},
                          error))
      << error;
  struct Case {
    const char* locale;
    const char* language;
  };
  // Case, the encoding after the dot and the part after "@" don't matter. "pt_AO" and "pt" name no
  // shipped region and get pt-BR, the first Portuguese in the table. A locale without a shipped
  // language gives an empty string, leaving the choice to the caller.
  for (const Case& c : {Case{"de_DE.UTF-8", "de"}, Case{"de_AT@euro", "de"}, Case{"DE", "de"},
                        Case{"pt_BR.UTF-8", "pt-BR"}, Case{"pt_PT.UTF-8", "pt-PT"}, Case{"pt-pt", "pt-PT"},
                        Case{"pt_AO", "pt-BR"}, Case{"pt", "pt-BR"}, Case{"en_GB.UTF-8", "en"},
                        Case{"C.UTF-8", ""}, Case{"POSIX", ""}, Case{"", ""}, Case{"zh_CN.UTF-8", ""}})
    EXPECT_EQ(table.Match(c.locale), c.language) << c.locale;
}

TEST(Strings, PlaceholdersAreFilledByNameAndOtherBracesStayAsWritten) {
  const TextArgs args = {{"n", "12"}, {"total", "5"}};
  struct Case {
    const char* pattern;
    const char* text;
  };
  // A name without a value stays as written, braces included, and "{ n}" is not taken for "n". In
  // "{{n}}" only the inner "{n}" is replaced, so the outer braces remain around 12.
  for (const Case& c : {Case{"Level {n}", "Level 12"}, Case{"{n}/{total}", "12/5"}, Case{"{n}{n}", "1212"},
                        Case{"{missing} {n}", "{missing} 12"}, Case{"{ n}", "{ n}"}, Case{"{n", "{n"},
                        Case{"{}", "{}"}, Case{"{{n}}", "{12}"}, Case{"", ""}})
    EXPECT_EQ(FillPlaceholders(c.pattern, args), c.text) << c.pattern;
  // The repeated "a" is listed once, and "{c" is no placeholder because it is never closed.
  EXPECT_EQ(Placeholders("{a} {b} {a} {c"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace Ostrel::Engine
