/*
 * Checks the machine, disk and version questions against the system the tests run on, mostly by
 * ranges and by relations between figures, since exact values differ from one machine to the next.
 * Version texts are the exception: they are built from a hand-filled description, so exact strings
 * can be expected. The commit record is tested apart from any reading, by converting a known
 * number to a dictionary value and looking it up again.
 */
#include "base/windows/system_info.h"

#include <gtest/gtest.h>

#include "base/values/value_dictionary.h"

namespace base {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
// 2^20 times 2^20 is 2^40, which fits easily in 64 bits, as do the multiples of 64 and 128 below.
constexpr int64_t kTiB = kMiB * kMiB;

TEST(SystemInfoTest, MachineFiguresAreSane) {
  EXPECT_GE(SystemInfo::ProcessorCount(), 1);
  EXPECT_EQ(SystemInfo::ProcessorCount(), GetOsDescription().processor_count);
  EXPECT_GT(SystemInfo::AllocationGranularity(), 0u);
  EXPECT_EQ(GetPageSize(), 4096);
  const int64_t ram = SystemInfo::PhysicalMemoryBytes();
  EXPECT_GT(ram, 64 * kMiB);
  EXPECT_LT(ram, 64 * kTiB);
  EXPECT_GT(SystemInfo::VirtualMemoryBytes(), 0);
  EXPECT_LE(SystemInfo::VirtualMemoryBytes(), 128 * kTiB);

  MemoryStatusKb status;
  ASSERT_TRUE(ReadMemoryStatusKb(&status));
  // The product is formed in double because a 32-bit count of KiB times 1024 would wrap from 4 GiB
  // upwards. The two readings may differ by 5%, about 0.8 GiB on a 16 GiB machine.
  EXPECT_NEAR(static_cast<double>(status.total_physical_kb) * 1024, static_cast<double>(ram),
              static_cast<double>(ram) * 0.05);
  EXPECT_LE(status.available_physical_kb, status.total_physical_kb);
  EXPECT_GE(status.total_page_file_kb, status.total_physical_kb);
  EXPECT_LE(status.available_page_file_kb, status.total_page_file_kb);
  EXPECT_GT(ReadCommittedMemoryKb(), 0);
}

TEST(SystemInfoTest, DiskFigures) {
  const FilePath root = FilePath::FromUtf8Text("/");
  const int64_t total = SystemInfo::TotalDiskBytes(root);
  const int64_t free = SystemInfo::FreeDiskBytes(root);
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, total);
  const FilePath nowhere = FilePath::FromUtf8Text("/no/such/volume/here");
  EXPECT_EQ(SystemInfo::FreeDiskBytes(nowhere), -1);  // not 0
  EXPECT_EQ(SystemInfo::TotalDiskBytes(nowhere), -1);
}

TEST(SystemInfoTest, OsTexts) {
  EXPECT_FALSE(SystemInfo::OsName().empty());
  EXPECT_EQ(SystemInfo::OsArchitectureText(), "x86_64");
  OsDescription os;
  os.major = 6;
  os.minor = 1;
  os.build = 7601;
  EXPECT_EQ(SystemInfo::OsVersionTextOf(os), "6.1.7601");
  os.service_pack_major = 2;
  EXPECT_EQ(SystemInfo::OsVersionTextOf(os), "6.1.7601 SP2");
  os.service_pack_minor = 1;
  EXPECT_EQ(SystemInfo::OsVersionTextOf(os), "6.1.7601 SP2.1");
  // Starting from -1 shows that each output is really written, the constant 0 for the patch
  // included.
  int32_t major = -1, minor = -1, patch = -1;
  SystemInfo::OsVersionNumbers(&major, &minor, &patch);
  EXPECT_EQ(major, GetOsDescription().major);
  EXPECT_EQ(minor, GetOsDescription().minor);
  EXPECT_EQ(patch, 0);  // never a patch number
}

TEST(SystemInfoTest, CommitSnapshotValue) {
  CommitSnapshot snapshot;
  snapshot.committed_kb = 12345;
  std::unique_ptr<Value> value = snapshot.ToValue();
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(value->AsDictionary(&dictionary));
  EXPECT_EQ(dictionary->size(), 1u);
  int32_t committed = 0;
  EXPECT_TRUE(dictionary->LookupIntegerForKey("committed_memory", &committed));
  EXPECT_EQ(committed, 12345);
}

}  // namespace
}  // namespace base
