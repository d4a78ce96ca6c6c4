#include <gtest/gtest.h>

#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using HtmlDocumentTest = DomTest;

TEST_F(HtmlDocumentTest, NamedItemNamesAreCountedPerConnectedElement) {
  auto* html = static_cast<HtmlDocument*>(document());
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  Element* first = NewElement("img");
  Element* second = NewElement("img");
  Element* unnamed = NewElement("img");
  first->SetAttribute(GetDomNames().name_attr, Str("pic"));
  second->SetAttribute(GetDomNames().name_attr, Str("pic"));
  unnamed->SetAttribute(GetDomNames().name_attr, Str(""));
  root->AppendChild(first, &errors_);
  root->AppendChild(second, &errors_);
  root->AppendChild(unnamed, &errors_);
  EXPECT_EQ(html->named_item_counts().Count("pic"), 2);
  // The empty name never enters.
  EXPECT_EQ(html->named_item_counts().size(), 1u);

  root->RemoveChild(first, &errors_);
  EXPECT_EQ(html->named_item_counts().Count("pic"), 1);
  second->SetAttribute(GetDomNames().name_attr, Str("other"));
  EXPECT_FALSE(html->named_item_counts().Contains("pic"));
  EXPECT_EQ(html->named_item_counts().Count("other"), 1);

  // Ids are counted apart.
  second->SetAttribute(GetDomNames().id_attr, Str("other"));
  EXPECT_EQ(html->id_named_item_counts().Count("other"), 1);
  EXPECT_EQ(html->named_item_counts().Count("other"), 1);
}

// Names and ids are kept as the text they are: one with a character past the 16-bit range is
// found by its UTF-8 form, as script gives it.
TEST_F(HtmlDocumentTest, NamedItemsOfCharactersPastSixteenBitsAreFoundByTheirUtf8) {
  auto* html = static_cast<HtmlDocument*>(document());
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  Element* image = NewElement("img");
  std::u16string pair = u"x\U0001F600";
  RefString text = MakeRefString16(pair.data(), static_cast<uint32_t>(pair.size()));
  image->SetAttribute(GetDomNames().name_attr, text);
  image->SetAttribute(GetDomNames().id_attr, text);
  root->AppendChild(image, &errors_);
  const std::string utf8 = "x\xF0\x9F\x98\x80";
  EXPECT_EQ(html->named_item_counts().Count(utf8), 1);
  EXPECT_EQ(html->id_named_item_counts().Count(utf8), 1);
  EXPECT_TRUE(document()->HasNamedItem(utf8));
  EXPECT_TRUE(document()->HasExtraNamedItem(utf8));
  EXPECT_EQ(document()->NamedItemsOf(utf8).size(), 2u);
  root->RemoveChild(image, &errors_);
  EXPECT_FALSE(document()->HasNamedItem(utf8));
  EXPECT_FALSE(document()->HasExtraNamedItem(utf8));
  EXPECT_EQ(html->id_named_item_counts().size(), 0u);
}

// The entries of one name keep the order they came in whichever of them goes (the first one
// too, which is kept apart from the others), an element that has no entry removes nothing, and
// the name goes with its last entry.
TEST_F(HtmlDocumentTest, NamedItemsOfOneNameKeepTheirOrderThroughRemovals) {
  Element* a = NewElement("img");
  Element* b = NewElement("img");
  Element* c = NewElement("img");
  const InternedString name("pic");
  auto elements = [&] {
    std::vector<WrappableObject*> found;
    for (const Document::NamedItem& item : document()->NamedItemsOf(name)) {
      found.push_back(item.element);
    }
    return found;
  };
  using List = std::vector<WrappableObject*>;
  document()->AddNamedItem(name, a, nullptr);
  document()->AddNamedItem(name, b, nullptr);
  document()->AddNamedItem(name, c, nullptr);
  EXPECT_EQ(elements(), (List{a, b, c}));
  document()->RemoveNamedItem(name, a);
  EXPECT_EQ(elements(), (List{b, c}));
  document()->AddNamedItem(name, a, nullptr);
  document()->RemoveNamedItem(name, c);
  EXPECT_EQ(elements(), (List{b, a}));
  document()->RemoveNamedItem(name, c);
  EXPECT_EQ(elements(), (List{b, a}));
  document()->RemoveNamedItem(name, b);
  document()->RemoveNamedItem(name, a);
  EXPECT_FALSE(document()->HasNamedItem(name));
  EXPECT_TRUE(elements().empty());
  // An id's entries live apart from the names' and are kept alike.
  document()->AddExtraNamedItem(name, a);
  document()->AddExtraNamedItem(name, b);
  document()->RemoveExtraNamedItem(name, a);
  EXPECT_EQ(elements(), (List{b}));
  document()->RemoveExtraNamedItem(name, b);
  EXPECT_FALSE(document()->HasExtraNamedItem(name));
}

TEST_F(HtmlDocumentTest, OnlyPlainListedAttributeNamesCompareWithoutCase) {
  struct Case {
    const char* prefix;
    const char* local;
    const char* namespace_uri;
    bool case_sensitive;
  } cases[] = {
      {nullptr, "align", nullptr, false},    {nullptr, "http-equiv", nullptr, false},
      {nullptr, "vlink", nullptr, false},    {nullptr, "class", nullptr, true},
      {nullptr, "data-type", nullptr, true}, {"x", "align", nullptr, true},
      {nullptr, "align", "urn:other", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    QualifiedName* name = QualifiedName::Create(c.prefix, c.local, c.namespace_uri);
    EXPECT_EQ(HtmlDocument::IsCaseSensitiveAttribute(*name), c.case_sensitive);
    QualifiedName::Release(name);
  }
}

}  // namespace
}  // namespace engine
