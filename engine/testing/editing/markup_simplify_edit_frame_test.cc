// Markup simplification in laid-out pages: which wrappers go and which stay, that the range end
// is left out, and that one undo brings every wrapper back.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/markup_simplify_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// Runs the simplify edit over the children of an editable root and compares the root's inner
// markup before and after it. A page shown here must hold an element with id e, because both the
// markup reader and the helper that applies the edit look the root up by that id. The editing
// layer is installed before the base set-up and removed after the base tear-down, so it is present
// during both.
class MarkupSimplifyEditTest : public LaidOutPageTest {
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
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  // Simplifies the children of the editable root, up to the element `stop_id` when given.
  void Simplify(const char* stop_id = nullptr) {
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = Position::Make(ById("e"), 0);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
    Node* stop = stop_id != nullptr ? ById(stop_id) : nullptr;
    // Starting at the first child keeps the root itself out of the range.
    auto* edit = MakeGarbageCollected<MarkupSimplifyEdit>(ById("e")->firstChild(), stop);
    // True is expected even where the markup stays the same, so this shows that the edit was not
    // refused, not that it removed something.
    EXPECT_TRUE(edit->Apply());
  }
};

TEST_F(MarkupSimplifyEditTest, RemovesWrappersThatShowNothing) {
  struct Case {
    const char* name;
    const char* inside;
    const char* after;
  } cases[] = {
      {"the leaf's parent and an inline styled alike go in one move",
       "<div><span><span><span>abc</span></span></span></div>", "<div><span>abc</span></div>"},
      {"a parent styled unlike its wrapper stays", "<div><span><b>abc</b></span></div>",
       "<div><span><b>abc</b></span></div>"},
      {"an inline with two children stays", "<div><span><span>a</span><i>b</i></span></div>",
       "<div><span><span>a</span><i>b</i></span></div>"},
      {"bare only-child divisions go", "<blockquote><div><div>x</div></div></blockquote>",
       "<blockquote>x</blockquote>"},
      {"a division with an attribute stays", "<div><div class=c>x</div></div>",
       "<div><div class=\"c\">x</div></div>"},
      {"a division with a sibling stays", "<div><div>x</div>y</div>", "<div><div>x</div>y</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.inside + "</div>");
    // Read back from the page instead of taken from the table, since the written form can differ:
    // class=c comes back with quotes.
    const std::string before = Html();
    Simplify();
    EXPECT_EQ(Html(), c.after);
    // Cases that change nothing are not asked to undo. Where two wrappers went, as around x in the
    // blockquote, a single undo must restore both.
    if (before != Html()) {
      EXPECT_TRUE(FrameEditor::Of(*frame_)->Undo());
      EXPECT_EQ(Html(), before);
    }
  }
}

// The node after the last is where the walk stops: its wrappers stay.
TEST_F(MarkupSimplifyEditTest, TheRangeEndIsLeftOut) {
  ShowTextPage(
      "<div id=e contenteditable><div><span><span>a</span></span></div>"
      "<div id=s><span><span>b</span></span></div></div>");
  // Both divisions hold the same doubled spans, so the one difference is the stop: the first loses
  // a span and the second keeps its two.
  Simplify("s");
  EXPECT_EQ(Html(), "<div><span>a</span></div><div id=\"s\"><span><span>b</span></span></div>");
}

}  // namespace
}  // namespace engine
