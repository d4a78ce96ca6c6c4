// BlobFile and FileList: the File API's File as the form controls make and submit it, and the
// ordered list of them a file control holds. A file is backed by a path on disk (a native file),
// by a file-system URL, or by blob data; it carries its display name, its length and its
// modification time when they are known, and in directory uploads its path relative to the
// chosen directory's parent. A FileList is a script object of its own (the FileList interface,
// form_bindings.cc): a file control keeps one list until its files change, so scripts read the
// same object until then.
//
//   BlobFile* file = BlobFile::CreateForPath(u"/home/u/a.txt", kUserVisible);   // name "a.txt"
//   FileList* list = MakeGarbageCollected<FileList>();
//   list->Append(file);
//   std::vector<std::u16string> shown = list->VisibleFilePaths();
//
// Collected heap; main thread only.

#ifndef ENGINE_HTML_FILEAPI_BLOB_FILE_H_
#define ENGINE_HTML_FILEAPI_BLOB_FILE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

// User-visibility of a file: shown to the page's user (0), or kept out of what it is shown.
inline constexpr int32_t kUserVisible = 0;
inline constexpr int32_t kUserInvisible = 1;

class FileBlob;

class BlobFile {
 public:
  struct Metadata {
    int64_t length = -1;                           // -1: not given
    double modification_time = __builtin_nan("");  // not a number: not given
  };

  // A native file: backing file, the name the last part of the path (both separators count),
  // no file-system URL, no metadata, no relative path.
  static BlobFile* CreateForPath(const std::u16string& path, int32_t user_visibility);
  // The same with a display name in place of the path's last part (an empty one keeps it).
  static BlobFile* CreateForPathWithName(const std::u16string& path, const std::u16string& name,
                                         int32_t user_visibility);
  // A file of the file system a page reached by URL, with its metadata.
  static BlobFile* CreateForFileSystemUrl(const std::u16string& name, const std::string& url,
                                          const Metadata& metadata, int32_t user_visibility);
  // The file of a script File made elsewhere (a cloned value's): its name, path, length, time and
  // relative path, with `script_file` as the File scripts see.
  static BlobFile* CreateForScriptFile(FileBlob* script_file);
  // A copy sharing the source's data, flags, path, name, URL, length and time.
  static BlobFile* Clone(const BlobFile& source);

  void Trace(runtime_base::GcTracer* tracer) const;

  bool has_backing_file() const { return has_backing_file_ != 0; }
  int32_t user_visibility() const { return user_visibility_; }
  const std::u16string& path() const { return path_; }
  const std::u16string& name() const { return name_; }
  const std::string& file_system_url() const { return file_system_url_; }
  int64_t length() const { return length_; }
  double modification_time() const { return modification_time_; }
  const std::u16string& relative_path() const { return relative_path_; }
  void set_relative_path(std::u16string relative_path) {
    relative_path_ = std::move(relative_path);
  }

  // Same backing flag, then the same path (backing file), or both with the same file-system URL,
  // or the same blob.
  bool HasSameSource(const BlobFile& other) const;

  // The File scripts and form data see for this file: made on first use (by path, by file-system
  // URL, or empty for a file of neither) and the same object afterwards.
  FileBlob* ScriptFile();

 private:
  uint8_t has_backing_file_ = 0;
  int32_t user_visibility_ = kUserVisible;
  std::u16string path_;
  std::u16string name_;
  std::string file_system_url_;
  int64_t length_ = -1;
  double modification_time_ = __builtin_nan("");
  std::u16string relative_path_;
  FileBlob* script_file_ = nullptr;
};

class FileList final : public WrappableObject {
 public:
  // FileList: the record is here, so that the cloned-value writers of this folder can name it;
  // the forms folder fills in its interface template at start-up (form_bindings.cc).
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // The same record, for the code that names the interface without a list at hand (the
  // cloned-value readers and writers).
  static const WrapperTypeRecord* WrapperTypeRecordOf() { return &kWrapperTypeRecord; }

  void Trace(runtime_base::GcTracer* tracer) const override {
    for (BlobFile* file : files_) tracer->TraceMember(file);
  }
  void Append(BlobFile* file) { files_.push_back(file); }
  // Empties the list; its buffer goes too when `release_buffer`.
  void Clear(bool release_buffer);
  uint32_t length() const { return static_cast<uint32_t>(files_.size()); }
  BlobFile* item(uint32_t index) const { return index < files_.size() ? files_[index] : nullptr; }
  const std::vector<BlobFile*>& files() const { return files_; }
  // For each user-visible file its path when it has a backing file, else its name.
  std::vector<std::u16string> VisibleFilePaths() const;

 private:
  std::vector<BlobFile*> files_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_BLOB_FILE_H_
