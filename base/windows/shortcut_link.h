// Shell shortcut files: creating, replacing and updating them, and reading their properties back,
// through the shell-link object (win/shell/shell_link.h).
//
//   base::ShortcutProperties properties;
//   properties.SetTarget(u"/opt/kiln/kiln");
//   properties.SetArguments(u"--app=notes");
//   properties.SetAppId(u"Kiln.Notes");
//   base::WriteShortcutLink(desktop_link, properties, base::kShortcutCreateAlways);
//   std::u16string target, arguments;
//   base::ResolveShortcut(desktop_link, &target, &arguments);
//
// Every failure is a false result; a link is saved only as the last step, so a failed write
// leaves the file as it was. A new file is announced to the shell as created, a rewritten one as
// an association change. The calling thread must have entered a COM apartment (the application
// host does this); link objects are not shared between threads.

#ifndef BASE_WINDOWS_SHORTCUT_LINK_H_
#define BASE_WINDOWS_SHORTCUT_LINK_H_

#include <stdint.h>

#include <string>

#include "base/path/file_path.h"
#include "win/shell/shell_link.h"

namespace base {

struct ShortcutProperties {
  enum Option : uint32_t {
    kTarget = 0x01,
    kWorkingDirectory = 0x02,
    kArguments = 0x04,
    kDescription = 0x08,
    kIcon = 0x10,  // the icon path with its index
    kAppId = 0x20,
    kDualMode = 0x40,
  };

  void SetTarget(std::u16string value) { Set(&target, std::move(value), kTarget); }
  void SetWorkingDirectory(std::u16string value) {
    Set(&working_directory, std::move(value), kWorkingDirectory);
  }
  void SetArguments(std::u16string value) { Set(&arguments, std::move(value), kArguments); }
  void SetDescription(std::u16string value) { Set(&description, std::move(value), kDescription); }
  void SetIcon(std::u16string path, int32_t index) {
    Set(&icon, std::move(path), kIcon);
    icon_index = index;
  }
  void SetAppId(std::u16string value) { Set(&app_id, std::move(value), kAppId); }
  void SetDualMode(bool value) {
    dual_mode = value;
    options |= kDualMode;
  }

  std::u16string target;
  std::u16string working_directory;
  std::u16string arguments;
  std::u16string description;
  std::u16string icon;
  int32_t icon_index = 0;
  std::u16string app_id;
  bool dual_mode = false;
  uint32_t options = 0;

 private:
  void Set(std::u16string* field, std::u16string value, uint32_t option) {
    *field = std::move(value);
    options |= option;
  }
};

enum ShortcutOperation : int32_t {
  kShortcutCreateAlways = 0,     // a new link, over any file
  kShortcutReplaceExisting = 1,  // a new link over an existing link file, keeping its arguments
  kShortcutUpdateExisting = 2,   // the existing link with only the given fields changed
};

// The application identity read from a link that has none.
inline constexpr char16_t kDefaultShortcutAppId[] = u"Kiln";

// A new shell-link object in `link` and `persist` (whatever they held is released first), with
// the file at `path` loaded for reading and writing when a path is given. On failure both are
// null.
bool OpenShellLink(const FilePath* path, win::IShellLinkW** link, win::IPersistFile** persist);

bool WriteShortcutLink(const FilePath& path, const ShortcutProperties& properties,
                       int32_t operation);
// Reads the wanted fields (option bits) into `out`, whose options then say what was read.
bool ResolveShortcutProperties(const FilePath& path, uint32_t wanted, ShortcutProperties* out);
// The target and the arguments of a link (each output may be null).
bool ResolveShortcut(const FilePath& path, std::u16string* target, std::u16string* arguments);

}  // namespace base

#endif  // BASE_WINDOWS_SHORTCUT_LINK_H_
