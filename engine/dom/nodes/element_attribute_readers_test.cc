// Attribute values read as integers, URLs, the inherited language and the spellcheck state.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// The names made here belong to the fixture, so the bare pointers that Name() hands out stay
// usable until the test ends.
class ElementAttributeReadersTest : public DomTest {
 protected:
  // Takes over the reference AttributeName returns and gives back a plain pointer, so a call can
  // stand inside an argument list. When names_ grows it moves the counted references and not the
  // names themselves, so pointers from earlier calls stay valid.
  QualifiedName* Name(const char* local_name) {
    names_.push_back(QualifiedNameRef::Adopt(AttributeName(local_name)));
    return names_.back().get();
  }
  std::vector<QualifiedNameRef> names_;
};

TEST_F(ElementAttributeReadersTest, IntegersAndUrls) {
  Element* element = NewElement("div");
  struct IntegerCase {
    const char* value;
    int32_t result;
  };
  // Leading spaces are skipped and reading stops at the first character that is no digit: "12px"
  // gives 12. Text that doesn't start with a number gives 0.
  const IntegerCase integers[] = {{"12px", 12}, {"  -3", -3}, {"x1", 0}, {"", 0}};
  for (const IntegerCase& c : integers) {
    element->SetAttribute(Name("size"), Str(c.value));
    EXPECT_EQ(element->GetIntegerAttribute(Name("size")), c.result) << c.value;
  }
  // An absent attribute also reads as 0, so the result alone can't tell it from "0" or from text
  // without a number.
  EXPECT_EQ(element->GetIntegerAttribute(Name("absent")), 0);

  element->SetAttribute(Name("href"), Str(" \tsub/x\n"));
  EXPECT_EQ(element->ResolveAttributeAsUrl(Name("href")).text(), "https://a.test/sub/x");
  EXPECT_EQ(element->ResolvedUrlAttribute(Name("href")).text(), "https://a.test/sub/x");
  // Spaces only: the plain form resolves to the base, the non-empty form gives the empty URL.
  element->SetAttribute(Name("href"), Str("   "));
  EXPECT_EQ(element->ResolveAttributeAsUrl(Name("href")).text(), "https://a.test/");
  EXPECT_TRUE(element->ResolvedUrlAttribute(Name("href")).is_empty());
  EXPECT_TRUE(element->ResolvedUrlAttribute(Name("absent")).is_empty());
}

TEST_F(ElementAttributeReadersTest, TheLanguageIsInheritedThroughShadowHosts) {
  Element* root = NewElement("html");
  root->SetAttribute(Name("lang"), Str("en"));
  Element* host = NewElement("span");
  root->AppendChild(host, &errors_);
  ShadowRoot* shadow = host->EnsureBuiltInShadowRoot();
  Element* inner = NewElement("b");
  shadow->AppendChild(inner, &errors_);
  // The host has no lang yet, so the search runs from inner through the shadow root to the host
  // and ends at the root's "en".
  EXPECT_TRUE(Element::InheritedLanguage(inner).EqualsCString("en"));
  // With no lang on the element or above it the answer is the null string, which callers can tell
  // from an empty language.
  EXPECT_TRUE(Element::InheritedLanguage(NewElement("i")).IsNull());

  QualifiedNameRef xml_lang = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString("xml"), InternedString("lang"), GetDomNames().xml_namespace));
  // The host now carries both attributes. The namespaced xml:lang wins over the plain lang, and
  // both are nearer to inner than the root's "en".
  host->SetAttribute(Name("lang"), Str("de"));
  host->SetAttribute(xml_lang.get(), Str("fr"));
  EXPECT_TRUE(Element::InheritedLanguage(inner).EqualsCString("fr"));
}

TEST_F(ElementAttributeReadersTest, HyperlinkTargetsOfLinkingElementsOnly) {
  struct Case {
    const char* ns;
    const char* tag;
    const char* href;
    const char* xlink_href;
    const char* target;
  } cases[] = {
      {"http://www.w3.org/1999/xhtml", "a", " x ", nullptr, "https://a.test/x"},
      {"http://www.w3.org/1999/xhtml", "area", "y", nullptr, "https://a.test/y"},
      {"http://www.w3.org/1999/xhtml", "link", "z", nullptr, "https://a.test/z"},
      // An absent href resolves as the empty text: the base itself.
      {"http://www.w3.org/1999/xhtml", "a", nullptr, nullptr, "https://a.test/"},
      {"http://www.w3.org/1999/xhtml", "div", "x", nullptr, ""},
      {"http://www.w3.org/2000/svg", "a", "p", "q", "https://a.test/p"},
      {"http://www.w3.org/2000/svg", "a", nullptr, "q", "https://a.test/q"},
      {"http://www.w3.org/2000/svg", "rect", "p", nullptr, ""},
      {"urn:other", "a", "p", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ns) + " " + c.tag);
    Element* element = document()->CreateElementNS(Str(c.ns), Str(c.tag), &errors_);
    ASSERT_NE(element, nullptr);
    // A null pointer in the table leaves the attribute off the element, which is a different case
    // from setting it to empty text.
    if (c.href != nullptr) element->SetAttribute(Name("href"), Str(c.href));
    if (c.xlink_href != nullptr) {
      element->SetAttributeNS(Str("http://www.w3.org/1999/xlink"), Str("xlink:href"),
                              Str(c.xlink_href), &errors_);
    }
    // When an SVG link has both attributes, the plain href comes first: "p" is used and "q"
    // ignored. Elements that aren't links give empty text even with an href, as the div, the rect
    // and the "a" of another namespace show.
    EXPECT_EQ(element->HyperlinkTarget().text(), c.target);
  }
}

TEST_F(ElementAttributeReadersTest, ShadowPartNamesBelongToBuiltInTreesOnly) {
  Element* host = NewElement("span");
  document()->AppendChild(host, &errors_);
  Element* inner = NewElement("b");
  host->EnsureBuiltInShadowRoot()->AppendChild(inner, &errors_);
  // Setting the part name succeeds wherever the element is; where the element sits matters only
  // when ShadowPartName reads it back.
  inner->SetShadowPartName(Str("thumb"));
  EXPECT_TRUE(inner->ShadowPartName().EqualsCString("thumb"));
  // The same attribute outside a built-in tree names nothing.
  Element* outside = NewElement("b");
  host->AppendChild(outside, &errors_);
  outside->SetShadowPartName(Str("thumb"));
  EXPECT_TRUE(outside->ShadowPartName().IsNull());
  Element* open_host = NewElement("div");
  // A shadow root attached through AttachShadow doesn't count as a built-in tree, so the name set
  // inside it reads back as null.
  ShadowRoot* open = open_host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(open, nullptr);
  Element* in_open = NewElement("b");
  open->AppendChild(in_open, &errors_);
  in_open->SetShadowPartName(Str("thumb"));
  EXPECT_TRUE(in_open->ShadowPartName().IsNull());
}

TEST_F(ElementAttributeReadersTest, SpellcheckStatesAndTheirWalk) {
  Element* parent = NewElement("div");
  Element* child = NewElement("span");
  parent->AppendChild(child, &errors_);
  // The modes are 0 for on, 1 for off and 2 for undecided. An element without the attribute is
  // undecided.
  EXPECT_EQ(child->SpellingAttributeMode(), 2);
  // Undecided up to the top: on.
  EXPECT_TRUE(child->IsSpellcheckLikeAttributeOn());
  struct Case {
    const char* value;
    int32_t mode;
  };
  // Keywords match in either letter case and the empty value means on. An unknown word such as
  // "maybe" counts as undecided, just like a missing attribute.
  const Case cases[] = {{"", 0}, {"TRUE", 0}, {"False", 1}, {"maybe", 2}};
  for (const Case& c : cases) {
    child->SetAttribute(Name("spellcheck"), Str(c.value));
    EXPECT_EQ(child->SpellingAttributeMode(), c.mode) << c.value;
  }
  // The child still holds "maybe" from the last round of the loop, so it is undecided and the walk
  // moves up to the parent, which says off.
  parent->SetAttribute(Name("spellcheck"), Str("false"));
  EXPECT_FALSE(child->IsSpellcheckLikeAttributeOn());
  // The child now decides for itself, and the parent's "false" is no longer reached.
  child->SetAttribute(Name("spellcheck"), Str(""));
  EXPECT_TRUE(child->IsSpellcheckLikeAttributeOn());
}

// An element class whose href holds a URL.
class UrlElement final : public HtmlElement {
 public:
  UrlElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
  bool IsUrlAttribute(const AttributeEntry& entry) const override {
    return entry.name->local_name().string().EqualsCString("href");
  }
};

TEST_F(ElementAttributeReadersTest, ScriptAttributesAreFilteredInOrder) {
  QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName("a"));
  // Built as a UrlElement so that the filter asks the override above which attributes hold URLs.
  Element* element = MakeNode<UrlElement>(tag.get(), document());
  QualifiedNameRef xlink_on = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString("x"), InternedString("onclick"), InternedString("urn:x")));
  AttributeList list;
  AttributeVector::Append(&list, Name("title"), Str("a"));
  AttributeVector::Append(&list, Name("onclick"), Str("run()"));
  AttributeVector::Append(&list, Name("href"), Str("  JavaScript:run()"));
  AttributeVector::Append(&list, xlink_on.get(), Str("kept"));
  AttributeVector::Append(&list, Name("src"), Str("javascript:run()"));
  // Append doesn't look for an existing name, so the list may hold href twice. That lets the test
  // remove one href and keep the other.
  AttributeVector::Append(&list, Name("href"), Str("https://b.test/"));
  // Of the six entries, the plain onclick at index 1 and the script href at index 2 go. The script
  // URL is recognised despite its leading spaces and mixed case. The four others close up in
  // order.
  element->RemoveScriptAttributes(&list);
  std::string kept;
  for (uint32_t i = 0; i < list.size(); ++i) {
    kept += std::string(kept.empty() ? "" : " ");
    const RefString& name = list[i].name->local_name().string();
    // The names are plain ASCII, so narrowing each 16-bit unit to a char loses nothing.
    for (uint32_t c = 0; c < name.Length(); ++c) kept += static_cast<char>(name[c]);
  }
  // A script URL counts only in the class's URL attributes; a namespaced "on" name is no handler.
  EXPECT_EQ(kept, "title onclick src href");
  // Both onclick entries have the same local name, so only the value shows that the namespaced one
  // was kept.
  EXPECT_TRUE(list[1].value.EqualsCString("kept"));
}

}  // namespace
}  // namespace engine
