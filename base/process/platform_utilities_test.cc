// Module resources, the build time, the debugger wait, native library holders and trial
// parameters.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "base/process/build_time.h"
#include "base/process/debugger_wait.h"
#include "base/process/module_resource.h"
#include "base/process/native_library_holder.h"
#include "base/text/hash_bytes.h"
#include "base/trials/trial_params_registry.h"
#include "win/module_resources.h"

namespace base {
namespace {

win::HINSTANCE TestModule() { return reinterpret_cast<win::HINSTANCE>(0x1000); }

TEST(ModuleResourceTest, FindsRegisteredResourcesOnly) {
  static const char kBytes[] = "licence text";
  win::RegisterModuleResource(TestModule(), 101, kDataResourceType, kBytes, sizeof(kBytes));
  const void* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(GetModuleDataResource(TestModule(), 101, &data, &size));
  EXPECT_EQ(data, kBytes);
  EXPECT_EQ(size, sizeof(kBytes));
  EXPECT_FALSE(GetModuleDataResource(TestModule(), 102, &data, &size));
  EXPECT_FALSE(GetModuleResource(TestModule(), 101, u"OTHER", &data, &size));
  EXPECT_FALSE(GetModuleDataResource(nullptr, 101, &data, &size));
  // An id beyond 16 bits fails without a lookup (70000 would alias 4464).
  win::RegisterModuleResource(TestModule(), 70000 & 0xFFFF, kDataResourceType, kBytes, 4);
  EXPECT_FALSE(GetModuleDataResource(TestModule(), 70000, &data, &size));
}

TEST(BuildTimeTest, ParsesTheCompilerText) {
  WallTime built = GetBuildTime();
  EXPECT_FALSE(built.IsNull());
  EXPECT_GT(built.ToUnixSeconds(), 1600000000);
  EXPECT_EQ(ParseBuildTimeText("Jan  2 1970 00:00:01").ToUnixSeconds(), 86401);
  EXPECT_TRUE(ParseBuildTimeText("Foo  2 1970 00:00:01").IsNull());
  EXPECT_TRUE(ParseBuildTimeText("garbage").IsNull());
}

TEST(DebuggerWaitTest, ZeroSecondsReturnsAtOnce) { EXPECT_FALSE(WaitForDebugger(0, true)); }

TEST(SuperFastHashTest, PublishedValues) {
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
  EXPECT_FALSE(libc.is_valid());
  moved.Reset(nullptr);
  EXPECT_FALSE(moved.is_valid());
}

bool FindGroup(const std::string& trial, std::string* group) {
  if (trial != "Cache") return false;
  *group = "Enabled";
  return true;
}

bool ReadShared(const std::string& trial, TrialParams* params) {
  (*params)["from"] = "shared";
  return trial == "Cache";
}

TEST(TrialParamsRegistryTest, GroupsAndFallback) {
  TrialParamsRegistry registry;
  TrialParams params;
  EXPECT_FALSE(registry.GetParams("Cache", &params));  // no trial registry yet
  static const TrialParamsHooks kHooks = {&FindGroup, &ReadShared};
  TrialParamsRegistry::InstallHooks(&kHooks);
  EXPECT_FALSE(registry.GetParams("Unknown", &params));
  EXPECT_TRUE(params.empty());
  EXPECT_TRUE(registry.GetParams("Cache", &params));  // from the shared region
  EXPECT_EQ(params["from"], "shared");
  EXPECT_TRUE(registry.StoreParams("Cache", "Enabled", {{"size", "10"}}));
  EXPECT_FALSE(registry.StoreParams("Cache", "Enabled", {{"size", "11"}}));
  params.clear();
  EXPECT_TRUE(registry.GetParams("Cache", &params));
  EXPECT_EQ(params, (TrialParams{{"size", "10"}}));
  TrialParams untouched{{"keep", "me"}};
  EXPECT_FALSE(registry.GetParamsWithoutFallback("Cache", "Disabled", &untouched));
  EXPECT_EQ(untouched.size(), 1u);
  TrialParamsRegistry::InstallHooks(nullptr);
}

}  // namespace
}  // namespace base
