// The rendered text of laid-out elements: white space as the styles collapse it, line breaks
// from block-level boxes, paragraphs and line-break elements, and subtrees without boxes left
// out; an element without a box gives its text content.

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/layout_dom_hooks.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

class ElementInnerTextTest : public testing::Test {
 protected:
  ElementInnerTextTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = GetLayoutDomHooks(),
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~ElementInnerTextTest() override { handle_.Remove(); }

  void SetUp() override {
    EXPECT_TRUE(fonts_.Install());
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    html_ = Add(document(), "html");
    body_ = Add(html_, "body");
  }
  void TearDown() override {
    document()->TearDown();
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    frames_.Clear();
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
    fonts_.Restore();
  }

  Document* document() const { return frame_->document; }
  Element* Add(Node* parent, const char* tag, const char* style = nullptr) {
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    if (style != nullptr) {
      element->SetAttributeByName(StyleText("style"), StyleText(style), &errors_);
    }
    parent->AppendChild(element, &errors_);
    return element;
  }
  void AddText(Node* parent, const char* text) {
    parent->AppendChild(document()->CreateTextNode(StyleText(text)), &errors_);
  }
  static std::string Narrow(const RefString& text) {
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
    return out;
  }

  int heap_;
  runtime_base::TestFontFamilies fonts_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  BindingErrorState errors_;
  TestFrame* frame_ = nullptr;
  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

TEST_F(ElementInnerTextTest, LaidOutTextReadsAsRendered) {
  Element* root = Add(body_, "div");
  // Collapsible white space folds across texts and goes at line edges.
  Element* first = Add(root, "div");
  AddText(first, "  one   ");
  AddText(Add(first, "span"), "  two ");
  AddText(first, " three  ");
  // A kept space run under pre; a line-break element.
  AddText(Add(root, "div", "white-space:pre"), "a  b");
  Element* with_break = Add(root, "div");
  AddText(with_break, "x");
  Add(with_break, "br");
  AddText(with_break, "y");
  // Paragraphs stand a blank line apart; hidden subtrees say nothing; display: contents shows
  // its children.
  AddText(Add(root, "p"), "para");
  AddText(Add(root, "div", "display:none"), "hidden");
  AddText(Add(root, "div", "display:contents"), "through");
  AddText(Add(root, "div"), "end");
  // Text after a block-level box starts a line of its own, without its leading space.
  AddText(root, " tail ");
  EXPECT_EQ(Narrow(root->InnerText()), "one two three\na  b\nx\ny\n\npara\n\nthrough\nend\ntail");
  // A shadow tree shows in place of its host's children.
  Element* host = Add(body_, "div");
  AddText(host, "light");
  ShadowRoot* shadow = host->AttachShadow(StyleText("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  AddText(Add(shadow, "span"), "shadow");
  EXPECT_EQ(Narrow(host->InnerText()), "shadow");
  // An element with no box: its text content, hidden text included.
  Element* hidden = Add(root, "div", "display:none");
  AddText(hidden, " raw  text ");
  EXPECT_EQ(Narrow(hidden->InnerText()), " raw  text ");
}

}  // namespace
}  // namespace engine
