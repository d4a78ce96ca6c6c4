/*
 * Checks how type attributes become list-style-type keywords, how a CORS settings value becomes a
 * mode, and how ol and li keep their numbering state. The fixture installs the HTML factory hooks
 * around each test, so NewElement yields the list classes and the static casts hold. Most tests
 * set attributes and read the result back, while the last calls ParseValue directly. No test gives
 * the elements a layout box, so item_updates stays 0.
 */
#include "engine/html/elements/list_elements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

class ListElementsTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The hooks go in after the base set-up and come out before the base tear-down, so DomTest's
    // environment surrounds them the whole time.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    scope_.reset();
    DomTest::TearDown();
  }

  // The list-style-type keyword of the element's presentation style; -1 for none.
  int32_t ListStyleKeyword(Element* element) {
    // The cast needs an HtmlElement. A missing style, a missing property and a value that is not
    // an identifier all give -1, so a case cannot tell them apart.
    MutablePropertySet* style = PresentationAttributeStyle(*static_cast<HtmlElement*>(element));
    if (style == nullptr) return -1;
    const StyleValue* value = style->GetPropertyValue(kPropertyListStyleType);
    if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return -1;
    return static_cast<const IdentifierStyleValue*>(value)->keyword();
  }

  std::unique_ptr<ScopedDomServices> scope_;
};

TEST_F(ListElementsTest, TagsMakeTheListClasses) {
  // typeid of the dereferenced pointer gives the dynamic type, so a factory that fell back to a
  // general element class would fail here.
  EXPECT_EQ(typeid(*NewElement("ol")), typeid(OrderedListElement));
  EXPECT_EQ(typeid(*NewElement("ul")), typeid(UnorderedListElement));
  EXPECT_EQ(typeid(*NewElement("li")), typeid(ListItemElement));
}

TEST_F(ListElementsTest, TypeAttributesGiveTheirMarkerKeywords) {
  // The rows show where the tags differ: an ol takes only the one-character types, a ul only the
  // words, an li both. Letters compare exactly because their case picks the keyword, while the
  // words ignore it.
  struct Case {
    const char* tag;
    const char* type;
    int32_t keyword;  // -1: no style
  } cases[] = {
      {"ol", "i", kKeywordLowerRoman},
      {"ol", "I", kKeywordUpperRoman},
      {"ol", "a", kKeywordLowerAlpha},
      {"ol", "A", kKeywordUpperAlpha},
      {"ol", "1", kKeywordDecimal},
      {"ol", "B", -1},
      {"ol", "ii", -1},
      {"ol", "disc", -1},
      {"li", "a", kKeywordLowerAlpha},
      {"li", "A", kKeywordUpperAlpha},
      {"li", "disc", kKeywordDisc},
      {"li", "DISC", kKeywordDisc},
      {"li", "Circle", kKeywordCircle},
      {"li", "sQuare", kKeywordSquare},
      {"li", "NONE", kKeywordNone},
      {"li", "B", -1},
      {"li", "ii", -1},
      {"li", "", -1},
      {"ul", "a", -1},
      {"ul", "1", -1},
      {"ul", "Disc", kKeywordDisc},
      {"ul", "SQUARE", kKeywordSquare},
      {"ul", "none", kKeywordNone},
      {"ul", "circles", -1},
  };
  static QualifiedName* const type_attr = AttributeName("type");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " type=" + c.type);
    Element* element = NewElement(c.tag);
    element->SetAttribute(type_attr, Str(c.type));
    EXPECT_EQ(ListStyleKeyword(element), c.keyword);
  }
}

TEST_F(ListElementsTest, ListItemTypeTableComparesExactlyThenIgnoringCase) {
  // A null string gives 0, these functions' value for no keyword, where the fixture's helper uses
  // -1. The space in " a" is not trimmed, so that text matches nothing.
  EXPECT_EQ(ListItemTypeToKeyword(RefString()), 0);
  EXPECT_EQ(ListItemTypeToKeyword(Str("i")), kKeywordLowerRoman);
  EXPECT_EQ(ListItemTypeToKeyword(Str("I")), kKeywordUpperRoman);
  EXPECT_EQ(ListItemTypeToKeyword(Str(" a")), 0);
  EXPECT_EQ(UnorderedListTypeToKeyword(Str("i")), 0);
  EXPECT_EQ(UnorderedListTypeToKeyword(Str("cIrClE")), kKeywordCircle);
}

TEST_F(ListElementsTest, CorsSettingsModes) {
  // Null and empty differ: the first is an absent attribute, the second a present one without
  // text. The value is not trimmed, so one trailing space turns use-credentials into anonymous.
  struct Case {
    RefString value;
    CorsSettingsMode mode;
  } cases[] = {
      {RefString(), kCorsSettingsNoCors},
      {Str(""), kCorsSettingsAnonymous},
      {Str("anonymous"), kCorsSettingsAnonymous},
      {Str("whatever"), kCorsSettingsAnonymous},
      {Str("use-credentials"), kCorsSettingsUseCredentials},
      {Str("USE-CREDENTIALS"), kCorsSettingsUseCredentials},
      {Str("use-credentials "), kCorsSettingsAnonymous},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCorsSettingsMode(c.value), c.mode);
}

TEST_F(ListElementsTest, StartAndReversedKeepTheirFieldsWithoutTouchingItemsWithoutABox) {
  auto* list = static_cast<OrderedListElement*>(NewElement("ol"));
  for (int i = 0; i < 3; ++i) list->AppendChild(NewElement("li"), &errors_);
  static QualifiedName* const start_attr = AttributeName("start");
  static QualifiedName* const reversed_attr = AttributeName("reversed");
  EXPECT_EQ(list->start(), kNoListStart);
  EXPECT_EQ(list->StartConsideringItemCount(), 1);

  // Parsing skips the leading space and stops at the x, which leaves 7.
  list->SetAttribute(start_attr, Str(" 7x"));
  EXPECT_TRUE(list->has_explicit_start());
  EXPECT_EQ(list->start(), 7);
  // reversed counts by its presence, so an empty value turns it on. The explicit start still wins
  // over the item count: 7, not 3.
  list->SetAttribute(reversed_attr, Str(""));
  EXPECT_TRUE(list->is_reversed());
  EXPECT_EQ(list->StartConsideringItemCount(), 7);
  // Without start a reversed list counts down from its number of items.
  (void)list->RemoveAttribute(start_attr);
  EXPECT_FALSE(list->has_explicit_start());
  EXPECT_EQ(list->start(), kNoListStart);
  EXPECT_EQ(list->StartConsideringItemCount(), 3);
  // A start without a number leaves the explicit flag clear. It is still set when reversed goes
  // away, so the 1 expected below is the default.
  list->SetAttribute(start_attr, Str("nope"));
  EXPECT_FALSE(list->has_explicit_start());
  (void)list->RemoveAttribute(reversed_attr);
  EXPECT_FALSE(list->is_reversed());
  EXPECT_EQ(list->StartConsideringItemCount(), 1);
  // The list has no box: no item was touched.
  EXPECT_EQ(list->item_updates(), 0);
}

TEST_F(ListElementsTest, ItemsOfNestedListsAndWrappersBelongToTheNearestList) {
  auto* outer = static_cast<OrderedListElement*>(NewElement("ol"));
  Element* wrapper = NewElement("div");
  outer->AppendChild(wrapper, &errors_);
  auto* wrapped = static_cast<ListItemElement*>(NewElement("li"));
  wrapper->AppendChild(wrapped, &errors_);
  Element* inner = NewElement("ul");
  outer->AppendChild(inner, &errors_);
  auto* nested = static_cast<ListItemElement*>(NewElement("li"));
  inner->AppendChild(nested, &errors_);
  auto* loose = static_cast<ListItemElement*>(NewElement("li"));
  NewElement("div")->AppendChild(loose, &errors_);

  EXPECT_EQ(wrapped->EnclosingList(), outer);
  EXPECT_EQ(nested->EnclosingList(), inner);
  EXPECT_EQ(loose->EnclosingList(), nullptr);
  // Reversed makes the item count visible as the start. The item in the div counts and the one in
  // the inner ul does not, so it is 1; counting every li below would give 2.
  outer->SetAttribute(AttributeName("reversed"), Str(""));
  EXPECT_EQ(outer->StartConsideringItemCount(), 1);
}

TEST_F(ListElementsTest, ParsedValuesChangeTheExplicitValueOncePerChange) {
  auto* item = static_cast<ListItemElement*>(NewElement("li"));
  item->ParseValue(Str("4"));
  EXPECT_EQ(item->ordinal_flags() & kOrdinalHasExplicitValue, kOrdinalHasExplicitValue);
  EXPECT_EQ(item->explicit_value(), 4);
  EXPECT_EQ(item->value(), 4);
  EXPECT_EQ(item->explicit_value_changes(), 1);
  // Different text, but the same parsed 4, so no change is counted.
  item->ParseValue(Str(" 4 "));
  EXPECT_EQ(item->explicit_value_changes(), 1);
  item->ParseValue(Str("-2"));
  EXPECT_EQ(item->explicit_value(), -2);
  EXPECT_EQ(item->explicit_value_changes(), 2);
  // Losing the value is the third change, after 4 and -2. The unparsable text and the null that
  // follow find no value to lose, so the count stays at 3.
  item->ParseValue(Str("x"));
  EXPECT_EQ(item->ordinal_flags() & kOrdinalHasExplicitValue, 0);
  EXPECT_EQ(item->explicit_value_changes(), 3);
  item->ParseValue(Str("y"));
  item->ParseValue(RefString());
  EXPECT_EQ(item->explicit_value_changes(), 3);
}

}  // namespace
}  // namespace engine
