#include "base/activity/activity_named_values.h"

#include "base/metrics/test/zeroed_segment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace base {
namespace {

using Values = std::map<std::string, ActivityNamedValues::TypedValue>;

class Area : public ZeroedSegment {
 public:
  using ZeroedSegment::ZeroedSegment;
  uint8_t* entries() { return bytes() + sizeof(OwningProcess); }
};

TEST(ActivityNamedValuesTest, EntryLayouts) {
  Area area(256);
  ActivityNamedValues values(area.bytes(), area.size());
  EXPECT_NE(reinterpret_cast<OwningProcess*>(area.bytes())->data_id, 0u);

  // A 3-byte name leaves a padding byte: the one-byte value lives in byte 15 of a 16-byte entry.
  values.SetChar("abc", 'Z');
  uint8_t* first = area.entries();
  EXPECT_EQ(first[0], ActivityNamedValues::kChar);
  EXPECT_EQ(first[1], 3);
  EXPECT_EQ(first[4] | first[5] << 8, 16);
  EXPECT_EQ(first[2] | first[3] << 8, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first + 6), 3), "abc");
  EXPECT_EQ(first[15], 'Z');

  // A 2-byte name leaves none: the value gets 8 bytes of its own (V = 8, entry size 16).
  values.SetBool("ab", true);
  uint8_t* second = first + 16;
  EXPECT_EQ(second[0], ActivityNamedValues::kBool);
  EXPECT_EQ(second[4] | second[5] << 8, 16);
  EXPECT_EQ(second[8], 1);

  values.SetInt("count", -7);
  values.SetString("text", "hello");
  Values copy;
  ASSERT_TRUE(values.Snapshot(&copy));
  ASSERT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy["abc"].number, uint64_t{'Z'});
  EXPECT_EQ(copy["ab"].number, 1u);
  EXPECT_EQ(static_cast<int64_t>(copy["count"].number), -7);
  EXPECT_EQ(copy["text"].bytes, "hello");
}

TEST(ActivityNamedValuesTest, ReaderRebuildsTheIndexFromTheBytes) {
  Area area(512);
  ActivityNamedValues writer(area.bytes(), area.size());
  writer.SetString("trial.Alpha", "Enabled");
  writer.SetChar("k", 'x');
  writer.SetUint("id", 99);
  ActivityNamedValues reader(area.bytes(), area.size());
  Values copy;
  ASSERT_TRUE(reader.Snapshot(&copy));
  EXPECT_EQ(copy["trial.Alpha"].bytes, "Enabled");
  EXPECT_EQ(copy["k"].number, uint64_t{'x'});
  EXPECT_EQ(copy["id"].number, 99u);
  // A value set later by the writer is seen by the next snapshot.
  writer.SetString("trial.Alpha", "Off");
  copy.clear();
  ASSERT_TRUE(reader.Snapshot(&copy));
  EXPECT_EQ(copy["trial.Alpha"].bytes, "Off");
}

TEST(ActivityNamedValuesTest, SizesAreLimited) {
  Area area(1 << 17);
  ActivityNamedValues values(area.bytes(), area.size());
  std::string big(70000, 'v');
  values.Set("big", ActivityNamedValues::kRawValue, big.data(), big.size());
  values.SetString(std::string(300, 'n'), "x");
  values.SetString("short", "abc");
  values.SetString("short", "abcdefghijklmnop");  // capacity 8: only the first 8 bytes
  Values copy;
  ASSERT_TRUE(values.Snapshot(&copy));
  EXPECT_EQ(copy["big"].bytes.size(), 65528u);
  EXPECT_EQ(copy.count(std::string(255, 'n')), 1u);
  EXPECT_EQ(copy["short"].bytes, "abcdefgh");

  // Never more than the room left.
  Area small(64);
  ActivityNamedValues tight(small.bytes(), small.size());
  tight.Set("v", ActivityNamedValues::kRawValue, big.data(), 100);
  Values tight_copy;
  ASSERT_TRUE(tight.Snapshot(&tight_copy));
  EXPECT_EQ(tight_copy["v"].bytes.size(), 64u - 24 - 8);
}

TEST(ActivityNamedValuesTest, ReusedAreaFailsTheSnapshot) {
  Area area(256);
  ActivityNamedValues writer(area.bytes(), area.size());
  writer.SetInt("x", 1);
  ActivityNamedValues reader(area.bytes(), area.size());
  Values copy;
  ASSERT_TRUE(reader.Snapshot(&copy));
  // The record is freed and taken by someone else: a new owning-process block.
  std::memset(area.bytes(), 0, area.size());
  StampOwningProcess(reinterpret_cast<OwningProcess*>(area.bytes()));
  copy.clear();
  copy["kept?"] = {};
  EXPECT_FALSE(reader.Snapshot(&copy));
  EXPECT_TRUE(copy.empty());
}

TEST(ActivityNamedValuesTest, WithoutAnAreaNothingHappens) {
  ActivityNamedValues values(nullptr, 0);
  values.SetInt("x", 1);
  Values copy;
  EXPECT_FALSE(values.Snapshot(&copy));
}

}  // namespace
}  // namespace base
