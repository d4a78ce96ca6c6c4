#include "engine/html/events/static_range.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

StaticRange::StaticRange(Document* owner, Node* start_container, int32_t start_offset,
                         Node* end_container, int32_t end_offset)
    : owner_(owner),
      start_container_(start_container),
      start_offset_(start_offset),
      end_container_(end_container),
      end_offset_(end_offset) {}

StaticRange* StaticRange::CreateFromRange(Range& range) {
  int32_t start_offset = range.start().Offset();
  int32_t end_offset = range.end().Offset();
  return MakeGarbageCollected<StaticRange>(range.owner_document(), range.start().container(),
                                           start_offset, range.end().container(), end_offset);
}

void StaticRange::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  tracer->TraceMember(start_container_);
  tracer->TraceMember(end_container_);
}

}  // namespace engine
