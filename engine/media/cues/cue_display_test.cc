// The cue display of WebVTT cues: where the WebVTT rules put a cue box and the inline style that
// says so, the direction of cue text, the past and future parts of timestamped text, the cue
// text parser, and a cue box going into and out of an overlay container.

#include "engine/media/cues/cue_display.h"

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/media/cues/cue_display_box_element.h"
#include "engine/media/cues/vtt_cue.h"
#include "engine/media/cues/vtt_element.h"

namespace engine {
namespace {

// Fixture for the cue tests. It puts the style and HTML element hooks in place for the length of
// each test and roots the cue made last, so the helpers can hand out plain pointers.
class CueDisplayTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(
        DomServices{.style = GetStyleDomHooks(), .html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    // Releases in the reverse order of SetUp: the cue's root first, then the hooks, then the base
    // fixture.
    cue_ = nullptr;
    scope_.reset();
    DomTest::TearDown();
  }
  // Makes a cue from UTF-8 text and roots it in cue_. The next call replaces that root, so a
  // pointer from an earlier call must not be used after it. The default interval of 0 to 20
  // seconds leaves room for the timestamps the tests put in the text.
  VttCue* NewCue(const char* text, double start = 0, double end = 20) {
    RefString units;
    MakeRefStringFromUtf8(&units, text, strlen(text));
    cue_ = VttCue::Create(document(), start, end, units);
    return cue_.Get();
  }
  // Reads the inline style only, not the computed one. An element without an inline style gives
  // the empty string, so callers can compare with "" to check that nothing was set.
  static std::string Style(Element* element, int32_t property) {
    PropertySet* style = element->InlineStyle();
    return style == nullptr ? std::string() : RefStringToUtf8(style->GetPropertyText(property));
  }
  // The WebVTT elements of the display tree in tree order, each as "name:past" or
  // "name:future".
  static std::string PastMarks(Node* root) {
    std::string marks;
    for (Node* node = root->firstChild(); node != nullptr;
         node = TreeTraversal::NextWithin(node, root)) {
      // Text, timestamps and elements of other types fail the cast and add nothing to the marks,
      // but the walk still goes on into their children.
      auto* element = dynamic_cast<VttElement*>(node);
      if (element == nullptr) continue;
      if (!marks.empty()) marks += " ";
      marks += RefStringToUtf8(element->GetAttributeByName(Str("class"))) +
               (element->is_past() ? ":past" : ":future");
    }
    return marks;
  }

  // The children of `node` as markup: elements with their class, title and lang attributes,
  // text with &, < and > escaped, and timestamps as processing instructions.
  static std::string SerializeChildren(Node* node) {
    // Builds the markup by recursion and leaves out `node` itself, so a fragment and a background
    // box can be compared in the same way. Node types other than the three handled here add
    // nothing.
    std::string markup;
    for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->IsTextNode()) {
        for (char c : RefStringToUtf8(static_cast<CharacterData*>(child)->data())) {
          if (c == '&')
            markup += "&amp;";
          else if (c == '<')
            markup += "&lt;";
          else if (c == '>')
            markup += "&gt;";
          else
            markup += c;
        }
      } else if (child->nodeType() == Node::kProcessingInstructionNode) {
        // A timestamp node comes out as its node name and its data, for example <?timestamp
        // 00:01.000?>.
        markup += "<?" + RefStringToUtf8(child->nodeName()) + " " +
                  RefStringToUtf8(static_cast<CharacterData*>(child)->data()) + "?>";
      } else if (child->IsElementNode()) {
        auto* element = static_cast<Element*>(child);
        std::string name = RefStringToUtf8(element->localName().string());
        markup += "<" + name;
        // The fixed order keeps the expected strings stable, whatever order the attributes were
        // set in. A null value means the attribute is absent; one that is present but empty would
        // still be written.
        for (const char* attribute : {"class", "title", "lang"}) {
          RefString value = element->GetAttributeByName(Str(attribute));
          if (!value.IsNull())
            markup += std::string(" ") + attribute + "=\"" + RefStringToUtf8(value) + "\"";
        }
        markup += ">" + SerializeChildren(child) + "</" + name + ">";
      }
    }
    return markup;
  }

  std::unique_ptr<ScopedDomServices> scope_;
  GcRootHandle<VttCue> cue_;
};

// Covers how alignment and position limit the size. Start at 30 leaves 100 - 30 = 70, so size 90
// becomes 70 and x stays 30. End at 30 leaves 30, which puts x at 0. Centre at 80 leaves twice the
// shorter side, 2 * 20 = 40, and x is 80 - 40 / 2 = 60. A line of 150 that does not snap gives y
// 100.
TEST_F(CueDisplayTest, TheWebVttRulesPlaceTheCueBox) {
  BindingErrorState errors;
  const struct {
    const char* name;
    int32_t align;
    double position;  // NaN: auto
    double size;
    bool snap;
    double line;  // NaN: auto
    int32_t vertical;
    // Percentages of the display. For horizontal text x comes from the position and y from the
    // line; for vertical text they change places, so the last case has x 20 from its line and y 10
    // from its position.
    float x, y, expected_size;
    bool snaps;
  } kCases[] = {
      {"centre, auto position", VttCue::kAlignCenter, NAN, 100, true, NAN, VttCue::kHorizontal, 0,
       0, 100, true},
      {"start at 30, size 90", VttCue::kAlignStart, 30, 90, true, NAN, VttCue::kHorizontal, 30, 0,
       70, true},
      {"end at 30", VttCue::kAlignEnd, 30, 100, true, NAN, VttCue::kHorizontal, 0, 0, 30, true},
      {"left counts as start", VttCue::kAlignLeft, 30, 90, true, NAN, VttCue::kHorizontal, 30, 0,
       70, true},
      {"centre at 80", VttCue::kAlignCenter, 80, 100, true, NAN, VttCue::kHorizontal, 60, 0, 40,
       true},
      {"not snapping, line 150", VttCue::kAlignCenter, NAN, 100, false, 150, VttCue::kHorizontal, 0,
       100, 100, false},
      {"vertical, not snapping at 20", VttCue::kAlignStart, 10, 50, false, 20,
       VttCue::kVerticalGrowingLeft, 20, 10, 50, false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    VttCue* cue = NewCue("text");
    cue->SetAlign(test.align);
    // NaN in the table stands for auto, which the setter takes as a separate flag; the same goes
    // for the line below.
    cue->SetPosition(test.position, isnan(test.position), &errors);
    cue->SetSize(test.size, &errors);
    cue->SetSnapToLines(test.snap);
    cue->SetLine(test.line, isnan(test.line));
    cue->SetWritingDirection(test.vertical);
    CueDisplayParameters parameters;
    VttCue::ComputeDisplayParameters(cue, &parameters);
    // Exact comparison works because the expected values are whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(parameters.x, test.x);
    EXPECT_EQ(parameters.y, test.y);
    EXPECT_EQ(parameters.size, test.expected_size);
    EXPECT_EQ(!isnan(parameters.snap_to_lines_position), test.snaps);
    EXPECT_EQ(parameters.direction, kKeywordLtr);

    // The box's inline style says the same; boxes that do not snap are shifted back by their
    // own point and keep their white space.
    CueDisplayBox* box = cue->DisplayTree();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Style(box, kPropertyPosition), "absolute");
    EXPECT_EQ(Style(box, kPropertyLeft), ScriptNumberText(test.x) + "%");
    EXPECT_EQ(Style(box, kPropertyTop), ScriptNumberText(test.y) + "%");
    const bool horizontal = test.vertical == VttCue::kHorizontal;
    EXPECT_EQ(Style(box, kPropertyWebkitWritingMode), horizontal ? "horizontal-tb" : "vertical-rl");
    const std::string size = ScriptNumberText(test.expected_size) + "%";
    // The size applies along the direction the text runs, which is the width of horizontal text
    // and the height of vertical text; the other dimension is left to the content.
    EXPECT_EQ(Style(box, kPropertyWidth), horizontal ? size : "auto");
    EXPECT_EQ(Style(box, kPropertyHeight), horizontal ? "auto" : size);
    EXPECT_EQ(!Style(box, kPropertyTransform).empty(), !test.snaps);
    EXPECT_EQ(Style(box, kPropertyWhiteSpace), test.snaps ? "" : "pre");
    // NaN compares unequal even to itself, so the unplaced position has to be tested with isnan.
    EXPECT_EQ(isnan(box->snap_to_lines_position()), !test.snaps);
  }
}

// Digits, spaces and punctuation are not strong, so the search goes on past them, and
// left-to-right is the result when nothing strong is found. In the case with Arabic in rt the base
// holds only "12", so the skipped ruby text leaves the default.
TEST_F(CueDisplayTest, TheFirstStrongCharacterOutsideRubyTextGivesTheDirection) {
  const struct {
    const char* text;
    int32_t direction;
  } kCases[] = {
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d hello", kKeywordRtl},  // Hebrew first
      {"12, 34! \xd7\xa9", kKeywordRtl},                        // digits do not decide
      {"123 ... !?", kKeywordLtr},                              // nothing strong
      {"hello \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", kKeywordLtr},  // Latin first
      {"<ruby>12<rt>\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85</rt></ruby>", kKeywordLtr},  // Arabic in rt
      {"<ruby>\xd8\xb3<rt>abc</rt></ruby>", kKeywordRtl},  // Arabic in the base
      {"<i>\xd8\xb3</i>", kKeywordRtl},                    // inside other elements
      {"\xf0\x90\xa4\x80 x", kKeywordRtl},                 // a Phoenician pair
      {"", kKeywordLtr},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.text);
    VttCue* cue = NewCue(test.text);
    // The direction is taken from the parsed node tree and not from the raw text, so tag names
    // such as "ruby" cannot count as Latin letters.
    EXPECT_EQ(DetermineCueTextDirection(cue->EnsureParsedText()), test.direction);
  }
  // Starts out true so that the check below proves the call clears it. The return value is 1 for
  // left to right and 0 for right to left, as the next test shows.
  bool strong = true;
  EXPECT_EQ(ParagraphDirectionOfText(RefString(), &strong), 1);
  EXPECT_FALSE(strong);
}

// A lead surrogate with no trail after it must use up one unit only. If it also took the next one,
// the Hebrew letter here would be lost and the result would be 1 instead of 0.
TEST_F(CueDisplayTest, ALoneSurrogateIsSkipped) {
  const char16_t lone_then_hebrew[] = {0xD800, 0x05D0, 0};
  bool strong = false;
  EXPECT_EQ(ParagraphDirectionOfText(MakeRefString16(lone_then_hebrew, 2), &strong), 0);
  EXPECT_TRUE(strong);
  const char16_t lone_trail[] = {0xDC00, 0};
  // `strong` is still true from the call before, so this also checks that it is reset when no
  // strong character is found.
  EXPECT_EQ(ParagraphDirectionOfText(MakeRefString16(lone_trail, 1), &strong), 1);
  EXPECT_FALSE(strong);
}

// The timestamps, 5 and 10 seconds, are written in the long form and the short one. At 7 the first
// has been reached and the second has not, so a and b are past and c is future. At 10 c is past
// too: a timestamp equal to the current time counts as reached.
TEST_F(CueDisplayTest, TimestampsMarkThePartsBeforeThemPast) {
  VttCue* cue = NewCue("<c.a>one</c> <00:00:05.000><c.b>two</c> <00:10.000><c.c>three</c>");
  // The id is set before the display tree is first asked for, so the elements made for it can
  // carry the id.
  cue->SetId(InternedString("line1"));
  CueDisplayBox* box = cue->DisplayTree();
  ASSERT_NE(box, nullptr);
  const struct {
    double time;
    const char* marks;
  } kTimes[] = {
      {7, "a:past b:past c:future"},
      {2, "a:past b:future c:future"},
      {10, "a:past b:past c:past"},
      {-1, "a:future b:future c:future"},  // before the cue starts
  };
  // The times do not rise from row to row, so the marks must also go back from past to future, as
  // they do after a seek backwards.
  for (const auto& test : kTimes) {
    SCOPED_TRACE(test.time);
    cue->UpdateDisplayForTime(test.time);
    EXPECT_EQ(PastMarks(box), test.marks);
  }
  // Every WebVTT element carries the cue's id.
  auto* first = dynamic_cast<VttElement*>(cue->background_box()->firstChild());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RefStringToUtf8(first->GetAttributeByName(Str("id"))), "line1");
}

// An rt tag counts only inside ruby, and </ruby> also closes an open rt. Unknown tags and
// malformed timestamps such as <1:2> vanish while their text stays. An element still open at the
// end is closed there. Character references need a known name and the semicolon, otherwise they
// remain as text.
TEST_F(CueDisplayTest, TheCueTextParserMakesWebVttNodes) {
  const struct {
    const char* text;
    const char* html;
  } kCases[] = {
      {"plain &amp; &lt;b&gt;", "plain &amp; &lt;b&gt;"},
      {"<b>bold</b> <i.x.y>it</i>", "<b>bold</b> <i class=\"x y\">it</i>"},
      {"<v Fred>hi</v>", "<span title=\"Fred\">hi</span>"},
      {"<lang de>ja</lang>", "<span lang=\"de\">ja</span>"},
      {"<rt>no ruby</rt><ruby>a<rt>b</ruby>c", "no ruby<ruby>a<rt>b</rt></ruby>c"},
      {"<unknown>x</unknown><b>open", "x<b>open</b>"},
      {"a<00:01.000>b<1:2>c", "a<?timestamp 00:01.000?>bc"},
      {"&bogus; & &nbsp", "&amp;bogus; &amp; &amp;nbsp"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.text);
    VttCue* cue = NewCue(test.text);
    // Compares the HTML form of the cue, in which voice and language elements become spans with a
    // title or a lang attribute.
    DocumentFragment* html = cue->GetCueAsHtml();
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(SerializeChildren(html), test.html);
  }
}

// The forms are minutes:seconds.fraction and hours:minutes:seconds.fraction. Hours may have more
// than two digits; minutes and seconds have exactly two, and the fraction exactly three.
// 01:02:03.500 is 3600 + 120 + 3.5 = 3723.5 seconds, and 123 hours are 442800.
TEST_F(CueDisplayTest, TimestampsReadOnlyInTheirTwoForms) {
  const struct {
    const char* text;
    bool ok;
    double seconds;
  } kCases[] = {
      {"00:05.000", true, 5},
      {"01:02:03.500", true, 3723.5},
      {"123:00:00.001", true, 442800.001},
      {"5.000", false, 0},
      {"0:05.000", false, 0},
      {"00:60.000", false, 0},
      {"00:05.00", false, 0},
      {"00:05.0000", false, 0},
      {"00:05.000x", false, 0},
      {"00:5:05.000", false, 0},
      {"", false, 0},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.text);
    double seconds = -1;
    EXPECT_EQ(ReadVttTimestamp(Str(test.text), &seconds), test.ok);
    if (test.ok) {
      // Compared with a small tolerance, since a fraction such as .001 has no exact binary form.
      EXPECT_DOUBLE_EQ(seconds, test.seconds);
    }
  }
}

TEST_F(CueDisplayTest, TheCueBoxGoesIntoTheContainerOnceAndComesOut) {
  Element* container = document()->CreateElement(Str("div"), nullptr);
  VttCue* cue = NewCue("hello");
  cue->PlaceDisplayInContainer(container);
  CueDisplayBox* box = cue->display_tree();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentNode(), container);
  EXPECT_EQ(box->firstChild(), cue->background_box());
  EXPECT_EQ(SerializeChildren(cue->background_box()), "hello");
  // Placing a box that is already in the container must not add it a second time.
  cue->PlaceDisplayInContainer(container);
  EXPECT_EQ(container->CountChildren(), 1u);
  // A change rebuilds the content at the next display.
  cue->SetText(Str("<b>new</b>"));
  // The box is still in the container here, so the new text has to show without the box being
  // removed first.
  cue->PlaceDisplayInContainer(container);
  EXPECT_EQ(SerializeChildren(cue->background_box()), "<b>new</b>");
  cue->RemoveDisplay(true);
  EXPECT_EQ(box->parentNode(), nullptr);
  EXPECT_EQ(cue->display_tree(), box);  // kept for the next display
  // A box with no children stays out.
  box->RemoveChildren();
  cue->PlaceDisplayInContainer(container);
  EXPECT_EQ(box->parentNode(), nullptr);
}

}  // namespace
}  // namespace engine
