#include "app/services/application_delegates.h"

#include "app/host/executable_texts.h"
#include "base/files/path_keys.h"
#include "base/path/file_path.h"
#include "base/text/string_buffers.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/user_agent.h"

namespace app {

std::string BuildProductToken(const std::string& product_name, const std::string& version) {
  std::string token;
  for (char c : product_name) {
    if (c != ' ' && c != '\t' && c != '/') token.push_back(c);
  }
  return token + "/" + version;
}

std::string BuildProductToken() {
  return BuildProductToken(GetExecutableNameText(), GetExecutableVersionText());
}

std::string BuildApplicationUserAgent() {
  return runtime_base::BuildUserAgent(BuildProductToken());
}

bool SetUpApplicationPaths(const std::string& product_name) {
  base::FilePath roaming;
  if (!base::GetPathForKey(base::kPathRoamingAppData, &roaming) || roaming.empty()) return false;
  const std::string name = product_name.substr(0, product_name.find('\0'));
  const base::FilePath folder =
      roaming.AddComponent(base::ConvertUtf8ToWide(name)).AddAsciiComponent(kApplicationDataFolder);
  return base::OverridePathForKey(kPathApplicationData, folder, false, true);
}

std::string ProcessResourceText(int32_t index) {
  switch (index) {
    case 0:
      return "kiln";
    case 1:
      return "kiln-application";
    default:
      return std::string();
  }
}

void AddStandardSchemes(std::vector<std::string>* schemes) {
  schemes->push_back(kStandardResourcesScheme);
  schemes->push_back(kStandardInternalPageScheme);
}

base::FilePath GetBundledModulePath() {
  base::FilePath home;
  if (!base::GetPathForKey(base::kPathHomeDirectory, &home) || home.empty()) {
    return base::FilePath();
  }
  return home.AddAsciiComponent(kBundledModuleFileName);
}

std::unique_ptr<ByteHolder> CreateByteHolder() { return std::make_unique<ByteHolder>(); }

std::string GetProcessText() { return base::SharedEmptyString(); }

}  // namespace app
