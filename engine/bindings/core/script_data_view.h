// DataViewContents and ScriptDataView: the native side of a script DataView. The contents are
// the counted view of a byte range of an array buffer; the script data view is the collected
// object that holds them together with the array-buffer object they were made from, and wraps
// itself as an engine DataView over that object's wrapper.
//
//   engine::ScriptDataView* view = engine::ScriptDataView::Create(buffer_object, 4, 8);
//   v8::Local<v8::Object> script_view = engine::WrapNative(view, {}, isolate);
//
// Creating contents over a range that overflows or passes the buffer's end is a fatal trap:
// callers pass the range the script engine reports for an existing DataView. Main thread only.

#ifndef ENGINE_BINDINGS_CORE_SCRIPT_DATA_VIEW_H_
#define ENGINE_BINDINGS_CORE_SCRIPT_DATA_VIEW_H_

#include <stdint.h>

#include <optional>

#include "engine/bindings/core/array_buffer_object.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/typed_array_view.h"

namespace engine {

// `value` + `addend` when `value` is present and the sum does not wrap; absent otherwise.
std::optional<uint32_t> AddToOptionalUnsigned(std::optional<uint32_t> value, uint32_t addend);

class DataViewContents final : public ArrayBufferView {
 public:
  // A view (count 1) of `byte_length` bytes of `buffer` from `byte_offset`, holding its own
  // reference of the buffer; null when the allocator has no room. Traps on a range that does not
  // fit the buffer.
  static DataViewContents* Create(ArrayBufferRecord* buffer, uint32_t byte_offset,
                                  uint32_t byte_length);

  uint32_t byte_length() const { return byte_length_; }
  // The buffer was detached: the view covers nothing from now on.
  void Detach() { byte_length_ = 0; }

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }

 private:
  DataViewContents(ArrayBufferRecord* buffer, uint32_t byte_offset, uint32_t byte_length)
      : ArrayBufferView(buffer, byte_offset), byte_length_(byte_length) {}

  int32_t count_ = 1;
  uint32_t byte_length_;
};

class ScriptDataView final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A view of `buffer_object`'s bytes; null when the contents cannot be allocated.
  static ScriptDataView* Create(ArrayBufferObject* buffer_object, uint32_t byte_offset,
                                uint32_t byte_length);
  ScriptDataView(PlainRefPointer<DataViewContents> contents, ArrayBufferObject* buffer_object)
      : contents_(std::move(contents)), buffer_object_(buffer_object) {}

  void Trace(GcTracer* tracer) const override { tracer->TraceMember(buffer_object_); }
  // An engine DataView over the buffer object's wrapper in the current world (made when it has
  // none), bound to this object; empty when the buffer cannot be wrapped.
  v8::Local<v8::Object> Wrap(v8::Isolate* isolate, v8::Local<v8::Object> creation_context) override;

  DataViewContents* contents() const { return contents_.get(); }
  ArrayBufferObject* buffer_object() const { return buffer_object_; }

 private:
  PlainRefPointer<DataViewContents> contents_;
  ArrayBufferObject* buffer_object_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_SCRIPT_DATA_VIEW_H_
