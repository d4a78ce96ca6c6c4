/*
 * Exercises the accumulator, concatenation nodes and StringPair by reading record identity,
 * reference counts, width and characters. MakeString and Units turn literals into engine strings
 * and back, so a result of either width compares with one UTF-16 literal. Counts are compared
 * exactly, so it matters which handles are alive at each check: an extra RefString kept in scope
 * would fail a test.
 */
#include "engine/heap/string_accumulator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

RefString MakeString(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

std::u16string Units(const RefString& string) {
  std::u16string units;
  for (uint32_t i = 0; i < string.Length(); ++i) units.push_back(string[i]);
  return units;
}

TEST(StringAccumulatorTest, UsageExample) {
  RefString name = MakeString("price");
  StringAccumulator text;
  text.AppendSpan(RefStringSpan::FromRefString(name));
  EXPECT_EQ(text.adopted_string().record(), name.record());  // adopted
  text.AppendByte(':');
  EXPECT_TRUE(text.adopted_string().IsNull());
  // U+20AC does not fit in a byte, so the six characters "price:" already buffered are widened
  // before it is appended.
  text.AppendUnit16(0x20AC);
  EXPECT_FALSE(text.is_8bit());
  RefString result;
  text.ToString(&result);
  EXPECT_EQ(Units(result), u"price:\u20AC");
}

TEST(StringAccumulatorTest, AWholeRecordIsAdoptedAPartialSpanCopied) {
  RefString whole = MakeString("whole");
  {
    StringAccumulator adopted;
    adopted.AppendSpan(RefStringSpan::FromRefString(whole));
    // One reference is held by `whole` and one by the accumulator.
    EXPECT_EQ(whole.record()->count, 2);
    EXPECT_FALSE(adopted.HasBuffer());
    RefString out;
    adopted.ToString(&out);
    EXPECT_EQ(out.record(), whole.record());  // nothing was copied
  }
  // Leaving the scope released both `out` and the accumulator, so only `whole` still counts.
  EXPECT_EQ(whole.record()->count, 1);
  // Each span misses being the whole five-character record in one way: the prefix starts at the
  // first character but stops after 3, the offset starts at the second and runs 4 to the end.
  struct Case {
    const char* name;
    RefStringSpan span;
  } partial[] = {
      {"prefix", {whole.record(), whole.record()->Characters8(), 3}},
      {"offset", {whole.record(), whole.record()->Characters8() + 1, 4}},
  };
  for (const Case& c : partial) {
    SCOPED_TRACE(c.name);
    StringAccumulator copied;
    copied.AppendSpan(c.span);
    EXPECT_TRUE(copied.HasBuffer());
    // Copying characters takes no reference to the source record.
    EXPECT_EQ(whole.record()->count, 1);
    RefString out;
    copied.ToString(&out);
    EXPECT_NE(out.record(), whole.record());
    EXPECT_EQ(out.Length(), c.span.length);
  }
  // Length 0 but a buffer already: copied, not adopted.
  StringAccumulator buffered;
  buffered.EnsureBuffer8(4);
  buffered.AppendSpan(RefStringSpan::FromRefString(whole));
  EXPECT_TRUE(buffered.HasBuffer());
  EXPECT_TRUE(buffered.adopted_string().IsNull());
  EXPECT_EQ(buffered.length(), 5u);
}

TEST(StringAccumulatorTest, WideningOnlyAbove255) {
  StringAccumulator text;
  text.AppendCString("ab");
  // 0xFF is the last value that AppendUnit16 passes on to AppendByte; 0x100 is the first that
  // widens.
  text.AppendUnit16(0x00FF);
  EXPECT_TRUE(text.is_8bit());
  text.AppendUnit16(0x0100);
  EXPECT_FALSE(text.is_8bit());
  text.AppendByte('z');  // zero-extended in a 16-bit accumulator
  RefString out;
  text.ToString(&out);
  EXPECT_FALSE(out.Is8Bit());
  EXPECT_EQ(Units(out), u"ab\u00FF\u0100z");
  // An adopted 16-bit string widens nothing but is copied before the first append.
  RefString wide = MakeRefString16(u"\u0394x", 2);
  StringAccumulator adopted;
  adopted.AppendSpan(RefStringSpan::FromRefString(wide));
  EXPECT_FALSE(adopted.is_8bit());
  // AppendByte forwards to AppendUnit16 because the accumulator is already 16-bit, and that copies
  // both adopted units into a new buffer before adding '!'.
  adopted.AppendByte('!');
  adopted.ToString(&out);
  EXPECT_EQ(Units(out), u"\u0394x!");
}

TEST(StringAccumulatorTest, TheSeventeenthCharacterLeavesInlineStorage) {
  StringAccumulator text;
  for (int i = 0; i < 16; ++i) text.AppendByte(static_cast<uint8_t>('a' + i));
  // The buffer object is private; its growth shows through the public vector type it uses.
  ByteVector bytes;
  for (int i = 0; i < 16; ++i) bytes.Append(static_cast<uint8_t>(i));
  EXPECT_TRUE(bytes.IsOnInlineStorage());
  EXPECT_EQ(bytes.capacity(), 16u);
  bytes.Append(16);
  EXPECT_FALSE(bytes.IsOnInlineStorage());
  EXPECT_GE(bytes.capacity(), 32u);
  // Doubling 16 asks for 32 elements, and the capacity is whatever allocation size the partition
  // gives for them, so it may exceed 32.
  EXPECT_EQ(bytes.capacity(), VectorAllocationSize<1>(32));
  for (int i = 0; i < 17; ++i) EXPECT_EQ(bytes[i], i);
  text.AppendByte('q');
  RefString out;
  text.ToString(&out);
  EXPECT_TRUE(out.EqualsCString("abcdefghijklmnopq"));
  UInt16Vector units;
  for (int i = 0; i < 17; ++i) units.Append(static_cast<char16_t>(0x400 + i));
  // The allocation size is in bytes, hence the division by the two bytes of a unit.
  EXPECT_EQ(units.capacity(), VectorAllocationSize<2>(32) / 2);
  EXPECT_EQ(units[16], 0x410);
}

TEST(StringAccumulatorTest, ClearReturnsToTheEmptyState) {
  StringAccumulator text;
  // A 16-bit character makes Clear undo the width as well as the length and the buffer.
  text.AppendUnit16(0x3000);
  text.Clear();
  EXPECT_EQ(text.length(), 0u);
  EXPECT_TRUE(text.is_8bit());
  EXPECT_FALSE(text.HasBuffer());
  RefString out;
  text.ToString(&out);
  EXPECT_FALSE(out.IsNull());
  EXPECT_TRUE(out.IsEmpty());
}

TEST(StringConcatenationTest, WidthsAndOrder) {
  RefString null;
  RefString out;
  // A null string adds length 0 and is skipped in WritePart before its record is read.
  MakeConcatenatedString(null + "literal", &out);
  EXPECT_TRUE(out.Is8Bit());
  EXPECT_TRUE(out.EqualsCString("literal"));
  RefString wide = MakeRefString16(u"\u03A9", 1);
  RefString dir = MakeString("dir");
  // The lengths add up to 1 + 3 + 1 + 1 + 4 = 10, and the single 16-bit part makes the whole
  // record 16-bit.
  MakeConcatenatedString(CStringPart{"/"} + dir + "/" + wide + ".txt", &out);
  EXPECT_FALSE(out.Is8Bit());
  EXPECT_EQ(Units(out), u"/dir/\u03A9.txt");
  EXPECT_EQ(out.record()->count, 1);
  EXPECT_EQ(dir.record()->count, 1);  // the nodes' references are gone
  RefString empty = MakeString("");
  MakeConcatenatedString(empty + "" + null, &out);
  EXPECT_EQ(out.Length(), 0u);
  EXPECT_FALSE(out.IsNull());
  auto node = dir + dir;
  EXPECT_EQ(dir.record()->count, 3);  // a node holds references while it lives
  EXPECT_EQ(ConcatenatedLength(node), 6u);
}

// Adding 2^31 to 2^31 wraps to 0, which is less than either operand, so CheckedAdd traps before a
// result is allocated. The death test runs the block in a child process.
TEST(StringConcatenationTest, ALengthPast32BitsTraps) {
  EXPECT_DEATH(
      {
        uint8_t* characters = nullptr;
        // 2^31 characters, mapped but never touched.
        RefString half =
            RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(1u << 31, &characters));
        RefString out;
        MakeConcatenatedString(half + half, &out);
      },
      "overflows");
}

TEST(StringPairTest, TheHandedOverSecondKeepsItsCount) {
  RefString first = MakeString("first");
  RefString second = MakeString("second");
  // Construct creates both members with placement new, so it is given raw storage; handles already
  // living there would be overwritten without being released.
  alignas(StringPair) unsigned char storage[sizeof(StringPair)];
  auto* pair = reinterpret_cast<StringPair*>(storage);
  RefStringRecord* second_record = second.record();
  StringPair::Construct(pair, first, std::move(second));
  EXPECT_EQ(first.record()->count, 2);
  // The by-value parameter takes over the caller's reference, the copy in the pair makes it 2, and
  // the parameter's end brings it back to 1.
  EXPECT_EQ(second_record->count, 1);
  // Raw storage has no automatic destructor. This drops the last reference to the second record,
  // so `second_record` must not be read afterwards.
  pair->~StringPair();
  EXPECT_EQ(first.record()->count, 1);
}

}  // namespace
}  // namespace engine
