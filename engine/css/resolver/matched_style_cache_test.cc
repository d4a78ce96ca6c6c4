/*
 * Tests the cache's two decisions separately: whether a style may be stored, and whether a stored
 * entry answers a lookup. The first is driven by a table that alters one otherwise cacheable setup
 * per case. The lookup tests share a fixture with two styles, two property sets and a cache, and
 * use small hand-picked keys instead of list hashes, so that the comparison inside Find decides
 * the result. They also cover replacement under one key and selective clearing.
 */
#include "engine/css/resolver/matched_style_cache.h"

#include <math.h>

#include <functional>
#include <string>

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Each call creates a new set, so parsing the same text twice gives two sets that the cache treats
// as different.
const PropertySet* ParsedSet(const char* text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

// Whether a style built under a parent may be stored: each case changes one thing of a style
// and parent that are otherwise cacheable (fresh initial styles under a parent node).
TEST(MatchedStyleCacheTest, IsCacheableRefusesEachUncacheableCondition) {
  // The change runs on fresh objects for each case, so no case sees the effect of another.
  struct Case {
    const char* name;
    std::function<void(ComputedStyle* style, ComputedStyle* parent, StyleResolutionState*)> change;
    bool cacheable;
  };
  const Case cases[] = {
      {"unchanged", [](ComputedStyle*, ComputedStyle*, StyleResolutionState*) {}, true},
      {"unique style",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         SetStyleFlag(s, kUniqueStyleFlag, true);
       },
       false},
      {"element under a unique parent",
       [](ComputedStyle*, ComputedStyle* p, StyleResolutionState*) {
         // The style keeps pseudo kind 0, so the check that reads the parent's unique flag does
         // not apply.
         SetStyleFlag(p, kUniqueStyleFlag, true);
       },
       true},
      {"pseudo-element under a unique parent",
       [](ComputedStyle* s, ComputedStyle* p, StyleResolutionState*) {
         // Both halves of the condition are needed for a refusal; the cases before and after this
         // one each set only one of them.
         SetPseudoKind(s, 1);
         SetStyleFlag(p, kUniqueStyleFlag, true);
       },
       false},
      {"pseudo-element under a plain parent",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) { SetPseudoKind(s, 1); }, true},
      {"zoomed",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         s->MutableRect()->zoom = 2.0f;
       },
       false},
      {"zoom NaN",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         // NaN compares false with the initial zoom, and the negated equality turns that into a
         // refusal.
         s->MutableRect()->zoom = NAN;
       },
       false},
      {"vertical writing mode",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         s->SetWritingMode(runtime_base::kVerticalRightToLeftWritingMode);
       },
       false},
      {"cache not allowed",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         SetStyleFlag(s, kCacheAllowedFlag, false);
       },
       false},
      {"no parent node",
       [](ComputedStyle*, ComputedStyle*, StyleResolutionState* state) {
         state->SetHasParentNode(false);
       },
       false},
      {"parent's children uncacheable",
       [](ComputedStyle*, ComputedStyle* p, StyleResolutionState*) {
         SetStyleFlag(p, kChildrenUncacheableFlag, true);
       },
       false},
      {"style's own children uncacheable",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         // The check reads this flag from the parent, so setting it on the style itself changes
         // nothing for the style.
         SetStyleFlag(s, kChildrenUncacheableFlag, true);
       },
       true},
      {"explicit inheritance",
       [](ComputedStyle* s, ComputedStyle*, StyleResolutionState*) {
         SetStyleFlag(s, kExplicitInheritanceFlag, true);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* parent = CreateInitialStyle();
    StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
    state.SetHasParentNode(true);
    ComputedStyle* style = CreateInitialStyle();
    // Confirms the starting point: without this flag every case would be refused, and the refusals
    // expected below would prove nothing.
    ASSERT_TRUE(CacheAllowedFlag(*style));
    c.change(style, parent, &state);
    state.SetStyle(style);
    EXPECT_EQ(MatchedStyleCache::IsCacheable(state), c.cacheable);
    ComputedStyle::Release(parent);
  }
}

// Gives each test its own cache, styles and sets. The styles have equal link states until a test
// changes one, so lookups with either of them pass that check.
class MatchedStyleCacheFindTest : public testing::Test {
 protected:
  // This body runs before cache_ is destroyed. The cache holds its own clones, so releasing the
  // fixture's styles first does not disturb its entries.
  ~MatchedStyleCacheFindTest() override {
    ComputedStyle::Release(style_);
    ComputedStyle::Release(parent_);
  }
  ComputedStyle* style_ = CreateInitialStyle();
  ComputedStyle* parent_ = CreateInitialStyle();
  const PropertySet* a_ = ParsedSet("color: red");
  const PropertySet* b_ = ParsedSet("margin-top: 2px");
  MatchedStyleCache cache_;
};

TEST_F(MatchedStyleCacheFindTest, EntriesMatchOnSetsAndLinkMatchKindsButNotAllowedKinds) {
  MatchedDeclarationList stored;
  stored.Append(a_, kLinkMatchAll, kAllowedAllProperties);
  stored.Append(b_, kLinkMatchUnvisited, kAllowedAllProperties);
  // Every probe below uses this same key 7, even where its list would hash differently, so a miss
  // can come only from comparing the contents.
  cache_.Add(*style_, *parent_, 7, stored);

  struct Case {
    const char* name;
    const PropertySet* first;
    const PropertySet* second;
    // The first entry is the same kind in every probe, so only the second entry's kinds vary.
    uint32_t second_link_match;
    uint32_t second_allowed;
    bool found;
  };
  const Case cases[] = {
      {"same list", a_, b_, kLinkMatchUnvisited, kAllowedAllProperties, true},
      {"other allowed kind", a_, b_, kLinkMatchUnvisited, kAllowedFirstLineProperties, true},
      {"other link-match kind", a_, b_, kLinkMatchVisited, kAllowedAllProperties, false},
      {"sets swapped", b_, a_, kLinkMatchUnvisited, kAllowedAllProperties, false},
      {"an equal but other set", a_, ParsedSet("margin-top: 2px"), kLinkMatchUnvisited,
       kAllowedAllProperties, false},
      {"shorter list", a_, nullptr, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchedDeclarationList probe;
    probe.Append(c.first, kLinkMatchAll, kAllowedAllProperties);
    // A null second set stands for a list of one entry, which fails the size comparison against
    // the stored two.
    if (c.second != nullptr) probe.Append(c.second, c.second_link_match, c.second_allowed);
    EXPECT_EQ(cache_.Find(7, *style_, probe) != nullptr, c.found);
  }
  EXPECT_EQ(cache_.Find(8, *style_, stored), nullptr);  // no entry under another key
}

TEST_F(MatchedStyleCacheFindTest, AVisitedStyleIsNotReturnedForAnotherLinkState) {
  MatchedDeclarationList list;
  list.Append(a_, kLinkMatchAll, kAllowedAllProperties);
  // Set before Add, because the entry's clone takes the link state the style has at that moment.
  style_->SetLinkState(runtime_base::kLinkStateVisited);
  cache_.Add(*style_, *parent_, 3, list);
  EXPECT_NE(cache_.Find(3, *style_, list), nullptr);
  ComputedStyle* unvisited = CreateInitialStyle();
  unvisited->SetLinkState(1);
  // Key and list are the same as in the successful lookup above, so only the link state can cause
  // this miss.
  EXPECT_EQ(cache_.Find(3, *unvisited, list), nullptr);
  ComputedStyle::Release(unvisited);
}

TEST_F(MatchedStyleCacheFindTest, AddingUnderAKeyReplacesTheWholeEntry) {
  MatchedDeclarationList first;
  first.Append(a_, kLinkMatchAll, kAllowedAllProperties);
  cache_.Add(*style_, *parent_, 5, first);
  MatchedDeclarationList second;
  second.Append(b_, kLinkMatchAll, kAllowedAllProperties);
  ComputedStyle* other = CreateInitialStyle();
  // Marks the second style so that the check on the stored clone can tell it from the first one.
  other->MutableRect()->decoration_lines = 1;
  cache_.Add(*other, *parent_, 5, second);
  // Released before the lookups, so the entry has to live on its own clone.
  ComputedStyle::Release(other);

  EXPECT_EQ(cache_.size(), 1u);
  // Key 5 is still present and both lists have one entry, but it now names b_ instead of a_.
  EXPECT_EQ(cache_.Find(5, *style_, first), nullptr);
  const MatchedStyleCacheEntry* entry = cache_.Find(5, *style_, second);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->matched.size(), 1u);  // replaced, not appended to
  EXPECT_EQ(entry->style->rect().decoration_lines, 1u);
  EXPECT_NE(entry->style, style_);  // the cache keeps clones
}

TEST_F(MatchedStyleCacheFindTest, ClearingViewportDependentEntriesKeepsTheOthers) {
  MatchedDeclarationList list;
  list.Append(a_, kLinkMatchAll, kAllowedAllProperties);
  ComputedStyle* viewport = CreateInitialStyle();
  // The flag has to be on the style before Add, since clearing looks at the stored clone and not
  // at this object.
  viewport->SetUsesViewportUnits();
  ASSERT_TRUE(HasViewportUnitsFlag(*viewport));
  cache_.Add(*viewport, *parent_, 1, list);
  cache_.Add(*style_, *parent_, 2, list);
  // Two entries are to be dropped and one kept, so the loop has to go on correctly after an erase,
  // whatever order the map visits them in.
  cache_.Add(*viewport, *parent_, 3, list);
  ComputedStyle::Release(viewport);

  cache_.ClearViewportDependent();
  EXPECT_EQ(cache_.size(), 1u);
  // The list and link state still match, so a miss here means the entry itself is gone.
  EXPECT_EQ(cache_.Find(1, *style_, list), nullptr);
  EXPECT_NE(cache_.Find(2, *style_, list), nullptr);
  EXPECT_EQ(cache_.Find(3, *style_, list), nullptr);
  // Key 2 is still held at this point, so this clears a cache that is not empty.
  cache_.Clear();
  EXPECT_EQ(cache_.size(), 0u);
}

}  // namespace
}  // namespace engine
