// The application's path provider: the numbered paths of the application (keys from
// base::kPathFirstApplicationKey on), asked before the platform's own providers, and the
// application's own directories (keys from kApplicationDirectoryKey on).
//
//   app::RegisterAppPathProvider();        // once, at start-up, before any such key is asked
//   base::FilePath path;
//   base::GetPathForKey(1008, &path);      // the user's documents folder
//
// Answered keys: 1000 to 1031 and 1034 to 1037, each a folder or file of the application built
// from the platform's keys (the module's and the executable's directories, local application
// data, the source root), from the user's shell folders (documents, music, pictures, videos,
// downloads) or from the machine registry; the README's path table lists them with their names.
// Keys marked "made" there are created with their parents when missing (and fail when that
// fails); keys marked "exists" fail when nothing is there. 1032 and 1033 are not answered. And
// 11000 (the application's data: roaming application data with the application's directory
// name), 11001 (its cache: the user's cache folder with that name) and 11002 (its logs: 11000 with
// "logs"). Other keys are left to the next provider. Linux: the shell folders come from the
// desktop's XDG mapping (win/shell), the registry is our Windows layer's file. Nothing is
// logged and nothing is kept between calls. Any thread.

#ifndef APP_API_APPLICATION_APP_PATH_PROVIDER_H_
#define APP_API_APPLICATION_APP_PATH_PROVIDER_H_

#include <stdint.h>

#include <string>

#include "base/path/file_path.h"

namespace app {

inline constexpr int32_t kApplicationDirectoryKey = 11000;
inline constexpr int32_t kApplicationCacheKey = 11001;
inline constexpr int32_t kApplicationLogsKey = 11002;

// Links ResolveAppPath in front of the path registry's provider chain.
void RegisterAppPathProvider();

// True with `*path` for the keys above; false leaves `*path` as it was.
bool ResolveAppPath(int32_t key, base::FilePath* path);

// The text of a string value of the machine registry that names a plug-in location: variant 0
// for key 1023, 1 for key 1024. False when the key or value is missing or not a text.
bool ReadMachineRegistryPath(int variant, base::FilePath* path);
// The current path of a shell folder (a CSIDL number), cut at its first NUL; false when the shell
// does not know it.
bool GetShellFolderPath(int folder, base::FilePath* path);
// The documents folder with "Downloads" appended; false without a documents folder.
bool GetDocumentsSubfolderPath(base::FilePath* path);
// The downloads known folder, found through the shell's known-folder function looked up at run
// time; where that function is missing or fails, GetDocumentsSubfolderPath.
bool GetKnownFolderPathWithFallback(base::FilePath* path);

// The name of the application's directories (keys 11000 and 11001): the application's name;
// "kiln" until one is set. A name that is no single plain component is refused (false).
bool SetApplicationDirectoryName(const std::string& name);

}  // namespace app

#endif  // APP_API_APPLICATION_APP_PATH_PROVIDER_H_
