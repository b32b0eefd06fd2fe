// The services behind the screens: the app settings file, the store-page opener and the analytics start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/services/AppSettings.h"
#include "engine/services/UrlOpener.h"
#include "platform/AnalyticsStartup.h"

using namespace Ostrel;
using Ostrel::Testing::ReadFile;
using Ostrel::Testing::ScratchFolder;
using Ostrel::Testing::WriteFile;

namespace {

// The repository root, from this file's own path (tests/unit/<file>).
std::string SourceDir() {
  std::string file = __FILE__;
  // Each pass cuts the last path component, so "/r/tests/unit/ScreensServicesTest.cpp" shrinks to
  // "/r/tests/unit", "/r/tests" and then "/r". The count of 3 is tied to this file's depth in the
  // tree and has to change if the file moves to another depth.
  for (int i = 0; i < 3; ++i) file = file.substr(0, file.find_last_of('/'));
  return file;
}

// Only the install test uses this text, and it reads "u-1" back from the runtime, so the two have
// to change together.
const char* GoodSettings = R"({"displayName": "Trivane", "ads": {"appId": "a-1", "rewardedUnitId": "u-1"},
                               "storePage": "https://store.example.com/apps/trivane"})";

TEST(AppSettingsFile, ReadsEveryFieldOfTheShippedFile) {
  Engine::AppSettings s;
  std::string error;
  ASSERT_TRUE(Engine::AppSettings::Load(SourceDir() + "/assets/app.json", s, error)) << error;
  EXPECT_FALSE(s.displayName.empty());
  EXPECT_FALSE(s.adsAppId.empty());
  EXPECT_FALSE(s.rewardedUnitId.empty());
  // No made-up address ships: the store page is left empty until the game has one.
  EXPECT_TRUE(s.storePageUrl.empty() || Engine::DesktopUrlOpener::IsWebAddress(s.storePageUrl))
      << s.storePageUrl;
  EXPECT_EQ(s.storePageUrl.find("example"), std::string::npos) << s.storePageUrl;
}

TEST(AppSettingsFile, BadFilesAreRefusedWithTheFieldNamed) {
  // Each case pairs a file's text with a fragment that the message must contain, so the wording
  // around the fragment is free to change. The 100 brackets are balanced, which leaves depth as
  // the only reason to refuse them. The last text is complete JSON up to its NUL and is put
  // together as a std::string, since a plain C string would end at that byte and lose the garbage
  // after it.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"not json", "not JSON: parse error"},
      {"[1, 2]", "not a JSON object"},
      {R"({"displayName": "T", "displayName": "U"})", "\"displayName\" is given twice"},
      {std::string(100, '[') + std::string(100, ']'), "nested more than 64 levels"},
      {"{\"displayName\": \x9a}", "not JSON: parse error"},
      {R"({"ads": {"appId": "a", "rewardedUnitId": "u"}, "storePage": "https://x"})", "displayName"},
      {R"({"displayName": "T", "storePage": "https://x"})", "\"ads\""},
      {R"({"displayName": "T", "ads": {"rewardedUnitId": "u"}, "storePage": "https://x"})", "ads.appId"},
      {R"({"displayName": "T", "ads": {"appId": "a", "rewardedUnitId": 5}, "storePage": "https://x"})",
       "ads.rewardedUnitId"},
      {R"({"displayName": "T", "ads": {"appId": "a", "rewardedUnitId": "u"}, "storePage": 5})", "storePage"},
      {R"({"displayName": "T", "ads": {"appId": "a", "rewardedUnitId": "u"}})", "storePage"},
      {std::string(
           R"({"displayName": "T", "ads": {"appId": "a", "rewardedUnitId": "u"}, "storePage": "s"})") +
           '\0' + "garbage",
       "NUL"},
  };
  for (auto& [text, expected] : cases) {
    Engine::AppSettings s;
    // A marker value: it must survive the failed parse, which shows that a refused text leaves the
    // caller's settings as they were, with no half-filled fields.
    s.displayName = "kept";
    std::string error;
    EXPECT_FALSE(Engine::AppSettings::Parse(text, s, error)) << text;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    // Messages are printed and sent as JSON: never the raw bytes of a damaged file.
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << error;
    EXPECT_EQ(s.displayName, "kept");
  }
}

TEST(AppSettingsFile, InstallHandsTheSettingsToTheRuntimeOrSaysWhatIsMissing) {
  ScratchFolder dir;
  Engine::Runtime rt(1);
  std::string error;
  // The failing install comes first, while the runtime holds no settings yet. A null service
  // afterwards shows that a failure registers nothing, not even an empty object.
  EXPECT_FALSE(Engine::InstallAppSettings(rt, dir / "absent.json", error));
  EXPECT_NE(error.find("absent.json"), std::string::npos);
  EXPECT_EQ(rt.Service<Engine::AppSettings>(), nullptr);

  WriteFile(dir / "app.json", GoodSettings);
  ASSERT_TRUE(Engine::InstallAppSettings(rt, dir / "app.json", error)) << error;
  ASSERT_NE(rt.Service<Engine::AppSettings>(), nullptr);
  EXPECT_EQ(rt.Service<Engine::AppSettings>()->rewardedUnitId, "u-1");
}

TEST(StorePageOpener, OnlyWebAddressesAreOpened) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"https://store.example.com/apps/trivane", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"https://", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"", false},
  };
  for (auto& [url, ok] : cases) EXPECT_EQ(Engine::DesktopUrlOpener::IsWebAddress(url), ok) << url;
}

TEST(StorePageOpener, WithoutADesktopItOnlyLogsTheAddress) {
  std::vector<std::string> log;
  // The log keeps a pointer to this local vector, so the capture has to end before the vector goes
  // out of scope. It is switched off ahead of the ASSERT below, because a failed ASSERT returns
  // from the test at once.
  Engine::Log::SetCapture(&log);
  Engine::DesktopUrlOpener opener(false);
  EXPECT_TRUE(opener.OpenUrl("https://store.example.com/apps/trivane"));
  EXPECT_FALSE(opener.OpenUrl("file:///etc/passwd"));
  Engine::Log::SetCapture(nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Open URL: https://store.example.com/apps/trivane");
  EXPECT_NE(log[1].find("not an http or https address"), std::string::npos);
}

TEST(Analytics, TheCheckCompletesOnItsOwnThreadAndOnlySwitchesCollectionOn) {
  ScratchFolder dir;
  Engine::LocalAnalyticsService service(dir / "analytics.jsonl");
  service.LogEvent("before", {});  // collection is off: nothing is written
  std::thread::id checkThread;
  // Starts as Unavailable so that finding Available later proves the callback ran. The thread
  // comparison can't show that by itself, as a default thread id also differs from the test's own.
  Engine::DependencyStatus status = Engine::DependencyStatus::Unavailable;
  // The callback writes to these locals by reference from the other thread, without a lock.
  // WaitForCheck has to come before they are read and before the test can return.
  service.CheckAndFixDependenciesAsync([&](Engine::DependencyStatus s) {
    checkThread = std::this_thread::get_id();
    status = s;
    service.SetAnalyticsCollectionEnabled(true);
  });
  service.WaitForCheck();
  EXPECT_NE(checkThread, std::this_thread::get_id());
  EXPECT_EQ(status, Engine::DependencyStatus::Available);
  EXPECT_TRUE(service.CollectionEnabled());
  service.LogEvent("level_end", {{"result", "won"}});
  std::string text = ReadFile(dir / "analytics.jsonl");
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_NE(text.find(R"("event":"collection_enabled")"), std::string::npos);
  EXPECT_NE(text.find(R"("params":{"result":"won"})"), std::string::npos);
  // One line for collection_enabled and one for level_end. Had the event logged while collection
  // was off been kept for later, there would be three.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(Analytics, TheStartUpComponentSwitchesCollectionOnWhateverTheOutcome) {
  // The second pass points the service at a folder the test never creates, so its file can't be
  // opened there. Collection is expected to be on all the same.
  for (bool writable : {true, false}) {
    ScratchFolder dir;
    Engine::Runtime rt(2);
    auto service = std::make_shared<Engine::LocalAnalyticsService>(
        writable ? dir / "analytics.jsonl" : dir / "missing-folder/analytics.jsonl");
    rt.SetService<Engine::IAnalyticsService>(service);
    // The service is registered before the component is added, so that the component can find it.
    // No frame runs before the wait below, so the check has to begin as the component is added,
    // not on a later update.
    rt.Scene().CreateObject("Analytics").AddComponent<Trivane::AnalyticsStartup>();
    service->WaitForCheck();
    EXPECT_TRUE(service->CollectionEnabled()) << writable;
    rt.Frame(1.0f / 60.0f);
  }
}

}  // namespace
