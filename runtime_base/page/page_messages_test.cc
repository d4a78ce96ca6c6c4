#include "runtime_base/page/page_messages.h"

#include <limits>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(HostWindowRectRulesTest, ASizeBelowZeroOrAnEdgePastTheRangeIsRefused) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    HostRect rect;
    bool acceptable;
  };
  const Case kCases[] = {
      {"empty at the origin", {0, 0, 0, 0}, true},
      {"a window", {40, -30, 800, 600}, true},
      {"far left and up", {kMin, kMin, kMax, kMax}, true},
      {"right edge at the last coordinate", {kMax - 800, 0, 800, 600}, true},
      {"right edge past it", {kMax - 799, 0, 800, 600}, false},
      {"bottom edge past it", {0, kMax, 10, 1}, false},
      {"negative width", {0, 0, -1, 600}, false},
      {"negative height", {0, 0, 800, kMin}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptableHostWindowRect(c.rect), c.acceptable);
  }
}

}  // namespace
}  // namespace runtime_base
