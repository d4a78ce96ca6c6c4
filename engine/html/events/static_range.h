// StaticRange: a range whose boundaries do not follow tree changes: an owner document and two
// boundary points (container, offset), as an input event's target ranges hand them to scripts
// and as its init record gives them; with its script interface ("StaticRange": the constructor
// from a StaticRangeInit, startContainer, startOffset, endContainer, endOffset, collapsed).
//
//   engine::StaticRange* fixed = engine::StaticRange::CreateFromRange(*live_range);
//   fixed->start_offset();   // the live range's start offset when it was taken
//
// Collected heap; main thread only.

#ifndef ENGINE_HTML_EVENTS_STATIC_RANGE_H_
#define ENGINE_HTML_EVENTS_STATIC_RANGE_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class Document;
class Node;
class Range;
struct PositionRange;
class ScriptWorld;

class StaticRange final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  StaticRange(Document* owner, Node* start_container, int32_t start_offset, Node* end_container,
              int32_t end_offset);
  // The live range's document and boundary points, its offsets brought up to date first.
  static StaticRange* CreateFromRange(Range& range);
  // A static range in the start anchor's document (none for a null start) over the containers and
  // offsets of both ends. Defined by the editing layer, which owns positions.
  static StaticRange* FromPositionRange(const PositionRange& range);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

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

v8::Local<v8::FunctionTemplate> StaticRangeTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_STATIC_RANGE_H_
