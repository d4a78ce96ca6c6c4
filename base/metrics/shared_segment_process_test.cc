// Segments shared with a child process: the parent hands a section descriptor to a forked and
// exec'd copy of this test program, which runs one child test (selected by its filter, with the
// descriptor's number in the environment) and reports through its exit code.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/check/test/child_process_tests.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/memory_section.h"
#include "base/metrics/persistent_histogram_allocator.h"
#include "base/metrics/section_record_allocator.h"
#include "base/metrics/sparse_histogram.h"

namespace base {
namespace {

constexpr char kSegmentEnv[] = "KILN_TEST_SEGMENT";
constexpr int kChildPassed = 33;
constexpr uint32_t kNoteType = 0x4E4F5445;
constexpr size_t kSegmentSize = 1 << 16;
constexpr char kHistogramName[] = "Test.Shared.Exponential";
constexpr char kSparseName[] = "Test.Shared.Sparse";

// Runs `child_test` in a new process that inherits `handle`; gives its exit code.
int RunChild(const char* child_test, const SectionHandle& handle) {
  std::string filter = std::string("--gtest_filter=") + child_test;
  std::string env = std::to_string(handle.handle);
  pid_t pid = fork();
  if (pid == 0) {
    setenv(kSegmentEnv, env.c_str(), 1);
    char* argv[] = {const_cast<char*>("base_unittests"), filter.data(), nullptr};
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child side: the inherited descriptor, or none when this is not a child run.
int InheritedHandle() {
  const char* value = getenv(kSegmentEnv);
  return value ? std::atoi(value) : -1;
}

TEST(SharedSegmentTest, ChildReadsTheParentsRecords) {
  auto section = std::make_unique<MemorySection>();
  ASSERT_TRUE(section->CreateAnonymousMapped(kSegmentSize));
  MemorySection* raw_section = section.get();
  SectionRecordAllocator allocator(std::move(section), 21, "Notes", false);
  for (const char* text : {"first note", "second note"}) {
    RecordAllocator::Reference ref = allocator.Allocate(std::strlen(text) + 1, kNoteType);
    std::strcpy(static_cast<char*>(allocator.PayloadOf(ref, kNoteType, 1)), text);
    allocator.Enqueue(ref);
  }
  SectionHandle for_child;
  ASSERT_TRUE(raw_section->GiveToProcess(getpid() + 1, &for_child, false, kShareReadOnly));
  EXPECT_EQ(RunChild("SharedSegmentChild.ReadsNotesReadOnly", for_child), kChildPassed);
  for_child.Close();
}

KILN_CHILD_PROCESS_TEST(SharedSegmentChild, ReadsNotesReadOnly) {
  int fd = InheritedHandle();
  if (fd < 0) GTEST_SKIP() << "runs only as the child of SharedSegmentTest";
  auto section = std::make_unique<MemorySection>(SectionHandle(fd, getpid()), true);
  ASSERT_TRUE(section->MapView(0, kSegmentSize));
  SectionRecordAllocator allocator(std::move(section), 0, "", /*readonly=*/true);
  ASSERT_FALSE(allocator.HasCorruption());
  EXPECT_EQ(allocator.Name(), "Notes");
  EXPECT_EQ(allocator.Id(), 21u);
  RecordAllocator::Iterator it(&allocator);
  RecordAllocator::Reference first = it.NextOfType(kNoteType);
  RecordAllocator::Reference second = it.NextOfType(kNoteType);
  ASSERT_NE(second, 0u);
  EXPECT_STREQ(static_cast<const char*>(allocator.PayloadOf(first, kNoteType, 1)), "first note");
  EXPECT_STREQ(static_cast<const char*>(allocator.PayloadOf(second, kNoteType, 1)), "second note");
  EXPECT_EQ(it.NextOfType(kNoteType), 0u);
  // The descriptor is read-only: the view cannot be made writable.
  EXPECT_NE(mprotect(const_cast<void*>(allocator.base()), 4096, PROT_READ | PROT_WRITE), 0);
  if (!testing::Test::HasFailure()) _exit(kChildPassed);
}

TEST(SharedSegmentTest, PersistentHistogramsAreImportedByAnotherProcess) {
  auto section = std::make_unique<MemorySection>();
  ASSERT_TRUE(section->CreateAnonymousMapped(kSegmentSize));
  MemorySection* raw_section = section.get();
  PersistentHistogramAllocator histograms(
      std::make_unique<SectionRecordAllocator>(std::move(section), 0, "", false));

  // Made in the segment as a factory would, and made visible to other processes.
  auto ranges = std::make_unique<BucketRanges>(11);
  Histogram::InitializeBucketRanges(1, 1000, ranges.get());
  uint32_t ref = 0;
  std::unique_ptr<HistogramRoot> histogram = histograms.AllocatePersistentHistogram(
      kExponentialHistogram, kHistogramName, 1, 1000, ranges.get(), kReportingFlag, &ref);
  ASSERT_NE(histogram, nullptr);
  EXPECT_TRUE(histogram->flags() & kPersistentFlag);
  histograms.FinalizePersistentHistogram(ref, true);
  histogram->AddCount(5, 3);
  uint32_t sparse_ref = 0;
  std::unique_ptr<HistogramRoot> sparse = histograms.AllocatePersistentHistogram(
      kSparseHistogram, kSparseName, 0, 0, nullptr, 0, &sparse_ref);
  ASSERT_NE(sparse, nullptr);
  histograms.FinalizePersistentHistogram(sparse_ref, true);
  sparse->AddCount(-404, 2);

  SectionHandle for_child;
  ASSERT_TRUE(raw_section->GiveToProcess(getpid() + 1, &for_child, false, kShareReadWrite));
  EXPECT_EQ(RunChild("SharedSegmentChild.ImportsHistograms", for_child), kChildPassed);
  for_child.Close();
  // What the child recorded is in the shared counts.
  EXPECT_EQ(histogram->CopySamples()->GetCount(5), 3);
  EXPECT_EQ(histogram->CopySamples()->GetCount(700), 1);
  EXPECT_EQ(sparse->CopySamples()->GetCount(-404), 2);
  EXPECT_EQ(sparse->CopySamples()->GetCount(12), 4);
}

KILN_CHILD_PROCESS_TEST(SharedSegmentChild, ImportsHistograms) {
  int fd = InheritedHandle();
  if (fd < 0) GTEST_SKIP() << "runs only as the child of SharedSegmentTest";
  HistogramRegistry::Instance();
  GlobalHistogramAllocator::CreateFromSection(
      std::make_unique<MemorySection>(SectionHandle(fd, getpid()), false), kSegmentSize);
  ASSERT_NE(GetGlobalHistogramAllocator(), nullptr);

  // The lookup imports the parent's records: no second record is made.
  HistogramRoot* found = HistogramRegistry::FindHistogram(kHistogramName);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->flags() & kPersistentFlag);
  EXPECT_EQ(found->CopySamples()->GetCount(5), 3);
  Histogram* same = Histogram::GetOrCreate(kHistogramName, 1, 1000, 10, kReportingFlag);
  EXPECT_EQ(same, found);
  same->Add(700);

  HistogramRoot* sparse = SparseHistogram::FactoryGet(kSparseName, 0);
  EXPECT_EQ(sparse->CopySamples()->GetCount(-404), 2);
  sparse->AddCount(12, 4);
  if (!testing::Test::HasFailure()) _exit(kChildPassed);
}

}  // namespace
}  // namespace base
