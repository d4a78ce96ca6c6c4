// The scroll callback registry: which callback an element's steps find, and that the registry
// never keeps an element (or its document) alive.

#include <gtest/gtest.h>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/rendering/scroll_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Counts its calls.
class CountingCallback final : public ScrollStateCallback {
 public:
  CountingCallback() : ScrollStateCallback(NativeScrollBehavior::kDisableNativeScroll) {}
  void Invoke(ScrollState&) override { ++calls; }
  int calls = 0;
};

using ScrollCallbackRegistryTest = DomTest;

TEST_F(ScrollCallbackRegistryTest, TheLastValidCallbackOfAnElementHolds) {
  ScrollCallbackRegistry& registry = ScrollCallbackRegistry::Get();
  GcRootHandle<Element> element(NewElement("div"));
  auto* first = MakeGarbageCollected<CountingCallback>();
  auto* second = MakeGarbageCollected<CountingCallback>();
  element->SetApplyScrollCallback(first, "perform-after-native-scroll");
  EXPECT_EQ(registry.GetApplyScroll(element.Get()), first);
  EXPECT_EQ(first->native_scroll_behavior(), NativeScrollBehavior::kPerformAfterNativeScroll);
  EXPECT_EQ(registry.GetDistributeScroll(element.Get()), nullptr);
  // An unknown behaviour leaves the earlier callback; a known one replaces it.
  element->SetApplyScrollCallback(second, "Disable-Native-Scroll");
  EXPECT_EQ(registry.GetApplyScroll(element.Get()), first);
  element->SetApplyScrollCallback(second, "disable-native-scroll");
  EXPECT_EQ(registry.GetApplyScroll(element.Get()), second);

  // Outside a frame only a direct manipulation uses the callback; the native step of a box
  // without layout does nothing.
  ScrollStateInit init;
  init.delta_y = 10;
  GcRootHandle<ScrollState> state(ScrollState::Create(init));
  element->RunApplyScrollCallback(*state);
  EXPECT_EQ(second->calls, 0);
  init.is_direct_manipulation = true;
  state = GcRootHandle<ScrollState>(ScrollState::Create(init));
  element->RunApplyScrollCallback(*state);
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(state->delta_y(), 10);
}

TEST_F(ScrollCallbackRegistryTest, ARegisteredElementIsStillCollected) {
  GcWeakRootHandle<Element> watch(NewElement("div"));
  watch->SetDistributeScrollCallback(MakeGarbageCollected<CountingCallback>(),
                                     "perform-before-native-scroll");
  GcWeakRootHandle<Document> old_document(document());
  document_ = GcRootHandle<Document>();
  CollectGarbageNow();
  EXPECT_EQ(watch.Get(), nullptr);
  EXPECT_EQ(old_document.Get(), nullptr);
}

}  // namespace
}  // namespace engine
