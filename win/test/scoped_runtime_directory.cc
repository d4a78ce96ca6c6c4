/*
 * Create saves the variable's former state before replacing it, and the destructor undoes that
 * only if Create succeeded.
 */
#include "win/test/scoped_runtime_directory.h"

#include <stdlib.h>

#include "win/test/scratch_files.h"

namespace win::test {

ScopedRuntimeDirectory::~ScopedRuntimeDirectory() {
  if (!set_) return;
  if (had_previous_) {
    setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  DeleteScratchTree(path_);
}

bool ScopedRuntimeDirectory::Create() {
  if (set_ || !MakeScratchDirectory("kiln-runtime", &path_)) return false;
  const char* previous = getenv("XDG_RUNTIME_DIR");
  had_previous_ = previous != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv; the flag tells unset from
  // empty.
  if (had_previous_) previous_ = previous;
  setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  set_ = true;
  return true;
}

}  // namespace win::test
