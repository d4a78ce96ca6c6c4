// White space, line breaks and the elements editing makes, over laid-out pages (text is 10px
// squares on 10px lines): rebalanced spaces that keep their width in a running page, the
// collapsible spaces next to caret places, line breaks at positions, where a selection's style
// query starts, tab spans and paragraph elements, and caret places as character indices.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/default_paragraph.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/character_indices.h"
#include "engine/editing/edits/editing_elements.h"
#include "engine/editing/edits/editing_whitespace.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/internal/script_text.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/html/html_names.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::u16string Units(const RefString& text) { return internal::WideTextOf(text); }

RefString Text16(const std::u16string& units) {
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

class EditingWhitespaceTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  static std::string At(const Position& p) {
    if (p.IsNull()) return "null";
    std::string text = NodeName(p.AnchorNode()) + "@" + std::to_string(p.StoredOffset());
    if (p.Kind() != AnchorKind::Offset) text += "/" + std::to_string(static_cast<int>(p.Kind()));
    return text;
  }
};

// Runs of editing white space alternate plain and no-break spaces, with no-break spaces at the
// edges of a paragraph; other characters pass unchanged and the length stays.
TEST(RebalanceWhitespaceTest, AlternatesSpacesAndKeepsParagraphEdges) {
  const char16_t nb = 0x00A0;
  struct Case {
    std::u16string text;
    bool starts;
    bool ends;
    std::u16string rebalanced;
  } cases[] = {
      {u"   ", true, true, {nb, u' ', nb}},
      {u"a  b", false, false, {u'a', u' ', nb, u'b'}},
      {u"   ", false, false, {u' ', nb, u' '}},
      {u" a ", true, false, {nb, u'a', u' '}},
      {u" a ", false, true, {u' ', u'a', nb}},
      // Tabs, line feeds and no-break spaces are rebalanced as spaces are.
      {{u'\t', u'\n', nb, u'x'}, false, false, {u' ', nb, u' ', u'x'}},
      {u"\u20ac  \u20ac", false, false, {0x20AC, u' ', nb, 0x20AC}},
      {u"", true, true, u""},
  };
  for (const Case& c : cases) {
    RefString rebalanced = RebalanceWhitespace(Text16(c.text), c.starts, c.ends);
    EXPECT_EQ(Units(rebalanced), c.rebalanced);
    EXPECT_EQ(rebalanced.Length(), c.text.size());
  }
  // A text of Latin-1 characters comes out 8-bit, even from 16-bit storage.
  EXPECT_TRUE(RebalanceWhitespace(Text16(u"a   b"), false, false).Is8Bit());
}

TEST(IsSpaceOrNewlineTest, AsciiSpacesAndTheWhiteSpaceBidiClass) {
  for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', char16_t{0x2003}, char16_t{0x3000}}) {
    EXPECT_TRUE(IsSpaceOrNewline(c)) << static_cast<int>(c);
  }
  for (char16_t c : {u'a', char16_t{0x1F}, char16_t{0x7F}, char16_t{0x00A0}, char16_t{0x200B}}) {
    EXPECT_FALSE(IsSpaceOrNewline(c)) << static_cast<int>(c);
  }
}

// In a running page the rebalanced text keeps every space: "a", three spaces and "b" take five
// squares where the typed text collapses to three.
TEST_F(EditingWhitespaceTest, RebalancedSpacesKeepTheirWidthInAPage) {
  ShowTextPage("<div><span id=typed>x</span></div><div><span id=kept>x</span></div>");
  static_cast<CharacterData*>(TextOf("typed"))->SetData(Text16(u"a   b"));
  static_cast<CharacterData*>(TextOf("kept"))
      ->SetData(RebalanceWhitespace(Text16(u"a   b"), false, false));
  Relayout();
  EXPECT_EQ(Rect("typed"), "0,0 30x10");
  EXPECT_EQ(Rect("kept"), "0,10 50x10");
  // At the paragraph's edges too: leading and trailing spaces stay.
  static_cast<CharacterData*>(TextOf("kept"))
      ->SetData(RebalanceWhitespace(Text16(u"  ab  "), true, true));
  Relayout();
  EXPECT_EQ(Rect("kept"), "0,10 60x10");
}

TEST_F(EditingWhitespaceTest, CollapsibleSpacesBeforeAndAfterCaretPlaces) {
  ShowTextPage(
      "<div contenteditable><p id=a>ab cd</p><p id=b>x<br id=br>y</p>"
      "<p id=c>e</p><p id=d> f</p><p id=pre style='white-space:pre'>g h</p>"
      "<p id=end>ij </p></div>");
  Node* a = TextOf("a");
  Node* pre = TextOf("pre");
  struct Case {
    Position position;
    int32_t option;
    const char* first;
  } cases[] = {
      {Position::Make(a, 3), kCollapsibleWhitespaceOnly, "\"ab cd\" in a@2"},
      {Position::Make(a, 2), kCollapsibleWhitespaceOnly, "null"},
      // Right after a line break element: null.
      {Position::Make(ById("br")->nextSibling(), 0), kCollapsibleWhitespaceOnly, "null"},
      // Across a block edge: the space before "f" is in another block than "e".
      {Position::Make(TextOf("d"), 0), kAnyWhitespace, "null"},
      // Text whose style keeps its spaces counts only with the any-white-space option.
      {Position::Make(pre, 2), kCollapsibleWhitespaceOnly, "null"},
      {Position::Make(pre, 2), kAnyWhitespace, "\"g h\" in pre@1"},
      {Position(), kAnyWhitespace, "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(At(FirstCollapsibleSpacePosition(c.position, Affinity::kDownstream, c.option)),
              c.first)
        << At(c.position);
  }
  EXPECT_EQ(At(LastCollapsibleSpacePosition(Position::Make(a, 2), kCollapsibleWhitespaceOnly)),
            "\"ab cd\" in a@2");
  EXPECT_EQ(At(LastCollapsibleSpacePosition(Position::Make(a, 1), kCollapsibleWhitespaceOnly)),
            "null");
  EXPECT_EQ(At(LastCollapsibleSpacePosition(Position::Make(pre, 1), kAnyWhitespace)),
            "\"g h\" in pre@1");
  // At the end of a paragraph nothing follows inside it, though the text holds a space.
  EXPECT_EQ(At(LastCollapsibleSpacePosition(Position::Make(TextOf("end"), 2), kAnyWhitespace)),
            "null");
  EXPECT_EQ(At(LastCollapsibleSpacePosition(Position(), kAnyWhitespace)), "null");
}

TEST_F(EditingWhitespaceTest, LineBreaksAtPositions) {
  ShowTextPage(
      "<p id=b>x<br id=br>y</p><p id=pre style='white-space:pre-line'>a\nb</p>"
      "<p id=normal>c\nd</p>");
  Element* br = ById("br");
  EXPECT_TRUE(HasLineBreakAtPosition(Position(br, AnchorKind::Before)));
  EXPECT_TRUE(HasLineBreakAtPosition(Position::Make(br, 0)));
  EXPECT_FALSE(HasLineBreakAtPosition(Position(br, AnchorKind::After)));
  EXPECT_TRUE(HasLineBreakAtPosition(Position::Make(TextOf("pre"), 1)));
  EXPECT_FALSE(HasLineBreakAtPosition(Position::Make(TextOf("pre"), 0)));
  // A line feed that the style collapses is no line break.
  EXPECT_FALSE(HasLineBreakAtPosition(Position::Make(TextOf("normal"), 1)));
  EXPECT_FALSE(HasLineBreakAtPosition(Position()));
  // The display form looks at the forward equivalent: the end of "x" shows the caret where the
  // break starts.
  EXPECT_TRUE(HasLineBreakAtDisplayPosition(
      MakeDisplayPosition({Position::Make(TextOf("b"), 1), Affinity::kDownstream})));
}

TEST_F(EditingWhitespaceTest, StyleQueriesStartPastAParagraphBreak) {
  ShowTextPage("<div contenteditable><p id=a>ab</p><p id=b>cd</p></div>");
  EXPECT_EQ(At(SelectionStartForStyleQuery(Position::Make(TextOf("a"), 2))), "\"cd\" in b@0");
  EXPECT_EQ(At(SelectionStartForStyleQuery(Position::Make(TextOf("a"), 1))), "\"ab\" in a@1");
  EXPECT_EQ(At(SelectionStartForStyleQuery(Position())), "null");
}

// A tab span is a span whose style keeps white space around a text node editing made: one tab,
// node flags 0x4C1002. In a page the tab is kept, not collapsed to a space.
TEST_F(EditingWhitespaceTest, TabSpansHoldATabThatKeepsItsWidth) {
  ShowTextPage("<p id=p>a</p>");
  Document& document = *frame_->document();
  Element* span = MakeTabSpan(document, nullptr);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(Utf8Text(span->localName().string()), "span");
  Node* tab = span->firstChild();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->IsTextNode());
  EXPECT_EQ(Units(static_cast<CharacterData*>(tab)->data()), u"\t");
  EXPECT_EQ(tab->node_flags(), 0x4C1002u);
  EXPECT_TRUE(tab->HasFlag(kNodeCreatedByEditing));
  EXPECT_EQ(tab->nextSibling(), nullptr);

  EXPECT_TRUE(span->HasAttribute(GetDomNames().style_attr));

  // A given text node goes into the span as it is, and the span keeps the white space it holds:
  // two tabs stay two characters wide in a page, where a plain span collapses them into one.
  ShowTextPage("<p id=p>a<span id=plain>\t\t</span>b</p>");
  Document& shown = *frame_->document();
  Text* tabs = Text::Create(&shown, InternedString("\t\t").string());
  Element* kept = MakeTabSpan(shown, tabs);
  EXPECT_EQ(kept->firstChild(), tabs);
  EXPECT_FALSE(tabs->HasFlag(kNodeCreatedByEditing));
  kept->SetAttribute(GetDomNames().id_attr, InternedString("kept").string());
  NonThrowingErrorState errors;
  ById("p")->InsertBefore(kept, ById("plain"), &errors);
  Relayout();
  EXPECT_EQ(Rect("kept"), "10,10 20x10");
  EXPECT_EQ(Rect("plain"), "30,10 10x10");
}

TEST_F(EditingWhitespaceTest, ParagraphElementsBySeparator) {
  ShowTextPage("<p>a</p>");
  Document& document = *frame_->document();
  Element* division = MakeParagraphSeparatorElement(document, kDivisionParagraphSeparator);
  ASSERT_NE(division, nullptr);
  EXPECT_EQ(Utf8Text(division->localName().string()), "div");
  Element* paragraph = MakeParagraphSeparatorElement(document, kParagraphElementSeparator);
  ASSERT_NE(paragraph, nullptr);
  EXPECT_EQ(Utf8Text(paragraph->localName().string()), "p");
  EXPECT_EQ(MakeParagraphSeparatorElement(document, 2), nullptr);
  // The frame editor's separator decides: a division at first, then what it is set to; an
  // unknown separator makes nothing.
  FrameEditor* editor = FrameEditor::Of(*frame_);
  ASSERT_NE(editor, nullptr);
  Element* made = MakeDefaultParagraph(document);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Utf8Text(made->localName().string()), "div");
  EXPECT_EQ(made->parentNode(), nullptr);
  editor->set_default_paragraph_separator(kParagraphElementSeparator);
  made = MakeDefaultParagraph(document);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Utf8Text(made->localName().string()), "p");
  editor->set_default_paragraph_separator(7);
  EXPECT_EQ(MakeDefaultParagraph(document), nullptr);
}

// The index of a caret place is the length of the scope's text before it, replaced elements
// counting one; it is the same walk whatever node the place is anchored in.
TEST_F(EditingWhitespaceTest, CaretPlacesAsCharacterIndices) {
  ShowTextPage(
      "<div id=e contenteditable>ab<b id=b>cd</b><img id=i style='width:10px;height:10px'>"
      "ef<p id=p>gh</p></div>");
  Node* scope = nullptr;
  auto index_of = [&](const Position& p) {
    return IndexForDisplayPosition(MakeDisplayPosition({p, Affinity::kDownstream}), &scope);
  };
  EXPECT_EQ(index_of(Position::Make(TextOf("e"), 1)), 1);
  EXPECT_EQ(scope, frame_->document()->documentElement());
  EXPECT_EQ(index_of(Position::Make(TextOf("b"), 1)), 3);
  EXPECT_EQ(index_of(Position(ById("i"), AnchorKind::After)), 5);
  EXPECT_EQ(index_of(Position::Make(TextOf("p"), 1)), 9);
  Node* untouched = ById("e");
  EXPECT_EQ(IndexForDisplayPosition(DisplayPosition(), &untouched), 0);
  EXPECT_EQ(untouched, ById("e"));
  EXPECT_TRUE(DisplayPositionForIndex(3, nullptr).IsNull());

  // The two are inverse at the visible character boundaries inside the editable element.
  Node* e = ById("e");
  const Position places[] = {
      Position::Make(TextOf("e"), 0), Position::Make(TextOf("e"), 1),
      Position::Make(TextOf("b"), 1), Position::Make(ById("i")->nextSibling(), 1),
      Position::Make(TextOf("p"), 1), Position::Make(TextOf("p"), 2),
  };
  for (const Position& place : places) {
    const DisplayPosition caret = MakeDisplayPosition({place, Affinity::kDownstream});
    Node* found_scope = nullptr;
    const int32_t index = IndexForDisplayPosition(caret, &found_scope);
    EXPECT_EQ(DisplayPositionForIndex(index, found_scope), caret) << At(place) << " " << index;
    EXPECT_TRUE(e->Contains(DisplayPositionForIndex(index, found_scope).position().AnchorNode()));
  }
}

// Inside a shadow tree the scope is the shadow root, so indices count from its start.
TEST_F(EditingWhitespaceTest, CharacterIndicesInAShadowTreeCountFromItsRoot) {
  ShowTextPage("<p>before</p><div id=host></div>");
  Run("var root = host.attachShadow({mode: 'open'});"
      "root.innerHTML = '<div id=inner contenteditable>xyz</div>';");
  Relayout();
  Element* inner = static_cast<Element*>(ById("host")->OpenOrClosedShadowRoot()->firstChild());
  ASSERT_NE(inner, nullptr);
  Node* scope = nullptr;
  const DisplayPosition caret =
      MakeDisplayPosition({Position::Make(inner->firstChild(), 2), Affinity::kDownstream});
  EXPECT_EQ(IndexForDisplayPosition(caret, &scope), 2);
  EXPECT_EQ(scope, ById("host")->OpenOrClosedShadowRoot());
  EXPECT_EQ(DisplayPositionForIndex(2, scope), caret);
}

}  // namespace
}  // namespace engine
