// ContentRegistrationClient: what every process of the application registers at start-up: the
// plug-ins it provides (one built in, two from command-line switch pairs), the URL schemes it adds
// to the scheme lists, and its product texts; and the scheme list the main process hands to its
// children.
//
//   app::ContentRegistrationClient client;
//   std::vector<app::PluginRecord> plugins;
//   client.AddPlugins(&plugins);
//   app::SchemeLists lists;
//   client.AddSchemes(&lists);
//   app::StoreSchemeListForChildren({"notes", "docs"});   // "notes,docs" for page processes
//
// Switch values that are missing or not ASCII count as empty; a plug-in switch pair without a
// path (or, for the second pair, whose file does not exist or whose version is empty) adds no
// record. A first-pair version is padded to four '.'-separated pieces ("10.0.999.999" for an
// empty one). Start-up and the main thread; the stored scheme list is read when child command
// lines are built.

#ifndef APP_API_CONTENT_REGISTRATION_CLIENT_H_
#define APP_API_CONTENT_REGISTRATION_CLIENT_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/process/command_line.h"

namespace app {

inline constexpr char kPluginPathSwitch[] = "plugin-load-path";
inline constexpr char kPluginVersionSwitch[] = "plugin-load-version";
inline constexpr char kAddonPathSwitch[] = "widget-addon-path";
inline constexpr char kAddonVersionSwitch[] = "widget-addon-version";
// Schemes every process treats as secure, and as allowed cross-origin requests.
inline constexpr char kSecureSchemesSwitch[] = "secure-schemes";
inline constexpr char kCorsSchemesSwitch[] = "cors-enabled-schemes";
// The scheme always added to the secure list.
inline constexpr char kAlwaysSecureScheme[] = "kiln-fs";
inline constexpr char kProductText[] = "kiln-runtime/1.0.0.0";
// The version pieces a first-pair plug-in's version is padded with.
inline constexpr char kVersionFirstDefault[] = "10";
inline constexpr char kVersionSecondDefault[] = "0";
inline constexpr char kVersionLaterDefault[] = "999";
inline constexpr char kVersionSeparator[] = ".";

struct PluginMimeEntry {
  std::string mime_type;
  std::string extensions;
  std::string description;
  std::vector<std::u16string> parameter_names;
  std::vector<std::u16string> parameter_values;
};

struct PluginRecord {
  bool is_builtin = false;
  bool enabled = true;
  std::u16string path;
  std::string name;
  std::string description;
  std::string version;
  std::vector<PluginMimeEntry> mime_entries;
  uint32_t permissions = 3;
};

struct SchemeLists {
  std::vector<std::string> standard;
  std::vector<std::string> secure;
  std::vector<std::string> cors_enabled;
};

// Appends the switch's names ("a, b,,c": three) to `out`; a non-ASCII value adds none.
void ReadListSwitch(const base::CommandLine& line, const char* name, std::vector<std::string>* out);

PluginRecord MakeFirstSwitchPluginRecord(std::u16string path, const std::string& version);
PluginRecord MakeSecondSwitchPluginRecord(std::u16string path, const std::string& version);

// The list joined with ',' becomes the text page processes get (replacing the old one).
void StoreSchemeListForChildren(const std::vector<std::string>& schemes);
const std::string& SchemeListForChildren();

class ContentRegistrationClient {
 public:
  // Reads `line` (the process's command line when null).
  explicit ContentRegistrationClient(const base::CommandLine* line = nullptr);

  // The first pair's record, the second pair's, then the built-in one.
  void AddPlugins(std::vector<PluginRecord>* records) const;
  void AddSchemes(SchemeLists* lists) const;
  std::string GetProductText() const { return kProductText; }

 private:
  base::CommandLine line_;
};

}  // namespace app

#endif  // APP_API_CONTENT_REGISTRATION_CLIENT_H_
