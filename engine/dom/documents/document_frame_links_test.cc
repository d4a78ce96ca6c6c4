#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A cache dereferences this when it is made, told something or destroyed, so it must stay set for
// as long as a RecordingCache can live.
DomLog* g_cache_log = nullptr;

// Logs what the document asks of it.
class RecordingCache final : public NodeObserverCache {
 public:
  explicit RecordingCache(Document& top) { g_cache_log->push_back("cache made"); }
  ~RecordingCache() override { g_cache_log->push_back("cache destroyed"); }
  void Remove(Node* node) override { g_cache_log->push_back("remove " + NodeLabel(node)); }
  void RemoveNodesOf(Document*) override { g_cache_log->push_back("remove a document's nodes"); }
  void DidCompleteLoad(Document*, bool top) override {
    g_cache_log->push_back(top ? "top loaded" : "frame loaded");
  }
};

// A plain function, because the factory is installed as a function pointer. Ownership of the new
// cache passes to the caller.
std::unique_ptr<NodeObserverCache> MakeCache(Document& top) {
  return std::make_unique<RecordingCache>(top);
}

// An HTML layer whose windows are stand-in targets, each keeping a registry.
class WindowsStandIn final : public DomHtmlHooks {
 public:
  Element* CreateHtmlElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  Element* CreateSvgElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  // The document itself serves as its window target, so two documents share a window exactly when
  // this returns the same pointer for both.
  EventTarget* WindowOf(Document& document) override {
    return windowed.count(&document) != 0 ? &document : nullptr;
  }
  // The registry is made on the first request and kept, so repeated calls for one document give
  // one pointer, which the import test relies on when it compares registries. A document outside
  // the windowed set gets null and no map entry.
  CustomElementRegistry* CustomElementRegistryOf(Document& document) override {
    if (windowed.count(&document) == 0) return nullptr;
    GcRootHandle<CustomElementRegistry>& registry = registries[&document];
    if (registry.Get() == nullptr) registry = MakeGarbageCollected<CustomElementRegistry>();
    return registry.Get();
  }
  // These are bare pointers and keep nothing alive.
  std::set<Document*> windowed;
  // The root handles keep the registries alive across collections until TearDown clears the map.
  std::map<Document*, GcRootHandle<CustomElementRegistry>> registries;
};

class DocumentFrameLinksTest : public testing::Test {
 protected:
  DocumentFrameLinksTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_, .html = &html_}),
        previous_factory_(SetNodeObserverCacheFactory(&MakeCache)) {
    g_cache_log = &cache_log_;
  }
  // This runs after TearDown, so the log pointer is still valid during the collection there.
  ~DocumentFrameLinksTest() override {
    SetNodeObserverCacheFactory(previous_factory_);
    g_cache_log = nullptr;
  }
  void TearDown() override {
    html_.registries.clear();
    frames_.Clear();
    CollectGarbageNow();
  }
  TestFrame* Attached(const char* name, TestFrame* parent = nullptr) {
    TestFrame* record = frames_.NewFrame(name, parent);
    record->document->Initialize();
    return record;
  }

  // Members are initialized in declaration order, so this one comes first: its initializer sets up
  // the engine heap before the other members are built. The stored 0 has no use.
  int heap_;
  DomLog log_;
  DomLog cache_log_;
  TestFrameHooks frames_;
  WindowsStandIn html_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  NodeObserverCacheFactory previous_factory_;
};

TEST_F(DocumentFrameLinksTest, ANestedFrameReachesItsTopDocumentsCache) {
  TestFrame* top = Attached("top");
  TestFrame* middle = Attached("middle", top);
  TestFrame* inner = Attached("inner", middle);
  EXPECT_EQ(inner->document->TopDocument(), top->document);
  // Without the page setting nothing is made.
  EXPECT_EQ(inner->document->GetNodeObserverCache(), nullptr);
  EXPECT_EQ(top->document->ExistingNodeObserverCache(), nullptr);
  EXPECT_TRUE(cache_log_.empty());
  // The setting is read at the time of the call: the same documents that just gave null now give a
  // cache.
  frames_.page_settings_flags = kNodeObserverCacheSetting;
  NodeObserverCache* cache = inner->document->GetNodeObserverCache();
  ASSERT_NE(cache, nullptr);
  // The request came from the innermost frame, yet the top and middle documents report the same
  // pointer, and the log shows a single creation.
  EXPECT_EQ(top->document->GetNodeObserverCache(), cache);
  EXPECT_EQ(middle->document->ExistingNodeObserverCache(), cache);
  EXPECT_EQ(cache_log_, DomLog{"cache made"});
}

TEST_F(DocumentFrameLinksTest, AScopedCacheIsTheDocumentsOrAPrivateOneForTheScope) {
  TestFrame* top = Attached("top");
  {
    // The page's settings give the document none: the scope makes its own and disposes of it.
    ScopedNodeObserverCache scoped(*top->document);
    ASSERT_NE(scoped.Get(), nullptr);
    EXPECT_EQ(top->document->ExistingNodeObserverCache(), nullptr);
    EXPECT_EQ(cache_log_, DomLog{"cache made"});
  }
  EXPECT_EQ(cache_log_, (DomLog{"cache made", "cache destroyed"}));
  cache_log_.clear();
  frames_.page_settings_flags = kNodeObserverCacheSetting;
  // Unlike the scope above, this makes a cache that belongs to the document, so the scope that
  // follows has to borrow it.
  NodeObserverCache* own = top->document->GetNodeObserverCache();
  ASSERT_NE(own, nullptr);
  {
    ScopedNodeObserverCache scoped(*top->document);
    EXPECT_EQ(scoped.Get(), own);
  }
  EXPECT_EQ(cache_log_, DomLog{"cache made"});  // the document's cache is not disposed of
  // Without a factory a document without a cache gets none.
  NodeObserverCacheFactory factory = SetNodeObserverCacheFactory(nullptr);
  // The new document is a top document with no cache yet, so with the setting off and no factory
  // there is no source left for the scope to draw on.
  frames_.page_settings_flags = 0;
  ScopedNodeObserverCache none(*Attached("other")->document);
  EXPECT_EQ(none.Get(), nullptr);
  SetNodeObserverCacheFactory(factory);
}

TEST_F(DocumentFrameLinksTest, TheCacheHearsOfRemovalsAndGoesWithTheTopDocument) {
  frames_.page_settings_flags = kNodeObserverCacheSetting;
  TestFrame* top = Attached("top");
  TestFrame* child = Attached("child", top);
  // The cache has to exist before the removal; otherwise there would be nobody to hear of it.
  ASSERT_NE(child->document->GetNodeObserverCache(), nullptr);
  BindingErrorState errors;
  Element* div = child->document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
  div->AppendChild(child->document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("p")).get()),
                   &errors);
  child->document->AppendChild(div, &errors);
  // Each node of the removed subtree leaves the cache once.
  child->document->RemoveChild(div, &errors);
  // The child goes first, to show that its teardown only takes its nodes out of the shared cache.
  // The cache itself is destroyed with the top document.
  child->document->TearDown();
  top->document->TearDown();
  EXPECT_EQ(cache_log_, (DomLog{"cache made", "remove div", "remove p", "remove a document's nodes",
                                "cache destroyed"}));
}

TEST_F(DocumentFrameLinksTest, ANewRootOfAnXmlDocumentIsToldToItsFrame) {
  TestFrame* record = Attached("a");
  GcRootHandle<Document> xml(XmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
  xml->set_frame(record->frame);
  // Drops what the setup logged, so that the comparison below sees only the effect of the two
  // insertions.
  log_.clear();
  BindingErrorState errors;
  Element* root = xml->CreateElementNS(InternedString("urn:x").string(),
                                       InternedString("root").string(), &errors);
  xml->AppendChild(root, &errors);
  // A second child that is not the root changes nothing.
  xml->AppendChild(xml->CreateComment(InternedString("c").string()), &errors);
  // One entry for two insertions: the root is reported and the comment after it is not.
  EXPECT_EQ(log_, DomLog{"a: document changed"});
  // An HTML document's root is not told.
  log_.clear();
  record->document->AppendChild(
      record->document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get()), &errors);
  // Counts just this message, since other lines in the log would not matter here.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "a: document changed"), 0);
  xml->set_frame(nullptr);
}

TEST_F(DocumentFrameLinksTest, AFramelessDocumentHasNoUserAgentNorCache) {
  GcRootHandle<Document> document(
      HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
  // With the setting on, the null cache below can come only from the missing frame.
  frames_.page_settings_flags = kNodeObserverCacheSetting;
  EXPECT_TRUE(document->UserAgent().IsNull());
  EXPECT_EQ(document->TopDocument(), document.Get());
  EXPECT_EQ(document->GetNodeObserverCache(), nullptr);
  EXPECT_EQ(document->WindowForImports(), nullptr);
}

TEST_F(DocumentFrameLinksTest, AnImportUsesItsMastersWindowAndRegistry) {
  TestFrame* master = Attached("master");
  html_.windowed.insert(master->document);
  GcRootHandle<Document> import(
      HtmlDocument::Create(DocumentInit::Create("https://master.test/import.html", nullptr)));
  EXPECT_EQ(import->WindowForImports(), nullptr);
  EXPECT_EQ(import->WindowRegistryForImports(), nullptr);
  import->set_imports_master(master->document);
  CustomElementRegistry* registry = master->document->WindowRegistryForImports();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(import->WindowForImports(), master->document->WindowForImports());
  EXPECT_EQ(import->WindowRegistryForImports(), registry);
  EXPECT_EQ(CustomElementRegistry::OfDocument(import.Get()), registry);
  // A document with a window of its own keeps its own registry.
  html_.windowed.insert(import.Get());
  EXPECT_NE(import->WindowRegistryForImports(), registry);
  EXPECT_NE(import->WindowRegistryForImports(), nullptr);
  // The set holds a bare pointer and the handle ends with this test, so the entry is taken out
  // first.
  html_.windowed.erase(import.Get());
}

TEST_F(DocumentFrameLinksTest, TheContextCompletesUrlsAgainstTheDocumentsBase) {
  TestFrame* parent = Attached("parent");
  parent->document->set_base_element_url(runtime_base::ParsedUrl("https://cdn.test/assets/"));
  parent->document->UpdateBaseUrl();
  // NewFrame is called directly because Attached has no way to pass the callback that adjusts the
  // init data.
  TestFrame* blank = frames_.NewFrame("blank", parent, [](DocumentInit* init) { init->url = ""; });
  struct Case {
    ExecutionContext* context;
    const char* text;
    const char* expected;
  } cases[] = {
      {parent->document, "a.png", "https://cdn.test/assets/a.png"},
      // A blank frame's document resolves against its parent's base.
      {blank->document, "b.png", "https://cdn.test/assets/b.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.context->CompleteUrl(FromUtf8(c.text)).text(), c.expected);
  // A null string gives an empty URL, not the base URL.
  EXPECT_TRUE(
      static_cast<ExecutionContext*>(parent->document)->CompleteUrl(RefString()).is_empty());
}

}  // namespace
}  // namespace engine
