// A small game scene for the screen tests: the interface, the local ad service, the managers, the real
// playfield and every screen asset, with helpers to tap elements by path and to step game time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SourceAssets.h"
#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/AppSettings.h"
#include "engine/services/RewardedVideo.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/HUD_Play.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/screens/HUD_Store.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "platform/AdsControl.h"
#include "scene/PlayfieldScene.h"
#include "scene/Screens.h"

namespace ScreensTesting {

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

// Set with chained calls: SceneOptions().Ads(RewardedVideoMode::None).Coins(500).
struct SceneOptions {
  // Ready lets the splash end early. Tests that deliver the ad events themselves choose Manual,
  // and those that need the game without a video choose None.
  RewardedVideoMode ads = RewardedVideoMode::Ready;
  bool tutorial = false;
  int coins = 0;
  // Counted from zero: a saved level of 2 is shown as "Level 3".
  int level = 0;
  std::string background;                // saved current background; empty: none saved
  std::string unlocked;                  // saved unlocked list; empty: none saved
  int hand = 0, magnet = 0, freeze = 0;  // booster stocks
  int width = 1080, height = 1920;

  // The comma operator assigns first and then yields *this, so that the calls can be chained. The
  // other one-line setters work the same way.
  SceneOptions& Ads(RewardedVideoMode m) { return ads = m, *this; }
  SceneOptions& Tutorial(bool on) { return tutorial = on, *this; }
  SceneOptions& Coins(int n) { return coins = n, *this; }
  SceneOptions& Level(int n) { return level = n, *this; }
  SceneOptions& Background(std::string now, std::string active) {
    background = std::move(now);
    unlocked = std::move(active);
    return *this;
  }
  // The order is hand, magnet, freeze; all three are plain ints, so swapped arguments compile
  // without a word.
  SceneOptions& Stocks(int h, int m, int f) {
    hand = h, magnet = m, freeze = f;
    return *this;
  }
  SceneOptions& Screen(int w, int h) { return width = w, height = h, *this; }
};

// The screens' layouts of the source tree, read and checked once for every test.
inline const Scene::ScreenLayouts& SourceScreens() {
  // Built on the first call and shared from then on. A failed load is reported once, in the test
  // that happened to call first; later tests get the same object without a new failure.
  static const Scene::ScreenLayouts layouts = [] {
    Scene::ScreenLayouts l;
    std::string error;
    if (!Scene::LoadScreenLayouts(TRIVANE_SOURCE_ASSETS, l, error)) ADD_FAILURE() << error;
    return l;
  }();
  return layouts;
}

// The constructor builds the whole game and leaves it with the splash open; after that, time
// passes only through Frames and the helpers that call it. The raw pointers refer to objects in
// the scene of rt and are not owned here.
class ScreensScene {
 public:
  explicit ScreensScene(const SceneOptions& o = SceneOptions()) : rt(11, TRIVANE_SOURCE_ASSETS) {
    InstallItemCatalogue(rt, Ostrel::Testing::SourceItemKinds());
    Log::SetEcho(false);
    // The captured lines go into this object's own vector, so the destructor has to end the
    // capture.
    Log::SetCapture(&log);
    rt.SetScreenSize(o.width, o.height);
    auto& store = rt.AppStore();
    // The saved values are written before any manager exists, so the managers find them when they
    // wake.
    store.SetInt(GameSettingMgr::Key_Seting_Tutorial, o.tutorial ? 1 : 0);
    store.SetInt(GameDataMgr::Key_Data_Coin_Now, o.coins);
    store.SetInt(GameDataMgr::Key_Data_Game_Level, o.level);
    store.SetInt(GameDataMgr::Key_Data_Direction_Number, o.hand);
    store.SetInt(GameDataMgr::Key_Data_Magnet_Number, o.magnet);
    store.SetInt(GameDataMgr::Key_Data_Time_Number, o.freeze);
    // An empty option leaves its key absent, which is a different case from a saved empty string.
    if (!o.background.empty()) store.SetString(GameDataMgr::Key_Data_BG_Now, o.background);
    if (!o.unlocked.empty()) store.SetString(GameDataMgr::Key_Data_BG_Active, o.unlocked);

    LocalRewardedVideoSettings ads;
    ads.mode = o.ads;
    service = LocalRewardedVideoService::Install(rt, ads);
    auto app = std::make_shared<AppSettings>();
    app->displayName = "Trivane";
    app->adsAppId = "app";
    app->rewardedUnitId = "unit";
    app->storePageUrl = "https://store.example.com/apps/trivane";
    rt.SetService<AppSettings>(app);
    rt.SetService<IUrlOpener>(std::make_shared<DesktopUrlOpener>(false));
    for (const char* name : {"bg1", "bg2", "bg3"}) {
      auto t = std::make_shared<Texture>();
      t->name = name;
      t->image.name = name;
      t->image.width = t->image.height = 4;
      // 4 x 4 pixels of four channels are 64 bytes, each set to 200.
      t->image.rgba.assign(64, 200);
      rt.Content().Add<Texture>(std::string("BG/") + name, t);
    }
    // Has to come before the managers wake, because the splash is opened from these screens.
    Scene::RegisterScreens(rt, SourceScreens());

    World& w = rt.Scene();
    ui = &InstallUi(rt);
    GameObject& managers = w.CreateObject("Managers");
    // The parent stays inactive while the managers are put together, so that none wakes before its
    // references are set: the popup manager needs its canvas and the game manager its playfield.
    managers.SetActive(false);
    ads_ = &w.CreateObject("AdsControl", &managers).AddComponent<AdsControl>();
    GameObject& sound = w.CreateObject("SoundMgr", &managers);
    sound.AddComponent<SoundMgr>().m_AudioEffect =
        &w.CreateObject("m_AudioEffect", &sound).AddComponent<AudioSource>();
    canvas = &UiBuild::Canvas(w, "Canvas");
    PlayfieldRefs playfield = BuildPlayfield(w);
    popups = &w.CreateObject("PopupMgr", &managers).AddComponent<PopupMgr>();
    popups->m_Canvas_Contain = ObjectRef(canvas);
    game = &w.CreateObject("GameMgr", &managers).AddComponent<GameMgr>();
    ConnectPlayfield(*game, playfield);
    material = playfield.background;
    // Last step: everything is connected, and the managers wake together.
    managers.SetActive(true);
  }
  ~ScreensScene() {
    // The log is declared after rt and so is destroyed before it. Without this line, anything rt
    // logged while closing would go into a dead vector.
    Log::SetCapture(nullptr);
    Log::SetEcho(true);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60.0f);
  }
  // Rounded instead of cut off, so that a product just under a whole number does not lose a frame:
  // 3.9 seconds are 234 frames.
  void Seconds(double s) { Frames(int(std::lround(s * 60.0))); }

  // The one active object at that path, or nullptr (with a test failure) when there is not exactly one.
  GameObject* Get(const std::string& path) {
    std::vector<GameObject*> active;
    for (GameObject* o : rt.Scene().FindByPath(path))
      if (o->ActiveInHierarchy()) active.push_back(o);
    // Not an ASSERT, because GoogleTest's fatal checks need a function returning void. Callers
    // have to allow for nullptr.
    EXPECT_EQ(active.size(), 1u) << path;
    return active.size() == 1 ? active[0] : nullptr;
  }
  // Unlike Get, this accepts none or several matches without a failure, so it suits checks that
  // something is gone.
  bool Active(const std::string& path) {
    for (GameObject* o : rt.Scene().FindByPath(path))
      if (o->ActiveInHierarchy()) return true;
    return false;
  }
  // A finger tap on the element's centre: down for one frame, up the next.
  void Tap(const std::string& path) {
    GameObject* o = Get(path);
    ASSERT_NE(o, nullptr) << path;
    // Taken once, so both touches land on the same point even if the element moves or disappears
    // after the first.
    Vec2 c = ui->ScreenCenterOf(*o);
    rt.AppInput().QueueTouch(TouchPhase::Began, c);
    Frames(1);
    rt.AppInput().QueueTouch(TouchPhase::Ended, c);
    Frames(1);
  }
  // Queues the event and runs the one frame that delivers it, so its effects can be checked on
  // return. A refused event fails the test with the service's message.
  void Manual(ManualAdEvent e) {
    std::string error;
    ASSERT_TRUE(service->QueueManual(e, error)) << error;
    Frames(1);
  }

  // Past the splash (a ready video ends it early) onto the play screen's start panel.
  void ToStartPanel() {
    // At most 300 frames, or five seconds: longer than the four the splash waits without a video,
    // so the loop ends in either case.
    for (int i = 0; i < 60 * 5 && !popups->_Hud_Play; ++i) Frames(1);
    ASSERT_TRUE(popups->_Hud_Play);
    Frames(20);
  }
  // Start panel, play button, and the first wave of trays in place.
  void ToPlaying() {
    ToStartPanel();
    Tap("Hud_Play/m_Play");
    Frames(90);
  }

  // Valid only once the splash has closed, since the play screen does not exist before; call
  // ToStartPanel or ToPlaying first.
  HUD_Play& Hud() { return *popups->_Hud_Play->GetComponent<HUD_Play>(); }
  GameDataMgr& Data() { return *game->_gameDataMgr; }
  GameSettingMgr& Settings() { return *game->_gameSettingMgr; }
  AdsControl& Ads() { return *ads_; }
  // Counts whole lines that are equal to the text, whereas LogHas accepts it anywhere in a line.
  int CountLog(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
  bool LogHas(const std::string& part) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
  }

  Runtime rt;
  std::vector<std::string> log;
  std::shared_ptr<LocalRewardedVideoService> service;
  UiSystem* ui = nullptr;
  GameObject* canvas = nullptr;
  PopupMgr* popups = nullptr;
  GameMgr* game = nullptr;
  std::shared_ptr<Material> material;

 private:
  AdsControl* ads_ = nullptr;
};

}  // namespace ScreensTesting
