// Object snapshots in traces: identifier references and snapshot identities written into traced
// values, and the snapshot ('O') and deletion ('D') events that carry them.
//
//   auto value = std::make_unique<base::TracedValue>();
//   gfx2d::TraceSnapshotIdentity("frame::Pass", pass, value.get());
//   gfx2d::AddObjectSnapshotEvent(category, reinterpret_cast<uintptr_t>(pass),
//                                 base::kTraceFlagHasId, std::move(value));
//
// Any thread may call these; events go to the process's trace recorder.

#ifndef GFX2D_TRACE_SNAPSHOT_H_
#define GFX2D_TRACE_SNAPSHOT_H_

#include <stdint.h>

#include <memory>

#include "base/trace/trace_category.h"
#include "base/trace/traced_value.h"

namespace gfx2d {

void TraceIdReference(const void* pointer, const char* key, base::TracedValue* value);
void TraceSnapshotIdentity(const char* object_name, const void* pointer, base::TracedValue* value);
void TraceSnapshotIdentityWithCategory(const char* category, const char* object_name,
                                       const void* pointer, base::TracedValue* value);
void TraceSnapshotIdentityWithBaseType(const char* object_name, const void* pointer,
                                       base::TracedValue* value);
// Records an object snapshot ('O') carrying `value`; a dropped event destroys it.
void AddObjectSnapshotEvent(const base::TraceCategory* category, uint64_t id, uint32_t flags,
                            std::unique_ptr<base::TracedValue> value);
// Records the end of an object ('D') under `object_name`.
void AddObjectDeletedEvent(const base::TraceCategory* category, const char* object_name,
                           uint64_t id, uint32_t flags);

}  // namespace gfx2d

#endif  // GFX2D_TRACE_SNAPSHOT_H_
