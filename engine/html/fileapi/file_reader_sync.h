// FileReaderSync: the blob reader of workers that waits for its reads: each read runs a loader
// without a client to its end on the calling thread, then returns the result or raises the
// loader's error.
//
//   FileReaderSync* reader = FileReaderSync::Construct(context);   // counts the worker's kind
//   RefString text = reader->ReadAsText(state, blob, label, &errors);
//   if (errors.HadError()) ...          // the result is empty; the reader may read again
//
// The reader keeps no state between reads. Its construction counts the kind of worker that made
// it (1 dedicated, 2 shared, 3 service worker, 0 any other context). Collected; the thread of its
// context, which each read blocks until the loader is done.

#ifndef ENGINE_HTML_FILEAPI_FILE_READER_SYNC_H_
#define ENGINE_HTML_FILEAPI_FILE_READER_SYNC_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Blob;
class ExecutionContext;
class ScriptContextState;

// The histogram of the kinds of context that made a synchronous reader, and its codes.
inline constexpr char kFileReaderSyncWorkerKindHistogram[] = "FileReaderSync.WorkerKind";
inline constexpr int32_t kFileReaderSyncInOtherContext = 0;
inline constexpr int32_t kFileReaderSyncInDedicatedWorker = 1;
inline constexpr int32_t kFileReaderSyncInSharedWorker = 2;
inline constexpr int32_t kFileReaderSyncInServiceWorker = 3;

class FileReaderSync final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static FileReaderSync* Construct(ExecutionContext* context);
  // The code Construct counts for `context`.
  static int32_t WorkerKindCode(ExecutionContext* context);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // readAsArrayBuffer: the blob's bytes as a new array buffer of `state`'s context; empty after
  // an error, which is raised through `errors`.
  v8::Local<v8::ArrayBuffer> ReadAsArrayBuffer(ScriptContextState* state, Blob* blob,
                                               BindingErrorState* errors);
  // readAsText: the bytes decoded by the encoding `label` names (empty: the loader's default,
  // UTF-8 unless the bytes say otherwise); the empty text after an error.
  RefString ReadAsText(ScriptContextState* state, Blob* blob, const RefString& label,
                       BindingErrorState* errors);
  // readAsDataURL: a data: URL of the bytes with the blob's type; the empty text after an error.
  RefString ReadAsDataUrl(ScriptContextState* state, Blob* blob, BindingErrorState* errors);
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_FILE_READER_SYNC_H_
