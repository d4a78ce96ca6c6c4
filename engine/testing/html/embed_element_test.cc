// The embed element: its service type, the hidden attribute's style, when it gets a box, and the
// param element's name and URL attribute.

#include "engine/frame/page/embed_element.h"

#include <gtest/gtest.h>

#include <string>

#include "base/metrics/histogram_registry.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/object_element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Every test starts from a page with an unmargined body and an empty host div. Embeds are created
// and attached through the DOM rather than parsed from markup, so a test decides exactly which
// attributes are present when it asks for an answer.
class EmbedElementTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage("<!doctype html><body style='margin:0'><div id=host></div>");
  }
  Element* Host() { return frame_->document()->GetElementById(InternedString("host")); }
  // The element comes back attached but with no attributes, so a test that needs a source or a
  // type sets it afterwards, on an element already in the tree.
  EmbedElement* NewEmbed(Node* parent) {
    EmbedElement* embed = EmbedElement::Create(*frame_->document(), /*created_by_parser=*/false);
    BindingErrorState errors;
    parent->AppendChild(embed, &errors);
    return embed;
  }
};

TEST_F(EmbedElementTest, TheServiceTypeIsLowerCaseBeforeTheFirstSemicolon) {
  struct Case {
    const char* value;
    const char* type;
  } cases[] = {
      {"Application/X-Thing; version=2", "application/x-thing"},
      {"TEXT/HTML", "text/html"},
      {"image/png;", "image/png"},
      {";charset=x", ""},
      {"a;b;c", "a"},
  };
  // One embed serves all rows, so each value has to replace the previous type completely. The row
  // ";charset=x" follows "image/png;" and must give an empty type, not leave "image/png" behind.
  EmbedElement* embed = NewEmbed(Host());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    embed->SetAttribute(AttributeName("type"), FromUtf8(c.value));
    EXPECT_EQ(embed->service_type(), c.type);
  }
}

// The match ignores case, as "YeS" shows, but takes only the listed words. The empty value and
// "hidden" add no declarations here, although the general HTML hidden attribute would hide an
// element with either.
TEST_F(EmbedElementTest, OnlyTheHidingWordsMakeWidthAndHeightZero) {
  struct Case {
    const char* hidden;
    const char* style;
  } cases[] = {
      {"yes", "width: 0px; height: 0px;"},
      {"TRUE", "width: 0px; height: 0px;"},
      {"YeS", "width: 0px; height: 0px;"},
      {"no", ""},
      {"hidden", ""},
      {"", ""},
  };
  EmbedElement* embed = NewEmbed(Host());
  EXPECT_TRUE(embed->IsPresentationAttribute(AttributeName("hidden")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden);
    // A new set for each row keeps the zero sizes written for "yes" from showing up in the text
    // compared for "no". The attribute is passed straight to the style hook and is never set on
    // the element.
    auto* style = MutablePropertySet::Create(kStandardParserMode);
    embed->ApplyPresentationAttributeStyle(AttributeName("hidden"), FromUtf8(c.hidden), style);
    EXPECT_EQ(RefStringToUtf8(style->AsText()), c.style);
  }
}

TEST_F(EmbedElementTest, ABoxNeedsASourceOrATypeAndAnObjectThatShowsItsFallback) {
  // Without src and type: no box.
  EmbedElement* bare = NewEmbed(Host());
  // The missing layout node means something only after a full lifecycle has run, since before that
  // no element would have been given one.
  view_->RunFullLifecycle();
  EXPECT_FALSE(bare->NeedsBox(nullptr));
  EXPECT_EQ(bare->GetLayoutNode(), nullptr);
  // No lifecycle runs between this change and the next check: NeedsBox answers from the current
  // attributes. The null style passed to it does not by itself rule out a box.
  bare->SetAttribute(AttributeName("src"), FromUtf8("movie.bin"));
  EXPECT_TRUE(bare->NeedsBox(nullptr));

  // Inside an object element: the object's own content wins unless it shows its fallback.
  struct Case {
    const char* class_id;
    // This is both the input and the expected state: the fallback is requested only when it is
    // true. In the last row it stays false and the embed still needs a box, so an unusable class
    // id counts separately from UseFallbackContent().
    bool uses_fallback;
    bool needs_box;
  } cases[] = {
      // A usable (absent) class id: the object shows itself, not the embed.
      {nullptr, false, false},
      // ... unless it uses its fallback content.
      {nullptr, true, true},
      // A class id the object cannot use: the embed is its fallback content.
      {"clsid:12", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.class_id == nullptr ? "none" : c.class_id);
    ObjectElement* object = ObjectElement::Create(*frame_->document(), false);
    if (c.class_id != nullptr) object->SetAttribute(AttributeName("classid"), FromUtf8(c.class_id));
    BindingErrorState errors;
    Host()->AppendChild(object, &errors);
    EmbedElement* inner = NewEmbed(object);
    // A type without a src is enough to qualify, so the differing answers between rows come from
    // the enclosing object alone.
    inner->SetAttribute(AttributeName("type"), FromUtf8("application/x-thing"));
    if (c.uses_fallback) object->RenderFallbackContent();
    // Stops the test if the object is not in the state the row describes, because the embed's
    // answer would then say nothing about that row.
    ASSERT_EQ(object->UseFallbackContent(), c.uses_fallback);
    EXPECT_EQ(inner->NeedsBox(nullptr), c.needs_box);
  }
}

TEST_F(EmbedElementTest, DisplayNoneAndContentsGiveNoBox) {
  EmbedElement* embed = NewEmbed(Host());
  // With a source present the embed would otherwise get a box, which leaves display as the only
  // reason for the refusals below.
  embed->SetAttribute(AttributeName("src"), FromUtf8("movie.bin"));
  for (const char* display : {"none", "contents"}) {
    SCOPED_TRACE(display);
    embed->SetAttribute(AttributeName("style"),
                        FromUtf8((std::string("display: ") + display).c_str()));
    // Brings the computed style up to date before it is handed to NeedsBox. The second round moves
    // the same element from "none" to "contents", and neither value may leave a layout node or a
    // plugin box.
    view_->RunFullLifecycle();
    EXPECT_FALSE(embed->NeedsBox(embed->ComputedStyleForQuery()));
    EXPECT_EQ(embed->GetLayoutNode(), nullptr);
    EXPECT_EQ(embed->ExistingPluginBox(), nullptr);
  }
}

TEST_F(EmbedElementTest, TheParamNameAndItsUrlValue) {
  struct Case {
    const char* name;
    bool url;
  } cases[] = {{"src", true}, {"MOVIE", true}, {"Data", true}, {"source", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamElement* param = ParamElement::Create(*frame_->document());
    param->SetAttribute(AttributeName("name"), FromUtf8(c.name));
    // The name reads back with its original capitals; ignoring case is left to IsUrlParameterName,
    // which accepts "MOVIE" and "Data" as well as "src".
    EXPECT_EQ(RefStringToUtf8(param->Name()), c.name);
    EXPECT_EQ(IsUrlParameterName(param->Name()), c.url);
  }
  // Without a name: the empty text in an HTML document.
  ParamElement* unnamed = ParamElement::Create(*frame_->document());
  // Gives the element an attribute other than a name, so the lookup has something to pass over.
  // The result must be empty yet not null.
  unnamed->SetAttribute(AttributeName("id"), FromUtf8("p"));
  EXPECT_TRUE(unnamed->Name().IsEmpty());
  EXPECT_FALSE(unnamed->Name().IsNull());
}

}  // namespace
}  // namespace engine
