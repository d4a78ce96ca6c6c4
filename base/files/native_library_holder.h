// NativeLibraryHolder: owns a loaded native library and frees it when it goes.
//
//   base::NativeLibraryHolder library(dlopen("libfoo.so", RTLD_NOW));
//   auto* start = reinterpret_cast<StartFunction>(library.GetFunction("foo_start"));
//
// Move-only; one thread at a time.

#ifndef BASE_FILES_NATIVE_LIBRARY_HOLDER_H_
#define BASE_FILES_NATIVE_LIBRARY_HOLDER_H_

namespace base {

using NativeLibrary = void*;

class NativeLibraryHolder {
 public:
  NativeLibraryHolder() = default;
  explicit NativeLibraryHolder(NativeLibrary library) : library_(library) {}
  NativeLibraryHolder(NativeLibraryHolder&& other) noexcept : library_(other.library_) {
    other.library_ = nullptr;
  }
  NativeLibraryHolder& operator=(NativeLibraryHolder&& other) noexcept;
  NativeLibraryHolder(const NativeLibraryHolder&) = delete;
  NativeLibraryHolder& operator=(const NativeLibraryHolder&) = delete;
  ~NativeLibraryHolder() { Reset(nullptr); }

  // The exported function's address, or null (also without a library).
  void* GetFunction(const char* name) const;
  // Frees the held library, if any, and keeps `library`.
  void Reset(NativeLibrary library);

  NativeLibrary get() const { return library_; }
  bool is_valid() const { return library_ != nullptr; }

 private:
  NativeLibrary library_ = nullptr;
};

}  // namespace base

#endif  // BASE_FILES_NATIVE_LIBRARY_HOLDER_H_
