// Checks the save-failure banner: hidden while saving works, showing the store's reason while it fails, and
// never in the way of a touch.
#include <gtest/gtest.h>

#include "e2e/DiskSupport.h"
#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/SaveBanner.h"
#include "scene/Screens.h"
#include "unit/ScratchFolder.h"
#include "unit/ScreensFixture.h"

namespace Ostrel::Trivane {
namespace {

TEST(SaveBanner, ShowsWhyProgressIsNotSavedUntilItIs) {
  Engine::Log::SetEcho(false);
  Testing::ScratchFolder folder;
  Engine::Runtime rt{1};
  rt.SetScreenSize(1080, 1920);
  Engine::InstallUi(rt);
  Scene::RegisterScreens(rt, ScreensTesting::SourceScreens());
  Scene::BuildSaveBanner(rt.Scene());
  std::string error;
  ASSERT_TRUE(rt.AppStore().Open(folder.Path(), error)) << error;
  auto banners = rt.Scene().FindByPath("Canvas_SaveBanner/m_Banner");
  ASSERT_EQ(banners.size(), 1u);
  Engine::GameObject& banner = *banners[0];
  rt.Frame(1.0 / 60);
  EXPECT_FALSE(banner.ActiveInHierarchy());

  {
    TrivaneE2e::NoFileWrites full;
    EXPECT_FALSE(rt.AppStore().SetInt("Key_Data_Coin_Now", 5));
    rt.Frame(1.0 / 60);
  }
  ASSERT_FALSE(rt.AppStore().SaveError().empty());
  EXPECT_TRUE(banner.ActiveInHierarchy());
  auto* text = banner.GetComponentInChildren<Engine::Text>(true);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Progress cannot be saved:\n" + rt.AppStore().SaveError());
  // Touches pass through it, to the playfield and to whatever element it covers.
  EXPECT_FALSE(rt.IsPointerOverUi({540, 54}));
  EXPECT_EQ(Engine::UiSystem::Of(rt)->RaycastTop({540, 54}), nullptr);

  EXPECT_TRUE(rt.AppStore().Retry());
  rt.Frame(1.0 / 60);
  EXPECT_FALSE(banner.ActiveInHierarchy());
  rt.AppStore().Close();
  Engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace Ostrel::Trivane
