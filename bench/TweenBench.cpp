// Cost of one tween update with a busy screen's worth of running tweens.
#include <benchmark/benchmark.h>

#include "engine/core/Tween.h"

using namespace Ostrel::Engine;

namespace {

void TweenUpdate200(benchmark::State& state) {
  TweenSystem tweens;
  float sink = 0;
  const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack, Ease::OutBounce};
  for (int i = 0; i < 200; ++i) {
    // Long enough never to finish, so every iteration measures 200 live tweens.
    tweens.StartUnowned(1e9f, eases[i % 5], [&sink](float eased) {
      sink += eased;
      return true;
    });
  }
  for (auto _ : state) {
    tweens.Update(1.0f / 60);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(TweenUpdate200);

// Tweens finishing and being replaced every frame, as short pops and fades do.
void TweenChurn200(benchmark::State& state) {
  TweenSystem tweens;
  float sink = 0;
  std::function<void()> restart;
  restart = [&] {
    tweens.StartUnowned(
        0.05f, Ease::OutQuad,
        [&sink](float eased) {
          sink += eased;
          return true;
        },
        restart);
  };
  for (int i = 0; i < 200; ++i) restart();
  for (auto _ : state) {
    tweens.Update(1.0f / 60);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(TweenChurn200);

}  // namespace
