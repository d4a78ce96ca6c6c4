// Libraries of the system that the process loads by name at their first use, with the table of
// functions the code calls through, so that a process which never needs one (the script-runtime
// mode never draws or makes a request) never maps it, nor the libraries it needs in turn.
//
//   base::NativeLibrary library = base::LoadSystemLibrary("libcodec.so.1");
//   decltype(&::codec_open) open = nullptr;
//   if (library == nullptr || !base::ResolveLibraryFunction(library, "codec_open", &open)) {
//     return nullptr;  // the reason was logged
//   }
//
// A library loaded this way stays loaded for the process's life; whoever keeps the table loads
// it once (a function-local static) and hands the same table to every thread. A library the
// process cannot go on without ends it through ExitForMissingSystemLibrary: a message on
// standard error and exit status 127, as the system's loader does for a library missing when a
// program starts, never a crash.

#ifndef BASE_FILES_SYSTEM_LIBRARY_H_
#define BASE_FILES_SYSTEM_LIBRARY_H_

#include <type_traits>

#include "base/files/native_library.h"

namespace base {

namespace internal {
void ReportMissingLibraryFunction(const char* name);
}  // namespace internal

// The library of that file name (its run-time name, such as "libcodec.so.1"), found through the
// system's search and bound at once, its symbols kept to itself; null when it cannot be loaded,
// with the loader's reason logged.
NativeLibrary LoadSystemLibrary(const char* file_name);

// Makes LoadSystemLibrary answer null for `file_name` (a literal or a text that outlives every
// load; null ends it), as for a library the system lacks, so a test can show what the process
// does without one. Tables are loaded once per process: call it in a test's own child process
// before the library's first use.
void RefuseSystemLibraryForTesting(const char* file_name);

// Stores the library's function `name` in *function and gives true, or gives false with the
// missing name logged.
template <typename Function>
[[nodiscard]] bool ResolveLibraryFunction(NativeLibrary library, const char* name,
                                          Function* function) {
  void* address = GetNativeLibraryFunction(library, name);
  if (address == nullptr) {
    internal::ReportMissingLibraryFunction(name);
    return false;
  }
  *function = reinterpret_cast<Function>(address);
  return true;
}

// Loads the library and lets `resolve` fill `*table` through ResolveLibraryFunction; gives
// `table` when it found every function, else null (the reasons were logged).
//
//   const CodecFunctions* LoadCodec() {
//     static CodecFunctions table;
//     return base::LoadSystemLibraryTable("libcodec.so.1", &table,
//                                         [](base::NativeLibrary library, CodecFunctions* t) {
//       return base::ResolveLibraryFunction(library, "codec_open", &t->open);
//     });
//   }
template <typename Table>
Table* LoadSystemLibraryTable(const char* file_name, Table* table,
                              bool (*resolve)(NativeLibrary library,
                                              std::type_identity_t<Table>* table)) {
  NativeLibrary library = LoadSystemLibrary(file_name);
  if (library == nullptr || !resolve(library, table)) return nullptr;
  return table;
}

// Writes "kiln: <role> (<file_name>) cannot be loaded" to standard error and ends the process
// with exit status 127 at once (no exit handlers run: other threads may still be working).
[[noreturn]] void ExitForMissingSystemLibrary(const char* role, const char* file_name);

}  // namespace base

#endif  // BASE_FILES_SYSTEM_LIBRARY_H_
