/*
 * Stores blob contents as lists of segments, each pointing at shared bytes or at a stretch of a
 * file. BlobData collects segments and a running length; BlobDataHandle::Create moves them into a
 * reference-counted handle with a fresh id, which Blob objects and the URL registry hold. Slicing
 * and nesting copy segment descriptions, not contents, and a file is opened only when a segment is
 * read. Closing a blob swaps in an empty handle, so other holders of the old one are not affected.
 */
#include "engine/html/fileapi/blob.h"

#include <stdio.h>

#include <algorithm>

#include "base/files/file.h"
#include "base/path/file_path.h"
#include "base/process/random_bytes.h"
#include "base/sync/held_lock.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/script_interfaces/url_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/heap/process_memory_bound.h"

namespace engine {
namespace {

RefString Latin1Text(const std::string& text) {
  RefString result;
  MakeRefString(&result, text.c_str());
  return result;
}

}  // namespace

// Random bytes with the version and variant bits of a random UUID forced in: 0xab in byte 6
// becomes 0x4b, 0xff in byte 8 becomes 0xbf. The buffer holds 32 hex digits, 4 hyphens and the
// ending zero.
std::string NewBlobUuid() {
  uint8_t bytes[16];
  base::FillRandomBytes(bytes, sizeof(bytes));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  char id[37];
  snprintf(id, sizeof(id), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
           bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
           bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return id;
}

// --- BlobData ---

// Every copy the store makes of large bytes, and every large list of segments, asks for its room
// first (runtime_base/heap/process_memory_bound.h): a page that fills the store ends at its
// memory bound.

void BlobData::GrowSegments(size_t more) {
  if (segments_.capacity() - segments_.size() >= more) return;
  // At least doubling keeps repeated single appends cheap: 4 full slots and one more give 8. The
  // reservation covers the whole new array, since the old one still exists while segments move.
  size_t capacity = std::max(segments_.capacity() * 2, segments_.size() + more);
  runtime_base::ScopedProcessMemoryReservation room(runtime_base::kBlobStoreName,
                                                    capacity * sizeof(BlobSegment));
  segments_.reserve(capacity);
}

// Copies, so the caller may change or free its buffer afterwards. The inner block ends its
// reservation before GrowSegments makes its own.
void BlobData::AppendBytes(const void* bytes, size_t length) {
  if (length == 0) return;
  std::shared_ptr<const std::string> copy;
  {
    runtime_base::ScopedProcessMemoryReservation room(runtime_base::kBlobStoreName, length);
    copy = std::make_shared<const std::string>(static_cast<const char*>(bytes), length);
  }
  GrowSegments(1);
  segments_.push_back(BlobSegment::OfBytes(std::move(copy), 0, length));
  // length_ must stay the sum of the segment lengths; Create takes it as the size of the blob.
  length_ += length;
}

void BlobData::AppendShared(std::shared_ptr<const std::string> bytes) {
  if (bytes == nullptr || bytes->empty()) return;
  uint64_t length = bytes->size();
  GrowSegments(1);
  segments_.push_back(BlobSegment::OfBytes(std::move(bytes), 0, length));
  length_ += length;
}

void BlobData::AppendText(std::string_view utf8, bool native_line_endings) {
  if (!native_line_endings) {
    AppendBytes(utf8.data(), utf8.size());
    return;
  }
  // The host's line end is LF: CR LF and a lone CR both become one LF.
  runtime_base::ScopedProcessMemoryReservation room(runtime_base::kBlobStoreName, utf8.size());
  std::string converted;
  // The result is never longer than the input, so one reserve is enough. The text a, CR, LF, b,
  // CR, c comes out as a, LF, b, LF, c.
  converted.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '\r') {
      converted += utf8[i];
      continue;
    }
    converted += '\n';
    if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
  }
  AppendBytes(converted.data(), converted.size());
}

void BlobData::AppendRange(const BlobDataHandle& handle, uint64_t offset, uint64_t length) {
  uint64_t size = static_cast<uint64_t>(handle.size());
  if (offset >= size) return;
  length = std::min(length, size - offset);
  // Walk the source's segments, keeping the parts that overlap [offset, offset + length).
  uint64_t position = 0;
  // With segments of 10 and 20 bytes, offset 5 and length 10: the first gives skip 5 and take 5,
  // offset moves to 10 and length to 5; the second starts at position 10 and gives skip 0 and take
  // 5.
  for (const BlobSegment& segment : handle.segments()) {
    if (length == 0) break;
    uint64_t segment_end = position + segment.length;
    if (segment_end > offset) {
      // Cannot wrap: a segment passed earlier either ended at or before offset, or moved offset up
      // to its own end.
      uint64_t skip = offset - position;
      uint64_t take = std::min(segment.length - skip, length);
      GrowSegments(1);
      // The copy shares the bytes, or repeats the path and modification time. skip is added to the
      // segment's own offset because the source may itself be a slice.
      BlobSegment part = segment;
      part.offset = segment.offset + skip;
      part.length = take;
      segments_.push_back(std::move(part));
      length_ += take;
      offset += take;
      length -= take;
    }
    position = segment_end;
  }
}

void BlobData::AppendFile(std::string path, uint64_t offset, uint64_t length,
                          double modification_time) {
  if (length == 0) return;
  GrowSegments(1);
  BlobSegment segment;
  segment.offset = offset;
  segment.length = length;
  segment.path = std::move(path);
  segment.modification_time = modification_time;
  segments_.push_back(std::move(segment));
  length_ += length;
}

void BlobData::AppendFileSystemFile(std::string url, uint64_t offset, uint64_t length,
                                    double modification_time) {
  if (length == 0) return;
  GrowSegments(1);
  BlobSegment segment;
  segment.offset = offset;
  segment.length = length;
  segment.file_system_url = std::move(url);
  segment.modification_time = modification_time;
  segments_.push_back(std::move(segment));
  length_ += length;
}

// offset counts from the start of the segment. Past its end there is nothing to read, which is
// success. On failure out keeps the chunks read before it.
bool ReadBlobSegment(const BlobSegment& segment, uint64_t offset, uint64_t length,
                     std::string* out) {
  if (offset >= segment.length) return true;
  length = std::min(length, segment.length - offset);
  if (segment.bytes != nullptr) {
    out->append(*segment.bytes, segment.offset + offset, length);
    return true;
  }
  if (segment.path.empty()) return false;
  base::File file(base::FilePath::FromUtf8Text(segment.path),
                  base::FileFlagOpenExisting | base::FileFlagReadAccess);
  if (!file.HasHandle()) return false;
  // Read in bounded chunks; the file may have shrunk since the run was made.
  constexpr uint64_t kChunk = 1 << 16;
  uint64_t position = segment.offset + offset;
  while (length > 0) {
    size_t start = out->size();
    int want = static_cast<int>(std::min(length, kChunk));
    out->resize(start + want);
    int read = file.ReadAtOffset(static_cast<int64_t>(position), out->data() + start, want);
    // An error or an early end of file is a failure, and the buffer is cut back so that no filler
    // zeros remain. A short read is kept and the loop asks for the rest.
    if (read <= 0) {
      out->resize(start);
      return false;
    }
    out->resize(start + read);
    position += read;
    length -= read;
  }
  return true;
}

// --- BlobDataHandle ---

base::RefPtr<BlobDataHandle> BlobDataHandle::Create(BlobData data) {
  base::RefPtr<BlobDataHandle> handle(new BlobDataHandle());
  handle->id_ = NewBlobUuid();
  handle->content_type_ = std::move(data.content_type_);
  handle->segments_ = std::move(data.segments_);
  handle->size_ = data.length_;
  return handle;
}

base::RefPtr<BlobDataHandle> BlobDataHandle::CreateEmpty(const std::string& content_type) {
  return Create(BlobData(content_type));
}

// Lets a temporary BlobData do the clamping and cutting, so an offset past the end reads nothing
// and still succeeds.
bool BlobDataHandle::ReadRange(uint64_t offset, uint64_t length, std::string* out) const {
  BlobData range;
  range.AppendRange(*this, offset, length);
  runtime_base::ScopedProcessMemoryReservation room(runtime_base::kBlobStoreName, range.length_);
  out->reserve(out->size() + range.length_);
  bool whole = true;
  for (const BlobSegment& segment : range.segments_) {
    // The read stands left of && so that later segments are still read after a failure; out then
    // lacks the failed bytes and what follows moves up.
    whole = ReadBlobSegment(segment, 0, segment.length, out) && whole;
  }
  return whole;
}

RefString NormalizeBlobType(const RefString& type) {
  if (type.IsNull()) return Latin1Text("");
  std::string lowered;
  lowered.reserve(type.Length());
  for (uint32_t i = 0; i < type.Length(); ++i) {
    char16_t c = type[i];
    // One character outside printable ASCII empties the whole type, not just that character.
    // Text/HTML becomes text/html.
    if (c < 0x20 || c > 0x7e) return Latin1Text("");
    lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return Latin1Text(lowered);
}

// --- Blob ---

Blob* Blob::Create(ExecutionContext* context, const std::vector<BlobPart>& parts,
                   const RefString& type, const RefString& endings) {
  // Only the exact keyword converts line endings.
  bool native = !endings.IsNull() && endings.EqualsCString("native");
  if (native && context != nullptr) context->CountFeature(kBlobNativeLineEndingsFeature);
  BlobData data(RefStringToUtf8(NormalizeBlobType(type)));
  AppendBlobParts(&data, parts, native);
  return MakeGarbageCollected<Blob>(BlobDataHandle::Create(std::move(data)));
}

void AppendBlobParts(BlobData* data, const std::vector<BlobPart>& parts, bool native) {
  for (const BlobPart& part : parts) {
    switch (part.kind) {
      case kBlobPartArrayBuffer:
      case kBlobPartArrayBufferView:
        if (part.bytes != nullptr) data->AppendBytes(part.bytes, part.length);
        break;
      case kBlobPartBlob:
        if (part.blob != nullptr) part.blob->AppendTo(data);
        break;
      case kBlobPartString:
        data->AppendText(part.text, native);
        break;
    }
  }
}

Blob* Blob::CreateFromBytes(const void* bytes, size_t length, const std::string& content_type) {
  BlobData data(content_type);
  data.AppendBytes(bytes, length);
  return MakeGarbageCollected<Blob>(BlobDataHandle::Create(std::move(data)));
}

Blob::Blob(base::RefPtr<BlobDataHandle> data) : data_(std::move(data)) {}

Blob::~Blob() = default;

RefString Blob::type() const { return Latin1Text(data_->content_type()); }

Blob* Blob::Slice(int64_t start, int64_t end, const RefString& content_type,
                  BindingErrorState* errors) {
  if (closed_) {
    errors->ThrowDomException(kInvalidStateErrorCode, kClosedMessage);
    return nullptr;
  }
  // Relative indexes count from the end, then the range is clamped into [0, size].
  int64_t size = this->size();
  // For size 10: start -3, end 10 gives bytes 7 to 10; start 8, end 2 gives an empty range at 8;
  // start -20 becomes -10 and then 0. Afterwards 0 <= start <= end <= size holds, which the
  // unsigned casts below need.
  if (start < 0) start += size;
  if (end < 0) end += size;
  if (start < 0) start = 0;
  if (start >= size) {
    start = 0;
    end = 0;
  } else {
    if (end < 0) end = 0;
    if (end < start) end = start;
    if (end > size) end = size;
  }
  // A slice does not inherit the blob's type; a null content_type gives an empty one.
  BlobData data(RefStringToUtf8(NormalizeBlobType(content_type)));
  data.AppendRange(*data_, static_cast<uint64_t>(start), static_cast<uint64_t>(end - start));
  return MakeGarbageCollected<Blob>(BlobDataHandle::Create(std::move(data)));
}

void Blob::Close(ExecutionContext* context, BindingErrorState* errors) {
  if (closed_) {
    errors->ThrowDomException(kInvalidStateErrorCode, kClosedMessage);
    return;
  }
  if (context != nullptr) {
    if (ObjectUrlRegistry* registry = ObjectUrlRegistry::FromIfExists(context)) {
      // Must come before data_ is replaced: the empty handle has a new id, under which no URL was
      // registered.
      registry->RevokeUniqueId(Latin1Text(data_->id()));
    }
  }
  data_ = BlobDataHandle::CreateEmpty(data_->content_type());
  closed_ = true;
}

BlobUrlTable* Blob::UrlTable() const { return &BlobUrlRegistry::Get(); }

void Blob::AppendTo(BlobData* data) const {
  data->AppendRange(*data_, 0, static_cast<uint64_t>(data_->size()));
}

// --- Object URLs ---

RefString CreateObjectUrl(ExecutionContext* context, Blob* blob, BindingErrorState* errors) {
  if (blob->closed()) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              blob->IsFile() ? "The file is closed." : "The blob is closed.");
    return RefString();
  }
  context->CountFeature(kCreateObjectUrlBlobFeature);
  // Registering under the blob's id is what lets Close find and revoke the URL later.
  return ObjectUrlRegistry::From(context)->Register(context, blob, Latin1Text(blob->id()));
}

void RevokeObjectUrl(ExecutionContext* context, const RefString& url) {
  runtime_base::ParsedUrl parsed(RefStringToUtf8(url));
  if (!parsed.is_valid()) return;
  if (ObjectUrlRegistry* registry = ObjectUrlRegistry::FromIfExists(context)) {
    const std::string text = parsed.text();
    RefString url_text;
    MakeRefStringFromUtf8(&url_text, text.data(), text.size());
    registry->RevokeUrl(url_text);
  }
}

// --- BlobUrlRegistry ---

BlobUrlRegistry& BlobUrlRegistry::Get() {
  static BlobUrlRegistry* registry = new BlobUrlRegistry();
  return *registry;
}

void BlobUrlRegistry::RegisterUrl(const std::string& origin, const std::string& url,
                                  base::RefPtr<BlobDataHandle> handle) {
  base::HeldLock held(&lock_);
  // Replaces an earlier entry for the same url. The held reference keeps the content alive after
  // the Blob object is collected, until the entry is erased or replaced.
  entries_[url] = Entry{origin, std::move(handle)};
}

void BlobUrlRegistry::RegisterUrl(const std::string& origin, const std::string& url,
                                  ObjectUrlRegistrable* object) {
  // The cast needs object to be a Blob. The lock is left to the overload called here; taking it in
  // both would lock twice on one thread.
  RegisterUrl(origin, url, static_cast<Blob*>(object)->data_handle());
}

void BlobUrlRegistry::UnregisterUrl(const std::string& url) {
  base::HeldLock held(&lock_);
  entries_.erase(url);
}

base::RefPtr<BlobDataHandle> BlobUrlRegistry::Lookup(const std::string& url, std::string* origin) {
  base::HeldLock held(&lock_);
  auto found = entries_.find(url);
  if (found == entries_.end()) return nullptr;
  if (origin != nullptr) *origin = found->second.origin;
  // Returned as a new reference made under the lock, so the data outlives an UnregisterUrl on
  // another thread. On a miss, origin is left untouched.
  return found->second.handle;
}

}  // namespace engine
