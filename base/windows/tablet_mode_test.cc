/*
 * Runs both questions against the platform's desktop answers and compares the reason texts, line
 * order included. Keyboard filtering is tested by swapping in a list of instance identifiers. The
 * command-line switch needs a process started with it, so one test launches another as a child and
 * expects exit code 0.
 */
#include "base/windows/tablet_mode.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "base/process/command_line.h"
#include "win/services/device_setup.h"

namespace base {
namespace {

// Set only by the launching test, so that the child test skips itself in an ordinary run.
constexpr char kChildVariable[] = "KILN_TABLET_MODE_CHILD";

TEST(TabletModeTest, ADesktopIsNoTablet) {
  EXPECT_FALSE(IsWindowInTouchMode(nullptr));  // no system runtime library here
  EXPECT_FALSE(IsUsedAsTablet(nullptr));
  // The earlier text must survive, because findings are appended here.
  std::string reason = "stale ";
  EXPECT_FALSE(IsUsedAsTablet(&reason));
  // With a reason every check runs and adds its finding.
  EXPECT_EQ(reason, "stale The screen has no touch input.\nPlatform role: not mobile or slate.\n");
}

TEST(TabletModeTest, AKeyboardIsLikely) {
  EXPECT_TRUE(IsKeyboardLikelyAttached(nullptr));
  std::string reason;
  EXPECT_TRUE(IsKeyboardLikelyAttached(&reason));
  EXPECT_EQ(reason,
            "No integrated touch.\n"
            "The screen has no touch input.\nPlatform role: not mobile or slate.\n"
            "A keyboard likely.\n"
            "No rotation sensor.\n"
            "Device: ACPI\\PNP0303\\0\n");
}

TEST(TabletModeTest, KeyboardPrefixesIgnoreCase) {
  // The first two match a prefix in lower case. The third has another prefix, the fourth is one
  // unit short of ACPI, and the last is empty.
  win::SetKeyboardInstanceIdsForTesting(
      {u"acpi\\pnp0303\\1", u"hid\\vid_046d&pid_c31c\\7", u"USB\\VID_1\\2", u"ACP", u""});
  std::string reason;
  EXPECT_TRUE(IsKeyboardLikelyAttached(&reason));
  // Put back before the expectations, so that other tests in this process find the single keyboard
  // they expect.
  win::SetKeyboardInstanceIdsForTesting({u"ACPI\\PNP0303\\0"});
  EXPECT_NE(reason.find("Device: acpi\\pnp0303\\1\n"), std::string::npos);
  EXPECT_NE(reason.find("Device: hid\\vid_046d&pid_c31c\\7\n"), std::string::npos);
  EXPECT_EQ(reason.find("USB"), std::string::npos);
  EXPECT_EQ(reason.find("Device: ACP\n"), std::string::npos);
}

KILN_CHILD_PROCESS_TEST(TabletModeChild, SwitchSkipsDetection) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as a child";
  CommandLine::InitProcessInstance();
  // Unlike ordinary findings, the skip message overwrites the string.
  std::string reason = "replaced";
  EXPECT_FALSE(IsKeyboardLikelyAttached(&reason));
  EXPECT_EQ(reason, "Detection skipped\n");
}

TEST(TabletModeTest, TheSwitchTurnsDetectionOff) {
  EXPECT_EQ(
      test::RunTestInChild("TabletModeChild.SwitchSkipsDetection", {"--skip-keyboard-detection"},
                           {std::string(kChildVariable) + "=1"}),
      0);
}

}  // namespace
}  // namespace base
