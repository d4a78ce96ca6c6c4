#include "app/api/binding/registered_index.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Counts live records, to show a replaced record is deleted and not leaked.
int g_live_records = 0;
struct CountedRecord : runtime_base::UserDataRecord {
  CountedRecord() { ++g_live_records; }
  ~CountedRecord() override { --g_live_records; }
};

TEST(RegisteredIndexTest, StoredFoundAndReplaced) {
  EXPECT_EQ(FindRegisteredIndex(nullptr), 0);
  runtime_base::AttachedRecords host;
  EXPECT_EQ(FindRegisteredIndex(&host), 0);

  // Another owner's record on the same host is left alone.
  static const char other_key = 0;
  host.SetUserData(&other_key, std::make_unique<CountedRecord>());
  EXPECT_EQ(FindRegisteredIndex(&host), 0);

  SetRegisteredIndex(3, &host);
  EXPECT_EQ(FindRegisteredIndex(&host), 3);
  SetRegisteredIndex(7, &host);
  EXPECT_EQ(FindRegisteredIndex(&host), 7);
  EXPECT_NE(host.GetUserData(&other_key), nullptr);
  EXPECT_EQ(g_live_records, 1);
  host.SetUserData(&other_key, std::make_unique<CountedRecord>());
  EXPECT_EQ(g_live_records, 1);  // the replaced record was deleted
  host.SetUserData(&other_key, nullptr);
  EXPECT_EQ(g_live_records, 0);
  EXPECT_EQ(FindRegisteredIndex(&host), 7);
}

}  // namespace
}  // namespace app
