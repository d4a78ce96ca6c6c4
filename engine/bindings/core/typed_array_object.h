// TypedArrayObject: a typed array that engine code hands to scripts (a matrix's elements, image
// pixels), holding a native view of one element kind and seen by scripts as the engine's typed
// array of that kind over the wrapper of its buffer object.
//
//   auto* elements = engine::MakeGarbageCollected<engine::TypedArrayObject>(
//       engine::CreateFloat32ArrayFromData(values, 16));
//   v8::Local<v8::Value> script_array = engine::WrapNative(elements, {}, isolate);
//   elements->BufferObject();           // the ArrayBufferObject over the view's buffer
//
// The script array shares the view's bytes, from the view's byte offset, for its length in
// elements. The buffer object is made on first use over the view's buffer (one more reference),
// so the array's buffer, its typed array and the native view all see one set of bytes; wrapping
// in a second world makes a second script array over that world's buffer wrapper. Objects live on
// the collected heap of their thread.

#ifndef ENGINE_BINDINGS_CORE_TYPED_ARRAY_OBJECT_H_
#define ENGINE_BINDINGS_CORE_TYPED_ARRAY_OBJECT_H_

#include <v8.h>

#include <memory>

#include "engine/bindings/core/array_buffer_object.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/typed_array_view.h"

namespace engine {

class TypedArrayObject final : public WrappableObject {
 public:
  // Takes over `view` (never null).
  explicit TypedArrayObject(std::unique_ptr<TypedArrayView> view);

  // The interface records of the nine kinds; an object answers the one of its view's kind.
  static const WrapperTypeRecord* RecordOfKind(TypedArrayKind kind);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override;

  // A new engine typed array of the view's kind over the buffer object's wrapper in the current
  // world (made in `creation_context` when needed), bound as this object's wrapper; empty when
  // the buffer's wrapper cannot be had.
  v8::Local<v8::Object> Wrap(v8::Isolate* isolate, v8::Local<v8::Object> creation_context) override;

  // The buffer object over the view's buffer, made on the first call.
  ArrayBufferObject* BufferObject();

  TypedArrayView* view() const { return view_.get(); }
  TypedArrayKind kind() const { return view_->kind(); }

  void Trace(GcTracer* tracer) const override;

 private:
  std::unique_ptr<TypedArrayView> view_;
  ArrayBufferObject* buffer_object_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_TYPED_ARRAY_OBJECT_H_
