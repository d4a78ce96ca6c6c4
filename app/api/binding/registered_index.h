// The registered index of a host object: the id of the script object made for a host object of
// the runtime base layer (a page, for instance), stored on the host, so code that only has the
// host can name its script object or find it again through its class's registry.
//
//   app::SetRegisteredIndex(page_view_object->id(), page);   // when the script object is made
//   int32_t id = app::FindRegisteredIndex(page);             // 0: none
//   auto* object = app::FindRegisteredObject<PageViewObject>(isolate, id);
//
// The id lives in a small record under one key of the host's user data; setting it again
// replaces (and deletes) the older record. Used on the host's own thread.

#ifndef APP_API_BINDING_REGISTERED_INDEX_H_
#define APP_API_BINDING_REGISTERED_INDEX_H_

#include <stdint.h>

#include "runtime_base/page/attached_records.h"

namespace app {

// Tags `host` (not null) with `object_id`.
void SetRegisteredIndex(int32_t object_id, runtime_base::AttachedRecords* host);

// The id stored on `host`; 0 when `host` is null or carries none.
int32_t FindRegisteredIndex(const runtime_base::AttachedRecords* host);

}  // namespace app

#endif  // APP_API_BINDING_REGISTERED_INDEX_H_
