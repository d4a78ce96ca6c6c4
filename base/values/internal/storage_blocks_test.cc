#include "base/values/internal/storage_blocks.h"

#include <string.h>

#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base::internal {
namespace {

bool CacheInUse() { return UsesStorageCache(kStorageBlockGranule); }

// Fills every byte of a block, so overlapping or undersized blocks show as changed contents.
void Fill(void* block, size_t bytes, unsigned char tag) { memset(block, tag, bytes); }
bool Holds(const void* block, size_t bytes, unsigned char tag) {
  const auto* at = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < bytes; ++i) {
    if (at[i] != tag) return false;
  }
  return true;
}

TEST(StorageBlocksTest, BlocksOfEverySizeAreDistinctAndWholeWhileHeld) {
  // Sizes on and around the class edges, the largest cached size and beyond it.
  const size_t sizes[] = {1,    8,    15,   16,   17,   40,   48,     72,      80, 1000,
                          1024, 2032, 2047, 2048, 2049, 4096, 40 * 7, 72 * 13, 33, 64};
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<void*, size_t>> held;
    for (int copy = 0; copy < 4; ++copy) {
      for (size_t bytes : sizes) {
        void* block = AllocateStorageBlock(bytes);
        ASSERT_NE(block, nullptr);
        Fill(block, bytes, static_cast<unsigned char>(held.size()));
        held.emplace_back(block, bytes);
      }
    }
    std::set<void*> distinct;
    for (size_t i = 0; i < held.size(); ++i) {
      EXPECT_TRUE(Holds(held[i].first, held[i].second, static_cast<unsigned char>(i)))
          << held[i].second << " bytes, round " << round;
      distinct.insert(held[i].first);
    }
    EXPECT_EQ(distinct.size(), held.size());
    for (auto& [block, bytes] : held) FreeStorageBlock(block, bytes);
  }
}

TEST(StorageBlocksTest, AFreedBlockServesTheNextRequestOfItsClass) {
  if (!CacheInUse()) GTEST_SKIP() << "sanitizer builds use the heap for every block";
  void* warm = AllocateStorageBlock(40);
  FreeStorageBlock(warm, 40);  // the thread's first free arms its cache
  void* first = AllocateStorageBlock(40);
  const size_t before = CachedStorageBlocks(40);
  FreeStorageBlock(first, 40);
  EXPECT_EQ(CachedStorageBlocks(40), before + 1);
  // 33..48 bytes share the 48-byte class.
  void* again = AllocateStorageBlock(48);
  EXPECT_EQ(again, first);
  EXPECT_EQ(CachedStorageBlocks(40), before);
  Fill(again, 48, 0x5A);
  FreeStorageBlock(again, 48);
  // Another class does not take it.
  void* other = AllocateStorageBlock(64);
  EXPECT_NE(other, first);
  FreeStorageBlock(other, 64);
}

TEST(StorageBlocksTest, AThreadCachesNoMoreThanItsLimit) {
  if (!CacheInUse()) GTEST_SKIP() << "sanitizer builds use the heap for every block";
  // On a thread of its own, so the count starts from nothing.
  std::thread([] {
    constexpr size_t kBytes = 1024;
    const size_t count = kStorageCacheBytesLimit / kBytes + 100;
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) blocks.push_back(AllocateStorageBlock(kBytes));
    for (void* block : blocks) FreeStorageBlock(block, kBytes);
    EXPECT_EQ(CachedStorageBlocks(kBytes), kStorageCacheBytesLimit / kBytes);
    // The cached ones come back first, then the heap serves the rest.
    for (size_t i = 0; i < count; ++i) blocks[i] = AllocateStorageBlock(kBytes);
    EXPECT_EQ(CachedStorageBlocks(kBytes), 0u);
    for (void* block : blocks) FreeStorageBlock(block, kBytes);
  }).join();
}

TEST(StorageBlocksTest, TextsBeyondTheInlineCapacityKeepTheirBlockThroughMovesAndReturnIt) {
  if (!CacheInUse()) GTEST_SKIP() << "sanitizer builds use the heap for every block";
  // On a thread of its own, so the counts start from nothing.
  std::thread([] {
    const std::string text(100, 'x');
    const size_t block_bytes = text.size() + 1;  // the text and its terminator
    { Value warm{StringSpan(text)}; }            // arms the cache and leaves one block in it
    ASSERT_EQ(CachedStorageBlocks(block_bytes), 1u);
    const char* held = nullptr;
    {
      Value value{StringSpan(text)};
      EXPECT_EQ(CachedStorageBlocks(block_bytes), 0u);
      StringSpan span;
      ASSERT_TRUE(value.AsString(&span));
      held = span.data();
      Value moved(std::move(value));
      ASSERT_TRUE(moved.AsString(&span));
      EXPECT_EQ(span.data(), held);
      EXPECT_EQ(std::string_view(span), text);
      std::string copy;
      ASSERT_TRUE(moved.AsString(&copy));
      EXPECT_EQ(copy, text);
      EXPECT_TRUE(value.AsString(&copy));  // the moved-from value is an empty text
      EXPECT_EQ(copy, "");
    }
    EXPECT_EQ(CachedStorageBlocks(block_bytes), 1u);
    // A text moved in as a string is copied into the same kind of block.
    Value next(std::string(100, 'y'));
    StringSpan span;
    ASSERT_TRUE(next.AsString(&span));
    EXPECT_EQ(span.data(), held);
    EXPECT_EQ(std::string_view(span), std::string(100, 'y'));
    // Short texts live inside the value and take no block.
    { Value short_text{StringSpan("fifteen bytes..")}; }
    EXPECT_EQ(CachedStorageBlocks(16), 0u);
  }).join();
}

TEST(StorageBlocksTest, LongDictionaryKeysComeFromTheCacheAndGoBackToIt) {
  if (!CacheInUse()) GTEST_SKIP() << "sanitizer builds use the heap for every block";
  std::thread([] {
    const std::string key = "profile_background_image_url_https";  // 34 bytes
    const size_t block_bytes = key.size() + 1;
    {
      ValueDictionary warm;
      warm.StoreIntegerForKey(key, 1);
    }
    ASSERT_EQ(CachedStorageBlocks(block_bytes), 1u);
    {
      ValueDictionary dictionary;
      dictionary.StoreIntegerForKey(key, 2);
      EXPECT_EQ(CachedStorageBlocks(block_bytes), 0u);
      int32_t read = 0;
      EXPECT_TRUE(dictionary.LookupIntegerForKey(key, &read));
      EXPECT_EQ(read, 2);
      EXPECT_EQ(dictionary.begin()->key, key);
    }
    EXPECT_EQ(CachedStorageBlocks(block_bytes), 1u);
  }).join();
}

TEST(StorageBlocksTest, CachedTextsCompareWithStandardStringsAsStandardStringsDo) {
  const char* const texts[] = {"", "a", "ab", "b", "\xff", "A", "0123456789abcdefghij"};
  for (const char* left : texts) {
    for (const char* right : texts) {
      const std::string a(left), b(right);
      const CachedString cached(a.data(), a.size());
      SCOPED_TRACE(a + " against " + b);
      EXPECT_EQ(cached == b, a == b);
      EXPECT_EQ(b == cached, b == a);
      EXPECT_EQ(cached != b, a != b);
      EXPECT_EQ(cached < b, a < b);
      EXPECT_EQ(b < cached, b < a);
      EXPECT_EQ(cached >= b, a >= b);
      EXPECT_EQ(b > cached, b > a);
    }
  }
}

TEST(StorageBlocksTest, TreesMadeOnOneThreadAreFreedAndReusedOnAnother) {
  constexpr int kTrees = 200;
  // Made on the first thread; handed over when it has ended (join), so its cache is gone by the
  // time the second thread frees them.
  std::vector<std::unique_ptr<Value>> trees;
  std::thread maker([&trees] {
    for (int i = 0; i < kTrees; ++i) {
      auto tree = std::make_unique<ValueDictionary>();
      tree->StoreIntegerForKey("n", i);
      auto list = std::make_unique<ValueList>();
      for (int j = 0; j <= i % 7; ++j) list->AddString("element long enough to be allocated");
      tree->StoreForKey("list", std::move(list));
      trees.push_back(std::move(tree));
    }
  });
  maker.join();
  std::thread user([&trees] {
    size_t cached_before = CachedStorageBlocks(sizeof(Value));
    trees.clear();  // every list and entry array joins this thread's cache
    if (CacheInUse()) {
      EXPECT_GT(CachedStorageBlocks(sizeof(Value)), cached_before);
    }
    // New trees take the freed blocks and are whole.
    std::vector<ValueList> lists(kTrees);
    for (int i = 0; i < kTrees; ++i) {
      for (int j = 0; j <= i % 7; ++j) lists[i].AddInteger(i * 10 + j);
    }
    for (int i = 0; i < kTrees; ++i) {
      ASSERT_EQ(lists[i].size(), static_cast<size_t>(i % 7 + 1));
      for (int j = 0; j <= i % 7; ++j) {
        int32_t value = -1;
        ASSERT_TRUE(lists[i].LookupIntegerAt(j, &value));
        EXPECT_EQ(value, i * 10 + j);
      }
    }
  });
  user.join();
}

}  // namespace
}  // namespace base::internal
