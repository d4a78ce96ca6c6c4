// The early services: the feature switchboard from the command line's two lists, installed once.

#include "app/api/application/early_services.h"

#include <gtest/gtest.h>

#include <string>

#include "base/trials/feature_switchboard.h"

namespace app {
namespace {

TEST(EarlyServicesTest, TheSwitchboardComesFromTheCommandLineOnce) {
  base::FeatureSwitchboard::ClearInstanceForTesting();
  base::CommandLine line(base::FilePath(u"/usr/bin/kiln"));
  line.AddSwitchAscii(base::kEnableFeaturesSwitch, "Beta,Alpha");
  line.AddSwitchAscii(base::kDisableFeaturesSwitch, "Gamma");
  ASSERT_TRUE(EarlyInitializeServices(line));
  base::FeatureSwitchboard* installed = base::FeatureSwitchboard::Instance();
  ASSERT_NE(installed, nullptr);
  EXPECT_TRUE(installed->initialized_from_command_line());
  std::string enabled;
  std::string disabled;
  installed->ListSettingsAsText(&enabled, &disabled);
  EXPECT_EQ(enabled, "Alpha,Beta");
  EXPECT_EQ(disabled, "Gamma");

  // A later call, with other lists, leaves the installed switchboard as it is.
  base::CommandLine other(base::FilePath(u"/usr/bin/kiln"));
  other.AddSwitchAscii(base::kDisableFeaturesSwitch, "Alpha");
  EXPECT_FALSE(EarlyInitializeServices(other));
  EXPECT_EQ(base::FeatureSwitchboard::Instance(), installed);
  installed->ListSettingsAsText(&enabled, &disabled);
  EXPECT_EQ(disabled, "Gamma");
  base::FeatureSwitchboard::ClearInstanceForTesting();
}

}  // namespace
}  // namespace app
