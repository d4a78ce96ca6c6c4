/*
 * Exercises the list value through its public calls: typed lookups, storing past the end,
 * insertion, removal, and the exchange of storage with another value. Integers turns a list into
 * plain numbers so that a test can compare the whole content with a literal or a standard vector
 * in one step. The longest test applies the same pseudo-random operations to a list and to a
 * vector and compares the two after each step, while the death test expects a wrong argument to
 * end the process.
 */
#include "base/values/value_list.h"

#include <gtest/gtest.h>

#include <random>

#include "base/values/value_dictionary.h"

namespace base {
namespace {

// An element that is not an integer shows as -1, because the failed read leaves the preset value
// alone. A stored -1 would look the same, so the tests here store non-negative numbers.
std::vector<int32_t> Integers(const ValueList& list) {
  std::vector<int32_t> out;
  for (const Value& element : list) {
    int32_t value = -1;
    element.AsInteger(&value);
    out.push_back(value);
  }
  return out;
}

TEST(ValueListTest, UsageExample) {
  ValueList list;
  list.AddInteger(1);
  list.AddString("two");
  std::string second;
  EXPECT_TRUE(list.LookupStringAt(1, &second));
  EXPECT_EQ(second, "two");
  // With two elements present, a store at index 4 grows the list to five: indexes 2 and 3 are
  // filled with none values and index 4 gets the 5.
  EXPECT_TRUE(list.StoreAt(4, MakeIntegerValue(5)));
  ASSERT_EQ(list.size(), 5u);
  const Value* padding = nullptr;
  ASSERT_TRUE(list.ElementAt(2, &padding));
  EXPECT_TRUE(padding->is_none());
}

TEST(ValueListTest, StoreAtPadsWithNulls) {
  ValueList list;
  EXPECT_TRUE(list.StoreAt(3, MakeIntegerValue(7)));
  EXPECT_EQ(Integers(list), (std::vector<int32_t>{-1, -1, -1, 7}));
  // Index 1 exists by now, so the store replaces the padding there and the length stays 4.
  EXPECT_TRUE(list.StoreAt(1, MakeIntegerValue(8)));
  EXPECT_EQ(Integers(list), (std::vector<int32_t>{-1, 8, -1, 7}));
  EXPECT_FALSE(list.StoreAt(0, nullptr));
}

TEST(ValueListTest, LookupsOutOfRangeOrOfAnotherTypeFail) {
  ValueList list;
  list.AddInteger(3);
  list.AddString("s");
  double d = 0;
  EXPECT_TRUE(list.LookupDoubleAt(0, &d));
  EXPECT_EQ(d, 3.0);
  int32_t i = 42;
  EXPECT_FALSE(list.LookupIntegerAt(1, &i));
  EXPECT_FALSE(list.LookupIntegerAt(2, &i));
  // This is the largest 64-bit index. Adding one to it wraps to 0, so a bounds check built on
  // index + 1 would wrongly accept it.
  EXPECT_FALSE(list.LookupIntegerAt(~uint64_t{0}, &i));
  EXPECT_EQ(i, 42);
  std::u16string wide;
  EXPECT_TRUE(list.LookupString16At(1, &wide));
  EXPECT_EQ(wide, u"s");
}

TEST(ValueListTest, InsertAndRemove) {
  ValueList list;
  for (int32_t n : {1, 2, 3}) list.AddInteger(n);
  EXPECT_TRUE(list.InsertAt(3, MakeIntegerValue(4)));  // at the size: appends
  // Four elements are present, so 4 is the last valid insert position. Unlike StoreAt, InsertAt
  // refuses a gap instead of padding it.
  EXPECT_FALSE(list.InsertAt(5, MakeIntegerValue(9)));
  EXPECT_TRUE(list.InsertAt(0, MakeIntegerValue(0)));
  EXPECT_EQ(Integers(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  std::unique_ptr<Value> removed;
  EXPECT_TRUE(list.RemoveAt(2, &removed));
  EXPECT_TRUE(*removed == Value(2));
  // The removal above left four elements, so index 4 is one past the last. Insertion accepts that
  // position, removal does not.
  EXPECT_FALSE(list.RemoveAt(4, nullptr));
  EXPECT_EQ(Integers(list), (std::vector<int32_t>{0, 1, 3, 4}));
  list.RemoveAll();
  EXPECT_TRUE(list.empty());
}

// A fixed-seed walk of random operations against a plain vector of integers.
TEST(ValueListTest, ModelAgainstStandardVector) {
  std::mt19937 random(7);
  ValueList list;
  std::vector<int32_t> model;
  for (int step = 0; step < 2000; ++step) {
    const int32_t value = static_cast<int32_t>(random() % 1000);
    // The range 0 to size + 1 covers the existing elements, the end position and one position
    // beyond it, so refusals are tested as well. For an empty model the index is 0 or 1.
    const uint64_t index = random() % (model.size() + 2);
    switch (random() % 4) {
      case 0:
        list.AddInteger(value);
        model.push_back(value);
        break;
      case 1:
        EXPECT_EQ(list.InsertAt(index, MakeIntegerValue(value)), index <= model.size());
        if (index <= model.size()) model.insert(model.begin() + index, value);
        break;
      case 2:
        EXPECT_EQ(list.RemoveAt(index, nullptr), index < model.size());
        if (index < model.size()) model.erase(model.begin() + index);
        break;
      case 3:
        // A store past the end would pad with none values, which a vector of integers cannot
        // represent, so those indexes are skipped.
        if (index < model.size()) {
          EXPECT_TRUE(list.StoreAt(index, MakeIntegerValue(value)));
          model[index] = value;
        }
        break;
    }
    ASSERT_EQ(Integers(list), model) << "step " << step;
  }
}

TEST(ValueListTest, PushBackOfOwnElementWhileGrowing) {
  ValueList list;
  list.AddString("first element, long enough to live on the heap");
  for (int i = 0; i < 20; ++i) {
    Value* first = nullptr;
    // The pointer is fetched again in each round because an append may move the elements and leave
    // an older pointer dangling.
    ASSERT_TRUE(list.ElementAt(0, &first));
    list.PushBack(Value::CopyFrom(*first));
  }
  Value* first = nullptr;
  ASSERT_TRUE(list.ElementAt(0, &first));
  // PushBack is handed the list's own element here, not a temporary copy, so the text must survive
  // even if the append reallocates the storage that element lives in.
  list.PushBack(std::move(*first));
  std::string last;
  EXPECT_TRUE(list.LookupStringAt(list.size() - 1, &last));
  EXPECT_EQ(last, "first element, long enough to live on the heap");
}

TEST(ValueListTest, ExchangeAndTakeFromOwned) {
  ValueList list;
  list.AddInteger(1);
  Value other = Value::ConstructOfType(Value::kList);
  // The other value starts as an empty list, so the swap leaves this list empty and the other with
  // the single integer.
  list.ExchangeStorage(&other);
  EXPECT_TRUE(list.empty());
  const ValueList* other_view = nullptr;
  ASSERT_TRUE(other.AsList(&other_view));
  EXPECT_EQ(other_view->size(), 1u);
  // Exchanging a list with itself must be accepted; the test asks no more than that the call
  // returns.
  list.ExchangeStorage(&list);
  EXPECT_EQ(ValueList::TakeFromOwned(std::make_unique<ValueDictionary>()), nullptr);
  EXPECT_NE(ValueList::TakeFromOwned(std::make_unique<ValueList>()), nullptr);
}

TEST(ValueListDeathTest, ExchangeWithNonListTraps) {
  ValueList list;
  Value text("x");
  // The statement runs in a child process, which must die with a message matching "non-list"; the
  // test process goes on.
  EXPECT_DEATH(list.ExchangeStorage(&text), "non-list");
}

}  // namespace
}  // namespace base
