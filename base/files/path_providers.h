// The platform library's two built-in path-key providers (base/files/path_keys.h).
//
// ProvideGenericPath answers the directories of the executable and of this module, the temporary
// and home directories and the test data directory. ProvideWindowsPath answers the executable and
// module files, the source root, and the shell folders (win/shell/known_folders.h says which XDG
// or POSIX place each one is here), with the application's shortcut folders below the roaming
// application data:
//   114  <roaming>/kiln-user/launcher-shortcut/quick-launch
//   115  <114>/user-pinned/taskbar
//   116  <114>/user-pinned/implicit-app-entries
// Their key sets do not overlap. Both may run on any thread.

#ifndef BASE_FILES_PATH_PROVIDERS_H_
#define BASE_FILES_PATH_PROVIDERS_H_

#include <stdint.h>

#include "base/path/file_path.h"

namespace base {

bool ProvideGenericPath(int32_t key, FilePath* path);
bool ProvideWindowsPath(int32_t key, FilePath* path);

}  // namespace base

#endif  // BASE_FILES_PATH_PROVIDERS_H_
