#include "app/startup/resource_packs.h"

#include "app/host/application_switches.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/resources/resource_store.h"

namespace app {

bool IsResourceProcessType(const std::string& process_type) {
  return process_type.empty() || process_type == runtime_base::kPageProcessType;
}

void LoadResourcePacks(const std::u16string& locale) {
  runtime_base::ResourceStore* store = runtime_base::InitializeSharedResourceStore(
      base::ConvertWideToUtf8(locale), nullptr, runtime_base::kLoadLocaleResources);
  base::FilePath directory;
  if (!base::GetPathForKey(base::kPathModuleDirectory, &directory)) return;
  const int32_t scale = runtime_base::GetSupportedResourceScales().front();
  const struct {
    const char* name;
    int32_t scale;
  } kPacks[] = {
      {kResourcePackName, scale},
      {kScaledImagesPackName, scale},
      {kStyleSheetsPackName, runtime_base::kResourceScaleIndependent},
      {kHostStringsPackName, runtime_base::kResourceScaleIndependent},
      {kDebuggingPackName, runtime_base::kResourceScaleIndependent},
      {kRuntimeModulesPackName, runtime_base::kResourceScaleIndependent},
  };
  for (const auto& pack : kPacks) {
    store->AddResourcePack(directory.AddAsciiComponent(pack.name), pack.scale);
  }
}

void LoadResourcesForProcessType() {
  const base::CommandLine& line = *base::CommandLine::OfThisProcess();
  if (!IsResourceProcessType(line.SwitchValueNarrow(runtime_base::kProcessTypeSwitch))) return;
  LoadResourcePacks(line.SwitchValue(kLocaleSwitch));
}

}  // namespace app
