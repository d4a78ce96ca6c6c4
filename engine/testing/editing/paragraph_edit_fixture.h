// A laid-out page with one editable root for the tests of the edits that restructure whole
// paragraphs (lists, indentation, block formats, links): the root's markup with the selection
// marked by `|` characters, the markup read back, and an edit applied with a check that one undo
// gives back the markup it started from and a redo the edited one.

#ifndef ENGINE_TESTING_EDITING_PARAGRAPH_EDIT_FIXTURE_H_
#define ENGINE_TESTING_EDITING_PARAGRAPH_EDIT_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {

class ParagraphEditTest : public LaidOutPageTest {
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
  // Shows `inside` in the editable root `e`; a `|` in a text marks a caret, two mark a range
  // (none: a caret at the root's start).
  void Show(const std::string& inside) {
    ShowTextPage("<div id=e contenteditable>" + inside + "</div>");
    Run("(() => {"
        "  const w = document.createTreeWalker(document.getElementById('e'), NodeFilter.SHOW_TEXT);"
        "  const ends = [];"
        "  for (let t; (t = w.nextNode());) {"
        "    for (let i; (i = t.data.indexOf('|')) >= 0;) { t.deleteData(i, 1); ends.push([t, i]); "
        "}"
        "  }"
        "  const e = document.getElementById('e');"
        "  const b = ends[0] || [e, 0], x = ends[ends.length - 1] || [e, 0];"
        "  getSelection().setBaseAndExtent(b[0], b[1], x[0], x[1]);"
        "})()");
    Relayout();
  }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  std::string Selected() { return Run("getSelection().toString()"); }
  // The selection's anchor as "text@offset" or "TAG@offset", with " range" when not collapsed.
  std::string Caret() {
    return Run(
        "(() => { const s = getSelection(); const n = s.anchorNode; if (!n) return 'none';"
        " return (n.nodeType == 3 ? n.data : n.nodeName) + '@' + s.anchorOffset"
        " + (s.isCollapsed ? '' : ' range'); })()");
  }
  // Applies `edit`; when it changed the markup, one undo must restore it and a redo redo it.
  // The markup after the edit.
  std::string ApplyAndUndo(CompoundEdit* edit) {
    const std::string before = Html();
    EXPECT_TRUE(edit->Apply());
    Relayout();
    const std::string after = Html();
    if (after != before) {
      EXPECT_TRUE(FrameEditor::Of(*frame_)->Undo());
      EXPECT_EQ(Html(), before) << "after undo";
      EXPECT_TRUE(FrameEditor::Of(*frame_)->Redo());
      EXPECT_EQ(Html(), after) << "after redo";
    }
    return after;
  }
  Document* document() { return frame_->document(); }
};

}  // namespace engine

#endif  // ENGINE_TESTING_EDITING_PARAGRAPH_EDIT_FIXTURE_H_
