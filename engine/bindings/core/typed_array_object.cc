/*
 * Turns a native typed array view into a script typed array over the same memory. Wrap first gets
 * the buffer object's wrapper in the current world, then builds a V8 array of the view's kind on
 * it, and finally binds that array to this object, where the base class would bind an object made
 * from a template. The buffer object is made lazily and cached, so repeated wraps share it. The
 * view's kind picks both the V8 constructor and the interface record, so the enum, the record
 * table and the switch have to agree.
 */
#include "engine/bindings/core/typed_array_object.h"

#include <iterator>

#include "base/check/check.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr uint32_t kTypedArrayFlags = kWrapperClassIdOther << 1;

// In the order of TypedArrayKind.
const WrapperTypeRecord kTypedArrayRecords[] = {
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Int8Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Uint8Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Uint8ClampedArray",
     kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Int16Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Uint16Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Int32Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Uint32Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Float32Array", kTypedArrayFlags},
    {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Float64Array", kTypedArrayFlags},
};

// The offset counts bytes and the length counts elements: offset 6 and length 3 of kUint16 cover
// bytes 6 to 11. V8 needs the offset to be a multiple of the element size and the range to lie
// inside the buffer.
v8::Local<v8::TypedArray> NewScriptArray(TypedArrayKind kind, v8::Local<v8::ArrayBuffer> buffer,
                                         size_t byte_offset, size_t length) {
  switch (kind) {
    case TypedArrayKind::kInt8:
      return v8::Int8Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kUint8:
      return v8::Uint8Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kUint8Clamped:
      return v8::Uint8ClampedArray::New(buffer, byte_offset, length);
    case TypedArrayKind::kInt16:
      return v8::Int16Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kUint16:
      return v8::Uint16Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kInt32:
      return v8::Int32Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kUint32:
      return v8::Uint32Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kFloat32:
      return v8::Float32Array::New(buffer, byte_offset, length);
    case TypedArrayKind::kFloat64:
      return v8::Float64Array::New(buffer, byte_offset, length);
  }
  KILN_NOTREACHED("a typed array of an unknown kind");
}

}  // namespace

TypedArrayObject::TypedArrayObject(std::unique_ptr<TypedArrayView> view) : view_(std::move(view)) {
  // The member is tested because the parameter is already null after the move.
  KILN_CHECK(view_ != nullptr, "a typed array object without a view");
}

const WrapperTypeRecord* TypedArrayObject::RecordOfKind(TypedArrayKind kind) {
  size_t index = static_cast<size_t>(kind);
  // The kind is used directly as a table index, so a new kind needs a row at its own position; a
  // value past the table stops here.
  KILN_CHECK(index < std::size(kTypedArrayRecords), "a typed array of an unknown kind");
  return &kTypedArrayRecords[index];
}

const WrapperTypeRecord* TypedArrayObject::GetWrapperTypeRecord() const {
  return RecordOfKind(view_->kind());
}

ArrayBufferObject* TypedArrayObject::BufferObject() {
  if (buffer_object_ == nullptr) {
    buffer_object_ =
        MakeGarbageCollected<ArrayBufferObject>(AddArrayBufferReference(view_->buffer()));
  }
  return buffer_object_;
}

v8::Local<v8::Object> TypedArrayObject::Wrap(v8::Isolate* isolate,
                                             v8::Local<v8::Object> creation_context) {
  v8::EscapableHandleScope scope(isolate);
  // An existing wrapper of the buffer object is reused, which keeps the array's buffer identical
  // to the one scripts already hold.
  v8::Local<v8::Value> buffer = WrapNative(BufferObject(), creation_context, isolate);
  // The cast below is valid only for a real ArrayBuffer, so an empty or different value ends the
  // wrap with an empty handle.
  if (buffer.IsEmpty() || !buffer->IsArrayBuffer()) return {};
  // Offsets of native views stay below 2^31.
  size_t byte_offset = view_->byte_offset() & 0x7FFFFFFFu;
  v8::Local<v8::TypedArray> array =
      NewScriptArray(view_->kind(), buffer.As<v8::ArrayBuffer>(), byte_offset, view_->length());
  return scope.Escape(AssociateWrapperWithNative(isolate, this, GetWrapperTypeRecord(), array));
}

// Only the buffer object is on the collected heap; the view is owned through its unique_ptr and
// needs no tracing.
void TypedArrayObject::Trace(GcTracer* tracer) const { tracer->TraceMember(buffer_object_); }

}  // namespace engine
