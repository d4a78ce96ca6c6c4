// Module resources, the build time, the debugger wait and native library holders.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "base/files/native_library_holder.h"
#include "base/process/build_time.h"
#include "base/process/debugger_wait.h"
#include "base/process/module_resource.h"
#include "base/text/hash_bytes.h"
#include "win/desktop/module_resources.h"

namespace base {
namespace {

// A made-up handle that serves as a lookup key; registering and finding must use the same value.
win::HINSTANCE TestModule() { return reinterpret_cast<win::HINSTANCE>(0x1000); }

TEST(ModuleResourceTest, FindsRegisteredResourcesOnly) {
  static const char kBytes[] = "licence text";
  // sizeof counts the closing NUL, so the size is 13 for 12 letters. The array is static because
  // the entry outlives this test's scope.
  win::RegisterModuleResource(TestModule(), 101, kDataResourceType, kBytes, sizeof(kBytes));
  const void* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(GetModuleDataResource(TestModule(), 101, &data, &size));
  // The very pointer registered comes back, not a copy of the bytes.
  EXPECT_EQ(data, kBytes);
  EXPECT_EQ(size, sizeof(kBytes));
  // Each of these three lookups changes one part of the key: the id, the type, then the module.
  EXPECT_FALSE(GetModuleDataResource(TestModule(), 102, &data, &size));
  EXPECT_FALSE(GetModuleResource(TestModule(), 101, u"OTHER", &data, &size));
  EXPECT_FALSE(GetModuleDataResource(nullptr, 101, &data, &size));
  // An id beyond 16 bits fails without a lookup (70000 would alias 4464).
  win::RegisterModuleResource(TestModule(), 70000 & 0xFFFF, kDataResourceType, kBytes, 4);
  // Id 4464 is registered by now, so a lookup that cut 70000 to 16 bits would find it and break
  // this check.
  EXPECT_FALSE(GetModuleDataResource(TestModule(), 70000, &data, &size));
}

TEST(BuildTimeTest, ParsesTheCompilerText) {
  WallTime built = GetBuildTime();
  EXPECT_FALSE(built.IsNull());
  // A bound in September 2020, so a misread year that lands near the epoch fails.
  EXPECT_GT(built.ToUnixSeconds(), 1600000000);
  // One day of 86400 seconds plus one second, with no shift for a local time zone.
  EXPECT_EQ(ParseBuildTimeText("Jan  2 1970 00:00:01").ToUnixSeconds(), 86401);
  EXPECT_TRUE(ParseBuildTimeText("Foo  2 1970 00:00:01").IsNull());
  EXPECT_TRUE(ParseBuildTimeText("garbage").IsNull());
}

TEST(DebuggerWaitTest, ZeroSecondsReturnsAtOnce) { EXPECT_FALSE(WaitForDebugger(0, true)); }

TEST(SuperFastHashTest, PublishedValues) {
  // Null data gives 0 whatever the length, and so does a zero length.
  EXPECT_EQ(SuperFastHash(nullptr, 3), 0u);
  EXPECT_EQ(SuperFastHash("abc", 0), 0u);
  EXPECT_NE(SuperFastHash("abc", 3), SuperFastHash("abd", 3));
}

TEST(NativeLibraryHolderTest, LooksUpAndFrees) {
  NativeLibraryHolder empty;
  EXPECT_EQ(empty.GetFunction("malloc"), nullptr);
  NativeLibraryHolder libc(dlopen("libc.so.6", RTLD_NOW));
  ASSERT_TRUE(libc.is_valid());
  EXPECT_NE(libc.GetFunction("malloc"), nullptr);
  EXPECT_EQ(libc.GetFunction("no_such_function_here"), nullptr);
  NativeLibraryHolder moved(std::move(libc));
  // The moved-from holder must be empty, or both holders would free the same library.
  EXPECT_FALSE(libc.is_valid());
  moved.Reset(nullptr);
  EXPECT_FALSE(moved.is_valid());
}

}  // namespace
}  // namespace base
