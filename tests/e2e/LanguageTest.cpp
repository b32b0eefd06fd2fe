// The language shown: the system's (LC_ALL, else LC_MESSAGES, else LANG) among those shipped, English
// without a match, the saved choice over both; the pause popup's button moves to the next one, relabels what
// is on the screen at once and is kept for the next run.
#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

// A row gives `env` and `args` to a start and checks two results of it. The language code shows
// which choice won, and `levelText` shows that the words on the screen follow that choice.
struct LanguageCase {
  const char* label;
  std::vector<std::string> env;
  std::vector<std::string> args;
  const char* language;
  const char* levelText;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its label.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.label; }

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

// Each case gets its own empty data folder, so a language saved by another case cannot decide the
// result.
TEST_P(LanguageChoice, ShowsTheLanguageOfTheSystemOrTheSettings) {
  const LanguageCase& c = GetParam();
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, c.args), c.env));
  Step(game, 120);
  json s = State(game);
  // A missing key gives the empty default, which no row expects, so it fails as a mismatch.
  EXPECT_EQ(s["settings"].value("language", ""), c.language) << s["settings"].dump();
  EXPECT_EQ(s["hud"].value("levelText", ""), c.levelText) << s["hud"].dump();
  EXPECT_EQ(game.Quit(), 0);
}

// Rows trace the fallback: pt_PT is not shipped but its language is, so it gives pt-BR, while
// ja_JP and C end at English. German and English share the text "Level 1", so in those rows only
// the language code tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageChoice,
    ::testing::Values(
        LanguageCase{"German", {"LANG=de_DE.UTF-8"}, {}, "de", "Level 1"},
        LanguageCase{"Brazilian", {"LANG=pt_BR.UTF-8"}, {}, "pt-BR", "Nível 1"},
        LanguageCase{"PortugueseOfAnotherRegion", {"LANG=pt_PT.UTF-8"}, {}, "pt-BR", "Nível 1"},
        LanguageCase{"FrenchOfCanadaWithoutCharset", {"LANG=fr_CA"}, {}, "fr", "Niveau 1"},
        LanguageCase{"NotShipped", {"LANG=ja_JP.UTF-8"}, {}, "en", "Level 1"},
        LanguageCase{"PlainC", {"LANG=C"}, {}, "en", "Level 1"},
        LanguageCase{
            "MessagesOverLang", {"LANG=de_DE.UTF-8", "LC_MESSAGES=es_ES.UTF-8"}, {}, "es", "Nivel 1"},
        LanguageCase{
            "AllOverMessages", {"LC_MESSAGES=es_ES.UTF-8", "LC_ALL=it_IT.UTF-8"}, {}, "it", "Livello 1"},
        LanguageCase{"SettingOverSystem",
                     {"LANG=de_DE.UTF-8"},
                     {"--set", "Key_Setting_Language=fr"},
                     "fr",
                     "Niveau 1"},
        LanguageCase{"EmptySettingIsTheSystems",
                     {"LANG=es_MX.UTF-8"},
                     {"--set", "Key_Setting_Language="},
                     "es",
                     "Nivel 1"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.label); });

TEST(LanguageButton, CyclesRelabelsAtOnceAndIsKept) {
  TempDir data;
  {
    GameProcess game;
    // Starting from a set "it" fixes where the cycle begins, whatever the machine's own language
    // is.
    ASSERT_NO_FATAL_FAILURE(StartDriven(
        game, HeadlessArgs(data, {"--set", "Key_Setting_Tutorial=0", "--set", "Key_Setting_Language=it"})));
    Step(game, 300);
    ASSERT_TRUE(game.Send({{"cmd", "press"}, {"path", "Hud_Play/m_Play"}}).value("ok", false));
    Step(game, 60);
    ASSERT_TRUE(game.Send({{"cmd", "press"}, {"path", "Hud_Play/m_Btn_Pause"}}).value("ok", false));
    Step(game, 30);
    // Italian, then Brazilian Portuguese, then round to English and on to German.
    for (const char* want : {"pt-BR", "en", "de"}) {
      json pressed = game.Send({{"cmd", "press"}, {"path", "Popup_Pause/m_Btn_Language"}});
      ASSERT_TRUE(pressed.value("ok", false)) << pressed.dump();
      // Two steps are all a press gets before the check, so a change that came late would fail.
      Step(game, 2);
      EXPECT_EQ(State(game)["settings"].value("language", ""), want);
    }
    // The fourth press moves from German to Spanish, and the check after it reads the HUD's text
    // instead of the setting.
    ASSERT_TRUE(game.Send({{"cmd", "press"}, {"path", "Popup_Pause/m_Btn_Language"}}).value("ok", false));
    Step(game, 2);
    EXPECT_EQ(State(game)["hud"].value("levelText", ""), "Nivel 1");  // Spanish, on the screen behind
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess again;
  // LANG names German while the saved choice is Spanish, so a lost choice would show up as "de".
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data), {"LANG=de_DE.UTF-8"}));
  Step(again, 60);
  EXPECT_EQ(State(again)["settings"].value("language", ""), "es");
  EXPECT_EQ(again.Quit(), 0);
}

}  // namespace
}  // namespace TrivaneE2e
