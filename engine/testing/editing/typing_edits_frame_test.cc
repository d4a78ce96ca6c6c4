// The typing insertion, line-break insertion and paragraph split edits in laid-out pages: what
// each leaves in the tree and where it leaves the caret, and that undo brings the tree back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/line_break_insert_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/editing/edits/typing_insert_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

RefString Str(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

RefString Str16(std::u16string_view text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

class TypingEditsTest : public LaidOutPageTest {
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
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  void Show(const std::string& markup) { ShowTextPage(markup); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void CaretAt(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string Html(const char* id = "e") {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  // The selection as the script sees it: the text before the anchor inside the editable root,
  // a bar for the caret (or the selected text in brackets).
  std::string Selection() {
    return Run(
        "(() => { const s = getSelection(); if (!s.rangeCount) return 'none';"
        "  const r = s.getRangeAt(0); const root = document.getElementById('e');"
        "  const before = document.createRange(); before.setStart(root, 0);"
        "  before.setEnd(r.startContainer, r.startOffset);"
        "  return JSON.stringify(before.toString()) +"
        "    (s.isCollapsed ? '|' : '[' + s.toString() + ']'); })()");
  }
  // Applies `edit` as a top-level command from the frame's selection.
  void ApplyEdit(CompoundEdit* edit) { (void)edit->Apply(); }
  void Type(const RefString& text, bool select = false, int32_t rebalance = 0) {
    ApplyEdit(InsertTextEdit::Create(frame_->document(), text, select, rebalance));
  }
  void BreakLine() { ApplyEdit(InsertLineBreakEdit::Create(frame_->document())); }
  void SplitParagraph() {
    ApplyEdit(InsertParagraphSeparatorEdit::Create(frame_->document(), false, false));
  }
};

TEST_F(TypingEditsTest, Debug) {
  Show("<div id=e contenteditable=plaintext-only>abc \ndef</div><div id=f contenteditable=plaintext-only>abc \n\n</div>");
  (void)Str; (void)Str16;
  frame_->document()->RunStyleAndLayoutUpdate();
  for (const char* id : {"e", "f"}) {
  Node* t = ById(id)->firstChild();
  for (int off : {3, 4, 5, 6}) {
    Position p = MakeDisplayPosition({Position::Make(t, off), Affinity::kDownstream}).position();
    fprintf(stderr, "DBG3 %s off %d -> %d %d\n", id, off, p.AnchorNode() == t, p.StoredOffset());
  }
  }
}

}  // namespace
}  // namespace engine
