/*
 * Checks the attribute map of an element through real elements of an HTML and an XML document. The
 * tests cover that one attribute always gives one node, that name lookup follows the case rules of
 * the document, and that removal detaches the node but keeps its value. Failed removals must
 * report a not-found error and leave the element unchanged.
 */
#include "engine/dom/nodes/named_node_map.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class NamedNodeMapTest : public DomTest {
 protected:
  // The name is the same HTML div as NewElement("div") uses; only the document kind differs, so a
  // differing result in the case table comes from the document.
  Element* XmlElement() {
    return xml_->CreateElementForQualifiedName(QualifiedNameRef::Adopt(HtmlTagName("div")).get(),
                                               0);
  }

  // The root handle keeps the document alive through a collection, since no other collected object
  // in the fixture needs to refer to it.
  GcRootHandle<Document> xml_{XmlDocument::Create(DocumentInit::Create("", nullptr))};
};

TEST_F(NamedNodeMapTest, ItemHandsOutOneNodePerAttributeAndNullPastTheEnd) {
  Element* div = NewElement("div");
  NamedNodeMap* map = div->Attributes();
  EXPECT_EQ(map, div->Attributes());
  EXPECT_EQ(map->Length(), 0u);
  EXPECT_EQ(map->Item(0), nullptr);

  div->SetAttributeByName(Str("id"), Str("a"), &errors_);
  div->SetAttributeByName(Str("title"), Str("t"), &errors_);
  Attr* second = map->Item(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(map->Item(1), second);
  // Lookup by name and lookup by index must meet in the same node, or script would see two objects
  // for one attribute.
  EXPECT_EQ(div->GetAttributeNodeByName(Str("title")), second);
  EXPECT_EQ(Utf8(second->Value()), "t");
  EXPECT_EQ(map->Item(2), nullptr);
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(NamedNodeMapTest, RemoveNamedItemFollowsTheNameCaseRulesAndPrefixedText) {
  struct Case {
    bool xml;
    const char* ns;  // null: set by plain name
    const char* set_name;
    const char* remove_name;
    bool removed;
  };
  // In the first row "ID" is lowered to "id" and matches; in the second it stays "ID" and misses.
  // The prefixed rows show that p:local is matched as a whole text, so "local" alone does not find
  // it.
  const Case cases[] = {
      {false, nullptr, "id", "ID", true},  // lower-cased on an HTML element of an HTML doc
      {true, nullptr, "id", "ID", false},  // kept as given in an XML document
      {true, nullptr, "ID", "ID", true},           {false, "urn:x", "p:local", "p:local", true},
      {false, "urn:x", "p:local", "local", false}, {false, nullptr, "id", "title", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set_name) + " / " + c.remove_name + (c.xml ? " xml" : ""));
    Element* element = c.xml ? XmlElement() : NewElement("div");
    BindingErrorState errors;
    if (c.ns != nullptr) {
      element->SetAttributeNS(Str(c.ns), Str(c.set_name), Str("v"), &errors);
    } else {
      element->SetAttributeByName(Str(c.set_name), Str("v"), &errors);
    }
    ASSERT_FALSE(errors.HadError());
    // The node is fetched before the removal so that the test can tell whether the removal returns
    // this very node or a fresh one.
    Attr* handed_out = element->Attributes()->Item(0);

    Attr* removed = element->Attributes()->RemoveNamedItem(Str(c.remove_name), &errors);
    if (c.removed) {
      EXPECT_EQ(removed, handed_out);
      EXPECT_EQ(removed->owner_element(), nullptr);
      EXPECT_EQ(Utf8(removed->Value()), "v");
      EXPECT_EQ(element->AttributeCount(), 0u);
      EXPECT_FALSE(errors.HadError());
    } else {
      EXPECT_EQ(removed, nullptr);
      EXPECT_EQ(errors.code(), kNotFoundErrorCode);
      // The message names the attribute as it was passed in.
      EXPECT_NE(Utf8(errors.message()).find(c.remove_name), std::string::npos);
      EXPECT_EQ(element->AttributeCount(), 1u);
      // After a failed removal the node handed out earlier must still belong to the element.
      EXPECT_EQ(handed_out->owner_element(), element);
    }
  }
}

TEST_F(NamedNodeMapTest, RemoveNamedItemNsMatchesNamespaceAndLocalName) {
  Element* div = NewElement("div");
  // Both attributes have the local name "local" and differ only in namespace, so a lookup that
  // ignored the namespace would pick the wrong one.
  div->SetAttributeNS(Str("urn:x"), Str("p:local"), Str("1"), &errors_);
  div->SetAttributeByName(Str("local"), Str("2"), &errors_);
  NamedNodeMap* map = div->Attributes();

  BindingErrorState errors;
  EXPECT_EQ(map->RemoveNamedItemNs(Str("urn:y"), Str("local"), &errors), nullptr);
  EXPECT_EQ(errors.code(), kNotFoundErrorCode);
  EXPECT_EQ(div->AttributeCount(), 2u);

  // An attribute never handed out comes back as a new detached node holding the value.
  errors.Clear();
  Attr* removed = map->RemoveNamedItemNs(Str("urn:x"), Str("local"), &errors);
  ASSERT_NE(removed, nullptr);
  // The prefix plays no part in the lookup, yet the returned node still carries it in its name.
  EXPECT_EQ(Utf8(removed->nodeName()), "p:local");
  EXPECT_EQ(Utf8(removed->Value()), "1");
  EXPECT_EQ(removed->owner_element(), nullptr);
  // The empty namespace stands for none.
  removed = map->RemoveNamedItemNs(Str(""), Str("local"), &errors);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(Utf8(removed->Value()), "2");
  EXPECT_EQ(map->Length(), 0u);
  EXPECT_FALSE(errors.HadError());
}

}  // namespace
}  // namespace engine
