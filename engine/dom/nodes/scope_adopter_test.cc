/*
 * Builds small trees whose elements host shadow trees, moves them with AppendChild within a
 * document or AdoptNode across documents, and checks what each node reports afterwards. The
 * adopter is never called directly: the DOM calls reach it. One element class writes its document
 * hooks to a log owned by the fixture, so the order of moves can be compared as text. Two tests
 * use the log, and the other two follow attribute nodes. Where the log is compared it is cleared
 * after set-up, so it holds just the move under test.
 */
#include "engine/dom/nodes/scope_adopter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

// An element that logs the document hooks it hears.
class HookLoggingElement final : public HtmlElement {
 public:
  // The log is borrowed from the fixture; the element only appends to it.
  HookLoggingElement(QualifiedName* tag, Document* document, DomLog* log)
      : HtmlElement(tag, document), log_(log) {}
  void WillMoveToNewDocument(Document* old_document, Document* new_document) override {
    log_->push_back("will " + NodeLabel(this));
  }
  void DidMoveToNewDocument(Document* old_document) override {
    // The base class finishes its own part of the move before the entry is written, so "did"
    // stands for a completed hook.
    HtmlElement::DidMoveToNewDocument(old_document);
    log_->push_back("did " + NodeLabel(this));
  }

 private:
  DomLog* log_;
};

class ScopeAdopterTest : public DomTest {
 protected:
  // Makes a logging element in the fixture's document without inserting it. The reference to the
  // tag name is kept in names_, so the name stays alive as long as the fixture; growth of the
  // vector moves the references, not the names they point to.
  Element* Logging(const char* tag) {
    names_.push_back(QualifiedNameRef::Adopt(HtmlTagName(tag)));
    return MakeGarbageCollected<HookLoggingElement>(names_.back().get(), document(), &log_);
  }

  DomLog log_;
  std::vector<QualifiedNameRef> names_;
};

// A host with an open shadow tree that holds a logging element hosting a tree of its own.
TEST_F(ScopeAdopterTest, DocumentMovesReachEveryHostedShadowTree) {
  // The tree is a div with an open root holding a span and a section, and the section has a closed
  // root holding a p. The closed mode must make no difference to the move.
  Element* host = Logging("div");
  document()->AppendChild(host, &errors_);
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  Element* inner = Logging("span");
  shadow->AppendChild(inner, &errors_);
  Element* nested_host = Logging("section");
  shadow->AppendChild(nested_host, &errors_);
  ShadowRoot* nested = nested_host->AttachShadow(Str("closed"), false, false, &errors_);
  ASSERT_NE(nested, nullptr);
  Element* deepest = Logging("p");
  nested->AppendChild(deepest, &errors_);
  ASSERT_FALSE(errors_.HadError());

  // The handle roots the second document, which nothing else in the test keeps alive.
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  log_.clear();
  other->AdoptNode(host, &errors_);
  ASSERT_FALSE(errors_.HadError());
  // Each node finishes both hooks before the next one starts, and a host comes before the contents
  // of its shadow tree. The span and section are siblings in the outer root, and the p follows
  // last because its root hangs off the section. Shadow roots leave no entry, as only the logging
  // class writes any.
  EXPECT_EQ(log_, (DomLog{"will div", "did div", "will span", "did span", "will section",
                          "did section", "will p", "did p"}));
  // The shadow root is checked here because the log cannot show that it moved.
  for (Node* node : {static_cast<Node*>(host), static_cast<Node*>(shadow),
                     static_cast<Node*>(inner), static_cast<Node*>(deepest)}) {
    SCOPED_TRACE(NodeLabel(node));
    EXPECT_EQ(node->document(), other.Get());
  }
  // The trees keep their scopes; the hosted root's parent scope is the host's.
  EXPECT_EQ(inner->scope(), static_cast<NodeScope*>(shadow));
  EXPECT_EQ(deepest->scope(), static_cast<NodeScope*>(nested));
  EXPECT_EQ(nested->parent_scope(), static_cast<NodeScope*>(shadow));
  // The adopted host has no parent in the new document, so its scope, and with it the root's
  // parent scope, is that document.
  EXPECT_EQ(shadow->parent_scope(), host->scope());
}

// The host moves from the document's scope into a shadow tree of the same document. Its scope and
// its root's parent scope change, but no node changes document, so neither the host nor the span
// inside its root may log anything.
TEST_F(ScopeAdopterTest, ScopeMovesWithinADocumentCallNoDocumentHooks) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* outer_host = NewElement("div");
  html->AppendChild(outer_host, &errors_);
  ShadowRoot* outer = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  Element* host = Logging("div");
  html->AppendChild(host, &errors_);
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  shadow->AppendChild(Logging("span"), &errors_);
  log_.clear();
  outer->AppendChild(host, &errors_);
  ASSERT_FALSE(errors_.HadError()) << errors_.code() << " " << Utf8(errors_.message());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(host->scope(), static_cast<NodeScope*>(outer));
  EXPECT_EQ(shadow->parent_scope(), static_cast<NodeScope*>(outer));
}

// Attribute nodes handed out by elements of the subtree, and by elements of a shadow tree it
// hosts, follow their elements to the new scope and document.
TEST_F(ScopeAdopterTest, AttributeNodesFollowTheirElements) {
  // Both attribute nodes are fetched before the first move and the same pointers are checked after
  // each one, so the test sees existing nodes being updated, not new ones made on request.
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* host = NewElement("div");
  html->AppendChild(host, &errors_);
  host->SetAttribute(GetDomNames().id_attr, Str("h"));
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner = NewElement("span");
  shadow->AppendChild(inner, &errors_);
  inner->SetAttribute(GetDomNames().id_attr, Str("i"));
  Attr* host_attr = host->GetAttributeNodeByName(Str("id"));
  Attr* inner_attr = inner->GetAttributeNodeByName(Str("id"));
  ASSERT_NE(host_attr, nullptr);
  ASSERT_NE(inner_attr, nullptr);
  EXPECT_EQ(inner_attr->scope(), static_cast<NodeScope*>(shadow));

  // Within the document: into another shadow tree.
  Element* outer_host = NewElement("div");
  html->AppendChild(outer_host, &errors_);
  ShadowRoot* outer = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  outer->AppendChild(host, &errors_);
  // The host itself changes scope, so its attribute goes from the document to the outer root. The
  // inner span stays in the host's own shadow tree, and so does its attribute.
  EXPECT_EQ(host_attr->scope(), static_cast<NodeScope*>(outer));
  EXPECT_EQ(inner_attr->scope(), static_cast<NodeScope*>(shadow));

  // To another document.
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  other->AdoptNode(host, &errors_);
  ASSERT_FALSE(errors_.HadError());
  // Adoption takes the host out of the outer root, leaving the new document as its scope. The
  // inner attribute changes document too, yet keeps the shadow root as its scope.
  EXPECT_EQ(host_attr->scope(), static_cast<NodeScope*>(other.Get()));
  EXPECT_EQ(host_attr->document(), other.Get());
  EXPECT_EQ(inner_attr->document(), other.Get());
  EXPECT_EQ(inner_attr->scope(), static_cast<NodeScope*>(shadow));
  // The element still hands out the identical node, so the move did not detach or replace it.
  EXPECT_EQ(host->GetAttributeNodeByName(Str("id")), host_attr);
}

// An adopted element's attribute nodes answer the new document as their owner document, and hold
// the old document no longer.
TEST_F(ScopeAdopterTest, AdoptedAttributeNodesLetTheOldDocumentGo) {
  // Collecting first removes documents left over from earlier work, which would otherwise die in
  // the later collection and upset the count.
  CollectGarbageNow();
  int64_t before = Document::LiveDocumentCount();
  GcRootHandle<Document> old_document(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  EXPECT_EQ(Document::LiveDocumentCount(), before + 1);
  Element* element =
      old_document->CreateElementNS(Str("http://www.w3.org/1999/xhtml"), Str("div"), &errors_);
  element->SetAttribute(GetDomNames().id_attr, Str("a"));
  // This root keeps the attribute alive through the collection below, so a traced pointer from it
  // to the old document would keep that document alive as well.
  GcRootHandle<Attr> attr(element->GetAttributeNodeByName(Str("id")));
  ASSERT_NE(attr.Get(), nullptr);
  EXPECT_EQ(attr->document(), old_document.Get());

  document()->AdoptNode(element, &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(attr->document(), document());
  // Gives up the test's own root on the old document before collecting. With 3 live documents at
  // the start, the count goes to 4 on creation and must be back at 3 here.
  old_document = nullptr;
  CollectGarbageNow();
  EXPECT_EQ(Document::LiveDocumentCount(), before);
  // The rooted attribute still reaches its element, which now belongs to the fixture's document.
  ASSERT_NE(attr->owner_element(), nullptr);
  EXPECT_EQ(attr->owner_element()->document(), document());
}

}  // namespace
}  // namespace engine
