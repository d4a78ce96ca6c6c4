#include "runtime_base/strings/string_storage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/thread_slot.h"
#include "runtime_base/strings/string_hasher.h"

namespace runtime_base {
namespace {

void Release(RefStringRecord* record) {
  if (--record->count == 0) FreeStringRecord(record);
}

std::u16string TextOf(const RefStringRecord* record) {
  std::u16string text;
  for (uint32_t i = 0; i < record->length; ++i) {
    text += record->Is8Bit() ? char16_t{record->Characters8()[i]} : record->Characters16()[i];
  }
  return text;
}

// Runs `body` on a thread of its own, so that it starts with an empty intern table and the table
// is torn down when it returns.
template <typename Body>
void OnFreshThread(Body body) {
  std::thread worker(body);
  worker.join();
}

// Interns a few thousand texts in every way there is (outside 8-bit and 16-bit characters, whole
// records of either width), many of them more than once, against a model of one record per text.
// The table grows many times on the way; every text must keep finding its first record.
TEST(InternTableTest, OneRecordPerTextAgainstAModel) {
  OnFreshThread([] {
    std::mt19937 random(115);
    std::map<std::u16string, RefStringRecord*> model;
    std::vector<RefStringRecord*> references;  // one per successful intern call
    for (int step = 0; step < 20000; ++step) {
      // Short texts over a small alphabet repeat often; some carry a character above 255.
      std::u16string text;
      uint32_t length = random() % 7;
      for (uint32_t i = 0; i < length; ++i) text += static_cast<char16_t>('a' + random() % 5);
      bool wide_text = random() % 8 == 0;
      if (wide_text) text += u'\u4E2D';
      bool latin = !wide_text;
      uint32_t way = random() % 4;
      RefStringRecord* interned = nullptr;
      std::string narrow(text.begin(), text.end());
      const auto* narrow_units = reinterpret_cast<const uint8_t*>(narrow.data());
      uint32_t size = static_cast<uint32_t>(text.size());
      if (way == 0 && latin) {
        interned = InternStringCharacters8(narrow_units, size);
      } else if (way == 1) {
        interned = InternStringCharacters16(text.data(), size);
      } else {
        RefStringRecord* plain = way == 2 && latin ? MakeStringRecord8(narrow_units, size)
                                                   : MakeStringRecord16(text.data(), size);
        interned = InternStringRecord(plain);
        Release(plain);
      }
      ASSERT_TRUE(interned->IsInterned());
      ASSERT_EQ(TextOf(interned), text);
      auto [entry, added] = model.emplace(text, interned);
      ASSERT_EQ(entry->second, interned) << "a second record for one text at step " << step;
      (void)added;
      references.push_back(interned);
      ASSERT_EQ(InternedStringCountForCurrentThread(), model.size());
    }
    // Interning an interned record gives it back with one more reference.
    RefStringRecord* first = model.begin()->second;
    int32_t count = first->count;
    EXPECT_EQ(InternStringRecord(first), first);
    EXPECT_EQ(first->count, count + 1);
    Release(first);
    for (RefStringRecord* record : references) Release(record);
    // The table's own references keep every record alive while the thread lives.
    for (const auto& [text, record] : model) {
      EXPECT_EQ(record->count, 1);
      EXPECT_EQ(TextOf(record), text);
    }
  });
}

TEST(InternTableTest, RecordsOutliveTheirThreadsTableAsPlainRecords) {
  RefStringRecord* kept = nullptr;
  OnFreshThread([&] {
    kept = InternStringCharacters8(reinterpret_cast<const uint8_t*>("kept"), 4);
    // A second text that no handle holds is freed with the table.
    Release(InternStringCharacters8(reinterpret_cast<const uint8_t*>("dropped"), 7));
    EXPECT_EQ(kept->count, 2);
    EXPECT_EQ(InternedStringCountForCurrentThread(), 2u);
  });
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->count, 1);
  EXPECT_FALSE(kept->IsInterned());
  EXPECT_EQ(TextOf(kept), u"kept");
  EXPECT_NE(kept->CachedHash(), 0u);
  Release(kept);
}

// A thread's other slot destructors may still intern once its table has ended (they run in
// passes, in no order with the table's): they get a fresh table, not the ended one, and what
// they intern outlives that table as a plain record too.
constinit base::ThreadSlot g_late_interning_slot;
RefStringRecord* g_late_record = nullptr;

void InternLate(void* value) {
  // The first run stores itself again, so that it runs once more in the next pass, after the
  // intern table's destructor has run whatever the slots' order.
  if (value == &g_late_interning_slot) {
    g_late_interning_slot.Set(&g_late_record);
    return;
  }
  g_late_record = InternStringCharacters8(reinterpret_cast<const uint8_t*>("late"), 4);
}

TEST(InternTableTest, InterningAfterTheThreadsTableEndedMakesAFreshTable) {
  if (!g_late_interning_slot.initialized()) g_late_interning_slot.Allocate(&InternLate);
  OnFreshThread([] {
    Release(InternStringCharacters8(reinterpret_cast<const uint8_t*>("early"), 5));
    g_late_interning_slot.Set(&g_late_interning_slot);
  });
  ASSERT_NE(g_late_record, nullptr);
  EXPECT_FALSE(g_late_record->IsInterned());
  EXPECT_EQ(g_late_record->count, 1);
  EXPECT_EQ(TextOf(g_late_record), u"late");
  Release(g_late_record);
  g_late_record = nullptr;
}

// A caller that brings the plain hash finds the same record, whether the text was interned
// before (with or without the hash) or is new; a prefetch changes nothing.
TEST(InternTableTest, InterningWithAKnownHashFindsTheSameRecords) {
  OnFreshThread([] {
    const auto* old_text = reinterpret_cast<const uint8_t*>("old-name");
    const auto* new_text = reinterpret_cast<const uint8_t*>("new-name");
    RefStringRecord* old_record = InternStringCharacters8(old_text, 8);
    uint32_t old_hash = ComputePlainStringHash8(old_text, 8);
    uint32_t new_hash = ComputePlainStringHash8(new_text, 8);
    PrefetchInternedString(old_hash);
    PrefetchInternedString(new_hash);
    EXPECT_EQ(InternedStringCountForCurrentThread(), 1u);
    RefStringRecord* old_again = InternStringCharacters8WithHash(old_text, 8, old_hash);
    EXPECT_EQ(old_again, old_record);
    RefStringRecord* new_record = InternStringCharacters8WithHash(new_text, 8, new_hash);
    EXPECT_TRUE(new_record->IsInterned());
    EXPECT_EQ(new_record->CachedHash(), new_hash);
    EXPECT_EQ(TextOf(new_record), u"new-name");
    RefStringRecord* new_again = InternStringCharacters8(new_text, 8);
    EXPECT_EQ(new_again, new_record);
    for (RefStringRecord* record : {old_record, old_again, new_record, new_again}) Release(record);
  });
}

TEST(InternTableTest, TextsOfBothWidthsShareTheirFirstRecord) {
  OnFreshThread([] {
    const char16_t wide[] = u"caf\u00E9";
    RefStringRecord* first = InternStringCharacters16(wide, 4);
    EXPECT_FALSE(first->Is8Bit());
    const uint8_t latin[] = {'c', 'a', 'f', 0xE9};
    RefStringRecord* second = InternStringCharacters8(latin, 4);
    EXPECT_EQ(second, first);
    RefStringRecord* empty = InternStringCharacters8(nullptr, 0);
    EXPECT_EQ(InternStringCharacters16(nullptr, 0), empty);
    EXPECT_EQ(InternedStringCountForCurrentThread(), 2u);
    for (RefStringRecord* record : {first, second, empty, empty}) Release(record);
  });
}

// 8-bit texts are compared word by word up to 32 characters and by the library beyond: at every
// length across those words' edges, equal texts agree and a change at any one position, first,
// inside a word, in the overlapping last word or beyond 32, is seen.
TEST(StringSpansEqualTest, EightBitTextsDifferAtEveryPositionAndLength) {
  for (uint32_t length = 1; length <= 41; ++length) {
    std::string a;
    for (uint32_t i = 0; i < length; ++i) a += static_cast<char>('a' + i % 26);
    std::string b = a;
    auto span = [](const std::string& text, uint32_t count) {
      return RefStringSpan{EmptyStringRecord(), text.data(), count};
    };
    EXPECT_TRUE(StringSpansEqual(span(a, length), span(b, length))) << length;
    EXPECT_FALSE(StringSpansEqual(span(a, length), span(b, length - 1))) << length;
    for (uint32_t at = 0; at < length; ++at) {
      b[at] = '#';
      EXPECT_FALSE(StringSpansEqual(span(a, length), span(b, length))) << length << " " << at;
      b[at] = a[at];
    }
  }
}

}  // namespace
}  // namespace runtime_base
