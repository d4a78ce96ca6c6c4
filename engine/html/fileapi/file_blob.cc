/*
 * Builds File objects and answers questions about them. Creation runs in steps: a free function
 * turns a path, a metadata record or a URL into BlobData, MakeBlobDataHandle wraps that in a
 * handle, and a Construct function fills the private members of the new object. Afterwards two
 * members steer the reads: snapshot_size_ at 0 or more means the stored size is used instead of
 * the disk's, and has_backing_file_ decides whether Slice and AppendTo work from the path or hand
 * over to Blob. Close resets both, so later reads fall through to their last answers. Times are
 * milliseconds here and become seconds as they enter BlobData.
 */
#include "engine/html/fileapi/file_blob.h"

#include <cmath>
#include <new>
#include <string_view>

#include "base/check/check.h"
#include "base/files/file.h"
#include "base/files/file_system_queries.h"
#include "base/path/file_path.h"
#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/text/text_codec.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

std::u16string Utf16Of(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units += text[i];
  return units;
}

RefString TextOf(const std::u16string& units) {
  return RefString::Adopt(runtime_base::MakeStringRecordFromUtf16(units.data(), units.size()));
}

RefString TextOfUtf8(const std::string& bytes) {
  RefString text;
  MakeRefStringFromUtf8(&text, bytes.data(), bytes.size());
  return text;
}

double NowMs() { return base::WallTime::Now().ToScriptTime(); }

// Not-a-number passes through the division, so an unknown time stays unknown; 1500 ms gives 1.5.
double MsToSeconds(double ms) { return ms / 1000.0; }

// The size and time (ms) of the file at `path`; false when the file system cannot tell.
bool QueryFile(const RefString& path, int64_t* size, double* modification_time) {
  // Files without a path end here, before the file system is asked. The outputs are written on
  // success only, so a caller has to preset them or fill them in after a false.
  if (path.IsEmpty()) return false;
  base::FileStatus status;
  if (!base::QueryPathStatus(base::FilePath::FromUtf16(Utf16Of(path)), &status)) return false;
  *size = status.size;
  *modification_time =
      status.last_modified.IsNull() ? __builtin_nan("") : status.last_modified.ToScriptTime();
  return true;
}

// The content type of a name's extension (the text after its last '.'), or "" for none.
std::string ContentTypeOfName(std::string_view name, ContentTypeLookup lookup) {
  // Only the last dot counts: "a.tar.gz" looks up "gz", and a name without a dot has no type.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  std::string type;
  // Note: both lookups read the one table the loader serves local files with; the platform
  // adds no types of its own here.
  switch (lookup) {
    case ContentTypeLookup::kWellKnown:
    case ContentTypeLookup::kWithPlatformTypes:
      if (!runtime_base::GetMimeTypeFromExtension(name.substr(dot + 1), &type)) type.clear();
      break;
  }
  return type;
}

// The last component of a URL's path, or "" when it has none.
std::string LastUrlPathComponent(const std::string& url) {
  runtime_base::ParsedUrl parsed(url);
  const std::string& path = parsed.is_valid() ? parsed.path() : url;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::u16string BaseName(const RefString& path) {
  return base::FilePath::FromUtf16(Utf16Of(path)).LastComponent().Text();
}

FileBlob* NewFileBlob(BlobData data, int64_t size) {
  return MakeGarbageCollected<FileBlob>(MakeBlobDataHandle(std::move(data), size));
}

}  // namespace

// --- Blob data ---

base::RefPtr<BlobDataHandle> MakeBlobDataHandle(BlobData data, int64_t size) {
  // A negative size claims nothing and skips the comparison; callers whose data takes its length
  // from a file or a record pass -1. The check has to come before Create, which takes the data
  // away.
  KILN_CHECK(size < 0 || static_cast<uint64_t>(size) == data.length(),
             "blob data handle size differs from its data");
  base::RefPtr<BlobDataHandle> handle = BlobDataHandle::Create(std::move(data));
  // Callers rely on a handle: a blob without one would crash on its first read.
  KILN_CHECK(handle != nullptr, "out of memory making a blob data handle");
  return handle;
}

BlobData BlobDataForPath(const RefString& path, ContentTypeLookup lookup) {
  BlobData data(ContentTypeOfName(RefStringToUtf8(path), lookup));
  int64_t size = 0;
  double time = __builtin_nan("");
  // A missing file and an empty one end alike: no file item, length 0, the content type still set.
  // The length is fixed in the data now, while a FileBlob without a snapshot asks the disk again
  // in Size(), so the two can differ once the file changes.
  if (QueryFile(path, &size, &time) && size > 0) {
    data.AppendFile(RefStringToUtf8(path), 0, static_cast<uint64_t>(size), MsToSeconds(time));
  }
  return data;
}

BlobData BlobDataForMetadata(const RefString& name, const FileMetadata& metadata) {
  // With no recorded length the size and time come from the disk. The type taken from the path is
  // then replaced by the name's: a path ending in ".tmp" under the name "n.html" gets the type for
  // "html".
  if (metadata.length == FileMetadata::kUnknownLength) {
    BlobData data = BlobDataForPath(metadata.path, ContentTypeLookup::kWithPlatformTypes);
    data.set_content_type(
        ContentTypeOfName(RefStringToUtf8(name), ContentTypeLookup::kWithPlatformTypes));
    return data;
  }
  BlobData data(ContentTypeOfName(RefStringToUtf8(name), ContentTypeLookup::kWithPlatformTypes));
  if (metadata.length > 0) {
    data.AppendFile(RefStringToUtf8(metadata.path), 0, static_cast<uint64_t>(metadata.length),
                    MsToSeconds(metadata.modification_time));
  }
  return data;
}

BlobData BlobDataForFileSystemUrl(const std::string& url, const FileMetadata& metadata) {
  BlobData data(
      ContentTypeOfName(LastUrlPathComponent(url), ContentTypeLookup::kWithPlatformTypes));
  // No disk lookup happens here for an unknown length: -1 and 0 both leave the data without an
  // item.
  if (metadata.length > 0) {
    data.AppendFileSystemFile(url, 0, static_cast<uint64_t>(metadata.length),
                              MsToSeconds(metadata.modification_time));
  }
  return data;
}

// --- Construction ---

FileBlob::FileBlob(base::RefPtr<BlobDataHandle> handle) : Blob(std::move(handle)) {}

FileBlob::~FileBlob() = default;

// snapshot_size_ keeps its default of -1, which is what makes Size() and LastModifiedMs() ask the
// disk on every call.
FileBlob* FileBlob::ConstructForPath(const RefString& path, ContentTypeLookup lookup,
                                     int32_t user_visibility) {
  FileBlob* file = NewFileBlob(BlobDataForPath(path, lookup), -1);
  file->has_backing_file_ = true;
  file->user_visibility_ = user_visibility;
  file->path_ = path;
  file->name_ = TextOf(BaseName(path));
  return file;
}

FileBlob* FileBlob::ConstructForPathWithName(const RefString& path, const RefString& name,
                                             ContentTypeLookup lookup, int32_t user_visibility) {
  BlobData data = BlobDataForPath(path, lookup);
  // BlobDataForPath took the type from the path, so it is overwritten here; the path still
  // supplies the bytes.
  data.set_content_type(ContentTypeOfName(RefStringToUtf8(name), lookup));
  FileBlob* file = NewFileBlob(std::move(data), -1);
  file->has_backing_file_ = true;
  file->user_visibility_ = user_visibility;
  file->path_ = path;
  file->name_ = name;
  return file;
}

FileBlob* FileBlob::ConstructFromBlobData(const RefString& name, double modification_time,
                                          base::RefPtr<BlobDataHandle> handle) {
  KILN_CHECK(handle != nullptr, "a file needs blob data");
  // The size must be read before the handle is moved into the new object, which leaves this
  // pointer empty.
  int64_t size = handle->size();
  auto* file = MakeGarbageCollected<FileBlob>(std::move(handle));
  file->user_visibility_ = kUserInvisible;
  file->name_ = name;
  file->snapshot_size_ = size;
  file->snapshot_modification_time_ = modification_time;
  return file;
}

FileBlob* FileBlob::ConstructFromMetadata(const RefString& name, const FileMetadata& metadata,
                                          int32_t user_visibility) {
  FileBlob* file = NewFileBlob(BlobDataForMetadata(name, metadata), -1);
  file->has_backing_file_ = true;
  file->user_visibility_ = user_visibility;
  file->path_ = metadata.path;
  file->name_ = name;
  // kUnknownLength and the "no snapshot" mark are both -1, so a record without a length makes a
  // file that reads the disk. Its modification time is then ignored as well, because
  // LastModifiedMs tests the size first.
  file->snapshot_size_ = metadata.length;
  file->snapshot_modification_time_ = metadata.modification_time;
  return file;
}

FileBlob* FileBlob::ConstructForFileSystemUrl(const std::string& url, const FileMetadata& metadata,
                                              int32_t user_visibility) {
  // has_backing_file_ stays false, so Slice and AppendTo go to Blob, which works from the URL item
  // in the data. With an unknown length Size() gives 0 and the time is the current one.
  FileBlob* file = NewFileBlob(BlobDataForFileSystemUrl(url, metadata), -1);
  file->user_visibility_ = user_visibility;
  file->name_ = TextOfUtf8(LastUrlPathComponent(url));
  file->file_system_url_ = url;
  file->snapshot_size_ = metadata.length;
  file->snapshot_modification_time_ = metadata.modification_time;
  return file;
}

FileBlob* FileBlob::ConstructCopy(const FileBlob& other) {
  // Sharing the handle, not just equal bytes, is what lets HasSameSource match a script-made file
  // with its copy by id().
  auto* file = MakeGarbageCollected<FileBlob>(other.data_handle());
  file->has_backing_file_ = other.has_backing_file_;
  file->user_visibility_ = other.user_visibility_;
  file->path_ = other.path_;
  file->name_ = other.name_;
  file->file_system_url_ = other.file_system_url_;
  file->snapshot_size_ = other.snapshot_size_;
  file->snapshot_modification_time_ = other.snapshot_modification_time_;
  file->relative_path_ = other.relative_path_;
  return file;
}

FileBlob* FileBlob::Create(ExecutionContext* context, const std::vector<BlobPart>& parts,
                           const RefString& name, const FilePropertyBag& options) {
  // The flag, not the value, tells whether a time was given, so 0 and negative times such as -42
  // are kept.
  double modification_time =
      options.has_last_modified ? static_cast<double>(options.last_modified) : NowMs();
  // Only the exact keyword converts line endings.
  bool native = !options.endings.IsNull() && options.endings.EqualsCString("native");
  // The context may be null; the use is then not counted and the file is still made.
  if (native && context != nullptr) context->CountFeature(kBlobNativeLineEndingsFeature);
  BlobData data(RefStringToUtf8(NormalizeBlobType(options.type)));
  AppendBlobParts(&data, parts, native);
  // Kept in a local because the next call also moves `data`, and the order in which arguments are
  // evaluated is not fixed.
  int64_t size = static_cast<int64_t>(data.length());
  return ConstructFromBlobData(name, modification_time, MakeBlobDataHandle(std::move(data), size));
}

// --- Reading ---

double FileBlob::LastModifiedMs() const {
  // Both parts must hold: a known size with a time that is not finite still goes on to the disk,
  // and then to the clock. In that last case two calls can give different times.
  if (snapshot_size_ >= 0 && std::isfinite(snapshot_modification_time_)) {
    return snapshot_modification_time_;
  }
  int64_t size = 0;
  double time = __builtin_nan("");
  if (has_backing_file_ && QueryFile(path_, &size, &time) && std::isfinite(time)) return time;
  return NowMs();
}

int64_t FileBlob::LastModified() const {
  double ms = LastModifiedMs();
  if (!std::isfinite(ms)) ms = NowMs();
  // floor, unlike a bare cast, also rounds negative times down: 1000.75 gives 1000 and -0.5 gives
  // -1.
  return static_cast<int64_t>(std::floor(ms));
}

double FileBlob::LastModifiedDate() const {
  double ms = LastModifiedMs();
  return std::isfinite(ms) ? ms : NowMs();
}

int64_t FileBlob::Size() const {
  if (snapshot_size_ >= 0) return snapshot_size_;
  int64_t size = 0;
  double time = 0;
  if (has_backing_file_ && QueryFile(path_, &size, &time)) return size;
  return 0;
}

// Compares by the strongest identity both files have: path, then URL, then blob data id. Files of
// different kinds never match, even with equal bytes, and two files made separately from the same
// text differ.
bool FileBlob::HasSameSource(const FileBlob& other) const {
  if (has_backing_file_ != other.has_backing_file_) return false;
  if (has_backing_file_) return path_ == other.path_;
  if (file_system_url_.empty() != other.file_system_url_.empty()) return false;
  if (!file_system_url_.empty()) return file_system_url_ == other.file_system_url_;
  return id() == other.id();
}

void FileBlob::CaptureSnapshot(int64_t* size, double* modification_time) const {
  if (snapshot_size_ >= 0) {
    *size = snapshot_size_;
    *modification_time = snapshot_modification_time_;
    return;
  }
  // QueryFile leaves the outputs alone when it fails, so both are set here; callers may pass them
  // uninitialised.
  if (!QueryFile(path_, size, modification_time)) {
    *size = 0;
    *modification_time = __builtin_nan("");
  }
}

// --- Changing ---

Blob* FileBlob::Slice(int64_t start, int64_t end, const RefString& content_type,
                      BindingErrorState* errors) {
  // Must come before the backing-file test: Close clears that flag, and a closed file would
  // otherwise be passed on to Blob::Slice.
  if (closed()) {
    errors->ThrowDomException(kInvalidStateErrorCode, kFileClosedMessage);
    return nullptr;
  }
  if (!has_backing_file_) return Blob::Slice(start, end, content_type, errors);
  int64_t size = 0;
  double time = 0;
  // Size and time are captured together, so the range and the time stored with it come from the
  // same reading.
  CaptureSnapshot(&size, &time);
  // Relative indexes count from the end, then the range is clamped into [0, size].
  if (start < 0) start += size;
  if (start < 0) start = 0;
  int64_t length = 0;
  // A start at or past the end gives an empty slice at offset 0. For size 10, (-4, -1) becomes 6
  // to 9, length 3; (12, 20) lands here; (5, 2) has its end before its start and gets length 0.
  if (start >= size) {
    start = 0;
  } else {
    if (end < 0) end += size;
    if (end < 0) end = 0;
    if (end > size) end = size;
    length = end >= start ? end - start : 0;
  }
  BlobData data(RefStringToUtf8(NormalizeBlobType(content_type)));
  if (!file_system_url_.empty()) {
    data.AppendFileSystemFile(file_system_url_, static_cast<uint64_t>(start),
                              static_cast<uint64_t>(length), MsToSeconds(time));
  } else {
    data.AppendFile(RefStringToUtf8(path_), static_cast<uint64_t>(start),
                    static_cast<uint64_t>(length), MsToSeconds(time));
  }
  // The result is a plain Blob without name or path. `length` is passed on so that
  // MakeBlobDataHandle checks it against the item just added.
  return MakeGarbageCollected<Blob>(MakeBlobDataHandle(std::move(data), length));
}

void FileBlob::Close(ExecutionContext* context, BindingErrorState* errors) {
  if (closed()) {
    errors->ThrowDomException(kInvalidStateErrorCode, kFileClosedMessage);
    return;
  }
  // The file identity goes first; the blob part then drops its bytes.
  has_backing_file_ = false;
  // Resetting the snapshot to -1 along with the backing flag makes Size() return 0. The name and
  // the visibility are kept.
  path_ = RefString();
  file_system_url_.clear();
  snapshot_size_ = -1;
  relative_path_ = RefString();
  Blob::Close(context, errors);
}

void FileBlob::AppendTo(BlobData* data) const {
  if (!has_backing_file_) {
    Blob::AppendTo(data);
    return;
  }
  int64_t size = 0;
  double time = 0;
  CaptureSnapshot(&size, &time);
  // An empty or unreadable file adds no item, so the data being built stays as it was.
  if (size <= 0) return;
  if (!file_system_url_.empty()) {
    data->AppendFileSystemFile(file_system_url_, 0, static_cast<uint64_t>(size), MsToSeconds(time));
  } else {
    data->AppendFile(RefStringToUtf8(path_), 0, static_cast<uint64_t>(size), MsToSeconds(time));
  }
}

}  // namespace engine
