/*
 * Checks which C++ class the element factory makes for a tag, how alignment, hidden and dir
 * attributes turn into presentation style, and how a map element gets its name and finds its
 * image. The fixture installs the HTML factory hooks for the length of one test, so elements made
 * through NewElement come from the factory under test. The style tests set attributes and then
 * read the result back through KeywordOf, which folds a style lookup into one number.
 */
#include "engine/html/html_element_classes.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/css/property_set.h"
#include "engine/css/style_ids.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/dom_names.h"
#include "engine/dom/dom_services.h"
#include "engine/dom/test/dom_test_support.h"
#include "engine/html/html_names.h"
#include "engine/html/html_script_element.h"
#include "engine/html/html_style_element.h"
#include "engine/html/map_element.h"

namespace engine {
namespace {

class HtmlElementClassesTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // Needs the base fixture to be set up already, and has to be in place before a test body makes
    // its first element.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    // Ended by hand because the member's own destructor would run only after DomTest::TearDown,
    // leaving the hooks installed while the base fixture goes away.
    scope_.reset();
    DomTest::TearDown();
  }

  // The keyword the element's presentation style gives `property`, 0 for a non-keyword value,
  // -1 for none.
  int32_t KeywordOf(HtmlElement* element, int32_t property) {
    MutablePropertySet* style = PresentationAttributeStyle(*element);
    if (style == nullptr) return -1;
    const StyleValue* value = style->GetPropertyValue(property);
    if (value == nullptr) return -1;
    // The class check also guards the cast below, which is valid only for an identifier value.
    if (!value->IsA(StyleValueClass::kIdentifier)) return 0;
    return static_cast<const IdentifierStyleValue*>(value)->keyword();
  }

  std::unique_ptr<ScopedDomServices> scope_;
};

TEST_F(HtmlElementClassesTest, TagsMakeTheirClassesAndOthersPlainOrUnknownElements) {
  struct Case {
    const char* tag;
    // Held by reference because std::type_info cannot be copied.
    const std::type_info& type;
  } cases[] = {
      {"div", typeid(DivElement)},       {"span", typeid(SpanElement)},
      {"p", typeid(ParagraphElement)},   {"br", typeid(LineBreakElement)},
      {"li", typeid(ListItemElement)},   {"head", typeid(HeadElement)},
      {"script", typeid(ScriptElement)}, {"style", typeid(StyleElement)},
      {"map", typeid(MapElement)},       {"body", typeid(HtmlElement)},
      {"table", typeid(HtmlElement)},    {"my-widget", typeid(HtmlElement)},
      {"blink", typeid(UnknownElement)}, {"madeup", typeid(UnknownElement)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Element* element = NewElement(c.tag);
    // typeid compares the exact dynamic class, so "body" and "table" pass only as plain
    // HtmlElement; a subclass would fail here. A name with a hyphen is plain as well, while
    // "blink" counts as unknown.
    EXPECT_EQ(typeid(*element), c.type);
    EXPECT_TRUE(element->IsHtmlElement());
    // A clone keeps the class.
    EXPECT_EQ(typeid(*element->CloneWithoutChildren()), c.type);
  }
}

TEST_F(HtmlElementClassesTest, AlignAndClearBecomeTheirKeywords) {
  const HtmlNames& names = GetHtmlNames();
  struct Case {
    const char* tag;
    QualifiedName* attribute;
    const char* value;
    int32_t property;
    int32_t keyword;  // 0: parsed as text, -1: nothing
  } cases[] = {
      {"p", names.align_attr, "middle", kPropertyTextAlign, kKeywordWebkitCenter},
      {"p", names.align_attr, "center", kPropertyTextAlign, kKeywordWebkitCenter},
      {"div", names.align_attr, "CENTER", kPropertyTextAlign, kKeywordWebkitCenter},
      {"div", names.align_attr, "Middle", kPropertyTextAlign, kKeywordWebkitCenter},
      {"p", names.align_attr, "left", kPropertyTextAlign, kKeywordWebkitLeft},
      {"div", names.align_attr, "right", kPropertyTextAlign, kKeywordWebkitRight},
      {"div", names.align_attr, "", kPropertyTextAlign, -1},
      {"br", names.clear_attr, "all", kPropertyClear, kKeywordBoth},
      {"br", names.clear_attr, "ALL", kPropertyClear, kKeywordBoth},
      {"br", names.clear_attr, "", kPropertyClear, -1},
      {"span", names.align_attr, "center", kPropertyTextAlign, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.value);
    // Each row gets a new element, so no attribute of an earlier row can affect its result. The
    // "span" row shows that align counts only on certain tags: the same "center" that works on "p"
    // gives -1 there.
    auto* element = static_cast<HtmlElement*>(NewElement(c.tag));
    element->SetAttribute(c.attribute, Str(c.value));
    EXPECT_EQ(KeywordOf(element, c.property), c.keyword);
  }
  // Other text reaches the style parser: "justify" is a text-align value of its own.
  auto* div = static_cast<HtmlElement*>(NewElement("div"));
  div->SetAttribute(names.align_attr, Str("justify"));
  // Above 0 means a real keyword, since KeywordOf uses 0 for a non-keyword value and -1 for none.
  // The next check rules out a fallback to centering.
  EXPECT_GT(KeywordOf(div, kPropertyTextAlign), 0);
  EXPECT_NE(KeywordOf(div, kPropertyTextAlign), kKeywordWebkitCenter);
}

TEST_F(HtmlElementClassesTest, HiddenAndDirAreSharedPresentationAttributes) {
  const HtmlNames& names = GetHtmlNames();
  auto* span = static_cast<HtmlElement*>(NewElement("span"));
  // The empty value is enough to hide the element: the attribute's presence counts, not its text.
  span->SetAttribute(names.hidden_attr, Str(""));
  span->SetAttribute(names.dir_attr, Str("rtl"));
  // Both attributes sit on one element, so these checks also show that neither one's declarations
  // displace the other's. The single dir value yields two properties, direction and unicode-bidi.
  EXPECT_EQ(KeywordOf(span, kPropertyDisplay), kKeywordNone);
  EXPECT_EQ(KeywordOf(span, kPropertyDirection), kKeywordRtl);
  EXPECT_EQ(KeywordOf(span, kPropertyUnicodeBidi), kKeywordEmbed);
}

TEST_F(HtmlElementClassesTest, MapNamesDropOneLeadingHash) {
  auto* map = static_cast<MapElement*>(NewElement("map"));
  map->SetAttribute(GetDomNames().name_attr, Str("#nav"));
  EXPECT_EQ(map->name(), "nav");
  map->SetAttribute(GetDomNames().name_attr, Str("##nav"));
  // Only the first hash goes: "##nav" keeps its second one.
  EXPECT_EQ(map->name(), "#nav");
  // In an HTML document the id leaves the name alone.
  map->SetAttribute(GetDomNames().id_attr, Str("other"));
  EXPECT_EQ(map->name(), "#nav");

  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  root->AppendChild(map, &errors_);
  // The map is in the document by now, and the plain name replaces "#nav" for the lookup below.
  map->SetAttribute(GetDomNames().name_attr, Str("nav"));
  Element* image = NewElement("img");
  QualifiedName* usemap = AttributeName("usemap");
  // The first character of usemap is skipped whatever it is, and the rest is compared with case:
  // "xNAV" leaves "NAV", which is not "nav", while "xnav" below matches.
  image->SetAttribute(usemap, Str("xNAV"));
  root->AppendChild(image, &errors_);
  EXPECT_EQ(map->ImageElement(), nullptr);
  image->SetAttribute(usemap, Str("xnav"));
  EXPECT_EQ(map->ImageElement(), image);
  // Gives back the name obtained from AttributeName, once no call needs it any more.
  QualifiedName::Release(usemap);
}

}  // namespace
}  // namespace engine
