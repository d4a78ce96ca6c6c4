#include "engine/inspector/node_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

RefString Str(const char* text) {
  RefString result;
  MakeRefString(&result, text);
  return result;
}

// A body holding <i id=a>, <b id=b> and <u id=c>, and an empty <div id=d>, with an editor over a
// fresh history.
class NodeEditorTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    ASSERT_NE(
        RunInFrame(frame_,
                   "var html = document.appendChild(document.createElement('html'));"
                   "html.appendChild(document.createElement('head'));"
                   "var body = html.appendChild(document.createElement('body'));"
                   "body.innerHTML = '<i id=a>1</i><b id=b>2</b><u id=c>3</u><div id=d></div>';"),
        "<threw>");
    history_ = MakeGarbageCollected<EditHistory>();
    editor_ = MakeGarbageCollected<NodeEditor>(history_.Get());
  }
  Element* Body() const {
    return static_cast<Element*>(frame_->document()->firstChild()->lastChild());
  }
  Element* ById(const char* id) const {
    return frame_->document()->GetElementById(InternedString(id));
  }
  std::string BodyMarkup() const {
    return RefStringToUtf8(CreateMarkup(*Body(), MarkupScope::kChildrenOnly));
  }
  bool Undo() {
    NonThrowingErrorState errors;
    return history_->Undo(&errors);
  }
  bool Redo() {
    NonThrowingErrorState errors;
    return history_->Redo(&errors);
  }

  InProcessFrame* frame_ = nullptr;
  GcRootHandle<EditHistory> history_;
  GcRootHandle<NodeEditor> editor_;
};

constexpr char kStart[] = "<i id=\"a\">1</i><b id=\"b\">2</b><u id=\"c\">3</u><div id=\"d\"></div>";

// Moving a node that has a parent records its removal with it: one undo puts it back before its
// old next sibling, redo moves it again.
TEST_F(NodeEditorTest, MovingAParentedNodeUndoesToItsOldPlace) {
  ASSERT_EQ(BodyMarkup(), kStart);
  NonThrowingErrorState errors;
  ASSERT_TRUE(editor_->InsertBefore(ById("d"), ById("b"), nullptr, &errors));
  EXPECT_EQ(history_->size(), 1u);
  EXPECT_EQ(BodyMarkup(),
            "<i id=\"a\">1</i><u id=\"c\">3</u><div id=\"d\"><b id=\"b\">2</b></div>");
  EXPECT_TRUE(Undo());
  EXPECT_EQ(BodyMarkup(), kStart);
  EXPECT_TRUE(Redo());
  EXPECT_EQ(ById("b")->parentNode(), ById("d"));
}

// Failing steps are never recorded: a refused move, the removal of a non-child (reported as
// -32000 with the exception's name first) and attribute and value edits whose error state holds
// an error, which undo would otherwise replay as phantom steps.
TEST_F(NodeEditorTest, OnlyCleanStepsAreRecorded) {
  ResponseStatus status;
  EXPECT_FALSE(editor_->RemoveChild(ById("d"), ById("a"), &status));
  EXPECT_EQ(status.code, -32000);
  EXPECT_EQ(RefStringToUtf8(status.message).rfind("NotFoundError: ", 0), 0u)
      << RefStringToUtf8(status.message);
  // The body cannot go inside its own child: the move is refused after the body left the html
  // element, and puts it back.
  NonThrowingErrorState errors;
  Node* html = Body()->parentNode();
  EXPECT_FALSE(editor_->InsertBefore(ById("d"), Body(), nullptr, &errors));
  EXPECT_EQ(errors.code(), kHierarchyRequestErrorCode);
  ASSERT_EQ(Body()->parentNode(), html);
  EXPECT_EQ(BodyMarkup(), kStart);
  EXPECT_FALSE(editor_->SetAttribute(ById("a"), Str("1bad"), Str("x"), &status));
  EXPECT_EQ(status.code, -32000);
  EXPECT_EQ(history_->size(), 0u);

  EXPECT_TRUE(editor_->SetAttribute(ById("a"), Str("title"), Str("t"), &status));
  EXPECT_TRUE(status.IsSuccess());
  EXPECT_TRUE(editor_->RemoveAttribute(ById("b"), Str("id"), &status));
  EXPECT_EQ(history_->size(), 2u);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(BodyMarkup(), kStart);
}

// Value and text edits, and their undo: the text-value form sets one node's data; whole-text
// replacement with the empty text takes the node out, and undo puts it back.
TEST_F(NodeEditorTest, TextEditsUndo) {
  ResponseStatus status;
  Node* one = ById("a")->firstChild();
  ASSERT_TRUE(editor_->SetNodeValue(one, Str("one"), &status));
  EXPECT_TRUE(status.IsSuccess());
  EXPECT_EQ(RefStringToUtf8(CreateMarkup(*ById("a"), MarkupScope::kChildrenOnly)), "one");
  Node* two = ById("b")->firstChild();
  ASSERT_TRUE(editor_->ReplaceWholeText(static_cast<engine::Text*>(two), RefString(), &status));
  EXPECT_EQ(ById("b")->firstChild(), nullptr);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(BodyMarkup(), kStart);
  EXPECT_EQ(ById("b")->firstChild(), two);
  EXPECT_TRUE(Redo());
  EXPECT_EQ(ById("b")->firstChild(), nullptr);
}

// Replacing a node by markup is one step of the history, whatever it took inside.
TEST_F(NodeEditorTest, OuterMarkupUndoesAsOneStep) {
  Node* b = ById("b");
  Node* replacement = nullptr;
  ResponseStatus status;
  ASSERT_TRUE(editor_->SetOuterMarkup(b, Str("<p>x</p>y<s>z</s>"), &replacement, &status));
  EXPECT_TRUE(status.IsSuccess());
  EXPECT_EQ(BodyMarkup(),
            "<i id=\"a\">1</i><p>x</p>y<s>z</s><u id=\"c\">3</u><div id=\"d\"></div>");
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(RefStringToUtf8(CreateMarkup(*replacement, MarkupScope::kIncludeNode)), "<p>x</p>");
  EXPECT_EQ(history_->size(), 1u);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(BodyMarkup(), kStart);
  EXPECT_EQ(ById("b"), b);
  EXPECT_TRUE(Redo());
  EXPECT_EQ(b->parentNode(), nullptr);
  // A node without a parent cannot be replaced: an error, nothing recorded.
  EXPECT_FALSE(editor_->SetOuterMarkup(b, Str("<p></p>"), &replacement, &status));
  EXPECT_EQ(status.code, -32000);
  EXPECT_EQ(history_->size(), 1u);
}

// A replacement that fails midway takes back the steps it made: the comment went into the document
// before the second element was refused there, and leaves again; nothing is recorded.
TEST_F(NodeEditorTest, AReplacementFailingMidwayLeavesThePageAsItWas) {
  Document* document = frame_->document();
  Node* html = document->firstChild();
  ResponseStatus status;
  Node* replacement = nullptr;
  EXPECT_FALSE(editor_->SetOuterMarkup(html, Str("<!--c--><p>x</p>"), &replacement, &status));
  EXPECT_EQ(RefStringToUtf8(status.message).rfind("HierarchyRequestError: ", 0), 0u)
      << RefStringToUtf8(status.message);
  EXPECT_EQ(document->firstChild(), html);
  EXPECT_EQ(document->lastChild(), html);
  EXPECT_EQ(history_->size(), 0u);
  EXPECT_EQ(BodyMarkup(), kStart);
}

}  // namespace
}  // namespace engine
