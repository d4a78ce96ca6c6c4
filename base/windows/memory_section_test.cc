/*
 * Tests shared memory sections from creation to handover: size rounding and limits, named and
 * anonymous sections, mapping one view at a time, and giving a handle to this or another process.
 * Where the class hides a detail, the tests look underneath with lseek, fcntl and mmap, as a
 * section's handle is a file descriptor here. Reasons for refusal are read from a process-wide
 * histogram, so those tests compare counts taken before and after a call.
 */
#include "base/metrics/memory_section.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/windows/random_token.h"

namespace base {
namespace {

// The registry exists from the start of this test program, as it does from the start of the
// application: histograms made before it would stay unregistered and could not be looked at.
[[maybe_unused]] HistogramRegistry* const g_registry = HistogramRegistry::Instance();

// The histogram may not exist until an outcome has been recorded; its absence counts as 0, which
// keeps the before and after comparisons valid.
int32_t OutcomeCount(SectionCreateOutcome outcome) {
  HistogramRoot* histogram = HistogramRegistry::FindHistogram("SharedMemory.CreateOutcome");
  return histogram ? histogram->CopySamples()->GetCount(outcome) : 0;
}

// The process id keeps test programs running at the same time from meeting each other's named
// sections.
std::string UniqueName(const char* base) {
  return std::string(base) + "." + std::to_string(getpid());
}

TEST(MemorySectionTest, AnonymousSectionRoundsItsSizeAndMaps) {
  MemorySection section;
  SectionCreateOptions options;
  options.size = 1;
  ASSERT_TRUE(section.Create(options));
  EXPECT_EQ(section.requested_size(), 1u);
  EXPECT_FALSE(section.external_section());
  // Seeking to the end gives the real size of the object behind the handle. The one byte asked for
  // became 65536, while requested_size still reports 1.
  off_t size = lseek(section.handle(), 0, SEEK_END);
  EXPECT_EQ(size, 65536);
  ASSERT_TRUE(section.MapView(0, 65536));
  EXPECT_EQ(section.mapped_size(), 65536u);
  std::memset(section.memory(), 0xAB, 65536);
  // A second view while one is mapped is refused; after unmapping it works again.
  EXPECT_FALSE(section.MapView(0, 4096));
  EXPECT_TRUE(section.UnmapView());
  EXPECT_FALSE(section.UnmapView());
  // The view starts 4096 bytes into the section. The 0xAB written through the earlier view is
  // still there, because the content belongs to the section and not to the mapping.
  ASSERT_TRUE(section.MapView(4096, 4096));
  EXPECT_EQ(static_cast<uint8_t*>(section.memory())[0], 0xAB);
  // Nothing past the section's end is mapped.
  section.UnmapView();
  // The old view is gone by now, so this refusal is due to the size, one byte more than the
  // section has, and not to a view already mapped.
  EXPECT_FALSE(section.MapView(0, 65537));
}

TEST(MemorySectionTest, SizeLimits) {
  int32_t zero_before = OutcomeCount(kSectionSizeZero);
  int32_t large_before = OutcomeCount(kSectionSizeTooLarge);
  MemorySection zero;
  EXPECT_FALSE(zero.Create(SectionCreateOptions{nullptr, false, 0, false}));
  MemorySection too_large;
  // This is 2147418113 bytes, one more than the largest size accepted. The limit, 2147418112, is
  // itself a multiple of 65536, so rounding up does not push it any further.
  EXPECT_FALSE(too_large.Create(SectionCreateOptions{nullptr, false, (1ull << 31) - 65535, false}));
  EXPECT_EQ(too_large.handle(), 0);
  EXPECT_EQ(OutcomeCount(kSectionSizeZero), zero_before + 1);
  EXPECT_EQ(OutcomeCount(kSectionSizeTooLarge), large_before + 1);
  MemorySection largest;
  EXPECT_TRUE(largest.Create(SectionCreateOptions{nullptr, false, (1ull << 31) - 65536, false}));
}

TEST(MemorySectionTest, AnonymousSectionsGetDifferentNames) {
  MemorySection a, b;
  ASSERT_TRUE(a.CreateAnonymousMapped(100));
  ASSERT_TRUE(b.CreateAnonymousMapped(100));
  EXPECT_FALSE(a.name().empty());
  EXPECT_NE(a.name(), b.name());
}

TEST(MemorySectionTest, NamedSectionThatExists) {
  std::string name = UniqueName("kiln-test-section");
  MemorySection first;
  ASSERT_TRUE(first.Create(SectionCreateOptions{name.c_str(), false, 4096, false}));
  // The name is kept as UTF-16; copying it character by character is correct because it is plain
  // ASCII.
  EXPECT_EQ(first.name(), std::u16string(name.begin(), name.end()));

  int32_t exists_before = OutcomeCount(kSectionAlreadyExists);
  MemorySection refused;
  EXPECT_FALSE(refused.Create(SectionCreateOptions{name.c_str(), false, 4096, false}));
  EXPECT_EQ(refused.handle(), 0);
  EXPECT_EQ(OutcomeCount(kSectionAlreadyExists), exists_before + 1);

  MemorySection opened;
  // With the second option set, an existing section is opened instead of refused. The size passed
  // in is not taken over: requested_size stays 0 and the section is marked as external.
  ASSERT_TRUE(opened.Create(SectionCreateOptions{name.c_str(), true, 4096, false}));
  EXPECT_EQ(opened.requested_size(), 0u);
  EXPECT_TRUE(opened.external_section());
  ASSERT_TRUE(first.MapView(0, 4096));
  ASSERT_TRUE(opened.MapView(0, 4096));
  // A byte written through one mapping shows up in the other, which proves that both objects refer
  // to the same memory.
  static_cast<char*>(first.memory())[10] = 'q';
  EXPECT_EQ(static_cast<char*>(opened.memory())[10], 'q');
}

TEST(MemorySectionTest, GivingToThisProcessWithCloseSelf) {
  MemorySection section;
  ASSERT_TRUE(section.CreateAnonymousMapped(4096));
  int former = section.handle();
  SectionHandle out;
  // For this process with close_self, the descriptor itself is handed over rather than a
  // duplicate, so the number stays the same and the section gives up both its handle and its view.
  ASSERT_TRUE(section.GiveToProcess(getpid(), &out, /*close_self=*/true, kShareReadWrite));
  EXPECT_EQ(out.handle, former);
  EXPECT_FALSE(out.ownership_passed);
  EXPECT_TRUE(out.IsFromThisProcess());
  EXPECT_EQ(section.handle(), 0);
  EXPECT_EQ(section.memory(), nullptr);
  // The section no longer holds the descriptor, so closing it is now up to the receiver.
  out.Close();
}

TEST(MemorySectionTest, ReadOnlyHandleCannotBeMappedForWriting) {
  MemorySection section;
  ASSERT_TRUE(section.CreateAnonymousMapped(4096));
  static_cast<char*>(section.memory())[0] = 'w';
  SectionHandle out;
  // The id after our own stands for some other process. The new descriptor still exists in this
  // process, which is why the checks below can use it directly.
  ASSERT_TRUE(section.GiveToProcess(getpid() + 1, &out, false, kShareReadOnly));
  EXPECT_TRUE(out.ownership_passed);
  EXPECT_EQ(out.process_id, static_cast<uint32_t>(getpid() + 1));
  // Inheritable by a child, and opened for reading only.
  EXPECT_EQ(fcntl(out.handle, F_GETFD) & FD_CLOEXEC, 0);
  // A shared writable mapping needs a descriptor opened for writing, so the system itself refuses
  // this one.
  EXPECT_EQ(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, out.handle, 0), MAP_FAILED);
  // Wrapping the descriptor under our own process id lets this process map it, and the read-only
  // flag asks for a view the descriptor permits.
  MemorySection reader(SectionHandle(out.handle, getpid()), /*read_only=*/true);
  ASSERT_TRUE(reader.MapView(0, 4096));
  EXPECT_EQ(static_cast<char*>(reader.memory())[0], 'w');
}

TEST(SectionHandleTest, Equality) {
  // Two handles without a descriptor are equal whatever their process ids; with one, as in the
  // lines below, the process id counts too.
  EXPECT_EQ(SectionHandle(), SectionHandle(0, 9));
  EXPECT_EQ(SectionHandle(5, 1), SectionHandle(5, 1));
  EXPECT_FALSE(SectionHandle(5, 1) == SectionHandle(5, 2));
  SectionHandle passed(5, 1);
  passed.MarkTransferred(true);
  EXPECT_TRUE(passed.IsTransferred());
  // The transfer mark says who must close the handle, not what it refers to, so equality ignores
  // it.
  EXPECT_EQ(passed, SectionHandle(5, 1));
}

TEST(RandomTokenTest, TokensAreRandom) {
  RandomToken a = RandomToken::Generate();
  RandomToken b = RandomToken::Generate();
  EXPECT_FALSE(a.is_empty());
  // Comparing two draws catches a generator that returns a constant; it does not measure how
  // random the tokens are.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace base
