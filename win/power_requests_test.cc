/*
 * Follows two requests through creation, changes, listing and closing, looking them up by number
 * instead of by position because the table is shared by the whole process. Both are closed before
 * the end, so nothing is left for other tests.
 */
#include "win/power_requests.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace win {
namespace {

// The result points into `records`, so it is valid only while that vector lives. A call on a
// temporary list must use the result within the same full expression.
const PowerRequestRecord* Find(const std::vector<PowerRequestRecord>& records, uint64_t request) {
  auto found = std::find_if(records.begin(), records.end(),
                            [&](const PowerRequestRecord& r) { return r.request == request; });
  return found == records.end() ? nullptr : &*found;
}

// A request is listed from its creation to its closing with the kinds set on it in table order;
// numbers are not reused; a closed request or an unknown kind refuses every change.
TEST(PowerRequestsTest, OpenRequestsAreListedWithTheirKinds) {
  const uint64_t film = PowerCreateRequest(u"Playing a film");
  const uint64_t copy = PowerCreateRequest(u"Copying files");
  EXPECT_GT(copy, film);
  EXPECT_TRUE(PowerSetRequest(film, kPowerRequestSystemRequired));
  EXPECT_TRUE(PowerSetRequest(film, kPowerRequestDisplayRequired));
  EXPECT_TRUE(PowerSetRequest(film, kPowerRequestDisplayRequired));
  // Kinds run from 0 to 3, so 4 is the first value outside the table.
  EXPECT_FALSE(PowerSetRequest(film, static_cast<PowerRequestType>(4)));
  // Clearing a kind that was never set succeeds, since the request is open.
  EXPECT_TRUE(PowerClearRequest(copy, kPowerRequestExecutionRequired));

  std::vector<PowerRequestRecord> records = GetPowerRequests();
  const PowerRequestRecord* listed = Find(records, film);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->reason, u"Playing a film");
  EXPECT_EQ(listed->types, std::vector<PowerRequestType>(
                               {kPowerRequestDisplayRequired, kPowerRequestSystemRequired}));
  ASSERT_NE(Find(records, copy), nullptr);
  EXPECT_TRUE(Find(records, copy)->types.empty());

  EXPECT_TRUE(PowerClearRequest(film, kPowerRequestDisplayRequired));
  EXPECT_EQ(Find(GetPowerRequests(), film)->types,
            std::vector<PowerRequestType>({kPowerRequestSystemRequired}));
  EXPECT_TRUE(PowerCloseRequest(film));
  EXPECT_FALSE(PowerCloseRequest(film));
  EXPECT_FALSE(PowerSetRequest(film, kPowerRequestSystemRequired));
  EXPECT_EQ(Find(GetPowerRequests(), film), nullptr);
  EXPECT_TRUE(PowerCloseRequest(copy));
  const uint64_t again = PowerCreateRequest(u"again");
  // Closing both requests must not set the numbering back.
  EXPECT_GT(again, copy);
  EXPECT_TRUE(PowerCloseRequest(again));
}

}  // namespace
}  // namespace win
