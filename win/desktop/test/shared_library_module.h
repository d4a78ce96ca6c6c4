// For tests: the module of a shared library loaded into the test process, found through the
// dynamic loader's own list (so that functions a sanitizer replaces inside the executable do not
// mislead), with the library's file name.
//
//   std::string file;
//   win::HMODULE library = win::test::SharedLibraryModule(&file);   // e.g. libc

#ifndef WIN_DESKTOP_TEST_SHARED_LIBRARY_MODULE_H_
#define WIN_DESKTOP_TEST_SHARED_LIBRARY_MODULE_H_

#include <string>

#include "win/desktop/modules.h"

namespace win::test {

// The first loaded shared library with a file name, or null when there is none.
HMODULE SharedLibraryModule(std::string* file_name);

}  // namespace win::test

#endif  // WIN_DESKTOP_TEST_SHARED_LIBRARY_MODULE_H_
