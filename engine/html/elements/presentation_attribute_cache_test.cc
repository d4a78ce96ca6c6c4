/*
 * Tests the sharing, overflow and timed cleaning of style sets built from presentation attributes.
 * Elements are made with chosen attributes, and ComputePresentationAttributeStyle is called on
 * them directly, without a style update. Pointer equality of two results shows that a set was
 * shared, and the cache's size shows what was stored. The cache and its cleaner are process-wide
 * singletons, so the fixture resets both before and after each test.
 */
#include "engine/html/presentation_attribute_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class PresentationAttributeCacheTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    handle_.Install(runner_);
    Reset();
  }
  void TearDown() override {
    // Runs while the task runner is still installed, and leaves neither entries nor hit counts to
    // the next test.
    Reset();
    handle_.Remove();
    scope_.reset();
    DomTest::TearDown();
  }
  static void Reset() {
    PresentationAttributeCache::Instance().Clear();
    PresentationAttributeCacheCleaner::Instance().ResetForTesting();
  }
  // Sets the attributes in the order listed, which lets a test give two elements the same
  // attributes in a different order.
  Element* WithAttributes(const char* tag,
                          std::initializer_list<std::pair<const char*, std::string>> attributes) {
    Element* element = NewElement(tag);
    for (const auto& [name, value] : attributes) {
      element->SetAttributeByName(Str(name), Str(value.c_str()), &errors_);
    }
    return element;
  }
  static PresentationAttributeCache& cache() { return PresentationAttributeCache::Instance(); }

  std::unique_ptr<ScopedDomServices> scope_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
};

TEST_F(PresentationAttributeCacheTest, EqualTagsAndAttributesInAnyOrderShareOneSet) {
  const PropertySet* first = ComputePresentationAttributeStyle(
      *WithAttributes("div", {{"align", "center"}, {"id", "a"}, {"dir", "rtl"}}));
  // Other attributes do not take part; the order of the presentation attributes does not count.
  const PropertySet* second = ComputePresentationAttributeStyle(
      *WithAttributes("div", {{"dir", "rtl"}, {"class", "x"}, {"align", "center"}}));
  // Both elements reduce to div, align=center and dir=rtl; id and class drop out, so the second
  // call returns the first call's set.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->size(), 3u);  // text-align, direction, unicode-bidi
  EXPECT_EQ(cache().size(), 1u);
  // Another value, another tag: sets of their own.
  EXPECT_NE(ComputePresentationAttributeStyle(
                *WithAttributes("div", {{"dir", "rtl"}, {"align", "left"}})),
            first);
  EXPECT_NE(ComputePresentationAttributeStyle(
                *WithAttributes("p", {{"dir", "rtl"}, {"align", "center"}})),
            first);
  // One entry for div center, one for div left and one for p center.
  EXPECT_EQ(cache().size(), 3u);
}

TEST_F(PresentationAttributeCacheTest, UncachedElementsGetFreshSets) {
  struct Case {
    const char* label;
    const char* tag;
    const char* attribute;
  } cases[] = {
      {"no presentation attribute", "div", "title"},
      {"the excluded element kind", "input", "hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Two elements with identical attributes: had the first one's set been cached, the second call
    // would return the same pointer.
    Element* a = WithAttributes(c.tag, {{c.attribute, "x"}});
    Element* b = WithAttributes(c.tag, {{c.attribute, "x"}});
    const PropertySet* style = ComputePresentationAttributeStyle(*a);
    ASSERT_NE(style, nullptr);
    EXPECT_NE(ComputePresentationAttributeStyle(*b), style);
    EXPECT_EQ(cache().size(), 0u);
  }
  // The excluded kind's style is still built.
  EXPECT_NE(ComputePresentationAttributeStyle(*WithAttributes("input", {{"hidden", ""}}))
                ->GetPropertyValue(kPropertyDisplay),
            nullptr);
}

TEST_F(PresentationAttributeCacheTest, AFullCacheIsEmptiedForTheNextKey) {
  for (uint32_t i = 0; cache().size() < kPresentationCacheMaxKeys; ++i) {
    // An index whose hash is already stored adds no entry, so filling may take more than
    // kPresentationCacheMaxKeys rounds. The bound turns a loop that makes no progress into a
    // failure.
    ASSERT_LT(i, 2 * kPresentationCacheMaxKeys);
    ComputePresentationAttributeStyle(*WithAttributes("div", {{"align", std::to_string(i)}}));
  }
  // The key's hash reads its strings' addresses, so a new key may share the hash of one already
  // stored (which then keeps its place): the next key is one whose hash is not there yet.
  Element* next = nullptr;
  std::string value;
  for (uint32_t i = 0; next == nullptr; ++i) {
    ASSERT_LT(i, 64u);
    value = "next" + std::to_string(i);
    Element* candidate = WithAttributes("div", {{"align", value}});
    PresentationAttributeCacheKey key;
    // Just the key is made for a candidate. Computing its style here could already empty the full
    // cache before the call under test.
    MakePresentationAttributeCacheKey(*candidate, &key);
    const uint32_t hash = PresentationAttributeCacheHash(key);
    if (hash != 0 && cache().Find(hash) == nullptr) next = candidate;
  }
  const PropertySet* style = ComputePresentationAttributeStyle(*next);
  // The old entries went first and the new set was stored afterwards; the other order would leave
  // a size of 0.
  EXPECT_EQ(cache().size(), 1u);
  // A second element with the same value gets the same set, so the entry left in the cache is the
  // one for this key.
  EXPECT_EQ(ComputePresentationAttributeStyle(*WithAttributes("div", {{"align", value}})), style);
}

TEST_F(PresentationAttributeCacheTest, TheCleanerEmptiesALargeCacheThatIsRarelyHit) {
  PresentationAttributeCacheCleaner& cleaner = PresentationAttributeCacheCleaner::Instance();
  Element* repeated = WithAttributes("div", {{"align", "0"}});
  ComputePresentationAttributeStyle(*repeated);
  // A small cache counts no hits.
  ComputePresentationAttributeStyle(*repeated);
  EXPECT_EQ(cleaner.hit_count(), 0u);
  EXPECT_FALSE(cleaner.IsTimerRunning());
  // Starts at 1 because "0" is the value of the repeated element, which is already stored.
  for (uint32_t i = 1; cache().size() < kPresentationCacheCountedSize; ++i) {
    ComputePresentationAttributeStyle(*WithAttributes("div", {{"align", std::to_string(i)}}));
  }
  ComputePresentationAttributeStyle(*repeated);
  // The count of 1 also shows that the misses which filled the cache were not counted as hits.
  EXPECT_EQ(cleaner.hit_count(), 1u);
  EXPECT_TRUE(cleaner.IsTimerRunning());
  // A period with many hits keeps the cache, one with few empties it.
  for (uint32_t i = 0; i < kPresentationCacheCleaningHits; ++i) {
    ComputePresentationAttributeStyle(*repeated);
  }
  // Called directly, so the test does not have to advance the clock to the timer's end.
  cleaner.CleanCache();
  EXPECT_EQ(cache().size(), kPresentationCacheCountedSize);
  EXPECT_EQ(cleaner.hit_count(), 0u);
  // The previous cleaning set the count back to 0, so this period has a single hit, and the
  // earlier hits cannot save the cache.
  ComputePresentationAttributeStyle(*repeated);
  cleaner.CleanCache();
  EXPECT_EQ(cache().size(), 0u);
}

}  // namespace
}  // namespace engine
