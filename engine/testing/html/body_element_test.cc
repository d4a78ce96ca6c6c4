// The body element over the node tree's test frames: its presentation of background and margins,
// and the margins it copies from its frame's owner when inserted.

#include "engine/html/elements/body_element.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_names.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

class BodyElementTest : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the comma expression in heap_ sets
  // up the engine heap before the hooks and services that follow. Its value, 0, is only there to
  // have something to store.
  BodyElementTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_,
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {}
  // Frames go first, so that the collection can reclaim their documents while the fixture's
  // services are still installed; those are members and are destroyed after TearDown.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  Element* NewElement(Document* document, const char* tag) {
    return document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  static RefString Str(const char* text) {
    RefString result;
    MakeRefString(&result, text);
    return result;
  }
  // A missing attribute reads as "(none)", which keeps it apart from one that is present but
  // empty.
  static std::string Attribute(Element* element, const char* name) {
    if (!element->HasAttribute(AttributeName(name))) return "(none)";
    return Utf8Text(element->GetAttributeByQualifiedName(AttributeName(name)));
  }
  // The text of `id` in the body's presentation style ("" when it has none).
  static std::string Presented(BodyElement* body, int32_t id) {
    // The body may have no presentation style at all, or a style without this property; both give
    // the empty text.
    MutablePropertySet* style = PresentationAttributeStyle(*body);
    const StyleValue* value = style != nullptr ? style->GetPropertyValue(id) : nullptr;
    return value != nullptr ? Utf8Text(value->ToText()) : "";
  }
  // A body in the root element of a new frame's document.
  BodyElement* NewBody(TestFrame** frame_out = nullptr) {
    TestFrame* frame = frames_.NewFrame("a");
    if (frame_out != nullptr) *frame_out = frame;
    Document* document = frame->document;
    Element* html = NewElement(document, "html");
    document->AppendChild(html, &errors_);
    // The body is created here but not appended. A test about insertion appends it itself, after
    // it has set the frame's owner properties.
    auto* body = static_cast<BodyElement*>(NewElement(document, "body"));
    return body;
  }

  // Must stay the first member, because the heap is set up by its initialiser.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  BindingErrorState errors_;
};

TEST_F(BodyElementTest, BackgroundAndMarginsBecomeTheirProperties) {
  BodyElement* body = NewBody();
  // Only spaces: no image.
  body->SetAttribute(AttributeName("background"), Str(" \t\n "));
  EXPECT_EQ(Presented(body, kPropertyBackgroundImage), "");
  // Surrounding spaces go; the rest resolves against the document.
  body->SetAttribute(AttributeName("background"), Str("  tile.png \n"));
  // Fetched only after the attribute is set again, so that it reflects the new value.
  MutablePropertySet* style = PresentationAttributeStyle(*body);
  ASSERT_NE(style, nullptr);
  const StyleValue* value = style->GetPropertyValue(kPropertyBackgroundImage);
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->IsA(StyleValueClass::kImage));
  const auto& image = To<ImageStyleValue>(*value);
  // The image keeps both forms of the address: the trimmed text as written, and the absolute URL
  // that the document resolves from it.
  EXPECT_EQ(Utf8Text(image.relative().string()), "tile.png");
  EXPECT_EQ(
      Utf8Text(image.absolute().string()),
      Utf8Text(
          InternedString(body->document()->ResolveUrl(Str("tile.png")).text().c_str()).string()));
  EXPECT_EQ(Utf8Text(image.initiator_name().string()), "body");

  // Each attribute sets a pair of opposite margins to the same value: marginwidth=12 gives 12px on
  // the right and on the left. A plain number becomes pixels, while 10% stays a percentage.
  struct Case {
    const char* attribute;
    const char* value;
    int32_t first;
    int32_t second;
    const char* text;
  } cases[] = {
      {"marginwidth", "12", kPropertyMarginRight, kPropertyMarginLeft, "12px"},
      {"leftmargin", "10%", kPropertyMarginRight, kPropertyMarginLeft, "10%"},
      {"marginheight", "3", kPropertyMarginBottom, kPropertyMarginTop, "3px"},
      {"topmargin", "4", kPropertyMarginBottom, kPropertyMarginTop, "4px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    // A new body for each case: marginwidth and leftmargin set the same two properties, so on a
    // shared body an earlier attribute could hide a failure of the later one.
    BodyElement* fresh = NewBody();
    fresh->SetAttribute(AttributeName(c.attribute), Str(c.value));
    EXPECT_EQ(Presented(fresh, c.first), c.text);
    EXPECT_EQ(Presented(fresh, c.second), c.text);
  }
}

TEST_F(BodyElementTest, TheFrameOwnersMarginsAreCopiedOnInsertion) {
  // An owner margin of -1 means none was given and adds no attribute, while 0 is a real margin and
  // is copied as "0". Width and height are judged apart, so 7 and -1 give only marginwidth.
  struct Case {
    int32_t width;
    int32_t height;
    const char* marginwidth;
    const char* marginheight;
  } cases[] = {
      {-1, -1, "(none)", "(none)"},
      {7, -1, "7", "(none)"},
      {0, 9, "0", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TestFrame* frame = nullptr;
    BodyElement* body = NewBody(&frame);
    // The owner's margins must be in place before the append below, since the body copies them
    // when it is inserted.
    frame->has_owner_properties = true;
    frame->owner_properties = {.margin_width = c.width, .margin_height = c.height};
    frame->document->documentElement()->AppendChild(body, &errors_);
    EXPECT_EQ(Attribute(body, "marginwidth"), c.marginwidth);
    EXPECT_EQ(Attribute(body, "marginheight"), c.marginheight);
  }
  // Without an owner nothing is copied.
  TestFrame* frame = nullptr;
  BodyElement* body = NewBody(&frame);
  frame->document->documentElement()->AppendChild(body, &errors_);
  EXPECT_EQ(Attribute(body, "marginwidth"), "(none)");
}

}  // namespace
}  // namespace engine
