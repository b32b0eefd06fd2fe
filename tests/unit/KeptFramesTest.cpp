// The real game drawn with kept frames shows what it shows drawn whole: while a wave falls, at rest with the
// clock running, while an item is dragged through the pile, and after a frame drawn only to ready the
// rasteriser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "CiEnvironment.h"
#include "ScratchFolder.h"
#include "app/Driver.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/present/SceneRenderer.h"
#include "engine/render/Renderer.h"

using namespace Ostrel;
using namespace Ostrel::Engine;

namespace {

TEST(KeptFrames, TheGameLooksAsDrawnWholeWhileItemsFallRestAndAreDragged) {
  Log::SetEcho(false);
  Testing::ScratchFolder dir;
  Trivane::App::Options o;
  o.headless = true;
  o.dataDir = dir.Path();
  o.seedGiven = true;
  o.seed = 3;
  o.screenWidth = 270;
  o.screenHeight = 480;
  Trivane::App::SetValue level;
  level.key = "Key_Data_Game_Level";
  level.isInt = true;
  level.number = 30;
  o.sets = {level};
  Trivane::App::Session session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  // One renderer for both (the scene's meshes know one renderer's ids): each checked frame is drawn again,
  // whole, right after it was drawn from the last one.
  auto renderer = Renderer::CreateOffscreen(o.screenWidth, o.screenHeight, session.Rt().Fonts(), error);
  if (!renderer) TRIVANE_NEEDS("no offscreen OpenGL ES 3 here: " + error);
  SceneRenderer scene(*renderer, session.Rt().Cache());
  scene.Prepare(session.Rt());
  for (int i = 0; i < 120; ++i) session.StepFrame();

  float redrawn = 0;
  int frames = 0;
  ImageData a, b;
  auto run = [&](const char* what, int count, int every) {
    SCOPED_TRACE(what);
    redrawn = 0;
    for (int i = 1; i <= count; ++i) {
      session.StepFrame();
      scene.Render(session.Rt());
      redrawn += renderer->RedrawnShareLastFrame();
      ++frames;
      if (i % every) continue;
      ASSERT_TRUE(renderer->ReadPixels(a));
      renderer->SetFrameReuse(false);
      scene.Render(session.Rt());
      renderer->SetFrameReuse(true);
      ASSERT_TRUE(renderer->ReadPixels(b));
      size_t differing = 0;
      for (size_t p = 0; p < a.rgba.size(); p += 4)
        differing += std::memcmp(&a.rgba[p], &b.rgba[p], 4) ? 1 : 0;
      ASSERT_EQ(differing, 0u) << "frame " << frames << " differs from the same frame drawn whole";
    }
    redrawn /= static_cast<float>(count);
  };
  // The throwaway frame that readies the rasteriser for a level leaves no trace in the next picture.
  scene.Render(session.Rt());
  scene.WarmUp();
  run("the start panel after the throwaway frame", 1, 1);
  ASSERT_TRUE(Trivane::App::PressElement(session, "Hud_Play/m_Play", error)) << error;
  run("a wave falls", 40, 10);
  for (int i = 0; i < 500; ++i) session.StepFrame();
  run("at rest", 70, 35);
  EXPECT_LT(redrawn, 0.1f) << "at rest only the clock and the bar are drawn again";

  nlohmann::json snapshot = Trivane::App::BuildSnapshot(session);
  Vec2 held;
  for (const auto& item : snapshot["items"]) {
    if (item.value("onTray", false)) continue;
    held = {item["screen"][0].get<float>(), item["screen"][1].get<float>()};
    break;
  }
  session.QueueTouch(TouchPhase::Began, held);
  for (int step = 1; step <= 3; ++step) {
    for (int i = 0; i < 8; ++i) {
      const float angle = 0.1f * static_cast<float>(step * 8 + i);
      session.QueueTouch(TouchPhase::Moved, held + Vec2{std::cos(angle), std::sin(angle)} * 40.0f);
      run("an item is dragged", 1, 1);
    }
  }
  Log::SetEcho(true);
}

}  // namespace
