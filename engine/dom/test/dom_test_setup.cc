// DomTest's set-up and tear-down (engine/dom/nodes/test/dom_test_support.h): the engine heap is set
// up and the fixture's document made, then let go and collected. Defined above the node tree's
// folders, so that the set-up may also install what those folders provide at a page's start-up.

#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

void DomTest::SetUp() {
  runtime_base::SetUpEngineHeap();
  // The tree's changes queue mutation records and custom-element reactions, as in a page.
  InstallMutationObserverDomHooks();
  InstallCustomElementDomHooks();
  document_ = GcRootHandle<Document>(
      HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
}

void DomTest::TearDown() {
  document_ = GcRootHandle<Document>();
  CollectGarbageNow();
}

}  // namespace engine
