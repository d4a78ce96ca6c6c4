// A directory owned for a while and deleted, with everything in it, when its owner goes.
//
//   base::TemporaryDirectory scratch;
//   if (!scratch.CreateUnique()) return false;
//   WriteWholeFile(scratch.path().AddAsciiComponent("out.txt"), ...);
//   // leaving the scope deletes the directory tree
//
// One thread at a time. A directory that cannot be deleted stays on disk (and its path is kept
// until the owner goes).

#ifndef BASE_FILES_TEMPORARY_DIRECTORY_H_
#define BASE_FILES_TEMPORARY_DIRECTORY_H_

#include "base/path/file_path.h"

namespace base {

class TemporaryDirectory {
 public:
  TemporaryDirectory() = default;
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  // A new directory in the system's temporary directory; false when a path is owned already or
  // the directory cannot be made.
  bool CreateUnique();
  // Owns `path`, making it (and its parents) when it is not an existing directory; false when a
  // path is owned already or it cannot be made.
  bool Set(const FilePath& path);
  // Gives the owned path up (it is no longer deleted).
  FilePath Take();

  const FilePath& path() const { return path_; }
  bool IsValid() const { return !path_.empty(); }

 private:
  FilePath path_;
};

}  // namespace base

#endif  // BASE_FILES_TEMPORARY_DIRECTORY_H_
