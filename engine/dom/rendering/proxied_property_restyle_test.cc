// Proxies of an element's properties and its style: the first proxied property and the end of
// the last one each mark the element for a style recalculation of its own; the proxies between
// them change nothing.

#include <gtest/gtest.h>

#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/rendering/element_property_proxy.h"

namespace engine {
namespace {

using ProxiedPropertyRestyleTest = DomTest;

TEST_F(ProxiedPropertyRestyleTest, TheFirstAndTheLastProxyMarkTheElement) {
  Element* root = document()->documentElement();
  if (root == nullptr) {
    root = NewElement("html");
    document()->AppendChild(root, &errors_);
  }
  Element* element = NewElement("div");
  root->AppendChild(element, &errors_);
  const int32_t state_before = document()->lifecycle_state();
  document()->SetLifecycleState(kLifecycleStyleClean);
  const uint32_t id = NodeIdRegistry::Get().IdForNode(element);

  ElementPropertyProxy* proxies[2] = {nullptr, nullptr};
  struct Step {
    const char* what;
    int proxy;      // which of the two proxies
    bool create;    // made (true) or disconnected (false)
    uint32_t mask;  // the properties a made proxy names
    bool marks;
  };
  const Step steps[] = {
      {"the first proxy", 0, true, kProxiedOpacity, true},
      {"a second proxy while the first lives", 1, true, kProxiedTransform, false},
      {"the first goes, the second still counts", 0, false, 0, false},
      {"the last goes", 1, false, 0, true},
      {"a proxy again", 0, true, kProxiedOpacity | kProxiedTransform, true},
      {"and its end", 0, false, 0, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    element->ClearFlag(kNodeStyleChangeMask);
    if (step.create) {
      proxies[step.proxy] = ElementPropertyProxy::Create(nullptr, id, step.mask);
    } else {
      proxies[step.proxy]->Disconnect();
    }
    EXPECT_EQ(element->StyleChangeType(), step.marks ? kNodeLocalStyleChange : 0u);
  }
  document()->SetLifecycleState(state_before);
}

}  // namespace
}  // namespace engine
