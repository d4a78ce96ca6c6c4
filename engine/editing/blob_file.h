// File and TransferFileList: the file blobs that clipboard and drag data hand to scripts, as far as
// data transfer makes and reads them: a file by path (with an optional display name), a file-system
// file (by URL, with a size), or a file made from bytes (a name, a type and the bytes), each with
// a modification time.
//
//   auto* file = engine::MakeGarbageCollected<engine::File>(engine::File::FromPath(u"/tmp/a.txt"));
//   file->HasBackingPath();       // true: a drag can carry it by path
//
// Stand-in: the blob store's File and FileList (blob handles, their script interfaces, reading
// and slicing) replace these; the fields kept here keep their meaning there. Objects live on the
// collected heap of their thread.

#ifndef ENGINE_EDITING_BLOB_FILE_H_
#define ENGINE_EDITING_BLOB_FILE_H_

#include <stdint.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class File {
 public:
  // What a file's data stands on.
  enum class Backing { kPath, kFileSystem, kBytes };

  struct Fields {
    Backing backing = Backing::kPath;
    std::u16string path;                       // kPath
    std::u16string name;                       // the display name, or the bytes' file name
    std::string file_system_url;               // kFileSystem
    std::shared_ptr<const std::string> bytes;  // kBytes
    std::string type;
    uint64_t size = 0;
    // Milliseconds since the Unix epoch; not a number when unknown.
    double last_modified = std::numeric_limits<double>::quiet_NaN();
    bool user_visible = true;
  };

  // A file by path; the name is the display name when one is given, else the path's last part.
  static Fields FromPath(const std::u16string& path, const std::u16string& display_name = u"");

  explicit File(Fields fields) : fields_(std::move(fields)) {}

  const Fields& fields() const { return fields_; }
  // The name scripts see.
  const std::u16string& name() const { return fields_.name; }
  bool HasBackingPath() const { return fields_.backing == Backing::kPath; }
  bool IsFileSystemFile() const { return fields_.backing == Backing::kFileSystem; }
  // Every blob made here is a file (the blob store's other blobs are not made here).
  bool IsFile() const { return true; }
  void Trace(GcTracer*) const {}

 private:
  Fields fields_;
};

class TransferFileList {
 public:
  void Append(File* file) { files_.push_back(file); }
  uint32_t length() const { return static_cast<uint32_t>(files_.size()); }
  File* item(uint32_t index) const { return index < files_.size() ? files_[index] : nullptr; }
  void Trace(GcTracer* tracer) const {
    for (File* file : files_) tracer->TraceMember(file);
  }

 private:
  std::vector<File*> files_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_BLOB_FILE_H_
