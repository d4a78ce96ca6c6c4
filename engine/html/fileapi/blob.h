// Blob: the script-visible immutable byte container, and the data under it. BlobDataHandle is the
// shared, thread-safe record of a blob's bytes (an id, a content type and a list of byte
// segments); BlobData builds one from bytes, text and ranges of other handles. BlobUrlRegistry is
// the process-wide table of object URLs and the handles they stand for, which blob reads look
// their bytes up in.
//
//   BlobData data(NormalizeBlobType(type));
//   data.AppendText("abc", /*native_line_endings=*/false);
//   Blob* blob = MakeGarbageCollected<Blob>(BlobDataHandle::Create(std::move(data)));
//   Blob* part = blob->Slice(1, 3, RefString(), &errors);     // "bc"
//   RefString url = CreateObjectUrl(context, blob, &errors);   // "blob:<origin>/<uuid>"
//
// Slicing never copies bytes: a slice shares the segments of its source. A handle's count is
// atomic, since the registry keeps handles that reads on other threads use; a Blob lives on the
// collected heap of its context's thread.

#ifndef ENGINE_HTML_FILEAPI_BLOB_H_
#define ENGINE_HTML_FILEAPI_BLOB_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "engine/html/fileapi/object_url_registry.h"

namespace engine {

class BindingErrorState;
class ExecutionContext;

// Features counted: a blob built with native line endings, an object URL made.
inline constexpr uint16_t kBlobNativeLineEndingsFeature = 1320;
inline constexpr uint16_t kCreateObjectUrlBlobFeature = 1604;

// The blob-part kinds of the constructor.
inline constexpr int32_t kBlobPartArrayBuffer = 1;
inline constexpr int32_t kBlobPartArrayBufferView = 2;
inline constexpr int32_t kBlobPartBlob = 3;
inline constexpr int32_t kBlobPartString = 4;

class BlobDataHandle;

// One run of bytes of a blob: `length` bytes from `offset` of `bytes`, or of the file at `path`
// when `bytes` is null, or of the file-system file `file_system_url` when both are empty. File
// runs keep the modification time (seconds since the epoch, not a number when unknown) the file
// had when the run was made.
struct BlobSegment {
  std::shared_ptr<const std::string> bytes;
  uint64_t offset = 0;
  uint64_t length = 0;
  std::string path;
  std::string file_system_url;
  double modification_time = __builtin_nan("");

  static BlobSegment OfBytes(std::shared_ptr<const std::string> bytes, uint64_t offset,
                             uint64_t length) {
    BlobSegment segment;
    segment.bytes = std::move(bytes);
    segment.offset = offset;
    segment.length = length;
    return segment;
  }
};

// Appends `length` bytes of `segment` from `offset` inside it (clamped to the segment) to `out`.
// A file run reads the file on disk; a file that is missing or shorter gives the bytes it has
// and false. A file-system run has no reader here and gives nothing and false.
bool ReadBlobSegment(const BlobSegment& segment, uint64_t offset, uint64_t length,
                     std::string* out);

// A blob's contents while they are being built.
class BlobData {
 public:
  explicit BlobData(std::string content_type = std::string())
      : content_type_(std::move(content_type)) {}

  void AppendBytes(const void* bytes, size_t length);
  // Shares `bytes` without copying them.
  void AppendShared(std::shared_ptr<const std::string> bytes);
  // UTF-8 text; with `native_line_endings` every CR, LF and CR LF becomes the host's line end.
  void AppendText(std::string_view utf8, bool native_line_endings);
  // `length` bytes of `handle` from `offset`, clamped to its size.
  void AppendRange(const BlobDataHandle& handle, uint64_t offset, uint64_t length);
  // `length` bytes of the file at `path` (UTF-8) from `offset`; `modification_time` in seconds.
  void AppendFile(std::string path, uint64_t offset, uint64_t length, double modification_time);
  // The same for a file of a file system, named by its URL.
  void AppendFileSystemFile(std::string url, uint64_t offset, uint64_t length,
                            double modification_time);
  void set_content_type(std::string content_type) { content_type_ = std::move(content_type); }

  const std::string& content_type() const { return content_type_; }
  uint64_t length() const { return length_; }

 private:
  friend class BlobDataHandle;
  // Room for `more` segments, the larger lists counted against the process's memory bound.
  void GrowSegments(size_t more);

  std::string content_type_;
  std::vector<BlobSegment> segments_;
  uint64_t length_ = 0;
};

// The shared record of a blob's bytes. Immutable once made; any thread may read it.
class BlobDataHandle final : public base::RefCountedObject {
 public:
  // A handle of `data` under a new random id.
  static base::RefPtr<BlobDataHandle> Create(BlobData data);
  // An empty handle (size 0) of `content_type`.
  static base::RefPtr<BlobDataHandle> CreateEmpty(const std::string& content_type);

  const std::string& id() const { return id_; }
  const std::string& content_type() const { return content_type_; }
  int64_t size() const { return static_cast<int64_t>(size_); }
  const std::vector<BlobSegment>& segments() const { return segments_; }

  // Copies `length` bytes from `offset` (clamped to the size) to the end of `out`; file runs
  // are read from disk (ReadBlobSegment). False when a file run could not be read whole.
  bool ReadRange(uint64_t offset, uint64_t length, std::string* out) const;

 private:
  BlobDataHandle() = default;

  std::string id_;
  std::string content_type_;
  std::vector<BlobSegment> segments_;
  uint64_t size_ = 0;
};

// A new random identifier in the 8-4-4-4-12 hexadecimal form.
std::string NewBlobUuid();

// The empty string when `type` is null or holds a character outside 0x20 to 0x7E; else `type` in
// ASCII lower case.
RefString NormalizeBlobType(const RefString& type);

// One part of the constructor's sequence: bytes (array buffers and views), a blob or text.
struct BlobPart {
  int32_t kind = kBlobPartString;
  const void* bytes = nullptr;  // kinds 1 and 2; null with length 0 for a null buffer
  size_t length = 0;
  class Blob* blob = nullptr;  // kind 3
  std::string text;            // kind 4, UTF-8
};

// Appends the constructor's parts in order: bytes copied, blobs as ranges of their data, text
// as UTF-8 with its line endings converted when `native_line_endings`.
void AppendBlobParts(BlobData* data, const std::vector<BlobPart>& parts, bool native_line_endings);

class Blob : public WrappableObject, public ObjectUrlRegistrable {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static constexpr char kClosedMessage[] = "The blob is closed.";

  // The constructor: `type` and `endings` are the property bag's members (null when absent).
  static Blob* Create(ExecutionContext* context, const std::vector<BlobPart>& parts,
                      const RefString& type, const RefString& endings);
  // A blob of one byte item; the content type is kept as given.
  static Blob* CreateFromBytes(const void* bytes, size_t length, const std::string& content_type);

  explicit Blob(base::RefPtr<BlobDataHandle> data);
  ~Blob() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Relative indexes count from the end; a reversed or outside range gives an empty blob. A
  // closed blob gives code 9 and null.
  virtual Blob* Slice(int64_t start, int64_t end, const RefString& content_type,
                      BindingErrorState* errors);
  // Revokes the blob's object URLs in `context` (may be null) and drops its bytes; the type
  // stays. Closing twice gives code 9.
  virtual void Close(ExecutionContext* context, BindingErrorState* errors);
  // Appends the whole blob as a range of `data`.
  virtual void AppendTo(BlobData* data) const;

  virtual int64_t size() const { return data_->size(); }
  virtual bool IsFile() const { return false; }
  bool closed() const { return closed_; }
  RefString type() const;
  const std::string& id() const { return data_->id(); }
  const base::RefPtr<BlobDataHandle>& data_handle() const { return data_; }
  // Object URLs of blobs resolve in the process's BlobUrlRegistry.
  BlobUrlTable* UrlTable() const override;

 private:
  base::RefPtr<BlobDataHandle> data_;
  bool closed_ = false;
};

// URL.createObjectURL for a blob: code 9 and the null string for a closed one; else a new
// "blob:" URL of the context's origin, recorded in the context's ObjectUrlRegistry and
// registered in the process's BlobUrlRegistry.
RefString CreateObjectUrl(ExecutionContext* context, Blob* blob, BindingErrorState* errors);
// URL.revokeObjectURL: a URL text that names nothing changes nothing.
void RevokeObjectUrl(ExecutionContext* context, const RefString& url);

// The process-wide table of object URLs: which origin made each and the bytes it stands for.
// Any thread (a lock guards the table).
class BlobUrlRegistry final : public BlobUrlTable {
 public:
  static BlobUrlRegistry& Get();

  // BlobUrlTable: `object` must be a Blob (the only objects that name this table).
  void RegisterUrl(const std::string& origin, const std::string& url,
                   ObjectUrlRegistrable* object) override;

  void RegisterUrl(const std::string& origin, const std::string& url,
                   base::RefPtr<BlobDataHandle> handle);
  void UnregisterUrl(const std::string& url) override;
  // The handle registered under `url` (null when none), and the origin that registered it.
  base::RefPtr<BlobDataHandle> Lookup(const std::string& url, std::string* origin = nullptr);

 private:
  struct Entry {
    std::string origin;
    base::RefPtr<BlobDataHandle> handle;
  };
  base::LockWord lock_;
  std::map<std::string, Entry> entries_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_BLOB_H_
