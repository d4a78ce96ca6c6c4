/*
 * Checks the classification functions with chosen inputs, then the description of the machine the
 * test runs on, and last that concurrent callers share one record. The classification cases sit on
 * both sides of each limit, so moving a limit by one fails a row.
 */
#include "base/os/os_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace base {
namespace {

TEST(OsDescriptionTest, VersionClassTable) {
  // Rows such as 5.7 and 6.9 pin the fallback for unknown minors to the highest class of their
  // major, and 7.0 and 9.0 pin the gap before 10 to class 10.
  struct Case {
    int32_t major, minor, build, version_class;
  } cases[] = {
      {4, 9, 0, 0},      {5, 0, 0, 0},      {5, 1, 0, 1},      {5, 2, 0, 2},      {5, 7, 0, 2},
      {6, 0, 0, 3},      {6, 1, 0, 4},      {6, 2, 0, 5},      {6, 3, 0, 6},      {6, 9, 0, 6},
      {7, 0, 0, 10},     {9, 0, 0, 10},     {11, 0, 0, 10},    {10, 0, 10585, 7}, {10, 0, 10586, 8},
      {10, 0, 14392, 8}, {10, 0, 14393, 9}, {10, 5, 99999, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.build);
    EXPECT_EQ(ClassifyOsVersion(c.major, c.minor, c.build), c.version_class);
  }
}

TEST(OsDescriptionTest, EditionRules) {
  EXPECT_EQ(ClassifyOsEdition(10, 0, 48, true, 0, 9), kEditionProfessional);
  EXPECT_EQ(ClassifyOsEdition(6, 1, 7, false, 0, 9), kEditionServer);
  EXPECT_EQ(ClassifyOsEdition(6, 1, 101, true, 0, 9), kEditionOther);
  EXPECT_EQ(ClassifyOsEdition(5, 2, 0, true, 0, 9), kEditionProfessional);
  // Differs from the case above only in the architecture code, which turns professional into
  // server.
  EXPECT_EQ(ClassifyOsEdition(5, 2, 0, true, 0, 0), kEditionServer);
  EXPECT_EQ(ClassifyOsEdition(5, 2, 0, false, 0x8000, 9), kEditionOther);
  EXPECT_EQ(ClassifyOsEdition(5, 1, 0, true, 0, 0), kEditionProfessional);
  EXPECT_EQ(ClassifyOsEdition(5, 1, 0, true, 0x200, 0), kEditionOther);
  EXPECT_EQ(ClassifyOsEdition(4, 0, 48, true, 0, 0), kEditionOther);
}

TEST(OsDescriptionTest, PatchValueMustBeFourBytesOfANumberType) {
  uint32_t four = 1234;
  uint64_t eight = 1234;
  EXPECT_EQ(DecodeOsPatchValue(4, &four, 4), 1234);
  EXPECT_EQ(DecodeOsPatchValue(3, &four, 4), 1234);
  EXPECT_EQ(DecodeOsPatchValue(11, &eight, 8), 0);  // the 64-bit number type
  // The type is accepted here, so it is the size of 8 that gives 0.
  EXPECT_EQ(DecodeOsPatchValue(4, &eight, 8), 0);
  EXPECT_EQ(DecodeOsPatchValue(1, &four, 4), 0);
}

TEST(OsDescriptionTest, DescribesThisSystemAsTheModernClass) {
  const OsDescription& os = GetOsDescription();
  EXPECT_EQ(os.version_class, kOsClassWin10Rs1);
  EXPECT_EQ(GetOsVersionClass(), kOsClassWin10Rs1);
  EXPECT_EQ(os.major, 10);
  EXPECT_EQ(os.edition, kEditionProfessional);
  EXPECT_EQ(os.emulation_status, kNotEmulated);
  // The processor count and the patch number depend on the machine, so only their lower bounds are
  // checked.
  EXPECT_GE(os.processor_count, 1);
  EXPECT_EQ(os.allocation_granularity, 65536u);
#if defined(__x86_64__)
  EXPECT_EQ(os.architecture, kArchitectureX64);
#endif
  EXPECT_GE(os.patch, 0);
}

TEST(OsDescriptionTest, ConcurrentFirstUseGivesOneRecord) {
  const OsDescription* seen[2] = {};
  // Both threads count themselves in and spin until the count is 2, so their calls start as close
  // together as possible.
  std::atomic<int> ready{0};
  std::thread a([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    seen[0] = &GetOsDescription();
  });
  std::thread b([&] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    seen[1] = &GetOsDescription();
  });
  a.join();
  b.join();
  // Equal addresses show that both threads got the published record; the next line shows that a
  // later call gets it too.
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &GetOsDescription());
}

}  // namespace
}  // namespace base
