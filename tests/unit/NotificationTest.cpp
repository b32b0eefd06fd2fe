// The daily reminder: scheduled at start-up in the store, delivered once when due, then moved a day on.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "engine/Runtime.h"
#include "engine/services/Notifications.h"
#include "game/state/NotificationMgr.h"
#include "unit/SourceStrings.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

TEST(Notifications, DailyReminderIsScheduledKeptAndRepeated) {
  Runtime rt{5};
  Ostrel::Testing::InstallSourceStrings(rt);
  auto service = std::make_shared<LocalNotificationService>(rt.AppStore(), false);
  rt.SetService<INotificationService>(service);
  NotificationMgr mgr(rt);
  ASSERT_EQ(service->Scheduled().size(), 1u);
  ScheduledNotification n = service->Scheduled()[0];
  EXPECT_EQ(n.channel, "daily_notify");
  EXPECT_EQ(n.text, "Time to train your brain!!!");
  EXPECT_EQ(n.repeatSeconds, 24 * 60 * 60);
  std::time_t fire = std::time_t(n.fireTime);
  std::tm local{};
  localtime_r(&fire, &local);
  EXPECT_TRUE(local.tm_hour == 19 || local.tm_hour == 20);
  EXPECT_EQ(local.tm_min, 0);
  EXPECT_TRUE(rt.AppStore().HasKey("Notify_daily_notify")) << "the schedule is kept where it can be shown";

  service->Poll(n.fireTime - 1);
  EXPECT_EQ(service->Delivered(), 0);
  service->Poll(n.fireTime + 3 * 24 * 60 * 60);  // days missed: one reminder, not three
  EXPECT_EQ(service->Delivered(), 1);
  EXPECT_GT(service->Scheduled()[0].fireTime, n.fireTime + 3 * 24 * 60 * 60);

  NotificationMgr again(rt);  // a second start re-registers the channel instead of stacking reminders
  EXPECT_EQ(service->Scheduled().size(), 1u);
}
