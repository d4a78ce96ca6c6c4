/*
 * Checks, through reference counts, a deletion log and comparisons, that copied descriptions share
 * their setting lists and aux record, that the last holder frees them, and that lists compare by
 * content but records by identity.
 */
#include "runtime_base/style/font_description_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

// Logs its deletion, so a test sees when the last reference let it go.
class LoggingObject final : public FontSpecObject {
 public:
  explicit LoggingObject(std::vector<std::string>* log) : log_(log) {}
  ~LoggingObject() override { log_->push_back("object deleted"); }

 private:
  std::vector<std::string>* log_;
};

TEST(FontDescriptionPartsTest, CopiesShareAndTheLastDescriptionReleases) {
  // Declared outside the block, because the object's destructor writes to it when the descriptions
  // end.
  std::vector<std::string> log;
  FontSettingListRef settings = FontSettingList::Create({{"liga", 0}, {"kern", 1}});
  auto* bytes = new FontSpecBytes{1, {1, 2, 3}};
  {
    FontSelectionSpec spec;
    spec.settings = settings;
    spec.aux = FontSpecAuxRecord::Create("en", bytes, new LoggingObject(&log));
    FontSelectionSpec copy = spec;
    // The three holders are the local `settings`, `spec` and `copy`.
    EXPECT_EQ(settings->count(), 3);
    EXPECT_EQ(spec.aux->count(), 2);
    EXPECT_TRUE(copy == spec);
    // Assigning a description to itself keeps what it shares.
    copy = *&copy;
    EXPECT_EQ(copy.aux->count(), 2);
    EXPECT_EQ(copy.settings->entries()[1].tag, "kern");
  }
  // A single entry means that two descriptions and a self-assignment led to one deletion.
  EXPECT_EQ(log, std::vector<std::string>({"object deleted"}));
  EXPECT_EQ(settings->count(), 1);
  EXPECT_EQ(settings->entries().size(), 2u);
}

TEST(FontDescriptionPartsTest, DescriptionsDifferBySettingsContentAndRecordIdentity) {
  FontSelectionSpec a, b;
  EXPECT_TRUE(a == b);  // nothing shared: only the family list is released
  a.settings = FontSettingList::Create({{"liga", 0}});
  EXPECT_FALSE(a == b);
  b.settings = FontSettingList::Create({{"liga", 0}});
  EXPECT_TRUE(a == b);
  // An empty list still differs from having no list.
  b.second_settings = FontSettingList::Create({});
  EXPECT_FALSE(a == b);
  a.aux = FontSpecAuxRecord::Create("x", nullptr, nullptr);
  // Cleared again so that the aux records alone can make the two differ.
  b.second_settings = FontSettingListRef();
  b.aux = FontSpecAuxRecord::Create("x", nullptr, nullptr);
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace runtime_base
