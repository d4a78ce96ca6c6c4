#include "base/process/native_library.h"

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "base/process/internal/native_library_internal.h"
#include "base/text/utf_conversion.h"

namespace {

using base::NativeLibrary;
using base::NativeLibraryLoadError;

// The full path of a library that every system has, as the loader found it.
std::string FullPathOf(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::string();
  link_map* map = nullptr;
  std::string path;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
  dlclose(handle);
  return path;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
}

TEST(NativeLibraryTest, LoadsByFullPathAndFindsFunctions) {
  std::string path = FullPathOf("libm.so.6");
  ASSERT_EQ(path.rfind('/', 0), 0u) << path;
  NativeLibraryLoadError error;
  error.code = 12345;
  NativeLibrary library = base::LoadNativeLibrary(base::ConvertUtf8ToWide(path), &error);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(error.code, 12345u);  // untouched by a first load that succeeded
  EXPECT_NE(base::GetNativeLibraryFunction(library, "cos"), nullptr);
  EXPECT_EQ(base::GetNativeLibraryFunction(library, "no_such_function_here"), nullptr);
  base::UnloadNativeLibrary(library);
}

TEST(NativeLibraryTest, MissingLibraryReportsTheSystemError) {
  std::string before = CurrentDirectory();
  NativeLibraryLoadError error;
  EXPECT_EQ(base::LoadNativeLibrary(u"/nonexistent-dir/libnothing.so", &error), nullptr);
  EXPECT_EQ(error.code, static_cast<uint32_t>(ENOENT));
  EXPECT_FALSE(error.message.empty());
  EXPECT_EQ(error.ToString(), "system error " + std::to_string(ENOENT));
  EXPECT_EQ(CurrentDirectory(), before);
  // Without an error record the failure is only the null result.
  EXPECT_EQ(base::LoadNativeLibrary(u"/nonexistent-dir/libnothing.so", nullptr), nullptr);
}

TEST(NativeLibraryTest, BareNameFallsBackToTheOldWayWithoutChangingDirectory) {
  std::string before = CurrentDirectory();
  NativeLibraryLoadError error;
  NativeLibrary library = base::LoadNativeLibrary(u"libm.so.6", &error);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(error.code, static_cast<uint32_t>(EINVAL));  // the restricted search refused it
  EXPECT_EQ(CurrentDirectory(), before);
  base::UnloadNativeLibrary(library);
}

TEST(NativeLibraryTest, WithoutTheRestrictedSearchOnlyTheOldWayRuns) {
  base::internal::g_restricted_search_available = false;
  std::string path = FullPathOf("libm.so.6");
  NativeLibraryLoadError error;
  NativeLibrary library = base::LoadNativeLibrary(base::ConvertUtf8ToWide(path), &error);
  EXPECT_NE(library, nullptr);
  EXPECT_EQ(error.code, 0u);
  base::UnloadNativeLibrary(library);
  EXPECT_EQ(base::LoadNativeLibrary(u"/nonexistent-dir/libnothing.so", &error), nullptr);
  EXPECT_EQ(error.code, static_cast<uint32_t>(ENOENT));
  base::internal::g_restricted_search_available = true;
}

TEST(NativeLibraryTest, LibraryNameGetsTheSuffix) {
  EXPECT_EQ(base::GetNativeLibraryName("codec"), "codec.so");
}

}  // namespace
