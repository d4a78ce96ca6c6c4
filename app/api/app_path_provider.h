// The application's path provider: the numbered paths of the application (keys from
// base::kPathFirstApplicationKey on), asked before the platform's own providers, and the
// application's own directories (keys from kApplicationDirectoryKey on).
//
//   app::RegisterAppPathProvider();        // once, at start-up, before any such key is asked
//   base::FilePath path;
//   base::GetPathForKey(1008, &path);      // the user's documents folder
//
// Answered keys: 1000 (the module's directory), 1001 and 1002 (local application data, made when
// missing), 1008 (documents, made when missing), 1009 to 1011 (music, pictures, videos: where the
// desktop knows them), 1013 (downloads), 1019 (the module file); and 11000 (the application's
// data: roaming application data with the application's directory name), 11001 (its cache: the
// user's cache folder with that name) and 11002 (its logs: 11000 with "logs"). Other keys are
// left to the next provider. Linux: the folders come from the desktop's XDG mapping (win/shell).
// Any thread.

#ifndef APP_API_APP_PATH_PROVIDER_H_
#define APP_API_APP_PATH_PROVIDER_H_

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

// The name of the application's directories (keys 11000 and 11001): the application's name;
// "kiln" until one is set. A name that is no single plain component is refused (false).
bool SetApplicationDirectoryName(const std::string& name);

}  // namespace app

#endif  // APP_API_APP_PATH_PROVIDER_H_
