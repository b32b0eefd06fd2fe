// Every screen rendered offscreen and compared with its picture in docs/screens, so that a change of layout
// shows as a changed picture. With TRIVANE_WRITE_PICTURES=1 the pictures are written instead
// (scripts/screenshots.py does that after a deliberate change).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CiEnvironment.h"
#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/present/SceneRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/services/AppSettings.h"
#include "engine/services/RewardedVideo.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/HintButton.h"
#include "platform/AdsControl.h"
#include "unit/ScreensFixture.h"

namespace Ostrel::Trivane {
namespace {

namespace fs = std::filesystem;
using namespace Engine;

// A third of the canvas's reference size: small pictures, yet a few canvas units of change move pixels.
constexpr int W = 360, H = 640;

struct Picture {
  const char* name;  // docs/screens/<name>.png
  const char* key;
  std::function<void(GameObject& screen)> arrange;  // after it is opened, before the frames run
  const char* language = "en";
};

void PrintTo(const Picture& p, std::ostream* os) { *os << p.name; }

void SetActive(GameObject& screen, const char* path, bool on) {
  if (GameObject* o = screen.Find(path)) o->SetActive(on);
}

bool WritingPictures() {
  const char* v = std::getenv("TRIVANE_WRITE_PICTURES");
  return v && std::string(v) == "1";
}

struct Rgba {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!data) return false;
    px.assign(data, data + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(data);
    return true;
  }
};

class ScreenPictures : public ::testing::TestWithParam<Picture> {};

// The screen alone on a bare canvas: no managers, no playfield, so nothing but its layout shows.
TEST_P(ScreenPictures, LookAsTheirPictureInDocs) {
  const Picture& pic = GetParam();
  std::string error;
  Runtime rt(7);
  auto renderer = Renderer::CreateOffscreen(W, H, rt.Fonts(), error);
  if (!renderer) TRIVANE_NEEDS("no offscreen OpenGL ES 3 here: " + error);

  Log::SetEcho(false);
  rt.SetScreenSize(W, H);
  auto app = std::make_shared<AppSettings>();
  app->displayName = "Trivane";
  rt.SetService<AppSettings>(app);
  InstallUi(rt);
  // Flat backgrounds, so that the store's entries show a colour of their own.
  const Color shades[] = {Color::Hex(0x5DA9E9), Color::Hex(0xF29E4C), Color::Hex(0x8E6C8A)};
  for (int i = 0; i < 3; ++i) {
    auto t = std::make_shared<Texture>();
    t->name = t->image.name = "bg" + std::to_string(i + 1);
    t->image.width = t->image.height = 4;
    for (int p = 0; p < 16; ++p)
      t->image.rgba.insert(t->image.rgba.end(), {uint8_t(shades[i].r * 255), uint8_t(shades[i].g * 255),
                                                 uint8_t(shades[i].b * 255), 255});
    rt.Content().Add<Texture>("BG/" + t->name, t);
  }
  // A video that loads at once: the store's free-coins button shows only then.
  LocalRewardedVideoSettings ads;
  ads.mode = RewardedVideoMode::Ready;
  auto service = LocalRewardedVideoService::Install(rt, ads);
  rt.Scene().CreateObject("AdsControl").AddComponent<AdsControl>();
  GameObject& canvas = UiBuild::Canvas(rt.Scene(), "Canvas");
  Scene::RegisterScreens(rt, ScreensTesting::SourceScreens());
  Strings::Of(rt)->SetLanguage(rt.Scene(), pic.language);
  auto prefab = rt.Content().Load<Prefab>(pic.key);
  ASSERT_NE(prefab, nullptr) << pic.key;
  // The banner brings its own canvas.
  GameObject& screen =
      prefab->build(rt.Scene(), std::string(pic.key) == "Canvas_SaveBanner" ? nullptr : &canvas);
  screen.SetActive(true);
  if (pic.arrange) pic.arrange(screen);
  for (int i = 0; i < 40; ++i) rt.Frame(1.0 / 60);

  SceneRenderer scene(*renderer, rt.Cache());
  scene.Prepare(rt);
  scene.Render(rt);
  const fs::path docs = fs::path(TRIVANE_SOURCE_ASSETS).parent_path() / "docs" / "screens";
  const std::string expected = (docs / (std::string(pic.name) + ".png")).string();
  if (WritingPictures()) {
    fs::create_directories(docs);
    ASSERT_TRUE(renderer->SavePng(expected, error)) << error;
    return;
  }
  fs::create_directories("screen-pictures");
  const std::string actual = "screen-pictures/" + std::string(pic.name) + ".png";
  ASSERT_TRUE(renderer->SavePng(actual, error)) << error;

  Rgba want, got;
  ASSERT_TRUE(want.Load(expected)) << expected << " is missing: scripts/screenshots.py writes it";
  ASSERT_TRUE(got.Load(actual)) << actual;
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  // Renderers may round a little differently; a moved, resized or relabelled element changes far more.
  int differing = 0;
  double total = 0;
  int box[4] = {W, H, -1, -1};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int(want.px[i + c]) - int(got.px[i + c]));
        worst = std::max(worst, d);
        total += d;
      }
      if (worst > 40) {
        ++differing;
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
    }
  const double mean = total / (double(W) * H * 3);
  EXPECT_TRUE(differing <= W * H / 1000 && mean < 1.0)
      << pic.name << ": " << differing << " pixels differ (from " << box[0] << "," << box[1] << " to "
      << box[2] << "," << box[3] << "), mean difference " << mean << "; see " << fs::absolute(actual).string()
      << " against " << expected
      << ", and if the change is meant, refresh the pictures with scripts/screenshots.py";
}

INSTANTIATE_TEST_SUITE_P(
    Each, ScreenPictures,
    ::testing::Values(Picture{"Popup_Splash", "Popup_Splash", {}}, Picture{"Hud_Play-start", "Hud_Play", {}},
                      Picture{
                          "Hud_Play-main", "Hud_Play",
                          [](GameObject& s) {
                            SetActive(s, "m_hud_Start", false);
                            SetActive(s, "m_hud_Main", true);
                            // The boosters as the game pops them in, their own behaviour held still.
                            for (const char* b : {"m_Btn_Hint_Hand", "m_Btn_Hint_Time", "m_Btn_Hint_Magnet"})
                              if (GameObject* o = s.Find(std::string("m_hud_Main/Boosters/") + b)) {
                                o->GetComponent<HintButton>()->SetEnabled(false);
                                o->SetLocalScale({1, 1, 1});
                                o->SetActive(true);
                              }
                          }},
                      Picture{"Hud_Store", "Hud_Store", {}}, Picture{"Popup_Pause", "Popup_Pause", {}},
                      Picture{"Popup_Rate", "Popup_Rate", {}},
                      Picture{"Popup_Complete", "Popup_Complete", {}},
                      Picture{"Popup_TimeOut", "Popup_TimeOut", {}}, Picture{"Popup_End", "Popup_End", {}},
                      Picture{"Popup_Hint", "Popup_Hint", {}},
                      Picture{"Canvas_SaveBanner", "Canvas_SaveBanner",
                              [](GameObject& s) { SetActive(s, "m_Banner", true); }},
                      Picture{"Hud_Play-start-de", "Hud_Play", {}, "de"},
                      Picture{"Popup_Complete-de", "Popup_Complete", {}, "de"}),
    [](const ::testing::TestParamInfo<Picture>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
}  // namespace Ostrel::Trivane
