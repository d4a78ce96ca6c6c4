// The unwrap and split-with-container composites in laid-out pages: what they leave in the tree,
// when they refuse or stop quietly, and that the nesting command's entry undoes them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/node_composite_edits.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class BodyEdit final : public CompoundEdit {
 public:
  using Body = std::function<void(BodyEdit*, EditAbortFlag*)>;
  BodyEdit(Document* document, Body body) : CompoundEdit(document), body_(std::move(body)) {}
  void DoApply(EditAbortFlag* abort) override { body_(this, abort); }

 private:
  Body body_;
};

class NodeCompositeEditsTest : public LaidOutPageTest {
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
  void CaretIn(Node* node) {
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = Position::Make(node, 0);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  // Applies `body` as a top-level command over a caret in `root`; whether it refused nothing.
  bool ApplyIn(Element* root, BodyEdit::Body body) {
    CaretIn(root);
    auto* edit = MakeGarbageCollected<BodyEdit>(frame_->document(), std::move(body));
    return edit->Apply();
  }
  bool Undo() { return FrameEditor::Of(*frame_)->Undo(); }
};

// Unwrapping puts the children where the node was, in order; an empty node just goes; undo
// brings the wrapper back around the same children.
TEST_F(NodeCompositeEditsTest, UnwrapKeepsTheChildrenInOrder) {
  struct Case {
    const char* inside;
    const char* after;
  } cases[] = {
      {"a<span id=w>1<b>2</b>3<i>4</i></span>z", "a1<b>2</b>3<i>4</i>z"},
      {"a<span id=w></span>z", "az"},
      {"<span id=w><span>x</span></span>", "<span>x</span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inside);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.inside + "</div>");
    const std::string before = Html("e");
    EditAbortFlag inner = 0;
    EXPECT_TRUE(ApplyIn(ById("e"), [&](BodyEdit* self, EditAbortFlag* abort) {
      self->ApplyChild(UnwrapNodeEdit::Create(ById("w"), kParentMustBeEditable), abort);
      inner = *abort;
    }));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(Html("e"), c.after);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Html("e"), before);
  }
}

// Under a parent that is not editable the unwrap refuses and the nesting command stops with it.
TEST_F(NodeCompositeEditsTest, UnwrapRefusesUnderAFixedParent) {
  ShowTextPage(
      "<div id=e contenteditable>a<div id=f contenteditable=false><span id=w>x</span></div>"
      "</div>");
  bool went_on = false;
  EXPECT_FALSE(ApplyIn(ById("e"), [&](BodyEdit* self, EditAbortFlag* abort) {
    self->ApplyChild(UnwrapNodeEdit::Create(ById("w"), kParentMustBeEditable), abort);
    if (*abort != 0) return;
    went_on = true;
  }));
  EXPECT_FALSE(went_on);
  EXPECT_EQ(Html("f"), "<span id=\"w\">x</span>");
}

// The text is split at the offset and its container before the second part; at offset 0 the
// text stays whole and the container is still split (the copy holds nothing). A container that
// is a block or not shown is split through a span wrapping its contents; a text whose container
// cannot be split is only split as text.
TEST_F(NodeCompositeEditsTest, SplitTextAndContainer) {
  struct Case {
    const char* name;
    const char* inside;  // the editable root's markup; the text is the first child of #c
    int32_t offset;
    const char* after;
  } cases[] = {
      {"inline", "<b id=c>abcd</b>", 2, "<b id=\"c\">ab</b><b>cd</b>"},
      {"offset 0", "<b id=c>abcd</b>", 0, "<b id=\"c\"></b><b>abcd</b>"},
      {"block", "<p id=c>abcd</p>", 1, "<p id=\"c\"><span>a</span><span>bcd</span></p>"},
      {"not shown", "<b id=c style=display:none>abcd</b>", 3,
       "<b id=\"c\" style=\"display:none\"><span>abc</span><span>d</span></b>"},
      {"fixed grandparent", "<span contenteditable=false><b id=c>abcd</b></span>", 2,
       "<span contenteditable=\"false\"><b id=\"c\">abcd</b></span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.inside + "</div>");
    const std::string before = Html("e");
    Text* text = static_cast<Text*>(ById("c")->firstChild());
    EXPECT_TRUE(ApplyIn(ById("e"), [&](BodyEdit* self, EditAbortFlag* abort) {
      self->ApplyChild(MakeGarbageCollected<SplitTextAndContainerEdit>(text, c.offset), abort);
    }));
    EXPECT_EQ(Html("e"), c.after);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Html("e"), before);
  }
}

}  // namespace
}  // namespace engine
