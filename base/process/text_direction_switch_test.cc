// The interface direction a --force-ui-direction switch of the process's command line forces.

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "base/process/command_line.h"
#include "base/text/text_direction.h"

namespace base {
namespace {

constexpr char kChildVariable[] = "KILN_TEXT_DIRECTION_CHILD";

// The forced direction is read from the process's own command line, so it is tested in a child
// started with the switch.
KILN_CHILD_PROCESS_TEST(TextDirectionChild, ForcedRightToLeft) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as a child";
  CommandLine::InitProcessInstance();
  SetUiLocale("en-US");
  EXPECT_EQ(ForcedTextDirection(), kTextDirectionRightToLeft);
  EXPECT_EQ(TextDirectionOfLocale("en"), kTextDirectionRightToLeft);
  EXPECT_TRUE(IsRightToLeftUi());
}

KILN_CHILD_PROCESS_TEST(TextDirectionChild, ForcedLeftToRight) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as a child";
  CommandLine::InitProcessInstance();
  SetUiLocale("ar");
  EXPECT_EQ(ForcedTextDirection(), kTextDirectionLeftToRight);
  EXPECT_FALSE(IsRightToLeftUi());
}

TEST(TextDirectionForcedTest, SwitchOverridesTheLocale) {
  const std::string marker = std::string(kChildVariable) + "=1";
  EXPECT_EQ(test::RunTestInChild("TextDirectionChild.ForcedRightToLeft",
                                 {"--force-ui-direction=rtl"}, {marker}),
            0);
  EXPECT_EQ(test::RunTestInChild("TextDirectionChild.ForcedLeftToRight",
                                 {"--force-ui-direction=ltr"}, {marker}),
            0);
  // Any other value forces nothing.
  EXPECT_NE(test::RunTestInChild("TextDirectionChild.ForcedLeftToRight",
                                 {"--force-ui-direction=up"}, {marker}),
            0);
  EXPECT_EQ(ForcedTextDirection(), kTextDirectionUnknown);  // this process has no switch
}

}  // namespace
}  // namespace base
