// Layout trees built by the node tree through the layout hooks: the style update gives
// recalculated elements their boxes and text nodes their text layout nodes, in box order,
// and removal, display changes and teardown take them away again. The dumps are goldens in
// tests/engine/layout/ (tools/rebaseline-layout-dumps rewrites them).

#include "engine/layout/layout_dom_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/input_types.h"
#include "engine/html/forms/text_area_element.h"
#include "engine/html/forms/text_field_parts.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/text_area_box.h"
#include "engine/layout/text_field_boxes.h"
#include "engine/layout/upload_control_box.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

std::string GoldenPath(const std::string& name) {
  std::string here = __FILE__;
  std::string suffix = "engine/layout/layout_dom_hooks_test.cc";
  std::string root = here.substr(0, here.size() - suffix.size());
  if (root.empty() || root[0] != '/') {
    // A relative source path: the tree is the parent of the build folder holding the binary.
    char executable[4096];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    std::string exe = length > 0 ? std::string(executable, static_cast<size_t>(length)) : "";
    std::string build = exe.substr(0, exe.rfind('/'));
    root = build.substr(0, build.rfind('/') + 1);
  }
  return root + "tests/engine/layout/" + name + ".txt";
}

// Compares `actual` with the golden file, or rewrites it under KILN_REBASELINE=1.
void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = GoldenPath(name);
  if (std::getenv("KILN_REBASELINE") != nullptr) {
    std::ofstream(path) << actual;
    return;
  }
  std::ifstream file(path);
  ASSERT_TRUE(file.good()) << path;
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(actual, expected.str()) << path;
}

class LayoutDomHooksTest : public testing::Test {
 protected:
  LayoutDomHooksTest()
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
  ~LayoutDomHooksTest() override { handle_.Remove(); }

  void SetUp() override {
    EXPECT_TRUE(fonts_.Install());
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    html_ = Add(document(), "html");
    body_ = Add(html_, "body");
  }
  void TearDown() override {
    document()->TearDown();
    EXPECT_EQ(html_->GetLayoutNode(), nullptr);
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
    if (style != nullptr) element->SetAttributeByName(Str("style"), Str(style), &errors_);
    parent->AppendChild(element, &errors_);
    return element;
  }
  Text* AddText(Node* parent, const char* text) {
    Text* node = document()->CreateTextNode(Str(text));
    parent->AppendChild(node, &errors_);
    return node;
  }
  static RefString Str(const std::string& text) { return StyleText(text); }
  void Update() { document()->RunStyleUpdate(); }
  // The tree laid out in an 800 x 600 viewport, dumped.
  std::string Dump() const {
    auto* view = static_cast<LayoutView*>(document()->layout_view());
    int32_t state = document()->lifecycle_state();
    view->SetViewportSize(800, 600);
    document()->SetLifecycleState(kLifecycleLayoutRunning);
    view->Layout();
    document()->SetLifecycleState(state);
    return DumpLayoutTree(*static_cast<LayoutNode*>(document()->layout_view()));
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

TEST_F(LayoutDomHooksTest, RecalculatedElementsAndTextGetBoxesInOrder) {
  Element* div = Add(body_, "div");
  AddText(div, "one");
  Element* span = Add(body_, "span");
  AddText(span, "two");
  AddText(body_, "  ");
  Add(body_, "p");
  Element* hidden = Add(body_, "div", "display:none");
  AddText(hidden, "unseen");
  Element* contents = Add(body_, "div", "display:contents");
  AddText(contents, "through");
  Update();
  ExpectGolden("boxes_in_order", Dump());
  EXPECT_EQ(hidden->GetLayoutNode(), nullptr);
  EXPECT_EQ(contents->GetLayoutNode(), nullptr);
  EXPECT_EQ(LayoutTreeParentLayoutNode(contents->firstChild()), body_->GetLayoutNode());
}

TEST_F(LayoutDomHooksTest, LaterChangesRebuildOnlyWhatTheyReach) {
  Element* first = Add(body_, "div");
  Element* last = Add(body_, "div");
  Update();
  LayoutNode* kept = last->GetLayoutNode();
  ASSERT_NE(kept, nullptr);
  // A new node between two boxes lands between them.
  Element* middle = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("p")).get());
  body_->InsertBefore(middle, last, &errors_);
  Text* text = AddText(middle, "new");
  Update();
  ASSERT_NE(middle->GetLayoutNode(), nullptr);
  EXPECT_EQ(middle->GetLayoutNode()->PreviousSibling(), first->GetLayoutNode());
  EXPECT_EQ(middle->GetLayoutNode()->NextSibling(), kept);
  EXPECT_EQ(last->GetLayoutNode(), kept);
  ASSERT_NE(text->GetLayoutNode(), nullptr);
  // Text data reaches its layout node; display none takes the box away; removal destroys it.
  text->SetData(Str("changed"));
  last->SetAttributeByName(Str("style"), Str("display:none"), &errors_);
  Update();
  EXPECT_EQ(last->GetLayoutNode(), nullptr);
  body_->RemoveChild(first, &errors_);
  EXPECT_EQ(first->GetLayoutNode(), nullptr);
  ExpectGolden("later_changes", Dump());
}

// A data change decides again whether the text needs a layout node: white space after a block
// that made none gets one once it holds text, and loses it again when it turns back to white
// space; text inside an inline keeps its node and takes the new data.
TEST_F(LayoutDomHooksTest, TextDataChangesDecideAgainWhetherTheTextHasALayoutNode) {
  Add(body_, "div");
  Text* gap = AddText(body_, "  ");
  Add(body_, "p");
  Text* inline_text = AddText(Add(body_, "span"), "x");
  Update();
  ASSERT_EQ(gap->GetLayoutNode(), nullptr);
  ASSERT_NE(inline_text->GetLayoutNode(), nullptr);

  gap->SetData(Str("shown"));
  Update();
  ASSERT_NE(gap->GetLayoutNode(), nullptr);
  EXPECT_TRUE(gap->GetLayoutNode()->IsDescendantOf(body_->GetLayoutNode()));
  gap->AppendData(Str(" more"));
  Update();
  EXPECT_NE(gap->GetLayoutNode(), nullptr);
  gap->SetData(Str(" "));
  Update();
  EXPECT_EQ(gap->GetLayoutNode(), nullptr);

  LayoutNode* kept = inline_text->GetLayoutNode();
  inline_text->SetData(Str(" "));
  Update();
  EXPECT_EQ(inline_text->GetLayoutNode(), kept);
}

// Collapsible white space right after a line break gets no layout node, in a block and in an
// inline alike (it would only collapse away at the start of the next line); white space the
// style keeps, and text, still get one there.
TEST_F(LayoutDomHooksTest, WhiteSpaceAfterALineBreakGetsNoLayoutNode) {
  struct Case {
    const char* parent_style;
    const char* text;
    bool has_node;
  } cases[] = {
      {nullptr, "  ", false},
      {nullptr, "x", true},
      {"white-space:pre", "  ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + (c.parent_style ? c.parent_style : ""));
    Element* block = Add(body_, "div", c.parent_style);
    AddText(block, "a");
    Add(block, "br");
    Text* after_block_break = AddText(block, c.text);
    Element* span = Add(block, "span");
    AddText(span, "b");
    Add(span, "br");
    Text* after_inline_break = AddText(span, c.text);
    Update();
    EXPECT_EQ(after_block_break->GetLayoutNode() != nullptr, c.has_node);
    EXPECT_EQ(after_inline_break->GetLayoutNode() != nullptr, c.has_node);
  }
}

// Text laid out in lines with the test font: wrapping at 40 px, pre, an over-long word,
// collapsed white space, a taller inline, a line height with leading, a kept newline at the
// start and lines aligned to the right.
TEST_F(LayoutDomHooksTest, TextLaysOutInLinesOfTheTestFont) {
  AddText(Add(body_, "div", "width:40px;font-size:10px"), "aa bb");
  AddText(Add(body_, "div", "width:40px;font-size:10px;white-space:pre"), "aa bb cc\ndd");
  AddText(Add(body_, "div", "width:30px;font-size:10px"), "a bbbbbb c");
  AddText(Add(body_, "div", "font-size:10px"), "a  \n b");
  Element* mixed = Add(body_, "div", "font-size:10px;line-height:20px");
  AddText(mixed, "x ");
  AddText(Add(mixed, "span", "font-size:20px"), "Y");
  AddText(mixed, " z");
  // A newline that pre keeps makes an empty first line, even at the start of the block.
  Element* pre = Add(body_, "div", "font-size:10px;white-space:pre");
  AddText(pre, "\n");
  AddText(Add(pre, "span"), "x");
  AddText(Add(body_, "div", "width:40px;font-size:10px;text-align:right"), "a");
  AddText(Add(body_, "div", "width:40px;font-size:10px;direction:rtl"), "a");
  Update();
  ExpectGolden("text_lines", Dump());
}

// The parts of inline boxes the lines keep: a box broken across two lines (its start edge on
// the first, its end edge on the second), an empty box whose padding makes its line, a box as
// tall as its own larger font around smaller text, and a box whose text bidi reordering splits
// in two around a right-to-left neighbour.
TEST_F(LayoutDomHooksTest, InlineBoxesLeaveTheirPartsOnTheLines) {
  AddText(Add(Add(body_, "div", "width:50px;font-size:10px"), "span", "padding:0 20px"), "aa bb");
  Add(Add(body_, "div", "font-size:10px"), "span", "padding:0 10px;border:1px solid");
  AddText(Add(Add(Add(body_, "div", "font-size:10px"), "span", "font-size:20px"), "span",
              "font-size:10px"),
          "x");
  Element* split = Add(body_, "div", "font-size:10px");
  Element* box = Add(split, "span", "padding:0 5px 0 3px");
  AddText(box, "ab ");
  AddText(Add(box, "span", "unicode-bidi:bidi-override;direction:rtl"), "cd");
  AddText(split, " ");
  AddText(Add(split, "span", "unicode-bidi:bidi-override;direction:rtl"), "ef");
  Update();
  ExpectGolden("inline_box_parts", Dump());
}

// What line layout reads of a resolved style: white space, the generic family's installed
// family, size, weight and italic.
TEST_F(LayoutDomHooksTest, TextStylesGiveLineLayoutTheirFontAndWhiteSpace) {
  runtime_base::SetGenericFontFamily(runtime_base::kGenericFamilyMonospaceKind, "DejaVu Sans Mono");
  Element* styled = Add(body_, "div",
                        "font-family:monospace;font-size:12px;font-weight:bold;font-style:italic;"
                        "white-space:pre-line");
  Element* plain = Add(body_, "div");
  Update();
  const ComputedStyle& style = *styled->GetLayoutNode()->style();
  const runtime_base::FontDescription description = runtime_base::FontDescriptionFor(style);
  ASSERT_FALSE(description.families.empty());
  EXPECT_EQ(description.families[0], "DejaVu Sans Mono");
  EXPECT_EQ(description.size, 12);
  EXPECT_EQ(description.weight, 700);
  EXPECT_TRUE(description.italic);
  EXPECT_EQ(runtime_base::WhiteSpaceOf(style), runtime_base::WhiteSpace::kPreLine);
  const ComputedStyle& initial = *plain->GetLayoutNode()->style();
  EXPECT_EQ(runtime_base::FontDescriptionFor(initial).weight, 400);
  EXPECT_FALSE(runtime_base::FontDescriptionFor(initial).italic);
  EXPECT_EQ(runtime_base::WhiteSpaceOf(initial), runtime_base::WhiteSpace::kNormal);
}

TEST_F(LayoutDomHooksTest, SiblingSearchesLookThroughContentsElementsWithinTheirLimit) {
  Element* start = Add(body_, "div");
  for (int i = 0; i < 3; ++i) Add(body_, "div", "display:contents");
  Element* end = Add(body_, "div");
  Update();
  int32_t limit = 2;
  EXPECT_EQ(LayoutTreeNextLayoutSibling(start, &limit), nullptr);
  EXPECT_EQ(limit, -1);
  limit = kLayoutSiblingVisitLimit;
  EXPECT_EQ(LayoutTreeNextLayoutSibling(start, &limit), end);
  limit = kLayoutSiblingVisitLimit;
  EXPECT_EQ(LayoutTreeNextSiblingLayoutNode(start, &limit), end->GetLayoutNode());
  EXPECT_EQ(LayoutTreePreviousSiblingLayoutNode(end), start->GetLayoutNode());
}

// A sibling whose box lives in the top layer is no neighbour of the boxes around it.
TEST_F(LayoutDomHooksTest, SiblingSearchesSkipTopLayerBoxes) {
  Element* start = Add(body_, "div");
  Element* raised = Add(body_, "div");
  Element* end = Add(body_, "div");
  Update();
  ASSERT_NE(raised->GetLayoutNode(), nullptr);
  int32_t limit = kLayoutSiblingVisitLimit;
  EXPECT_EQ(LayoutTreeNextSiblingLayoutNode(start, &limit), raised->GetLayoutNode());
  raised->EnsureExtraData()->SetFlag(kExtraInTopLayer);
  limit = kLayoutSiblingVisitLimit;
  EXPECT_EQ(LayoutTreeNextSiblingLayoutNode(start, &limit), end->GetLayoutNode());
  EXPECT_EQ(LayoutTreePreviousSiblingLayoutNode(end), start->GetLayoutNode());
  raised->EnsureExtraData()->ClearFlag(kExtraInTopLayer);
}

// The next box in the top layer is that of the first later entry that has one.
TEST_F(LayoutDomHooksTest, TheNextTopLayerBoxSkipsEntriesWithoutOne) {
  Element* first = Add(body_, "div");
  Element* boxless = Add(body_, "div", "display:none");
  Element* last = Add(body_, "div");
  Element* outside = Add(body_, "div");
  Update();
  ASSERT_NE(last->GetLayoutNode(), nullptr);
  ASSERT_EQ(boxless->GetLayoutNode(), nullptr);
  for (Element* element : {first, boxless, last}) document()->AddToTopLayer(element);
  EXPECT_EQ(NextTopLayerLayoutNode(first), last->GetLayoutNode());
  EXPECT_EQ(NextTopLayerLayoutNode(last), nullptr);
  EXPECT_EQ(NextTopLayerLayoutNode(outside), nullptr);
  for (Element* element : {first, boxless, last}) document()->RemoveFromTopLayer(element);
}

// A new box goes before the box of the next sibling that has one.
TEST_F(LayoutDomHooksTest, ANewTextBoxGoesBeforeTheNextSiblingsBox) {
  Element* parent = Add(body_, "div");
  Add(parent, "span");
  Element* last = Add(parent, "span");
  Update();
  Text* middle = document()->CreateTextNode(Str("m"));
  parent->InsertBefore(middle, last, &errors_);
  LayoutNode* box = GetLayoutDomHooks()->CreateTextLayoutNode(*middle);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->NextSibling(), last->GetLayoutNode());
  box->Parent()->RemoveChild(box);
  LayoutNode::Destroy(box);
}

// A top-layer element's box hangs from the layout view, after the boxes there, in top-layer
// order, wherever the element stands in the tree.
TEST_F(LayoutDomHooksTest, ATopLayerElementAttachesUnderTheLayoutView) {
  Element* holder = Add(body_, "div");
  Element* second = Add(holder, "div");
  Element* first = Add(holder, "div");
  document()->AddToTopLayer(first);
  document()->AddToTopLayer(second);
  Update();
  LayoutNode* view = document()->layout_view();
  ASSERT_NE(first->GetLayoutNode(), nullptr);
  ASSERT_NE(second->GetLayoutNode(), nullptr);
  EXPECT_EQ(first->GetLayoutNode()->Parent(), view);
  EXPECT_EQ(second->GetLayoutNode()->Parent(), view);
  EXPECT_EQ(first->GetLayoutNode()->NextSibling(), second->GetLayoutNode());
  EXPECT_EQ(holder->GetLayoutNode()->FirstChild(), nullptr);
  for (Element* element : {first, second}) document()->RemoveFromTopLayer(element);
}

TEST_F(LayoutDomHooksTest, FormControlPartsGetTheirOwnBoxes) {
  auto add_input = [&](const char* type) {
    InputElement* input = InputElement::Create(*document());
    input->SetAttributeByName(Str("type"), Str(type), &errors_);
    input->SetAttributeByName(Str("style"), Str("display:block;-webkit-appearance:none"), &errors_);
    body_->AppendChild(input, &errors_);
    return input;
  };
  InputElement* field = add_input("text");
  field->SetAttributeByName(Str("value"), Str("hello"), &errors_);
  InputElement* search = add_input("search");
  InputElement* upload = add_input("file");
  InputElement* upload_input = upload;
  upload_input->SetCanReceiveDroppedFiles(true);
  Update();
  auto* behavior =
      dynamic_cast<TextFieldInputBehavior*>(static_cast<InputElement*>(field)->behavior());
  ASSERT_NE(behavior, nullptr);
  Element* editor = behavior->InnerEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->GetLayoutNode(), nullptr);
  EXPECT_STREQ(editor->GetLayoutNode()->Name(), "TextFieldEditorBox");
  Element* container = static_cast<Element*>(field->FirstShadowRoot()->firstChild());
  ASSERT_NE(container->GetLayoutNode(), nullptr);
  EXPECT_STREQ(container->GetLayoutNode()->Name(), "TextFieldContainerBox");
  // The value's text is laid out inside the editor.
  LayoutNode* text = editor->GetLayoutNode()->FirstChild();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsTextNode());
  // The host has no native appearance here, so the clear button is boxed.
  Node* clear = static_cast<Element*>(search->FirstShadowRoot()->firstChild())->lastChild();
  ASSERT_NE(dynamic_cast<SearchClearButtonElement*>(clear), nullptr);
  EXPECT_NE(clear->GetLayoutNode(), nullptr);
  // The upload box keeps whether drops are taken, and a change rebuilds it.
  auto* box = dynamic_cast<UploadControlBox*>(upload->GetLayoutNode());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->can_receive_dropped_files());
  upload_input->SetCanReceiveDroppedFiles(false);
  Update();
  box = dynamic_cast<UploadControlBox*>(upload->GetLayoutNode());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->can_receive_dropped_files());
  // New files repaint the box whole, its geometry unchanged.
  box->ClearPaintMarks();
  static_cast<FileInputBehavior*>(upload_input->behavior())
      ->FilesChosen({ChosenFileInfo::ForPath(u"/d/a.txt")});
  EXPECT_EQ(box->full_paint_invalidation_reason(), 3u);
  EXPECT_TRUE(box->may_need_paint_invalidation());
}

// Where a text field's parts sit once laid out, in their parent's space.
struct PartGeometry {
  int32_t left, top, width, height;
  bool operator==(const PartGeometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PartGeometry& g) {
  return out << "(" << g.left << ", " << g.top << ") " << g.width << "x" << g.height;
}

PartGeometry GeometryOf(const Node* node) {
  auto* box = node != nullptr ? static_cast<const BoxLayoutNode*>(node->GetLayoutNode()) : nullptr;
  if (box == nullptr) return {-1, -1, -1, -1};
  return {box->LogicalLeft().ToInt(), box->LogicalTop().ToInt(), box->LogicalWidth().ToInt(),
          box->LogicalHeight().ToInt()};
}

// A text type that logs when its element gets a box and loses it.
class AttachmentRecorder final : public TextFieldInputBehavior {
 public:
  AttachmentRecorder(InputElement& element, std::vector<std::string>* log)
      : TextFieldInputBehavior(element, InternedString("text")), log_(log) {}
  void OnAttach() override {
    log_->push_back(element().GetLayoutNode() != nullptr ? "attach with box" : "attach");
  }
  void OnDetach() override {
    log_->push_back(element().GetLayoutNode() != nullptr ? "detach with box" : "detach");
  }

 private:
  std::vector<std::string>* log_;
};

// The type hears of its element's box once it exists, and before it goes; an element that gets
// no box tells it nothing.
TEST_F(LayoutDomHooksTest, TheInputTypeHearsOfItsElementsBox) {
  InputElement* input = InputElement::Create(*document());
  std::vector<std::string> log;
  input->UseBehavior(MakeGarbageCollected<AttachmentRecorder>(*input, &log));
  input->SetAttributeByName(Str("style"), Str("display:none"), &errors_);
  body_->AppendChild(input, &errors_);
  Update();
  EXPECT_TRUE(log.empty());
  input->SetAttributeByName(Str("style"), Str("display:block"), &errors_);
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"attach with box"}));
  input->SetAttributeByName(Str("style"), Str("display:none"), &errors_);
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"attach with box", "detach with box"}));
}

// A text area whose style leaves its size automatic is cols digit advances wide and rows lines
// tall; a size its style gives wins; a change of rows or cols lays the box out again at once.
TEST_F(LayoutDomHooksTest, TextAreaBoxIsSizedByRowsAndCols) {
  const std::string base =
      "display:block;border:0;padding:0;margin:0;font-size:10px;line-height:14px;"
      "overflow:hidden;-webkit-appearance:none;";
  auto add_area = [&](const char* rows, const char* cols, const char* style) {
    TextAreaElement* area = TextAreaElement::Create(*document());
    area->SetAttributeByName(Str("style"), Str(base + style), &errors_);
    body_->AppendChild(area, &errors_);
    if (rows != nullptr) area->SetAttributeByName(Str("rows"), Str(rows), &errors_);
    if (cols != nullptr) area->SetAttributeByName(Str("cols"), Str(cols), &errors_);
    return area;
  };
  Element* defaults = add_area(nullptr, nullptr, "");
  Element* small = add_area("1", "5", "");
  Element* large = add_area("4", "10", "");
  Element* styled = add_area("4", "10", "width:33px;height:21px");
  Element* padded = add_area("3", "5", "padding:2px;border:1px solid");
  Update();
  Dump();
  auto* box = dynamic_cast<TextAreaBox*>(small->GetLayoutNode());
  ASSERT_NE(box, nullptr);
  const int32_t five = GeometryOf(small).width;
  ASSERT_GT(five, 0);
  const int32_t per_column = five / 5;
  EXPECT_EQ(GeometryOf(small).height, 14);
  EXPECT_EQ(GeometryOf(defaults).height, 2 * 14);
  EXPECT_EQ(GeometryOf(large).height, 4 * 14);
  EXPECT_NEAR(GeometryOf(defaults).width, 20 * per_column, 20);
  EXPECT_NEAR(GeometryOf(large).width, 2 * five, 1);
  EXPECT_EQ(GeometryOf(styled).width, 33);
  EXPECT_EQ(GeometryOf(styled).height, 21);
  // Border and padding add to the rows and cols.
  EXPECT_EQ(GeometryOf(padded).height, 3 * 14 + 6);
  EXPECT_EQ(GeometryOf(padded).width, five + 6);

  // The largest rows and cols give a large box, not a wrapped-around size.
  Element* huge = add_area("2147483647", "2147483647", "");
  Update();
  Dump();
  EXPECT_GE(GeometryOf(huge).height, 1000000);
  EXPECT_GE(GeometryOf(huge).width, 1000000);

  // New rows and cols take effect on the next layout, though the style stays the same.
  small->SetAttributeByName(Str("rows"), Str("3"), &errors_);
  small->SetAttributeByName(Str("cols"), Str("10"), &errors_);
  Update();
  Dump();
  EXPECT_EQ(GeometryOf(small).height, 3 * 14);
  EXPECT_NEAR(GeometryOf(small).width, 2 * five, 1);
}

// A text type that makes its element 77px wide, whatever its style says.
class WideningBehavior final : public TextFieldInputBehavior {
 public:
  explicit WideningBehavior(InputElement& element)
      : TextFieldInputBehavior(element, InternedString("text")) {}
  bool AdjustsStyleForLayout() const override { return true; }
  void AdjustStyleForLayout(ComputedStyle* style) override {
    style->MutableSize()->width = runtime_base::Length::Fixed(77);
  }
};

// A type that adjusts its element's style has its element boxed with the adjusted style; the
// element's own style is untouched by it, and a type that adjusts nothing boxes as styled.
TEST_F(LayoutDomHooksTest, AnInputTypeMayAdjustTheStyleItsElementIsBoxedWith) {
  const char* style = "display:block;width:30px;border:0;padding:0;-webkit-appearance:none";
  InputElement* plain = InputElement::Create(*document());
  plain->SetAttributeByName(Str("style"), Str(style), &errors_);
  body_->AppendChild(plain, &errors_);
  InputElement* widened = InputElement::Create(*document());
  widened->SetAttributeByName(Str("style"), Str(style), &errors_);
  body_->AppendChild(widened, &errors_);
  widened->UseBehavior(MakeGarbageCollected<WideningBehavior>(*widened));
  Update();
  Dump();
  EXPECT_EQ(GeometryOf(plain).width, 30);
  EXPECT_EQ(GeometryOf(widened).width, 77);
  // Back to a type of the registry: the style as given.
  widened->SetAttributeByName(Str("type"), Str("search"), &errors_);
  Update();
  Dump();
  EXPECT_EQ(GeometryOf(widened).width, 30);
}

TEST_F(LayoutDomHooksTest, TextFieldPartsLayOutOnOneRow) {
  // 10px text on 14px lines in a 200px field without border or padding; a search field's clear
  // button is 20px wide (as tall as the case says) and never shrinks.
  struct Case {
    const char* type;
    const char* value;
    const char* host_style;  // added to the field's own
    PartGeometry view_port;
    PartGeometry clear;  // -1s: no clear button
  } cases[] = {
      {"text", "hello", "", {0, 0, 200, 14}, {-1, -1, -1, -1}},
      // An empty field keeps its line.
      {"text", "", "", {0, 0, 200, 14}, {-1, -1, -1, -1}},
      // The view port takes what the decoration leaves; the button is centred across the row.
      {"search", "hello", "", {0, 0, 180, 14}, {180, 3, 20, 8}},
      {"search", "", "", {0, 0, 180, 14}, {180, 3, 20, 8}},
      // Right to left the row starts at the right.
      {"search", "hello", "direction:rtl", {20, 0, 180, 14}, {0, 3, 20, 8}},
      // Text wider than the field: the view port shrinks (its minimum width is 0), the button
      // keeps its width.
      {"search",
       "a very long value that is much wider than the field itself",
       "",
       {0, 0, 180, 14},
       {180, 3, 20, 8}},
      // A taller row: the text's line is centred beside a taller button.
      {"search", "hello", "", {0, 3, 180, 14}, {180, 0, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " '" + c.value + "' " + c.host_style);
    auto* input = InputElement::Create(*document());
    input->SetAttributeByName(Str("type"), Str(c.type), &errors_);
    input->SetAttributeByName(Str("value"), Str(c.value), &errors_);
    const std::string style =
        std::string(
            "display:block;width:200px;border:0;padding:0;margin:0;font-size:10px;"
            "line-height:14px;-webkit-appearance:none;") +
        c.host_style;
    input->SetAttributeByName(Str("style"), Str(style), &errors_);
    body_->AppendChild(input, &errors_);
    auto* behavior = dynamic_cast<TextFieldInputBehavior*>(input->behavior());
    ASSERT_NE(behavior, nullptr);
    Element* editor = behavior->InnerEditor();
    Element* view_port = editor->parentElement();
    Element* container = view_port->parentElement();
    auto* clear = dynamic_cast<SearchClearButtonElement*>(view_port->nextSibling());
    if (clear != nullptr) {
      const std::string button =
          "width:20px;flex-shrink:0;height:" + std::to_string(c.clear.height) + "px";
      clear->SetAttributeByName(Str("style"), Str(button), &errors_);
    }
    Update();
    Dump();
    ASSERT_NE(dynamic_cast<TextFieldContainerBox*>(container->GetLayoutNode()), nullptr);
    ASSERT_NE(dynamic_cast<TextFieldEditorBox*>(editor->GetLayoutNode()), nullptr);
    EXPECT_EQ(GeometryOf(view_port), c.view_port);
    EXPECT_EQ(GeometryOf(clear), c.clear);
    // The editor fills its view port with one line; the container is as tall as its row.
    EXPECT_EQ(GeometryOf(editor), (PartGeometry{0, 0, c.view_port.width, 14}));
    // Text past the field's edge is clipped; the editor scrolls it along the line.
    EXPECT_TRUE(static_cast<TextFieldEditorBox*>(editor->GetLayoutNode())->ScrollsOverflowX());
    const int32_t row = std::max(14, clear != nullptr ? c.clear.height : 0);
    EXPECT_EQ(GeometryOf(container), (PartGeometry{0, 0, 200, row}));
    // The container's baseline is the editor's line's, where the row puts it, with text or
    // without.
    auto* container_box = static_cast<BlockContainerBox*>(container->GetLayoutNode());
    auto* editor_box = static_cast<BlockContainerBox*>(editor->GetLayoutNode());
    const int32_t editor_baseline =
        editor_box->InlineLevelBaseline(BoxLayoutNode::kHorizontalLines);
    EXPECT_GT(editor_baseline, 0);
    EXPECT_LT(editor_baseline, 14);
    EXPECT_EQ(container_box->InlineLevelBaseline(BoxLayoutNode::kHorizontalLines),
              c.view_port.top + editor_baseline);
    body_->RemoveChild(input, &errors_);
  }
}

// The inner editor of a writable field is edited as plain text and keeps its spaces on one line;
// a read-only or disabled field's editor is not editable, and outside a text control the editor
// is an ordinary div. A keypress of Enter or Space on the editor activates it (the page moving
// focus by the arrow keys) only where its keys do not edit.
TEST_F(LayoutDomHooksTest, InnerEditorStyleAndKeys) {
  frames_.page_settings_flags = kPageSettingSpatialNavigation;
  struct Case {
    const char* attribute;  // set on the field, or null
    bool editable;
  } cases[] = {{nullptr, true}, {"readonly", false}, {"disabled", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute != nullptr ? c.attribute : "-");
    auto* input = InputElement::Create(*document());
    input->SetAttributeByName(Str("value"), Str("a  b"), &errors_);
    if (c.attribute != nullptr) input->SetAttributeByName(Str(c.attribute), Str(""), &errors_);
    body_->AppendChild(input, &errors_);
    Element* editor = static_cast<TextFieldInputBehavior*>(input->behavior())->InnerEditor();
    // Focusable, so that only its editability decides whether a key activates it.
    editor->SetAttributeByName(Str("tabindex"), Str("0"), &errors_);
    Update();
    ASSERT_NE(editor->CurrentComputedStyle(), nullptr);
    EXPECT_EQ(editor->IsEditableByStyle(), c.editable);
    EXPECT_EQ(runtime_base::WhiteSpaceOf(*editor->CurrentComputedStyle()),
              c.editable ? runtime_base::WhiteSpace::kPre : runtime_base::WhiteSpace::kNoWrap);
    for (char16_t key : {u'\r', u' ', u'a'}) {
      SCOPED_TRACE(static_cast<int>(key));
      runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
      record.header.kind = runtime_base::kInputCharacter;
      record.text[0] = key;
      KeyboardEvent* event = KeyboardEvent::CreateFromNative(nullptr, record);
      editor->DefaultEventHandler(event);
      EXPECT_EQ(event->HasFlag(kEventDefaultHandled), !c.editable && key != u'a');
    }
    body_->RemoveChild(input, &errors_);
  }
  // The editor follows the field becoming read-only, disabled or writable again.
  auto* input = InputElement::Create(*document());
  body_->AppendChild(input, &errors_);
  Element* editor = static_cast<TextFieldInputBehavior*>(input->behavior())->InnerEditor();
  struct Step {
    const char* attribute;
    bool set;
    bool editable;
  } steps[] = {{"readonly", true, false},
               {"readonly", false, true},
               {"disabled", true, false},
               {"disabled", false, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.set ? "+" : "-") + step.attribute);
    if (step.set) {
      input->SetAttributeByName(Str(step.attribute), Str(""), &errors_);
    } else {
      input->RemoveAttributeByName(Str(step.attribute));
    }
    Update();
    EXPECT_EQ(editor->IsEditableByStyle(), step.editable);
  }
  // A loose editor has no control to take its settings from.
  Element* loose = TextFieldEditorElement::Create(*document());
  body_->AppendChild(loose, &errors_);
  Update();
  ASSERT_NE(loose->CurrentComputedStyle(), nullptr);
  EXPECT_FALSE(loose->IsEditableByStyle());
  EXPECT_EQ(runtime_base::WhiteSpaceOf(*loose->CurrentComputedStyle()),
            runtime_base::WhiteSpace::kNormal);
}

}  // namespace
}  // namespace engine
