#include "base/values/value_dictionary.h"

#include <gtest/gtest.h>

#include "base/values/value_list.h"

namespace base {
namespace {

std::vector<std::string> Keys(const ValueDictionary& dictionary) {
  std::vector<std::string> keys;
  for (const ValueDictionaryEntry& entry : dictionary) keys.emplace_back(entry.key);
  return keys;
}

TEST(ValueDictionaryTest, UsageExample) {
  ValueDictionary settings;
  settings.StoreIntegerAtPath("window.width", 640);
  int32_t width = 0;
  EXPECT_TRUE(settings.LookupIntegerAtPath("window.width", &width));
  EXPECT_EQ(width, 640);
  EXPECT_FALSE(settings.LookupIntegerForKey("window.width", &width));
  EXPECT_EQ(Keys(settings), std::vector<std::string>{"window"});
}

TEST(ValueDictionaryTest, IteratesInByteWiseKeyOrder) {
  ValueDictionary dictionary;
  for (const char* key : {"b", "a", "B", "ab", "\xC3\xA9", ""})
    dictionary.StoreIntegerForKey(key, 1);
  EXPECT_EQ(Keys(dictionary), (std::vector<std::string>{"", "B", "a", "ab", "b", "\xC3\xA9"}));
  dictionary.StoreIntegerForKey("a", 2);  // replaces, no second entry
  EXPECT_EQ(dictionary.size(), 6u);
  int32_t a = 0;
  EXPECT_TRUE(dictionary.LookupIntegerForKey("a", &a));
  EXPECT_EQ(a, 2);
}

TEST(ValueDictionaryTest, PathsCreateAndReplaceNestedDictionaries) {
  ValueDictionary dictionary;
  dictionary.StoreIntegerAtPath("a.b", 1);
  const ValueDictionary* a = nullptr;
  ASSERT_TRUE(dictionary.LookupDictionaryForKey("a", &a));
  EXPECT_EQ(Keys(*a), std::vector<std::string>{"b"});
  dictionary.StoreIntegerAtPath("a.b.c", 2);  // the integer b becomes a dictionary
  int32_t c = 0;
  EXPECT_TRUE(dictionary.LookupIntegerAtPath("a.b.c", &c));
  EXPECT_EQ(c, 2);
  EXPECT_FALSE(dictionary.LookupIntegerAtPath("a.b", &c));
  EXPECT_FALSE(dictionary.LookupIntegerAtPath("a.b.c.d", &c));  // an integer on the way

  dictionary.StoreIntegerAtPath("a.", 3);  // empty final key inside a
  dictionary.StoreIntegerAtPath("", 4);    // empty key at the top
  int32_t value = 0;
  EXPECT_TRUE(dictionary.LookupIntegerAtPath("a.", &value));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(dictionary.LookupIntegerForKey("", &value));
  EXPECT_EQ(value, 4);

  std::u16string wide;
  dictionary.StoreString16AtPath("w", u"\u00FC");
  EXPECT_TRUE(dictionary.LookupString16AtPath("w", &wide));
  EXPECT_EQ(wide, u"\u00FC");
  std::string narrow;
  EXPECT_TRUE(dictionary.LookupStringAtPath("w", &narrow));
  EXPECT_EQ(narrow, "\xC3\xBC");
}

TEST(ValueDictionaryTest, KeyWithDotIsOneEntry) {
  ValueDictionary dictionary;
  dictionary.StoreForKey("a.b", MakeIntegerValue(1));
  int32_t value = 0;
  EXPECT_FALSE(dictionary.LookupIntegerAtPath("a.b", &value));
  EXPECT_TRUE(dictionary.LookupIntegerForKey("a.b", &value));
  EXPECT_TRUE(dictionary.ContainsKey("a.b"));
  EXPECT_FALSE(dictionary.ContainsKey("a"));
}

TEST(ValueDictionaryTest, RemovalsWithAndWithoutPruning) {
  auto make = [] {
    ValueDictionary dictionary;
    dictionary.StoreIntegerAtPath("a.b.c", 1);
    dictionary.StoreIntegerForKey("x", 2);
    return dictionary;
  };
  ValueDictionary pruned = make();
  std::unique_ptr<Value> removed;
  EXPECT_TRUE(pruned.RemoveAtPathPruning("a.b.c", &removed));
  ASSERT_NE(removed, nullptr);
  EXPECT_TRUE(*removed == Value(1));
  EXPECT_EQ(Keys(pruned), std::vector<std::string>{"x"});

  ValueDictionary kept = make();
  EXPECT_TRUE(kept.RemoveAtPath("a.b.c", nullptr));
  ValueDictionary expected;
  expected.StoreAtPath("a.b", std::make_unique<ValueDictionary>());
  expected.StoreIntegerForKey("x", 2);
  EXPECT_TRUE(kept == expected);

  ValueDictionary untouched = make();
  EXPECT_FALSE(untouched.RemoveAtPath("a.missing.c", nullptr));
  EXPECT_FALSE(untouched.RemoveAtPathPruning("x.y", nullptr));  // x is not a dictionary
  EXPECT_FALSE(untouched.RemoveForKey("nope", nullptr));
  EXPECT_TRUE(untouched == make());

  // Pruning stops at a dictionary that still holds something.
  ValueDictionary partly = make();
  partly.StoreIntegerAtPath("a.other", 3);
  EXPECT_TRUE(partly.RemoveAtPathPruning("a.b.c", nullptr));
  const ValueDictionary* a = nullptr;
  ASSERT_TRUE(partly.LookupDictionaryForKey("a", &a));
  EXPECT_EQ(Keys(*a), std::vector<std::string>{"other"});
}

TEST(ValueDictionaryTest, DeepMerge) {
  auto make_target = [] {
    ValueDictionary target;
    target.StoreIntegerAtPath("a.y", 2);
    target.StoreIntegerForKey("b", 3);
    return target;
  };
  ValueDictionary target = make_target();
  ValueDictionary source;
  source.StoreIntegerAtPath("a.x", 1);
  target.DeepMerge(source);
  ValueDictionary expected;
  expected.StoreIntegerAtPath("a.x", 1);
  expected.StoreIntegerAtPath("a.y", 2);
  expected.StoreIntegerForKey("b", 3);
  EXPECT_TRUE(target == expected);

  ValueDictionary replaced = make_target();
  ValueDictionary scalar_source;
  scalar_source.StoreIntegerForKey("a", 5);
  replaced.DeepMerge(scalar_source);
  int32_t a = 0;
  EXPECT_TRUE(replaced.LookupIntegerForKey("a", &a));
  EXPECT_EQ(a, 5);

  // The merged values are copies: changing the source afterwards changes nothing.
  source.StoreIntegerAtPath("a.x", 9);
  int32_t x = 0;
  EXPECT_TRUE(target.LookupIntegerAtPath("a.x", &x));
  EXPECT_EQ(x, 1);
}

TEST(ValueDictionaryTest, ExchangeAndTakeFromOwned) {
  ValueDictionary left;
  left.StoreIntegerForKey("l", 1);
  Value right = Value::ConstructOfType(Value::kDictionary);
  left.ExchangeStorage(&right);
  EXPECT_TRUE(left.empty());
  const ValueDictionary* right_view = nullptr;
  ASSERT_TRUE(right.AsDictionary(&right_view));
  EXPECT_TRUE(right_view->ContainsKey("l"));

  EXPECT_EQ(ValueDictionary::TakeFromOwned(MakeIntegerValue(1)), nullptr);
  std::unique_ptr<Value> owned = std::make_unique<ValueDictionary>();
  Value* raw = owned.get();
  std::unique_ptr<ValueDictionary> typed = ValueDictionary::TakeFromOwned(std::move(owned));
  EXPECT_EQ(typed.get(), raw);
}

TEST(ValueDictionaryDeathTest, WrongArgumentTypesTrap) {
  ValueDictionary dictionary;
  Value integer(1);
  EXPECT_DEATH(dictionary.DeepMerge(integer), "non-dictionary");
  EXPECT_DEATH(dictionary.ExchangeStorage(&integer), "non-dictionary");
}

}  // namespace
}  // namespace base
