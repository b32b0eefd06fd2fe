// The driver's screen commands on a real session: the press path rule, manual ad events, and the screens'
// part of the state snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScratchFolder.h"
#include "app/Driver.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/services/RewardedVideo.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

using namespace Ostrel;
using namespace Ostrel::Engine;
using Ostrel::Trivane::App::Session;

namespace {

// Each test gets a headless session started with manual ads on a scratch data folder, and two
// panels on a canvas of its own whose buttons share one name. Taps go through Press and the click
// counters tell which button heard them, so a test can check a tap as well as its absence
// elsewhere. The session has to start first, since the panels are built in its scene.
class DriverScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Trivane::App::Options o;
    o.headless = true;
    o.dataDir = dir.Path();
    o.seedGiven = true;
    o.seed = 5;
    o.ads = Trivane::App::AdsMode::Manual;
    session = std::make_unique<Session>(o);
    std::string error;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a session
    // that did not start.
    ASSERT_TRUE(session->Start(error)) << error;
    Runtime& rt = session->Rt();
    // The interface and the ad service are added just where the session brought none, so that
    // neither is installed twice.
    if (!UiSystem::Of(rt)) InstallUi(rt);
    if (!rt.Service<IRewardedVideoService>()) {
      LocalRewardedVideoSettings manual;
      manual.mode = RewardedVideoMode::Manual;
      LocalRewardedVideoService::Install(rt, manual);
    }
    // In front of whatever the game shows.
    GameObject& canvas = UiBuild::Canvas(rt.Scene(), "TestCanvas", {1080, 1920}, 0.5f, 500);
    GameObject& a =
        UiBuild::Node(rt.Scene(), &canvas, "Panel_A", Place::At(Anchors::Top(), {0, -300}, {900, 400}));
    // Panel_A alone has this extra level above its button; it lets a test leave an ancestor out of
    // a path.
    GameObject& row = UiBuild::Node(rt.Scene(), &a, "Row", Place::Fill());
    Button(row, "m_Button_X", {-200, 0}, clicksA);
    b = &UiBuild::Node(rt.Scene(), &canvas, "Panel_B", Place::At(Anchors::Bottom(), {0, 300}, {900, 400}));
    Button(*b, "m_Button_X", {-200, 0}, clicksB);
    Button(*b, "m_Hidden", {200, 0}, clicksHidden).SetActive(false);
  }
  void TearDown() override {
    // The session goes before the echo returns, so whatever it logs while closing stays quiet. The
    // counters its buttons refer to are still alive at that point.
    session.reset();
    Log::SetEcho(true);
  }

  // The listener keeps a reference to the counter, so pass one that outlives the button, such as a
  // field of the fixture.
  GameObject& Button(GameObject& parent, const std::string& name, Vec2 at, int& counter) {
    GameObject& o =
        UiBuild::Button(session->Rt().Scene(), &parent, name, Place::At(Anchors::Center(), at, {260, 160}));
    o.GetComponent<Engine::Button>()->AddUnownedListener([&counter] { ++counter; });
    return o;
  }
  bool Press(const std::string& path, std::string& error, std::string* hit = nullptr) {
    // Cleared first, so that a message left by an earlier refusal cannot satisfy a later check.
    error.clear();
    return Trivane::App::PressElement(*session, path, error, hit);
  }

  // Declared before the session: members are destroyed in reverse order, so the folder outlives
  // the session that writes to it.
  Testing::ScratchFolder dir;
  std::unique_ptr<Session> session;
  GameObject* b = nullptr;
  int clicksA = 0, clicksB = 0, clicksHidden = 0;
};

TEST_F(DriverScreens, PressFindsOneActiveElementByItsNameAndAncestors) {
  std::string error;
  // PressElement steps the session itself, which is why no test calls StepFrame after a press: the
  // click has been counted when it returns.
  const int64_t before = session->Rt().AppClock().frameCount;
  ASSERT_TRUE(Press("Panel_A/m_Button_X", error)) << error;  // Row between them is fine
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 0);
  EXPECT_EQ(session->Rt().AppClock().frameCount, before + 2);  // down one frame, up the next
  ASSERT_TRUE(Press("TestCanvas/Panel_B/m_Button_X", error)) << error;
  EXPECT_EQ(clicksB, 1);
}

// Each kind of refusal has its own message: several active matches are listed by full path, an
// inactive match is told apart from no match at all.
TEST_F(DriverScreens, PressRefusesAmbiguousInactiveAndAbsentPaths) {
  std::string error;
  EXPECT_FALSE(Press("m_Button_X", error));
  EXPECT_NE(error.find("matches 2 active objects"), std::string::npos) << error;
  EXPECT_NE(error.find("TestCanvas/Panel_A/Row/m_Button_X"), std::string::npos) << error;
  EXPECT_NE(error.find("TestCanvas/Panel_B/m_Button_X"), std::string::npos) << error;

  EXPECT_FALSE(Press("Panel_B/m_Hidden", error));
  EXPECT_NE(error.find("inactive"), std::string::npos) << error;
  EXPECT_FALSE(Press("Row/Panel_A/m_Button_X", error));  // ancestors out of order
  EXPECT_NE(error.find("no object"), std::string::npos) << error;
  EXPECT_FALSE(Press("Panel_C/m_Button_X", error));
  EXPECT_NE(error.find("no object"), std::string::npos) << error;
  // A refusal must also leave every button unclicked, whatever its message says.
  EXPECT_EQ(clicksA + clicksB + clicksHidden, 0);

  // With one of the two hidden, the short path is unique again.
  b->SetActive(false);
  // Panel_B's button was not switched off itself; its inactive parent is enough to take it out of
  // the matches.
  ASSERT_TRUE(Press("m_Button_X", error)) << error;
  EXPECT_EQ(clicksA, 1);
}

TEST_F(DriverScreens, PressReportsWhatTookTheTapAndRefusesACoveredElement) {
  World& world = session->Rt().Scene();
  std::string error, hit;
  ASSERT_TRUE(Press("Panel_A/m_Button_X", error, &hit)) << error;
  EXPECT_EQ(hit, "TestCanvas/Panel_A/Row/m_Button_X");

  // A label takes no touches itself: the button around it hears the tap.
  GameObject* buttonB = world.FindByPath("Panel_B/m_Button_X").front();
  // The label fills the button, so a tap aimed at the label falls inside the button, and the
  // reported hit is the button instead of the path that was asked for.
  UiBuild::Text(world, buttonB, "Label", Place::Fill(), "B");
  ASSERT_TRUE(Press("Panel_B/m_Button_X/Label", error, &hit)) << error;
  EXPECT_EQ(hit, "TestCanvas/Panel_B/m_Button_X");
  EXPECT_EQ(clicksB, 1);

  // A popup in front of Panel_A, as one still sliding in: the tap would land on it, so nothing is tapped.
  GameObject& front = UiBuild::Canvas(world, "FrontCanvas", {1080, 1920}, 0.5f, 600);
  // Same anchor, offset and size as Panel_A, on a canvas ordered at 600 against 500, so it covers
  // the whole panel.
  GameObject& popup =
      UiBuild::Panel(world, &front, "Popup_Test", Place::At(Anchors::Top(), {0, -300}, {900, 400}));
  const int64_t frame = session->Rt().AppClock().frameCount;
  // A marker: a refused press must leave the caller's string alone, and by the count taken above
  // it must run no frame either.
  hit = "unchanged";
  EXPECT_FALSE(Press("Panel_A/m_Button_X", error, &hit));
  EXPECT_NE(error.find("FrontCanvas/Popup_Test"), std::string::npos) << error;
  EXPECT_EQ(hit, "unchanged");
  EXPECT_EQ(session->Rt().AppClock().frameCount, frame);
  EXPECT_EQ(clicksA, 1);

  // Once it has moved off, the button takes taps again.
  UiBuild::RectOf(popup).SetAnchoredPosition({0, -1200});
  // From -300 to -1200 the popup moved 900 units, more than its height of 400, so it no longer
  // overlaps Panel_A.
  ASSERT_TRUE(Press("Panel_A/m_Button_X", error, &hit)) << error;
  EXPECT_EQ(clicksA, 2);
}

TEST_F(DriverScreens, AdEventsAreDeliveredByHandOnTheNextFrame) {
  auto* service = dynamic_cast<LocalRewardedVideoService*>(session->Rt().Service<IRewardedVideoService>());
  ASSERT_NE(service, nullptr);
  auto video = service->CreateRewardedVideo("unit");
  int loaded = 0;
  video->OnAdLoaded.AddUnowned([&] { ++loaded; });
  std::string error;
  // The call just queues the event: the listener has heard nothing until the next StepFrame
  // delivers it.
  ASSERT_TRUE(Trivane::App::DeliverAdsEvent(*session, "loaded", error)) << error;
  EXPECT_EQ(loaded, 0);
  session->StepFrame();
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(video->IsLoaded());
  // Manual mode alone is not enough; this event name is refused.
  EXPECT_FALSE(Trivane::App::DeliverAdsEvent(*session, "shown", error));
}

TEST_F(DriverScreens, TheSnapshotCarriesTheScreensPart) {
  for (int i = 0; i < 5; ++i) session->StepFrame();
  nlohmann::json snap = Trivane::App::BuildSnapshot(*session);
  // On a json value that is not const, [] adds a null for a missing key instead of failing, so
  // presence is checked first.
  ASSERT_TRUE(snap.contains("screens"));
  EXPECT_TRUE(snap["screens"].is_array());
  EXPECT_TRUE(snap["timeLeft"].is_number());
  ASSERT_TRUE(snap["hud"].is_object());
  for (const char* key : {"panel", "levelText", "timeText", "fill", "frozen", "boosters"})
    EXPECT_TRUE(snap["hud"].contains(key)) << key;
  for (const char* key : {"hand", "magnet", "freeze"})
    EXPECT_TRUE(snap["hud"]["boosters"][key].is_boolean()) << key;
  EXPECT_TRUE(snap["ads"]["ready"].is_boolean());
  ASSERT_TRUE(snap["store"].is_array());
  // Fatal for the same reason: reading [0] of an empty array would add an element to it.
  ASSERT_FALSE(snap["store"].empty());
  EXPECT_EQ(snap["store"][0]["name"], "bg1");
  EXPECT_EQ(snap["store"][0]["unlocked"], true);
  EXPECT_EQ(snap["store"][0]["current"], true);
  // The scratch folder holds no earlier save, so just the first background starts unlocked.
  for (std::size_t i = 1; i < snap["store"].size(); ++i) EXPECT_EQ(snap["store"][i]["unlocked"], false);
}

// Builds its own session because the fixture's is always in manual mode. The message has to name
// the option that would allow the event.
TEST(DriverAds, ManualEventsAreRefusedInOtherModes) {
  Testing::ScratchFolder dir;
  Log::SetEcho(false);
  Trivane::App::Options o;
  o.headless = true;
  o.dataDir = dir.Path();
  o.ads = Trivane::App::AdsMode::Ready;
  Session session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  EXPECT_FALSE(Trivane::App::DeliverAdsEvent(session, "loaded", error));
  EXPECT_NE(error.find("--ads manual"), std::string::npos);
  Log::SetEcho(true);
}

}  // namespace
