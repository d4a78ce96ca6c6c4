/*
 * Checks the trace record and the counter limits by writing statistics to JSON and searching the
 * text. The detail category is off throughout, so one counter is expected to be absent.
 */
#include "engine/css/resolver/style_statistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/trace/traced_value.h"

namespace engine {
namespace {

std::string Json(const StyleStatistics& statistics) {
  base::TracedValue value;
  statistics.WriteTracedValue(&value);
  std::string json;
  value.AppendAsJson(&json);
  return json;
}

TEST(StyleStatisticsTest, TheRecordHoldsEveryCounterButTheDetailOne) {
  StyleStatistics statistics;
  statistics.Increment(StyleStatistics::kElementsStyled, 3);
  statistics.Increment(StyleStatistics::kMatchedPropertyCacheAdded);
  const std::string json = Json(statistics);
  EXPECT_NE(json.find("\"elementsStyled\":3"), std::string::npos) << json;
  EXPECT_NE(json.find("\"matchedPropertyCacheAdded\":1"), std::string::npos) << json;
  // Counters never incremented are looked for as well: a zero count is still written.
  for (uint32_t i = 0; i < StyleStatistics::kCounterCount; ++i) {
    const auto counter = static_cast<StyleStatistics::Counter>(i);
    SCOPED_TRACE(StyleStatistics::KeyOf(counter));
    // The quotes and colon make the match exact. Without them, sharedStyleCandidates would also be
    // found inside sharedStyleCandidatesLookedAt.
    const std::string key = std::string("\"") + StyleStatistics::KeyOf(counter) + "\":";
    // The candidates looked at need the detail category, which nothing records here.
    const bool written = counter != StyleStatistics::kSharedStyleCandidatesLookedAt;
    EXPECT_EQ(json.find(key) != std::string::npos, written);
  }
}

TEST(StyleStatisticsTest, CountsSaturateAndReset) {
  StyleStatistics statistics;
  statistics.Increment(StyleStatistics::kRulesMatched, std::numeric_limits<uint32_t>::max() - 1);
  // Only 1 is left below the maximum, so adding 5 has to stop there; a wrapping add would leave 3.
  statistics.Increment(StyleStatistics::kRulesMatched, 5);
  EXPECT_EQ(statistics.Get(StyleStatistics::kRulesMatched), std::numeric_limits<uint32_t>::max());
  // Written as the largest 32-bit signed count.
  EXPECT_NE(Json(statistics).find("\"rulesMatched\":2147483647"), std::string::npos);
  statistics.Reset();
  EXPECT_EQ(statistics.Get(StyleStatistics::kRulesMatched), 0u);
}

}  // namespace
}  // namespace engine
