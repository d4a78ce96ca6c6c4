#include "engine/inspector/node_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// A body holding <i id=a>, <b id=b> and <u id=c>, and an empty <div id=d>, with an editor over a
// fresh history.
class NodeEditorTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit("<!doctype html><body><i id=a>1</i><b id=b>2</b><u id=c>3</u><div id=d></div></body>");
    frame_ = MainInProcessFrame();
    history_ = MakeGarbageCollected<EditHistory>();
    editor_ = MakeGarbageCollected<NodeEditor>(history_.Get());
  }
  Element* Body() const { return frame_->document()->Body(); }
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
  ASSERT_TRUE(editor_->SetOuterMarkup(b, Str("<p>x</p>y<s>z</s>"), &replacement, &status))
      << RefStringToUtf8(status.message);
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

// A patch that fails midway (an attribute name the parser takes but the DOM refuses) takes back
// its steps and falls back to putting the parsed nodes in the node's place: one step, which undo
// takes back to the very old node. A node whose parent is the document is refused.
TEST_F(NodeEditorTest, AFailingPatchFallsBackToTheParsedNodes) {
  Node* b = ById("b");
  ResponseStatus status;
  Node* replacement = nullptr;
  ASSERT_TRUE(editor_->SetOuterMarkup(b, Str("<b id=b 1bad=x>2</b>"), &replacement, &status))
      << RefStringToUtf8(status.message);
  EXPECT_EQ(BodyMarkup(),
            "<i id=\"a\">1</i><b id=\"b\" 1bad=\"x\">2</b><u id=\"c\">3</u>"
            "<div id=\"d\"></div>");
  EXPECT_NE(replacement, b);
  EXPECT_EQ(b->parentNode(), nullptr);
  EXPECT_EQ(history_->size(), 1u);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(BodyMarkup(), kStart);
  EXPECT_EQ(ById("b"), b);
}

// Replacing the document element patches the whole document: html, head and body stay the same
// nodes, one text changes, a new element goes in; undo takes it all back.
TEST_F(NodeEditorTest, TheDocumentElementPatchesTheWholeDocument) {
  Document* document = frame_->document();
  Node* html = document->documentElement();
  Node* body = Body();
  Node* two = ById("b")->firstChild();
  std::string before = RefStringToUtf8(CreateMarkup(*document, MarkupScope::kChildrenOnly));
  ResponseStatus status;
  Node* replacement = nullptr;
  ASSERT_TRUE(editor_->SetOuterMarkup(
      html,
      Str("<html><head></head><body><i id=a>1</i><b id=b>two</b><u id=c>3</u><div id=d></div>"
          "<p>new</p></body></html>"),
      &replacement, &status))
      << RefStringToUtf8(status.message);
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(document->documentElement(), html);
  EXPECT_EQ(Body(), body);
  EXPECT_EQ(ById("b")->firstChild(), two);
  EXPECT_EQ(BodyMarkup(),
            "<i id=\"a\">1</i><b id=\"b\">two</b><u id=\"c\">3</u><div "
            "id=\"d\"></div><p>new</p>");
  EXPECT_EQ(history_->size(), 1u);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(RefStringToUtf8(CreateMarkup(*document, MarkupScope::kChildrenOnly)), before);
}

// Random small trees: elements with unique ids, texts from a few letters.
class TreeMaker {
 public:
  explicit TreeMaker(uint32_t seed) : random_(seed) {}
  std::string Children(int depth) {
    std::string markup;
    int count = static_cast<int>(random_() % 4);
    for (int i = 0; i < count; ++i) markup += Child(depth);
    return markup;
  }
  std::string Child(int depth) {
    if (depth >= 3 || random_() % 3 == 0)
      return std::string(1, static_cast<char>('x' + random_() % 3));
    const char* tags[] = {"div", "span", "em"};
    const char* tag = tags[random_() % 3];
    return std::string("<") + tag + " id=n" + std::to_string(next_id_++) + ">" +
           Children(depth + 1) + "</" + tag + ">";
  }
  // An edit of `markup`: a text changed, a run wrapped in a new element, a part dropped, or new
  // content added.
  std::string Mutate(const std::string& markup) {
    std::string result = markup;
    switch (random_() % 4) {
      case 0: {
        size_t at = result.find_first_of("xyz", random_() % (result.size() + 1));
        if (at != std::string::npos && result[at - 1] != 'n') result[at] = 'w';
        break;
      }
      case 1: {
        size_t open = result.find("<span");
        size_t close = open == std::string::npos ? open : result.find("</span>", open);
        if (close != std::string::npos && result.find("<span", open + 1) > close) {
          result.insert(close + 7, "</strong>");
          result.insert(open, "<strong>");
        }
        break;
      }
      case 2: {
        size_t open = result.find("<em");
        size_t close = open == std::string::npos ? open : result.find("</em>", open);
        if (close != std::string::npos && result.find("<em", open + 1) > close) {
          result.erase(open, close + 5 - open);
        }
        break;
      }
      default:
        result += Child(1);
    }
    return result;
  }

 private:
  std::mt19937 random_;
  int next_id_ = 0;
};

// After a patch the tree serialises as the new markup parses; old elements whose subtree appears
// unchanged in the new markup are still the same nodes; undo brings back the old tree.
TEST_F(NodeEditorTest, PatchesMatchTheParsedMarkupAndKeepUnchangedNodes) {
  TreeMaker maker(31130);
  Element* scratch = frame_->document()->CreateElement(HtmlTagName("div"));
  GcRootHandle<Element> scratch_root(scratch);
  for (int round = 0; round < 60; ++round) {
    std::string old_inner = maker.Children(0);
    std::string new_inner = maker.Mutate(old_inner);
    SCOPED_TRACE(old_inner + " -> " + new_inner);
    NonThrowingErrorState errors;
    ById("d")->SetInnerHtml(Str(("<section id=t>" + old_inner + "</section>").c_str()), &errors);
    ASSERT_FALSE(errors.HadError());
    std::string before = BodyMarkup();
    // The old elements and the markup each stands for.
    std::vector<std::pair<Element*, std::string>> olds;
    std::vector<GcRootHandle<Element>> kept;
    std::vector<Node*> stack{ById("t")};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      for (Node* c = n->firstChild(); c != nullptr; c = c->nextSibling()) {
        if (!c->IsElementNode()) continue;
        stack.push_back(c);
        olds.emplace_back(static_cast<Element*>(c),
                          RefStringToUtf8(CreateMarkup(*c, MarkupScope::kIncludeNode)));
        kept.emplace_back(static_cast<Element*>(c));
      }
    }
    std::string new_outer = "<section id=t>" + new_inner + "</section>";
    scratch->SetInnerHtml(Str(new_outer.c_str()), &errors);
    std::string expected_section =
        RefStringToUtf8(CreateMarkup(*scratch, MarkupScope::kChildrenOnly));

    Node* replacement = nullptr;
    ResponseStatus status;
    ASSERT_TRUE(editor_->SetOuterMarkup(ById("t"), Str(new_outer.c_str()), &replacement, &status))
        << RefStringToUtf8(status.message);
    EXPECT_EQ(RefStringToUtf8(CreateMarkup(*ById("d"), MarkupScope::kChildrenOnly)),
              expected_section);
    for (const auto& [element, markup] : olds) {
      if (expected_section.find(markup) == std::string::npos) continue;
      RefString id = element->GetAttributeByName(Str("id"));
      EXPECT_EQ(ById(RefStringToUtf8(id).c_str()), element) << markup;
    }
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyMarkup(), before);
    history_->Reset();
  }
}

// Markup equal to the node changes nothing and records no step of its own; one changed text is
// one value change of the old text node.
TEST_F(NodeEditorTest, EqualMarkupChangesNothingAndATextChangeIsOneValueChange) {
  Node* b = ById("b");
  Node* two = b->firstChild();
  Node* replacement = nullptr;
  ResponseStatus status;
  ASSERT_TRUE(editor_->SetOuterMarkup(b, Str("<b id=b>2</b>"), &replacement, &status));
  EXPECT_EQ(replacement, b);
  EXPECT_EQ(b->firstChild(), two);
  ASSERT_TRUE(editor_->SetOuterMarkup(b, Str("<b id=b>two</b>"), &replacement, &status));
  EXPECT_EQ(replacement, b);
  EXPECT_EQ(b->firstChild(), two);
  EXPECT_EQ(RefStringToUtf8(two->nodeValue()), "two");
  EXPECT_TRUE(Undo());
  EXPECT_EQ(BodyMarkup(), kStart);
}

}  // namespace
}  // namespace engine
