/*
 * Checks ownership in the keyed holder by watching destructors. Each Tagged object appends its tag
 * to a shared log when it dies, and the fixture supplies that log for the length of one test, so
 * the tests can assert when an object was destroyed, how often and in what order.
 */
#include "base/windows/keyed_data_holder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// Set only while a test runs. A Tagged object must die before TearDown clears this pointer, which
// holders local to a test body do.
std::vector<std::string>* g_destroyed = nullptr;

class Tagged : public KeyedData {
 public:
  explicit Tagged(std::string tag) : tag_(std::move(tag)) {}
  ~Tagged() override { g_destroyed->push_back(tag_); }

 private:
  std::string tag_;
};

// Only the addresses serve as keys; the equal contents do not matter.
const char kFirstKey = 0;
const char kSecondKey = 0;

class KeyedDataHolderTest : public testing::Test {
 protected:
  void SetUp() override { g_destroyed = &destroyed_; }
  void TearDown() override { g_destroyed = nullptr; }
  std::vector<std::string> destroyed_;
};

TEST_F(KeyedDataHolderTest, SetGetReplaceAndRemove) {
  KeyedDataHolder holder;
  EXPECT_EQ(holder.GetData(&kFirstKey), nullptr);
  auto owned = std::make_unique<Tagged>("a");
  Tagged* a = owned.get();
  holder.SetData(&kFirstKey, std::move(owned));
  EXPECT_EQ(holder.GetData(&kFirstKey), a);
  EXPECT_EQ(holder.GetData(&kSecondKey), nullptr);

  // This makes a second owner of an object the holder already owns. SetData has to release it, or
  // the object would be deleted twice.
  holder.SetData(&kFirstKey, std::unique_ptr<KeyedData>(a));  // the same object again
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_EQ(holder.GetData(&kFirstKey), a);

  holder.SetData(&kFirstKey, std::make_unique<Tagged>("b"));
  EXPECT_EQ(destroyed_, std::vector<std::string>{"a"});

  EXPECT_EQ(holder.RemoveData(&kFirstKey), 1u);
  EXPECT_EQ(destroyed_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(holder.GetData(&kFirstKey), nullptr);
  EXPECT_EQ(holder.RemoveData(&kFirstKey), 0u);

  holder.SetData(&kSecondKey, nullptr);
  EXPECT_EQ(holder.GetData(&kSecondKey), nullptr);
}

TEST_F(KeyedDataHolderTest, DestroyingTheHolderDestroysEachObjectOnceInKeyOrder) {
  {
    KeyedDataHolder holder;
    // The compiler decides where the two statics lie, so their order is found at run time.
    const void* low = &kFirstKey < &kSecondKey ? &kFirstKey : &kSecondKey;
    const void* high = low == &kFirstKey ? &kSecondKey : &kFirstKey;
    // The higher key goes in first, so insertion order cannot pass for key order.
    holder.SetData(high, std::make_unique<Tagged>("high"));
    holder.SetData(low, std::make_unique<Tagged>("low"));
  }
  EXPECT_EQ(destroyed_, (std::vector<std::string>{"low", "high"}));
}

}  // namespace
}  // namespace base
