/*
 * Checks the small static tree reads of Document on trees built by hand: the first element child,
 * the first svg child and the collection of all elements. The trees mix in nodes that must not
 * count, so a read that merely took the first child would fail.
 */
#include <gtest/gtest.h>

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using DocumentTreeReadsTest = DomTest;

TEST_F(DocumentTreeReadsTest, FirstElementChildSkipsOtherNodesAndLeafNodesHaveNone) {
  Element* parent = NewElement("div");
  // The parent has no children yet, so there is nothing to find.
  EXPECT_EQ(Document::FirstElementChild(*parent), nullptr);
  parent->AppendChild(NewText("a"), &errors_);
  parent->AppendChild(NewComment("b"), &errors_);
  Element* span = NewElement("span");
  parent->AppendChild(span, &errors_);
  parent->AppendChild(NewElement("p"), &errors_);
  // The text and the comment come before the span and are skipped; the later p shows that the
  // first element wins.
  EXPECT_EQ(Document::FirstElementChild(*parent), span);
  Text* text = NewText("leaf");
  EXPECT_EQ(Document::FirstElementChild(*text), nullptr);
}

TEST_F(DocumentTreeReadsTest, TheSvgChildMustBeAVectorGraphicsElementNamedSvg) {
  const RefString svg_namespace = GetDomNames().svg_namespace.string();
  Element* parent = NewElement("div");
  // An HTML element named svg and a vector-graphics element of another name do not count.
  parent->AppendChild(NewElement("svg"), &errors_);
  parent->AppendChild(document()->CreateElementNS(svg_namespace, Str("g"), &errors_), &errors_);
  EXPECT_EQ(Document::FirstChildElementOfKind(*parent), nullptr);
  Element* svg = document()->CreateElementNS(svg_namespace, Str("svg"), &errors_);
  // Guards the setup: if the element were of another kind, the check below would fail for the
  // wrong reason.
  ASSERT_TRUE(svg->IsSecondKindElement());
  parent->AppendChild(svg, &errors_);
  // A second match, to show that the first one is returned.
  parent->AppendChild(document()->CreateElementNS(svg_namespace, Str("svg"), &errors_), &errors_);
  EXPECT_EQ(Document::FirstChildElementOfKind(*parent), svg);
}

TEST_F(DocumentTreeReadsTest, TheAllElementsCollectionIsCachedAndLive) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  ElementCollection* all = Document::EnsureCollectionOfType7(*document());
  // The same pointer is expected, not merely an equal collection.
  EXPECT_EQ(Document::EnsureCollectionOfType7(*document()), all);
  EXPECT_EQ(all->Length(), 1u);
  Element* body = NewElement("body");
  html->AppendChild(body, &errors_);
  body->AppendChild(NewElement("p"), &errors_);
  // The collection was made when only html existed and had already reported 1. It must now count
  // html, body and p, with body at index 1 in tree order.
  EXPECT_EQ(all->Length(), 3u);
  EXPECT_EQ(all->Item(1), body);
}

}  // namespace
}  // namespace engine
