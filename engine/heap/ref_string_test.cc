/*
 * Exercises the counted string handles, their interning and hashing, the conversion to and from
 * UTF-8, and the host string handles. Many tests read the count in the record directly, so an
 * extra handle in a test changes the expected numbers. Text is built in both 8-bit and 16-bit
 * records to show that equality, hashes and interning depend on the characters and not on their
 * width. Interning tests also rely on each thread having a table of its own.
 */
#include "engine/heap/ref_string.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/heap/host_string_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

// Gives an 8-bit record holding one reference; a null `text` gives an empty record, not the null
// string.
RefString Make(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

TEST(RefStringTest, UsageExample) {
  RefString name;
  EXPECT_TRUE(name.IsNull());
  EXPECT_TRUE(name.IsEmpty());
  MakeRefString(&name, "title");
  EXPECT_EQ(name.record()->count, 1);
  {
    // The copy lives only in this block, so its destructor brings the count back to 1 for the
    // check that follows.
    RefString copy = name;
    EXPECT_EQ(name.record()->count, 2);
    EXPECT_TRUE(copy.EqualsCString("title"));
  }
  EXPECT_EQ(name.record()->count, 1);
  EXPECT_EQ(name.Length(), 5u);
  EXPECT_TRUE(name.Is8Bit());
}

TEST(RefStringTest, EmptinessAndCStringEquality) {
  RefString null;
  RefString empty = Make("");
  RefString made_from_null = Make(nullptr);
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(made_from_null.Length(), 0u);
  EXPECT_TRUE(null.EqualsCString(""));
  EXPECT_TRUE(null.EqualsCString(nullptr));
  EXPECT_TRUE(empty.EqualsCString(nullptr));
  EXPECT_FALSE(null.EqualsCString("a"));
  // A 16-bit record of the same text equals the C string across widths.
  RefString wide = MakeRefString16(u"title", 5);
  EXPECT_FALSE(wide.Is8Bit());
  EXPECT_TRUE(wide.EqualsCString("title"));
  // "titles" differs in length and "Title" in one character, since this comparison minds case.
  EXPECT_FALSE(wide.EqualsCString("titles"));
  EXPECT_FALSE(wide.EqualsCString("Title"));
  EXPECT_TRUE(wide == Make("title"));
}

TEST(RefStringTest, AssignmentCountsReferences) {
  RefString a = Make("a");
  RefStringRecord* record = a.record();
  RefString& same = a;
  a = same;  // self-assignment keeps the count
  EXPECT_EQ(record->count, 1);
  RefString b = a;
  EXPECT_EQ(record->count, 2);
  // The count goes 2, 3, 2: the temporary inside adds a reference, the swap exchanges two equal
  // pointers, and releasing the temporary takes the reference off again.
  AssignRefString(&b, &b);
  EXPECT_EQ(record->count, 2);
  RefString c = Make("c");
  MoveAssignRefString(&c, &b);  // c's old record is released, b becomes null
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(c.record(), record);
  // The holders are now a and c. The move handed over b's reference without adding one.
  EXPECT_EQ(record->count, 2);
  ReleaseRefString(&c);  // count 2 -> 1, record stays alive
  EXPECT_EQ(record->count, 1);
  // ReleaseRefString leaves the pointer in the handle, so c's destructor would release the record
  // a second time and take away the reference a still holds. Leak empties the handle without
  // touching the count.
  c.Leak();
}

TEST(RefStringTest, FromUtf8KeepsLatinTextIn8Bits) {
  RefString ascii;
  MakeRefStringFromUtf8(&ascii, "abc", 3);
  EXPECT_TRUE(ascii.Is8Bit());
  RefString latin;
  // The bytes C3 A9 decode to U+00E9, which fits in 8 bits, so five bytes become four 8-bit
  // characters.
  MakeRefStringFromUtf8(&latin, "caf\xC3\xA9", 5);
  EXPECT_TRUE(latin.Is8Bit());
  EXPECT_EQ(latin.Length(), 4u);
  EXPECT_EQ(latin[3], u'\u00E9');
  RefString euro;
  // U+20AC does not fit in 8 bits, so the whole record is 16-bit, the "!" included: four bytes
  // become two units.
  MakeRefStringFromUtf8(&euro, "\xE2\x82\xAC!", 4);
  EXPECT_FALSE(euro.Is8Bit());
  EXPECT_EQ(euro.Length(), 2u);
  EXPECT_EQ(euro[0], u'\u20AC');
  RefString broken;
  // The byte FF cannot occur in UTF-8 and is replaced by U+FFFD, which is why index 1 can be read.
  MakeRefStringFromUtf8(&broken, "a\xFF", 2);
  EXPECT_EQ(broken[1], u'\uFFFD');
}

TEST(RefStringTest, OneInternedRecordPerTextWhateverItsWidth) {
  // The thread's table keeps a text's record once interned, so each run interns a text of its own.
  static int runs = 0;
  const std::string text = "interned-text-" + std::to_string(runs++);
  const std::u16string text16(text.begin(), text.end());
  // Read before any of the three handles interns the text, so that one shared record shows up as a
  // rise of exactly 1.
  size_t before = runtime_base::InternedStringCountForCurrentThread();
  RefString narrow = Make(text.c_str());
  RefString wide = MakeRefString16(text16.data(), static_cast<uint32_t>(text16.size()));
  InternedString a(narrow);
  InternedString b(wide);
  InternedString c(text.c_str());
  EXPECT_EQ(a.record(), b.record());
  EXPECT_EQ(a.record(), c.record());
  EXPECT_TRUE(a.record()->IsInterned());
  EXPECT_EQ(runtime_base::InternedStringCountForCurrentThread(), before + 1);
  // Interning an interned record adds one reference to the same record.
  int count = a.record()->count;
  RefString again = a.string().ToInterned();
  EXPECT_EQ(again.record(), a.record());
  EXPECT_EQ(a.record()->count, count + 1);
  EXPECT_TRUE(RefString().ToInterned().IsNull());
  // Interned strings compare by record pointer, so different texts must have different records.
  EXPECT_FALSE(InternedString("other-text") == a);
}

TEST(RefStringTest, InternTablesBelongToTheirThread) {
  InternedString here("per-thread");
  RefStringRecord* there = nullptr;
  std::thread worker([&] {
    InternedString mine("per-thread");
    there = mine.record();
    // A new thread starts with an empty table: "per-thread", interned by the main thread above, is
    // not counted here.
    EXPECT_EQ(runtime_base::InternedStringCountForCurrentThread(), 1u);
  });
  // The join makes the worker's write to `there` visible. From here on that pointer is only
  // compared, not followed, because the worker's handle is already gone.
  worker.join();
  EXPECT_NE(there, here.record());
}

TEST(RefStringTest, RecordHashIsCachedAndWidthIndependent) {
  RefString narrow = Make("hash me");
  RefString wide = MakeRefString16(u"hash me", 7);
  // 0 stands for a hash not yet computed; the first RecordHash call stores it in the record.
  EXPECT_EQ(narrow.record()->CachedHash(), 0u);
  uint32_t hash = runtime_base::RecordHash(narrow.record());
  EXPECT_EQ(narrow.record()->CachedHash(), hash);
  EXPECT_EQ(runtime_base::RecordHash(wide.record()), hash);
  EXPECT_TRUE(narrow.Is8Bit());  // caching keeps the flags
}

TEST(RefStringTest, CaseInsensitiveSpanEquality) {
  RefString upper = Make("Content-Type");
  // Differs from the other string in both case and width, so the comparison has to bridge the two
  // at once.
  RefString lower = MakeRefString16(u"content-type", 12);
  EXPECT_TRUE(runtime_base::StringSpansEqualIgnoringAsciiCase(RefStringSpan::FromRefString(upper),
                                                              RefStringSpan::FromRefString(lower)));
  EXPECT_FALSE(runtime_base::StringSpansEqual(RefStringSpan::FromRefString(upper),
                                              RefStringSpan::FromRefString(lower)));
  // Only ASCII letters: U+00C9 and U+00E9 differ.
  RefString e1 = Make("\xC9");
  RefString e2 = Make("\xE9");
  EXPECT_FALSE(runtime_base::StringSpansEqualIgnoringAsciiCase(RefStringSpan::FromRefString(e1),
                                                               RefStringSpan::FromRefString(e2)));
}

TEST(RefStringTest, StaticRecordsSurviveTheirLastRelease) {
  RefStringRecord* record =
      runtime_base::MakeStaticStringRecord(reinterpret_cast<const uint8_t*>("static"), 6, 0);
  // The hash is already there without a call to RecordHash, unlike in an ordinary new record.
  EXPECT_NE(record->CachedHash(), 0u);
  { RefString a = RefString::Adopt(record); }
  // The block above adopted the record and released it again. Taking a new reference and reading
  // the text works only if that release did not free it.
  RefString b(record);
  EXPECT_TRUE(b.EqualsCString("static"));
}

TEST(HostStringHandleTest, CopiesShareTheText) {
  HostStringHandle title;
  MakeHostStringFromStdString(&title, std::string("Kiln"));
  HostStringHandle copy;
  InitStringHandleFrom(&copy, title);
  EXPECT_EQ(runtime_base::HostStringUtf8(copy), "Kiln");
  EXPECT_EQ(runtime_base::HostStringShareCount(title), 2);
  // Self-assignment must leave the share count at 2.
  runtime_base::AssignHostString(&copy, copy);
  EXPECT_EQ(runtime_base::HostStringShareCount(title), 2);
  runtime_base::ReleaseHostString(&copy);
  // Releasing a host string also clears the handle, which ReleaseRefString does not do. That lets
  // the released title below read as empty text.
  EXPECT_EQ(copy.record, nullptr);
  EXPECT_EQ(runtime_base::HostStringShareCount(title), 1);
  runtime_base::ReleaseHostString(&title);
  EXPECT_EQ(runtime_base::HostStringUtf8(title), "");
}

TEST(RefStringTest, Utf8TextOfBothWidths) {
  RefString latin;
  // Latin-1 units: 0xE9 is one unit here and two bytes, C3 A9, in UTF-8.
  const uint8_t latin_units[] = {'c', 'a', 'f', 0xE9};
  latin = RefString::Adopt(runtime_base::MakeStringRecord8(latin_units, 4));
  EXPECT_EQ(RefStringToUtf8(latin), "caf\xC3\xA9");
  EXPECT_EQ(RefStringToUtf8(RefString()), "");
  // The rows cover UTF-8 sequences of one to four bytes, the last from a surrogate pair, and then
  // unpaired surrogates, where the neighbouring "x" must come through intact.
  struct Case {
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u00E9\u4E2D", "\xC3\xA9\xE4\xB8\xAD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t{0xD83D}) + u"x", "\xEF\xBF\xBDx"},  // lone lead surrogate
      {u"x" + std::u16string(1, char16_t{0xDE00}), "x\xEF\xBF\xBD"},  // lone trail surrogate
  };
  for (const Case& c : cases) {
    RefString text = MakeRefString16(c.units.data(), static_cast<uint32_t>(c.units.size()));
    EXPECT_EQ(RefStringToUtf8(text), c.utf8);
  }
}

TEST(HostStringHandleTest, RecordInitialisation) {
  struct Member {
    int value = 7;
  };
  alignas(HostRecordWithString<Member>) unsigned char storage[sizeof(HostRecordWithString<Member>)];
  // Filling the storage first makes a field that the initialisation skips show up as 0xAB bytes
  // instead of passing as a chance zero.
  memset(storage, 0xAB, sizeof(storage));
  auto* record = reinterpret_cast<HostRecordWithString<Member>*>(storage);
  InitHostRecordWithString(record);
  EXPECT_EQ(record->string.record, nullptr);
  // 7 comes from the default member initializer, so the member must be constructed, not merely
  // zeroed.
  EXPECT_EQ(record->member.value, 7);
  EXPECT_FALSE(record->flag);
}

}  // namespace
}  // namespace engine
