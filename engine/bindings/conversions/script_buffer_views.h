// Script buffer views as native views: ToTypedArrayOfKind gives the engine's typed array view of
// a script typed array of one element kind, and ToFlexibleBufferView reads any script buffer view
// either as a copy in the caller's inline storage or through a native view.
//
//   engine::BindingErrorState errors(isolate, engine::kOperationContext, "Canvas", "putBytes");
//   std::unique_ptr<engine::Uint8ArrayView> bytes =
//       engine::ToTypedArrayOfKind<engine::Uint8ArrayView>(info[0], errors);
//   if (!bytes) return;                         // another kind, or a shared buffer (a type error)
//   bytes->data()[0] = 1;                       // the script array sees the change
//
// A native view made here shares the script buffer's memory and keeps that memory alive until the
// view is destroyed, even after the script engine has collected the array. Views over shared
// memory are refused. Runs on the instance's thread; a view belongs to the caller.

#ifndef ENGINE_BINDINGS_CONVERSIONS_SCRIPT_BUFFER_VIEWS_H_
#define ENGINE_BINDINGS_CONVERSIONS_SCRIPT_BUFFER_VIEWS_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/typed_array_view.h"

namespace engine {

// True when `value` is a script typed array of `kind`.
bool IsScriptTypedArrayOfKind(v8::Local<v8::Value> value, TypedArrayKind kind);

// A native view of `kind` over `array`'s memory; null with a type error when the memory is shared
// or larger than a native view can address.
std::unique_ptr<TypedArrayView> MakeNativeTypedArray(v8::Local<v8::TypedArray> array,
                                                     TypedArrayKind kind,
                                                     BindingErrorState& errors);

// The native view of a script typed array of View's kind; null for any other value (no error) and
// for a view over shared memory (a type error).
template <typename View>
std::unique_ptr<View> ToTypedArrayOfKind(v8::Local<v8::Value> value, BindingErrorState& errors) {
  if (value.IsEmpty() || !IsScriptTypedArrayOfKind(value, View::kViewKind)) return nullptr;
  return std::unique_ptr<View>(static_cast<View*>(
      MakeNativeTypedArray(value.As<v8::TypedArray>(), View::kViewKind, errors).release()));
}

// The bytes of a script buffer view, read without keeping the script object.
struct FlexibleBufferView {
  // The native view (a plain buffer view of the script view's buffer and offset) when no inline
  // storage was given.
  std::unique_ptr<ArrayBufferView> native_view;
  const uint8_t* data = nullptr;
  uint32_t byte_length = 0;
};

// With `inline_storage` (room for the view's byte length), the view's bytes are copied into it
// and `out` points there; without, `out` holds a native view of the bytes. A view larger than a
// native view can address gives an empty record.
void ToFlexibleBufferView(v8::Local<v8::ArrayBufferView> view, FlexibleBufferView* out,
                          uint8_t* inline_storage);

// A counted native buffer (count 1) over a script array buffer's memory, kept alive by it; null
// when the buffer is too large for a native buffer.
ArrayBufferRecord* ToNativeArrayBuffer(v8::Local<v8::ArrayBuffer> buffer);

// A script array buffer of a native buffer: a new script buffer over the same memory for a native
// buffer made from a script one; a new script buffer with a copy of the bytes for one made
// natively. A null buffer gives an empty script buffer.
v8::Local<v8::ArrayBuffer> NativeArrayBufferToScript(v8::Isolate* isolate,
                                                     const ArrayBufferRecord* buffer);

// A script typed array of the view's kind, offset and length over NativeArrayBufferToScript of its
// buffer.
v8::Local<v8::Value> NativeTypedArrayToScript(v8::Isolate* isolate, const TypedArrayView& view);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_SCRIPT_BUFFER_VIEWS_H_
