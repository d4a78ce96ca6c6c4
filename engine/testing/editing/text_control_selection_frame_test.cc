// A text field's selection is the frame's selection, over laid-out pages (text is 10px squares on
// 10px lines): select() and setSelectionRange put it inside the field's inner editor,
// selectionStart/End read it back from the frame, the frame's selected text is the selected part
// of the value, and copying from the field writes plain text only.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class TextControlSelectionTest : public LaidOutPageTest {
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
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  Node* ValueText(const char* id) {
    HtmlElement* editor = static_cast<TextControlElement*>(ById(id))->InnerEditorElement();
    return editor != nullptr ? editor->firstChild() : nullptr;
  }
  // The frame's shown selection as "start end", each end "node@offset".
  std::string Shown() {
    const DisplaySelection& shown = Owner().DisplaySelectionAfterUpdate();
    if (shown.IsNone()) return "none";
    auto at = [](const Position& p) {
      return NodeName(p.AnchorNode()) + "@" + std::to_string(p.StoredOffset());
    };
    return at(shown.start()) + " " + at(shown.end());
  }
  std::string Focused() { return NodeName(frame_->document()->focused_element()); }
};

// select() focuses the field and selects its whole value in the frame; setSelectionRange on the
// focused field moves the frame's selection, backwards too, and the field reads it back.
TEST_F(TextControlSelectionTest, ScriptSelectionsAreTheFramesSelection) {
  ShowTextPage("<p id=p>before</p><input id=f value=hello>");
  ASSERT_NE(ValueText("f"), nullptr);
  EXPECT_EQ(Shown(), "none");
  Run("f.select()");
  EXPECT_EQ(Focused(), "f");
  EXPECT_EQ(Shown(), "\"hello\" in inner-editor@0 \"hello\" in inner-editor@5");
  EXPECT_EQ(Run("[f.selectionStart, f.selectionEnd].join()"), "0,5");

  Run("f.setSelectionRange(1, 3)");
  EXPECT_EQ(Shown(), "\"hello\" in inner-editor@1 \"hello\" in inner-editor@3");
  EXPECT_EQ(Run("[f.selectionStart, f.selectionEnd, f.selectionDirection].join()"), "1,3,none");
  Run("f.setSelectionRange(2, 4, 'backward')");
  EXPECT_EQ(Owner().endpoints().base, Position::Make(ValueText("f"), 4));
  EXPECT_EQ(Run("[f.selectionStart, f.selectionEnd, f.selectionDirection].join()"),
            "2,4,backward");
  // The selection stays with the field: it keeps its focus.
  EXPECT_EQ(Focused(), "f");
}

// Focusing the field from script puts the frame's selection at the field's last range; a
// selection the frame makes inside the field (as the user's would) is what the field reports,
// and the field keeps the focus; outside a focused field the field's own range stands.
TEST_F(TextControlSelectionTest, TheFieldReadsTheFramesSelection) {
  ShowTextPage("<p id=p>before</p><input id=f value=hello>");
  EXPECT_EQ(Run("f.value = 'abcdef'; f.focus(); [f.selectionStart, f.selectionEnd].join()"),
            "6,6");
  EXPECT_EQ(Shown(), "\"abcdef\" in inner-editor@6 \"abcdef\" in inner-editor@6");
  Node* text = ValueText("f");
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(text, 1);
  endpoints.extent = Position::Make(text, 4);
  Owner().SetSelection(endpoints, SelectionOptions::User, 0, kCharacterGranularity);
  EXPECT_EQ(Focused(), "f");
  EXPECT_EQ(Run("[f.selectionStart, f.selectionEnd].join()"), "1,4");

  // Blurred, the field remembers the range it last had.
  Run("f.blur()");
  endpoints.base = endpoints.extent = Position::Make(ById("p")->firstChild(), 2);
  Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, kCharacterGranularity);
  EXPECT_EQ(Run("[f.selectionStart, f.selectionEnd].join()"), "1,4");
}

// The frame's selected text is the selected part of the value; a password field's shows its
// bullets. Copying from a field writes its text only, no markup.
TEST_F(TextControlSelectionTest, SelectedTextAndCopyFromAField) {
  ShowTextPage("<input id=f value='a <b>c</b>'><input id=w type=password value=secret>");
  Run("f.focus(); f.setSelectionRange(1, 7)");
  EXPECT_EQ(RefStringToUtf8(Owner().SelectedText(RangeTextWalkerFlags())), " <b>c<");
  DataTransfer* copied = DataTransfer::CreateWritable();
  copied->WriteSelection(Owner());
  EXPECT_EQ(copied->GetData(u"text/plain"), u" <b>c<");
  EXPECT_EQ(copied->GetData(u"text/html"), u"");

  Run("w.focus(); w.setSelectionRange(0, 3)");
  EXPECT_EQ(RefStringToUtf8(Owner().SelectedText(RangeTextWalkerFlags())), "•••");
}

}  // namespace
}  // namespace engine
