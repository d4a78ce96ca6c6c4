#include "engine/animation/keyed_record_map.h"

#include <map>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// A shared object that counts the live ones: a leak or a second destruction shows in the count.
class CountedObject final : public base::RefCountedObject {
 public:
  explicit CountedObject(int* live) : live_(live) { ++*live_; }

 private:
  ~CountedObject() override { --*live_; }
  int* live_;
};

// Fills a record from its key so that any lost or mixed-up member shows: inline vectors at and
// beyond their inline room, a heap vector, a string item and the shared object.
void Fill(KeyedRecord* record, uint64_t key, int* live) {
  record->items.Append({key, FromUtf8("item " + std::to_string(key))});
  record->shared = base::MakeRefCounted<CountedObject>(live);
  record->first_pair = {key, key + 1};
  record->second_pair = {key + 2, key + 3};
  uint32_t numbers = key % 2 == 0 ? 32 : 40;  // inline, or spilled to the heap
  for (uint32_t i = 0; i < numbers; ++i) record->numbers.Append(static_cast<uint32_t>(key) + i);
  for (uint32_t i = 0; i < 16; ++i) record->values.Append(key * 100 + i);
  record->words.Append(key * 7);
  record->first_count = static_cast<uint32_t>(key);
  record->second_count = numbers;
}

void ExpectFilled(const KeyedRecord& record, uint64_t key) {
  SCOPED_TRACE(key);
  ASSERT_EQ(record.items.size(), 1u);
  EXPECT_EQ(record.items[0].word, key);
  EXPECT_EQ(RefStringToUtf8(record.items[0].text), "item " + std::to_string(key));
  EXPECT_NE(record.shared.get(), nullptr);
  EXPECT_EQ(record.first_pair, (KeyedRecordPair{key, key + 1}));
  EXPECT_EQ(record.second_pair, (KeyedRecordPair{key + 2, key + 3}));
  ASSERT_EQ(record.numbers.size(), record.second_count);
  for (uint32_t i = 0; i < record.numbers.size(); ++i) {
    EXPECT_EQ(record.numbers[i], static_cast<uint32_t>(key) + i);
  }
  ASSERT_EQ(record.values.size(), 16u);
  EXPECT_EQ(record.values[15], key * 100 + 15);
  ASSERT_EQ(record.words.size(), 1u);
  EXPECT_EQ(record.words[0], key * 7);
  EXPECT_EQ(record.first_count, static_cast<uint32_t>(key));
}

// Records made for keys survive every rehash by move: their inline contents (which a bytewise
// move would leave pointing into the old array) and their heap buffers arrive whole, and the
// bucket an insert answers is where the record went.
TEST(KeyedRecordMapTest, RecordsSurviveRehashByMove) {
  int live = 0;
  {
    KeyedRecordMap map;
    EXPECT_EQ(map.Find(5), nullptr);  // no table yet
    for (uint64_t key = 1; key <= 100; ++key) {
      KeyedRecord record;
      Fill(&record, key, &live);
      uint32_t size_before = map.table_size();
      auto [bucket, inserted] = map.FindOrInsert(key, std::move(record));
      ASSERT_TRUE(inserted);
      ASSERT_EQ(bucket, map.Find(key))
          << "the tracked bucket after a rehash to " << map.table_size() << " from " << size_before;
      ExpectFilled(bucket->record, key);
      // The record moved in is left empty.
      EXPECT_TRUE(record.items.empty());
      EXPECT_TRUE(record.numbers.empty());
      EXPECT_EQ(record.shared.get(), nullptr);
      EXPECT_EQ(record.first_count, 0u);
    }
    EXPECT_EQ(map.size(), 100u);
    EXPECT_EQ(map.table_size(), 256u);
    for (uint64_t key = 1; key <= 100; ++key) ExpectFilled(map.Find(key)->record, key);
    EXPECT_EQ(live, 100);
    // An explicit rehash to the same size keeps everything too.
    KeyedRecordMap::Bucket* tracked = map.Find(42);
    tracked = map.Rehash(map.table_size(), tracked);
    EXPECT_EQ(tracked, map.Find(42));
    ExpectFilled(tracked->record, 42);
    EXPECT_EQ(live, 100);
  }
  EXPECT_EQ(live, 0) << "every shared object is released once with the map";
}

// The table's size follows the engine's rules: 8 buckets first, doubling once the keys reach half
// the size and fill a third of it; an existing key keeps its record and the record offered is not
// taken.
TEST(KeyedRecordMapTest, GrowsByTheTableRulesAndKeepsExistingRecords) {
  struct Case {
    uint32_t keys;
    uint32_t table_size;
  } cases[] = {{1, 8}, {3, 8}, {4, 16}, {7, 16}, {8, 32}, {16, 64}, {33, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    KeyedRecordMap map;
    for (uint64_t key = 1; key <= c.keys; ++key) map.GetOrCreate(key * 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(map.size(), c.keys);
    EXPECT_EQ(map.table_size(), c.table_size);
  }

  int live = 0;
  KeyedRecordMap map;
  map.GetOrCreate(9).first_count = 3;
  KeyedRecord offered;
  Fill(&offered, 9, &live);
  auto [bucket, inserted] = map.FindOrInsert(9, std::move(offered));
  EXPECT_FALSE(inserted);
  EXPECT_EQ(bucket->record.first_count, 3u);
  EXPECT_EQ(offered.first_count, 9u);
  EXPECT_EQ(&map.GetOrCreate(9), &bucket->record);
  EXPECT_EQ(map.size(), 1u);
}

// A model test against the standard map with a fixed seed: keys spread over the whole range,
// including ones whose hashes collide in small tables.
TEST(KeyedRecordMapTest, AgreesWithAStandardMap) {
  KeyedRecordMap map;
  std::map<uint64_t, uint32_t> model;
  uint64_t state = 12345;
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    uint64_t key = (state >> (i % 3 == 0 ? 54 : 1)) | 1;  // few distinct keys, then many
    if (key == KeyedRecordMap::kDeletedKey) continue;
    KeyedRecord& record = map.GetOrCreate(key);
    ++record.first_count;
    record.numbers.Append(static_cast<uint32_t>(i));
    ++model[key];
  }
  EXPECT_EQ(map.size(), model.size());
  for (const auto& [key, count] : model) {
    KeyedRecordMap::Bucket* bucket = map.Find(key);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->record.first_count, count);
    EXPECT_EQ(bucket->record.numbers.size(), count);
  }
  EXPECT_EQ(map.Find(2), nullptr);
}

TEST(KeyedRecordMapDeathTest, TheMarkersAreNoKeys) {
  KeyedRecordMap map;
  EXPECT_DEATH(map.GetOrCreate(0), "markers");
  EXPECT_DEATH(map.GetOrCreate(KeyedRecordMap::kDeletedKey), "markers");
  EXPECT_EQ(map.Find(0), nullptr);
}

}  // namespace
}  // namespace engine
