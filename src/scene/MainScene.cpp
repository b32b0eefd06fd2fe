// Scene assembly: objects are made inactive, wired, then activated managers first so that start-up order is
// fixed.
#include "scene/MainScene.h"

#include <memory>

#include "engine/render/ParticleSystem.h"
#include "engine/store/DiskCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/HUD_Play.h"
#include "game/playfield/ReScaleSize.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "game/state/UIMgr.h"
#include "platform/AdsControl.h"
#include "platform/AnalyticsStartup.h"
#include "scene/BackgroundTextures.h"
#include "scene/PlayfieldScene.h"
#include "scene/Screens.h"

namespace Ostrel::Trivane::Scene {

using namespace Engine;

namespace {
// Each background and its store thumbnail is painted when first shown, or read from the cache of an earlier
// run; headless runs never show one. A kept thumbnail spares the store reading its whole background.
void RegisterBackgrounds(Runtime& rt) {
  // The textures are the runtime's resources, which its cache outlives.
  const DiskCache* cache = &rt.Cache();
  for (const std::string& name : BackgroundNames()) {
    auto bg = Texture::Painted(name, BackgroundTextureSize, BackgroundTextureSize, [name, cache] {
      return cache->Image("background-" + name, BackgroundRecipe,
                          [&] { return MakeBackgroundTexture(name); });
    });
    auto thumb = Texture::Painted(
        "thumb_" + name, BackgroundThumbnailSize, BackgroundThumbnailSize, [name, bg, cache] {
          ImageData image = cache->Image("thumbnail-" + name, BackgroundRecipe, [&] {
            return MakeBackgroundThumbnail(bg->Pixels(), BackgroundThumbnailSize);
          });
          image.name = "thumb_" + name;
          return image;
        });
    rt.Content().Add<Texture>("BG/" + name, bg);
    rt.Content().Add<Texture>("UI/Thumbs/" + name, thumb);
  }
}
}  // namespace

bool BuildMainScene(Runtime& rt, std::string& error) {
  World& w = rt.Scene();
  ScreenLayouts screens;
  if (!LoadScreenLayouts(rt.AssetsFolder(), screens, error)) return false;
  RegisterBackgrounds(rt);
  RegisterScreens(rt, screens);
  if (!rt.Content().Load<Texture>("BG/bg1")) {
    error = "missing asset: the background \"bg1\"";
    return false;
  }

  GameObject& managers = w.CreateObject("Managers");
  managers.SetActive(false);

  GameObject& ads = w.CreateObject("AdsControl", &managers);
  ads.AddComponent<AdsControl>();
  w.CreateObject("Analytics", &managers).AddComponent<AnalyticsStartup>();

  GameObject& sound = w.CreateObject("SoundMgr", &managers);
  auto& soundMgr = sound.AddComponent<SoundMgr>();
  GameObject& main = w.CreateObject("m_AudioMain", &sound);
  auto& music = main.AddComponent<AudioSource>();
  music.clip = "music";
  music.loop = true;
  music.playOnAwake = true;
  GameObject& effect = w.CreateObject("m_AudioEffect", &sound);
  soundMgr.m_AudioMain = &music;
  soundMgr.m_AudioEffect = &effect.AddComponent<AudioSource>();

  InstallUi(rt);
  GameObject& canvas = w.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  // Popups are laid out for a tall screen: on a landscape one the canvas keeps the height they need.
  canvas.AddComponent<Canvas>().minHeightUnits = 1400.0f;
  canvas.AddComponent<UIMgr>();

  PlayfieldRefs playfield = BuildPlayfield(w);
  // The play panel's top bar holds buttons over the far end of the floor; keep the playfield below it, far
  // enough that the heap against the far wall lies in clear sight under the bar and the balance's coin pop.
  if (ReScaleSize* layout = playfield.reScaleSize.Get())
    layout->m_TopMargin = [canvasRef = Ref<Canvas>(canvas.GetComponent<Canvas>())] {
      constexpr float TopBarCanvasUnits = 264.0f, HeapClearanceUnits = 110.0f;
      return canvasRef ? (TopBarCanvasUnits + HeapClearanceUnits) * canvasRef->ScaleFactor() : 0.0f;
    };
  GameObject& popups = w.CreateObject("PopupMgr", &managers);
  popups.AddComponent<PopupMgr>().m_Canvas_Contain = ObjectRef(&canvas);

  GameObject& game = w.CreateObject("GameMgr", &managers);
  auto& gameMgr = game.AddComponent<GameMgr>();
  ConnectPlayfield(gameMgr, playfield);

  // Particle bursts age after the tweens, so a burst started by a completion shows in the same frame.
  // Bursts keep ageing while their object is inactive, so one never resumes where it was hidden.
  rt.OnPhase(FramePhase::Effects, [&rt](float dt) {
    for (ParticleSystem* ps : rt.Scene().All<ParticleSystem>())
      if (ps->IsAlive()) ps->Simulate(dt);
  });

  BuildSaveBanner(w);
  managers.SetActive(true);
  return true;
}

void RequestPause(Runtime& rt) {
  // Escape is the pause button: only while the play panel shows and nothing else is open over it.
  PopupMgr* popups = PopupMgr::Instance(rt.Scene());
  GameMgr* game = GameMgr::Instance(rt.Scene());
  if (!popups || !game || !game->isPlay) return;
  GameObject* hudObject = popups->_Hud_Play.Get();
  if (!hudObject || !hudObject->ActiveInHierarchy()) return;
  for (auto& [key, ref] : popups->Screens())
    if (key != PopupMgr::Key_Hud_PLay && ref && ref->ActiveInHierarchy()) return;
  auto* hud = hudObject->GetComponent<HUD_Play>();
  if (hud && hud->m_hud_Main && hud->m_hud_Main->ActiveInHierarchy()) hud->Pause_Game();
}

}  // namespace Ostrel::Trivane::Scene
