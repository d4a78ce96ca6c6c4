/*
 * Checks storage areas and the random identifier text by calling the C++ interface directly, with
 * no script engine running. Areas reached through ForOrigin outlive a test, so the first test
 * clears the one it writes to, while the quota test builds its own area.
 */
#include "engine/html/window/window_storage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace engine {
namespace {

// Each origin has its own local area, found again by a later lookup; a session area belongs to
// its origin and top-level frame.
TEST(StorageAreaTest, AreasAreKeptPerOriginAndSessionAreasPerTopFrame) {
  // Only the addresses of these two locals matter: they stand for two top-level frames and are
  // never read.
  int frame_a = 0;
  int frame_b = 0;
  StorageArea& local = StorageArea::ForOrigin(StorageKind::kLocal, "https://one.test", &frame_a);
  local.Clear();
  ASSERT_TRUE(local.SetItem(u"k", u"v"));
  // A different frame pointer must still find the same local area, since local areas are told
  // apart by origin alone.
  EXPECT_EQ(&StorageArea::ForOrigin(StorageKind::kLocal, "https://one.test", &frame_b), &local);
  EXPECT_NE(&StorageArea::ForOrigin(StorageKind::kLocal, "https://two.test", nullptr), &local);
  StorageArea& session_a =
      StorageArea::ForOrigin(StorageKind::kSession, "https://one.test", &frame_a);
  EXPECT_NE(&session_a, &local);
  EXPECT_NE(&StorageArea::ForOrigin(StorageKind::kSession, "https://one.test", &frame_b),
            &session_a);
  EXPECT_EQ(&StorageArea::ForOrigin(StorageKind::kSession, "https://one.test", &frame_a),
            &session_a);
  EXPECT_EQ(session_a.GetItem(u"k"), nullptr);
  ASSERT_NE(local.GetItem(u"k"), nullptr);
  EXPECT_EQ(*local.GetItem(u"k"), u"v");
}

// The quota counts keys and values; a replaced value gives its room back, a refused write
// changes nothing, and removing or clearing frees the room.
TEST(StorageAreaTest, WritesPastTheQuotaAreRefusedWithoutChange) {
  StorageArea area;
  const size_t quota = StorageArea::kQuotaCodeUnits;
  // The steps run in order on one area, so each used_after builds on the step before. After the
  // first, 10 units are free: "bb" plus 9 needs 11 and is refused, "b" plus 9 needs exactly 10.
  // The last leaves (1 + 5) + (1 + 9) = 16.
  struct Step {
    const char* what;
    std::u16string key;
    size_t value_length;
    bool stored;
    size_t used_after;
  } steps[] = {
      {"fills all but ten", u"a", quota - 11, true, quota - 10},
      {"a new key that does not fit", u"bb", 9, false, quota - 10},
      {"a new key that fits exactly", u"b", 9, true, quota},
      {"replacing with a longer value", u"a", quota - 10, false, quota},
      {"replacing with a shorter value", u"a", 5, true, 1 + 5 + 1 + 9},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(area.SetItem(step.key, std::u16string(step.value_length, u'x')), step.stored);
    EXPECT_EQ(area.used_code_units(), step.used_after);
  }
  ASSERT_NE(area.GetItem(u"a"), nullptr);
  EXPECT_EQ(area.GetItem(u"a")->size(), 5u);
  EXPECT_TRUE(area.RemoveItem(u"a"));
  EXPECT_FALSE(area.RemoveItem(u"a"));
  // What remains is "b" with its nine-unit value, 1 + 9.
  EXPECT_EQ(area.used_code_units(), 10u);
  ASSERT_NE(area.Key(0), nullptr);
  EXPECT_EQ(*area.Key(0), u"b");
  EXPECT_EQ(area.Key(1), nullptr);
  area.Clear();
  EXPECT_EQ(area.Length(), 0u);
  EXPECT_EQ(area.used_code_units(), 0u);
}

TEST(StorageAreaTest, RandomIdentifiersHaveTheVersionFourForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string text = RandomUuidText();
    ASSERT_EQ(text.size(), 36u);
    for (size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(text[at], '-') << text;
    EXPECT_EQ(text[14], '4') << text;
    // The character at 19 carries the variant: its top two bits are 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    for (char c : text) {
      EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << text;
    }
    seen.insert(text);
  }
  // The set drops duplicates, so a size of 64 means no identifier came twice.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace engine
