// The application's path provider: the numbered paths of the application (keys from
// base::kPathFirstApplicationKey on), asked before the platform's own providers.
//
//   app::RegisterAppPathProvider();        // once, at start-up, before any such key is asked
//   base::FilePath path;
//   base::GetPathForKey(1002, &path);      // answered by the application's provider
//
// For now the provider answers no key: every application key is unknown and the path registry
// goes on to the platform's providers. The application's folders (its data, cache and document
// folders) are added to ResolveAppPath by the application module's path support. Any thread.

#ifndef APP_API_APP_PATH_PROVIDER_H_
#define APP_API_APP_PATH_PROVIDER_H_

#include <stdint.h>

#include "base/path/file_path.h"

namespace app {

// Links ResolveAppPath in front of the path registry's provider chain.
void RegisterAppPathProvider();

// True with `*path` for the application keys it knows (none yet); false leaves `*path` as it was.
bool ResolveAppPath(int32_t key, base::FilePath* path);

}  // namespace app

#endif  // APP_API_APP_PATH_PROVIDER_H_
