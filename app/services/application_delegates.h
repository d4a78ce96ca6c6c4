// The values the application hands the base layer at start-up: its product token and user agent,
// its data folder in the path-key service, and the indexed process texts.
//
//   std::string token = app::BuildProductToken("Kiln Notes", "1.2.0");   // "KilnNotes/1.2.0"
//   std::string agent = app::BuildApplicationUserAgent();                  // from the resource
//   app::SetUpApplicationPaths("Kiln Notes");   // key 11002: <roaming data>/Kiln Notes/Data
//   app::ProcessResourceText(0);                // "kiln"; empty past index 1
//   std::vector<std::string> schemes;
//   app::AddStandardSchemes(&schemes);          // {"kiln-resource", "kilnui"}
//   app::GetBundledModulePath();                // <home>/kiln.pack
//
// Pure functions of their inputs and of the path-key service, which guards itself: any thread.
// The names come from the executable's version resource (app/host/executable_texts.h).

#ifndef APP_SERVICES_APPLICATION_DELEGATES_H_
#define APP_SERVICES_APPLICATION_DELEGATES_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/path/file_path.h"

namespace app {

// The path key of the application's own data folder.
inline constexpr int32_t kPathApplicationData = 11002;
// The folder under the product's roaming folder that key 11002 names.
inline constexpr char kApplicationDataFolder[] = "Data";

// `product_name` without spaces, tabs and slashes (which a product token cannot hold), then '/',
// then `version`.
std::string BuildProductToken(const std::string& product_name, const std::string& version);
// The token of the executable's version resource.
std::string BuildProductToken();
// The user-agent text built from that token.
std::string BuildApplicationUserAgent();

// When path key 109 (the roaming application-data folder) has a value, registers key 11002 as
// that folder plus `product_name` (cut at its first NUL) plus kApplicationDataFolder, absolute,
// creating it when missing. Without key 109, key 11002 stays unset. True when it was registered.
bool SetUpApplicationPaths(const std::string& product_name);

// The process texts by index: two fixed texts for 0 and 1, the empty text for any other index.
std::string ProcessResourceText(int32_t index);

// The schemes the runtime itself serves, which every process parses as standard schemes (with a
// host): the built-in resources scheme and the internal pages' scheme.
inline constexpr char kStandardResourcesScheme[] = "kiln-resource";
inline constexpr char kStandardInternalPageScheme[] = "kilnui";
// Appends the two to `schemes`.
void AddStandardSchemes(std::vector<std::string>* schemes);

// The file name of the bundled module in the user's home folder (9 characters).
inline constexpr char kBundledModuleFileName[] = "kiln.pack";
// The home folder (path key 5) plus kBundledModuleFileName; empty when the key has no value.
base::FilePath GetBundledModulePath();

// A small object that owns a one-byte allocation, zero at first.
class ByteHolder {
 public:
  ByteHolder() : byte_(std::make_unique<uint8_t>(0)) {}
  uint8_t* byte() const { return byte_.get(); }

 private:
  std::unique_ptr<uint8_t> byte_;
};
std::unique_ptr<ByteHolder> CreateByteHolder();

// A copy of the process's shared 8-bit text (base::SharedEmptyString): empty, and the caller's
// own to change.
std::string GetProcessText();

}  // namespace app

#endif  // APP_SERVICES_APPLICATION_DELEGATES_H_
