/*
 * Tests node ids, the per-element counts of proxied properties, the values a proxy stores, and the
 * cloning of proxies. Elements get their id from the registry, and proxies are made from that id
 * alone, so the counts checked on the element show that the id led back to it. Proxies are made on
 * the main thread, where counts change at once and can be checked on the next line; a worker
 * thread is used just for the writes the main thread is refused. The id counter and the cloning
 * switch outlive a single test, so whatever changes them has to put them back.
 */
#include "engine/dom/rendering/element_property_proxy.h"

#include <math.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// The returned pointer keeps nothing alive: a test that needs the element after a collection holds
// it in a GcRootHandle.
Element* NewElement() {
  return Element::Create(QualifiedNameRef::Adopt(HtmlTagName("p")).get(), nullptr);
}

class ElementPropertyProxyTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    InstallElementPropertyProxySerialization();
  }
  void TearDown() override {
    // Restored here as well as in the test that turns it off, because a failed ASSERT there would
    // return before its own restore.
    SetElementPropertyProxyCloningEnabled(true);
    BindingTest::TearDown();
  }

  // The value cloned into the same context; null when it could not be written or read.
  v8::Local<v8::Value> Clone(v8::Local<v8::Value> value) {
    BindingErrorState errors(isolate(), kNoContext, nullptr, nullptr);
    PlainRefPointer<ClonedValueData> data = SerializeScriptValue(state(), value, nullptr, errors);
    // What writing threw (the data-clone error reaches the caller rethrown), by name.
    written_error_.clear();
    if (errors.HasException()) {
      // The exception goes through a global so that script can read its name; this has to happen
      // before the error state is cleared.
      SetGlobal("thrown", errors.exception());
      written_error_ = RunString("thrown.name");
    }
    errors.Clear();
    if (!data) return v8::Null(isolate());
    return DeserializeScriptValue(state(), data.get());
  }

  // Empty when writing threw nothing, so a null clone with an empty name means the reader refused
  // the data.
  std::string written_error_;
};

using NodeIdRegistryTest = ElementPropertyProxyTest;

TEST_F(NodeIdRegistryTest, IdsCountUpAndAreNeverReused) {
  NodeIdRegistry& registry = NodeIdRegistry::Get();
  GcRootHandle<Element> first = NewElement();
  GcRootHandle<Element> second = NewElement();
  // Taken after both elements exist: an id is given on the first request, not at creation, so the
  // first request gives before + 1 and the second before + 2.
  const uint32_t before = NodeIdRegistry::CounterForTesting();
  uint32_t first_id = registry.IdForNode(first.Get());
  EXPECT_EQ(first_id, before + 1);
  EXPECT_EQ(registry.IdForNode(second.Get()), before + 2);
  EXPECT_EQ(registry.IdForNode(first.Get()), first_id);
  EXPECT_EQ(NodeIdRegistry::CounterForTesting(), before + 2);
  EXPECT_EQ(registry.NodeForId(first_id), first.Get());

  // A collected node's id names nothing and is not handed out again; the collection drops its
  // entries from both maps.
  CollectGarbageNow();
  // The baseline follows a collection, so entries of nodes that died earlier cannot skew the
  // comparison below.
  const uint32_t node_entries = registry.node_entries_for_testing();
  const uint32_t id_entries = registry.id_entries_for_testing();
  // The element is made inside the lambda and never rooted, so the next collection can take it.
  uint32_t gone_id = [&] { return registry.IdForNode(NewElement()); }();
  EXPECT_EQ(registry.node_entries_for_testing(), node_entries + 1);
  CollectGarbageNow();
  EXPECT_EQ(registry.NodeForId(gone_id), nullptr);
  EXPECT_EQ(registry.node_entries_for_testing(), node_entries);
  EXPECT_EQ(registry.id_entries_for_testing(), id_entries);
  GcRootHandle<Element> later = NewElement();
  EXPECT_GT(registry.IdForNode(later.Get()), gone_id);

  // A bound id is kept without touching the counter.
  GcRootHandle<Element> bound = NewElement();
  uint32_t counter = NodeIdRegistry::CounterForTesting();
  registry.Bind(bound.Get(), counter + 1000);
  EXPECT_EQ(registry.IdForNode(bound.Get()), counter + 1000);
  EXPECT_EQ(NodeIdRegistry::CounterForTesting(), counter);
  // Ids no node could have are not recorded.
  registry.Bind(bound.Get(), 0);
  registry.Bind(bound.Get(), kMaxNodeId + 1);
  // Both refused binds leave the earlier binding in place.
  EXPECT_EQ(registry.IdForNode(bound.Get()), counter + 1000);
  EXPECT_EQ(registry.NodeForId(kMaxNodeId + 1), nullptr);
}

// Scroll chains hold node ids as int32_t, which is why the range has to end before the sign bit.
// Starting at kMaxNodeId - 1, one more id is the last valid one and the request after it ends the
// process.
TEST_F(NodeIdRegistryTest, TheCounterStopsBeforeIdsTurnNegative) {
  GcRootHandle<Element> element = NewElement();
  const uint32_t saved = NodeIdRegistry::CounterForTesting();
  NodeIdRegistry::SetCounterForTesting(kMaxNodeId - 1);
  EXPECT_EQ(NodeIdRegistry::Get().IdForNode(element.Get()), kMaxNodeId);
  GcRootHandle<Element> one_more = NewElement();
  // The death runs in a child process, so this process carries on and can restore the counter;
  // left at the limit, it would end any later test that asks for a new id.
  EXPECT_DEATH(NodeIdRegistry::Get().IdForNode(one_more.Get()), "node ids are used up");
  NodeIdRegistry::SetCounterForTesting(saved);
}

TEST_F(ElementPropertyProxyTest, ProxiesCountTheirPropertiesOnceAndNeverBelowZero) {
  GcRootHandle<Element> element = NewElement();
  uint32_t id = NodeIdRegistry::Get().IdForNode(element.Get());
  ElementPropertyProxy* proxy =
      ElementPropertyProxy::Create(nullptr, id, kProxiedOpacity | kProxiedTransform);
  EXPECT_EQ(ProxiedPropertyCount(element.Get(), kProxiedOpacity), 1);
  EXPECT_EQ(ProxiedPropertyMask(element.Get()), kProxiedOpacity | kProxiedTransform);
  proxy->Disconnect();
  proxy->Disconnect();
  EXPECT_EQ(ProxiedPropertyMask(element.Get()), 0u);
  // The counts' record goes with the last use.
  ASSERT_NE(element->ElementExtra(), nullptr);
  EXPECT_EQ(element->ElementExtra()->proxied_property_counts(), nullptr);

  // A proxy made before its id was bound raised nothing; its disconnection lowers nothing.
  ElementPropertyProxy* early = ElementPropertyProxy::Create(nullptr, id + 5000, kProxiedOpacity);
  GcRootHandle<Element> bound_later = NewElement();
  NodeIdRegistry::Get().Bind(bound_later.Get(), id + 5000);
  ElementPropertyProxy* counted = ElementPropertyProxy::Create(nullptr, id + 5000, kProxiedOpacity);
  // Counts do not record which proxy raised them. The counted proxy made this one 1, the first
  // call here takes it to 0 and the second does nothing.
  early->Disconnect();
  early->Disconnect();
  EXPECT_EQ(ProxiedPropertyCount(bound_later.Get(), kProxiedOpacity), 0);
  counted->Disconnect();
  // The counted proxy's own drop finds 0 already. The count is a uint16_t, so going below would
  // wrap to 65535.
  EXPECT_EQ(ProxiedPropertyCount(bound_later.Get(), kProxiedOpacity), 0);
  ElementPropertyProxy* again = ElementPropertyProxy::Create(nullptr, id + 5000, kProxiedOpacity);
  // The surplus drop left no debt behind: a new proxy takes the count from 0 to 1.
  EXPECT_EQ(ProxiedPropertyCount(bound_later.Get(), kProxiedOpacity), 1);
  again->Disconnect();

  // An unknown name such as "width" adds no bit, so the mask is 1 | 8 = 9.
  EXPECT_EQ(ProxiedPropertyMaskForNames({Str("opacity"), Str("transform"), Str("width")}),
            kProxiedOpacity | kProxiedTransform);
}

TEST_F(ElementPropertyProxyTest, OpacityIsClampedAndSetOffTheMainThreadOnly) {
  GcRootHandle<ElementPropertyProxy> proxy =
      ElementPropertyProxy::Create(nullptr, 1, kProxiedOpacity);
  proxy->SetMutableState(std::make_unique<ProxiedPropertyState>());
  {
    BindingErrorState errors;
    proxy->SetOpacity(0.5, errors);
    EXPECT_EQ(errors.code(), kNoModificationAllowedErrorCode);  // the main page may not
    errors.Clear();
    // The mask lacks the transform bit too, so the code alone does not tell which check refused;
    // the worker below tests the mask by itself.
    EXPECT_EQ(proxy->Transform(errors), nullptr);
    EXPECT_EQ(errors.code(), kNoModificationAllowedErrorCode);
    errors.Clear();
  }
  struct Case {
    double given;
    double stored;
  };
  // NaN needs its own case because comparisons with it are false, so a plain clamp would let it
  // through.
  const Case kCases[] = {{-0.5, 0}, {NAN, 0}, {0.25, 0.25}, {7, kMaxProxiedOpacity}};
  std::vector<double> stored;
  int32_t transform_code = 0;
  ElementPropertyProxy* raw = proxy.Get();
  std::thread worker([&] {
    for (const Case& c : kCases) {
      BindingErrorState errors;
      raw->SetOpacity(c.given, errors);
      // Read after each write, since the next case overwrites the same state.
      stored.push_back(raw->mutable_state()->opacity);
    }
    BindingErrorState errors;
    raw->Transform(errors);  // not in the mask
    transform_code = errors.code();
  });
  // Joining orders the worker's writes before the reads below, so the shared locals need no lock.
  worker.join();
  ASSERT_EQ(stored.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stored[i], kCases[i].stored) << i;
  EXPECT_EQ(transform_code, kNoModificationAllowedErrorCode);
  proxy->Disconnect();
}

TEST_F(ElementPropertyProxyTest, ProxiesCloneWhileTheirSwitchIsOn) {
  GcRootHandle<Element> element = NewElement();
  uint32_t id = NodeIdRegistry::Get().IdForNode(element.Get());
  GcRootHandle<ElementPropertyProxy> proxy =
      ElementPropertyProxy::Create(nullptr, id, kProxiedTransform);
  v8::Local<v8::Value> wrapper = WrapNative(proxy.Get(), {}, isolate());
  v8::Local<v8::Value> copy = Clone(wrapper);
  ASSERT_TRUE(copy->IsObject());
  auto* read = static_cast<ElementPropertyProxy*>(NativeOfWrapper(copy.As<v8::Object>()));
  EXPECT_NE(read, proxy.Get());
  EXPECT_EQ(read->node_id(), id);
  EXPECT_EQ(read->mask(), kProxiedTransform);
  // Reading the clone made a second connected proxy for the same element, which raised the count
  // from 1 to 2.
  EXPECT_EQ(ProxiedPropertyCount(element.Get(), kProxiedTransform), 2);
  read->Disconnect();

  // A mask of 16 or more reads as nothing.
  GcRootHandle<ElementPropertyProxy> wide = ElementPropertyProxy::Create(nullptr, id, 16);
  // The four property bits add up to 15, so 16 is the first mask out of range. Writing accepts it
  // and reading refuses it, hence no error name.
  EXPECT_TRUE(Clone(WrapNative(wide.Get(), {}, isolate()))->IsNull());
  EXPECT_EQ(written_error_, "");
  wide->Disconnect();

  SetElementPropertyProxyCloningEnabled(false);
  EXPECT_TRUE(Clone(wrapper)->IsNull());
  EXPECT_EQ(written_error_, "DataCloneError");
  SetElementPropertyProxyCloningEnabled(true);
  proxy->Disconnect();
  // The switch is on again, so the disconnection alone makes the writer refuse.
  EXPECT_TRUE(Clone(wrapper)->IsNull());
  EXPECT_EQ(written_error_, "DataCloneError");
}

}  // namespace
}  // namespace engine
