/*
 * Runs searches through the process's shared ICU searcher and checks the offsets returned, with -1
 * for a miss or empty input. The table cases share one searcher, so their order matters: a match
 * comes after misses.
 */
#include "engine/dom/names/shared_text_searcher.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

int32_t Find(const std::u16string& pattern, const std::u16string& text) {
  return SharedTextSearcher::FindFirst(pattern.data(), static_cast<int32_t>(pattern.size()),
                                       text.data(), static_cast<int32_t>(text.size()));
}

TEST(SharedTextSearcherTest, OneSearcherServesEverySearch) {
  ASSERT_NE(*SharedTextSearcher::Instance(), nullptr);
  // Compares the addresses of the slot, not just the searchers in it.
  EXPECT_EQ(SharedTextSearcher::Instance(), SharedTextSearcher::Instance());
  const struct {
    std::u16string pattern;
    std::u16string text;
    int32_t expected;
  } cases[] = {
      {u"na", u"banana", 2},
      {u"x", u"banana", -1},
      {u"", u"banana", -1},
      {u"a", u"", -1},
      // A search after a miss still finds: the searcher's state is reset between searches.
      {u"ban", u"banana", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    EXPECT_EQ(Find(c.pattern, c.text), c.expected);
  }
}

TEST(SharedTextSearcherTest, WithoutASearcherNothingIsFound) {
  const std::u16string text = u"banana";
  // A null searcher stands for a failed open, and the call returns before reaching ICU.
  EXPECT_EQ(SharedTextSearcher::FindFirstWith(nullptr, u"a", 1, text.data(), 6), -1);
}

}  // namespace
}  // namespace engine
