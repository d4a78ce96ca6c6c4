// Reading stored blobs into script buffers: the session module asks for the bytes of a blob by
// its identifier; they are read on the network thread and handed to the script on the main
// thread as a buffer, or null when no blob has that identifier.
//
//   runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE,
//       base::BindOnce(&app::ReadBlobOnNetworkThread, session->GetBlobReadContexts(), id,
//                      std::move(completion)));   // completion(value) runs on the main thread
//
// The completion runs exactly once per read: with a buffer of the blob's bytes (fewer when the
// blob's files shrank), an empty buffer when the size or the read failed or the blob is larger
// than a script buffer's 32-bit size allows, or null for an unknown blob. It runs inside the
// current isolate's scopes on the main thread; a buffer adopts the copied bytes.

#ifndef APP_API_SESSION_BLOB_SCRIPT_READER_H_
#define APP_API_SESSION_BLOB_SCRIPT_READER_H_

#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include <v8-local-handle.h>
#include <v8-value.h>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/blob_store.h"

namespace app {

// The two contexts a blob read needs; releasing the pair releases both.
struct BlobReadContexts {
  base::RefPtr<runtime_base::BlobStore> storage;
  base::RefPtr<runtime_base::BlobFileSource> file_system;
};

// The largest blob handed to a script: its size must fit the signed 32-bit count it travels as.
inline constexpr uint64_t kMaxScriptBlobSize = INT32_MAX;

// Main thread: runs with the buffer, or null.
using BlobCompletion = base::Callback<void(v8::Local<v8::Value>)>;

struct FreeDeleter {
  void operator()(char* bytes) const { free(bytes); }
};
using BlobBytes = std::unique_ptr<char, FreeDeleter>;

// Network thread.
void ReadBlobOnNetworkThread(BlobReadContexts contexts, std::string blob_id,
                             BlobCompletion completion);

// Main thread: makes the script value (a buffer adopting `bytes`, null when `bytes` is null) and
// runs the completion with it.
void DeliverBlobToScript(BlobCompletion completion, BlobBytes bytes, uint32_t size);

}  // namespace app

#endif  // APP_API_SESSION_BLOB_SCRIPT_READER_H_
