/*
 * Passes ownership of a library handle from one holder to another and closes the old handle when a
 * different one takes its place.
 */
#include "base/files/native_library_holder.h"

#include <dlfcn.h>

namespace base {

NativeLibraryHolder& NativeLibraryHolder::operator=(NativeLibraryHolder&& other) noexcept {
  if (this != &other) {
    Reset(other.library_);
    other.library_ = nullptr;
  }
  return *this;
}

void* NativeLibraryHolder::GetFunction(const char* name) const {
  return library_ == nullptr ? nullptr : dlsym(library_, name);
}

void NativeLibraryHolder::Reset(NativeLibrary library) {
  // Resetting to the handle already held must leave it open, since the holder keeps it.
  if (library_ != nullptr && library_ != library) dlclose(library_);
  library_ = library;
}

}  // namespace base
