/*
 * Checks the HTML element classes from the outside: which C++ class and interface record a tag
 * gets, which style declarations its attributes give, and how map and area elements resolve names,
 * shapes and points. The fixture installs the thread's factory hooks around each test, so elements
 * made through the document come out as the HTML classes. Style checks go through KeywordOf, which
 * folds a presentation style to one integer. Tables of cases run in loops, with SCOPED_TRACE
 * naming the row that failed.
 */
#include "engine/html/elements/html_element_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/html_root_element.h"
#include "engine/html/elements/html_script_element.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/image_map_registry.h"
#include "engine/html/elements/list_elements.h"
#include "engine/html/elements/map_element.h"
#include "engine/html/elements/meter_and_progress_elements.h"
#include "engine/html/elements/picture_element.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/elements/table_col_element.h"
#include "engine/html/elements/table_element.h"
#include "engine/html/elements/table_part_elements.h"
#include "engine/html/event_handler_attributes.h"
#include "engine/html/html_names.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/markup/markup_text.h"

namespace engine {
namespace {

class HtmlElementClassesTest : public DomTest {
 protected:
  // The base fixture is set up before the hooks go in. Only the html member is named here, so the
  // other DomServices members keep their default values; a test that needs another service opens a
  // scope of its own.
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    // Ends the scope before the base fixture tears down, the reverse of SetUp. Left to the
    // member's destructor, it would end only after DomTest::TearDown had run.
    scope_.reset();
    DomTest::TearDown();
  }

  // The keyword the element's presentation style gives `property`, 0 for a non-keyword value,
  // -1 for none.
  int32_t KeywordOf(HtmlElement* element, int32_t property) {
    // Null means that no attribute maps to style, so -1 covers both an element without any
    // presentation style and a style that lacks this property.
    MutablePropertySet* style = PresentationAttributeStyle(*element);
    if (style == nullptr) return -1;
    const StyleValue* value = style->GetPropertyValue(property);
    if (value == nullptr) return -1;
    // This check has to come before the cast, which is valid for identifier values only. For
    // example, the locale from xml:lang="fr" is a string and gives 0, while an empty lang gives
    // the auto keyword.
    if (!value->IsA(StyleValueClass::kIdentifier)) return 0;
    return static_cast<const IdentifierStyleValue*>(value)->keyword();
  }

  // Held by pointer so that its lifetime can start inside SetUp and end inside TearDown instead of
  // matching the fixture object's.
  std::unique_ptr<ScopedDomServices> scope_;
};

TEST_F(HtmlElementClassesTest, TagsMakeTheirClassesAndOthersPlainOrUnknownElements) {
  struct Case {
    const char* tag;
    // A reference, because type_info cannot be copied; the objects typeid yields live until the
    // program ends, so the table may refer to them.
    const std::type_info& type;
  } cases[] = {
      {"div", typeid(DivElement)},
      {"span", typeid(SpanElement)},
      {"p", typeid(ParagraphElement)},
      {"br", typeid(LineBreakElement)},
      {"li", typeid(ListItemElement)},
      {"head", typeid(HeadElement)},
      {"script", typeid(ScriptElement)},
      {"style", typeid(StyleElement)},
      {"map", typeid(MapElement)},
      {"area", typeid(AreaElement)},
      {"body", typeid(BodyElement)},
      {"table", typeid(TableElement)},
      {"caption", typeid(TableCaptionElement)},
      {"col", typeid(TableColElement)},
      {"colgroup", typeid(TableColElement)},
      {"slot", typeid(SlotElement)},
      {"picture", typeid(PictureElement)},
      {"source", typeid(SourceElement)},
      {"my-widget", typeid(HtmlElement)},
      {"blink", typeid(UnknownElement)},
      {"madeup", typeid(UnknownElement)},
      {"html", typeid(HtmlRootElement)},
      {"a", typeid(AnchorElement)},
      {"img", typeid(ImageElement)},
      {"ol", typeid(OrderedListElement)},
      {"ul", typeid(UnorderedListElement)},
      {"tr", typeid(TableRowElement)},
      {"tbody", typeid(TableSectionElement)},
      {"thead", typeid(TableSectionElement)},
      {"td", typeid(TableCellElement)},
      {"th", typeid(TableCellElement)},
      {"content", typeid(ContentElement)},
      {"shadow", typeid(ShadowInsertionPoint)},
      {"meter", typeid(MeterElement)},
      {"progress", typeid(ProgressElement)},
      {"h2", typeid(HeadingElement)},
      {"pre", typeid(PreElement)},
      {"xmp", typeid(PreElement)},
      {"q", typeid(QuoteElement)},
      {"time", typeid(TimeElement)},
  };
  // Twice over: the second round makes each tag from what the first remembered of it.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.tag) + " round " + std::to_string(round));
      Element* element = NewElement(c.tag);
      // typeid of the dereferenced pointer is the dynamic type and must match exactly. A derived
      // class fails, so "my-widget" has to be HtmlElement itself and not UnknownElement, which
      // derives from it.
      EXPECT_EQ(typeid(*element), c.type);
      EXPECT_TRUE(element->IsHtmlElement());
      // Tags that share a class keep their own name.
      EXPECT_EQ(Utf8Text(element->localName().string()), c.tag);
      // A clone keeps the class.
      EXPECT_EQ(typeid(*element->CloneWithoutChildren()), c.type);
    }
  }
}

// The creation flags reach the element however often its tag was made before: a script the
// parser makes is parser-inserted, one made by script is not, in either order.
TEST_F(HtmlElementClassesTest, EachCreationHonoursItsOwnFlags) {
  QualifiedNameRef script_tag = QualifiedNameRef::Adopt(HtmlTagName("script"));
  // The order runs through each change between two neighbouring creations: parser to script,
  // script to script, script to parser and parser to parser. A flag carried over from the previous
  // element would fail at one of them.
  const int32_t kFlags[] = {kCreatedByParser, 0, 0, kCreatedByParser, kCreatedByParser, 0};
  for (int32_t flags : kFlags) {
    SCOPED_TRACE(flags);
    Element* element = document()->CreateElement(script_tag.get(), flags);
    // An assertion that stops the test, since the next line casts to ScriptElement without a
    // check.
    ASSERT_EQ(typeid(*element), typeid(ScriptElement));
    EXPECT_EQ(static_cast<ScriptElement*>(element)->parser_inserted(), flags == kCreatedByParser);
  }
}

// Each known tag's element carries its own interface's record, the tags sharing an interface
// one record, and the tags whose interface is HTMLElement itself that one.
TEST_F(HtmlElementClassesTest, KnownTagsCarryTheirInterfaceRecords) {
  struct Case {
    const char* tag;
    const char* interface_name;
  } cases[] = {
      {"div", "HTMLDivElement"},
      {"span", "HTMLSpanElement"},
      {"p", "HTMLParagraphElement"},
      {"br", "HTMLBRElement"},
      {"head", "HTMLHeadElement"},
      {"param", "HTMLParamElement"},
      {"map", "HTMLMapElement"},
      {"meta", "HTMLMetaElement"},
      {"caption", "HTMLTableCaptionElement"},
      {"h1", "HTMLHeadingElement"},
      {"h6", "HTMLHeadingElement"},
      {"pre", "HTMLPreElement"},
      {"listing", "HTMLPreElement"},
      {"xmp", "HTMLPreElement"},
      {"blockquote", "HTMLQuoteElement"},
      {"q", "HTMLQuoteElement"},
      {"ins", "HTMLModElement"},
      {"del", "HTMLModElement"},
      {"dl", "HTMLDListElement"},
      {"data", "HTMLDataElement"},
      {"time", "HTMLTimeElement"},
      {"dir", "HTMLDirectoryElement"},
      {"menu", "HTMLMenuElement"},
      {"details", "HTMLDetailsElement"},
      // Tags whose interface is HTMLElement, and names that only look like headings.
      {"section", "HTMLElement"},
      {"em", "HTMLElement"},
      {"summary", "HTMLElement"},
      {"h7", "HTMLUnknownElement"},
      {"h", "HTMLUnknownElement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Element* element = NewElement(c.tag);
    // Stops here on a null record, because the next check reads through it.
    ASSERT_NE(element->GetWrapperTypeRecord(), nullptr);
    EXPECT_STREQ(element->GetWrapperTypeRecord()->interface_name, c.interface_name);
    // Compares addresses, so the clone must carry the very same static record and not merely one
    // with an equal interface name.
    EXPECT_EQ(element->CloneWithoutChildren()->GetWrapperTypeRecord(),
              element->GetWrapperTypeRecord());
  }
}

// The class a tag gets is remembered between elements; a factory registered (or removed) later
// changes it for the next element, and the unknown class stays the unknown one.
TEST_F(HtmlElementClassesTest, AFactoryRegisteredAfterATagWasMadeChangesItsClass) {
  // The first round makes the tags and the second repeats them, so a class is already remembered
  // for section and madeup when the factory below is registered.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(typeid(*NewElement("section")), typeid(HtmlElement));
    EXPECT_EQ(typeid(*NewElement("madeup")), typeid(UnknownElement));
  }
  // 7 is the number of characters in "section".
  runtime_base::MarkupName section = runtime_base::InternMarkupName(u"section", 7);
  // The factory gets the document as an untyped pointer and casts it back. It returns a DivElement
  // for section, a class the tag never has by default, so the check below can tell whether the
  // factory was used.
  runtime_base::RegisterHtmlElementFactory(section, [](void*, void* document, int32_t) -> void* {
    return DivElement::Create(*static_cast<Document*>(document));
  });
  EXPECT_EQ(typeid(*NewElement("section")), typeid(DivElement));
  // A null factory removes the registration. The next section element must be a plain HtmlElement
  // again, so neither the factory nor the DivElement result may stay remembered.
  runtime_base::RegisterHtmlElementFactory(section, nullptr);
  EXPECT_EQ(typeid(*NewElement("section")), typeid(HtmlElement));
  EXPECT_EQ(typeid(*NewElement("madeup")), typeid(UnknownElement));
}

// An undefined element (waiting for a custom element definition) of a known HTML tag keeps the
// tag's class; a custom name gets the plain HTML element.
TEST_F(HtmlElementClassesTest, UndefinedElementsKeepTheirTagsClass) {
  struct Case {
    const char* tag;
    const std::type_info& type;
  } cases[] = {
      {"div", typeid(DivElement)},
      {"p", typeid(ParagraphElement)},
      {"my-widget", typeid(HtmlElement)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName(c.tag));
    // Makes the element directly in the undefined state, without the ordinary CreateElement call.
    // The state is checked beside the class because the two are independent: a div here is a
    // DivElement and still undefined.
    Element* element = CreateElementInUndefinedState(document(), tag.get());
    EXPECT_EQ(typeid(*element), c.type);
    EXPECT_EQ(GetCustomElementState(element), CustomElementState::kUndefined);
  }
}

// The same word gives different keywords by tag: align="center" is kKeywordWebkitCenter on div and
// p but kKeywordCenter on span, which takes the shared handling. Letter case is ignored, and an
// empty value declares nothing (-1) instead of a default.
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
      // Other elements take the shared align: middle centres, other words are parsed.
      {"span", names.align_attr, "center", kPropertyTextAlign, kKeywordCenter},
      {"span", names.align_attr, "justify", kPropertyTextAlign, kKeywordJustify},
      {"span", names.align_attr, "middle", kPropertyTextAlign, kKeywordCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.value);
    auto* element = static_cast<HtmlElement*>(NewElement(c.tag));
    element->SetAttribute(c.attribute, Str(c.value));
    EXPECT_EQ(KeywordOf(element, c.property), c.keyword);
  }
  // Other text reaches the style parser: "justify" is a text-align value of its own.
  auto* div = static_cast<HtmlElement*>(NewElement("div"));
  div->SetAttribute(names.align_attr, Str("justify"));
  // Above 0 rules out both a missing declaration (-1) and a value that is not a keyword (0); the
  // next line rules out the centre keyword. Together they show that the text was parsed and not
  // mapped to centre.
  EXPECT_GT(KeywordOf(div, kPropertyTextAlign), 0);
  EXPECT_NE(KeywordOf(div, kPropertyTextAlign), kKeywordWebkitCenter);
}

// One attribute can declare several properties, so it takes several rows to pin down.
// contenteditable="true" is checked for both line breaking and word wrapping, while "false" sets
// the user-modify keyword and must leave word-wrap undeclared. Rows expecting -1 matter as much as
// the others: they catch a declaration that should not be there.
TEST_F(HtmlElementClassesTest, SharedPresentationAttributesGiveTheirDeclarations) {
  // -1: no declaration of the property.
  struct Case {
    const char* tag;
    const char* attribute;
    const char* value;
    int32_t property;
    int32_t keyword;
  } cases[] = {
      {"span", "hidden", "", kPropertyDisplay, kKeywordNone},
      {"span", "hidden", "until-found", kPropertyDisplay, kKeywordNone},
      {"span", "contenteditable", "", kPropertyWebkitUserModify, kKeywordReadWrite},
      {"span", "contenteditable", "TRUE", kPropertyWordWrap, kKeywordBreakWord},
      {"span", "contenteditable", "true", kPropertyWebkitLineBreak, kKeywordAfterWhiteSpace},
      {"span", "contenteditable", "Plaintext-Only", kPropertyWebkitUserModify,
       kKeywordReadWritePlaintextOnly},
      {"span", "contenteditable", "false", kPropertyWebkitUserModify, kKeywordReadOnly},
      {"span", "contenteditable", "false", kPropertyWordWrap, -1},
      {"span", "contenteditable", "maybe", kPropertyWebkitUserModify, -1},
      {"span", "draggable", "true", kPropertyWebkitUserDrag, kKeywordElement},
      {"span", "draggable", "true", kPropertyUserSelect, kKeywordNone},
      {"span", "draggable", "FALSE", kPropertyWebkitUserDrag, kKeywordNone},
      {"span", "draggable", "auto", kPropertyWebkitUserDrag, -1},
      {"span", "align", "MIDDLE", kPropertyTextAlign, kKeywordCenter},
      {"span", "align", "", kPropertyTextAlign, -1},
      {"span", "lang", "", kPropertyWebkitLocale, kKeywordAuto},
      // dir: auto isolates (text controls and preformatted text per paragraph); a keyword sets
      // the direction and isolates except on bdi, bdo and output; an invalid value isolates too,
      // and on the body still makes the direction left to right.
      {"span", "dir", "AUTO", kPropertyUnicodeBidi, kKeywordWebkitIsolate},
      {"span", "dir", "auto", kPropertyDirection, -1},
      {"pre", "dir", "auto", kPropertyUnicodeBidi, kKeywordWebkitPlaintext},
      {"textarea", "dir", "Auto", kPropertyUnicodeBidi, kKeywordWebkitPlaintext},
      {"span", "dir", "rtl", kPropertyDirection, kKeywordRtl},
      {"span", "dir", "RTL", kPropertyUnicodeBidi, kKeywordIsolate},
      {"bdo", "dir", "rtl", kPropertyUnicodeBidi, -1},
      {"output", "dir", "ltr", kPropertyUnicodeBidi, -1},
      {"span", "dir", "sideways", kPropertyDirection, -1},
      {"span", "dir", "sideways", kPropertyUnicodeBidi, kKeywordIsolate},
      {"body", "dir", "sideways", kPropertyDirection, kKeywordLtr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.attribute + "=" + c.value);
    auto* element = static_cast<HtmlElement*>(NewElement(c.tag));
    // Each row uses a fresh element with this single attribute, so a declaration found afterwards
    // can only come from it.
    element->SetAttributeByName(Str(c.attribute), Str(c.value), &errors_);
    EXPECT_EQ(KeywordOf(element, c.property), c.keyword);
  }
}

TEST_F(HtmlElementClassesTest, TheXmlLanguageAttributeWinsOverLang) {
  auto* span = static_cast<HtmlElement*>(NewElement("span"));
  // The empty lang goes first and is seen to give auto, so the later change of result is due to
  // the XML attribute alone.
  span->SetAttributeByName(Str("lang"), Str(""), &errors_);
  EXPECT_EQ(KeywordOf(span, kPropertyWebkitLocale), kKeywordAuto);
  // The xml prefix is accepted only together with this namespace; with another one the call would
  // raise a namespace error and set nothing.
  span->SetAttributeNS(Str("http://www.w3.org/XML/1998/namespace"), Str("xml:lang"), Str("fr"),
                       &errors_);
  // Stops if the attribute was refused, so that a failure to set it is not mistaken for a wrong
  // order of precedence.
  ASSERT_FALSE(errors_.HadError());
  // The locale is the XML attribute's string, not the auto keyword of the empty lang.
  EXPECT_EQ(KeywordOf(span, kPropertyWebkitLocale), 0);
}

// Records the pseudo-class invalidations the HTML layer schedules.
class PseudoStateLog final : public StyleDomHooks {
 public:
  void ScheduleInvalidationForPseudoState(Document&, int32_t pseudo_id, Element&) override {
    ids.push_back(pseudo_id);
  }
  // Ids in the order they were scheduled, duplicates kept, so the size is the number of
  // invalidations.
  std::vector<int32_t> ids;
};

TEST_F(HtmlElementClassesTest, LangInvalidatesTheLanguagePseudoClassOutsideStyleRecalculation) {
  PseudoStateLog style;
  // This inner scope brings its own service set, so the html hooks must be named again next to the
  // style hooks. The log is declared before it and therefore outlives the scope that points to it.
  ScopedDomServices services({.style = &style, .html = GetHtmlElementFactoryHooks()});
  Element* span = NewElement("span");
  span->SetAttributeByName(Str("lang"), Str("de"), &errors_);
  EXPECT_EQ(style.ids, std::vector<int32_t>{kLanguagePseudoClassId});
  int32_t state = document()->lifecycle_state();
  // Puts the document in the middle of a style recalculation by hand. The change of lang from de
  // to fr would schedule a second invalidation at any other time; in this state it must schedule
  // none.
  document()->SetLifecycleState(kLifecycleStyleRecalcRunning);
  span->SetAttributeByName(Str("lang"), Str("fr"), &errors_);
  // Restores the saved state before the check, so that the document is not left in a running
  // recalculation.
  document()->SetLifecycleState(state);
  EXPECT_EQ(style.ids.size(), 1u);
}

TEST_F(HtmlElementClassesTest, HandlerAttributesAreNamesWithoutNamespace) {
  // Pins the size of the handler table; adding or removing a handler attribute means changing this
  // number too.
  EXPECT_EQ(HandlerAttributeCount(), 94u);
  QualifiedNameRef onclick = QualifiedNameRef::Adopt(AttributeName("onclick"));
  EXPECT_TRUE(EventTypeForHandlerAttribute(*onclick.get()).string().EqualsCString("click"));
  // The legacy alias and its standard name give one type.
  QualifiedNameRef alias = QualifiedNameRef::Adopt(AttributeName("onwebkittransitionend"));
  QualifiedNameRef standard = QualifiedNameRef::Adopt(AttributeName("ontransitionend"));
  // Compares the string records and not their text, so both attribute names have to yield one
  // shared event type.
  EXPECT_EQ(EventTypeForHandlerAttribute(*alias.get()).record(),
            EventTypeForHandlerAttribute(*standard.get()).record());
  // The lookup is exact. "onClick" differs in case, "on" and "o" hold no event name, "class" lacks
  // the prefix, and "onnothing" has the prefix but names no known event.
  for (const char* name : {"onClick", "on", "o", "class", "onnothing"}) {
    QualifiedNameRef plain = QualifiedNameRef::Adopt(AttributeName(name));
    EXPECT_TRUE(EventTypeForHandlerAttribute(*plain.get()).IsNull()) << name;
  }
}

TEST_F(HtmlElementClassesTest, MapNamesDropOneLeadingHash) {
  auto* map = static_cast<MapElement*>(NewElement("map"));
  // Only one hash is dropped: "#nav" becomes "nav", while "##nav" keeps its second and becomes
  // "#nav".
  map->SetAttribute(GetDomNames().name_attr, Str("#nav"));
  EXPECT_EQ(map->name(), "nav");
  map->SetAttribute(GetDomNames().name_attr, Str("##nav"));
  EXPECT_EQ(map->name(), "#nav");
  // In an HTML document the id leaves the name alone.
  map->SetAttribute(GetDomNames().id_attr, Str("other"));
  EXPECT_EQ(map->name(), "#nav");

  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  root->AppendChild(map, &errors_);
  map->SetAttribute(GetDomNames().name_attr, Str("nav"));
  Element* image = NewElement("img");
  QualifiedName* usemap = AttributeName("usemap");
  // The first character of usemap is skipped whatever it is, and the rest is compared with case.
  // With the map named "nav", "xNAV" leaves "NAV" and finds nothing, while "xnav" leaves "nav" and
  // matches.
  image->SetAttribute(usemap, Str("xNAV"));
  root->AppendChild(image, &errors_);
  EXPECT_EQ(map->ImageElement(), nullptr);
  image->SetAttribute(usemap, Str("xnav"));
  EXPECT_EQ(map->ImageElement(), image);
  // Gives back the reference that AttributeName returned; the handler test leaves this to
  // QualifiedNameRef.
  QualifiedName::Release(usemap);
}

// Makes an area outside any tree. A null shape leaves the attribute unset, so the default shape
// can be tested apart from an unknown one; coords is set in either case, even when empty.
AreaElement* NewArea(HtmlElementClassesTest* test, Document* document, const char* shape,
                     const char* coords) {
  auto* area = AreaElement::Create(*document);
  RefString text;
  if (shape != nullptr) {
    MakeRefString(&text, shape);
    area->SetAttribute(AttributeName("shape"), text);
  }
  MakeRefString(&text, coords);
  area->SetAttribute(AttributeName("coords"), text);
  return area;
}

// Some rows traced: the corners 20,20,10,10 are put in order, so 15,15 is inside. For the circle
// at 50,25 with radius 10, x 55 is 5 away and inside, x 61 is 11 away and outside. For the
// triangle 0,0 10,0 0,10, the point 2,2 sums to 4, under 10, and 8,8 sums to 16, beyond the
// slanted edge. "bogus" acts as a rectangle whose top and bottom swap, so y runs from 40 up to the
// clamped 1e12 and holds 41.
TEST_F(HtmlElementClassesTest, AreaShapesHoldTheirPoints) {
  AreaContainer image{.width = 100, .height = 50};
  struct Case {
    const char* shape;
    const char* coords;
    float x, y;
    bool inside;
  } cases[] = {
      {nullptr, "10,10,20,20", 15, 15, true},
      {"RECT", "10 10 20 20", 25, 15, false},
      {"rect", "20,20,10,10", 15, 15, true},
      {"rect", "10,10,20", 15, 15, false},
      {"Circle", "50;25;10", 55, 25, true},
      {"circ", "50,25,10", 61, 25, false},
      {"circle", "50,25,0", 50, 25, false},
      {"POLY", "0,0,10,0,0,10", 2, 2, true},
      {"polygon", "0,0,10,0,0,10", 8, 8, false},
      {"poly", "0,0,10,0,0", 2, 2, false},
      {"default", "", 99, 49, true},
      {"bogus", "x,1e12,40,40", 1, 41, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape != nullptr ? c.shape : "(none)") + " " + c.coords);
    AreaElement* area = NewArea(this, document(), c.shape, c.coords);
    EXPECT_EQ(area->GetPath(&image).Contains(c.x, c.y), c.inside);
    // Without a container the path is empty for each shape, even though a path for the image was
    // built just before: a cached path must not answer this call.
    EXPECT_TRUE(area->GetPath(nullptr).IsEmpty());
  }
  // Coordinates saturate at the subpixel range; a zoomed container scales the path.
  AreaElement* huge = NewArea(this, document(), "rect", "0.01,0,1e12,10");
  // Coordinates are held in sixty-fourths of a pixel. 0.01 is 0.64 of one such unit and is cut to
  // 0; rounding would give 1/64.
  EXPECT_EQ(huge->GetPath(&image).GetBounds().left, 0);
  // 1e12 is clamped to the largest 32-bit integer count of sixty-fourths, about 33554432 pixels,
  // instead of overflowing.
  EXPECT_FLOAT_EQ(huge->GetPath(&image).GetBounds().right, 2147483647 / 64.0f);
  AreaElement* small = NewArea(this, document(), "rect", "0,0,10,10");
  AreaContainer zoomed{.width = 200, .height = 100, .zoom = 2};
  // At zoom 2 the 10 by 10 rectangle covers 20 by 20 and holds 15,15; the next line asks the same
  // area with the unzoomed container and must not get the scaled path back.
  EXPECT_TRUE(small->GetPath(&zoomed).Contains(15, 15));
  EXPECT_FALSE(small->GetPath(&image).Contains(15, 15));
  // New coords rebuild the cached path.
  RefString coords;
  MakeRefString(&coords, "0,0,20,20");
  small->SetAttribute(AttributeName("coords"), coords);
  EXPECT_TRUE(small->GetPath(&image).Contains(15, 15));
}

// An area is a hyperlink: its href makes it a link resolved as an anchor's is, while its shape
// and coords stay its own; without a shown image it takes no keyboard focus.
TEST_F(HtmlElementClassesTest, AnAreaIsAHyperlinkWithItsOwnShape) {
  auto* area = static_cast<AreaElement*>(NewElement("area"));
  // Compiles only while AreaElement derives from AnchorElement; the link checks below go through
  // this base pointer.
  AnchorElement* link = area;
  EXPECT_FALSE(link->IsLink());
  struct Case {
    const char* name;
    const char* value;
    bool link;
    AreaShape shape;
  } cases[] = {
      {"href", "next.html", true, AreaShape::kRectangle},
      {"shape", "circle", true, AreaShape::kCircle},
      {"alt", "Next", true, AreaShape::kCircle},
  };
  // The rows build on one another, since all attributes land on the same area. The shape stays a
  // rectangle until the second row, and alt in the third must disturb neither the link nor the
  // circle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefString value;
    MakeRefString(&value, c.value);
    area->SetAttribute(AttributeName(c.name), value);
    EXPECT_EQ(link->IsLink(), c.link);
    EXPECT_EQ(area->shape(), c.shape);
  }
  // The attribute reads back as written, not resolved against the document's URL.
  EXPECT_EQ(RefStringToUtf8(area->GetHrefAttribute()), "next.html");
  EXPECT_FALSE(area->IsKeyboardFocusable());
  // The checked conversion refuses an area although the C++ one above accepts it, so a null result
  // here does not mean that the element is no link.
  EXPECT_EQ(ToAnchorElement(area), nullptr);
}

TEST_F(HtmlElementClassesTest, AMapFindsTheAreaUnderAPointAndRegistersWhileConnected) {
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  auto* map = static_cast<MapElement*>(NewElement("map"));
  map->SetAttribute(GetDomNames().name_attr, Str("nav"));
  AreaElement* fallback = NewArea(this, document(), "default", "");
  AreaElement* second_default = NewArea(this, document(), "default", "");
  AreaElement* rect = NewArea(this, document(), "rect", "0,0,10,10");
  // Tree order decides, not the order of creation: fallback, rect, then second_default.
  map->AppendChild(fallback, &errors_);
  map->AppendChild(rect, &errors_);
  map->AppendChild(second_default, &errors_);
  AreaContainer image{.width = 100, .height = 50};
  // Both default areas cover 5,5 as well. The first is set aside as the fallback and rect comes
  // before the second, so rect wins. The map is not connected yet, and the search does not need it
  // to be.
  EXPECT_EQ(map->AreaForPoint(5, 5, &image), rect);
  // A later default area is tested like any other; the first is the fallback.
  EXPECT_EQ(map->AreaForPoint(50, 25, &image), second_default);
  // x 500 is beyond the 100 wide image, so second_default misses as well; the first default area
  // is returned even though the point lies outside its own path.
  EXPECT_EQ(map->AreaForPoint(500, 25, &image), fallback);
  EXPECT_EQ(rect->FindMapAncestor(), map);

  // A name alone does not register a map; it can be found only once it is connected, as the next
  // two lines show.
  EXPECT_EQ(ImageMapRegistry::Find(ScopeOf(document()), "nav"), nullptr);
  root->AppendChild(map, &errors_);
  EXPECT_EQ(ImageMapRegistry::Find(ScopeOf(document()), "nav"), map);
  // Renaming a connected map must drop the old key as well as add the new one, and the key is the
  // name without its hash: "#menu" is found as "menu".
  map->SetAttribute(GetDomNames().name_attr, Str("#menu"));
  EXPECT_EQ(ImageMapRegistry::Find(ScopeOf(document()), "nav"), nullptr);
  EXPECT_EQ(ImageMapRegistry::Find(ScopeOf(document()), "menu"), map);
  root->RemoveChild(map, &errors_);
  // Removal from the tree must take the entry out, or the registry would go on returning a map
  // that is no longer in the document.
  EXPECT_EQ(ImageMapRegistry::Find(ScopeOf(document()), "menu"), nullptr);
}

}  // namespace
}  // namespace engine
