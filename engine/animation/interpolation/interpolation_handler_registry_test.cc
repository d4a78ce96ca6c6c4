/*
 * Checks which interpolators a key receives, in what order, and when two requests share one list.
 * Lists are compared through short class names, so the expectations read as priority orders. The
 * cache outlives each test and is shared by all of them, so tests that look at its size compare it
 * with a count taken earlier in the same test rather than with a fixed number.
 */
#include "engine/animation/interpolation/interpolation_handler_registry.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/animation/interpolation/length_interpolator.h"
#include "engine/animation/interpolation/number_interpolator.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The classes of a list, in order, by short names.
std::vector<std::string> KindsOf(const InterpolatorList& list) {
  // Colour, angle and time interpolators all come out as "other", so a wrong order among those
  // three would not show in a comparison.
  std::vector<std::string> kinds;
  for (const PropertyInterpolator* interpolator : list) {
    if (dynamic_cast<const FallbackInterpolator*>(interpolator) != nullptr) {
      kinds.push_back("fallback");
    } else if (dynamic_cast<const LengthInterpolator*>(interpolator) != nullptr) {
      kinds.push_back("length");
    } else if (dynamic_cast<const NumberInterpolator*>(interpolator) != nullptr) {
      kinds.push_back("number");
    } else {
      kinds.push_back("other");
    }
  }
  return kinds;
}

using Kinds = std::vector<std::string>;

// Line height shows the priority order, length before number. The variable and animation-name ids
// have no rows in the table and so get the fallback alone.
TEST(InterpolationHandlerRegistryTest, ListsEndWithTheFallback) {
  struct Case {
    AnimatedPropertyKey key;
    Kinds kinds;
  } cases[] = {
      {AnimatedPropertyKey::ForProperty(kPropertyLineHeight), {"length", "number", "fallback"}},
      {AnimatedPropertyKey::ForProperty(kPropertyOpacity), {"number", "fallback"}},
      {AnimatedPropertyKey::ForProperty(kPropertyWidth), {"length", "fallback"}},
      {AnimatedPropertyKey::ForProperty(kPropertyVariable), {"fallback"}},
      {AnimatedPropertyKey::ForProperty(kPropertyAnimationName), {"fallback"}},
      {AnimatedPropertyKey::ForPresentationAttribute(kPropertyOpacity), {"number", "fallback"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindsOf(GetPropertyInterpolators(c.key, nullptr)), c.kinds) << c.key.id;
  }
}

TEST(InterpolationHandlerRegistryTest, ASecondRequestReturnsTheSameList) {
  const AnimatedPropertyKey key = AnimatedPropertyKey::ForProperty(kPropertyLeft);
  const InterpolatorList* first = &GetPropertyInterpolators(key, nullptr);
  // Counted after the first request, because that one may or may not have added the key, depending
  // on which tests ran before.
  size_t cached = CachedInterpolatorListCount();
  EXPECT_EQ(&GetPropertyInterpolators(key, nullptr), first);
  EXPECT_EQ(CachedInterpolatorListCount(), cached);
  // The registry object keeps no lists of its own: with null custom properties it hands out the
  // very list from the process-wide cache.
  InterpolationHandlerRegistry registry(nullptr);
  EXPECT_EQ(registry.Get(key), first);
}

// Attribute-like keys get the lists of their property, made for the style property key.
TEST(InterpolationHandlerRegistryTest, PresentationKeysGetStylePropertyInterpolators) {
  const InterpolatorList& list = GetPropertyInterpolators(
      AnimatedPropertyKey::ForPresentationAttribute(kPropertyOpacity), nullptr);
  ASSERT_EQ(list.size(), 2u);
  for (const PropertyInterpolator* interpolator : list) {
    EXPECT_EQ(interpolator->key(), AnimatedPropertyKey::ForProperty(kPropertyOpacity));
  }
  // The lists have equal contents but are separate objects, since the cache is keyed by the
  // requested key and not by the key the interpolators were made for. `list` stays valid even if
  // this second request adds an entry.
  EXPECT_NE(&list,
            &GetPropertyInterpolators(AnimatedPropertyKey::ForProperty(kPropertyOpacity), nullptr));
}

// Only animatable properties get interpolators before the fallback.
TEST(InterpolationHandlerRegistryTest, OnlyAnimatablePropertiesHaveTheirOwnInterpolators) {
  for (int32_t id = 3; id < 422; ++id) {
    const InterpolatorList& list =
        GetPropertyInterpolators(AnimatedPropertyKey::ForProperty(id), nullptr);
    // The check runs one way only: an animatable property whose list is just the fallback passes
    // too.
    if (!IsAnimatableProperty(id)) {
      EXPECT_EQ(list.size(), 1u) << id;
    }
    EXPECT_EQ(KindsOf(list).back(), "fallback") << id;
  }
}

TEST(InterpolationHandlerRegistryTest, ARegistrationReplacesACachedFallbackList) {
  // The cache lives for the process and keeps this key's list after the test: each run takes a
  // name of its own, unknown to the cache.
  static int runs = 0;
  // Gives "--registry-test-size-0" on the first run and "--registry-test-size-1" on a repeat in
  // the same process. With a fixed name a repeat would find the key already cached, and the
  // `before + 1` check would fail.
  InternedString name(("--registry-test-size-" + std::to_string(runs++)).c_str());
  const AnimatedPropertyKey key = AnimatedPropertyKey::ForCustomProperty(name);
  GcRootHandle<PropertyRegistry> registry(PropertyRegistry::Create());
  // Unregistered: the fallback alone, cached.
  size_t before = CachedInterpolatorListCount();
  EXPECT_EQ(KindsOf(GetPropertyInterpolators(key, registry.Get())), Kinds{"fallback"});
  EXPECT_EQ(CachedInterpolatorListCount(), before + 1);

  registry->Set(name, PropertySyntax::Parse(StyleText("<length>")), false, nullptr, nullptr);
  // The list belongs to the registration held by `registry`, so the pointer is good only as long
  // as that registration lives.
  const InterpolatorList* registered = &GetPropertyInterpolators(key, registry.Get());
  EXPECT_EQ(KindsOf(*registered), (Kinds{"length", "fallback"}));
  // Back to the starting count: the cached fallback list was dropped, and its replacement is kept
  // by the registration, outside the cache.
  EXPECT_EQ(CachedInterpolatorListCount(), before);
  EXPECT_EQ(&GetPropertyInterpolators(key, registry.Get()), registered);
  // Without the registry the key is an unregistered custom property again.
  EXPECT_EQ(KindsOf(GetPropertyInterpolators(key, nullptr)), Kinds{"fallback"});
}

TEST(InterpolationHandlerRegistryTest, RegisteredListsFollowTheSyntax) {
  // The last three cases cover a repeated component being skipped, percentages sharing the length
  // interpolator while an identifier adds nothing, and three types that each add one entry ahead
  // of the fallback.
  struct Case {
    const char* syntax;
    Kinds kinds;
  } cases[] = {
      {"*", {"fallback"}},
      {"<number>", {"number", "fallback"}},
      {"<length> | <number>", {"length", "number", "fallback"}},
      {"<length>+ | <number>", {"number", "fallback"}},
      {"<percentage> | <custom-ident>", {"length", "fallback"}},
      {"<color> | <angle> | <time>", {"other", "other", "other", "fallback"}},
  };
  // One name serves all cases because BuildRegisteredPropertyTypes builds a new list each time and
  // never touches the cache.
  InternedString name("--registry-test-syntax");
  for (const Case& c : cases) {
    PropertySyntax syntax = PropertySyntax::Parse(StyleText(c.syntax));
    // Checked first because a failed parse that left no components would also produce the fallback
    // alone and could pass for a correct result.
    ASSERT_TRUE(syntax.IsValid()) << c.syntax;
    auto list = BuildRegisteredPropertyTypes(name, syntax, nullptr);
    EXPECT_EQ(KindsOf(list->list), c.kinds) << c.syntax;
    for (const PropertyInterpolator* interpolator : list->list) {
      EXPECT_EQ(interpolator->key(), AnimatedPropertyKey::ForCustomProperty(name));
    }
  }
}

}  // namespace
}  // namespace engine
