/*
 * Tests the area map through its public methods: the capacity a copy gets, growth, independence of
 * copies, adding a name twice, and equality. The helpers derive both the name and the rectangle
 * from one number, so a mixed-up entry shows as a wrong rectangle.
 */
#include "engine/css/values/grid_area_names.h"

#include <string>

#include "gtest/gtest.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

// Makes a record from the text at each call, so a lookup that succeeds has matched by text.
RefString Name(const std::string& text) {
  return RefString::Adopt(runtime_base::MakeStringRecord8(
      reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
}

GridCellRect Rect(int32_t column, int32_t row) {
  return GridCellRect{{column, column + 1, true}, {row, row + 1, true}};
}

// Fill(&map, 1, 3) adds just "a3", at column 3 and row 3.
void Fill(NamedGridAreaMap* map, int count, int first = 0) {
  for (int i = 0; i < count; ++i) {
    int n = first + i;
    map->Add(Name("a" + std::to_string(n)), Rect(n, n));
  }
}

TEST(NamedGridAreaMapTest, CopiesAreSizedForTheirNames) {
  struct Case {
    int names;
    uint32_t capacity;
  };
  // One name gives 2 * 2 = 4 buckets, raised to the minimum of 8; 8 names give 16 * 2 = 32. An
  // empty source allocates no table.
  for (Case c : {Case{0, 0}, Case{1, 8}, Case{3, 8}, Case{4, 16}, Case{8, 32}}) {
    SCOPED_TRACE(c.names);
    NamedGridAreaMap source;
    Fill(&source, c.names);
    NamedGridAreaMap copy;
    // An entry already in the destination must be gone after the copy, also when the source is
    // empty.
    copy.Add(Name("stale"), Rect(9, 9));
    NamedGridAreaMap::Copy(&copy, source);
    EXPECT_EQ(copy.capacity(), c.capacity);
    EXPECT_EQ(copy.size(), static_cast<uint32_t>(c.names));
    EXPECT_EQ(copy.Find(Name("stale")), nullptr);
    EXPECT_TRUE(NamedGridAreaMap::Equals(copy, source));
  }
}

TEST(NamedGridAreaMapTest, GrowsAtTheFourthNameAndCopiesStandAlone) {
  NamedGridAreaMap map;
  Fill(&map, 3);
  EXPECT_EQ(map.capacity(), 8u);
  Fill(&map, 1, 3);
  EXPECT_EQ(map.capacity(), 16u);

  NamedGridAreaMap copy;
  NamedGridAreaMap::Copy(&copy, map);
  // Both an insertion and a change in place are made to the source after copying, and neither may
  // show in the copy.
  map.Add(Name("later"), Rect(5, 5));
  *map.FindMutable(Name("a0")) = Rect(7, 7);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_TRUE(*copy.Find(Name("a0")) == Rect(0, 0));
}

TEST(NamedGridAreaMapTest, ReAddingANameKeepsItsArea) {
  NamedGridAreaMap map;
  EXPECT_TRUE(map.Add(Name("head"), Rect(0, 0)).second);
  auto [bucket, is_new] = map.Add(Name("head"), Rect(3, 4));
  EXPECT_FALSE(is_new);
  EXPECT_TRUE(bucket->value == Rect(0, 0));
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.Find(Name("foot")), nullptr);
  EXPECT_EQ(map.Find(RefString()), nullptr);
}

TEST(NamedGridAreaMapTest, EqualityIgnoresCapacityAndOrderButNotAreas) {
  NamedGridAreaMap forward;
  Fill(&forward, 3);
  NamedGridAreaMap backward;  // the same names, inserted last first, in a grown table
  // Seven names, x9 down to x3, go past the fourth one, where the table outgrows 8 buckets, so the
  // capacity differs from that of `forward`.
  for (int i = 9; i >= 3; --i) backward.Add(Name("x" + std::to_string(i)), Rect(i, i));
  NamedGridAreaMap large;
  NamedGridAreaMap::Copy(&large, backward);
  NamedGridAreaMap reversed;
  for (int i = 2; i >= 0; --i) reversed.Add(Name("a" + std::to_string(i)), Rect(i, i));
  EXPECT_TRUE(NamedGridAreaMap::Equals(forward, reversed));
  EXPECT_TRUE(NamedGridAreaMap::Equals(backward, large));
  EXPECT_NE(backward.capacity(), forward.capacity());

  NamedGridAreaMap other_row_end;
  Fill(&other_row_end, 2);
  GridCellRect rect = Rect(2, 2);
  // The names and the count stay those of `forward`; one row end alone must make the maps unequal.
  rect.rows.end += 1;
  other_row_end.Add(Name("a2"), rect);
  EXPECT_FALSE(NamedGridAreaMap::Equals(forward, other_row_end));
  NamedGridAreaMap fewer;
  Fill(&fewer, 2);
  EXPECT_FALSE(NamedGridAreaMap::Equals(forward, fewer));
  EXPECT_FALSE(NamedGridAreaMap::Equals(fewer, forward));
}

}  // namespace
}  // namespace engine
