// The local wall clock of the windows.

#include "state/today_local.hpp"

#include <gtest/gtest.h>

#include "root_view_host.hpp"

namespace {

using vantorel::handlers::LocalTime;

TEST(TodayLocal, ReadsTheInstalledClock) {
    vantorel::testing::RootViewHost host;
    // The last minute of a month's last day, so any shift of the time or date would show in both
    // checks.
    host.services().local_time = [] { return LocalTime{2027, 2, 28, 23, 59}; };
    host.install();
    EXPECT_EQ(vantorel::handlers::today_local(), (vantorel_core::Date{2027, 2, 28}));
    // 23 * 60 + 59 = 1439, the highest minute a day has.
    EXPECT_EQ(vantorel::handlers::local_now().minute_of_day(), 1439u);
}

// Reads the real clock, so only ranges can be checked; 1440 would be the next day's midnight.
TEST(TodayLocal, SystemClockGivesAPlausibleDate) {
    const LocalTime now = vantorel::handlers::system_local_time();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_LT(now.minute_of_day(), 1440u);
}

}  // namespace
