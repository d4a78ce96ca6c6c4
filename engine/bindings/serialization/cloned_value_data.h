// ClonedValueData: a script value in serialised form, the record that carries a value across
// contexts, documents and threads: the wire bytes the serializer wrote, the contents of the array
// buffers transferred with the value, and the compiled wasm modules it names.
//
//   engine::PlainRefPointer<engine::ClonedValueData> data =
//       engine::ClonedValueData::CreateFromBytes(bytes, length);   // count 1
//   std::vector<uint8_t> wire;
//   data->ToWireBytes(&wire);                                      // big-endian 16-bit units
//   data->RegisterExternalMemory(isolate);                         // counted once
//
// The wire text is a string of 16-bit units; its byte form (CreateFromBytes, ToWireBytes) stores
// every unit big-endian, so bytes read from outside are swapped pairwise into the record and an
// odd last byte is dropped. The record's own bytes are the serializer's output as it wrote it.
//
// Threads: the count is atomic, so a record may be shared between threads; once filled it is not
// changed, except for its external-memory flag, which is set and cleared on the thread of the
// engine instance it counts against. The wire bytes live in the buffer partition of the
// partitioned allocator. Array-buffer contents are the script engine's backing stores (already
// detached from their script buffers); the last release of the record lets them go.

#ifndef ENGINE_BINDINGS_SERIALIZATION_CLONED_VALUE_DATA_H_
#define ENGINE_BINDINGS_SERIALIZATION_CLONED_VALUE_DATA_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The contents of transferred array buffers, in the order the serializer numbered them.
using ArrayBufferContentsVector = std::vector<std::shared_ptr<v8::BackingStore>>;

class ClonedValueData {
 public:
  // A new record with count 1 and no data.
  static PlainRefPointer<ClonedValueData> CreateEmpty();
  // A record holding the string's 16-bit units (2 x length bytes).
  static PlainRefPointer<ClonedValueData> CreateFromWireString(const RefString& wire);
  // A record from wire bytes: every big-endian unit swapped into the record; an odd last byte is
  // dropped; no bytes give an empty record.
  static PlainRefPointer<ClonedValueData> CreateFromBytes(const uint8_t* bytes, size_t length);
  // A record taking over `bytes` (a block of the buffer partition, or null for none).
  static PlainRefPointer<ClonedValueData> Adopt(uint8_t* bytes, size_t size);

  ClonedValueData(const ClonedValueData&) = delete;
  ClonedValueData& operator=(const ClonedValueData&) = delete;

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // The last release destroys the record (Destroy's work, on whatever thread releases last).
  void Release();
  int32_t count() const { return count_.load(std::memory_order_relaxed); }

  // The wire string: (size + 1) / 2 units; an odd size leaves the last unit's high byte 0.
  RefString ToWireString() const;
  // Fills `out` with the wire string's units, each big-endian: the size rounded up to even
  // bytes; an odd size ends with a 0 byte and then the last data byte.
  void ToWireBytes(std::vector<uint8_t>* out) const;

  // Counts the data size as external memory of `isolate` once (the engine is told when that
  // passes the instance's limit); a second call does nothing. Unregister before the record goes to
  // a thread that may outlive the instance.
  void RegisterExternalMemory(v8::Isolate* isolate);
  // Takes the counted size back from the instance it was counted against; nothing when it is not
  // counted.
  void UnregisterExternalMemory();
  bool external_memory_registered() const { return registered_isolate_ != nullptr; }

  const uint8_t* data() const { return data_; }
  size_t data_size() const { return data_size_; }
  // Replaces the bytes with `bytes` (a block of the buffer partition), freeing the old ones.
  void SetData(uint8_t* bytes, size_t size);

  // The contents of the transferred array buffers, or null when none were transferred.
  ArrayBufferContentsVector* array_buffer_contents() const { return array_buffer_contents_.get(); }
  void SetArrayBufferContents(std::unique_ptr<ArrayBufferContentsVector> contents) {
    array_buffer_contents_ = std::move(contents);
  }
  // The compiled wasm modules the value names, by transfer id.
  std::vector<v8::CompiledWasmModule>& wasm_modules() { return wasm_modules_; }
  // The ids (places in the contents) of the shared buffers the serializer wrote as the memory of
  // a wasm memory object. A reader lets the wire bytes make a wasm memory over these only.
  const std::vector<uint32_t>& wasm_memory_ids() const { return wasm_memory_ids_; }
  void set_wasm_memory_ids(std::vector<uint32_t> ids) { wasm_memory_ids_ = std::move(ids); }
  // The shared data records of the blobs and files the value names, in the order they were
  // written; readers find them by the ids the wire bytes carry. The records' counts are atomic,
  // so the data may go to another thread with them.
  std::vector<base::RefPtr<base::RefCountedObject>>& blob_handles() { return blob_handles_; }
  // The contents of the transferred image bitmaps, in transfer-list order (immutable images with
  // atomic counts, so they may go to another thread).
  std::vector<base::RefPtr<base::RefCountedObject>>& transferred_images() {
    return transferred_images_;
  }

 private:
  ClonedValueData() = default;
  ~ClonedValueData();

  std::atomic<int32_t> count_{1};
  uint8_t* data_ = nullptr;
  size_t data_size_ = 0;
  std::unique_ptr<ArrayBufferContentsVector> array_buffer_contents_;
  std::vector<v8::CompiledWasmModule> wasm_modules_;
  std::vector<uint32_t> wasm_memory_ids_;
  std::vector<base::RefPtr<base::RefCountedObject>> blob_handles_;
  std::vector<base::RefPtr<base::RefCountedObject>> transferred_images_;
  // The instance the data size is counted against, null while it is not counted.
  v8::Isolate* registered_isolate_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SERIALIZATION_CLONED_VALUE_DATA_H_
