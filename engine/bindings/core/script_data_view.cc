/*
 * Builds the native half of a script DataView and wraps it on demand. A checked byte range becomes
 * reference-counted contents, and a garbage-collected object ties those contents to their buffer
 * object. Wrapping first secures a wrapper for that buffer, then lays an engine DataView over it.
 * A failed allocation gives null and a failed wrapping an empty handle, while a bad range traps.
 */
#include "engine/bindings/core/script_data_view.h"

#include <new>

#include "base/check/check.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

std::optional<uint32_t> AddToOptionalUnsigned(std::optional<uint32_t> value, uint32_t addend) {
  if (!value.has_value()) return std::nullopt;
  const uint32_t sum = *value + addend;
  // Unsigned addition wraps modulo 2^32, so a sum below an operand means overflow: 0xFFFFFFFF + 1
  // gives 0.
  if (sum < *value) return std::nullopt;
  return sum;
}

DataViewContents* DataViewContents::Create(ArrayBufferRecord* buffer, uint32_t byte_offset,
                                           uint32_t byte_length) {
  std::optional<uint32_t> end = AddToOptionalUnsigned(byte_offset, byte_length);
  KILN_CHECK(end.has_value(), "a data view's range overflows");
  KILN_CHECK(*end <= ArrayBufferByteLength(buffer), "a data view's range passes its buffer's end");
  // When the allocation yields null the constructor arguments are not evaluated, so no buffer
  // reference is taken that nobody would release.
  auto* contents = new (std::nothrow)
      DataViewContents(AddArrayBufferReference(buffer), byte_offset, byte_length);
  return contents;
}

ScriptDataView* ScriptDataView::Create(ArrayBufferObject* buffer_object, uint32_t byte_offset,
                                       uint32_t byte_length) {
  DataViewContents* contents =
      DataViewContents::Create(buffer_object->buffer(), byte_offset, byte_length);
  if (contents == nullptr) return nullptr;
  return MakeGarbageCollected<ScriptDataView>(PlainRefPointer<DataViewContents>::Adopt(contents),
                                              buffer_object);
}

v8::Local<v8::Object> ScriptDataView::Wrap(v8::Isolate* isolate,
                                           v8::Local<v8::Object> creation_context) {
  v8::EscapableHandleScope scope(isolate);
  // The buffer object the view was made from, or one over the contents' buffer.
  if (buffer_object_ == nullptr) {
    buffer_object_ =
        MakeGarbageCollected<ArrayBufferObject>(AddArrayBufferReference(contents_->buffer()));
    // The collector has to learn of a pointer stored into an existing object, or marking in
    // progress could miss the new buffer object.
    HeapWriteBarrier(this, buffer_object_);
  }
  v8::Local<v8::Object> buffer_wrapper = FindWrapperOfNative(buffer_object_, isolate);
  if (buffer_wrapper.IsEmpty()) buffer_wrapper = buffer_object_->Wrap(isolate, creation_context);
  // The cast below requires a real ArrayBuffer, so anything else ends here with an empty handle.
  if (buffer_wrapper.IsEmpty() || !buffer_wrapper->IsArrayBuffer()) return {};
  v8::Local<v8::DataView> view = v8::DataView::New(
      buffer_wrapper.As<v8::ArrayBuffer>(), contents_->byte_offset(), contents_->byte_length());
  return scope.Escape(AssociateWrapperWithNative(isolate, this, &kWrapperTypeRecord, view));
}

const WrapperTypeRecord ScriptDataView::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "DataView",
    kWrapperClassIdOther << 1};

}  // namespace engine
