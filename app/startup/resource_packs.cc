#include "app/startup/resource_packs.h"

#include "app/host/application_switches.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/resources/resource_store.h"

namespace app {

bool IsAcceptedProcessKind(const std::string& process_kind) {
  return process_kind.empty() || process_kind == runtime_base::kPageProcessType;
}

void RegisterProcessKindResources(const std::string& locale) {
  runtime_base::ResourceStore* store = runtime_base::InitializeSharedResourceStore(
      locale, nullptr, runtime_base::kLoadLocaleResources);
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

void CheckProcessKindAtStart() {
  const base::CommandLine& line = *base::CommandLine::OfThisProcess();
  if (!IsAcceptedProcessKind(line.SwitchValueNarrow(runtime_base::kProcessTypeSwitch))) return;
  RegisterProcessKindResources(line.SwitchValueNarrow(kLocaleSwitch));
}

}  // namespace app
