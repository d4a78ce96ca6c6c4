/*
 * Drives the open hash tables through their public calls and checks placement, resizing, ownership
 * of keys and the results of each operation. The fixed cases build small tables whose sizes and
 * deleted counts can be worked out by hand, so their expected numbers depend on the load rules:
 * changing a threshold means recomputing them. The model runs then apply one random sequence of
 * operations to a table and a standard container and compare them after each step. The last two
 * tests use tables on the collected heap, which their fixture sets up first.
 */
#include "engine/heap/open_hash_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {
namespace {

// Keys 0x100 | x all hash to the same bucket with the same step, so their probe sequences are
// one sequence; hashing is counted.
struct CollidingKeyTraits : IntegerKeyTraits<int64_t> {
  // Shared by every table with these traits, so a test must zero it before counting.
  static inline int hash_calls = 0;
  static uint32_t Hash(int64_t key) {
    ++hash_calls;
    // Keys 0x101 to 0x104 all give 1, while 0x201 would give 2.
    return static_cast<uint32_t>(key >> 8);
  }
};
using CollidingSet = OpenHashTable<CollidingKeyTraits>;

TEST(OpenHashTableTest, UsageExample) {
  Int64HashMap<int64_t> sizes;
  auto [bucket, is_new] = sizes.Add(7, 42);
  EXPECT_TRUE(is_new);
  EXPECT_EQ(bucket->value, 42);
  auto [again, again_new] = sizes.Add(7, 1);
  EXPECT_FALSE(again_new);
  EXPECT_EQ(again->value, 42);  // an existing entry is left unchanged
  sizes.Find(7)->value += 1;
  EXPECT_EQ(sizes.Find(7)->value, 43);
  sizes.Remove(sizes.Find(7));
  EXPECT_EQ(sizes.Find(7), nullptr);
}

TEST(OpenHashTableTest, HashFunctionsArePinned) {
  struct Case {
    uint64_t key;
    uint32_t hash64;
    uint32_t hash32;
  } cases[] = {
      {0, 0x9C352659u, HashInt32(0)},
      {1, 0xB09BC659u, 0x62BAF5A0u},
      {0xDEADBEEF, 0x058FF68Du, 0xCD42A50Du},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(HashInt64(c.key), c.hash64);
    EXPECT_EQ(HashInt32(static_cast<uint32_t>(c.key)), c.hash32);
  }
  EXPECT_EQ(DoubleHashStep(0), 0x3061u);
  EXPECT_EQ(DoubleHashStep(0x12345678), 0x8015579u);
  // The step must be odd: table sizes here are powers of two, and only an odd step then reaches
  // every bucket before repeating. In 8 buckets a step of 3 visits 0, 3, 6, 1, 4, 7, 2, 5, but a
  // step of 2 would see only four of them.
  for (uint32_t h : {0u, 1u, 0xFFFFFFFFu, 0x12345678u}) EXPECT_EQ(DoubleHashStep(h) % 2, 1u);
}

TEST(OpenHashTableTest, FindOnANeverFilledTableDoesNotHash) {
  CollidingSet set;
  CollidingKeyTraits::hash_calls = 0;
  EXPECT_EQ(set.Find(0x101), nullptr);
  EXPECT_EQ(CollidingKeyTraits::hash_calls, 0);
}

TEST(OpenHashTableTest, GrowthPolicy) {
  Int64HashSet set;
  set.Add(1);
  EXPECT_EQ(set.table_size(), 8u);
  set.Add(2);
  set.Add(3);
  EXPECT_EQ(set.table_size(), 8u);
  set.Add(4);  // (4 + 0) x 2 >= 8
  EXPECT_EQ(set.table_size(), 16u);
}

// Adds keys from `next` on whose insertion place is not a deleted bucket, until the table holds
// `count` keys.
void AddFreshKeysUntil(Int64HashSet* set, uint32_t count, int64_t* next) {
  while (set->size() < count) {
    // The counter belongs to the caller, so a second call goes on from where the first stopped
    // instead of trying the same keys again.
    int64_t key = (*next)++;
    if (set->Contains(key)) continue;
    // Such a key would take over a deleted bucket and lower deleted_count, which the callers need
    // to hold steady until the load limit is reached.
    if (Int64HashSet::IsDeletedKey(set->LookupForInsert(key).first->key)) continue;
    set->Add(key);
  }
}

TEST(OpenHashTableTest, DeletedBucketsCountTowardsTheLoad) {
  {
    // 6 live + 2 deleted in 16: 6 x 6 = 36 >= 32, so the table doubles.
    Int64HashSet set;
    for (int64_t k = 1; k <= 5; ++k) set.Add(k);
    // Neither removal shrinks the table: 4 x 6 = 24 and 3 x 6 = 18 are both at least 16.
    set.RemoveKey(1);
    set.RemoveKey(2);
    ASSERT_EQ(set.table_size(), 16u);
    int64_t next = 100;
    // Stops one key short of the limit: (5 + 2) x 2 = 14 < 16. The sixth key makes it 16 and sets
    // off the resize.
    AddFreshKeysUntil(&set, 5, &next);
    ASSERT_EQ(set.deleted_count(), 2u);
    ASSERT_EQ(set.table_size(), 16u);
    AddFreshKeysUntil(&set, 6, &next);
    EXPECT_EQ(set.table_size(), 32u);
    EXPECT_EQ(set.deleted_count(), 0u);
  }
  {
    // 5 live + 3 deleted in 16: 5 x 6 = 30 < 32, so the table is rebuilt at 16.
    Int64HashSet set;
    for (int64_t k = 1; k <= 6; ++k) set.Add(k);
    set.RemoveKey(1);
    set.RemoveKey(2);
    set.RemoveKey(3);
    ASSERT_EQ(set.table_size(), 16u);
    int64_t next = 100;
    AddFreshKeysUntil(&set, 4, &next);
    ASSERT_EQ(set.deleted_count(), 3u);
    // The fifth key brings the load to (5 + 3) x 2 = 16, so a rebuild is due; it moves the live
    // keys over and drops the three markers.
    AddFreshKeysUntil(&set, 5, &next);
    EXPECT_EQ(set.table_size(), 16u);
    EXPECT_EQ(set.deleted_count(), 0u);
    for (int64_t k = 4; k <= 6; ++k) EXPECT_TRUE(set.Contains(k));
  }
}

TEST(OpenHashTableTest, TheSecondDeletedBucketPassedIsReused) {
  CollidingSet set;
  // This pointer is used after two more insertions, which is valid only because three keys leave
  // the table at 8 buckets; a resize would move the entries.
  auto* a = set.Add(0x101).first;
  set.Add(0x102);
  set.Add(0x103);
  ASSERT_EQ(set.table_size(), 8u);
  auto* b = set.Find(0x102);
  EXPECT_NE(a, b);
  set.Remove(a);
  set.Remove(b);  // 1 key in 8: a table of 8 never shrinks
  ASSERT_EQ(set.table_size(), 8u);
  // The probe passes the deleted a, the deleted b and then 0x103 before it meets an empty bucket,
  // and the key goes into b, the later of the two. The marker left in a still keeps 0x103
  // reachable.
  auto [bucket, is_new] = set.Add(0x104);
  EXPECT_TRUE(is_new);
  EXPECT_EQ(bucket, b);
  EXPECT_EQ(set.deleted_count(), 1u);
  EXPECT_TRUE(set.Contains(0x103));
}

TEST(OpenHashTableTest, RemovalShrinks) {
  Int64HashSet set;
  for (int64_t k = 1; k <= 5; ++k) set.Add(k);
  ASSERT_EQ(set.table_size(), 16u);
  set.RemoveKey(1);
  set.RemoveKey(2);
  EXPECT_EQ(set.table_size(), 16u);  // 3 x 6 = 18 >= 16
  set.RemoveKey(3);                  // 2 x 6 = 12 < 16
  EXPECT_EQ(set.table_size(), 8u);
  EXPECT_EQ(set.deleted_count(), 0u);
  EXPECT_TRUE(set.Contains(4));
  EXPECT_TRUE(set.Contains(5));
  set.RemoveKey(4);
  set.RemoveKey(5);
  // An empty table stays at the minimum of 8, although 0 x 6 is below its size.
  EXPECT_EQ(set.table_size(), 8u);
}

TEST(OpenHashTableTest, ExpandFollowsTheTrackedBucket) {
  IntHashMap<int64_t> map;
  for (int32_t k = 1; k <= 3; ++k) map.Add(k, k * 10);
  auto [bucket, is_new] = map.Add(4, 40);  // grows: the result is the bucket's new place
  EXPECT_EQ(map.table_size(), 16u);
  // The fourth key is placed in the array of 8 and then moved, so a pointer taken before the
  // growth would no longer match.
  EXPECT_EQ(bucket, map.Find(4));
  EXPECT_EQ(bucket->value, 40);
}

struct Owned {
  static inline int live = 0;
  Owned() { ++live; }
  ~Owned() { --live; }
};

TEST(OpenHashTableTest, SetsThatOwnTheirKeys) {
  Owned::live = 0;
  {
    OwnedPointerHashSet<Owned> owned;
    std::vector<Owned*> keys;
    // Twenty keys take the table through 8, 16, 32 and 64 buckets; moving a key between arrays
    // must not delete its object.
    for (int i = 0; i < 20; ++i) {
      keys.push_back(new Owned());
      owned.Add(keys.back());
    }
    // Deletes the object too, so keys[3] dangles from here on and must not be used.
    owned.RemoveKey(keys[3]);
    EXPECT_EQ(Owned::live, 19);
    EXPECT_TRUE(owned.Contains(keys[4]));
  }
  EXPECT_EQ(Owned::live, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(OwnedPointerKeyTraits<Owned>::kDeleted), 1u);
}

// The markers cannot be stored: adding one traps in every build rather than losing the entry.
TEST(OpenHashTableDeathTest, AddingAMarkerKeyTraps) {
  // EXPECT_DEATH runs the statement in a child process, so the parent goes on to the next case.
  EXPECT_DEATH(Int64HashSet().Add(0), "markers cannot be stored");
  EXPECT_DEATH(Int64HashMap<int>().Add(-1, 5), "markers cannot be stored");
  EXPECT_DEATH(IntHashMap<int>().Add(-1, 5), "markers cannot be stored");
  EXPECT_DEATH(PointerHashSet().Add(nullptr), "markers cannot be stored");
  EXPECT_DEATH(OwnedPointerHashSet<Owned>().Add(reinterpret_cast<Owned*>(uintptr_t{1})),
               "markers cannot be stored");
  // The other values next to them are ordinary keys.
  Int64HashSet set;
  EXPECT_TRUE(set.Add(1).second);
  EXPECT_TRUE(set.Add(-2).second);
  EXPECT_EQ(set.size(), 2u);
}

// Each call makes a separate record, even for equal text, with one reference that the caller must
// drop or hand over.
RefStringRecord* Record(const std::string& text) {
  return runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(text.data()),
                                         static_cast<uint32_t>(text.size()));
}

TEST(OpenHashTableTest, StringKeys) {
  StringPairTable pairs;
  RefStringRecord* key = Record("name");
  RefString value;
  MakeRefString(&value, "value");
  pairs.Add(key, value);
  EXPECT_EQ(key->count, 2);  // the table's reference
  RefStringRecord* other = Record("name");
  ASSERT_NE(pairs.Find(other), nullptr);  // found by text
  EXPECT_TRUE(pairs.Find(other)->value.EqualsCString("value"));
  pairs.Clear();
  // Clear gives back the table's references to both key and value, leaving the test's own.
  EXPECT_EQ(key->count, 1);
  EXPECT_EQ(value.record()->count, 1);
  DropRecordReference(key);
  DropRecordReference(other);

  CaseFoldedStringHashSet folded;
  RefStringRecord* upper = Record("Content-Type");
  folded.Add(upper);
  RefStringRecord* lower = Record("content-type");
  // Folding has to apply to the hash as well as the comparison, or the two spellings would start
  // probing at different places.
  EXPECT_TRUE(folded.Contains(lower));
  DropRecordReference(upper);
  DropRecordReference(lower);

  InternedStringHashMap<int64_t> interned;
  InternedString a("attr");
  interned.Add(a.record(), 1);
  RefStringRecord* same_text = Record("attr");
  EXPECT_FALSE(interned.Contains(same_text));  // compared by pointer
  EXPECT_TRUE(interned.Contains(InternedString("attr").record()));
  DropRecordReference(same_text);
}

// Fixed-seed runs against the standard containers.
template <typename Table, typename MakeKey>
void RunMapModel(uint32_t seed, MakeKey make_key) {
  std::mt19937 random(seed);
  Table table;
  std::unordered_map<int64_t, int64_t> model;
  for (int step = 0; step < 20000; ++step) {
    // Ids run from 1 to 300; so small a range makes repeated adds, removals of absent keys and
    // reuse of deleted buckets frequent.
    int64_t id = 1 + random() % 300;
    auto key = make_key(id);
    switch (random() % 3) {
      case 0: {
        int64_t value = random();
        bool is_new = table.Add(key, value).second;
        EXPECT_EQ(is_new, model.emplace(id, value).second);
        break;
      }
      case 1: {
        bool removed = table.RemoveKey(key);
        EXPECT_EQ(removed, model.erase(id) == 1);
        break;
      }
      case 2: {
        auto* bucket = table.Find(key);
        auto found = model.find(id);
        ASSERT_EQ(bucket != nullptr, found != model.end());
        if (bucket != nullptr) {
          EXPECT_EQ(bucket->value, found->second);
        }
        break;
      }
    }
    ASSERT_EQ(table.size(), model.size());
    // Live and deleted buckets together stay below half the table, so a probe can end at an empty
    // bucket. The added 1 covers a table with no buckets yet, where 0 < 0 would fail.
    ASSERT_LT((uint64_t{table.size()} + table.deleted_count()) * 2,
              uint64_t{table.table_size()} + (table.table_size() == 0));
  }
}

TEST(OpenHashTableTest, ModelAgainstUnorderedMap) {
  RunMapModel<Int64HashMap<int64_t>>(2704, [](int64_t id) { return id * 7919; });
  RunMapModel<IntHashMap<int64_t>>(2705, [](int64_t id) { return static_cast<int32_t>(id); });
  // Only the addresses serve as keys. Ids reach 300, hence 301 elements.
  static int64_t objects[301];
  RunMapModel<OpenHashTable<PointerKeyTraits<int64_t>, int64_t>>(
      2706, [](int64_t id) { return &objects[id]; });
}

TEST(OpenHashTableTest, StringTableModel) {
  std::mt19937 random(2707);
  StringPairTable table;
  std::map<std::string, std::string> model;
  for (int step = 0; step < 5000; ++step) {
    std::string key_text = "k" + std::to_string(random() % 200);
    RefStringRecord* key = Record(key_text);
    if (random() % 2 == 0) {
      std::string value_text = "v" + std::to_string(random() % 1000);
      RefString value = RefString::Adopt(Record(value_text));
      bool is_new = table.Add(key, value).second;
      EXPECT_EQ(is_new, model.emplace(key_text, value_text).second);
    } else {
      EXPECT_EQ(table.RemoveKey(key), model.erase(key_text) == 1);
    }
    // Dropped on every step: a key just added lives on through the table's reference, and one used
    // only for a lookup is released.
    DropRecordReference(key);
    ASSERT_EQ(table.size(), model.size());
  }
  for (auto& [key_text, value_text] : model) {
    RefStringRecord* key = Record(key_text);
    auto* bucket = table.Find(key);
    ASSERT_NE(bucket, nullptr);
    EXPECT_TRUE(bucket->value.EqualsCString(value_text.c_str()));
    EXPECT_EQ(bucket->key->count, 1);  // only the table holds its keys
    DropRecordReference(key);
  }
}

class GcOpenHashTableTest : public testing::Test {
 protected:
  void SetUp() override { runtime_base::SetUpEngineHeap(); }
};

TEST_F(GcOpenHashTableTest, CollectedTablesMatchTheModel) {
  std::mt19937 random(2708);
  GcOpenHashTable<IntegerKeyTraits<int64_t>, int64_t> table;
  std::unordered_map<int64_t, int64_t> model;
  for (int step = 0; step < 20000; ++step) {
    int64_t key = 1 + random() % 500;
    // Two adds to each removal on average, so the table fills up while still collecting deleted
    // buckets.
    if (random() % 3 != 0) {
      EXPECT_EQ(table.Add(key, key * 3).second, model.emplace(key, key * 3).second);
    } else {
      EXPECT_EQ(table.RemoveKey(key), model.erase(key) == 1);
    }
    ASSERT_EQ(table.size(), model.size());
  }
  for (auto& [key, value] : model) ASSERT_EQ(table.Find(key)->value, value);
  table.Clear();
}

TEST_F(GcOpenHashTableTest, CollectedTablesKeepTheirSizeWhileFreeingIsForbidden) {
  GcOpenHashTable<IntegerKeyTraits<int64_t>> set;
  for (int64_t k = 1; k <= 5; ++k) set.Add(k);
  ASSERT_EQ(set.table_size(), 16u);
  // While this count is not zero the backing array may not be replaced. Without it the third
  // removal would halve the table, as 2 x 6 = 12 < 16.
  CurrentGcThreadData()->backing_free_forbidden_count = 1;
  for (int64_t k = 1; k <= 4; ++k) set.RemoveKey(k);
  EXPECT_EQ(set.table_size(), 16u);
  // Thread state outlives the test, so it must be reset; the check above is an EXPECT, which does
  // not return early and skip this.
  CurrentGcThreadData()->backing_free_forbidden_count = 0;
  // Lifting the ban resizes nothing by itself; the next removal makes the check again and halves
  // the table.
  set.RemoveKey(5);
  EXPECT_EQ(set.table_size(), 8u);
  set.Clear();
}

}  // namespace
}  // namespace engine
