// Frame cost of a full playfield: a capped level's items falling and at rest, and the level start itself.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "platform/AdsControl.h"
#include "scene/ItemCatalogue.h"
#include "scene/PlayfieldScene.h"
#include "unit/SourceAssets.h"

namespace {

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

struct Field {
  std::unique_ptr<Runtime> rt;
  GameMgr* game = nullptr;
  PlayfieldRefs refs;

  explicit Field(int level) {
    Log::SetEcho(false);
    rt = Ostrel::Testing::SourceRuntime(42);  // the item catalogue is read once for every field
    rt->AppStore().SetInt(GameDataMgr::Key_Data_Game_Level, level);
    World& w = rt->Scene();
    GameObject& managers = w.CreateObject("Managers");
    managers.SetActive(false);
    w.CreateObject("AdsControl", &managers).AddComponent<AdsControl>();
    GameObject& sound = w.CreateObject("SoundMgr", &managers);
    sound.AddComponent<SoundMgr>().m_AudioEffect =
        &w.CreateObject("m_AudioEffect", &sound).AddComponent<AudioSource>();
    game = &w.CreateObject("GameMgr", &managers).AddComponent<GameMgr>();
    refs = BuildPlayfield(w);
    ConnectPlayfield(*game, refs);
    managers.SetActive(true);
  }
  ~Field() {
    rt.reset();
    Log::SetEcho(true);
  }
  void Start() {
    game->Play_Start();
    game->isCountTime = true;
  }
  std::size_t Items() const { return refs.spawnTrivaneMgr->m_listNowMatch.size(); }
};

// Items raining down and tumbling: the level is restarted every two seconds of game time.
void BM_PlayfieldFrame_Level30_Falling(benchmark::State& state) {
  Field f(30);
  f.Start();
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 120 == 0) {
      state.PauseTiming();
      f.Start();
      state.ResumeTiming();
    }
    f.rt->Frame(1.0f / 60.0f);
  }
  state.counters["items"] = double(f.Items());
}
BENCHMARK(BM_PlayfieldFrame_Level30_Falling)->Unit(benchmark::kMicrosecond);

// The same level once its items have come to rest.
void BM_PlayfieldFrame_Level30_Resting(benchmark::State& state) {
  Field f(30);
  f.Start();
  for (int i = 0; i < 60 * 6; ++i) f.rt->Frame(1.0f / 60.0f);
  for (auto _ : state) f.rt->Frame(1.0f / 60.0f);
  state.counters["items"] = double(f.Items());
}
BENCHMARK(BM_PlayfieldFrame_Level30_Resting)->Unit(benchmark::kMicrosecond);

// Starting a capped level with the pool already holding items from earlier levels.
void BM_PlayfieldLevelStart_Level30(benchmark::State& state) {
  Field f(30);
  for (int i = 0; i < 5; ++i) f.Start();
  for (auto _ : state) {
    f.Start();
    f.rt->Frame(1.0f / 60.0f);
  }
  state.counters["items"] = double(f.Items());
  state.counters["made"] = double(f.refs.spawnTrivaneMgr->Return_Number_Object_Created());
}
BENCHMARK(BM_PlayfieldLevelStart_Level30)->Unit(benchmark::kMicrosecond);

}  // namespace
