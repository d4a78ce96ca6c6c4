/*
 * Ties a traced object to its events in two steps. Identity fields are first written into a traced
 * value the caller owns, and that value is then moved into an 'O' event as its one argument, so
 * identity writes have to come before the move. References and identities print the address in the
 * same hexadecimal form, which lets one be matched to the other.
 */
#include "gfx2d/trace_snapshot.h"

#include <cinttypes>

#include "base/text/format_string.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"

namespace gfx2d {

void TraceIdReference(const void* pointer, const char* key, base::TracedValue* value) {
  // With key "parent" and address 0x1f40 this writes "parent": {"id_ref": "0x1f40"}. EndDict has
  // to balance BeginDict, or the caller's later fields would land inside this nested dictionary.
  value->BeginDict(key);
  value->SetString("id_ref",
                   base::FormatString("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer)));
  value->EndDict();
}

void TraceSnapshotIdentity(const char* object_name, const void* pointer, base::TracedValue* value) {
  value->SetString("id", base::FormatString("%s/0x%" PRIxPTR, object_name,
                                            reinterpret_cast<uintptr_t>(pointer)));
}

void TraceSnapshotIdentityWithCategory(const char* category, const char* object_name,
                                       const void* pointer, base::TracedValue* value) {
  value->SetString("category", category);
  TraceSnapshotIdentity(object_name, pointer, value);
}

void TraceSnapshotIdentityWithBaseType(const char* object_name, const void* pointer,
                                       base::TracedValue* value) {
  value->SetString("category", "disabled-by-default-frame.ui");  // 28 characters
  value->SetString("base_type", "frame::Object");                // 13 characters
  TraceSnapshotIdentity(object_name, pointer, value);
}

void AddObjectSnapshotEvent(const base::TraceCategory* category, uint64_t id, uint32_t flags,
                            std::unique_ptr<base::TracedValue> value) {
  // The recorder takes parallel arrays, each as long as the count of 1 passed below. The type tag
  // marks the entry as an object, so the payload travels in `objects` while values[0] stays
  // zeroed.
  std::unique_ptr<base::TraceArgumentObject> objects[1] = {std::move(value)};
  const char* names[1] = {"snapshot"};
  uint8_t types[1] = {base::kTraceArgObject};
  base::TraceArgumentValue values[1] = {};
  base::GetTraceRecorder()->AddTraceEventNow('O', category, "ObjectSnapshot", nullptr, id, 1, names,
                                             types, values, objects, flags);
}

void AddObjectDeletedEvent(const base::TraceCategory* category, const char* object_name,
                           uint64_t id, uint32_t flags) {
  // A deletion carries no arguments: the count is 0, so the four argument arrays are null.
  base::GetTraceRecorder()->AddTraceEventNow('D', category, object_name, nullptr, id, 0, nullptr,
                                             nullptr, nullptr, nullptr, flags);
}

}  // namespace gfx2d
