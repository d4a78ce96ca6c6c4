#include "app/api/session/blob_script_reader.h"

#include <node.h>
#include <node_buffer.h>
#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/process/logging.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using Delivery = base::Callback<void(BlobBytes, uint32_t)>;

// One read in progress; deleted when it ends.
struct BlobReadState {
  std::unique_ptr<runtime_base::BlobReader> reader;
  Delivery delivery;
};

void Deliver(Delivery delivery, BlobBytes bytes, uint32_t size) {
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce([](Delivery delivery, BlobBytes bytes,
                        uint32_t size) { delivery.RunOnce(std::move(bytes), size); },
                     std::move(delivery), std::move(bytes), size));
}

void OnBlobRead(BlobReadState* state, base::RefPtr<runtime_base::ByteBlock> buffer, int count) {
  std::unique_ptr<BlobReadState> owned(state);
  // A failed read (a negative count) gives an empty buffer; a count beyond the buffer is cut to
  // it.
  size_t n =
      count <= 0 || buffer == nullptr ? 0 : std::min(static_cast<size_t>(count), buffer->size());
  // An empty buffer still needs a non-null pointer to tell it from "no blob".
  BlobBytes copy(static_cast<char*>(malloc(std::max<size_t>(n, 1))));
  KILN_CHECK(copy != nullptr, "out of memory copying a blob");
  if (n != 0) memcpy(copy.get(), buffer->data(), n);
  Deliver(std::move(state->delivery), std::move(copy), static_cast<uint32_t>(n));
}

void OnBlobSizeKnown(BlobReadState* state, int error) {
  if (error != runtime_base::kNetOk) {
    OnBlobRead(state, nullptr, 0);
    return;
  }
  uint64_t size = state->reader->total_size();
  if (size > kMaxScriptBlobSize) {
    KILN_LOG(base::kLogError) << "blob of " << size << " bytes is too large for a script buffer";
    OnBlobRead(state, nullptr, 0);
    return;
  }
  auto buffer = base::MakeRefCounted<runtime_base::ByteBlock>(static_cast<size_t>(size));
  int bytes_read = 0;
  runtime_base::BlobReader::Status status = state->reader->Read(
      buffer, buffer->size(), &bytes_read, base::BindOnce(&OnBlobRead, state, buffer));
  if (status == runtime_base::BlobReader::kIoPending) return;
  if (status == runtime_base::BlobReader::kFailed) bytes_read = state->reader->net_error();
  OnBlobRead(state, std::move(buffer), bytes_read);
}

void StartBlobRead(BlobReadState* state) {
  runtime_base::BlobReader::Status status =
      state->reader->CalculateSize(base::BindOnce(&OnBlobSizeKnown, state));
  if (status == runtime_base::BlobReader::kIoPending) return;
  OnBlobSizeKnown(state, status == runtime_base::BlobReader::kDone
                             ? state->reader->net_error()
                             : (state->reader->net_error() != 0 ? state->reader->net_error()
                                                                : runtime_base::kNetFailed));
}

// A buffer of the script runtime that takes `bytes` over and frees them when it is collected;
// without a runtime environment in the context (the plain engine), a byte array does the same.
v8::MaybeLocal<v8::Object> MakeAdoptingBuffer(v8::Isolate* isolate, BlobBytes bytes,
                                              uint32_t size) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!context.IsEmpty() && node::GetCurrentEnvironment(context) != nullptr) {
    v8::MaybeLocal<v8::Object> buffer = node::Buffer::New(isolate, bytes.get(), size);
    if (!buffer.IsEmpty()) (void)bytes.release();
    return buffer;
  }
  std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
      bytes.release(), size, [](void* data, size_t, void*) { free(data); }, nullptr);
  v8::Local<v8::ArrayBuffer> array = v8::ArrayBuffer::New(isolate, std::move(store));
  return v8::Uint8Array::New(array, 0, size);
}

}  // namespace

void ReadBlobOnNetworkThread(BlobReadContexts contexts, std::string blob_id,
                             BlobCompletion completion) {
  std::unique_ptr<runtime_base::BlobHandle> handle =
      contexts.storage == nullptr ? nullptr : contexts.storage->GetBlobHandle(blob_id);
  Delivery delivery = base::BindOnce(&DeliverBlobToScript, std::move(completion));
  if (handle == nullptr) {
    Deliver(std::move(delivery), nullptr, 0);
    return;
  }
  auto* state =
      new BlobReadState{std::make_unique<runtime_base::BlobReader>(
                            std::move(handle), contexts.file_system,
                            runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService)),
                        std::move(delivery)};
  StartBlobRead(state);
}

void DeliverBlobToScript(BlobCompletion completion, BlobBytes bytes, uint32_t size) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> value;
  if (bytes == nullptr) {
    value = v8::Null(isolate);
  } else {
    v8::Local<v8::Object> buffer;
    bool made = MakeAdoptingBuffer(isolate, std::move(bytes), size).ToLocal(&buffer);
    KILN_CHECK(made, "the engine could not make a buffer for a blob");
    value = buffer;
  }
  completion.RunOnce(value);
}

}  // namespace app
