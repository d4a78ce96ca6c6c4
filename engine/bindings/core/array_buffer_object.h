// ArrayBufferObject: raw bytes that the engine hands to scripts, held in a counted array buffer
// and seen by scripts as engine array buffers over the same bytes (one per world that touched
// the object); and the counted byte buffers themselves.
//
//   engine::ArrayBufferObject* pixels = engine::ArrayBufferObject::CreateZeroed(64);
//   v8::Local<v8::Value> script_buffer = engine::WrapNative(pixels, {}, isolate);
//   engine::ArrayBufferContents* moved = nullptr;
//   if (pixels->Transfer(isolate, &moved)) { /* every wrapper is detached; `moved` is ours */ }
//
// A wrapper does not copy: its bytes are the buffer's, and it keeps one reference of the buffer
// until the script engine lets go of it (a release from another thread is posted to the buffer's
// thread). Transfer moves the contents out and detaches every wrapper; an object whose wrappers
// cannot all be detached keeps its bytes and wrappers, and a copy of the bytes moves instead.
// Objects live on the collected heap of their thread; buffers are counted on that thread only.

#ifndef ENGINE_BINDINGS_CORE_ARRAY_BUFFER_OBJECT_H_
#define ENGINE_BINDINGS_CORE_ARRAY_BUFFER_OBJECT_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/typed_array_view.h"

namespace engine {

// Initialisation policies of CreateRefCountedByteBuffer.
inline constexpr int32_t kByteBufferUninitialized = 0;
inline constexpr int32_t kByteBufferZeroFilled = 1;

// A counted buffer (count 1) of `count` elements of `element_size` bytes; null when the size
// overflows 32 bits. Its bytes are zeroed under either policy (fresh memory is never exposed).
ArrayBufferRecord* CreateRefCountedByteBuffer(uint32_t count, uint32_t element_size,
                                              int32_t policy);
// A counted buffer holding a copy of `length` bytes of `data`.
ArrayBufferRecord* CreateRefCountedByteBufferCopy(const void* data, uint32_t length);

// A counted buffer (count 1) owning `contents` (moved out of another buffer; null: no bytes).
ArrayBufferRecord* AdoptArrayBufferContents(ArrayBufferContents* contents);

// Typed arrays filled from native data: `count` elements (16 for the 4x4 matrix of doubles) over
// new zeroed buffers. Integer elements go through a double, so a NaN would store 0.
std::unique_ptr<Float32ArrayView> CreateFloat32ArrayFromData(const float* data, uint32_t count);
std::unique_ptr<Float64ArrayView> CreateFloat64ArrayFromMatrix(const double (&matrix)[16]);
std::unique_ptr<Int32ArrayView> CreateInt32ArrayFromData(const int32_t* data, uint32_t count);
std::unique_ptr<Uint32ArrayView> CreateUint32ArrayFromData(const uint32_t* data, uint32_t count);
std::unique_ptr<Uint8ArrayView> CreateUint8ArrayFromData(const uint8_t* data, uint32_t count);
// A zeroed clamped byte array of `byte_count` bytes (image pixels); null when it cannot be had.
std::unique_ptr<Uint8ClampedArrayView> CreateZeroedPixelArray(uint32_t byte_count);

class ArrayBufferObject final : public WrappableObject {
 public:
  // Takes over one reference of `buffer` (never null).
  explicit ArrayBufferObject(ArrayBufferRecord* buffer) : buffer_(buffer) {}
  ~ArrayBufferObject() override { ReleaseArrayBuffer(buffer_); }

  // A new object over `length` zeroed bytes, or null when they cannot be had.
  static ArrayBufferObject* CreateZeroed(uint32_t length);

  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A new engine array buffer over the bytes, bound as the wrapper in the current world.
  v8::Local<v8::Object> Wrap(v8::Isolate* isolate, v8::Local<v8::Object> creation_context) override;

  // The wrappers of the object in every world of the thread, main world first.
  void CollectWrappers(v8::Isolate* isolate, std::vector<v8::Local<v8::ArrayBuffer>>* out);
  // True when every wrapper may be detached (also when there is none).
  bool IsDetachable(v8::Isolate* isolate);
  // Moves the bytes into `*contents_out` (the caller's now; null for an empty buffer) and detaches
  // the wrappers; see the header comment for objects that cannot be detached. False when there is
  // nothing to move out (the buffer was transferred before).
  [[nodiscard]] bool Transfer(v8::Isolate* isolate, ArrayBufferContents** contents_out);

  ArrayBufferRecord* buffer() const { return buffer_; }
  uint32_t byte_length() const { return ArrayBufferByteLength(buffer_); }
  bool transferred() const { return transferred_; }

 private:
  ArrayBufferRecord* buffer_;
  bool transferred_ = false;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_ARRAY_BUFFER_OBJECT_H_
