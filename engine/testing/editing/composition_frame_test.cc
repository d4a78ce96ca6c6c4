// Input method composition in laid-out pages (text is 10px squares on 10px lines): composed text
// shown in a contenteditable, the page's composition and beforeinput listeners in order,
// composition marks, commit, finish and cancel, selection offsets in the editable root, and key
// events that know a composition runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/testing/text_input_page_fixture.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

class CompositionTest : public TextInputPageTest {
 protected:
  // Shows an editable element `e` holding `text` with the page's composition, beforeinput and
  // textInput listeners writing to `log`, focuses it and puts the caret at `caret`.
  void ShowEditable(const std::string& text, int32_t caret) {
    ShowTextPage("<div id=e contenteditable>" + text + "</div><p id=n>plain</p>");
    Run("var log = [];"
        "for (const t of ['compositionstart', 'compositionupdate', 'compositionend'])"
        "  e.addEventListener(t, ev => log.push(ev.type + ':' + ev.data));"
        "e.addEventListener('beforeinput', ev => log.push('beforeinput:' + ev.inputType + ',' +"
        "  ev.cancelable + ',' + ev.isComposing + ',' + ev.data));"
        "e.addEventListener('textInput', ev => log.push('textInput:' + ev.data));"
        "e.focus();");
    SetCaret(ById("e")->firstChild(), caret);
  }
  void SetCaret(Node* node, int32_t offset) {
    SelectionEndpoints endpoints;
    endpoints.SetCollapsed(Position::Make(node, offset));
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  std::string Log() { return Run("(() => { const l = log.join('|'); log = []; return l; })()"); }
  static std::string Offsets(const TextOffsetRange& r) {
    if (r.IsNotFound()) return "not found";
    return std::to_string(r.start) + "," + std::to_string(r.end);
  }
  // The document's composition markers, "start-end colour thick" each, in node order.
  std::vector<std::string> Marks() {
    std::vector<std::string> out;
    for (TextMarker* marker : DocumentMarkers::Of(*frame_->document())->AllMarkers()) {
      if (marker->type() != MarkerType::Composition) continue;
      char colour[16];
      snprintf(colour, sizeof colour, "%08X", marker->composition_style().underline_colour);
      out.push_back(std::to_string(marker->start()) + "-" + std::to_string(marker->end()) + " " +
                    colour + (marker->composition_style().thick ? " thick" : " thin"));
    }
    return out;
  }
  std::string Selection() { return Offsets(Input().SelectionOffsetsInRoot()); }
  static std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
  }
};

// The first update starts the composition (compositionstart with the selected text), then a
// non-cancelable, composing beforeinput and compositionupdate; the text shows in the page, with one
// black thin mark; the next update sends no start; the commit replaces the composed text, ends
// with compositionend and puts the caret after it.
TEST_F(CompositionTest, ComposeUpdateAndCommitInAContentEditable) {
  ShowEditable("abcd", 2);
  PaintView();
  const uint32_t past_text = Pixel(45, 5);  // after "abcd"
  Input().SetComposition(u"x", {}, 1, 1);
  EXPECT_EQ(Log(),
            "compositionstart:|beforeinput:insertCompositionText,false,true,x|compositionupdate:x");
  EXPECT_EQ(Run("e.textContent"), "abxcd");
  EXPECT_TRUE(Input().HasComposition());
  EXPECT_EQ(Narrow(Input().ComposingText()), "x");
  EXPECT_EQ(Marks(), std::vector<std::string>{"2-3 FF000000 thin"});
  EXPECT_EQ(Selection(), "3,3");
  // The composed text is shown: the fifth square is drawn now.
  PaintView();
  EXPECT_NE(Pixel(45, 5), past_text);
  EXPECT_EQ(Pixel(45, 5), Pixel(25, 5));

  Input().SetComposition(u"xy", {{0, 1, 0xFF0000FFu, 1, 0}, {1, 2, 0xFF00FF00u, 0, 0}}, 0, 2);
  EXPECT_EQ(Log(), "beforeinput:insertCompositionText,false,true,xy|compositionupdate:xy");
  EXPECT_EQ(Run("e.textContent"), "abxycd");
  EXPECT_EQ(Selection(), "2,4");
  EXPECT_EQ(Marks(), (std::vector<std::string>{"2-3 FF0000FF thick", "3-4 FF00FF00 thin"}));

  EXPECT_TRUE(Input().CommitText(u"XYZ", {}, 0));
  EXPECT_EQ(Log(),
            "beforeinput:insertCompositionText,false,true,XYZ|compositionupdate:XYZ|"
            "compositionend:XYZ");
  EXPECT_EQ(Run("e.textContent"), "abXYZcd");
  EXPECT_FALSE(Input().HasComposition());
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(Selection(), "5,5");
}

// A commit with a caret moved back lands before the committed text; finishing keeps the text and
// puts the caret after it (behaviour 0) or keeps the selection's offsets (behaviour 1).
TEST_F(CompositionTest, CommitWithCaretBackAndFinish) {
  ShowEditable("ab", 2);
  Input().SetComposition(u"xy", {}, 2, 2);
  EXPECT_TRUE(Input().CommitText(u"XYZ", {}, -3));
  EXPECT_EQ(Run("e.textContent"), "abXYZ");
  EXPECT_EQ(Selection(), "2,2");

  Input().SetComposition(u"pq", {}, 0, 0);
  EXPECT_EQ(Selection(), "2,2");
  Log();
  EXPECT_TRUE(Input().FinishComposingText(0));
  EXPECT_EQ(Log(), "compositionend:pq");
  EXPECT_EQ(Run("e.textContent"), "abpqXYZ");
  EXPECT_EQ(Selection(), "4,4");

  Input().SetComposition(u"r", {}, 0, 0);
  EXPECT_EQ(Selection(), "4,4");
  EXPECT_TRUE(Input().FinishComposingText(1));
  EXPECT_EQ(Run("e.textContent"), "abpqrXYZ");
  EXPECT_EQ(Selection(), "4,4");
  EXPECT_FALSE(Input().HasComposition());
  EXPECT_FALSE(Input().FinishComposingText(0));
}

// Cancelling removes the composed text, clears its marks and ends with empty data.
TEST_F(CompositionTest, CancelRemovesTheComposedText) {
  ShowEditable("ab", 1);
  Input().SetComposition(u"xyz", {}, 3, 3);
  EXPECT_EQ(Run("e.textContent"), "axyzb");
  EXPECT_EQ(Marks().size(), 1u);
  Log();
  Input().CancelComposition();
  EXPECT_EQ(Run("e.textContent"), "ab");
  EXPECT_TRUE(Marks().empty());
  EXPECT_FALSE(Input().HasComposition());
  EXPECT_EQ(Log(),
            "beforeinput:insertCompositionText,false,true,|compositionupdate:|"
            "textInput:|compositionend:");
  // Nothing to cancel any more: no events.
  Input().CancelComposition();
  EXPECT_EQ(Log(), "");
}

// Empty text without a composition deletes the selection and sends no composition event; with a
// composition it ends it with empty data.
TEST_F(CompositionTest, EmptyTextDeletesOrEnds) {
  ShowEditable("abcd", 1);
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(ById("e")->firstChild(), 1);
  endpoints.extent = Position::Make(ById("e")->firstChild(), 3);
  SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  Input().SetComposition(u"", {}, 0, 0);
  EXPECT_EQ(Run("e.textContent"), "ad");
  EXPECT_EQ(Log(), "");

  Input().SetComposition(u"k", {}, 1, 1);
  EXPECT_EQ(Run("e.textContent"), "akd");
  Log();
  Input().SetComposition(u"", {}, 0, 0);
  EXPECT_EQ(Run("e.textContent"), "ad");
  EXPECT_FALSE(Input().HasComposition());
  EXPECT_EQ(Log(),
            "beforeinput:insertCompositionText,false,true,|compositionupdate:|"
            "compositionend:");
}

// A composition started over a selection replaces it, and compositionstart carries its text.
TEST_F(CompositionTest, ComposeOverASelection) {
  ShowEditable("abcd", 0);
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(ById("e")->firstChild(), 1);
  endpoints.extent = Position::Make(ById("e")->firstChild(), 3);
  SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  Input().SetComposition(u"x", {}, 1, 1);
  EXPECT_EQ(Log(),
            "compositionstart:bc|beforeinput:insertCompositionText,false,true,x|"
            "compositionupdate:x");
  EXPECT_EQ(Run("e.textContent"), "axd");
  EXPECT_EQ(Selection(), "2,2");
}

// Text committed without a composition goes through the text-input event path after a
// beforeinput that a handler cannot cancel (the textInput event's default action sends no second
// one); a composition's beforeinput cannot be cancelled either.
TEST_F(CompositionTest, CommitWithoutCompositionSendsTextInput) {
  ShowEditable("ab", 2);
  Run("e.addEventListener('beforeinput', ev => ev.preventDefault());");
  EXPECT_TRUE(Input().CommitText(u"q", {}, 0));
  EXPECT_EQ(Log(), "beforeinput:insertText,false,false,q|textInput:q");
  EXPECT_EQ(Run("e.textContent"), "abq");
  EXPECT_EQ(Selection(), "3,3");
  // Nor can it stop a composition's text.
  Input().SetComposition(u"z", {}, 1, 1);
  EXPECT_EQ(Run("e.textContent"), "abqz");
  EXPECT_TRUE(Input().HasComposition());
}

// Committed text is the frame editor's typing: undo takes it out again, as typed text would be.
// A page that cancels the textInput event of a commit without a composition keeps its text.
TEST_F(CompositionTest, ComposedTextIsUndoneAsTyping) {
  ShowEditable("ab", 1);
  Input().SetComposition(u"xy", {}, 2, 2);
  EXPECT_TRUE(Input().CommitText(u"XYZ", {}, 0));
  EXPECT_EQ(Run("e.textContent"), "aXYZb");
  FrameEditor* editor = FrameEditor::Of(*frame_);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->CanUndo());
  EXPECT_TRUE(editor->Undo());
  EXPECT_EQ(Run("e.textContent"), "ab");
  EXPECT_TRUE(editor->Redo());
  EXPECT_EQ(Run("e.textContent"), "aXYZb");

  Run("e.addEventListener('textInput', ev => ev.preventDefault());");
  Log();
  EXPECT_TRUE(Input().CommitText(u"q", {}, 0));
  EXPECT_EQ(Log(), "beforeinput:insertText,false,false,q|textInput:q");
  EXPECT_EQ(Run("e.textContent"), "aXYZb");
}

// Adopting existing text makes a composition without events; it stops being one when its text
// node leaves the document, though nothing cleared it.
TEST_F(CompositionTest, ExistingTextAndRemovedComposition) {
  ShowEditable("hello", 0);
  Input().MarkExistingTextAsComposition({{0, 3, 0xFF000000u, 0, 0}}, 1, 4);
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(Input().HasComposition());
  EXPECT_EQ(Narrow(Input().ComposingText()), "ell");
  EXPECT_EQ(Marks().size(), 1u);
  Run("e.firstChild.remove()");
  EXPECT_FALSE(Input().HasComposition());
  EXPECT_EQ(Narrow(Input().ComposingText()), "");
}

// Requested selection offsets are clamped into the root's text, allowing for the composition about
// to be replaced; outside editable content the caret does not move.
TEST_F(CompositionTest, SelectionOffsetsAndCaretMoves) {
  ShowEditable("abcdefgh", 0);
  EXPECT_EQ(Offsets(Input().CreateRangeForSelection(-5, -9, 0)), "0,0");
  EXPECT_EQ(Offsets(Input().CreateRangeForSelection(5, 2, 0)), "5,5");
  EXPECT_EQ(Offsets(Input().CreateRangeForSelection(3, 99, 0)), "3,8");
  Input().SetComposition(u"xyz", {}, 3, 3);                               // "xyzabcdefgh"
  EXPECT_EQ(Offsets(Input().CreateRangeForSelection(0, 99, 2)), "0,10");  // 11 - 3 + 2
  Input().FinishComposingText(0);
  EXPECT_TRUE(Input().MoveCaret(6));
  EXPECT_EQ(Selection(), "6,6");
  EXPECT_TRUE(Input().SetSelectionOffsets(TextOffsetRange::Make(1, 4), 0));
  EXPECT_EQ(Selection(), "1,4");
  EXPECT_FALSE(Input().SetSelectionOffsets(TextOffsetRange::NotFound(), 0));

  SetCaret(ById("n")->firstChild(), 2);
  EXPECT_FALSE(Input().MoveCaret(1));
  EXPECT_EQ(Offsets(Input().CreateRangeForSelection(0, 0, 0)), "not found");
}

// Composition events reach scripts as CompositionEvent with their data; scripts make them only
// through createEvent.
TEST_F(CompositionTest, CompositionEventInterface) {
  ShowEditable("ab", 2);
  Run("var seen = []; e.addEventListener('compositionupdate', ev => seen.push("
      "ev instanceof CompositionEvent, ev instanceof UIEvent, ev.isTrusted, ev.bubbles, "
      "ev.data));");
  Input().SetComposition(u"k", {}, 1, 1);
  EXPECT_EQ(Run("seen.join()"), "true,true,true,true,k");
  EXPECT_EQ(Run("const c = document.createEvent('CompositionEvent');"
                "[c instanceof CompositionEvent, c.data === ''].join()"),
            "true,true");
  EXPECT_EQ(Run("try { new CompositionEvent('x'); 'made' } catch (e) { e.name }"), "TypeError");
}

// Key events read the composition: isComposing while one runs, not before or after.
TEST_F(CompositionTest, KeyEventsKnowTheComposition) {
  ShowEditable("ab", 2);
  Run("var keys = []; e.addEventListener('keydown', ev => keys.push(ev.isComposing));");
  HostKeyEvent key = runtime_base::MakeKeyEventRecord();
  key.header.kind = runtime_base::kInputRawKeyDown;
  runtime_base::FillKeyFromName("a", &key);
  frame_->event_handler().KeyEvent(key);
  Input().SetComposition(u"x", {}, 1, 1);
  frame_->event_handler().KeyEvent(key);
  Input().CommitText(u"x", {}, 0);
  frame_->event_handler().KeyEvent(key);
  EXPECT_EQ(Run("keys.join()"), "false,true,false");
}

}  // namespace
}  // namespace engine
