// File: a blob with a name and a modification time, as data transfer and the clipboard make it:
// a file by path (with an optional display name), a file-system file (by URL, with a size), or a
// file made from bytes (a name, a type and the bytes), whose bytes are the blob's own.
//
//   auto* file = engine::MakeGarbageCollected<engine::File>(engine::File::FromPath(u"/tmp/a.txt"));
//   file->HasBackingPath();       // true: a drag can carry it by path
//   file->IsFile();               // true: the blob operations name it a file
//
// FIXME: a file by path or file-system URL carries no bytes yet (its blob is empty, its size the
// one it was given); reading those files through the blob registry needs the file service.
// Collected; the thread of its heap.

#ifndef ENGINE_HTML_FILEAPI_FILE_H_
#define ENGINE_HTML_FILEAPI_FILE_H_

#include <stdint.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/html/fileapi/blob.h"

namespace engine {

class File : public Blob {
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

  explicit File(Fields fields);

  const Fields& fields() const { return fields_; }
  // The name scripts see.
  const std::u16string& name() const { return fields_.name; }
  bool HasBackingPath() const { return fields_.backing == Backing::kPath; }
  bool IsFileSystemFile() const { return fields_.backing == Backing::kFileSystem; }
  bool IsFile() const override { return true; }
  // The bytes' length for a file made from bytes (0 once closed), else the size it was given.
  int64_t size() const override;

 private:
  Fields fields_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_FILE_H_
