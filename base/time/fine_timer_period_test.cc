/*
 * Checks when the timer period requests change hands as users come and go and permission switches.
 * The first test drives its own instance, so its counts start at zero; the second goes through the
 * free functions and the instance they share.
 */
#include "base/time/fine_timer_period.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(FineTimerPeriodTest, RequestsFollowUsersAndPermission) {
  HighResolutionTimerUsers users;
  auto requests = [&] {
    return std::make_pair(users.OutstandingPeriodRequests(1), users.OutstandingPeriodRequests(4));
  };
  users.AllowFineTimerPeriod(true);  // no user yet: no period changes
  EXPECT_EQ(requests(), std::make_pair(0, 0));
  EXPECT_FALSE(users.IsFineTimerPeriodActive());

  EXPECT_TRUE(users.RegisterFineTimerUser(true));  // the first user requests 1 ms
  EXPECT_EQ(requests(), std::make_pair(1, 0));
  EXPECT_TRUE(users.IsFineTimerPeriodActive());
  users.RegisterFineTimerUser(true);
  EXPECT_EQ(requests(), std::make_pair(1, 0));

  users.AllowFineTimerPeriod(false);  // moves the request to 4 ms
  EXPECT_EQ(requests(), std::make_pair(0, 1));
  EXPECT_FALSE(users.IsFineTimerPeriodActive());
  users.AllowFineTimerPeriod(false);
  EXPECT_EQ(requests(), std::make_pair(0, 1));

  // One user is still registered, so the 4 ms request stays; the answer is false because the fine
  // period is forbidden.
  EXPECT_FALSE(users.RegisterFineTimerUser(false));
  EXPECT_EQ(requests(), std::make_pair(0, 1));
  users.RegisterFineTimerUser(false);  // the last user releases 4 ms
  EXPECT_EQ(requests(), std::make_pair(0, 0));
}

TEST(FineTimerPeriodTest, ProcessWideFunctions) {
  EXPECT_FALSE(IsFineTimerPeriodActive());
  EXPECT_FALSE(RegisterFineTimerUser(true));
  EXPECT_EQ(HighResolutionTimerUsers::Get().OutstandingPeriodRequests(4), 1);
  // The instance outlives this test, so the user registered above has to be taken back.
  RegisterFineTimerUser(false);
  EXPECT_EQ(HighResolutionTimerUsers::Get().OutstandingPeriodRequests(4), 0);
}

}  // namespace
}  // namespace base
