// BlobReadLoader: reads the bytes of a blob (or an inclusive byte range of it) through a blob URL
// made for the read, and hands them to its client as an array buffer, a binary string, decoded
// text, a data URL or raw chunks; with the error codes of blob reading, their exception codes and
// messages.
//
//   auto loader = std::make_unique<BlobReadLoader>(kBlobReadAsText, client);
//   loader->Start(context, blob->data_handle());   // client->OnStarted, OnDataReceived, ...
//   RefString text = loader->StringResult();       // the text so far, or all of it once finished
//
// The bytes come through a loading object (BlobLoadingObject) that the loader makes for its
// context: by default one that serves the blob URL from the process's BlobUrlRegistry in posted
// tasks of the context (or, for a read without a client, before Start returns). Tests put their
// own maker in with SetBlobLoadingFactoryForTesting. A client callback may destroy the loader
// only after the callback returns: the loader touches nothing of itself after calling a client.
// The user owns the loader; it belongs to the thread of its context.

#ifndef ENGINE_HTML_FILEAPI_BLOB_READ_LOADER_H_
#define ENGINE_HTML_FILEAPI_BLOB_READ_LOADER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <v8.h>

#include "base/memory/ref_counted_object.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

class BindingErrorState;
class BlobDataHandle;
class ByteStreamTextDecoder;
class DomException;
class ExecutionContext;

// What a read yields (kBlobReadAs*).
using BlobReadKind = int32_t;
inline constexpr BlobReadKind kBlobReadAsArrayBuffer = 0;
inline constexpr BlobReadKind kBlobReadAsBinaryString = 1;
inline constexpr BlobReadKind kBlobReadAsText = 2;
inline constexpr BlobReadKind kBlobReadAsDataUrl = 3;
inline constexpr BlobReadKind kBlobReadAsChunks = 4;

// Blob-read errors (5 to 12 are the file interfaces' further codes, never set by the loader).
using BlobReadError = int32_t;
inline constexpr BlobReadError kBlobReadNoError = 0;
inline constexpr BlobReadError kBlobReadNotFound = 1;
inline constexpr BlobReadError kBlobReadSecurity = 2;
inline constexpr BlobReadError kBlobReadAborted = 3;
inline constexpr BlobReadError kBlobReadNotReadable = 4;

// The request context kind of blob reads, and the task type of their loads.
inline constexpr int32_t kBlobReadRequestContext = 17;
inline constexpr int32_t kFileReadingTaskType = 5;

// The exception code of a blob-read error (codes outside 0 to 12 map to themselves), its fixed
// message (null where the code has none), and the two ways of raising one.
int32_t BlobReadErrorToExceptionCode(BlobReadError error);
const char* BlobReadErrorMessage(BlobReadError error);
void ThrowBlobReadError(BindingErrorState* errors, BlobReadError error);
// Null for error 0.
DomException* CreateBlobReadErrorObject(BlobReadError error);

class BlobReadClient {
 public:
  virtual void OnStarted() = 0;
  virtual void OnDataReceived() = 0;
  virtual void OnRawData(const char* data, uint32_t length) {}
  virtual void OnFinished() = 0;
  virtual void OnFailed(BlobReadError error) = 0;

 protected:
  ~BlobReadClient() = default;
};

// The request a read sends for its blob URL.
struct BlobLoadRequest {
  std::string url;
  std::string origin;
  std::string method = "GET";
  int32_t request_context = kBlobReadRequestContext;
  std::string range_header;  // empty: the whole blob
};

// What a loading object tells the loader.
class BlobLoadingClient {
 public:
  // `expected_length` is -1 when unknown.
  virtual void OnResponse(int32_t http_status, int64_t expected_length) = 0;
  virtual void OnData(const char* data, uint32_t length) = 0;
  virtual void OnLoadFinished() = 0;
  virtual void OnLoadFailed(bool cancelled) = 0;

 protected:
  ~BlobLoadingClient() = default;
};

// One load of a blob URL. Once Cancel has run, the client hears nothing more.
class BlobLoadingObject {
 public:
  virtual ~BlobLoadingObject() = default;
  virtual void Start(const BlobLoadRequest& request) = 0;
  virtual void Cancel() = 0;
};

// Makes the loading object for a read in `context` (`synchronous`: every callback comes before
// Start returns). Null restores the registry-backed one.
using BlobLoadingFactory = std::unique_ptr<BlobLoadingObject> (*)(ExecutionContext* context,
                                                                  BlobLoadingClient* client,
                                                                  bool synchronous);
void SetBlobLoadingFactoryForTesting(BlobLoadingFactory factory);

// The RFC 7233 form of an inclusive byte range: "bytes=<first>-<last>".
std::string ByteRangeHeader(int64_t first, int64_t last);

// The bytes of a read as they arrive. A buffer made with a capacity holds at most that many bytes
// once its capacity is fixed (set_variable_capacity(false)); one made without grows as needed, up
// to 2^32 - 1 bytes. The contents are shared with what is made of them (array buffers), so the
// loader may go first.
class GrowableByteBuffer {
 public:
  // A growing buffer, empty.
  GrowableByteBuffer();
  // Room for `capacity` bytes made at once; has_contents() is false when it cannot be allocated.
  static std::unique_ptr<GrowableByteBuffer> ConstructWithCapacity(uint32_t capacity);

  bool has_contents() const { return contents_ != nullptr; }
  bool variable_capacity() const { return variable_capacity_; }
  void set_variable_capacity(bool variable) { variable_capacity_ = variable; }
  uint32_t bytes_used() const { return bytes_used_; }
  const char* data() const { return contents_->data(); }

  // Appends the whole chunk and returns its length, or appends nothing and returns 0: without
  // contents, past a fixed capacity, past 2^32 - 1 bytes, or when the room cannot be allocated.
  uint32_t Append(const char* bytes, uint32_t length);
  // Gives back the room past the bytes used.
  void ShrinkToFit();
  // The contents, shared.
  std::shared_ptr<const std::string> contents() const { return contents_; }

 private:
  uint32_t bytes_used_ = 0;
  bool variable_capacity_ = true;
  uint32_t capacity_ = 0;
  std::shared_ptr<std::string> contents_;
};

class BlobReadLoader final : public BlobLoadingClient {
 public:
  // `client` null: the read is synchronous.
  BlobReadLoader(BlobReadKind read_kind, BlobReadClient* client);
  ~BlobReadLoader();
  BlobReadLoader(const BlobReadLoader&) = delete;
  BlobReadLoader& operator=(const BlobReadLoader&) = delete;

  // Set before Start. An invalid encoding reads as UTF-8.
  void set_encoding(runtime_base::TextEncoding encoding) { encoding_ = encoding; }
  void set_data_type(const RefString& type) { data_type_ = type; }
  void SetRange(int64_t start, int64_t end) {
    has_range_ = true;
    range_start_ = start;
    range_end_ = end;
  }

  // Makes a blob URL for `handle` in the context's origin and loads it. An empty URL fails at
  // once with error 2 (the client hears OnFailed inside Start).
  void Start(ExecutionContext* context, base::RefPtr<BlobDataHandle> handle);
  // Error 3 and clean-up; the client is not told.
  void Cancel();
  // Error 3 for a reader's termination (same as Cancel).
  void SetError(BlobReadError error) { error_ = error; }
  void Cleanup();

  // The bytes as a new array buffer, or empty without bytes or after an error: a copy of the
  // bytes so far before the read has finished, a buffer over the loader's own bytes after.
  v8::Local<v8::ArrayBuffer> ArrayBufferResult(v8::Isolate* isolate);
  // The bytes of a finished read, shared without a copy; null before the end or after an error.
  std::shared_ptr<const std::string> BytesResult() const {
    if (!finished_ || error_ != kBlobReadNoError || !bytes_) return nullptr;
    return bytes_->contents();
  }
  // The result as text; the empty text after an error.
  RefString StringResult();

  BlobReadKind read_kind() const { return read_kind_; }
  int64_t bytes_loaded() const { return bytes_loaded_; }
  int64_t total_bytes() const { return total_bytes_; }
  BlobReadError error() const { return error_; }
  bool finished() const { return finished_; }
  const std::string& blob_url() const { return blob_url_; }

  // BlobLoadingClient.
  void OnResponse(int32_t http_status, int64_t expected_length) override;
  void OnData(const char* data, uint32_t length) override;
  void OnLoadFinished() override;
  void OnLoadFailed(bool cancelled) override;

 private:
  // Keeps the load that serves this read.
  void SetLoadingObject(std::unique_ptr<BlobLoadingObject> loading) {
    loading_ = std::move(loading);
  }
  // Cleans up with `error` and tells the client.
  void Fail(BlobReadError error);
  void ConvertToText();
  void ConvertToDataUrl();

  BlobReadKind read_kind_;
  BlobReadClient* client_;
  runtime_base::TextEncoding encoding_;
  RefString data_type_;
  std::string blob_url_;
  std::unique_ptr<BlobLoadingObject> loading_;
  // Its contents are shared with the array buffers made once the read has finished.
  std::unique_ptr<GrowableByteBuffer> bytes_;
  bool converted_ = false;
  RefString text_result_;
  // Text decoding feeds each byte once: the decoder keeps what a split sequence held back, and
  // the text decoded so far is kept with the count of bytes it covers.
  std::unique_ptr<ByteStreamTextDecoder> decoder_;
  size_t decoded_byte_count_ = 0;
  RefString decoded_text_;
  bool finished_ = false;
  int64_t bytes_loaded_ = 0;
  int64_t total_bytes_ = -1;
  bool has_range_ = false;
  int64_t range_start_ = 0;
  int64_t range_end_ = 0;
  BlobReadError error_ = kBlobReadNoError;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_BLOB_READ_LOADER_H_
