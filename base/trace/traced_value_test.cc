/*
 * Checks the recorded payload in two ways: byte by byte at fixed offsets, and through the JSON
 * that the replay produces from it. Json() drives the second path, so a failure there can come
 * from the writers, from ToValue or from the JSON writer. One test parses the text back into
 * values to check the structure and not the spelling.
 */
#include "base/trace/traced_value.h"

#include <string.h>

#include "base/trace/overhead_tally.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gtest/gtest.h"

namespace base {
namespace {

std::string Json(const TracedValue& value) {
  std::string json;
  value.AppendAsJson(&json);
  return json;
}

TEST(TracedValueTest, EmptyAndRepeatedKeys) {
  TracedValue empty;
  EXPECT_EQ(Json(empty), "{}");

  TracedValue value;
  // Both forms of key name the same entry, so the second write wins. The 5 becomes true before
  // SetBool sees it, and the output is in key order, not write order.
  value.SetInt("a", 1);
  value.SetIntCopyKey("a", 2);
  value.SetBool("flag", 5);
  value.SetStringCopyKey("dotted.key", "text");
  EXPECT_EQ(Json(value), "{\"a\":2,\"dotted.key\":\"text\",\"flag\":true}");
}

TEST(TracedValueTest, ItemLayout) {
  TracedValue value;
  value.SetString("k", "abcde");
  const MessageBuffer& buffer = value.buffer();
  // Tag with padding, the length, the text padded to 8, then the static key's tag and address.
  ASSERT_EQ(buffer.payload_size(), 4u + 4u + 8u + 4u + 8u);
  const char* payload = buffer.payload();
  EXPECT_EQ(payload[0], 's');
  EXPECT_EQ(payload[1], 0);
  int32_t length;
  memcpy(&length, payload + 4, 4);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(memcmp(payload + 8, "abcde\0\0\0", 8), 0);
  // The key starts at 4 + 4 + 8 = 16, after the value. Only its tag is compared, because the
  // address is not known in advance.
  EXPECT_EQ(payload[16], '*');

  TracedValue flag;
  flag.AppendBool(5);
  int32_t stored;
  // An appended bool has no key: four bytes of tag, then the 32-bit value at offset 4.
  memcpy(&stored, flag.buffer().payload() + 4, 4);
  EXPECT_EQ(stored, 1);
}

TEST(TracedValueTest, NestingListsAndSplicing) {
  TracedValue inner;
  inner.SetDouble("d", 1.5);
  inner.BeginList("l");
  inner.AppendInt(1);
  inner.EndList();

  TracedValue value;
  value.BeginList("lists");
  value.AppendInt(1);
  value.AppendString("two");
  value.BeginDictInList();
  value.SetBoolCopyKey("b", false);
  value.EndDict();
  // This lands in the list again only if the end of the dictionary went back to the list and not
  // to the root; the count of four below depends on it.
  value.AppendDouble(0.25);
  value.EndList();
  value.SetNested("inner", inner);
  value.BeginDictCopyKey("d");
  value.SetInt("x", -3);
  value.EndDict();

  std::unique_ptr<Value> parsed = ReadJson(Json(value));
  ASSERT_NE(parsed, nullptr) << Json(value);
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(parsed->AsDictionary(&dictionary));
  const ValueList* lists = nullptr;
  ASSERT_TRUE(dictionary->LookupListForKey("lists", &lists));
  ASSERT_EQ(lists->size(), 4u);
  std::string two;
  EXPECT_TRUE(lists->LookupStringAt(1, &two));
  EXPECT_EQ(two, "two");
  double d = 0;
  EXPECT_TRUE(dictionary->LookupDoubleAtPath("inner.d", &d));
  EXPECT_EQ(d, 1.5);
  int32_t x = 0;
  EXPECT_TRUE(dictionary->LookupIntegerAtPath("d.x", &x));
  EXPECT_EQ(x, -3);
}

TEST(TracedValueTest, ListInsideListKeepsOrder) {
  TracedValue value;
  value.BeginList("rows");
  for (int32_t row = 0; row < 3; ++row) {
    value.BeginDictInList();
    value.EndDict();
  }
  value.EndList();
  // A list element that is itself a list is written with the value writer.
  ValueList nested;
  auto inner = std::make_unique<ValueList>();
  inner->AddInteger(1);
  inner->AddInteger(2);
  nested.AddLast(std::move(inner));
  nested.AddInteger(3);
  value.SetValueCopyKey("nested", nested);
  EXPECT_EQ(Json(value), "{\"nested\":[[1,2],3],\"rows\":[{},{},{}]}");
}

TEST(TracedValueTest, ValueTreesDropNoneAndBinaryMembers) {
  ValueDictionary tree;
  tree.StoreIntegerForKey("int", 4);
  tree.StoreForKey("none", std::make_unique<Value>());
  tree.StoreForKey("bytes", MakeBinaryValue("ab", 2));
  tree.StoreStringForKey("s", "t");
  TracedValue value;
  value.SetValueCopyKey("tree", tree);
  // A none value leaves out its key too, so "gone" is missing from the output and does not appear
  // as null.
  value.SetValueCopyKey("gone", Value());
  EXPECT_EQ(Json(value), "{\"tree\":{\"int\":4,\"s\":\"t\"}}");
}

TEST(TracedValueTest, OverheadEstimate) {
  TracedValue value;
  value.SetInt("a", 1);
  OverheadTally tally;
  value.EstimateOverhead(&tally);
  const OverheadEntry* entry = tally.Find(kOverheadKindTracedValue);
  ASSERT_NE(entry, nullptr);
  // The 4 is the header, which the capacity does not include.
  EXPECT_EQ(entry->allocated_bytes, value.buffer().capacity() + 4);
  EXPECT_EQ(entry->resident_bytes, 4u + value.buffer().payload_size());
}

}  // namespace
}  // namespace base
