/*
 * Checks how elements store their attributes: when a store is shared and when a write splits it,
 * how two elements compare, and what copying or removing does to order and to the id map. Elements
 * come either from an attribute list, as a parser would supply it, or from single attribute
 * writes. The tests then compare store pointers, counts, tree dumps or id lookups. The last ones
 * cover name case in HTML and XML documents, and the traps on a bad index.
 */
#include "engine/dom/nodes/element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class ElementAttributesTest : public DomTest {
 protected:
  // The raw pointer stays good for the whole test because `names_` keeps a reference. Growth of
  // the vector moves the references, not the names they point to.
  QualifiedName* Name(const char* local) {
    names_.push_back(QualifiedNameRef::Adopt(AttributeName(local)));
    return names_.back().get();
  }
  // A parsed attribute list with interned values, as the markup parser makes them.
  std::vector<AttributeEntry> List(std::vector<std::pair<const char*, const char*>> items) {
    std::vector<AttributeEntry> list;
    for (auto [name, value] : items) {
      list.push_back(AttributeEntry{QualifiedNameRef(Name(name)), InternedString(value).string()});
    }
    return list;
  }
  // A view into `list` without a copy, so the list must outlive the span.
  static AttributeSpan Span(const std::vector<AttributeEntry>& list) {
    return AttributeSpan{list.data(), static_cast<uint32_t>(list.size())};
  }
  Element* Parsed(const std::vector<AttributeEntry>& list) {
    Element* element = NewElement("p");
    element->SetInitialAttributesFromParser(Span(list));
    return element;
  }

  std::vector<QualifiedNameRef> names_;
};

TEST_F(ElementAttributesTest, ParsedElementsWithEqualListsShareOneStoreUntilAWrite) {
  document()->EnsureSharedAttributeStoreCache();
  std::vector<AttributeEntry> list = List({{"id", "a"}, {"class", "x y"}});
  Element* first = Parsed(list);
  Element* second = Parsed(list);
  ElementAttributeStore* shared = first->attribute_store();
  EXPECT_EQ(second->attribute_store(), shared);
  EXPECT_FALSE(shared->IsUnique());
  EXPECT_EQ(shared->class_tokens()->size(), 2u);  // derived fields live in the shared store
  // Sharing depends on order: the same two attributes the other way round get another store,
  // although HasSameAttributes would call the elements equal.
  EXPECT_NE(Parsed(List({{"class", "x y"}, {"id", "a"}}))->attribute_store(), shared);
  // The write gives `second` a store of its own with 2 + 1 = 3 entries, while `first` stays on the
  // old one with 2.
  second->SetAttribute(Name("title"), Str("t"));
  EXPECT_TRUE(second->attribute_store()->IsUnique());
  EXPECT_EQ(first->attribute_store(), shared);
  EXPECT_EQ(first->AttributeCount(), 2u);
  EXPECT_EQ(second->AttributeCount(), 3u);
}

TEST_F(ElementAttributesTest, HasSameAttributesIgnoresOrderAndComparesText) {
  Element* a = NewElement("p");
  Element* b = NewElement("p");
  EXPECT_TRUE(Element::HasSameAttributes(a, b));  // neither has a store
  b->SetAttribute(Name("x"), Str("1"));
  b->RemoveAttribute(Name("x"));
  EXPECT_TRUE(Element::HasSameAttributes(a, b));  // none against an empty store
  a->SetAttribute(Name("x"), Str("1"));
  a->SetAttribute(Name("y"), Str("2"));
  // Other records of the same texts, in the other order.
  b->SetAttribute(Name("y"), Str("2"));
  b->SetAttribute(Name("x"), Str("1"));
  EXPECT_TRUE(Element::HasSameAttributes(a, b));
  // Count and names still agree (x and y on both), so the value 3 against 1 alone decides.
  b->SetAttribute(Name("x"), Str("3"));
  EXPECT_FALSE(Element::HasSameAttributes(a, b));
}

TEST_F(ElementAttributesTest, RemovalKeepsTheOrderAndCloningSharesTheStore) {
  Element* element = NewElement("p");
  for (const char* name : {"a", "b", "c"}) element->SetAttribute(Name(name), Str(name));
  // Removing the first entry moves b from index 1 to 0 and c from 2 to 1.
  element->RemoveAttribute(Name("a"));
  EXPECT_EQ(DumpNodeTree(*element), "<p b=\"b\" c=\"c\">\n");
  // A pointer comparison: it holds because asking for the same attribute name again yields the
  // same name record.
  EXPECT_EQ(element->AttributeAt(0).name.get(), Name("b"));
  Element* clone = element->CloneWithoutChildren();
  // The source's unique store became shared by both.
  EXPECT_EQ(clone->attribute_store(), element->attribute_store());
  EXPECT_FALSE(element->attribute_store()->IsUnique());
  // Between a quirks and a no-quirks document a store with a class gets copied.
  element->SetAttribute(GetDomNames().class_attr, Str("k"));
  GcRootHandle<Document> quirks(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  // Quirks mode matches class names without regard to case, so class tokens kept in a store cannot
  // serve both kinds of document.
  quirks->SetCompatibilityMode(kQuirksMode);
  Element* other = quirks->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("p")).get());
  other->CopyAttributeStoreFrom(element);
  EXPECT_TRUE(other->attribute_store()->IsUnique());
  // Copying from an element without attributes leaves none.
  other->CopyAttributeStoreFrom(NewElement("p"));
  EXPECT_EQ(other->AttributeCount(), 0u);
}

// Copying an attribute-less element's attributes takes the old id off the scope's id map, so
// that it no longer names the element.
TEST_F(ElementAttributesTest, CopyingNoAttributesUnregistersTheOldId) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* target = NewElement("div");
  // Set while the element is outside the document, so it is the insertion that makes the id
  // findable.
  target->SetAttribute(GetDomNames().id_attr, Str("main"));
  html->AppendChild(target, &errors_);
  // An assertion, since the null lookup after the copy would prove nothing had the id never been
  // registered.
  ASSERT_EQ(document()->GetElementById(InternedString("main")), target);
  target->CopyAttributeStoreFrom(NewElement("div"));
  EXPECT_EQ(document()->GetElementById(InternedString("main")), nullptr);
  // Copying an id in registers it.
  Element* source = NewElement("div");
  source->SetAttribute(GetDomNames().id_attr, Str("next"));
  // The target is still in the document here, so the copy itself must register the id, with no
  // insertion to do it.
  target->CopyAttributeStoreFrom(source);
  EXPECT_EQ(document()->GetElementById(InternedString("next")), target);
  // The target keeps its id attribute; leaving the tree is enough to end the lookup.
  html->RemoveChild(target, &errors_);
  EXPECT_EQ(document()->GetElementById(InternedString("next")), nullptr);
}

TEST_F(ElementAttributesTest, NamesFollowTheDocumentKind) {
  EXPECT_EQ(DumpNodeTree(*NewElement("section")), "<section>\n");
  std::string html_name;
  RefString name = NewElement("section")->nodeName();
  // Narrowing each character loses nothing, as the expected name is plain ASCII.
  for (uint32_t i = 0; i < name.Length(); ++i) html_name.push_back(static_cast<char>(name[i]));
  EXPECT_EQ(html_name, "SECTION");
  GcRootHandle<Document> xml(XmlDocument::Create(DocumentInit::Create("", nullptr)));
  // Made with an HTML tag name too, so the document kind accounts for the name staying in lower
  // case.
  Element* in_xml = xml->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("section")).get());
  EXPECT_TRUE(in_xml->nodeName() == InternedString("section").string());
  EXPECT_TRUE(NewElement("p")->AdjustAttributeNameCase(Str("ID")) == Str("id"));
  EXPECT_TRUE(in_xml->AdjustAttributeNameCase(Str("ID")) == Str("ID"));
}

using ElementAttributesDeathTest = ElementAttributesTest;

TEST_F(ElementAttributesDeathTest, AnIndexPastTheCountTraps) {
  Element* element = NewElement("p");
  element->SetAttribute(Name("a"), Str("1"));
  // With one attribute, index 1 equals the count and is the first invalid one, which catches a
  // check that is off by one. Each death check runs its statement in a child process, so the
  // element is intact for the next.
  EXPECT_DEATH(element->AttributeAt(1), "attribute index past the entry count");
  EXPECT_DEATH(
      AttributeVector::RemoveAt(element->EnsureUniqueAttributeStore()->unique_entries(), 1),
      "attribute index past the entry count");
}

}  // namespace
}  // namespace engine
