/*
 * Checks that waiting elements come back in arrival order, that destroyed ones drop out, and that
 * the ordered set keeps its order and expected capacities through growth and removal. Two tests
 * drive LegacyPendingUpgradeMap, one uses a recording observer alone, and one uses the bare set.
 * Whether an element is still observed is read back through ElementObserverMap::Get().
 */
#include "engine/dom/custom/legacy_pending_upgrade_map.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_observer.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class LegacyPendingUpgradeMapTest : public DomTest {
 protected:
  Element* Make(const char* name) {
    QualifiedNameRef tag = QualifiedNameRef::Adopt(QualifiedName::Create(
        InternedString(), InternedString(name), GetDomNames().html_namespace));
    return document()->CreateElement(tag.get(), 0);
  }
  // The first and third fields are the same string, so one word makes a whole key. Separate calls
  // with equal text have to give equal keys for the lookups in these tests to work.
  static LegacyCustomElementKey Key(const char* type) {
    return {InternedString(type), GetDomNames().html_namespace, InternedString(type)};
  }
  static std::vector<Element*> Listed(const OrderedPointerSet& set) {
    std::vector<Element*> out;
    for (Element* element : set) out.push_back(element);
    return out;
  }
};

TEST_F(LegacyPendingUpgradeMapTest, CandidatesComeOutInArrivalOrderAndTheKeyIsGone) {
  LegacyPendingUpgradeMap map;
  Element* c = Make("x-a");
  Element* a = Make("x-a");
  Element* b = Make("x-a");
  Element* other = Make("x-b");
  map.Add(Key("x-a"), c);
  map.Add(Key("x-b"), other);
  map.Add(Key("x-a"), a);
  map.Add(Key("x-a"), b);
  map.Add(Key("x-a"), c);  // already waiting: keeps its first place
  EXPECT_EQ(ElementObserverMap::Get().ObserverOf(a), &map);

  std::unique_ptr<OrderedPointerSet> taken = map.TakeCandidates(Key("x-a"));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(Listed(*taken), (std::vector<Element*>{c, a, b}));
  // The first take removed the key's bucket, so a second one gives null and not an empty set.
  EXPECT_EQ(map.TakeCandidates(Key("x-a")), nullptr);
  EXPECT_FALSE(map.Contains(a));
  EXPECT_EQ(ElementObserverMap::Get().ObserverOf(a), nullptr);
  EXPECT_TRUE(map.Contains(other));

  // Waiting again after the take starts a new set.
  map.Add(Key("x-a"), b);
  taken = map.TakeCandidates(Key("x-a"));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(Listed(*taken), (std::vector<Element*>{b}));
}

TEST_F(LegacyPendingUpgradeMapTest, ADestroyedCandidateIsForgotten) {
  std::vector<Element*> made;
  {
    // The inner block ends the map's life before the last expectation, which needs its destructor
    // to have run.
    LegacyPendingUpgradeMap map;
    for (int i = 0; i < 3; ++i) {
      made.push_back(Make("x-gone"));
      map.Add(Key("x-gone"), made.back());
    }
    // What an element's destructor does for it.
    ElementObserverMap::Get().NotifyElementDestroyed(made[1]);
    EXPECT_FALSE(map.Contains(made[1]));
    EXPECT_EQ(ElementObserverMap::Get().ObserverOf(made[1]), nullptr);
    std::unique_ptr<OrderedPointerSet> taken = map.TakeCandidates(Key("x-gone"));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Listed(*taken), (std::vector<Element*>{made[0], made[2]}));

    // Something has to be waiting when the map is destroyed, and the take above emptied it.
    map.Add(Key("x-gone"), made[0]);
  }
  // A map that goes away stops observing what still waited in it.
  EXPECT_EQ(ElementObserverMap::Get().ObserverOf(made[0]), nullptr);
}

// Remembers the addresses of the elements it is told died.
class RecordingObserver final : public ElementObserver {
 public:
  void ElementDestroyed(Element* element) override {
    // Kept as an integer, so the later comparison does not touch the dead element.
    died.push_back(reinterpret_cast<uintptr_t>(element));
    ElementObserver::ElementDestroyed(element);
  }
  std::vector<uintptr_t> died;
};

TEST_F(LegacyPendingUpgradeMapTest, AnElementThatIsCollectedTellsItsObserver) {
  RecordingObserver observer;
  uintptr_t address = 0;
  // The pointer is a local of this nested call, so the frame that held it is gone before the
  // collection starts.
  [&] {
    Element* element = Make("x-short");
    address = reinterpret_cast<uintptr_t>(element);
    ObserveElement(element, &observer);
  }();
  CollectGarbageNow();
  EXPECT_EQ(observer.died, (std::vector<uintptr_t>{address}));
  EXPECT_EQ(ElementObserverMap::Get().ObserverOf(reinterpret_cast<Element*>(address)), nullptr);
}

TEST_F(LegacyPendingUpgradeMapTest, OrderedSetKeepsInsertionOrderThroughGrowthAndRemoval) {
  std::vector<Element*> elements;
  for (int i = 0; i < 40; ++i) elements.push_back(Make("x-many"));
  OrderedPointerSet set;
  EXPECT_EQ(set.capacity(), 0u);
  for (Element* element : elements) EXPECT_TRUE(set.Add(element));
  EXPECT_FALSE(set.Add(elements[3]));
  EXPECT_EQ(set.size(), 40u);
  // Capacity goes 8, 16, 32, 64, 128 as the 4th, 8th, 16th and 32nd keys arrive. With 40 keys the
  // load test gives 80 < 128, so it stays there.
  EXPECT_EQ(set.capacity(), 128u);  // doubled while the keys fill a third
  EXPECT_EQ(Listed(set), elements);

  // Removing every other one leaves the rest in order; re-adding goes to the end.
  std::vector<Element*> kept;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i % 2 == 0) {
      set.Remove(elements[i]);
    } else {
      kept.push_back(elements[i]);
    }
  }
  set.Remove(elements[0]);  // absent already: nothing
  EXPECT_EQ(set.size(), 20u);
  EXPECT_FALSE(set.Contains(elements[0]));
  EXPECT_EQ(Listed(set), kept);
  set.Add(elements[0]);
  kept.push_back(elements[0]);
  EXPECT_EQ(Listed(set), kept);

  // Shrinking to the minimum keeps the survivors' order.
  for (size_t i = 0; i + 2 < kept.size(); ++i) set.Remove(kept[i]);
  // The earlier removals left 64 buckets. The table then halves at 10 keys (60 < 64), at 5 (30 <
  // 32) and at 2 (12 < 16), which ends at the minimum of 8.
  EXPECT_EQ(set.capacity(), 8u);
  EXPECT_EQ(Listed(set), (std::vector<Element*>{kept[kept.size() - 2], kept.back()}));
}

}  // namespace
}  // namespace engine
