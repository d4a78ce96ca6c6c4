/*
 * Exercises the cached live collections of a node tree: which keys share a list, which tree and
 * attribute changes make a list look again, and how a list follows its root into another document
 * or tree scope. The fixture gives each test a document with an html element, and the tests
 * compare list pointers to see caching and lengths to see liveness. Two small collection classes
 * that match every element let tests choose an invalidation type or count notices. Further tests
 * cover id lookup and destination insertion points.
 */
#include "engine/dom/collections/element_collection.h"

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_sequence.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"

namespace engine {
namespace {

class ElementCollectionTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
  }
  void TearDown() override {
    // Creators are set through a free function and so are not part of the fixture. Clearing the
    // types used here keeps a later test from getting this file's collection class.
    for (uint32_t type : {7u, 18u, 19u}) SetCollectionCreator(type, nullptr);
    DomTest::TearDown();
  }

  // Sets the id before appending, so the element enters the tree with its id already in place.
  Element* Child(ParentNode* parent, const char* tag, const char* id = nullptr) {
    Element* element = NewElement(tag);
    if (id != nullptr) element->SetAttribute(GetDomNames().id_attr, Str(id));
    parent->AppendChild(element, &errors_);
    return element;
  }

  Element* html_ = nullptr;
};

TEST_F(ElementCollectionTest, ListsAreCachedPerNodeAndKey) {
  // These comparisons are between pointers: equality means the second call returned the cached
  // list, not merely one with the same contents.
  EXPECT_EQ(html_->ChildNodes(), html_->ChildNodes());
  Text* text = NewText("t");
  html_->AppendChild(text, &errors_);
  // A text node cannot have children, yet it still gets a list object, which is empty and cached
  // like any other.
  NodeSequence* empty = text->ChildNodes();
  EXPECT_EQ(text->ChildNodes(), empty);
  EXPECT_EQ(empty->Length(), 0u);

  InternedString div("div");
  EXPECT_EQ(html_->GetElementsByTagName(div), html_->GetElementsByTagName(div));
  EXPECT_NE(html_->GetElementsByTagName(div), document()->GetElementsByTagName(div));
  InternedString ns = HtmlTagName("div")->namespace_uri();
  EXPECT_EQ(html_->GetElementsByTagNameNs(ns, div), html_->GetElementsByTagNameNs(ns, div));
  // Root and local name are the same as for the plain lookup, but a lookup by namespace has a
  // cache entry of its own.
  EXPECT_NE(static_cast<LiveListBase*>(html_->GetElementsByTagNameNs(ns, div)),
            html_->GetElementsByTagName(div));
  EXPECT_EQ(html_->EnsureCachedCollection(kClassNameCollectionType, InternedString("a b")),
            html_->EnsureCachedCollection(kClassNameCollectionType, InternedString("a b")));

  // An HTML document keys getElementsByTagName by the HTML kind; another document by the plain one.
  GcRootHandle<Document> plain(Document::Create(DocumentInit::Create("", nullptr)));
  // Created through Document rather than HtmlDocument, so the same call with the same name must
  // choose the other kind.
  Element* root = plain->CreateElement(Str("root"), &errors_);
  plain->AppendChild(root, &errors_);
  EXPECT_EQ(html_->GetElementsByTagName(div)->kind(), kHtmlTagNameCollectionType);
  EXPECT_EQ(root->GetElementsByTagName(div)->kind(), kTagNameCollectionType);
}

// Live reads follow child and attribute changes below the root, by the collection's rule.
TEST_F(ElementCollectionTest, CollectionsStayLive) {
  Element* body = Child(html_, "body");
  Element* first = Child(body, "div");
  // The upper-case name finds the lower-case div because the document is an HTML one.
  ElementCollection* divs = html_->GetElementsByTagName(InternedString("DIV"));
  // Two class names separated by two spaces: an element must carry both x and y, in any order.
  auto* classed = static_cast<ElementCollection*>(
      html_->EnsureCachedCollection(kClassNameCollectionType, InternedString("x  y")));
  auto* named = static_cast<ElementCollection*>(
      document()->EnsureCachedCollection(kNameNodeListType, InternedString("n")));
  // These first reads let the lists remember their lengths, so the later checks fail if a change
  // does not make a list drop what it found.
  EXPECT_EQ(divs->Length(), 1u);
  EXPECT_EQ(classed->Length(), 0u);
  EXPECT_EQ(named->Length(), 0u);

  // Goes inside the first div, so the list must look at all descendants and give them in tree
  // order: first, then second, then null past the end.
  Element* second = Child(first, "div");
  Child(body, "span");
  EXPECT_EQ(divs->Length(), 2u);
  EXPECT_EQ(divs->Item(1), second);
  EXPECT_EQ(divs->Item(2), nullptr);

  // "y x z" has both wanted classes plus another and matches; the bare "x" set on the first div
  // does not.
  second->SetAttribute(GetDomNames().class_attr, Str("y x z"));
  first->SetAttribute(GetDomNames().class_attr, Str("x"));
  EXPECT_EQ(classed->Length(), 1u);
  EXPECT_EQ(classed->Item(0), second);

  second->SetAttribute(GetDomNames().name_attr, Str("n"));
  EXPECT_EQ(named->Length(), 1u);
  // Takes `second` out as well, since it is a child of `first`. That one removal empties all three
  // lists.
  body->RemoveChild(first, &errors_);
  EXPECT_EQ(divs->Length(), 0u);
  EXPECT_EQ(classed->Length(), 0u);
  EXPECT_EQ(named->Length(), 0u);
}

// getElementsByTagName in an HTML document lower-cases for HTML elements only; elsewhere the
// qualified name text is compared as given.
TEST_F(ElementCollectionTest, TagNamesMatchByTheDocumentsRule) {
  // The prefix and the capital R set the two rules apart: the qualified name is svg:Rect, the
  // local name just Rect.
  Element* svg =
      document()->CreateElementNS(Str("http://www.w3.org/2000/svg"), Str("svg:Rect"), &errors_);
  html_->AppendChild(svg, &errors_);
  Child(html_, "p");
  struct Case {
    const char* name;
    uint32_t count;
  } cases[] = {{"P", 1}, {"p", 1}, {"svg:Rect", 1}, {"svg:rect", 0}, {"Rect", 0}, {"*", 2}};
  // "P" is lowered to p for the HTML element. "svg:rect" misses on case and "Rect" on the prefix.
  // "*" counts the two children and not html_, as a root is not part of its own list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(html_->GetElementsByTagName(InternedString(c.name))->Length(), c.count);
  }
  // The namespace lookup compares the local name, so "Rect" now matches where the plain lookup
  // found nothing.
  EXPECT_EQ(html_
                ->GetElementsByTagNameNs(InternedString("http://www.w3.org/2000/svg"),
                                         InternedString("Rect"))
                ->Length(),
            1u);
  EXPECT_EQ(html_->GetElementsByTagNameNs(InternedString("*"), InternedString("*"))->Length(), 2u);
  EXPECT_EQ(html_->GetElementsByTagNameNs(InternedString(""), InternedString("p"))->Length(), 0u);
}

// The id map answers when its element lies below; otherwise the elements below are walked.
TEST_F(ElementCollectionTest, GetElementByIdUsesTheMapOnlyForHitsBelow) {
  Element* left = Child(html_, "div");
  Element* right = Child(html_, "div");
  // Two elements share the id on purpose; the document answers with the first in tree order.
  Element* early = Child(left, "p", "x");
  Element* late = Child(right, "p", "x");
  EXPECT_EQ(document()->GetElementById(InternedString("x")), early);
  EXPECT_EQ(html_->GetElementById(InternedString("x")), early);
  EXPECT_EQ(right->GetElementById(InternedString("x")), late);  // the map's hit is not below
  // The element has the id itself, but a lookup covers only what lies below its root.
  EXPECT_EQ(early->GetElementById(InternedString("x")), nullptr);
  EXPECT_EQ(html_->GetElementById(InternedString("")), nullptr);

  html_->RemoveChild(right, &errors_);
  EXPECT_EQ(right->GetElementById(InternedString("x")), late);  // detached: by the walk
  EXPECT_EQ(right->GetElementById(InternedString("y")), nullptr);
}

// Matches every element, so its length is the number of descendants. It follows attributes by
// invalidation type 7 when created as type 7, and by type 0 otherwise.
class InvalidationCountingList final : public ElementCollection {
 public:
  InvalidationCountingList(ParentNode* root, uint32_t type, uint32_t invalidation_type)
      : ElementCollection(root, type, invalidation_type) {}
  // Has the signature SetCollectionCreator expects; the name argument is not used.
  static LiveListBase* Create(ParentNode* root, uint32_t type, const InternedString&) {
    return MakeGarbageCollected<InvalidationCountingList>(root, type, type == 7 ? 7 : 0);
  }
  bool Matches(const Element&) const override { return true; }
};

// Which attribute changes the document's lists follow, by the invalidation types present.
TEST_F(ElementCollectionTest, DocumentAsksWhetherAnAttributeMattersToItsLists) {
  const DomNames& names = GetDomNames();
  QualifiedName* href = AttributeName("href");
  QualifiedName* title = AttributeName("title");
  // With null the question is about no particular attribute: false while the document has no such
  // list, true below once one exists.
  EXPECT_FALSE(document()->ShouldInvalidateNodeListCaches(nullptr));
  EXPECT_FALSE(document()->ShouldInvalidateNodeListCaches(names.class_attr));

  // The handle roots the list, so a collection during the test cannot remove it and change the
  // answers.
  GcRootHandle<LiveListBase> classes(
      html_->EnsureCachedCollection(kClassNameCollectionType, InternedString("a")));
  EXPECT_TRUE(document()->ShouldInvalidateNodeListCaches(nullptr));
  EXPECT_TRUE(document()->ShouldInvalidateNodeListCaches(names.class_attr));
  EXPECT_FALSE(document()->ShouldInvalidateNodeListCaches(names.id_attr));
  // The class list makes only the class attribute matter; id and href still do not.
  EXPECT_FALSE(document()->ShouldInvalidateNodeListCaches(href));

  // The creator has to be in place before the lookup in the next statement, which needs it to make
  // a list of type 7.
  SetCollectionCreator(7, &InvalidationCountingList::Create);
  GcRootHandle<LiveListBase> any(html_->EnsureCachedCollectionOfType(7));
  // One list of invalidation type 7 is enough to make each of these attributes matter, including
  // two that the class list ignores.
  for (const QualifiedName* name : {names.id_attr, names.name_attr, href, title}) {
    EXPECT_TRUE(document()->ShouldInvalidateNodeListCaches(name));
  }
  // Gives back the references that AttributeName returned to the test.
  QualifiedName::Release(href);
  QualifiedName::Release(title);
}

TEST_F(ElementCollectionTest, InvalidationTypesFollowTheirAttributes) {
  const DomNames& names = GetDomNames();
  QualifiedName* for_attr = AttributeName("for");
  QualifiedName* type = AttributeName("type");
  QualifiedName* href = AttributeName("href");
  // Each row asks whether a list of one invalidation type must look again when one attribute
  // changes. Type 5 follows two attributes, name and type; type 4 follows for but not name; type 0
  // does not follow class.
  struct Case {
    uint32_t invalidation_type;
    const QualifiedName* name;
    bool follows;
  } cases[] = {
      {0, names.class_attr, false},
      {1, names.class_attr, true},
      {1, names.id_attr, false},
      {2, names.name_attr, true},
      {3, names.id_attr, false},
      {4, for_attr, true},
      {4, names.name_attr, false},
      {5, names.name_attr, true},
      {5, type, true},
      {6, href, true},
      {6, type, false},
      {7, names.style_attr, true},
  };
  for (const Case& c : cases) {
    // The trace shows the invalidation type only, so for a type with several rows the attribute
    // has to be found in the table.
    SCOPED_TRACE(c.invalidation_type);
    EXPECT_EQ(LiveListBase::TypeFollowsAttribute(c.invalidation_type, c.name), c.follows);
  }
  QualifiedName::Release(for_attr);
  QualifiedName::Release(type);
  QualifiedName::Release(href);
}

// Collections of a fixed type are cached per node; the two named types are told apart.
TEST_F(ElementCollectionTest, TypedCollectionsAreCachedPerNodeTypeAndName) {
  for (uint32_t type : {7u, 18u, 19u})
    SetCollectionCreator(type, &InvalidationCountingList::Create);
  Element* body = Child(html_, "body");
  // For a type without a name, the node and the type make up the whole key: body gets another list
  // than html_.
  LiveListBase* of_type = html_->EnsureCachedCollectionOfType(7);
  EXPECT_EQ(html_->EnsureCachedCollectionOfType(7), of_type);
  EXPECT_NE(body->EnsureCachedCollectionOfType(7), of_type);
  EXPECT_EQ(of_type->kind(), 7u);
  InternedString name("n");
  // The name is the same for 18 and 19, so only the type can keep these two lists apart.
  LiveListBase* b = html_->EnsureCachedCollection(18, name);
  LiveListBase* a = html_->EnsureCachedCollection(19, name);
  EXPECT_NE(a, b);
  EXPECT_EQ(html_->EnsureCachedCollection(19, name), a);
  // With the type held fixed, another name alone is enough for another list.
  EXPECT_NE(html_->EnsureCachedCollection(19, InternedString("m")), a);
}

// A collection moves its registration with its root to another document.
TEST_F(ElementCollectionTest, AdoptedRootTakesItsCollectionsAlong) {
  Element* body = Child(html_, "body");
  ElementCollection* classes = static_cast<ElementCollection*>(
      body->EnsureCachedCollection(kClassNameCollectionType, InternedString("a")));
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  other->AdoptNode(body, &errors_);
  ASSERT_FALSE(errors_.HadError());
  // The old document has no class-following list left once body is adopted, so its answer goes
  // back to false while the new document's becomes true.
  EXPECT_FALSE(document()->ShouldInvalidateNodeListCaches(GetDomNames().class_attr));
  EXPECT_TRUE(other->ShouldInvalidateNodeListCaches(GetDomNames().class_attr));
  Element* inner = other->CreateElement(Str("i"), &errors_);
  body->AppendChild(inner, &errors_);
  // Read before the class is set, so the next length is right only if the new document's attribute
  // change reaches the adopted list.
  EXPECT_EQ(classes->Length(), 0u);
  inner->SetAttribute(GetDomNames().class_attr, Str("a"));
  EXPECT_EQ(classes->Length(), 1u);
}

// Counts how often it is told to drop what it found; in no document-wide set, so only the
// notices its own node hears reach it.
class ScopeMoveCountingList final : public ElementCollection {
 public:
  // Type 7 for both the kind and the invalidation type. No creator is involved, since the test
  // makes these lists directly.
  explicit ScopeMoveCountingList(ParentNode* root) : ElementCollection(root, 7, 7) {}
  bool Matches(const Element&) const override { return true; }
  int32_t invalidations = 0;

 protected:
  void InvalidateCache() override {
    // The base call does the real dropping of the cache. Counting without it would leave Length
    // answering from old findings.
    ElementCollection::InvalidateCache();
    ++invalidations;
  }
};

// Lists cached on moved nodes may depend on the tree scope they are in: a move to another scope
// of the same document tells the lists of every moved node.
TEST_F(ElementCollectionTest, ScopeMovesWithinADocumentTellTheMovedNodesLists) {
  Element* host = Child(html_, "div");
  // A shadow root is a tree scope of its own within the same document, so moving a node into it
  // changes the scope but not the document.
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  Element* moved = Child(html_, "form");
  Element* child = Child(moved, "p");
  GcRootHandle<ScopeMoveCountingList> own(MakeGarbageCollected<ScopeMoveCountingList>(moved));
  GcRootHandle<ScopeMoveCountingList> below(MakeGarbageCollected<ScopeMoveCountingList>(child));
  // Puts the list straight into the node's own cache, which is how it hears that node's notices
  // without being registered with the document.
  moved->EnsureExtraData()->EnsureNodeLists()->AddCollection(1, InternedString("x"), own.Get());
  child->EnsureExtraData()->EnsureNodeLists()->AddCollection(1, InternedString("x"), below.Get());
  EXPECT_EQ(own->Length(), 1u);

  shadow->AppendChild(moved, &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(moved->scope(), static_cast<NodeScope*>(shadow));
  // At least one notice is required and not an exact number, because a move may tell a list more
  // than once.
  EXPECT_GE(own->invalidations, 1);
  // The child was not moved by a call of its own; it went along inside `moved`, and its list must
  // be told too.
  EXPECT_GE(below->invalidations, 1);
  // The p is still below the form, so a fresh look finds the same single element.
  EXPECT_EQ(own->Length(), 1u);
}

// A node shown at insertion points lists them up to the first inside a built-in tree.
TEST_F(ElementCollectionTest, DestinationInsertionPointsStopAtAHiddenTree) {
  Element* host = Child(html_, "div");
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  Element* outer_point = Child(root, "content");
  Element* inner_host = Child(root, "div");
  // The built-in tree hangs on an element inside the host's own shadow tree, which puts
  // `hidden_point` one tree deeper than the other two points.
  ShadowRoot* built_in = inner_host->EnsureShadow()->AddShadowRoot(inner_host, kShadowRootBuiltIn);
  Element* hidden_point = Child(built_in, "content");
  Element* after = Child(root, "content");
  Text* shown = NewText("shown");
  host->AppendChild(shown, &errors_);
  // Marks the distribution as up to date, so that the points recorded by hand below are what the
  // lookup sees.
  host->Shadow()->ClearNeedsDistributionRecalc();
  ElementShadowV0* legacy = host->Shadow()->legacy();
  // The order of recording matters: the hidden point stands between two points of the outer tree.
  for (Element* point : {outer_point, hidden_point, after}) legacy->DidDistributeNode(shown, point);

  StaticNodeList* points = shown->GetDestinationInsertionPoints();
  // Only the point before the hidden one is listed. `after` lies in the same tree as `outer_point`
  // but is dropped, which shows that the walk stops at the hidden point and does not skip over it.
  ASSERT_EQ(points->Length(), 1u);
  EXPECT_EQ(points->Item(0), outer_point);
  // A node with no recorded points gets an empty list, not null.
  EXPECT_EQ(host->GetDestinationInsertionPoints()->Length(), 0u);
}

}  // namespace
}  // namespace engine
