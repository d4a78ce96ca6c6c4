/*
 * Creates counted byte buffers and typed arrays from native data, and exposes a buffer to script
 * without copying it. Wrap gives V8 a backing store that points straight at the buffer's bytes and
 * holds one reference, which ReleaseWrapperBytes returns on the thread that made the wrapper.
 * Transfer takes the contents out of the record and then detaches the wrappers found by
 * CollectWrappers, so no script object still reads bytes that now belong to someone else. A record
 * whose contents are null is a valid empty buffer, and the methods here allow for it.
 */
#include "engine/bindings/core/array_buffer_object.h"

#include <string.h>

#include <type_traits>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/world_wrapper_store.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// What a wrapper's bytes keep alive: one reference of the buffer, given back on its thread.
struct WrapperBytesHold {
  ArrayBufferRecord* buffer;
  // Null when the wrapping thread had no task runner; the reference is then released wherever the
  // deleter happens to run.
  base::RefPtr<base::TaskRunner> runner;
};

void ReleaseOnOwnerThread(ArrayBufferRecord* buffer) { ReleaseArrayBuffer(buffer); }

// Has the signature of V8's backing store deleter. The address and size are ignored because the
// bytes belong to the record, which frees them through its count; what is given back here is one
// reference.
void ReleaseWrapperBytes(void*, size_t, void* deleter_data) {
  auto* hold = static_cast<WrapperBytesHold*>(deleter_data);
  // The script engine may free a backing store on a thread of its own.
  if (hold->runner == nullptr || hold->runner->IsCurrentSequence()) {
    ReleaseArrayBuffer(hold->buffer);
  } else {
    // The task binds the buffer pointer and not `hold`, which is deleted below before the task may
    // have run.
    hold->runner->PostTask(KILN_FROM_HERE, base::BindOnce(&ReleaseOnOwnerThread, hold->buffer));
  }
  delete hold;
}

}  // namespace

const WrapperTypeRecord ArrayBufferObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "ArrayBuffer",
    kWrapperClassIdOther << 1};

ArrayBufferRecord* CreateRefCountedByteBuffer(uint32_t count, uint32_t element_size,
                                              int32_t policy) {
  // The product is formed in 64 bits so that overflow can be seen: 0x10000 elements of 0x10000
  // bytes make 0x100000000, which would wrap to 0 in 32 bits and yield an empty buffer instead of
  // null.
  uint64_t bytes = static_cast<uint64_t>(count) * element_size;
  if (bytes > UINT32_MAX) return nullptr;
  // Note: the policy does not matter here: fresh bytes are always zeroed.
  (void)policy;
  return MakeArrayBuffer(static_cast<uint32_t>(bytes));
}

ArrayBufferRecord* CreateRefCountedByteBufferCopy(const void* data, uint32_t length) {
  ArrayBufferRecord* buffer = CreateRefCountedByteBuffer(length, 1, kByteBufferZeroFilled);
  KILN_CHECK(buffer != nullptr, "out of memory for a copy of an array buffer");
  // An empty copy may come with null `data`, as Transfer passes for a buffer without contents, and
  // memcpy must not be given a null pointer even for zero bytes.
  if (length != 0) memcpy(buffer->contents->data, data, length);
  return buffer;
}

// The contents change hands by pointer, so the bytes stay at their address; the caller must not
// use or free them through its own pointer afterwards.
ArrayBufferRecord* AdoptArrayBufferContents(ArrayBufferContents* contents) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(0);
  buffer->contents = contents;
  return buffer;
}

namespace {

// Element i of the view is stored only while i is below the view's length.
template <typename View, typename Source>
std::unique_ptr<View> FillFromData(const Source* data, uint32_t count) {
  // Asks for zeroed bytes, so elements that the loop might not reach would read 0.
  ArrayBufferRecord* buffer =
      CreateRefCountedByteBuffer(count, View::kElementSize, kByteBufferZeroFilled);
  KILN_CHECK(buffer != nullptr, "out of memory for a typed array");
  std::unique_ptr<View> view(CreateTypedArrayView<View>(&buffer, 0, count));
  KILN_CHECK(view != nullptr, "out of memory for a typed array view");
  using Element = typename View::ElementType;
  for (uint32_t i = 0; i < count && i < view->length(); ++i) {
    // Floating point elements are stored directly, which keeps NaN. Integers pass through a
    // double, which represents every 32-bit value exactly, so INT32_MAX survives. `value != value`
    // holds for NaN alone, whose cast to an integer would be undefined.
    if constexpr (std::is_floating_point_v<Element>) {
      view->data()[i] = static_cast<Element>(data[i]);
    } else {
      double value = static_cast<double>(data[i]);
      view->data()[i] = value != value ? Element{0} : static_cast<Element>(value);
    }
  }
  return view;
}

}  // namespace

std::unique_ptr<Float32ArrayView> CreateFloat32ArrayFromData(const float* data, uint32_t count) {
  return FillFromData<Float32ArrayView>(data, count);
}
// Taking the array by reference makes the compiler enforce the 16 elements.
std::unique_ptr<Float64ArrayView> CreateFloat64ArrayFromMatrix(const double (&matrix)[16]) {
  return FillFromData<Float64ArrayView>(matrix, 16);
}
std::unique_ptr<Int32ArrayView> CreateInt32ArrayFromData(const int32_t* data, uint32_t count) {
  return FillFromData<Int32ArrayView>(data, count);
}
std::unique_ptr<Uint32ArrayView> CreateUint32ArrayFromData(const uint32_t* data, uint32_t count) {
  return FillFromData<Uint32ArrayView>(data, count);
}
std::unique_ptr<Uint8ArrayView> CreateUint8ArrayFromData(const uint8_t* data, uint32_t count) {
  return FillFromData<Uint8ArrayView>(data, count);
}

// Unlike FillFromData, which checks that its allocations succeed, this passes failure on: callers
// have to test for null.
std::unique_ptr<Uint8ClampedArrayView> CreateZeroedPixelArray(uint32_t byte_count) {
  ArrayBufferRecord* buffer = CreateRefCountedByteBuffer(byte_count, 1, kByteBufferZeroFilled);
  if (buffer == nullptr) return nullptr;
  return std::unique_ptr<Uint8ClampedArrayView>(
      CreateTypedArrayView<Uint8ClampedArrayView>(&buffer, 0, byte_count));
}

ArrayBufferObject* ArrayBufferObject::CreateZeroed(uint32_t length) {
  ArrayBufferRecord* buffer = CreateRefCountedByteBuffer(length, 1, kByteBufferZeroFilled);
  if (buffer == nullptr) return nullptr;
  // The new object takes over the single reference from the line above, so nothing is released
  // here.
  return MakeGarbageCollected<ArrayBufferObject>(buffer);
}

// Makes one script buffer for the current world and binds it to this object. The creation context
// is not used.
v8::Local<v8::Object> ArrayBufferObject::Wrap(v8::Isolate* isolate, v8::Local<v8::Object>) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::ArrayBuffer> script_buffer;
  // After a transfer there are no bytes to point at, so script gets an empty buffer that needs no
  // hold.
  if (buffer_->contents == nullptr) {
    script_buffer = v8::ArrayBuffer::New(isolate, 0);
  } else {
    // The reference is taken before V8 receives the pointer, so the bytes outlive this object if
    // script still holds the wrapper. The runner is recorded now because the deleter may run on
    // another thread, where the current runner would be the wrong one.
    auto* hold =
        new WrapperBytesHold{AddArrayBufferReference(buffer_),
                             base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr};
    std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
        buffer_->contents->data, buffer_->contents->byte_length, &ReleaseWrapperBytes, hold);
    script_buffer = v8::ArrayBuffer::New(isolate, std::move(store));
  }
  return scope.Escape(
      AssociateWrapperWithNative(isolate, this, &kWrapperTypeRecord, script_buffer));
}

// The handles are created in the caller's handle scope, so a scope must be open and `out` must not
// be used beyond it.
void ArrayBufferObject::CollectWrappers(v8::Isolate* isolate,
                                        std::vector<v8::Local<v8::ArrayBuffer>>* out) {
  if (!main_world_wrapper().IsEmpty()) {
    out->push_back(main_world_wrapper().Get(isolate).As<v8::ArrayBuffer>());
  }
  std::vector<PlainRefPointer<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  for (const PlainRefPointer<ScriptWorld>& world : worlds) {
    // The main world's wrapper was added above from the object itself, so it is skipped here to
    // avoid listing it twice.
    if (world->IsMainWorld() || world->wrapper_store() == nullptr) continue;
    WorldWrapperMap* map = world->wrapper_store()->map();
    if (map == nullptr) continue;
    v8::Local<v8::Object> wrapper = map->NewLocal(this);
    // Empty for a world in which the object was never wrapped.
    if (!wrapper.IsEmpty() && wrapper->IsArrayBuffer()) {
      out->push_back(wrapper.As<v8::ArrayBuffer>());
    }
  }
}

// One wrapper that refuses is enough for false, because detaching just some of them would leave
// script reading bytes that were moved away.
bool ArrayBufferObject::IsDetachable(v8::Isolate* isolate) {
  v8::HandleScope scope(isolate);
  std::vector<v8::Local<v8::ArrayBuffer>> wrappers;
  CollectWrappers(isolate, &wrappers);
  for (v8::Local<v8::ArrayBuffer> wrapper : wrappers) {
    if (!wrapper->IsDetachable()) return false;
  }
  return true;
}

bool ArrayBufferObject::Transfer(v8::Isolate* isolate, ArrayBufferContents** contents_out) {
  *contents_out = nullptr;
  // An object that cannot let go of its bytes keeps them, with its wrappers: a copy moves.
  ArrayBufferObject* moving = this;
  // Decided before anything is changed, so the object is either moved as a whole or left as it
  // was.
  if (!IsDetachable(isolate)) {
    const uint8_t* data = buffer_->contents == nullptr ? nullptr : buffer_->contents->data;
    moving = MakeGarbageCollected<ArrayBufferObject>(
        CreateRefCountedByteBufferCopy(data, byte_length()));
  }
  // A fresh copy passes this test every time, so an object that cannot be detached can be
  // transferred repeatedly. The flag, not null contents, marks a finished move: a first transfer
  // of an empty buffer returns true with null.
  if (moving->transferred_) return false;
  *contents_out = std::exchange(moving->buffer_->contents, nullptr);
  moving->transferred_ = true;

  v8::HandleScope scope(isolate);
  std::vector<v8::Local<v8::ArrayBuffer>> wrappers;
  // A copy has no wrappers, so the loop then does nothing. For the object itself, detaching
  // happens before the caller gets control and could free the bytes.
  moving->CollectWrappers(isolate, &wrappers);
  for (v8::Local<v8::ArrayBuffer> wrapper : wrappers) wrapper->Detach();
  return true;
}

}  // namespace engine
