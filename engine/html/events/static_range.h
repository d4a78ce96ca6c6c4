// StaticRange: a range whose boundaries do not follow tree changes: an owner document and two
// boundary points (container, offset), as an input event's target ranges hand them to scripts
// and as its init record gives them.
//
//   engine::StaticRange* fixed = engine::StaticRange::CreateFromRange(*live_range);
//   fixed->start_offset();   // the live range's start offset when it was taken
//
// Collected heap; main thread only.

#ifndef ENGINE_HTML_EVENTS_STATIC_RANGE_H_
#define ENGINE_HTML_EVENTS_STATIC_RANGE_H_

#include <stdint.h>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Node;
class Range;

class StaticRange {
 public:
  StaticRange(Document* owner, Node* start_container, int32_t start_offset, Node* end_container,
              int32_t end_offset);
  // The live range's document and boundary points, its offsets brought up to date first.
  static StaticRange* CreateFromRange(Range& range);
  void Trace(runtime_base::GcTracer* tracer) const;

  Document* owner_document() const { return owner_; }
  Node* start_container() const { return start_container_; }
  int32_t start_offset() const { return start_offset_; }
  Node* end_container() const { return end_container_; }
  int32_t end_offset() const { return end_offset_; }

 private:
  Document* owner_;
  Node* start_container_;
  int32_t start_offset_;
  Node* end_container_;
  int32_t end_offset_;
};

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_STATIC_RANGE_H_
