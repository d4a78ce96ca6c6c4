/*
 * Checks that both parse lists hold the same ids as their shorthand's general list while living in
 * storage of their own, and that concurrent callers are handed one and the same record. One table
 * of cases drives both getters through the content checks; four threads then call the getters side
 * by side.
 */
#include "engine/css/properties/layered_shorthand_longhands.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "engine/css/properties/style_ids.h"

namespace engine {
namespace {

TEST(LayeredShorthandLonghandsTest, EachListIsItsOwnRecordOverTheShorthandsLonghands) {
  struct Case {
    const LonghandList& (*get)();
    int32_t shorthand;
    int32_t first;
    int32_t last;
  };
  for (const Case& c : {Case{&AnimationParseLonghands, kPropertyAnimation, 3, 10},
                        Case{&TransitionParseLonghands, kPropertyTransition, 11, 14}}) {
    SCOPED_TRACE(c.shorthand);
    const LonghandList& list = c.get();
    EXPECT_EQ(&c.get(), &list);
    EXPECT_EQ(list.shorthand, static_cast<uint32_t>(c.shorthand));
    LonghandList general = ShorthandLonghands(c.shorthand);
    EXPECT_NE(list.longhands, general.longhands);
    EXPECT_EQ(list.count, general.count);
    EXPECT_EQ(list.count, static_cast<uint32_t>(c.last - c.first + 1));
    // The set drops repeats, so a size equal to the count means no id occurs twice. Eight distinct
    // ids with smallest 3 and largest 10 leave no gap either.
    std::set<int32_t> ids(list.longhands, list.longhands + list.count);
    EXPECT_EQ(ids.size(), list.count);
    EXPECT_EQ(*ids.begin(), c.first);
    EXPECT_EQ(*ids.rbegin(), c.last);
    EXPECT_EQ(ids, std::set<int32_t>(general.longhands, general.longhands + general.count));
  }
}

TEST(LayeredShorthandLonghandsTest, ThreadsCallingAtOnceGetTheSameRecord) {
  // Each thread writes only its own element, so no lock is needed; the elements are read after the
  // joins.
  const LonghandList* seen[4] = {};
  std::thread threads[4];
  for (int i = 0; i < 4; ++i) {
    threads[i] = std::thread([&seen, i] {
      seen[i] = i % 2 == 0 ? &AnimationParseLonghands() : &TransitionParseLonghands();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(seen[0], seen[2]);
  EXPECT_EQ(seen[1], seen[3]);
  EXPECT_EQ(seen[0], &AnimationParseLonghands());
  EXPECT_EQ(seen[1], &TransitionParseLonghands());
}

}  // namespace
}  // namespace engine
