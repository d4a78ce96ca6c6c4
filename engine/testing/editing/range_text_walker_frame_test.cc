// The range text walker over laid-out pages: collapsed white space, blocks, line breaks, table
// cells, images under each flag, first letters, hidden and clipped content, shadow trees, and
// what a run copies out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/backward_text_walker.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/heap/string_accumulator.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::u16string ToU16(const RefString& text) {
  std::u16string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += text[i];
  return out;
}

// Shows units as ASCII with escapes, for failure messages.
std::string Show(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buffer[16];
      snprintf(buffer, sizeof(buffer), "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

class RangeTextWalkerTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Position StartOf(const std::string& id) { return Position::Make(ById(id), 0); }
  Position EndOf(const std::string& id) {
    Element* element = ById(id);
    return Position::Make(element, static_cast<int32_t>(element->CountChildren()));
  }
  // The text of the contents of the element `id`.
  std::u16string TextOf(const std::string& id, uint16_t flags = 0) {
    return ToU16(PlainTextOfRange(PositionRange::Make(StartOf(id), EndOf(id)),
                                  RangeTextWalkerFlags(flags)));
  }
  // The runs between two positions, each in brackets.
  static std::u16string Runs(const Position& start, const Position& end, uint16_t flags = 0) {
    std::u16string out;
    for (RangeTextWalker walker(start, end, RangeTextWalkerFlags(flags)); !walker.AtEnd();
         walker.Advance()) {
      StringAccumulator accumulator;
      walker.AppendRunTo(&accumulator);
      RefString text;
      accumulator.ToString(&text);
      out += u"[" + ToU16(text) + u"]";
    }
    return out;
  }
};

struct TextCase {
  const char* markup;
  uint16_t flags;
  const char16_t* text;
};

// White space: runs of spaces read as one; text that collapsed away entirely leaves one space
// before what follows; newlines are spaces unless pre-line keeps them; pre keeps everything.
TEST_F(RangeTextWalkerTest, CollapsedWhiteSpace) {
  const TextCase cases[] = {
      {"<div id=r>a  b</div>", 0, u"a b"},
      {"<div id=r>  a b  </div>", 0, u"a b"},
      {"<div id=r>a <span>   </span><span> </span>b</div>", 0, u"a b"},
      {"<div id=r>a\nb</div>", 0, u"a b"},
      {"<div id=r style='white-space:pre-line'>a\nb</div>", 0, u"a\nb"},
      {"<div id=r style='white-space:pre-line'>a  \nb</div>", 0, u"a\nb"},
      {"<div id=r style='white-space:pre'>a  \n b</div>", 0, u"a  \n b"},
      // Before a replaced element a pending space follows the rule it follows before text: none
      // at the start, none after a space already read; 0x0001 asks for a space in the text.
      {"<div id=r><b>  </b><img alt=I></div>", 0x08, u"I"},
      {"<div id=r>a <b> </b><img alt=I></div>", 0x08, u"a I"},
      {"<div id=r>a <b> </b><img alt=I></div>", 0x09, u"a I"},
      {"<div id=r>a  <img alt=I></div>", 0x08, u"a I"},
      {"<div id=r>a <b>  </b><img alt=I>b</div>", 0x08, u"a Ib"},
      {"<div id=r>a <b> </b><img alt=I><i> </i>b</div>", 0x08, u"a I b"},
      {"<div id=r><b>a </b><i>   b</i></div>", 0, u"a b"},
      {"<div id=r><b>a</b><i>   b</i></div>", 0, u"a b"},
      {"<div id=r>x<div>   b</div></div>", 0, u"x\nb"},
      {"<div id=r>a&nbsp;b</div>", 0, u"a\u00A0b"},
      {"<div id=r>a&nbsp;b</div>", 0x10, u"a b"},
  };
  for (const TextCase& c : cases) {
    ShowTextPage(c.markup);
    EXPECT_EQ(Show(TextOf("r", c.flags)), Show(c.text)) << c.markup;
  }
}

// A space at a soft wrap lies in no box: the text on the next line still follows one space.
TEST_F(RangeTextWalkerTest, SpaceAtSoftWrap) {
  ShowTextPage("<div id=r style='width:30px'>aa bb<b> </b>cc</div>");
  EXPECT_EQ(Show(TextOf("r")), "aa bb cc");
}

// Structure: blocks give one newline between them, paragraphs with a margin of a line two,
// line breaks a newline, table rows a newline and later cells a tab.
TEST_F(RangeTextWalkerTest, BlocksLineBreaksAndTables) {
  const TextCase cases[] = {
      {"<div id=r><div>a</div><div>b</div></div>", 0, u"a\nb"},
      {"<div id=r><p>a</p><p>b</p></div>", 0, u"a\n\nb"},
      {"<div id=r><p style='margin:0'>a</p><p>b</p></div>", 0, u"a\nb"},
      {"<div id=r>a<br>b<br></div>", 0, u"a\nb\n"},
      {"<div id=r>a<span>b</span><div>c</div>d</div>", 0, u"ab\nc\nd"},
      {"<div id=r><table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"
       "</table></div>",
       0, u"a\tb\nc\td"},
  };
  for (const TextCase& c : cases) {
    ShowTextPage(c.markup);
    EXPECT_EQ(Show(TextOf("r", c.flags)), Show(c.text)) << c.markup;
  }
}

// An image gives nothing, U+FFFC, a comma or its alternative text as the flags ask.
TEST_F(RangeTextWalkerTest, Images) {
  ShowTextPage("<div id=r>a<img alt=pic style='width:5px;height:5px'>b</div>");
  const TextCase cases[] = {
      {"", 0, u"ab"},
      {"", 0x20, u"a\uFFFCb"},
      {"", 0x04, u"a,b"},
      {"", 0x08, u"apicb"},
      {"", 0x28, u"a\uFFFCb"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Show(TextOf("r", c.flags)), Show(c.text)) << c.flags;
  }
}

// Inline blocks and inline tables are no replaced elements: their text is read under every
// flag, and among all visible positions they take a placeholder space; an inline table, being a
// table, also has a space on either side; a form control stays replaced.
TEST_F(RangeTextWalkerTest, InlineBlocksAreReadNotReplaced) {
  const TextCase cases[] = {
      {"<div id=r>a<span style='display:inline-block'>b</span>c</div>", 0, u"abc"},
      {"<div id=r>a<span style='display:inline-block'>b</span>c</div>", 0x04, u"a bc"},
      {"<div id=r>a<span style='display:inline-block'>b</span>c</div>", 0x20, u"abc"},
      {"<div id=r>a<span style='display:inline-table'>b</span>c</div>", 0x04, u"a b c"},
      {"<div id=r>a<span style='display:inline-table'>b</span>c</div>", 0x20, u"a b c"},
      {"<div id=r>a<input>c</div>", 0x20, u"a\uFFFCc"},
  };
  for (const TextCase& c : cases) {
    ShowTextPage(c.markup);
    EXPECT_EQ(Show(TextOf("r", c.flags)), Show(c.text)) << c.markup << " " << c.flags;
  }
}

// The first letter's text comes first, then the rest; a start after the letter skips it, one
// inside the rest starts there.
TEST_F(RangeTextWalkerTest, FirstLetter) {
  ShowTextPage("<style>#r::first-letter { color: red }</style><div id=r>Hello world</div>");
  Node* text = ById("r")->firstChild();
  EXPECT_EQ(Show(Runs(StartOf("r"), EndOf("r"))), "[H][ello world]");
  EXPECT_EQ(Show(Runs(Position::Make(text, 1), EndOf("r"))), "[ello world]");
  EXPECT_EQ(Show(Runs(Position::Make(text, 3), Position::Make(text, 7))), "[lo w]");
  EXPECT_EQ(Show(Runs(Position::Make(text, 0), Position::Make(text, 1))), "[H]");

  RangeTextWalker walker(Position::Make(text, 3), EndOf("r"), RangeTextWalkerFlags());
  ASSERT_FALSE(walker.AtEnd());
  EXPECT_EQ(walker.StartPosition(), Position::Make(text, 3));
  EXPECT_EQ(walker.EndPosition(), Position::Make(text, 11));
}

// Hidden text and text in a zero-height box that clips its overflow give nothing unless
// visibility is ignored; an absolutely positioned box escapes the clip.
TEST_F(RangeTextWalkerTest, HiddenAndClippedContent) {
  const TextCase cases[] = {
      {"<div id=r>a<span style='visibility:hidden'>b</span>c</div>", 0, u"ac"},
      {"<div id=r>a<span style='visibility:hidden'>b</span>c</div>", 0x2000, u"abc"},
      {"<div id=r><div style='height:0;overflow:hidden'>x<span style='position:absolute'>y"
       "</span></div></div>",
       0, u"y"},
      {"<div id=r><div style='height:0;overflow:hidden'>x</div></div>", 0x2000, u"x"},
  };
  for (const TextCase& c : cases) {
    ShowTextPage(c.markup);
    EXPECT_EQ(Show(TextOf("r", c.flags)), Show(c.text)) << c.markup;
  }
}

// Bounds: a collapsed range gives nothing, swapped bounds the same runs as ordered ones, and
// offsets past a node's end (as script may give) stand for its end.
TEST_F(RangeTextWalkerTest, Bounds) {
  ShowTextPage("<div id=r>abc<b>def</b></div>");
  Node* abc = ById("r")->firstChild();
  Node* def = ById("r")->lastChild()->firstChild();
  EXPECT_EQ(Show(Runs(Position::Make(abc, 1), Position::Make(abc, 1))), "");
  EXPECT_EQ(ToU16(PlainTextOfRange(PositionRange::Collapsed(Position::Make(abc, 1)),
                                   RangeTextWalkerFlags())),
            u"");
  EXPECT_EQ(Show(Runs(Position::Make(abc, 1), Position::Make(def, 2))), "[bc][de]");
  EXPECT_EQ(Show(Runs(Position::Make(def, 2), Position::Make(abc, 1))), "[bc][de]");
  EXPECT_EQ(Show(Runs(Position::Make(abc, 99), Position::Make(def, 99))), "[def]");
  EXPECT_EQ(Show(Runs(Position::Make(ById("r"), 99), Position::Make(ById("r"), 99))), "");
  EXPECT_EQ(CountCharactersBetween(Position::Make(abc, 1), Position::Make(def, 2),
                                   RangeTextWalkerFlags()),
            4);
  EXPECT_EQ(ToU16(PlainTextOfRange(PositionRange(), RangeTextWalkerFlags())), u"");
}

// Text reads as text-transform shows it, a word's start found across nodes as line layout
// finds it; 0x0040 reads the characters of the nodes themselves. Offsets stay the nodes'.
TEST_F(RangeTextWalkerTest, TransformedText) {
  const TextCase cases[] = {
      {"<div id=r style='text-transform:uppercase'>ab<span style='text-transform:capitalize'>"
       "cd ef</span></div>",
       0, u"ABcd Ef"},
      {"<div id=r style='text-transform:uppercase'>ab<span style='text-transform:capitalize'>"
       "cd ef</span></div>",
       0x0040, u"abcd ef"},
      {"<div id=r style='text-transform:lowercase'>  Mixed   CASE <b>Two</b></div>", 0,
       u"mixed case two"},
      {"<div id=r style='text-transform:lowercase'>  Mixed   CASE <b>Two</b></div>", 0x0040,
       u"Mixed CASE Two"},
      {"<div id=r style='text-transform:uppercase;white-space:pre'>a  b</div>", 0, u"A  B"},
      {"<div id=r>plain</div>", 0, u"plain"},
  };
  for (const TextCase& c : cases) {
    ShowTextPage(c.markup);
    EXPECT_EQ(Show(TextOf("r", c.flags)), Show(c.text)) << c.markup << " flags " << c.flags;
  }
  // A transform taken away shows the node's characters again.
  ShowTextPage("<div id=r style='text-transform:uppercase'>ab</div>");
  RangeTextWalker walker(Position::Make(ById("r")->firstChild(), 1), EndOf("r"),
                         RangeTextWalkerFlags());
  ASSERT_FALSE(walker.AtEnd());
  EXPECT_EQ(walker.CharacterAt(0), u'B');
  EXPECT_EQ(walker.StartPosition(), Position::Make(ById("r")->firstChild(), 1));
  Run("r.style.textTransform = 'none'");
  Relayout();
  EXPECT_EQ(Show(TextOf("r")), "ab");
}

// A page's innerText reads text as text-transform shows it, as the walker does.
TEST_F(RangeTextWalkerTest, InnerTextReadsTransformedText) {
  ShowTextPage(
      "<div id=r style='text-transform:uppercase'>ab <span style='text-transform:capitalize'>"
      "cd ef</span><span style='text-transform:none'>Gh</span>"
      "<div style='text-transform:lowercase'>LOW  Case</div></div>");
  EXPECT_EQ(Run("JSON.stringify(r.innerText)"), "\"AB Cd EfGh\\nlow case\"");
  EXPECT_EQ(Show(TextOf("r")), "AB Cd EfGh\\nlow case");
}

// The value of an autofilled text field is left out with 0x0200 (0x0800 implies it), in both
// walks; a field that is not autofilled reads as before.
TEST_F(RangeTextWalkerTest, AutofilledFieldsAreSkippedOnRequest) {
  ShowTextPage("<div id=r>ab<input id=i value=xy>cd<textarea id=t>uv</textarea></div>");
  auto flat_text = [&](uint16_t flags) {
    FlatPositionRange range{FlatPosition::Make(ById("r"), 0), FlatPosition::Make(ById("r"), 4)};
    return Show(ToU16(PlainTextOfRange(range, RangeTextWalkerFlags(flags))));
  };
  EXPECT_EQ(flat_text(0), "ab\\nxy\\ncd\\nuv");
  EXPECT_EQ(flat_text(0x0200), "ab\\nxy\\ncd\\nuv");
  static_cast<TextControlElement*>(ById("i"))->SetAutofilled(true);
  Relayout();
  // The DOM-tree walk enters the fields' own trees with 0x0100 (their boxes need 0x2000 too).
  const struct {
    uint16_t flags;
    const char* flat;
    const char* dom;
  } cases[] = {
      {0, "ab\\nxy\\ncd\\nuv", "ab\\nxycd\\nuv"},
      {0x0200, "ab\\ncd\\nuv", "ab\\ncd\\nuv"},
      {0x0800, "ab\\ncd\\nuv", "ab\\ncd\\nuv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(flat_text(c.flags), c.flat);
    EXPECT_EQ(Show(TextOf("r", static_cast<uint16_t>(c.flags | 0x2100))), c.dom);
  }
}

// Shadow trees: the flat-tree walk reads the composed tree; the DOM-tree walk enters an open
// root only when asked.
TEST_F(RangeTextWalkerTest, ShadowTrees) {
  ShowTextPage("<div id=r>a<span id=host>light</span>b</div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = 'x<slot></slot>y'");
  Relayout();
  Element* r = ById("r");
  FlatPosition start = FlatPosition::Make(r, 0);
  FlatPosition end = FlatPosition::Make(r, 3);
  EXPECT_EQ(Show(ToU16(PlainTextOfRange(FlatPositionRange{start, end}, RangeTextWalkerFlags()))),
            "axlightyb");
  // The walk enters the root first and comes back to the host's own children.
  EXPECT_EQ(Show(TextOf("r", 0x0080)), "axylightb");
  EXPECT_EQ(Show(TextOf("r")), "alightb");
}

// Flat-tree offsets in a host count its shadow tree's children, which its own children need not
// match in number.
TEST_F(RangeTextWalkerTest, FlatOffsetsInAHostCountItsShadowChildren) {
  ShowTextPage("<div id=r>a<span id=host></span>b</div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = 'x<b>y</b>z'");
  Relayout();
  FlatPositionRange range{FlatPosition::Make(ById("host"), 0), FlatPosition::Make(ById("host"), 2)};
  EXPECT_EQ(Show(ToU16(PlainTextOfRange(range, RangeTextWalkerFlags()))), "xy");
}

// A line break inside a text field's own shadow tree reads as a newline only with the
// untransformed text (0x0040), and never going backwards; the same break in the page always
// does.
TEST_F(RangeTextWalkerTest, LineBreakInsideAnInputsShadowTree) {
  ShowTextPage("<div id=r>ab<input id=i value=xy>cd</div><div id=p>ef</div>");
  auto backward_runs = [&] {
    std::string out;
    Node* body = frame_->document()->Body();
    for (auto walker = FlatTreeBackwardTextWalker::Construct(FlatPosition::FirstInNode(body),
                                                             FlatPosition::LastInNode(body), 0);
         !walker.AtEnd(); walker.Advance()) {
      out += Show(walker.RunText()) + "/";
    }
    return out;
  };
  const std::string backward_before = backward_runs();
  HtmlElement* editor = static_cast<TextControlElement*>(ById("i"))->InnerEditorElement();
  ASSERT_NE(editor, nullptr);
  BindingErrorState errors;
  // The field's break goes before its value, the page's after "ef".
  editor->InsertBefore(
      frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("br")).get()),
      editor->firstChild(), &errors);
  ById("p")->AppendChild(
      frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("br")).get()),
      &errors);
  Relayout();
  ASSERT_NE(editor->firstChild()->GetLayoutNode(), nullptr);
  auto flat_text = [&](uint16_t flags) {
    FlatPositionRange range{FlatPosition::Make(ById("r"), 0), FlatPosition::Make(ById("p"), 2)};
    return Show(ToU16(PlainTextOfRange(range, RangeTextWalkerFlags(flags))));
  };
  // The field's blocks start a line after "ab", and its editor's block ends one after the value.
  EXPECT_EQ(flat_text(0), "ab\\nxy\\ncd\\nef\\n");
  EXPECT_EQ(flat_text(0x0040), "ab\\n\\nxy\\ncd\\nef\\n");
  EXPECT_EQ(backward_runs(), "\\n/" + backward_before);
}

// With 0x4000 the flat-tree walk ends at the first node of a form control too; a walk that
// starts inside a field's own shadow tree is not inside the control there (the lookup stays in
// the tree scope).
TEST_F(RangeTextWalkerTest, FlatTreeWalkStopsAtFormControls) {
  ShowTextPage("<div id=r>ab<input id=i value=xy>cd</div>");
  FlatPositionRange range{FlatPosition::Make(ById("r"), 0), FlatPosition::Make(ById("r"), 3)};
  EXPECT_EQ(Show(ToU16(PlainTextOfRange(range, RangeTextWalkerFlags(0x4000)))), "ab");
  HtmlElement* editor = static_cast<TextControlElement*>(ById("i"))->InnerEditorElement();
  ASSERT_NE(editor, nullptr);
  FlatPositionRange inside{FlatPosition::Make(editor, 0), FlatPosition::Make(ById("r"), 3)};
  EXPECT_EQ(Show(ToU16(PlainTextOfRange(inside, RangeTextWalkerFlags(0x4000)))), "xy\\ncd");
}

// A walk that met a shadow root counts the features its flags name, once per walk.
TEST_F(RangeTextWalkerTest, ShadowWalkFeatureCounts) {
  ShowTextPage("<div id=r>a<span id=host></span>b</div>");
  Run("host.attachShadow({mode: 'open'}).textContent = 'x'");
  Relayout();
  Document* document = frame_->document();
  const int32_t before = document->FeatureUseCount(861);
  EXPECT_EQ(Show(TextOf("r", 0x0080 | 0x0800)), "axb");
  EXPECT_EQ(document->FeatureUseCount(861), before + 1);
  EXPECT_EQ(Show(TextOf("r", 0x0800)), "ab");
  EXPECT_EQ(document->FeatureUseCount(861), before + 1);
}

// Right-to-left text, whose boxes lie in visual order, reads in the order of its text.
TEST_F(RangeTextWalkerTest, BidiTextInLogicalOrder) {
  ShowTextPage("<div id=r>ab \xD7\x90\xD7\x91 \xD7\x92\xD7\x93 cd</div>");
  EXPECT_EQ(Show(TextOf("r")), Show(u"ab \u05D0\u05D1 \u05D2\u05D3 cd"));
}

// The end of a range at offset 0 of a block after text reads as the newline before it; with
// the form-control stop the walk ends at the first control.
TEST_F(RangeTextWalkerTest, EndAtOffsetZeroAndFormControlStop) {
  ShowTextPage("<div id=r>a<div id=d>b</div><input id=i value=x>c</div>");
  EXPECT_EQ(
      Show(ToU16(PlainTextOfRange(PositionRange::Make(StartOf("r"), Position::Make(ById("d"), 0)),
                                  RangeTextWalkerFlags()))),
      "a\\n");
  EXPECT_EQ(Show(TextOf("r", 0x4000)), "a\\nb\\n");
  // A text control's own text is read only when the walk is asked to enter it.
  EXPECT_EQ(Show(TextOf("r")), "a\\nb\\nc");
  // FIXME: a field's inner boxes are not laid out yet (0x0, and the editor clips), so they read
  // as fully clipped and its text needs 0x2000 as well.
  EXPECT_EQ(Show(TextOf("r", 0x2100)), "a\\nb\\nxc");
}

// A run after an element's third child counts its offsets from that child once copied out.
TEST_F(RangeTextWalkerTest, RunAfterChildCopiedOut) {
  ShowTextPage("<div id=r><b>x</b><b>y</b><img alt=pic></div>");
  RangeTextWalker walker(StartOf("r"), EndOf("r"), RangeTextWalkerFlags(0x08));
  while (!walker.AtEnd() && walker.run().text() != u"pic") walker.Advance();
  ASSERT_FALSE(walker.AtEnd());
  RangeTextRun run = walker.run();
  std::vector<char16_t> units;
  run.AppendToBuffer(&units, 0, 3);
  EXPECT_EQ(std::u16string(units.begin(), units.end()), u"pic");
  EXPECT_EQ(run.position_node(), ById("r"));
  EXPECT_EQ(run.start_offset(), 2);
  EXPECT_EQ(run.end_offset(), 3);
}

// Copying out: a slice past the text gives nothing; an 8-bit text widens unchanged; a copy
// never ends inside a surrogate pair.
TEST_F(RangeTextWalkerTest, CopyingRuns) {
  ShowTextPage("<div id=r>abc</div>");
  const std::u16string text = u"abc";
  RangeTextRun run;
  run.EmitText(ById("r")->firstChild(), &text, 2, 5, 0, RangeTextWalkerFlags());
  StringAccumulator accumulator;
  run.AppendTo(&accumulator);
  EXPECT_EQ(accumulator.length(), 0u);
  EXPECT_EQ(run.CharacterAt(0), u'c');
  EXPECT_EQ(run.CharacterAt(1), 0);
  std::vector<char16_t> units;
  run.AppendToBuffer(&units, 0, 3);
  EXPECT_TRUE(units.empty());

  const uint8_t latin1[] = {'a', 0xE9, 0xFF};
  AppendLatin1AsUtf16(&units, latin1, 3);
  EXPECT_EQ(std::u16string(units.begin(), units.end()), u"a\u00E9\u00FF");

  Run("r.style.whiteSpace = 'pre'; r.firstChild.data = 'a\\u{1F600}b'");
  Relayout();
  RangeTextWalker walker(StartOf("r"), EndOf("r"), RangeTextWalkerFlags());
  ASSERT_FALSE(walker.AtEnd());
  std::vector<char16_t> out;
  EXPECT_EQ(walker.CopyRunTo(&out, 0, 2), 3);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(walker.CopyRunTo(&out, 3, 10), 1);
}

}  // namespace
}  // namespace engine
