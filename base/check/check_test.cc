/*
 * Checks that fail run in death-test children whose report on standard error is matched by
 * pattern, while a passing check runs in place to count evaluations of its condition.
 */
#include "base/check/check.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckDeathTest, FailedCheckReportsConditionMessageAndPlace) {
  int size = 3;
  EXPECT_DEATH(KILN_CHECK(size > 4, "size too small"),
               "check_test.cc:[0-9]+: Check failed: size > 4. size too small");
}

TEST(CheckDeathTest, NotReachedAlwaysTraps) {
  EXPECT_DEATH(KILN_NOTREACHED("bad state"), "Check failed: unreachable. bad state");
}

TEST(CheckTest, PassingCheckEvaluatesItsConditionOnce) {
  int evaluations = 0;
  KILN_CHECK(++evaluations == 1, "");
  EXPECT_EQ(evaluations, 1);
}

}  // namespace
