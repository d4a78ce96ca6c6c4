/*
 * Converts array buffers and their views between V8 and the engine's own records. Towards native
 * code, NativeBufferOf builds a record over the script buffer's memory without copying, and the
 * view functions place an offset and length on it. Towards script, NativeArrayBufferToScript
 * returns to the same backing store if the memory came from there, and copies it otherwise. Native
 * sizes are 32-bit, so larger script buffers are refused before any narrowing.
 */
#include "engine/bindings/conversions/script_buffer_views.h"

#include <string.h>

#include <limits>
#include <utility>

#include "base/check/check.h"

namespace engine {
namespace {

// Contents that stand for a script buffer's memory and keep its backing store alive.
struct ScriptBufferContents : ArrayBufferContents {
  // This reference keeps the memory behind `data` valid even after the script's own buffer object
  // has been collected.
  std::shared_ptr<v8::BackingStore> store;
};

// Deletes through the derived type so that the backing store reference is dropped as well. The
// address of this function also serves as the mark by which NativeArrayBufferToScript recognizes
// contents that came from script.
void ReleaseScriptBufferContents(ArrayBufferContents* contents) {
  delete static_cast<ScriptBufferContents*>(contents);
}

// A counted buffer record over `buffer`'s memory; null when it is too large to address.
ArrayBufferRecord* NativeBufferOf(v8::Local<v8::ArrayBuffer> buffer) {
  std::shared_ptr<v8::BackingStore> store = buffer->GetBackingStore();
  // Narrowing a larger size would silently wrap: 4294967296 bytes would become 0. The check comes
  // before the record is made, so there is nothing to undo.
  if (store->ByteLength() > std::numeric_limits<uint32_t>::max()) return nullptr;
  ArrayBufferRecord* record = MakeArrayBuffer(0);
  // An empty buffer gets no script contents, so code that uses the record must be ready for
  // `contents` to be null.
  if (store->ByteLength() == 0) return record;
  auto* contents = new ScriptBufferContents;
  contents->data = static_cast<uint8_t*>(store->Data());
  contents->byte_length = static_cast<uint32_t>(store->ByteLength());
  contents->release_external = &ReleaseScriptBufferContents;
  contents->store = std::move(store);
  record->contents = contents;
  return record;
}

template <typename View>
std::unique_ptr<TypedArrayView> MakeView(ArrayBufferRecord* buffer, uint32_t byte_offset,
                                         uint32_t length) {
  // The address passed is that of this function's own parameter, so the caller's record pointer
  // does not change. The caller owns the returned view.
  return std::unique_ptr<TypedArrayView>(CreateTypedArrayView<View>(&buffer, byte_offset, length));
}

}  // namespace

// The match is exact, without conversion between kinds: a Uint8ClampedArray is not accepted as
// kUint8, although both have one-byte elements.
bool IsScriptTypedArrayOfKind(v8::Local<v8::Value> value, TypedArrayKind kind) {
  switch (kind) {
    case TypedArrayKind::kInt8:
      return value->IsInt8Array();
    case TypedArrayKind::kUint8:
      return value->IsUint8Array();
    case TypedArrayKind::kUint8Clamped:
      return value->IsUint8ClampedArray();
    case TypedArrayKind::kInt16:
      return value->IsInt16Array();
    case TypedArrayKind::kUint16:
      return value->IsUint16Array();
    case TypedArrayKind::kInt32:
      return value->IsInt32Array();
    case TypedArrayKind::kUint32:
      return value->IsUint32Array();
    case TypedArrayKind::kFloat32:
      return value->IsFloat32Array();
    case TypedArrayKind::kFloat64:
      return value->IsFloat64Array();
  }
  return false;
}

// `kind` must be the array's real kind, which IsScriptTypedArrayOfKind can establish beforehand.
// The length is counted in elements, so a Float64Array of 4 elements (32 bytes) passed as kUint8
// would give a view of only 4 bytes.
std::unique_ptr<TypedArrayView> MakeNativeTypedArray(v8::Local<v8::TypedArray> array,
                                                     TypedArrayKind kind,
                                                     BindingErrorState& errors) {
  v8::Local<v8::ArrayBuffer> buffer = array->Buffer();
  // Shared memory can be written by another thread while native code reads it, so it is refused
  // before a record is built.
  if (buffer->GetBackingStore()->IsShared()) {
    errors.ThrowTypeError("The ArrayBufferView given must not view shared memory.");
    return nullptr;
  }
  ArrayBufferRecord* record = NativeBufferOf(buffer);
  if (record == nullptr) {
    errors.ThrowTypeError("The ArrayBufferView given is too large.");
    return nullptr;
  }
  // Offsets and lengths of a live script array fit its buffer, which the checks below rely on.
  auto byte_offset = static_cast<uint32_t>(array->ByteOffset());
  // The offset is in bytes but the length in elements. Neither cast loses bits, because
  // NativeBufferOf has already refused buffers beyond the 32-bit range.
  auto length = static_cast<uint32_t>(array->Length());
  switch (kind) {
    case TypedArrayKind::kInt8:
      return MakeView<Int8ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kUint8:
      return MakeView<Uint8ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kUint8Clamped:
      return MakeView<Uint8ClampedArrayView>(record, byte_offset, length);
    case TypedArrayKind::kInt16:
      return MakeView<Int16ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kUint16:
      return MakeView<Uint16ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kInt32:
      return MakeView<Int32ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kUint32:
      return MakeView<Uint32ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kFloat32:
      return MakeView<Float32ArrayView>(record, byte_offset, length);
    case TypedArrayKind::kFloat64:
      return MakeView<Float64ArrayView>(record, byte_offset, length);
  }
  KILN_NOTREACHED("a typed array of an unknown kind");
}

// With `inline_storage` the bytes are copied there, otherwise the result refers to the script
// buffer's memory. The storage must have room for the whole view and must outlive the use of
// `out->data`, which points into it.
void ToFlexibleBufferView(v8::Local<v8::ArrayBufferView> view, FlexibleBufferView* out,
                          uint8_t* inline_storage) {
  *out = FlexibleBufferView();
  // There is no error state here: a view that is too large leaves `out` in its default state.
  if (view->ByteLength() > std::numeric_limits<uint32_t>::max()) return;
  auto byte_length = static_cast<uint32_t>(view->ByteLength());
  if (inline_storage != nullptr) {
    // Optimization: small views are copied out, so nothing of the script engine is kept.
    if (byte_length != 0) view->CopyContents(inline_storage, byte_length);
    out->data = inline_storage;
    out->byte_length = byte_length;
    return;
  }
  ArrayBufferRecord* record = NativeBufferOf(view->Buffer());
  // A small view can still end here: 16 bytes on a buffer of more than 4294967295 bytes pass the
  // first size check but not this one.
  if (record == nullptr) return;
  auto byte_offset = static_cast<uint32_t>(view->ByteOffset());
  // The length is compared with what remains after the offset, because a 32-bit sum could wrap:
  // 4294967290 + 10 gives 4. The first comparison keeps the subtraction from going below zero.
  KILN_CHECK(byte_offset <= ArrayBufferByteLength(record) &&
                 byte_length <= ArrayBufferByteLength(record) - byte_offset,
             "a buffer view out of its buffer's range");
  out->native_view = std::make_unique<ArrayBufferView>(record, byte_offset);
  // A record without contents has no address to add the offset to, so the pointer stays null.
  out->data = record->contents == nullptr ? nullptr : record->contents->data + byte_offset;
  out->byte_length = byte_length;
}

// Shares the script buffer's memory, and returns null if its size does not fit in 32 bits.
ArrayBufferRecord* ToNativeArrayBuffer(v8::Local<v8::ArrayBuffer> buffer) {
  return NativeBufferOf(buffer);
}

v8::Local<v8::ArrayBuffer> NativeArrayBufferToScript(v8::Isolate* isolate,
                                                     const ArrayBufferRecord* buffer) {
  ArrayBufferContents* contents = buffer == nullptr ? nullptr : buffer->contents;
  if (contents == nullptr) return v8::ArrayBuffer::New(isolate, 0);
  // Only contents built by NativeBufferOf carry this release function, which is what makes the
  // cast valid. The result is a new script object over the same bytes, so writes show on both
  // sides, but it is not identical to the original buffer object.
  if (contents->release_external == &ReleaseScriptBufferContents) {
    return v8::ArrayBuffer::New(isolate, static_cast<ScriptBufferContents*>(contents)->store);
  }
  // Note: bytes of the partitioned allocator cannot be handed to the script engine, which may
  // free a backing store on another thread; the script buffer gets a copy of them.
  v8::Local<v8::ArrayBuffer> copy = v8::ArrayBuffer::New(isolate, contents->byte_length);
  // From here on the two buffers are separate, and later native writes do not reach the script.
  memcpy(copy->GetBackingStore()->Data(), contents->data, contents->byte_length);
  return copy;
}

v8::Local<v8::Value> NativeTypedArrayToScript(v8::Isolate* isolate, const TypedArrayView& view) {
  // The whole buffer is converted, not just the viewed range, so the view's byte offset applies
  // unchanged. The cost is that a 4-byte view on a native buffer of 1000 bytes copies all 1000.
  v8::Local<v8::ArrayBuffer> buffer = NativeArrayBufferToScript(isolate, view.buffer());
  size_t offset = view.byte_offset();
  size_t length = view.length();
  switch (view.kind()) {
    case TypedArrayKind::kInt8:
      return v8::Int8Array::New(buffer, offset, length);
    case TypedArrayKind::kUint8:
      return v8::Uint8Array::New(buffer, offset, length);
    case TypedArrayKind::kUint8Clamped:
      return v8::Uint8ClampedArray::New(buffer, offset, length);
    case TypedArrayKind::kInt16:
      return v8::Int16Array::New(buffer, offset, length);
    case TypedArrayKind::kUint16:
      return v8::Uint16Array::New(buffer, offset, length);
    case TypedArrayKind::kInt32:
      return v8::Int32Array::New(buffer, offset, length);
    case TypedArrayKind::kUint32:
      return v8::Uint32Array::New(buffer, offset, length);
    case TypedArrayKind::kFloat32:
      return v8::Float32Array::New(buffer, offset, length);
    case TypedArrayKind::kFloat64:
      return v8::Float64Array::New(buffer, offset, length);
  }
  KILN_NOTREACHED("a typed array of an unknown kind");
}

}  // namespace engine
