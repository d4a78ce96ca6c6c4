#include "app/host/executable_texts.h"

#include <memory>

#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "base/windows/version_resource.h"
#include "win/desktop/module_resources.h"
#include "win/desktop/modules.h"

namespace app {
namespace {

bool FindExecutable(base::FilePath* path) {
  if (base::GetPathForKey(base::kPathExecutableFile, path)) return true;
  KILN_LOG(base::kLogError) << "The executable's path is unknown";
  return false;
}

}  // namespace

std::string VersionTextOfFile(const base::FilePath& file) {
  std::unique_ptr<base::VersionResource> version = base::VersionResource::ForFile(file);
  if (version == nullptr) return kFallbackVersionText;
  return base::ConvertWideToUtf8(version->ProductVersion());
}

std::string NameTextOfFile(const base::FilePath& file) {
  std::unique_ptr<base::VersionResource> version = base::VersionResource::ForFile(file);
  if (version == nullptr) return kFallbackNameText;
  return base::ConvertWideToUtf8(version->ProductName());
}

std::string GetExecutableVersionText() {
  base::FilePath executable;
  return FindExecutable(&executable) ? VersionTextOfFile(executable) : kFallbackVersionText;
}

std::string GetExecutableNameText() {
  base::FilePath executable;
  return FindExecutable(&executable) ? NameTextOfFile(executable) : kFallbackNameText;
}

std::string GetCommandLineText() {
  base::CommandLine line;
  line.LoadFromArgumentList(base::ReadProcessArguments());
  return base::ConvertWideToUtf8(line.CommandLineText());
}

win::HICON LoadModuleResourceOne() {
  return win::LoadIconW(win::GetModuleHandleW(nullptr), win::MakeIntResource(1));
}

}  // namespace app
