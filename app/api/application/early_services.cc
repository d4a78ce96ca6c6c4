#include "app/api/application/early_services.h"

#include <memory>

#include "app/host/executable_texts.h"
#include "app/services/application_delegates.h"
#include "base/trials/feature_switchboard.h"

namespace app {

bool EarlyInitializeServices(const base::CommandLine& line) {
  if (base::FeatureSwitchboard::Instance() != nullptr) return false;
  auto features = std::make_unique<base::FeatureSwitchboard>();
  features->RegisterFeatureOverrides(line.SwitchValueNarrow(base::kEnableFeaturesSwitch),
                                     base::kFeatureEnable);
  features->RegisterFeatureOverrides(line.SwitchValueNarrow(base::kDisableFeaturesSwitch),
                                     base::kFeatureDisable);
  features->set_initialized_from_command_line(true);
  base::FeatureSwitchboard::InstallInstance(std::move(features));
  (void)SetUpApplicationPaths(GetExecutableNameText());
  return true;
}

}  // namespace app
