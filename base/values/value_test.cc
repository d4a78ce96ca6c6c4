/*
 * Pins down the behaviour shared by the value types: which typed reads succeed, how text and
 * non-finite numbers are converted, when two values are equal, and what copying, moving and
 * pruning leave behind. Scalars are tested on Value directly, while nested trees are built with
 * ValueDictionary and ValueList. Output variables are often preset to a recognisable value, so a
 * test can tell a read that wrote its result from one that left the variable alone.
 */
#include "base/values/value.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

TEST(ValueTest, UsageExample) {
  Value count(3);
  int32_t n = 0;
  EXPECT_TRUE(count.AsInteger(&n));
  EXPECT_EQ(n, 3);
  std::unique_ptr<Value> copy = count.Clone();
  EXPECT_TRUE(Value::SameAs(count, *copy));
}

TEST(ValueTest, NonFiniteDoublesAreStoredAsZero) {
  // The same input goes in by three routes, the constructor, a list and a dictionary path, because
  // the replacement by zero must hold whichever one a caller uses.
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    Value value(bad);
    EXPECT_EQ(value.type(), Value::kDouble);
    EXPECT_EQ(value.NumberAsDouble(), 0.0);
    ValueList list;
    list.AddDouble(bad);
    ValueDictionary dictionary;
    dictionary.StoreDoubleAtPath("a.b", bad);
    // The preset 1 shows that the lookup really wrote 0.0; it is set again before the second
    // lookup for the same reason.
    double out = 1;
    EXPECT_TRUE(list.LookupDoubleAt(0, &out));
    EXPECT_EQ(out, 0.0);
    out = 1;
    EXPECT_TRUE(dictionary.LookupDoubleAtPath("a.b", &out));
    EXPECT_EQ(out, 0.0);
  }
}

TEST(ValueTest, TypedAccess) {
  double d = 0;
  EXPECT_TRUE(Value(7).AsDouble(&d));
  EXPECT_EQ(d, 7.0);
  int32_t i = 5;
  // The conversion goes one way: an integer reads as a double, but a double does not read as an
  // integer, even when it is whole like 7.0.
  EXPECT_FALSE(Value(7.0).AsInteger(&i));
  EXPECT_EQ(i, 5);  // untouched on a type mismatch
  std::u16string wide;
  // Narrow text is UTF-8 and wide text UTF-16, so the four bytes after "gr" become two code units.
  EXPECT_TRUE(Value("gr\xC3\xBC\xC3\x9F").AsString(&wide));
  EXPECT_EQ(wide, u"gr\u00FC\u00DF");
  std::string narrow;
  // 0xD800 is a high surrogate without its partner and has no UTF-8 form. It comes out as the
  // replacement character U+FFFD, which is the bytes EF BF BD.
  EXPECT_TRUE(Value(std::u16string(u"x") + char16_t{0xD800}).AsString(&narrow));
  EXPECT_EQ(narrow, "x\xEF\xBF\xBD");
  std::unique_ptr<Value> binary = MakeBinaryValue("ab", 2);
  EXPECT_EQ(binary->BinaryBytes(), (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_FALSE(binary->AsString(&narrow));
}

TEST(ValueDeathTest, WrongTypeForNumberOrBytesTraps) {
  // These two accessors return their result directly and have no way to report failure, so a wrong
  // type ends the process, whereas the As calls return false.
  EXPECT_DEATH(Value("x").NumberAsDouble(), "not a number");
  EXPECT_DEATH(Value(1).BinaryBytes(), "not binary");
}

TEST(ValueTest, Equality) {
  // The type takes part in equality, so the integer 1 and the double 1.0 differ although their
  // numbers match.
  EXPECT_FALSE(Value(1) == Value(1.0));
  // Doubles compare as numbers, not by their bits: the two zeros differ in the sign bit and are
  // still equal.
  EXPECT_TRUE(Value(0.0) == Value(-0.0));
  EXPECT_TRUE(ValueDictionary() == ValueDictionary());
  EXPECT_TRUE(Value() == Value());
  ValueList ab;
  ab.AddString("a");
  ab.AddString("b");
  ValueList ba;
  ba.AddString("b");
  ba.AddString("a");
  EXPECT_FALSE(ab == ba);
  EXPECT_TRUE(ab == *ab.Clone());
}

// A nested tree copied deeply: changing the copy leaves the original alone.
TEST(ValueTest, CopiesAreDeep) {
  ValueDictionary original;
  // The path creates a dictionary under "a" that holds "b". Together with the list below, the copy
  // has to descend into both kinds of container.
  original.StoreIntegerAtPath("a.b", 1);
  auto list = std::make_unique<ValueList>();
  list->AddString("x");
  original.StoreForKey("list", std::move(list));
  std::unique_ptr<ValueDictionary> copy = original.Clone();
  // Equality is established first, so that the inequality at the end can come only from the
  // changes made to the copy.
  ASSERT_TRUE(*copy == original);
  copy->StoreIntegerAtPath("a.b", 2);
  ValueList* copied_list = nullptr;
  ASSERT_TRUE(copy->LookupListForKey("list", &copied_list));
  copied_list->AddString("y");
  int32_t b = 0;
  EXPECT_TRUE(original.LookupIntegerAtPath("a.b", &b));
  EXPECT_EQ(b, 1);
  const ValueList* original_list = nullptr;
  ASSERT_TRUE(original.LookupListForKey("list", &original_list));
  EXPECT_EQ(original_list->size(), 1u);
  EXPECT_FALSE(*copy == original);
}

TEST(ValueTest, MovedFromValueKeepsItsTypeWithEmptyPayload) {
  ValueDictionary dictionary;
  dictionary.StoreIntegerForKey("k", 1);
  // The entries move into the new value, while the source stays a dictionary with no entries,
  // which is why the calls on it below are still valid.
  Value taken(std::move(dictionary));
  EXPECT_EQ(dictionary.type(), Value::kDictionary);
  EXPECT_EQ(dictionary.size(), 0u);
  EXPECT_FALSE(dictionary.ContainsKey("k"));
  EXPECT_TRUE(taken.is_dictionary());
  dictionary.StoreIntegerForKey("again", 2);  // usable again
  EXPECT_TRUE(dictionary.ContainsKey("again"));

  Value text("abc");
  Value moved_text(std::move(text));
  // The preset text proves that reading the moved-from string succeeds and writes an empty string,
  // instead of leaving the output as it was.
  std::string out = "junk";
  EXPECT_EQ(text.type(), Value::kString);
  EXPECT_TRUE(text.AsString(&out));
  EXPECT_EQ(out, "");

  ValueList list;
  list.AddInteger(1);
  Value moved_list = std::move(list);
  EXPECT_EQ(list.type(), Value::kList);
  EXPECT_TRUE(list.empty());
}

// A container assigned one of its own members (a dictionary's entry value, a list's element)
// becomes that member; the member is taken out before the container's payload goes.
TEST(ValueTest, AssigningAContainerItsOwnMemberKeepsTheMember) {
  ValueDictionary dictionary;
  dictionary.StoreStringAtPath("inner.text", "kept beyond the inline buffer of a short string");
  Value* inner = nullptr;
  ASSERT_TRUE(dictionary.LookupForKey("inner", &inner));
  // The cast selects the dictionary's own move assignment. Afterwards "text", formerly reached as
  // "inner.text", sits at the top level and "inner" is gone.
  dictionary = std::move(*static_cast<ValueDictionary*>(inner));
  std::string text;
  EXPECT_TRUE(dictionary.LookupStringForKey("text", &text));
  EXPECT_EQ(text, "kept beyond the inline buffer of a short string");
  EXPECT_EQ(dictionary.size(), 1u);

  ValueList outer;
  auto nested = std::make_unique<ValueList>();
  nested->AddString("a string long enough to live on the heap, not inline");
  nested->AddInteger(2);
  outer.AddLast(std::move(nested));
  Value* element = nullptr;
  ASSERT_TRUE(outer.ElementAt(0, &element));
  // Through this reference the assignment is chosen by the static type Value, so the base class
  // path is covered as well as the derived one above.
  Value& as_value = outer;
  as_value = std::move(*element);
  // The outer list had one element, the nested list; it now has that list's two, the string and
  // the integer 2.
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_TRUE(outer.LookupStringAt(0, &text));
  EXPECT_EQ(text, "a string long enough to live on the heap, not inline");
}

TEST(ValueTest, ConstructOfTypeGivesEmptyForms) {
  // The codes 0 to 7 must each give a value that reports the very code it was made from.
  for (int32_t type = 0; type < 8; ++type) {
    Value value = Value::ConstructOfType(type);
    EXPECT_EQ(value.type(), type);
  }
  ValueDictionary* dictionary = nullptr;
  Value empty_dictionary = Value::ConstructOfType(Value::kDictionary);
  ASSERT_TRUE(empty_dictionary.AsDictionary(&dictionary));
  EXPECT_TRUE(dictionary->empty());
}

TEST(ValueTest, PrunedCopy) {
  ValueDictionary only_empty_list;
  only_empty_list.StoreForKey("l", std::make_unique<ValueList>());
  // Pruning drops the empty list and leaves the dictionary itself empty. The member call still
  // returns an empty dictionary, while the static call further down returns null for the same
  // input.
  std::unique_ptr<ValueDictionary> pruned = only_empty_list.PrunedCopy();
  ASSERT_NE(pruned, nullptr);
  EXPECT_TRUE(pruned->empty());
  EXPECT_EQ(Value::PrunedCopy(only_empty_list), nullptr);

  ValueList with_null;
  // A none element counts as content: the list has one element, so it is not empty and pruning
  // keeps it unchanged.
  with_null.AddLast(std::make_unique<Value>());
  std::unique_ptr<Value> pruned_list = Value::PrunedCopy(with_null);
  ASSERT_NE(pruned_list, nullptr);
  EXPECT_TRUE(*pruned_list == with_null);

  ValueDictionary mixed;
  mixed.StoreIntegerAtPath("keep.x", 1);
  // The empty dictionary under "drop" disappears together with its key, while the scalars and the
  // path leading to one of them stay.
  mixed.StoreForKey("drop", std::make_unique<ValueDictionary>());
  mixed.StoreIntegerForKey("z", 2);
  ValueDictionary expected;
  expected.StoreIntegerAtPath("keep.x", 1);
  expected.StoreIntegerForKey("z", 2);
  EXPECT_TRUE(*mixed.PrunedCopy() == expected);
}

TEST(ValueTest, TypeNames) {
  std::ostringstream out;
  // A code without a name prints as its number, so a bad type can still be read in a log.
  out << Value::kDictionary << "," << static_cast<Value::Type>(9);
  EXPECT_EQ(out.str(), "dictionary,<type 9>");
}

}  // namespace
}  // namespace base
