// LoadEmbeddedResource: the resource callback handed to the script runtime when a page's script
// environment is set up; it answers the one resource the runtime may ask for.
//
//   std::string_view data = app::LoadEmbeddedResource(app::kEmbeddedScriptResourceId);
//
// Only kEmbeddedScriptResourceId is answered, from the process's shared resource store
// (runtime_base/resources/resource_store.h); every other id, a store that was never made and a
// store without that resource answer an empty view (null data, length 0). The view points into
// the store's mapped packs and stays valid while the store lives. Any thread once the store is
// made.

#ifndef APP_API_BINDING_EMBEDDED_RESOURCE_H_
#define APP_API_BINDING_EMBEDDED_RESOURCE_H_

#include <stdint.h>

#include <string_view>

namespace app {

// The id of the resource the script runtime asks for.
inline constexpr int32_t kEmbeddedScriptResourceId = 24750;

std::string_view LoadEmbeddedResource(int32_t resource_id);

}  // namespace app

#endif  // APP_API_BINDING_EMBEDDED_RESOURCE_H_
