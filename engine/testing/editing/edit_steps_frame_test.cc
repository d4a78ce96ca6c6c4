// Simple edit steps in laid-out pages: each node-tree, text, attribute and inline-style step
// applies, undoes and redoes exactly what it did under its editability rules, nodes a step made
// are reused by redo, and document markers follow a split text and come back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/editing/undo/text_edit_steps.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class EditStepsTest : public LaidOutPageTest {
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
  std::string Html(const char* id) {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  Element* NewElement(const char* tag) {
    BindingErrorState errors;
    return frame_->document()->CreateElement(Str(tag), &errors);
  }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  static EditAbortFlag Apply(EditStep* step) {
    EditAbortFlag abort = 0;
    step->DoApply(&abort);
    return abort;
  }
  // The html of `id` after the step's apply, undo and redo.
  std::vector<std::string> Cycle(EditStep* step, const char* id) {
    std::vector<std::string> seen;
    Apply(step);
    seen.push_back(Html(id));
    step->Undo();
    seen.push_back(Html(id));
    step->Redo();
    seen.push_back(Html(id));
    return seen;
  }
  DocumentMarkers& Markers() { return *DocumentMarkers::Of(*frame_->document()); }
  std::string MarkersOf(Node* node) {
    std::string out;
    for (TextMarker* m : Markers().MarkersFor(node, MarkerTypes::kAll)) {
      out += "(" + std::to_string(m->start()) + "," + std::to_string(m->end()) + ")";
    }
    return out;
  }

  using Strings = std::vector<std::string>;
};

constexpr char kTwoRegions[] =
    "<div id=e contenteditable><b id=b>x</b></div><div id=n><i id=i>y</i></div>";

// Inserting before a child checks its parent with mode 1 only; undo takes out an inserted node that
// is editable. Appending checks the parent only in an active document.
TEST_F(EditStepsTest, InsertionsFollowTheirEditabilityRules) {
  struct Case {
    const char* reference;
    EditabilityMode mode;
    const char* region;
    Strings seen;
  } cases[] = {
      {"b", kParentMustBeEditable, "e",
       {"<span></span><b id=\"b\">x</b>", "<b id=\"b\">x</b>", "<span></span><b id=\"b\">x</b>"}},
      // Not editable: inserted untested with mode 0, and then not taken out again.
      {"i", kEditabilityUnchecked, "n",
       {"<span></span><i id=\"i\">y</i>", "<span></span><i id=\"i\">y</i>",
        "<span></span><i id=\"i\">y</i>"}},
      {"i", kParentMustBeEditable, "n",
       {"<i id=\"i\">y</i>", "<i id=\"i\">y</i>", "<i id=\"i\">y</i>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference + std::string(" mode ") + std::to_string(c.mode));
    ShowTextPage(kTwoRegions);
    auto* step = MakeGarbageCollected<InsertBeforeStep>(NewElement("span"), ById(c.reference),
                                                        c.mode);
    EXPECT_EQ(step->document(), frame_->document());
    EXPECT_TRUE(step->IsSimpleStep());
    EXPECT_EQ(Cycle(step, c.region), c.seen);
  }

  ShowTextPage(kTwoRegions);
  Element* built = NewElement("div");
  Element* child = NewElement("u");
  EXPECT_EQ(Apply(MakeGarbageCollected<AppendChildStep>(built, child)), 0);
  EXPECT_EQ(child->parentNode(), built) << "a parent outside the document takes the child";
  Apply(MakeGarbageCollected<AppendChildStep>(ById("n"), NewElement("u")));
  EXPECT_EQ(Html("n"), "<i id=\"i\">y</i>");
  EXPECT_EQ(Cycle(MakeGarbageCollected<AppendChildStep>(ById("e"), NewElement("u")), "e"),
            (Strings{"<b id=\"b\">x</b><u></u>", "<b id=\"b\">x</b>", "<b id=\"b\">x</b><u></u>"}));
}

TEST_F(EditStepsTest, RemovalPutsTheNodeBackWhereItWas) {
  ShowTextPage("<div id=e contenteditable>a<b id=b>x</b></div><div id=n><i id=i>y</i></div>");
  // The last child comes back at the end; redo saves its place afresh.
  auto* step = MakeGarbageCollected<RemoveChildStep>(ById("b"), kParentMustBeEditable);
  EXPECT_EQ(Cycle(step, "e"), (Strings{"a", "a<b id=\"b\">x</b>", "a"}));
  step->Undo();
  EXPECT_EQ(Html("e"), "a<b id=\"b\">x</b>");

  // A parent that is not editable keeps the node with mode 1; mode 0 removes it, and undo does
  // not put it back into that parent.
  Apply(MakeGarbageCollected<RemoveChildStep>(ById("i"), kParentMustBeEditable));
  EXPECT_EQ(Html("n"), "<i id=\"i\">y</i>");
  auto* unchecked = MakeGarbageCollected<RemoveChildStep>(ById("i"), kEditabilityUnchecked);
  EXPECT_EQ(Cycle(unchecked, "n"), (Strings{"", "", ""}));

  // A shadow root has no tree parent: nothing to remove.
  Run("const host = document.getElementById('e'); host.attachShadow({mode: 'open'})");
  Node* root = ById("e")->OpenOrClosedShadowRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Apply(MakeGarbageCollected<RemoveChildStep>(root, kEditabilityUnchecked)), 0);
  EXPECT_EQ(ById("e")->OpenOrClosedShadowRoot(), root);
}

TEST_F(EditStepsTest, RemovingTheDocumentElementStopsTheCommand) {
  ShowTextPage("<p>a</p>");
  Document* document = frame_->document();
  EXPECT_EQ(Apply(MakeGarbageCollected<RemoveChildStep>(document->documentElement(),
                                                        kEditabilityUnchecked)),
            1);
  EXPECT_EQ(document->documentElement(), nullptr);
}

// The first part takes the children before the split child and the id; undo gives both back and
// redo reuses the same first part.
TEST_F(EditStepsTest, SplittingAnElementMovesItsIdToTheFirstPart) {
  ShowTextPage("<div id=e contenteditable><p id=p class=c>ab<i id=i>c</i>de</p></div>");
  auto* step = MakeGarbageCollected<SplitElementStep>(ById("p"), ById("i"));
  Apply(step);
  Element* first = step->first_part();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Html("e"), "<p id=\"p\" class=\"c\">ab</p><p class=\"c\"><i id=\"i\">c</i>de</p>");
  step->Undo();
  EXPECT_EQ(Html("e"), "<p class=\"c\" id=\"p\">ab<i id=\"i\">c</i>de</p>");
  step->Redo();
  EXPECT_EQ(step->first_part(), first);
  EXPECT_EQ(Html("e"), "<p id=\"p\" class=\"c\">ab</p><p class=\"c\"><i id=\"i\">c</i>de</p>");

  // A split child that is no longer the element's child: nothing on apply or redo.
  ShowTextPage("<div id=e contenteditable><p id=p>ab<i id=i>c</i></p><i id=o>d</i></div>");
  auto* stale = MakeGarbageCollected<SplitElementStep>(ById("p"), ById("o"));
  EXPECT_EQ(Cycle(stale, "e"), Strings(3, "<p id=\"p\">ab<i id=\"i\">c</i></p><i id=\"o\">d</i>"));
}

TEST_F(EditStepsTest, MergingNeedsAdjacentEditableElements) {
  ShowTextPage("<div id=e contenteditable><b id=x>ab</b><b id=y>c<i>d</i></b></div>");
  EXPECT_EQ(Cycle(MakeGarbageCollected<MergeElementsStep>(ById("x"), ById("y")),
                  "e"),
            (Strings{"<b id=\"y\">abc<i>d</i></b>", "<b id=\"x\">ab</b><b id=\"y\">c<i>d</i></b>",
                     "<b id=\"y\">abc<i>d</i></b>"}));
  ShowTextPage("<div id=e contenteditable><b id=x>ab</b>-<b id=y>c</b></div>");
  EXPECT_EQ(Cycle(MakeGarbageCollected<MergeElementsStep>(ById("x"), ById("y")), "e"),
            Strings(3, "<b id=\"x\">ab</b>-<b id=\"y\">c</b>"));
}

TEST_F(EditStepsTest, WrappingAndReplacingReuseTheSpanTheyMade) {
  ShowTextPage("<div id=e contenteditable>a<b id=b class=k>x</b></div>");
  auto* wrap = MakeGarbageCollected<WrapChildrenStep>(ById("e"));
  Apply(wrap);
  Element* wrapper = wrap->wrapper();
  EXPECT_EQ(Html("e"), "<span>a<b id=\"b\" class=\"k\">x</b></span>");
  wrap->Undo();
  EXPECT_EQ(Html("e"), "a<b id=\"b\" class=\"k\">x</b>");
  wrap->Redo();
  EXPECT_EQ(wrap->wrapper(), wrapper);
  EXPECT_EQ(Html("e"), "<span>a<b id=\"b\" class=\"k\">x</b></span>");
  wrap->Undo();

  Element* bold = ById("b");
  auto* replace = MakeGarbageCollected<ReplaceWithSpanStep>(bold);
  Apply(replace);
  Element* span = replace->span();
  EXPECT_EQ(Html("e"), "a<span id=\"b\" class=\"k\">x</span>");
  replace->Undo();
  EXPECT_EQ(Html("e"), "a<b id=\"b\" class=\"k\">x</b>");
  EXPECT_EQ(ById("b"), bold);
  replace->Redo();
  EXPECT_EQ(replace->span(), span);
  EXPECT_EQ(Html("e"), "a<span id=\"b\" class=\"k\">x</span>");

  auto* detached = MakeGarbageCollected<ReplaceWithSpanStep>(NewElement("b"));
  Apply(detached);
  EXPECT_EQ(detached->span(), nullptr);
}

// The text steps on "abcd" in an editable paragraph, and on text outside editable content.
TEST_F(EditStepsTest, TextStepsUndoWhatTheyChanged) {
  struct Case {
    const char* name;
    std::function<EditStep*(Text*)> make;
    const char* id;
    Strings seen;
  } cases[] = {
      {"insert", [](Text* t) { return MakeGarbageCollected<InsertTextStep>(t, 1, Str("XY")); },
       "e", {"aXYbcd", "abcd", "aXYbcd"}},
      {"delete", [](Text* t) { return MakeGarbageCollected<DeleteTextStep>(t, 1, 2); }, "e",
       {"ad", "abcd", "ad"}},
      {"delete past the end",
       [](Text* t) { return MakeGarbageCollected<DeleteTextStep>(t, 10, 2); }, "e",
       Strings(3, "abcd")},
      {"delete cut to the end",
       [](Text* t) { return MakeGarbageCollected<DeleteTextStep>(t, 2, 9); }, "e",
       {"ab", "abcd", "ab"}},
      {"replace",
       [](Text* t) { return MakeGarbageCollected<ReplaceTextStep>(t, 1, 2, Str("XYZ")); }, "e",
       {"aXYZd", "abcd", "aXYZd"}},
      {"replace past the end",
       [](Text* t) { return MakeGarbageCollected<ReplaceTextStep>(t, 5, 1, Str("X")); }, "e",
       Strings(3, "abcd")},
      {"insert outside editing",
       [](Text* t) { return MakeGarbageCollected<InsertTextStep>(t, 1, Str("XY")); }, "n",
       Strings(3, "abcd")},
      {"delete outside editing",
       [](Text* t) { return MakeGarbageCollected<DeleteTextStep>(t, 1, 2); }, "n",
       Strings(3, "abcd")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage("<p id=e contenteditable>abcd</p><p id=n>abcd</p>");
    EXPECT_EQ(Cycle(c.make(TextOf(c.id)), c.id), c.seen);
  }

  // Undoing an insertion takes out as many code units as it put in, whatever came in between.
  ShowTextPage("<p id=e contenteditable>abcd</p>");
  auto* insert = MakeGarbageCollected<InsertTextStep>(TextOf("e"), 1, Str("XY"));
  Apply(insert);
  Run("document.getElementById('e').firstChild.data = '12345'");
  insert->Undo();
  EXPECT_EQ(Html("e"), "145");
}

TEST_F(EditStepsTest, MarkersFollowASplitTextAndComeBack) {
  ShowTextPage("<p id=e contenteditable>abcdef</p>");
  Text* text = TextOf("e");
  Markers().AttachMarkerToNode(text, TextMarker(MarkerType::Spelling, 0, 1));
  Markers().AttachMarkerToNode(text, TextMarker(MarkerType::Spelling, 3, 5));
  auto* step = MakeGarbageCollected<SplitTextStep>(text, 2);
  Apply(step);
  Text* prefix = step->prefix_node();
  ASSERT_NE(prefix, nullptr);
  EXPECT_EQ(prefix->nextSibling(), text);
  EXPECT_EQ(Run("document.getElementById('e').firstChild.data"), "ab");
  EXPECT_EQ(MarkersOf(prefix), "(0,1)");
  EXPECT_EQ(MarkersOf(text), "(1,3)");
  step->Undo();
  EXPECT_EQ(prefix->parentNode(), nullptr);
  EXPECT_EQ(Html("e"), "abcdef");
  EXPECT_EQ(MarkersOf(text), "(0,1)(3,5)");
  step->Redo();
  EXPECT_EQ(step->prefix_node(), prefix);
  EXPECT_EQ(MarkersOf(prefix), "(0,1)");
  EXPECT_EQ(MarkersOf(text), "(1,3)");

  // At offset 0 there is nothing to split off: no node, and undo and redo do nothing.
  ShowTextPage("<p id=e contenteditable>abc</p>");
  auto* empty = MakeGarbageCollected<SplitTextStep>(TextOf("e"), 0);
  EXPECT_EQ(Cycle(empty, "e"), Strings(3, "abc"));
  EXPECT_EQ(empty->prefix_node(), nullptr);
}

// The frame editor puts a node into a text by splitting it: the markers of both halves stay with
// their text, and undo joins the halves again with the markers where they were.
TEST_F(EditStepsTest, AnInsertionInsideATextKeepsTheMarkersOfBothHalves) {
  ShowTextPage("<p id=e contenteditable>abcd</p>");
  Text* text = TextOf("e");
  Markers().AttachMarkerToNode(text, TextMarker(MarkerType::Spelling, 0, 1));
  Markers().AttachMarkerToNode(text, TextMarker(MarkerType::Spelling, 2, 4));
  SelectionEndpoints caret;
  caret.SetCollapsed(Position::Make(text, 2));
  SelectionOwner::Of(*frame_)->SetSelection(caret, SelectionOptions::Programmatic, 0, 0);
  FrameEditor* editor = FrameEditor::Of(*frame_);
  // Markup, not a lone text (which would go into the text node itself), so the text is split.
  editor->ReplaceSelectionByFragment(
      CreateFragmentFromMarkup(frame_->document(), Str("<b>XY</b>")), false, false, false,
      kInputTypeInsertFromPaste);
  ASSERT_EQ(Html("e"), "ab<b>XY</b>cd");
  Node* head = ById("e")->firstChild();
  EXPECT_EQ(MarkersOf(head), "(0,1)");
  EXPECT_EQ(MarkersOf(ById("e")->lastChild()), "(0,2)");
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(ById("e")->firstChild(), ById("e")->lastChild()) << "one text node again";
  EXPECT_EQ(MarkersOf(ById("e")->firstChild()), "(0,1)(2,4)");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Html("e"), "ab<b>XY</b>cd");
  EXPECT_EQ(MarkersOf(ById("e")->lastChild()), "(0,2)");
}

// A redo whose insertion of the prefix node fails (a listener of the node's removal from where a
// script put it takes it elsewhere) leaves the text whole and its markers on it.
TEST_F(EditStepsTest, AFailedSplitKeepsTheMarkers) {
  ShowTextPage("<p id=e contenteditable>abcdef</p><p id=o contenteditable></p>"
               "<p id=q contenteditable></p>");
  Text* text = TextOf("e");
  auto* step = MakeGarbageCollected<SplitTextStep>(text, 2);
  Apply(step);
  step->Undo();
  BindingErrorState errors;
  ById("o")->AppendChild(step->prefix_node(), &errors);
  Run("let first = true;"
      "document.getElementById('o').addEventListener('DOMNodeRemoved', (event) => {"
      "  if (!first) return;"
      "  first = false;"
      "  document.getElementById('q').appendChild(event.target);"
      "})");
  Relayout();
  Markers().AttachMarkerToNode(text, TextMarker(MarkerType::Spelling, 0, 1));
  step->Redo();
  EXPECT_NE(step->prefix_node()->nextSibling(), text);
  EXPECT_EQ(Html("e"), "abcdef");
  EXPECT_EQ(MarkersOf(text), "(0,1)");
  EXPECT_EQ(MarkersOf(step->prefix_node()), "");
}

TEST_F(EditStepsTest, AttributeStepsRestoreTheOldValueOrAbsence) {
  // A counted name: each step holds its own reference.
  QualifiedNameRef title = QualifiedNameRef::Adopt(AttributeName("title"));
  struct Case {
    const char* markup;
    const char* value;
    Strings seen;
  } cases[] = {
      {"<b id=b>x</b>", "t", {"<b id=\"b\" title=\"t\">x</b>", "<b id=\"b\">x</b>",
                              "<b id=\"b\" title=\"t\">x</b>"}},
      {"<b id=b title=old>x</b>", nullptr,
       {"<b id=\"b\">x</b>", "<b id=\"b\" title=\"old\">x</b>", "<b id=\"b\">x</b>"}},
      {"<b id=b title=old>x</b>", "new",
       {"<b id=\"b\" title=\"new\">x</b>", "<b id=\"b\" title=\"old\">x</b>",
        "<b id=\"b\" title=\"new\">x</b>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(std::string("<div id=e>") + c.markup + "</div>");
    RefString value = c.value == nullptr ? RefString() : Str(c.value);
    EXPECT_EQ(Cycle(MakeGarbageCollected<SetAttributeStep>(ById("b"), title.get(), value), "e"), c.seen);
  }
}

TEST_F(EditStepsTest, RemovingAnInlineStylePropertyKeepsItsImportance) {
  ShowTextPage("<b id=b style='color: red !important; margin: 1px'>x</b><i id=i>y</i>");
  const std::string read =
      "(s => [s.color, s.getPropertyPriority('color'), s.margin].join())"
      "(document.getElementById('b').style)";
  auto* step = MakeGarbageCollected<RemoveInlineStylePropertyStep>(frame_->document(), ById("b"),
                                                                   kPropertyColor);
  Apply(step);
  EXPECT_EQ(Run(read), ",,1px");
  step->Undo();
  EXPECT_EQ(Run(read), "red,important,1px");
  step->Redo();
  EXPECT_EQ(Run(read), ",,1px");

  // Without inline style the step changes nothing, so its undo leaves alone what is there by
  // then.
  auto* none = MakeGarbageCollected<RemoveInlineStylePropertyStep>(frame_->document(), ById("i"),
                                                                   kPropertyColor);
  Apply(none);
  Run("document.getElementById('i').style.color = 'blue'");
  EXPECT_FALSE(none->acted());
  none->Undo();
  EXPECT_EQ(Run("document.getElementById('i').style.color"), "blue");
}

}  // namespace
}  // namespace engine
