// Touch, TouchList and TouchListsRecord: one point of contact of a touch event (its target,
// identifier and points), an ordered list of them, and the three lists of one event scope (the
// touches, the target touches and the changed touches) that a touch event's path keeps per
// scope.
//
//   engine::TouchListsRecord* lists = context->EnsureTouchLists();   // three empty lists
//   lists->touches()->Append(touch);
//
// Scripts see touches as "Touch" (constructed from a TouchInit dictionary: identifier, target,
// the client, screen and page points, radii, rotation angle and force) and lists as "TouchList"
// (length, item and indexed access); their bindings are in
// dom/script_interfaces/touch_bindings.cc. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_TOUCH_LIST_H_
#define ENGINE_DOM_EVENTS_TOUCH_LIST_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class EventTarget;

class Touch final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  struct Init {
    int32_t identifier = 0;
    FloatPoint client;
    FloatPoint screen;
    FloatPoint page;
    FloatPoint radius;
    float rotation_angle = 0;
    float force = 0;
    // The page point in the zoomed pixels of the frame's content.
    runtime_base::SubpixelPoint absolute_location;
  };

  Touch(EventTarget* target, const Init& init) : target_(target), init_(init) {}

  // A new touch with the same numbers and `target`.
  Touch* CloneWithTarget(EventTarget* target) const;
  EventTarget* target() const { return target_; }
  int32_t identifier() const { return init_.identifier; }
  const Init& init() const { return init_; }
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  EventTarget* target_;
  Init init_;
};

class TouchList final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  uint32_t length() const { return touches_.size(); }
  // The index-th touch, null past the end.
  Touch* item(uint32_t index) const { return index < touches_.size() ? touches_[index] : nullptr; }
  void Append(Touch* touch);
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  BufferVector<Touch*> touches_;
};

class TouchListsRecord {
 public:
  // Three new empty lists.
  TouchListsRecord();

  TouchList* touches() const { return touches_; }
  TouchList* target_touches() const { return target_touches_; }
  TouchList* changed_touches() const { return changed_touches_; }
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  TouchList* touches_;
  TouchList* target_touches_;
  TouchList* changed_touches_;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_TOUCH_LIST_H_
