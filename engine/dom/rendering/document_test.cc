/*
 * Checks what a document promises on its own, without a frame: its starting state, tree versions,
 * cloning, live list invalidation, the weak link to a context document, the live count and the top
 * layer. Each case builds its tree through the fixture's document and element helpers and then
 * reads the result back through the document's accessors. Cases about lifetime force a collection
 * with CollectGarbageNow, so whatever must survive one there is held in a GcRootHandle and
 * whatever must die is left without a reference.
 */
#include "engine/dom/nodes/document.h"

#include <gtest/gtest.h>

#include "engine/dom/collections/live_node_list.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

using DocumentTest = DomTest;

// The colors are packed with alpha in the top byte, so 0xFF0000EE is an opaque blue. The last
// three checks set the kinds apart: a plain document has no class flags, the fixture's own carries
// the HTML flag, and an XML document gets 0x40 by default.
TEST_F(DocumentTest, ANewDocumentStartsConstructedCompleteAndWithoutQuirks) {
  Document* fresh = Document::Create(DocumentInit::Create("https://b.test/", nullptr));
  EXPECT_EQ(fresh->lifecycle_state(), kLifecycleConstructed);
  EXPECT_EQ(fresh->compatibility_mode(), kNoQuirksMode);
  EXPECT_EQ(fresh->ready_state(), kReadyStateComplete);
  EXPECT_EQ(fresh->parsing_state(), kParsingStateFinished);
  EXPECT_EQ(fresh->link_color(), 0xFF0000EEu);
  EXPECT_EQ(fresh->visited_link_color(), 0xFF551A8Bu);
  EXPECT_EQ(fresh->active_link_color(), 0xFFFF0000u);
  EXPECT_EQ(fresh->text_color(), 0xFF000000u);
  EXPECT_EQ(fresh->documentElement(), nullptr);
  EXPECT_EQ(fresh->layout_view(), nullptr);
  EXPECT_EQ(fresh->frame(), nullptr);
  EXPECT_EQ(fresh->class_flags(), 0);
  EXPECT_EQ(document()->class_flags(), kDocumentClassHtml);
  EXPECT_EQ(XmlDocument::Create(DocumentInit::Create("", nullptr))->class_flags(), 0x40);
}

// Versions of different documents can be compared because they are drawn from one shared counter:
// a later document starts above an earlier one, and a change to a tree takes a higher number
// again.
TEST_F(DocumentTest, TreeVersionsStrictlyIncrease) {
  Document* first = Document::Create(DocumentInit::Create("", nullptr));
  Document* second = Document::Create(DocumentInit::Create("", nullptr));
  EXPECT_GT(second->tree_version(), first->tree_version());
  // No tree has changed since the second document was made, so the counter still stands at the
  // number that document took.
  EXPECT_EQ(second->tree_version(), TreeVersionCounter());
  uint64_t before = second->tree_version();
  second->AppendChild(second->CreateComment(Str("c")), &errors_);
  EXPECT_GT(second->tree_version(), before);
}

// Without a frame every update entry point returns at once.
TEST_F(DocumentTest, AFramelessDocumentStaysConstructed) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  document()->ScheduleFrameUpdate();
  document()->RunStyleUpdate();
  document()->RunStyleAndLayoutUpdate();
  document()->UpdateStyleAndLayoutForNode(html);
  // Initialize and TearDown are called as a pair to show that neither moves the lifecycle: the
  // state is still the constructed one afterwards, not a torn-down one.
  document()->Initialize();
  document()->TearDown();
  EXPECT_EQ(document()->lifecycle_state(), kLifecycleConstructed);
  EXPECT_EQ(document()->frame_update_request_count(), 0u);
  EXPECT_EQ(document()->documentElement(), html);
}

TEST_F(DocumentTest, CloningKeepsTheKindAndUrl) {
  // 0x42 is the default XML flag 0x40 with 0x02 added, so the clone's flags show that the exact
  // kind is copied and not just the default for XML documents.
  GcRootHandle<Document> xhtml(
      XmlDocument::Create(DocumentInit::Create("https://x.test/", nullptr), 0x42));
  DocumentEncodingData encoding;
  encoding.encoding = runtime_base::Latin1Encoding();
  encoding.detected_from_content = true;
  xhtml->SetEncodingData(encoding);
  xhtml->set_explicit_mime_type(InternedString("application/xhtml+xml").string());
  auto* clone = static_cast<Document*>(xhtml->Clone(false));
  EXPECT_EQ(clone->class_flags(), 0x42);
  EXPECT_EQ(clone->url(), "https://x.test/");
  // The encoding and the content type go with the clone.
  EXPECT_TRUE(clone->encoding_data().encoding == runtime_base::Latin1Encoding());
  EXPECT_TRUE(clone->encoding_data().detected_from_content);
  EXPECT_EQ(Utf8(clone->ContentType()), "application/xhtml+xml");
  document()->AppendChild(NewElement("html"), &errors_);
  // The qualified call runs Document's own Clone and no override of it, which is why the result
  // has class flags 0 although the source is an HTML document. The deep clone must also bring the
  // root element along, and that copy must belong to the clone.
  auto* plain = static_cast<Document*>(document()->Document::Clone(true));
  EXPECT_EQ(plain->class_flags(), 0);
  // A fatal check, since the next line dereferences the element.
  ASSERT_NE(plain->documentElement(), nullptr);
  EXPECT_EQ(plain->documentElement()->document(), plain);
}

// A live list that is always empty and only counts how often its cache is dropped, so a test can
// tell which changes reached it.
class CountingList final : public LiveListBase {
 public:
  CountingList(Node* root, uint32_t type, bool all_lists)
      : LiveListBase(root, 1, type, all_lists) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kRecord; }
  uint32_t Length() override { return 0; }
  Node* Item(uint32_t) override { return nullptr; }
  int32_t invalidations = 0;
  static constexpr WrapperTypeRecord kRecord = {
      kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "CountingList", 0};

 protected:
  void InvalidateCache() override { ++invalidations; }
};

// Attribute changes reach the lists of the all-lists set whose type the attribute matters to.
TEST_F(DocumentTest, LiveListsAreInvalidatedByTheAttributesTheyDependOn) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  auto* by_class = MakeGarbageCollected<CountingList>(html, 1, true);
  auto* by_id = MakeGarbageCollected<CountingList>(html, 2, true);
  // The type is a bit mask: 1 stands for class and 2 for id, as the checks below show. 7 includes
  // both bits, so this list reacts to either attribute.
  auto* any = MakeGarbageCollected<CountingList>(html, 7, true);
  auto* outside = MakeGarbageCollected<CountingList>(html, 7, false);
  // The lists are otherwise known only by raw pointers on the stack; the handles keep them alive
  // to the end of the test.
  GcRootHandle<CountingList> keep[] = {
      GcRootHandle<CountingList>(by_class), GcRootHandle<CountingList>(by_id),
      GcRootHandle<CountingList>(any), GcRootHandle<CountingList>(outside)};
  EXPECT_TRUE(document()->HasLiveListsOfType(2));
  html->SetAttribute(GetDomNames().class_attr, Str("c"));
  EXPECT_EQ(by_class->invalidations, 1);
  EXPECT_EQ(by_id->invalidations, 0);
  EXPECT_EQ(any->invalidations, 1);
  EXPECT_EQ(outside->invalidations, 0);  // not in the all-lists set
  html->SetAttribute(GetDomNames().id_attr, Str("i"));
  EXPECT_EQ(by_id->invalidations, 1);
  // A child-list change invalidates every list of the set.
  html->AppendChild(NewElement("body"), &errors_);
  // One invalidation came from the class attribute, none from the id and one from the new child,
  // which makes 2.
  EXPECT_EQ(by_class->invalidations, 2);
  EXPECT_EQ(outside->invalidations, 0);
}

// The context document is held weakly: a document keeps no context document alive.
TEST_F(DocumentTest, TheContextDocumentIsForgottenWhenItDies) {
  DocumentInit init = DocumentInit::Create("", nullptr);
  init.context_document = Document::Create(DocumentInit::Create("", nullptr));
  GcRootHandle<Document> made(Document::Create(init));
  EXPECT_NE(made->context_document(), nullptr);
  // The init structure still names the context document, so it is cleared before collecting; the
  // root handle keeps the other document alive to be asked afterwards.
  init.context_document = nullptr;
  CollectGarbageNow();
  EXPECT_EQ(made->context_document(), nullptr);
}

TEST_F(DocumentTest, DestroyingADocumentLowersTheLiveCount) {
  // Documents left over from earlier work are collected first. Otherwise they would die in the
  // second collection and take the count below the starting value.
  CollectGarbageNow();
  int64_t before = Document::LiveDocumentCount();
  // The result is dropped on purpose: with no handle to root it, the document counts until the
  // next collection and no longer.
  Document::Create(DocumentInit::Create("", nullptr));
  EXPECT_EQ(Document::LiveDocumentCount(), before + 1);
  CollectGarbageNow();
  EXPECT_EQ(Document::LiveDocumentCount(), before);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(DocumentTest, TheTopLayerKeepsEachElementOnceInOrderUntilItLeavesTheTree) {
  Element* body = NewElement("body");
  document()->AppendChild(body, &errors_);
  Element* a = NewElement("dialog");
  Element* b = NewElement("dialog");
  Element* c = NewElement("dialog");
  for (Element* element : {a, b, c}) body->AppendChild(element, &errors_);
  document()->AddToTopLayer(a);
  document()->AddToTopLayer(c);
  // The second argument names the element to insert before, so the order goes from a, c to a, b,
  // c. Adding a again below neither duplicates it nor moves it to the end.
  document()->AddToTopLayer(b, c);
  document()->AddToTopLayer(a);  // already there
  EXPECT_EQ(document()->top_layer(), (std::vector<Element*>{a, b, c}));
  EXPECT_EQ(document()->TopLayerLast(), c);
  EXPECT_TRUE(IsInTopLayer(b));
  document()->RemoveFromTopLayer(body);  // never there
  document()->RemoveFromTopLayer(b);
  EXPECT_FALSE(IsInTopLayer(b));
  EXPECT_EQ(document()->top_layer(), (std::vector<Element*>{a, c}));
  // Removal from the tree takes an element out of the top layer.
  body->RemoveChild(c, &errors_);
  EXPECT_EQ(document()->top_layer(), (std::vector<Element*>{a}));
  EXPECT_FALSE(IsInTopLayer(c));
}

}  // namespace
}  // namespace engine
