// The engine's node tree (engine/dom/) against libxml2's tree API, side by side, on the same
// trees: 1,000 blocks of 99 items under one root (100,000 elements), each element with an id and
// a class attribute.
// - Build: create the elements, set their two attributes and append them (engine: a document's
//   elements, SetAttribute and appendChild with its checks; libxml2: xmlNewNode, xmlSetProp,
//   xmlAddChild).
// - Walk: visit every node in document order and count the attributes.
// - Tear down: take the tree apart and give its memory back (engine: removing the root's
//   children, then a collection; libxml2: xmlUnlinkNode and xmlFreeNode of the root).
// - Move: 10,000 subtrees (an element with two children) from one container to another (engine:
//   appendChild, which removes from the old parent; libxml2: xmlUnlinkNode and xmlAddChild).
// The trees are detached (built under a root that is in no document), as libxml2's are: no id
// map is kept. Items per second count elements (build, walk, tear down) or subtrees (move).

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <stdio.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

constexpr int kBlocks = 1000;
constexpr int kItemsPerBlock = 99;
// Comes to 1,000 * (99 + 1) = 100,000: each block counts itself and its items. The root is left
// out, so a walk really visits 100,001 nodes.
constexpr int kElements = kBlocks * (kItemsPerBlock + 1);
constexpr int kSubtrees = 10000;

// --- The engine ---

struct EngineNames {
  engine::QualifiedName* root;
  engine::QualifiedName* block;
  engine::QualifiedName* item;
  engine::QualifiedName* id;
  engine::QualifiedName* klass;
  // Built once, so that the build loop formats only the id string for each element.
  engine::RefString class_value;
};

// Every engine benchmark calls this before it touches a name or an element, so the heap and the
// hooks are in place first. The setup calls run on each call, while the document is created on the
// first one only and then shared by the benchmarks.
engine::Document* BenchDocument() {
  runtime_base::SetUpEngineHeap();
  engine::InstallMutationObserverDomHooks();
  engine::InstallCustomElementDomHooks();
  // The handle is allocated and never deleted, so the document stays rooted through every
  // collection the benchmarks force, and no destructor runs for it at exit.
  static engine::GcRootHandle<engine::Document>* document =
      new engine::GcRootHandle<engine::Document>(engine::HtmlDocument::Create(
          engine::DocumentInit::Create("https://bench.test/", nullptr)));
  return document->Get();
}

const EngineNames& Names() {
  static const EngineNames names = [] {
    EngineNames made;
    made.root = engine::HtmlTagName("div");
    made.block = engine::HtmlTagName("section");
    made.item = engine::HtmlTagName("p");
    made.id = engine::GetDomNames().id_attr;
    made.klass = engine::GetDomNames().class_attr;
    engine::MakeRefString(&made.class_value, "item");
    return made;
  }();
  return names;
}

// `n` makes the id unique within a tree. The largest is "e99999", 7 bytes with its terminator, and
// any int fits in the 16.
engine::Element* EngineElement(engine::Document* document, engine::QualifiedName* tag, int n) {
  const EngineNames& names = Names();
  engine::Element* element = document->CreateElement(tag);
  char id[16];
  snprintf(id, sizeof id, "e%d", n);
  engine::RefString id_value;
  engine::MakeRefString(&id_value, id);
  element->SetAttribute(names.id, id_value);
  element->SetAttribute(names.klass, names.class_value);
  return element;
}

// Ids follow document order: the first block is e0 with items e1 to e99, the second block is e100,
// and the last item is e99999. Nothing links the root to the document, so a caller that needs the
// tree for longer has to root it with a handle.
engine::Element* BuildEngineTree(engine::Document* document) {
  const EngineNames& names = Names();
  engine::BindingErrorState errors;
  engine::Element* root = document->CreateElement(names.root);
  int n = 0;
  for (int b = 0; b < kBlocks; ++b) {
    engine::Element* block = EngineElement(document, names.block, n++);
    root->AppendChild(block, &errors);
    for (int i = 0; i < kItemsPerBlock; ++i) {
      block->AppendChild(EngineElement(document, names.item, n++), &errors);
    }
  }
  return root;
}

// Detaching the blocks comes before the collection because some callers still hold a handle on the
// root: blocks left under it would stay reachable and survive. A root held that way outlives this
// call and is left to a later collection.
void TearDownEngineTree(engine::Element* root) {
  root->RemoveChildren(1);
  engine::CollectGarbageNow();
}

void BM_EngineBuild(benchmark::State& state) {
  engine::Document* document = BenchDocument();
  for (auto _ : state) {
    engine::Element* root = BuildEngineTree(document);
    benchmark::DoNotOptimize(root);
    // The teardown stays off the clock, yet runs in each round so that trees don't pile up on the
    // heap.
    state.PauseTiming();
    TearDownEngineTree(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_EngineWalk(benchmark::State& state) {
  engine::Document* document = BenchDocument();
  engine::GcRootHandle<engine::Element> root(BuildEngineTree(document));
  for (auto _ : state) {
    uint64_t attributes = 0;
    // The walk starts at the root itself and ends when NextWithin has no node left under it. The
    // sum should be 200,000: two for each of the 100,000 elements and none for the root.
    for (engine::Node* node = root.Get(); node != nullptr;
         node = engine::TreeTraversal::NextWithin(node, root.Get())) {
      if (node->IsElementNode())
        attributes += static_cast<engine::Element*>(node)->AttributeCount();
    }
    benchmark::DoNotOptimize(attributes);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  TearDownEngineTree(root.Get());
}

void BM_EngineTearDown(benchmark::State& state) {
  engine::Document* document = BenchDocument();
  for (auto _ : state) {
    state.PauseTiming();
    // The handle is local to the round, so it is still rooting the tree's root while
    // TearDownEngineTree runs and lets go when the round ends.
    engine::GcRootHandle<engine::Element> root(BuildEngineTree(document));
    state.ResumeTiming();
    TearDownEngineTree(root.Get());
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_EngineMoveSubtrees(benchmark::State& state) {
  engine::Document* document = BenchDocument();
  const EngineNames& names = Names();
  engine::BindingErrorState errors;
  engine::GcRootHandle<engine::Element> from(document->CreateElement(names.root));
  engine::GcRootHandle<engine::Element> to(document->CreateElement(names.root));
  for (int i = 0; i < kSubtrees; ++i) {
    engine::Element* subtree = document->CreateElement(names.block);
    subtree->AppendChild(document->CreateElement(names.item), &errors);
    subtree->AppendChild(document->CreateElement(names.item), &errors);
    from->AppendChild(subtree, &errors);
  }
  // Appending takes the subtree out of `from`, so first_child() gives the next one each time and
  // the loop ends once `from` is empty. The subtrees keep their order.
  for (auto _ : state) {
    while (engine::Node* subtree = from->first_child()) to->AppendChild(subtree, &errors);
    // Swapping the handles makes the filled container the source of the next round, with no
    // rebuilding. It also means that after the last round `from` holds all the subtrees, which is
    // why only `from` is emptied below.
    std::swap(from, to);
  }
  state.SetItemsProcessed(state.iterations() * kSubtrees);
  from->RemoveChildren(1);
  engine::CollectGarbageNow();
}

// --- libxml2 ---

xmlNodePtr XmlElement(const char* tag, int n) {
  xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST tag);
  char id[16];
  snprintf(id, sizeof id, "e%d", n);
  // xmlSetProp copies the value, so the stack buffer may go away on return.
  xmlSetProp(element, BAD_CAST "id", BAD_CAST id);
  xmlSetProp(element, BAD_CAST "class", BAD_CAST "item");
  return element;
}

xmlNodePtr BuildXmlTree() {
  xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "div");
  int n = 0;
  for (int b = 0; b < kBlocks; ++b) {
    // xmlAddChild returns the added node, which then serves as the parent of the items. Ids are
    // numbered in the same order as in BuildEngineTree.
    xmlNodePtr block = xmlAddChild(root, XmlElement("section", n++));
    for (int i = 0; i < kItemsPerBlock; ++i) xmlAddChild(block, XmlElement("p", n++));
  }
  return root;
}

void TearDownXmlTree(xmlNodePtr root) {
  xmlUnlinkNode(root);
  // Frees the whole subtree with its attributes, so no walk over the children is needed.
  xmlFreeNode(root);
}

void BM_Libxml2Build(benchmark::State& state) {
  for (auto _ : state) {
    xmlNodePtr root = BuildXmlTree();
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    TearDownXmlTree(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_Libxml2Walk(benchmark::State& state) {
  xmlNodePtr root = BuildXmlTree();
  for (auto _ : state) {
    uint64_t attributes = 0;
    xmlNodePtr node = root;
    while (node != nullptr) {
      for (xmlAttrPtr attribute = node->properties; attribute != nullptr;
           attribute = attribute->next) {
        ++attributes;
      }
      // Preorder without a stack: go down first; otherwise climb until a node has a next sibling.
      // From e99, the last item of the first block, it climbs to e0 and moves on to e100.
      if (node->children != nullptr) {
        node = node->children;
        continue;
      }
      while (node != root && node->next == nullptr) node = node->parent;
      // Having climbed back to the root means that everything was visited: from e99999 the climb
      // passes e99900 and stops there. A root without children ends here as well.
      node = node == root ? nullptr : node->next;
    }
    benchmark::DoNotOptimize(attributes);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
  TearDownXmlTree(root);
}

void BM_Libxml2TearDown(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    xmlNodePtr root = BuildXmlTree();
    state.ResumeTiming();
    TearDownXmlTree(root);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_Libxml2MoveSubtrees(benchmark::State& state) {
  xmlNodePtr from = xmlNewNode(nullptr, BAD_CAST "div");
  xmlNodePtr to = xmlNewNode(nullptr, BAD_CAST "div");
  for (int i = 0; i < kSubtrees; ++i) {
    xmlNodePtr subtree = xmlAddChild(from, xmlNewNode(nullptr, BAD_CAST "section"));
    xmlAddChild(subtree, xmlNewNode(nullptr, BAD_CAST "p"));
    xmlAddChild(subtree, xmlNewNode(nullptr, BAD_CAST "p"));
  }
  for (auto _ : state) {
    while (xmlNodePtr subtree = from->children) {
      // Unlinking moves `from->children` on to the next subtree, which drives the loop, and
      // xmlAddChild expects a node that is no longer linked elsewhere.
      xmlUnlinkNode(subtree);
      xmlAddChild(to, subtree);
    }
    std::swap(from, to);
  }
  state.SetItemsProcessed(state.iterations() * kSubtrees);
  // No document owns these containers, so each is freed by hand; whichever holds the subtrees
  // takes them along.
  xmlFreeNode(from);
  xmlFreeNode(to);
}

}  // namespace

// Registered in engine and libxml2 pairs, so that the two results of each operation are printed
// next to each other.
BENCHMARK(BM_EngineBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTearDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2TearDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineMoveSubtrees)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2MoveSubtrees)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
