#include "base/threads/thread_name_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace base {
namespace {

// A registry of the test's own. Registries live for the process, as the process-wide one does
// (their names are handed out for ever), so each stays reachable from here.
ThreadNameRegistry& NewRegistry() {
  static auto* const registries = new std::vector<ThreadNameRegistry*>;
  registries->push_back(new ThreadNameRegistry);
  return *registries->back();
}

TEST(ThreadNameRegistryTest, NamesAreInternedAndOutliveTheirThreads) {
  ThreadNameRegistry& registry = NewRegistry();
  registry.RegisterThread(0x1000, 11);
  registry.RegisterThread(0x2000, 12);
  EXPECT_STREQ(registry.GetName(11), ThreadNameRegistry::kDefaultName);
  registry.SetName(11, "Worker");
  registry.SetName(12, "Worker");
  EXPECT_STREQ(registry.GetName(11), "Worker");
  // One interned copy for both threads.
  EXPECT_EQ(registry.GetName(11), registry.GetName(12));
  registry.SetName(12, "Renamed");
  EXPECT_STREQ(registry.GetName(11), "Worker");
  EXPECT_STREQ(registry.GetName(12), "Renamed");

  const char* before = registry.GetName(11);
  registry.RemoveName(0x1000, 11);
  EXPECT_STREQ(registry.GetName(11), ThreadNameRegistry::kDefaultName);
  EXPECT_STREQ(before, "Worker");
}

TEST(ThreadNameRegistryTest, UnregisteredThreadIsTheMainThread) {
  ThreadNameRegistry& registry = NewRegistry();
  EXPECT_STREQ(registry.GetName(0), ThreadNameRegistry::kDefaultName);
  EXPECT_STREQ(registry.GetName(77), ThreadNameRegistry::kDefaultName);
  registry.SetName(77, "Main");
  EXPECT_STREQ(registry.GetName(77), "Main");
  EXPECT_STREQ(registry.GetName(78), ThreadNameRegistry::kDefaultName);
}

TEST(ThreadNameRegistryTest, ReusedIdKeepsTheNewThreadsEntry) {
  ThreadNameRegistry& registry = NewRegistry();
  registry.RegisterThread(0x1000, 5);
  registry.SetName(5, "Old");
  // A new thread got id 5 before the old one was removed.
  registry.RegisterThread(0x3000, 5);
  registry.SetName(5, "New");
  registry.RemoveName(0x1000, 5);
  EXPECT_STREQ(registry.GetName(5), "New");
}

TEST(ThreadNameRegistryTest, ProcessRegistryAndSectionTestAreStable) {
  EXPECT_EQ(GetThreadNameRegistry(), GetThreadNameRegistry());
  EXPECT_EQ(ImageHasSectionPair(), ImageHasSectionPair());
}

}  // namespace
}  // namespace base
