// Editing styles in laid-out pages: building a style from a node, a position or the
// selection start; editing its properties; comparing it with computed styles and with other
// sets (tri-states, preparing for a position, what an element contributes); the presentational
// equivalents of styles; and the markup a style change turns into.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_comparison.h"
#include "engine/editing/style/style_equivalents.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

// A set of `declarations` ("font-weight: bold; color: red").
MutablePropertySet* Set(const char* declarations) {
  // Each call builds a new set, so a test can pass the result to code that changes it in place, as
  // ExtractTextStyles does, without touching another case. A null second argument means the
  // declarations are parsed with no context.
  MutablePropertySet* set = MutablePropertySet::Create(kQuirksParserMode);
  set->ParseDeclarationList(Str(declarations), nullptr);
  return set;
}

// A style whose set holds a font-size delta of `pixels` in `unit` beside `declarations` (the
// delta has no text form of its own).
EditStyle* StyleWithDelta(const char* declarations, double pixels, int32_t unit) {
  // The delta is entered by id before the set is wrapped, since wrapping is what lets the style
  // take the delta over as its own field. An empty declaration text is fine and gives a set with
  // the delta alone.
  MutablePropertySet* set = Set(declarations);
  PropertySetEntry entry;
  // The metadata is the property id and nothing more, so the entry carries no further bits.
  entry.metadata = static_cast<uint32_t>(kPropertyWebkitFontSizeDelta);
  entry.value = StyleValuePool::Instance().CreateNumeric(pixels, unit);
  (void)set->SetEntry(entry);
  return EditStyle::FromPropertySet(set);
}

EditStyle* StyleOf(const char* declarations) {
  return EditStyle::FromPropertySet(Set(declarations));
}

// Both a style without a set and a set without the property read as an empty string here. A test
// that must tell the two apart has to look at properties() itself.
std::string PropertyText(const EditStyle* style, int32_t id) {
  return style->properties() != nullptr ? Utf8(style->properties()->GetPropertyText(id)) : "";
}

// --- The record and its property operations ---

TEST(EditStyleRecordTest, VerticalAlignmentFlagIsSetOnlyForSubAndSuperAndNotCopied) {
  // The flag needs both the right property and the right value: vertical-align with baseline
  // leaves it off, and so does a different property such as font-weight.
  struct Case {
    int32_t id;
    const char* text;
    bool flag;
  } cases[] = {{kPropertyVerticalAlign, "sub", true},
               {kPropertyVerticalAlign, "super", true},
               {kPropertyVerticalAlign, "baseline", false},
               {kPropertyFontWeight, "bold", false}};
  for (const Case& c : cases) {
    EditStyle* style = EditStyle::FromProperty(c.id, Str(c.text));
    EXPECT_EQ(style->has_vertical_alignment(), c.flag) << c.text;
    EXPECT_EQ(PropertyText(style, c.id), c.text);
    EditStyle* copy = style->Copy();
    // The copy keeps the text "sub" but loses the flag. That matters to TriStateOfSelection, which
    // counts text under a sub ancestor only for a flagged style, so a copy can answer differently
    // from its source.
    EXPECT_FALSE(copy->has_vertical_alignment()) << c.text;
    EXPECT_EQ(PropertyText(copy, c.id), c.text);
    // The copy's set is its own.
    EXPECT_NE(copy->properties(), style->properties());
  }
}

TEST(EditStyleRecordTest, EmptinessCountsTheFontSizeDelta) {
  EXPECT_TRUE(EditStyle::Create()->IsEmpty());
  EditStyle* emptied = EditStyle::FromProperty(kPropertyColor, Str("red"));
  emptied->SetProperty(kPropertyColor, RefString(), false);  // an empty text removes
  // The set object outlives its last property, so a non-null set does not mean the style holds
  // anything. IsEmpty has to look inside it.
  EXPECT_NE(emptied->properties(), nullptr);
  EXPECT_TRUE(emptied->IsEmpty());
  // The 4 pixels move out of the set into the style's own field, which leaves a set of size 0. An
  // emptiness check on the set alone would call this style empty and its font-size change would be
  // dropped.
  EditStyle* delta_only = StyleWithDelta("", 4, kUnitPixels);
  EXPECT_EQ(delta_only->properties()->size(), 0u);
  EXPECT_FALSE(delta_only->IsEmpty());
  // The delta goes with a copy.
  EXPECT_EQ(delta_only->Copy()->font_size_delta(), 4.0f);
}

TEST(EditStyleRecordTest, FontSizeDeltaLeavesTheSetOnlyAsPixelsAndWithoutAFontSize) {
  // Every case starts with a delta of 4. Beside font-size: 20px it is discarded from both places,
  // because the absolute size wins. Alone in pixels it moves to font_size_delta() as 4. Alone in
  // ems it is not taken over: it stays in the set and font_size_delta() keeps kNoFontSizeDelta.
  struct Case {
    const char* declarations;
    int32_t unit;
    float delta;
    bool delta_stays_in_set;
  } cases[] = {
      {"font-size: 20px", kUnitPixels, kNoFontSizeDelta, false},
      {"", kUnitPixels, 4.0f, false},
      {"", kUnitEms, kNoFontSizeDelta, true},
  };
  for (const Case& c : cases) {
    EditStyle* style = StyleWithDelta(c.declarations, 4, c.unit);
    EXPECT_EQ(style->font_size_delta(), c.delta) << c.declarations;
    EXPECT_EQ(style->properties()->GetPropertyValue(kPropertyWebkitFontSizeDelta) != nullptr,
              c.delta_stays_in_set)
        << c.declarations;
  }
}

TEST(EditStyleRecordTest, MergingDecorationListsAddsOnlyUnderlineAndLineThrough) {
  EditStyle* style = StyleOf("text-decoration: line-through");
  // Two lists are joined even in the overriding mode. The style's line-through stays first,
  // underline is appended and overline is dropped, which gives "line-through underline".
  style->MergeProperties(Set("text-decoration: underline overline"), kOverrideValues);
  EXPECT_EQ(PropertyText(style, kPropertyTextDecoration), "line-through underline");

  // A value that is no list replaces in mode 0 and is kept out in mode 1.
  EditStyle* replaced = StyleOf("text-decoration: underline; color: red");
  replaced->MergeProperties(Set("text-decoration: none; color: blue"), kKeepValues);
  EXPECT_EQ(PropertyText(replaced, kPropertyTextDecoration), "underline");
  EXPECT_EQ(PropertyText(replaced, kPropertyColor), "red");
  // The same values are merged a second time, now overriding. The first merge left underline and
  // red in place, so the change to none and blue comes from the mode alone.
  replaced->MergeProperties(Set("text-decoration: none; color: blue"), kOverrideValues);
  EXPECT_EQ(PropertyText(replaced, kPropertyTextDecoration), "none");
  EXPECT_EQ(PropertyText(replaced, kPropertyColor), "blue");

  // A style without a set takes a copy of the incoming one.
  MutablePropertySet* incoming = Set("color: green");
  EditStyle* fresh = EditStyle::Create();
  fresh->MergeProperties(incoming, kKeepValues);
  // Taking a copy keeps the caller's set independent: a later change to the style must not show up
  // in the set that was merged in.
  EXPECT_NE(fresh->properties(), incoming);
  EXPECT_EQ(PropertyText(fresh, kPropertyColor), "green");
}

TEST(EditStyleRecordTest, ExtractionsMoveTheirPropertiesIntoANewStyle) {
  EditStyle* style = StyleOf("text-align: center !important; color: red; text-indent: 4px");
  // The extraction takes properties out of the source as well as returning them. text-align and
  // text-indent move with their priority, and only the colour, which is no block property, stays
  // behind.
  EditStyle* block = style->ExtractBlockProperties();
  EXPECT_EQ(PropertyText(block, kPropertyTextAlign), "center");
  EXPECT_TRUE(block->properties()->IsImportant(kPropertyTextAlign));
  EXPECT_EQ(PropertyText(block, kPropertyTextIndent), "4px");
  EXPECT_EQ(Utf8(style->AsText()), "color: red;");
  // A style without a set still yields a style object, an empty one, so the result can be used
  // without a null check.
  EXPECT_TRUE(EditStyle::Create()->ExtractBlockProperties()->IsEmpty());

  EditStyle* directed = StyleOf("unicode-bidi: embed; direction: rtl !important; color: red");
  // The start value lies outside the results 0, 1 and 2, so a call that wrote nothing would be
  // noticed.
  int32_t direction = -1;
  ASSERT_TRUE(directed->TextDirection(&direction));
  EXPECT_EQ(direction, 2);
  // The embedding is rewritten on the way out: the source says embed, the extracted style says
  // isolate. Direction keeps its value and its importance.
  EditStyle* moved = directed->ExtractTextDirection();
  EXPECT_EQ(PropertyText(moved, kPropertyUnicodeBidi), "isolate");
  EXPECT_EQ(PropertyText(moved, kPropertyDirection), "rtl");
  EXPECT_TRUE(moved->properties()->IsImportant(kPropertyDirection));
  // Both direction properties have left the source, so its direction is now unknown, where before
  // the extraction it was 2.
  EXPECT_FALSE(directed->TextDirection(&direction));
  EXPECT_EQ(Utf8(directed->AsText()), "color: red;");
}

TEST(EditStyleRecordTest, TextDirectionReadsEmbeddingAndDirection) {
  // 0 stands for no embedding, 1 for left to right and 2 for right to left. An answer needs an
  // embedding together with a direction: embed alone, direction alone and bidi-override even with
  // a direction are all unknown.
  struct Case {
    const char* declarations;
    bool known;
    int32_t direction;
  } cases[] = {
      {"unicode-bidi: normal", true, 0},
      {"unicode-bidi: isolate; direction: ltr", true, 1},
      {"unicode-bidi: embed; direction: rtl", true, 2},
      {"unicode-bidi: embed", false, -1},
      {"unicode-bidi: bidi-override; direction: ltr", false, -1},
      {"direction: ltr", false, -1},
  };
  for (const Case& c : cases) {
    // It is reset for each case because the unknown rows expect -1 afterwards: a false return
    // leaves the output as it was, so a caller must check the return value before using it.
    int32_t direction = -1;
    EXPECT_EQ(StyleOf(c.declarations)->TextDirection(&direction), c.known) << c.declarations;
    EXPECT_EQ(direction, c.direction) << c.declarations;
  }
}

TEST(EditStyleRecordTest, TextAlignmentResolvesStartAndEndByDirection) {
  struct Case {
    int32_t alignment;
    int32_t direction;
    int32_t resolved;
  } cases[] = {
      {kKeywordEnd, kKeywordRtl, kKeywordRight},
      {kKeywordStart, kKeywordRtl, kKeywordRight},
      {kKeywordStart, kKeywordLtr, kKeywordLeft},
      {kKeywordEnd, kKeywordLtr, kKeywordLeft},
      {kKeywordWebkitLeft, 0, kKeywordLeft},
      {kKeywordWebkitRight, 0, kKeywordRight},
      {kKeywordWebkitCenter, 0, kKeywordCenter},
      {kKeywordJustify, kKeywordRtl, kKeywordJustify},
      {0, kKeywordRtl, 0},
      {kKeywordBold, 0, 0},
  };
  // The last two rows cover input that is no alignment: 0 gives 0, and so does an unrelated
  // keyword such as bold, so a caller can treat 0 as no alignment. The prefixed keywords resolve
  // to their plain forms with no direction given.
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveTextAlignment(c.alignment, c.direction), c.resolved) << c.alignment;
  }
}

TEST(EditStyleRecordTest, ColoursAndBackgroundsCompareByTheColourTheyName) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // A null value and a keyword that names no colour both give 0, the same number as fully
  // transparent black. Colours come back with alpha in the top byte, so opaque red is 0xFFFF0000
  // however it was written.
  EXPECT_EQ(ColourOfStyleValue(nullptr), 0u);
  EXPECT_EQ(ColourOfStyleValue(pool.GetIdentifierStyleValue(kKeywordBold)), 0u);
  EXPECT_EQ(ColourOfStyleValue(Set("color: red")->GetPropertyValue(kPropertyColor)), 0xFFFF0000u);
  EXPECT_EQ(ColourOfStyleValue(Set("color: #ff0000")->GetPropertyValue(kPropertyColor)),
            0xFFFF0000u);
  // A set that names no background counts as transparent. Otherwise alpha decides and the other
  // channels do not matter: rgba(1, 2, 3, 0) is transparent, the same colour at 0.5 is not.
  EXPECT_TRUE(HasTransparentBackground(*Set("color: red")));
  EXPECT_TRUE(HasTransparentBackground(*Set("background-color: transparent")));
  EXPECT_TRUE(HasTransparentBackground(*Set("background-color: rgba(1, 2, 3, 0)")));
  EXPECT_FALSE(HasTransparentBackground(*Set("background-color: rgba(1, 2, 3, 0.5)")));
}

// --- Comparisons with other sets ---

TEST(EditStyleComparisonTest, TriStateAgainstAStyle) {
  // State 1 means the compared properties agree, 0 that none does and 2 that only some do. In the
  // last row the weight agrees and the colour differs, which gives 2. Weights are compared as bold
  // or not bold, so bold agrees with 900, and 300 agrees with normal.
  struct Case {
    const char* style;
    const char* other;
    int32_t state;
  } cases[] = {
      {"font-weight: bold", "font-weight: 700", 1},  // the same boldness
      {"font-weight: bold", "font-weight: normal", 0},
      {"font-weight: bold", "font-weight: 900", 1},
      {"font-weight: 300", "font-weight: normal", 1},   // neither is bold
      {"font-weight: bold", "font-weight: bolder", 0},  // a relative weight says nothing
      {"color: red", "color: #ff0000", 1},
      {"background-color: white", "background-color: #fff", 1},
      {"text-align: right", "text-align: end; direction: rtl", 1},
      {"font-weight: bold; color: red", "font-weight: bold; color: blue", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleOf(c.style)->TriStateAgainstStyle(StyleOf(c.other)), c.state)
        << c.style << " | " << c.other;
  }
  // With nothing to compare against, whether a null style or one without a set, the answer is 0
  // and not mixed.
  EXPECT_EQ(StyleOf("color: red")->TriStateAgainstStyle(nullptr), 0);
  EXPECT_EQ(StyleOf("color: red")->TriStateAgainstStyle(EditStyle::Create()), 0);
}

// --- Equivalents and markup without a page ---

TEST(StyleEquivalentsTest, LegacyFontSizes) {
  // A plain number is a size from 1 to 7, while a signed one counts from 3: "+1" gives 4, and "-5"
  // gives -2, which is raised to 1. Numbers above 7 are cut to 7, even one too long for a 32-bit
  // integer. Leading space and trailing letters are skipped, and text without digits gives 0.
  struct Case {
    const char* attribute;
    int32_t keyword;
  } cases[] = {{"1", kKeywordXSmall},
               {"3", kKeywordXSmall + 2},
               {"+1", kKeywordXSmall + 3},
               {"-5", kKeywordXSmall},
               {"9", kKeywordWebkitXxxLarge},
               {" 7x", kKeywordWebkitXxxLarge},
               {"x", 0},
               {"", 0},
               {"+", 0},
               {"99999999999999", kKeywordWebkitXxxLarge}};
  for (const Case& c : cases) {
    EXPECT_EQ(LegacyFontSizeKeyword(Str(c.attribute)), c.keyword) << c.attribute;
  }
  // The way back from a keyword to a number covers 1 to 7 only. xx-small lies below that range, so
  // it gives 0, the same answer as a style with no font size.
  EXPECT_EQ(StyleOf("font-size: x-small")->LegacyFontSize(nullptr), 1);
  EXPECT_EQ(StyleOf("font-size: -webkit-xxx-large")->LegacyFontSize(nullptr), 7);
  EXPECT_EQ(StyleOf("font-size: medium")->LegacyFontSize(nullptr), 3);
  EXPECT_EQ(StyleOf("font-size: xx-small")->LegacyFontSize(nullptr), 0);
  EXPECT_EQ(StyleOf("color: red")->LegacyFontSize(nullptr), 0);

  StyleValuePool& pool = StyleValuePool::Instance();
  // An exact query accepts only a length that is itself a legacy size: 16 gives 3, 13 gives 2 and
  // 14 gives 0. Otherwise the nearest size is taken, so 14 gives 2, being 1 away from 13 but 2
  // away from 16. Lengths beyond either end are held to 1 and 7, including 1e12, which no 32-bit
  // integer can hold.
  struct Length {
    double pixels;
    bool exact;
    int32_t size;
  } lengths[] = {{16, true, 3}, {14, true, 0},   {14, false, 2},  {13, true, 2},
                 {1, false, 1}, {400, false, 7}, {1e12, false, 7}};
  for (const Length& l : lengths) {
    EXPECT_EQ(
        LegacyFontSizeFromValue(nullptr, pool.CreateNumeric(l.pixels, kUnitPixels), false, l.exact),
        l.size)
        << l.pixels;
  }
  // 12pt is 16px.
  EXPECT_EQ(LegacyFontSizeFromValue(nullptr, pool.CreateNumeric(12, kUnitPoints), false, true), 3);
}

TEST(StyleEquivalentsTest, ExtractedTextStylesBecomeTagsAndFontAttributes) {
  StyleMarkupDelta change;
  MutablePropertySet* set =
      Set("font-weight: bold; font-style: italic; text-decoration-line: underline line-through;"
          "vertical-align: super; color: red; font-family: \"Some Face\", serif; font-size: 14px");
  // The call edits the set it is given: whatever becomes a tag or a font attribute is taken out,
  // so what the set still holds afterwards is what must be written as inline style.
  StyleMarkupDelta::ExtractTextStyles(&change, nullptr, set, false);
  EXPECT_TRUE(change.bold && change.italic && change.underline && change.line_through &&
              change.superscript);
  EXPECT_FALSE(change.subscript);
  // The values are rewritten for use as attributes: the name red becomes a hex colour, and the
  // family name loses its quotes.
  EXPECT_EQ(Utf8(change.font_colour), "#ff0000");
  EXPECT_EQ(Utf8(change.font_face), "Some Face, serif");
  // 14px is no legacy size exactly: it stays as style.
  EXPECT_TRUE(change.font_size.IsEmpty());
  EXPECT_EQ(Utf8(set->AsText()), "font-size: 14px;");

  StyleMarkupDelta sized;
  // 16px is exactly legacy size 3, so the size moves into the font attribute. The decoration list
  // is split: underline has a tag and leaves, overline has none and stays in the set as a list of
  // its own.
  MutablePropertySet* medium = Set("font-size: 16px; text-decoration-line: underline overline");
  StyleMarkupDelta::ExtractTextStyles(&sized, nullptr, medium, false);
  EXPECT_EQ(Utf8(sized.font_size), "3");
  EXPECT_TRUE(sized.underline);
  EXPECT_EQ(Utf8(medium->AsText()), "text-decoration-line: overline;");
}

// --- In a laid-out page ---

class EditStyleFrameTest : public LaidOutPageTest {
 protected:
  // The editing layer encloses the page: it goes in before the base fixture starts and TearDown
  // takes it out after the base fixture has ended. Keep the two orders mirrored, so that the
  // fixture runs wholly inside the layer.
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  // This replaces the frame's own selection and also returns its display form. Editor calls act on
  // the frame's selection, so some tests call this for that effect and ignore the result. Equal
  // base and extent make a caret.
  DisplaySelection Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
    return Owner().DisplaySelectionAfterUpdate();
  }
  // The first child is returned unchecked, so the id must belong to an element that begins with
  // its text.
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  // A style made this way from a parsed set has no vertical alignment flag, so tests about sub and
  // super build theirs with FromProperty instead.
  int32_t StateOf(const char* property, const char* value, const DisplaySelection& shown) {
    MutablePropertySet* set = Set((std::string(property) + ": " + value).c_str());
    return EditStyle::FromPropertySet(set)->TriStateOfSelection(shown);
  }
};

TEST_F(EditStyleFrameTest, TriStateOfSelectionOverBoldAndPlainText) {
  ShowTextPage(
      "<div contenteditable id=root><b id=b>bold</b><span id=p>plain</span>"
      "<b id=c>more</b></div><div id=fixed><b id=f>still</b></div>");
  // Bold then plain text: mixed.
  EXPECT_EQ(StateOf("font-weight", "bold", Select(TextOf("b"), 1, TextOf("p"), 3)), 2);
  // Inside one bold text: true, compared by boldness (700 is bold).
  EXPECT_EQ(StateOf("font-weight", "700", Select(TextOf("b"), 1, TextOf("b"), 3)), 1);
  EXPECT_EQ(StateOf("font-weight", "bold", Select(TextOf("p"), 1, TextOf("p"), 3)), 0);
  // A caret takes the style at the selection start.
  EXPECT_EQ(StateOf("font-weight", "bold", Select(TextOf("b"), 2, TextOf("b"), 2)), 1);
  EXPECT_EQ(StateOf("font-weight", "bold", Select(TextOf("p"), 2, TextOf("p"), 2)), 0);
  // Content that is not editable is not compared.
  EXPECT_EQ(StateOf("font-weight", "bold", Select(TextOf("f"), 1, TextOf("f"), 3)), 0);
  // An empty selection is a valid argument and gives 0.
  EXPECT_EQ(StateOf("font-weight", "bold", DisplaySelection()), 0);
}

TEST_F(EditStyleFrameTest, SubscriptAncestorCountsWithoutChangingTheNodesStyle) {
  ShowTextPage(
      "<div contenteditable id=root><sub><span id=s>low</span></sub><span id=p>mid</span>"
      "</div>");
  // FromProperty is needed here because it sets the flag, and the flag is what makes a sub
  // ancestor count. The first selection lies wholly under sub and gives 1; the second runs on into
  // text outside it and gives 2.
  EditStyle* subscript = EditStyle::FromProperty(kPropertyVerticalAlign, Str("sub"));
  ASSERT_TRUE(subscript->has_vertical_alignment());
  EXPECT_EQ(subscript->TriStateOfSelection(Select(TextOf("s"), 0, TextOf("s"), 3)), 1);
  EXPECT_EQ(subscript->TriStateOfSelection(Select(TextOf("s"), 1, TextOf("p"), 2)), 2);
  // The query compared against its own reading: the span inside sub still computes baseline
  // and still lays out where it did.
  EXPECT_EQ(Run("getComputedStyle(document.getElementById('s')).verticalAlign"), "baseline");
  // The style is read twice, once through script and once through the declaration object directly,
  // so that a change made by the query would show in either. vertical-align is not inherited,
  // which is why the span says baseline inside sub.
  auto* declaration = MakeGarbageCollected<ComputedStyleDeclaration>(ById("s"), 0, false);
  EXPECT_EQ(Utf8(declaration->GetPropertyTextById(kPropertyVerticalAlign)), "baseline");
  // Without the flag (a set parsed elsewhere) the span is not subscript by itself.
  EXPECT_EQ(
      StyleOf("vertical-align: sub")->TriStateOfSelection(Select(TextOf("s"), 0, TextOf("s"), 3)),
      0);
}

TEST_F(EditStyleFrameTest, StylesFromNodesPositionsAndTheSelectionStart) {
  ShowTextPage(
      "<div contenteditable id=root style='color: blue'><b id=b>ab</b><i id=i>cd</i>"
      "<span id=tab style='white-space: pre'>\t</span></div>");
  // A text node in a tab span reads the tab span's parent.
  EditStyle* tab = EditStyle::FromNode(ById("tab")->firstChild(), kInheritableEditingProperties);
  // Reading the tab span itself would give pre here. The normal comes from the parent, and so does
  // the blue, in the rgb() form of a computed value.
  EXPECT_EQ(PropertyText(tab, kPropertyWhiteSpace), "normal");
  EXPECT_EQ(PropertyText(tab, kPropertyColor), "rgb(0, 0, 255)");
  // A position reads its anchor node.
  EditStyle* at =
      EditStyle::FromPosition(Position::Make(TextOf("b"), 1), kInheritableEditingProperties);
  EXPECT_EQ(PropertyText(at, kPropertyFontWeight), "bold");

  // A range starting at the end of a text node takes the style after the next caret step.
  EditStyle* start =
      EditStyle::FromSelectionStart(Select(TextOf("b"), 2, TextOf("i"), 1), false, nullptr);
  // Offset 2 is the end of "ab", so the range shows nothing of the bold text. The style is taken
  // from "cd" instead: italic, with a normal weight.
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(PropertyText(start, kPropertyFontStyle), "italic");
  EXPECT_EQ(PropertyText(start, kPropertyFontWeight), "normal");
  // Without a selection the result is a null pointer, not an empty style, so callers have to test
  // it.
  EXPECT_EQ(EditStyle::FromSelectionStart(DisplaySelection(), false, nullptr), nullptr);

  // The typing style merges into the selection start's style.
  DisplaySelection caret = Select(TextOf("b"), 1, TextOf("b"), 1);
  // At a caret there is no text to restyle, so the underline is kept as typing style and the
  // document stays unchanged. The caret taken before this call is therefore still good for the
  // reading after it.
  FrameEditor::Of(*frame_)->ApplyStyle(Set("text-decoration: underline"), 0);
  EditStyle* typed = EditStyle::FromSelectionStart(caret, false, nullptr);
  EXPECT_EQ(PropertyText(typed, kPropertyTextDecorationLine), "underline");
  // A reading must not leave the document locked against lifecycle transitions once it has
  // returned.
  EXPECT_FALSE(frame_->document()->IsLifecycleTransitionLocked());
}

TEST_F(EditStyleFrameTest, TypingStyleKeepsOnlyWhatTheCaretDoesNotShow) {
  ShowTextPage("<div contenteditable id=e><b id=b>ab</b></div>");
  FrameEditor& editor = *FrameEditor::Of(*frame_);
  Select(TextOf("b"), 1, TextOf("b"), 1);
  // Bold is what the text at the caret already has: nothing is left to type with.
  editor.ApplyStyle(Set("font-weight: bold"), kInputTypeNone);
  // When nothing is left the typing style is null, not an empty style.
  EXPECT_EQ(editor.typing_style(), nullptr);
  editor.ApplyStyle(Set("font-weight: bold; color: red"), kInputTypeNone);
  ASSERT_NE(editor.typing_style(), nullptr);
  EXPECT_EQ(Utf8(editor.typing_style()->AsText()), "color: red;");
  // The caret stands inside the b element, so the new text is bold already and its span needs to
  // carry only the colour. Had bold stayed in the typing style, the span would repeat it.
  EXPECT_TRUE(editor.InsertTextSilently(Str("X"), false, nullptr, kInputTypeInsertText));
  EXPECT_EQ(Run("document.getElementById('e').innerHTML"),
            "<b id=\"b\">a<span style=\"color: red;\">X</span>b</b>");
}

TEST_F(EditStyleFrameTest, PreparingForAPositionDropsWhatItShows) {
  ShowTextPage(
      "<div contenteditable id=root dir=rtl style='unicode-bidi: embed; color: red'>"
      "<span id=t>ab</span></div>");
  DisplayPosition position =
      DisplayPosition::FromPosition(Position::Make(TextOf("t"), 1), Affinity::kDownstream);
  const char* declarations =
      "color: #ff0000; font-weight: bold; unicode-bidi: embed; direction: rtl;"
      "text-align: right; background-color: transparent";
  EditStyle* kept = StyleOf(declarations);
  // The position shows red, so #ff0000 goes despite the different spelling. text-align: right goes
  // because the default alignment resolves to right in right-to-left text, and a transparent
  // background adds nothing. With mode 0 both direction properties stay, although the position is
  // already right to left.
  kept->PrepareForPosition(position, 0);
  EXPECT_EQ(Utf8(kept->AsText()), "font-weight: bold; unicode-bidi: embed; direction: rtl;");
  // Mode 1 lets direction go like any property the position shows; unicode-bidi is not inherited,
  // so the position's style does not hold it and it stays.
  EditStyle* dropped = StyleOf(declarations);
  dropped->PrepareForPosition(position, 1);
  EXPECT_EQ(Utf8(dropped->AsText()), "font-weight: bold; unicode-bidi: embed;");
}

TEST_F(EditStyleFrameTest, WhatAnElementContributesOverItsParent) {
  ShowTextPage(
      "<div contenteditable id=root style='color: red'><span id=s style='color: blue;"
      "font-style: italic'>ab</span></div>");
  EditStyle* contributed = StyleOf("color: blue; font-style: normal; font-weight: bold");
  // A property goes only where the value agrees with what the span adds. Blue matches and leaves;
  // normal differs from the span's italic and stays; bold stays because the span says nothing
  // about weight.
  contributed->RemoveStyleContributedByElement(static_cast<Element*>(ById("s")));
  EXPECT_EQ(Utf8(contributed->AsText()), "font-style: normal; font-weight: bold;");
  // Removing what the element sets takes the property whatever its value here.
  EditStyle* set_by = StyleOf("color: green; font-style: normal; font-weight: bold");
  // Here the property id alone decides, so green goes although the span says blue, and normal goes
  // although it says italic.
  set_by->RemoveStyleSetByElement(static_cast<Element*>(ById("s")));
  EXPECT_EQ(Utf8(set_by->AsText()), "font-weight: bold;");
}

TEST_F(EditStyleFrameTest, PresentationalEquivalentsOfElements) {
  ShowTextPage(
      "<div contenteditable id=root><b id=b>x</b><font id=fc color=red face=serif>x</font>"
      "</div><div id=kinds><b>x</b><strong class=k>x</strong><font color=red face=serif>x"
      "</font><font dir=rtl>x</font><span style='color: red'>x</span>"
      "<span style='display: block'>x</span><span>x</span><em title=t>x</em><div>x</div>"
      "<font size=3 color=red>x</font><i id=i>x</i></div>");
  // Elements without an id: any attribute that is no editing style disqualifies.
  bool expected[] = {true, false, true, false, true, false, true, false, false, true, false};
  // The loop pairs children with expected values by position and casts each child to an element.
  // The markup must therefore have no space between the children: a text node would break the
  // cast, shift the pairing and make the index into children[] wrong.
  Node* child = ById("kinds")->firstChild();
  for (bool equivalent : expected) {
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(IsSpanOrPresentationalEquivalent(static_cast<Element*>(child)), equivalent)
        << Run("document.getElementById('kinds').children[" + std::to_string(IndexOfNode(child)) +
               "].outerHTML");
    child = child->nextSibling();
  }
  EXPECT_TRUE(IsPresentationalFormattingElement(static_cast<Element*>(ById("fc"))));
  // This check is the looser one: the same i element failed the test above because of its id, yet
  // it still counts as a formatting element here.
  EXPECT_TRUE(IsPresentationalFormattingElement(static_cast<Element*>(ById("i"))));
  EXPECT_FALSE(IsPresentationalFormattingElement(static_cast<Element*>(ById("kinds"))));

  Element* bold = static_cast<Element*>(ById("b"));
  EditStyle* weight = StyleOf("font-weight: bold");
  // With false as the last argument it is a conflict that the element implies the property at all.
  // With true only a different value conflicts, so bold against a b element passes, while normal
  // below does not and hands the implied bold to the extracted style.
  EXPECT_TRUE(weight->ConflictsWithImpliedStyle(bold, nullptr, false));
  EXPECT_FALSE(weight->ConflictsWithImpliedStyle(bold, nullptr, true));
  EditStyle* extracted = EditStyle::Create();
  EXPECT_TRUE(StyleOf("font-weight: normal")->ConflictsWithImpliedStyle(bold, extracted, true));
  EXPECT_EQ(PropertyText(extracted, kPropertyFontWeight), "bold");

  // font color and face against a style of colour and family: both attributes, unless they say
  // the same with mode 1.
  Element* font = static_cast<Element*>(ById("fc"));
  std::vector<const InternedString*> names;
  EditStyle* from_font = EditStyle::Create();
  EXPECT_TRUE(StyleOf("color: blue; font-family: serif")
                  ->ExtractConflictingAttributes(font, false, from_font, &names, 0));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(Utf8(names[0]->string()), "color");
  EXPECT_EQ(Utf8(names[1]->string()), "face");
  // The extracted style receives the value the font element had, red, not the blue it was compared
  // with.
  EXPECT_EQ(PropertyText(from_font, kPropertyColor), "red");
  // The list is emptied first so that the count below belongs to the second call alone. That call
  // also passes no style to extract into, which is allowed.
  names.clear();
  EXPECT_TRUE(StyleOf("color: blue; font-family: serif")
                  ->ExtractConflictingAttributes(font, false, nullptr, &names, 1));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(Utf8(names[0]->string()), "color");
}

TEST_F(EditStyleFrameTest, DecorationsInEffectLeaveTheList) {
  ShowTextPage(
      "<div contenteditable id=root><u><s><span id=t>ab</span></s></u><span id=p>c</span></div>");
  // The line-through is drawn by the s element around the span, and text decoration is not
  // inherited as a property. The comparison therefore has to use the decorations in effect at the
  // text, not the span's own value.
  StyleValueSource decorated(ComputedDeclarationOfNode(TextOf("t")));
  MutablePropertySet* left =
      PropertiesDifferentFromComputed(*Set("text-decoration-line: line-through"), decorated);
  EXPECT_EQ(left->size(), 0u);
  // Items leave the list one by one: line-through is already drawn and goes, overline is not and
  // stays. In the case above no item was left, and the whole property went with the last one.
  left = PropertiesDifferentFromComputed(*Set("text-decoration-line: line-through overline"),
                                         decorated);
  EXPECT_EQ(Utf8(left->AsText()), "text-decoration-line: overline;");
  // Plain text draws nothing: the list stays whole.
  left = PropertiesDifferentFromComputed(*Set("text-decoration-line: line-through"),
                                         StyleValueSource(ComputedDeclarationOfNode(TextOf("p"))));
  EXPECT_EQ(Utf8(left->AsText()), "text-decoration-line: line-through;");
}

TEST_F(EditStyleFrameTest, InlineStyleConflicts) {
  ShowTextPage(
      "<div contenteditable id=root><span id=d style='unicode-bidi: embed; direction: rtl'>x"
      "</span><span id=c style='color: red; text-decoration: underline'>x</span></div>");
  std::vector<int32_t> ids;
  EditStyle* bidi = StyleOf("unicode-bidi: isolate");
  EXPECT_TRUE(bidi->ConflictsWithInlineStyle(static_cast<Element*>(ById("d")), nullptr, &ids));
  // The style names only unicode-bidi, yet direction is reported as well, since the two work
  // together. The comparison covers order too, with direction first.
  EXPECT_EQ(ids, (std::vector<int32_t>{kPropertyDirection, kPropertyUnicodeBidi}));

  ids.clear();
  EditStyle* extracted = EditStyle::Create();
  EditStyle* colour = StyleOf("color: blue; font-weight: bold");
  // Only a property present on both sides can conflict. Colour is; font-weight is missing from the
  // inline style and text-decoration from the editing style, so neither is listed.
  EXPECT_TRUE(colour->ConflictsWithInlineStyle(static_cast<Element*>(ById("c")), extracted, &ids));
  EXPECT_EQ(ids, (std::vector<int32_t>{kPropertyColor}));
  EXPECT_EQ(PropertyText(extracted, kPropertyColor), "red");
  // Both outputs may be null when only the yes or no answer is wanted.
  EXPECT_FALSE(StyleOf("font-weight: bold")
                   ->ConflictsWithInlineStyle(static_cast<Element*>(ById("c")), nullptr, nullptr));

  // Decorations in effect conflict with the decoration the inline style sets: both decoration
  // ids are named, and the inline decoration moves to the extracted style.
  MutablePropertySet* in_effect = MutablePropertySet::Create(kQuirksParserMode);
  // The value is a list of one identifier, underline, and is entered directly by its id without
  // going through the parser.
  StyleValueList* underline = StyleValueList::Create(kSpaceSeparator);
  underline->Append(StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordUnderline));
  PropertySetEntry entry;
  entry.metadata = static_cast<uint32_t>(kPropertyWebkitTextDecorationsInEffect);
  entry.value = underline;
  (void)in_effect->SetEntry(entry);
  ids.clear();
  EditStyle* decorated = EditStyle::FromPropertySet(in_effect);
  EditStyle* moved = EditStyle::Create();
  EXPECT_TRUE(decorated->ConflictsWithInlineStyle(static_cast<Element*>(ById("c")), moved, &ids));
  // The decoration switch is on unless a test turned it off before the first use.
  std::vector<int32_t> named = {kPropertyTextDecoration};
  // Which ids are expected depends on the switch. With it on, the longhand text-decoration-line is
  // named after text-decoration; with it off, text-decoration is the only one. The extracted value
  // below is looked up under the same id.
  if (TextDecorationPropertyId() == kPropertyTextDecorationLine)
    named.push_back(kPropertyTextDecorationLine);
  EXPECT_EQ(ids, named);
  EXPECT_EQ(PropertyText(moved, TextDecorationPropertyId()), "underline");
}

TEST_F(EditStyleFrameTest, MarkupDeltaAgainstThePosition) {
  ShowTextPage("<div contenteditable id=root><b><span id=t>ab</span></b></div>");
  Position position = Position::Make(TextOf("t"), 1);
  // What the position already shows (bold) writes nothing; the rest becomes tags and a font.
  StyleMarkupDelta change = StyleMarkupDelta::Construct(
      StyleOf("font-weight: bold; font-style: italic; color: red; font-size: 14px"), position);
  EXPECT_FALSE(change.bold);
  EXPECT_TRUE(change.italic);
  EXPECT_EQ(Utf8(change.font_colour), "#ff0000");
  // 14px is no exact legacy size, so it cannot become a font attribute and is left as style text,
  // while the colour above moved into the font.
  EXPECT_EQ(Utf8(change.css_text), "font-size: 14px;");
  // A null style is accepted and gives a delta with no style text.
  StyleMarkupDelta none = StyleMarkupDelta::Construct(nullptr, position);
  EXPECT_TRUE(none.css_text.IsEmpty());
}

TEST_F(EditStyleFrameTest, InlineAndPresentationalStyleOfAncestors) {
  ShowTextPage(
      "<div contenteditable id=root><font color=red size=5><i><span id=t "
      "style='color: blue'>ab</span></i></font></div>");
  EditStyle* wrapper = EditStyle::InlineStyleForSerialization(TextOf("t"));
  // The nearest ancestor wins: the span's blue over the font's red.
  EXPECT_EQ(PropertyText(wrapper, kPropertyColor), "blue");
  EXPECT_EQ(PropertyText(wrapper, kPropertyFontStyle), "italic");
  // The font element's size=5 is turned into its keyword: counting from x-small as 1, the fifth is
  // x-large. The italic likewise comes from what the i element implies, not from any inline style.
  EXPECT_EQ(PropertyText(wrapper, kPropertyFontSize), "x-large");
}

TEST_F(EditStyleFrameTest, SerialisationStylesOfRulesAndContext) {
  ShowTextPage(
      "<style>.k { color: green; font-size: 200% }</style>"
      "<div contenteditable id=root style='width: 200px; background-color: yellow'>"
      "<div class=k id=k>x</div><blockquote type=cite id=q style='color: red'><span id=t>ab"
      "</span></blockquote></div>");
  Element* ruled = static_cast<Element*>(ById("k"));
  // Matched rules go in under the style's own values; a percentage becomes the computed value.
  EditStyle* wrapper = StyleOf("font-weight: bold");
  // The colour is copied as the rule declares it, green. 200% would mean something else under
  // another parent, so the computed length is used; 20px shows that the text around it is 10px
  // here.
  wrapper->MergeMatchedRulesForSerialization(ruled);
  EXPECT_EQ(PropertyText(wrapper, kPropertyColor), "green");
  EXPECT_EQ(PropertyText(wrapper, kPropertyFontSize), "20px");
  EXPECT_EQ(PropertyText(wrapper, kPropertyFontWeight), "bold");
  EXPECT_FALSE(wrapper->monospace());

  // What the rules or the context already give leaves the style.
  EditStyle* applied = StyleOf("color: green; font-style: italic; font-weight: normal");
  // Green goes because the rule for the element gives it, and the normal weight goes because the
  // context has it already. Neither gives italic, so that stays.
  applied->RemoveRuleAndContextStyle(ruled, ById("root"));
  EXPECT_EQ(Utf8(applied->AsText()), "font-style: italic;");

  // The quotation block's own colour is not part of the content's effective style; the
  // background in effect is.
  EditStyle* effective = EditStyle::EffectiveStyleForSerialization(TextOf("t"));
  EXPECT_EQ(PropertyText(effective, kPropertyColor), "");
  // The yellow is set on the root, not on the span or the quotation. Backgrounds are not
  // inherited, so it has to be looked up among the ancestors, and it is reported as a computed
  // colour.
  EXPECT_EQ(PropertyText(effective, kPropertyBackgroundColor), "rgb(255, 255, 0)");

  // The selection start's style takes the background in effect when asked.
  DisplaySelection caret = Select(TextOf("t"), 1, TextOf("t"), 1);
  // The true argument is the request for the background, since the text's own element has none.
  EXPECT_EQ(
      PropertyText(EditStyle::FromSelectionStart(caret, true, nullptr), kPropertyBackgroundColor),
      "rgb(255, 255, 0)");
}

}  // namespace
}  // namespace engine
