// A headless playfield with the game's managers, and a finger that plays it the way a player would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SourceAssets.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/AppSettings.h"
#include "engine/services/Haptics.h"
#include "foundation/SingletonBehaviour.h"
#include "game/Messages.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/ItemMatch.h"
#include "game/playfield/ReScaleSize.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/screens/IPopUp.h"
#include "game/screens/PopupMgr.h"
#include "game/state/EffectControl.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "platform/AdsControl.h"
#include "scene/PlayfieldScene.h"

namespace PlayfieldTesting {

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

// Remembers every one-shot clip by name.
class RecordingAudio : public IAudio {
 public:
  // Copies the name, because a string_view need not outlive the call.
  void PlayOneShot(std::string_view clip, float) override { clips.emplace_back(clip); }
  void PlayMusic(bool) override {}
  void StopMusic() override {}
  void SetMasterVolume(float v) override { volume = v; }
  float MasterVolume() const override { return volume; }
  // Matches whole names, so "success+1" does not count as "success".
  int Count(const std::string& clip) const { return int(std::count(clips.begin(), clips.end(), clip)); }
  std::vector<std::string> clips;
  float volume = 1;
};

// Stands in for the play HUD: counts its preparations and coin pops.
class FakeHud : public Handles<FakeHud, Component>, public IPopUp {
 public:
  // Routes the coin message to this object, so coinRewards rises once for each message that
  // reaches it.
  static HandlerList Message_Handlers() { return {On<&FakeHud::Show_Coin_Reward>(Msg::Show_Coin_Reward)}; }
  void Init() override { ++inits; }
  void Show_Coin_Reward() { ++coinRewards; }
  int inits = 0;
  int coinRewards = 0;
};

// Tests name only the options they change. Designated initialisers must follow declaration order,
// so moving a field here can break their calls.
struct Options {
  uint64_t seed = 7;
  int width = 1080;
  int height = 1920;
  int level = 0;
  bool tutorial = true;
  bool vibration = true;
  bool popups = true;  // a popup manager with a stand-in HUD and result screens
  std::string storePage = "https://store.example.com/apps/trivane";  // empty: the game has no store page
};

class PlayfieldFixture : public ::testing::Test {
 public:
  // Capture starts before any Build, so start-up lines land in the log too. The base SetUp has to
  // run first in derived fixtures that build in their own.
  void SetUp() override {
    Log::SetEcho(false);
    Log::SetCapture(&log);
    Log::SetVerbose(true);  // the touch handler's trace lines show what each frame saw
  }
  void TearDown() override {
    Log::SetVerbose(false);
    // Detached before the runtime goes, so nothing logged during its destruction reaches this
    // test's log. The log settings are static and would otherwise carry over into the next test.
    Log::SetCapture(nullptr);
    Log::SetEcho(true);
    rt.reset();
  }

  void Build(const Options& o = {}) {
    // The old runtime is destroyed before the new one is made; assignment alone would have both
    // alive for a moment. Pointers and references taken from the earlier build are stale from here
    // on.
    rt.reset();
    rt = Ostrel::Testing::SourceRuntime(o.seed);
    rt->SetScreenSize(o.width, o.height);
    auto app = std::make_shared<AppSettings>();
    app->storePageUrl = o.storePage;
    rt->SetService<AppSettings>(app);
    auto recording = std::make_unique<RecordingAudio>();
    // The plain pointer is taken first, because ownership moves to the runtime on the next line.
    audio = recording.get();
    rt->SetAudio(std::move(recording));
    // Stored values have to be in place before the managers are switched on at the end, so that
    // whatever they read at start-up is this test's choice.
    rt->AppStore().SetInt(GameDataMgr::Key_Data_Game_Level, o.level);
    rt->AppStore().SetInt(GameSettingMgr::Key_Seting_Tutorial, o.tutorial ? 1 : 0);
    rt->AppStore().SetInt(GameSettingMgr::Key_Seting_Vibration, o.vibration ? 1 : 0);
    auto felt = std::make_shared<RecordingHaptics>();
    haptics = felt.get();
    rt->SetService<IHaptics>(felt);

    World& w = rt->Scene();
    GameObject& managers = w.CreateObject("Managers");
    // The root stays off while the managers are added and connected, and is switched on once at
    // the end. Activating it earlier would expose managers whose references are not set yet.
    managers.SetActive(false);
    w.CreateObject("AdsControl", &managers).AddComponent<AdsControl>();
    GameObject& sound = w.CreateObject("SoundMgr", &managers);
    auto& soundMgr = sound.AddComponent<SoundMgr>();
    soundMgr.m_AudioEffect = &w.CreateObject("m_AudioEffect", &sound).AddComponent<AudioSource>();
    if (o.popups) {
      GameObject& canvas = w.CreateObject("Canvas");
      popups = &w.CreateObject("PopupMgr", &managers).AddComponent<PopupMgr>();
      popups->m_Canvas_Contain = ObjectRef(&canvas);
      // The screens have to be registered under their keys before one is opened; the HUD is opened
      // at the end of this method.
      RegisterScreen(PopupMgr::Key_Hud_PLay, true);
      RegisterScreen(PopupMgr::Key_Pop_Up_Complete, false);
      RegisterScreen(PopupMgr::Key_Pop_Up_Rate, false);
    }
    GameObject& gameObj = w.CreateObject("GameMgr", &managers);
    game = &gameObj.AddComponent<GameMgr>();
    // The playfield is built and handed to the game manager while that manager is still inactive.
    refs = BuildPlayfield(w);
    ConnectPlayfield(*game, refs);
    managers.SetActive(true);
    if (popups) {
      popups->Func_Open_Popup(popups->_Hud_Play, PopupMgr::Key_Hud_PLay, nullptr);
      // Read only after the open call, which is what puts the HUD object into _Hud_Play.
      hud = popups->_Hud_Play->GetComponent<FakeHud>();
    }
  }

  // Registers a bare object as the screen for a key; only the HUD also gets a component. isHud is
  // captured by value because the prefab keeps the lambda long after this call returns.
  void RegisterScreen(const std::string& key, bool isHud) {
    auto prefab = std::make_shared<Prefab>();
    prefab->name = key;
    prefab->build = [isHud](World& w, GameObject* parent) -> GameObject& {
      GameObject& o = w.CreateObject("screen", parent);
      if (isHud) o.AddComponent<FakeHud>();
      return o;
    };
    rt->Content().Add<Prefab>(key, prefab);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(1.0f / 60.0f);
  }
  // Rounds up to whole frames: 1.5 seconds are 90 frames, and any positive fraction runs at least
  // one.
  void Seconds(float s) { Frames(int(std::ceil(s * 60.0f))); }

  // What the play button does: a level starts and its clock runs.
  void StartLevel() {
    // No frame runs here, so a test can look at the new level before anything has moved.
    game->Play_Start();
    game->isCountTime = true;
  }

  // These accessors follow the latest Build and need one to have run. A reference kept across
  // another Build is no longer valid.
  GamePlayMgr& Play() { return *refs.gamePlayMgr; }
  SpawnTrivaneMgr& Spawner() { return *refs.spawnTrivaneMgr; }
  TrayController& Row() { return *refs.trayController; }
  ReScaleSize& Layout() { return *refs.reScaleSize; }
  Camera& Cam() { return *refs.camera; }

  // Returns nullptr for an index past the end of the row and for a slot whose tray is gone, so
  // callers can walk the slots without checking first.
  TrayItemCheck* Tray(std::size_t k) {
    auto& records = Row().m_List_Tray_Content_Now;
    if (k >= records.size() || !records[k].Tray_Now) return nullptr;
    return records[k].Tray_Now->GetComponent<TrayItemCheck>();
  }
  // A wave is open when the row is not on its way out and every slot has an active tray with
  // _StartSort set. One missing or unready tray makes the answer false, and so does an empty row.
  bool WaveOpen() {
    auto& records = Row().m_List_Tray_Content_Now;
    if (records.empty() || Row().Return_Is_Wave_Exit()) return false;
    for (std::size_t k = 0; k < records.size(); ++k) {
      TrayItemCheck* t = Tray(k);
      if (!t || !t->Owner().ActiveInHierarchy() || !t->_StartSort) return false;
    }
    return true;
  }
  // Looks before running a frame, so a wave already open costs no time. The last call covers the
  // final frame. The default of 240 frames is four seconds.
  bool WaitWaveOpen(int maxFrames = 240) {
    for (int i = 0; i < maxFrames; ++i) {
      if (WaveOpen()) return true;
      Frames(1);
    }
    return WaveOpen();
  }

  Vec2 ScreenOf(Vec3 world) {
    Vec3 s = Cam().WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // The finger position that carries a held item straight above that floor point.
  Vec2 CarryPointOver(Vec3 world) {
    // A held item hangs at _heightMove, and under the tilted camera that point and the floor below
    // it fall on different pixels. The point is therefore projected at carry height, shifted 0.15
    // towards the near side.
    float h = Play()._gamePlayConfig._heightMove;
    return ScreenOf({world.x, h, world.z - 0.15f});
  }

  // Touches the item, carries whatever it picked to a point over target and lets go. Returns the picked item.
  GameObject* DragTo(GameObject* item, Vec3 target, int moveFrames = 3) {
    rt->AppInput().QueueTouch(TouchPhase::Began, ScreenOf(item->Position()));
    Frames(1);
    // The touch may pick up another item lying on top, so the caller gets what was really held and
    // should not assume it is the one asked for.
    GameObject* held =
        Play()._gamePlayConfig._isMove ? Play()._gamePlayConfig._TransNowSelect.Get() : nullptr;
    Vec2 to = CarryPointOver(target);
    // Nothing was picked up. The touch is still ended, so that the next one begins from a clean
    // state.
    if (!held) {
      rt->AppInput().QueueTouch(TouchPhase::Ended, ScreenOf(item->Position()));
      Frames(1);
      return nullptr;
    }
    for (int i = 0; i < moveFrames; ++i) {
      rt->AppInput().QueueTouch(TouchPhase::Moved, to);
      Frames(1);
    }
    rt->AppInput().QueueTouch(TouchPhase::Ended, to);
    // Only one frame has passed since the release. A caller that wants the item landed has to run
    // more.
    Frames(1);
    return held;
  }

  std::vector<GameObject*> LiveItems(const std::string& kind = "") {
    std::vector<GameObject*> out;
    for (auto& ref : Spawner().m_listNowMatch)
      if (GameObject* o = ref.Get())
        if (kind.empty() || o->Name() == kind) out.push_back(o);
    return out;
  }
  // Compares whole lines; a test looking for part of a line has to search the log itself.
  int CountLog(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }

  std::unique_ptr<Runtime> rt;
  PlayfieldRefs refs;
  // Set by Build and not owned here. The objects belong to the runtime, so none of these may be
  // used after rt is reset.
  GameMgr* game = nullptr;
  PopupMgr* popups = nullptr;
  FakeHud* hud = nullptr;
  RecordingAudio* audio = nullptr;
  RecordingHaptics* haptics = nullptr;
  // Grows across several builds in one test, so a test that counts lines per build has to clear it
  // or remember its size.
  std::vector<std::string> log;
};

// Plays the current level to its end with one finger: fills the leftmost trays first, claiming empty trays
// with the kinds the row still allows, and moves items it cannot use out of the way.
class Finger {
 public:
  // Keeps a reference, so the fixture must outlive the finger. The finger reads the fixture's
  // current build on each access.
  explicit Finger(PlayfieldFixture& f) : f_(f) {}

  // Every that many moves the hand hint is asked for (0: never).
  int hintEvery = 0;
  // Try the trays from the right: where a kind may go to several trays, this finds the one the rules forgot.
  bool rightmostFirst = false;
  // Counts attempts, including touches that picked up nothing.
  int moves = 0;
  int hints = 0;

  // Frames run; stops when the level is no longer in play or after maxFrames.
  int PlayLevel(int maxFrames) {
    int start = int(f_.rt->AppClock().frameCount);
    // The limit is tested only between moves, and a full carry takes five frames. With a limit of
    // 500, a carry begun at frame 499 ends at 504.
    while (f_.game->isPlay && int(f_.rt->AppClock().frameCount) - start < maxFrames) {
      Forget();
      if (!f_.WaveOpen()) {
        f_.Frames(1);
        continue;
      }
      // With hintEvery at 3 the hint is asked for at moves 2, 5 and 8. lastHintMove_ keeps it to
      // one request per move, because this loop can pass many times while moves stands still.
      if (hintEvery > 0 && moves % hintEvery == hintEvery - 1 && lastHintMove_ != moves) {
        lastHintMove_ = moves;
        if (f_.Row().Return_Tray_Not_Complete()) ++hints;
      }
      GameObject* tray = nullptr;
      GameObject* item = Choose(tray);
      // Nothing can be placed yet: items may still be moving or on their way to a tray. A frame
      // must run here, or the loop would never advance.
      if (!item) {
        f_.Frames(1);
        continue;
      }
      ++moves;
      Carry(item, tray);
    }
    return int(f_.rt->AppClock().frameCount) - start;
  }

 private:
  // An item let go over a tray but not yet counted by it. It holds a place there, so that the
  // finger does not send too many.
  struct Pending {
    ObjectRef item;
    ObjectRef tray;
    int64_t frame;
  };

  void Forget() {
    int64_t now = f_.rt->AppClock().frameCount;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) {
                                    GameObject* o = p.item.Get();
                                    if (!o || !o->ActiveInHierarchy()) return true;
                                    auto* m = o->GetComponent<ItemMatch>();
                                    // Landed items are now counted by the tray itself. The rest
                                    // lapse after 90 frames, or 1.5 seconds, so a throw that
                                    // missed does not hold its place for good.
                                    return (m && m->isOnTray) || now - p.frame > 90;
                                  }),
                   pending_.end());
  }
  int PendingFor(const GameObject* tray) const {
    return int(std::count_if(pending_.begin(), pending_.end(),
                             [&](const Pending& p) { return p.tray.Get() == tray; }));
  }
  bool IsPending(const GameObject* item) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const Pending& p) { return p.item.Get() == item; });
  }
  bool TurnLeft(const std::string& kind) {
    for (auto& t : f_.Play().m_Level_List_Items)
      if (t.nameItem == kind) return true;
    return false;
  }

  // The tray that takes an item of that kind now, or nullptr.
  GameObject* TrayFor(const std::string& kind) {
    const std::size_t n = f_.Row().m_List_Tray_Content_Now.size();
    for (std::size_t i = 0; i < n; ++i) {
      TrayItemCheck* t = f_.Tray(rightmostFirst ? n - 1 - i : i);
      if (!t || t->isComplete) continue;
      // Places left after the items inside and those on their way: a tray for 4 with 2 inside and
      // 1 coming has room for 1.
      int room = t->Number_Object_To_Complete - t->Number_Now_Object - PendingFor(&t->Owner());
      if (!t->Name_Object_In_Tray.empty()) {
        if (t->Name_Object_In_Tray == kind && room > 0) return &t->Owner();
        // A tray that already has a kind takes no other, and a filled one takes no more of its
        // own.
        continue;
      }
      // An empty tray has no kind until something lands in it. While one item is on its way, even
      // another of the same kind waits.
      if (PendingFor(&t->Owner()) == 0 && TurnLeft(kind) && f_.Row().Return_Can_Input(kind))
        return &t->Owner();
    }
    return nullptr;
  }

  bool Usable(GameObject* o) {
    if (IsPending(o)) return false;
    auto* body = o->GetComponent<Rigidbody>();
    // A faster item may have moved away from the point before the touch is handled.
    return body && body->Velocity().Length() < 1.5f;
  }

  GameObject* Choose(GameObject*& trayOut) {
    // Prefer items on top of the heap: they are the ones a touch reaches.
    std::vector<GameObject*> items = f_.LiveItems();
    std::sort(items.begin(), items.end(),
              [](GameObject* a, GameObject* b) { return a->Position().y > b->Position().y; });
    for (GameObject* item : items) {
      if (!Usable(item)) continue;
      // Items come highest first, so the first one with a tray to go to is taken. trayOut is
      // written only together with a returned item.
      if (GameObject* tray = TrayFor(item->Name())) {
        trayOut = tray;
        return item;
      }
    }
    return nullptr;
  }

  void Carry(GameObject* item, GameObject* tray) {
    f_.rt->AppInput().QueueTouch(TouchPhase::Began, f_.ScreenOf(item->Position()));
    f_.Frames(1);
    GamePlayConfig& c = f_.Play()._gamePlayConfig;
    GameObject* held = c._isMove ? c._TransNowSelect.Get() : nullptr;
    if (!held) {
      f_.rt->AppInput().QueueTouch(TouchPhase::Ended, f_.ScreenOf(item->Position()));
      f_.Frames(1);
      return;
    }
    Vec3 target;
    // When the touch caught a different item, a tray is looked for again by that item's own kind.
    // There may be none.
    GameObject* to = held == item ? tray : TrayFor(held->Name());
    if (to) {
      target = to->Position();
    } else {
      // Something else was on top: put it down far from the trays.
      ReScaleSize& l = f_.Layout();
      // Cycles through five evenly spaced columns, so that parked items do not pile up in one
      // place. On a field 10 wide they stand 1, 3, 5, 7 and 9 from the left edge.
      float x = l.bottom_Left.x + 1 + float(parked_++ % 5) * (l.top_Right.x - l.bottom_Left.x - 2) / 4;
      target = {x, 0, l.top_Right.z - l.zAxis};
    }
    Vec2 point = f_.CarryPointOver(target);
    for (int i = 0; i < 3; ++i) {
      f_.rt->AppInput().QueueTouch(TouchPhase::Moved, point);
      f_.Frames(1);
    }
    f_.rt->AppInput().QueueTouch(TouchPhase::Ended, point);
    f_.Frames(1);
    // Parked items are not recorded, so they can be chosen again at once. The frame is read after
    // the release, which starts the 90 frame wait from there.
    if (to) pending_.push_back({ObjectRef(held), ObjectRef(to), f_.rt->AppClock().frameCount});
  }

  PlayfieldFixture& f_;
  std::vector<Pending> pending_;
  int parked_ = 0;
  // Starts below any real move number, so a hint can be asked for before the first move.
  int lastHintMove_ = -1;
};

}  // namespace PlayfieldTesting
