/*
 * Checks that equal values share one counted set, that tokens keep their order and duplicates, and
 * that case mode 1 folds a value before it picks the set. Each test starts its holders at null and
 * releases them through their addresses at the end. The registry is process-wide, so a set left
 * held would stay registered for later tests.
 */
#include "engine/dom/names/shared_token_set.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Puts a bar after each token, so an empty set gives an empty text. The cast to char suits the
// ASCII values used here.
std::string Tokens(const SharedTokenSet* set) {
  std::string out;
  for (uint32_t i = 0; i < set->size(); ++i) {
    const RefString& token = (*set)[i].string();
    for (uint32_t c = 0; c < token.Length(); ++c) out.push_back(static_cast<char>(token[c]));
    out.push_back('|');
  }
  return out;
}

TEST(SharedTokenSetTest, OneSetPerValueSharedByItsHolders) {
  SharedTokenSet* first = nullptr;
  SharedTokenSet* second = nullptr;
  SharedTokenSet::Set(&first, InternedString(" a b\ta "), 0);
  SharedTokenSet::Set(&second, InternedString(" a b\ta "), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->reference_count(), 2);
  EXPECT_EQ(Tokens(first), "a|b|a|");  // order and duplicates kept
  SharedTokenSet* other = nullptr;
  SharedTokenSet::Set(&other, InternedString("b a"), 0);
  EXPECT_NE(other, first);
  // Containment ignores order and repeats: a, b, a and b, a contain each other although they are
  // different sets.
  EXPECT_TRUE(first->ContainsAll(other));
  EXPECT_TRUE(other->ContainsAll(first));
  SharedTokenSet* single = nullptr;
  SharedTokenSet::Set(&single, InternedString("c"), 0);
  EXPECT_FALSE(other->ContainsAll(single));
  for (SharedTokenSet** holder : {&first, &second, &other, &single})
    SharedTokenSet::Release(holder);
  EXPECT_EQ(SharedTokenSetRegistry::Instance().Find(InternedString(" a b\ta ").record()), nullptr);
}

// Case mode 1 folds a value with upper-case letters onto the set of the folded value.
TEST(SharedTokenSetTest, QuirksCaseModeFoldsOntoTheLowerCaseSet) {
  SharedTokenSet* lower = nullptr;
  SharedTokenSet* folded = nullptr;
  SharedTokenSet* exact = nullptr;
  SharedTokenSet::Set(&lower, InternedString("a"), 1);
  SharedTokenSet::Set(&folded, InternedString("A"), 1);
  SharedTokenSet::Set(&exact, InternedString("A"), 0);
  EXPECT_EQ(folded, lower);
  EXPECT_NE(exact, lower);
  EXPECT_EQ(Tokens(exact), "A|");
  SharedTokenSet* blank = nullptr;
  SharedTokenSet::Set(&blank, InternedString("  \n"), 0);
  // A value of spaces alone still gets a set, one without tokens.
  EXPECT_EQ(blank->size(), 0u);
  for (SharedTokenSet** holder : {&lower, &folded, &exact, &blank}) SharedTokenSet::Release(holder);
  EXPECT_EQ(lower, nullptr);
}

}  // namespace
}  // namespace engine
