#include "app/api/app_path_provider.h"

#include "base/files/path_keys.h"

namespace app {

void RegisterAppPathProvider() { base::RegisterPathKeyProvider(&ResolveAppPath); }

bool ResolveAppPath(int32_t /*key*/, base::FilePath* /*path*/) { return false; }

}  // namespace app
