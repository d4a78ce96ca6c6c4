// FileBlob: the script-visible File, a Blob with a name that stands for a native file (by path), a
// file of a file system (by URL), or nothing but the blob data it was made from (a script's
// `new File(...)`, or a form data entry turned into a file). It keeps a snapshot of the file's
// size and modification time when its creator knows them and asks the file system when it does
// not.
//
//   FileBlob* chosen = FileBlob::ConstructForPath(path, ContentTypeLookup::kWellKnown,
//                                                 kUserVisible);
//   chosen->Size();            // the size on disk now (unknown snapshot)
//   FileBlob* made = FileBlob::ConstructFromBlobData(name, now_ms, MakeBlobDataHandle(data));
//   Blob* tail = made->Slice(-4, -1, RefString(), &errors);
//
// Also here: FileMetadata (what a creator knows of a file), MakeBlobDataHandle and the blob data
// of a path, a metadata record and a file-system URL. Collected; main thread only (the blob data
// handles it shares have atomic counts: the blob registry reads them on other threads).

#ifndef ENGINE_HTML_FILEAPI_FILE_BLOB_H_
#define ENGINE_HTML_FILEAPI_FILE_BLOB_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/blob_file.h"

namespace engine {

// What a creator knows of a file: its modification time (milliseconds since the epoch, not a
// number when unknown), its length (kUnknownLength when unknown) and its native path.
struct FileMetadata {
  static constexpr int64_t kUnknownLength = -1;
  double modification_time = __builtin_nan("");
  int64_t length = kUnknownLength;
  RefString path;
};

// Which extension table turns a file name's extension into a content type: the well-known
// types only, or those with the types the platform adds.
enum class ContentTypeLookup : int32_t { kWellKnown = 0, kWithPlatformTypes = 1 };

// The members of the File constructor's property bag (null texts and absent time when missing).
struct FilePropertyBag {
  RefString type;
  RefString endings;
  bool has_last_modified = false;
  int64_t last_modified = 0;
};

// A handle registering `data` (consumed) with `size` as its size. A handle that cannot be made
// ends the process: a null handle is never handed out.
base::RefPtr<BlobDataHandle> MakeBlobDataHandle(BlobData data, int64_t size);

// Blob data for the whole file at `path`, its type from the path's extension. The file's length
// is read once here; a file that cannot be read gives data of length 0.
BlobData BlobDataForPath(const RefString& path, ContentTypeLookup lookup);
// Blob data for the file a metadata record names (its path), with its length and time when the
// record knows them, its type from `name`'s extension.
BlobData BlobDataForMetadata(const RefString& name, const FileMetadata& metadata);
// The same for a file of a file system, its type from the URL's last path component.
BlobData BlobDataForFileSystemUrl(const std::string& url, const FileMetadata& metadata);

class FileBlob final : public Blob {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static constexpr char kFileClosedMessage[] = "The file is closed.";

  // A native file: backing file, the path's last part as its name, no snapshot.
  static FileBlob* ConstructForPath(const RefString& path, ContentTypeLookup lookup,
                                    int32_t user_visibility);
  // The same under `name`, the content type from the name's extension.
  static FileBlob* ConstructForPathWithName(const RefString& path, const RefString& name,
                                            ContentTypeLookup lookup, int32_t user_visibility);
  // A script-made file: no backing file, kept out of what the user is shown (kUserInvisible),
  // the handle's size and `modification_time` (ms) as its snapshot.
  static FileBlob* ConstructFromBlobData(const RefString& name, double modification_time,
                                         base::RefPtr<BlobDataHandle> handle);
  // A native file at the metadata's path, the metadata as its snapshot.
  static FileBlob* ConstructFromMetadata(const RefString& name, const FileMetadata& metadata,
                                         int32_t user_visibility);
  // A file of a file system: the URL's last path component as its name.
  static FileBlob* ConstructForFileSystemUrl(const std::string& url, const FileMetadata& metadata,
                                             int32_t user_visibility);
  // Shares `other`'s blob data and copies every member.
  static FileBlob* ConstructCopy(const FileBlob& other);

  // The script constructor: `parts` as Blob::Create reads them, the bag's type normalised,
  // lastModified or the current time.
  static FileBlob* Create(ExecutionContext* context, const std::vector<BlobPart>& parts,
                          const RefString& name, const FilePropertyBag& options);

  explicit FileBlob(base::RefPtr<BlobDataHandle> handle);
  ~FileBlob() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The snapshot time when known, else the file's time on disk, else the current time (ms).
  double LastModifiedMs() const;
  // LastModifiedMs rounded down (the current time when that is not finite).
  int64_t LastModified() const;
  double LastModifiedDate() const;
  // The snapshot size when known, else the size on disk for a backed file, else 0.
  int64_t Size() const;
  int64_t size() const override { return Size(); }
  bool IsFile() const override { return true; }
  bool HasSameSource(const FileBlob& other) const;

  Blob* Slice(int64_t start, int64_t end, const RefString& content_type,
              BindingErrorState* errors) override;
  void Close(ExecutionContext* context, BindingErrorState* errors) override;
  void AppendTo(BlobData* data) const override;

  bool has_backing_file() const { return has_backing_file_; }
  // kUserVisible or kUserInvisible (blob_file.h).
  int32_t user_visibility() const { return user_visibility_; }
  const RefString& path() const { return path_; }
  const RefString& name() const { return name_; }
  void set_name(const RefString& name) { name_ = name; }
  const std::string& file_system_url() const { return file_system_url_; }
  int64_t snapshot_size() const { return snapshot_size_; }
  double snapshot_modification_time() const { return snapshot_modification_time_; }
  // In directory uploads, the path under the chosen directory's parent; null otherwise.
  const RefString& relative_path() const { return relative_path_; }
  void set_relative_path(const RefString& relative_path) { relative_path_ = relative_path; }

  // The size and time (ms) to use: the snapshot when its size is known, else the file on disk
  // (0 and not a number when it cannot be read, or the file has no path).
  void CaptureSnapshot(int64_t* size, double* modification_time) const;

 private:
  bool has_backing_file_ = false;
  int32_t user_visibility_ = 0;
  RefString path_;
  RefString name_;
  std::string file_system_url_;
  int64_t snapshot_size_ = -1;
  double snapshot_modification_time_ = __builtin_nan("");
  RefString relative_path_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_FILE_BLOB_H_
