// The document's style recalculation through the real style hooks: elements of a document shown
// in a test frame get their styles from the default sheet, the document's style elements and
// their inline styles; later updates restyle only what the marks reach.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/trace/test/trace_test_support.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/computed/direction_aware_property.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_statistics.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/test/file_style_sheet_fetcher.h"
#include "engine/css/test/sheet_object_edits.h"
#include "engine/dom/collections/sibling_position_cache.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// An element class with its own style: told around its recalculation, and giving a style of its
// own (display: contents over the initial values).
class OwnStyleElement final : public HtmlElement {
 public:
  OwnStyleElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {
    SetFlag(kNodeHasOwnStyleHooks);
  }
  void WillRecalcStyle(int32_t change) override { calls.push_back("will"); }
  void DidRecalcStyle(int32_t change) override { calls.push_back("did"); }
  runtime_base::ComputedStyle* CustomStyleForLayout() override {
    runtime_base::ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, kDisplayContents);
    return style;
  }
  std::vector<std::string> calls;
};

// An element that notes, after its own recalculation, whether the walk keeps the sibling positions
// of `watched`'s children: the structural rules of those children, restyled earlier in the walk,
// asked for them.
class PositionProbeElement final : public HtmlElement {
 public:
  PositionProbeElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {
    SetFlag(kNodeHasOwnStyleHooks);
  }
  void DidRecalcStyle(int32_t change) override {
    SiblingPositionCache* cache = document()->sibling_position_cache();
    saw_cache = cache != nullptr;
    saw_record =
        cache != nullptr && watched != nullptr && cache->RecordOfParent(*watched) != nullptr;
  }
  Node* watched = nullptr;
  bool saw_cache = false;
  bool saw_record = false;
};

class StyleRecalculationTest : public testing::Test {
 protected:
  StyleRecalculationTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~StyleRecalculationTest() override { handle_.Remove(); }

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    html_ = Add(document(), "html");
    head_ = Add(html_, "head");
    body_ = Add(html_, "body");
  }
  void TearDown() override {
    // The styles go back while the style hooks that count them are still installed, those of
    // shadow trees too: a style left to a later collection would be released under no hooks.
    std::vector<Node*> roots = {html_};
    while (!roots.empty()) {
      Node* root = roots.back();
      roots.pop_back();
      for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
        if (!node->IsElementNode()) continue;
        auto* element = static_cast<Element*>(node);
        if (ElementExtraData* extra = element->ElementExtra()) extra->SetNonAttachedStyle(nullptr);
        for (ShadowRoot* shadow = element->FirstShadowRoot(); shadow != nullptr;
             shadow = shadow->OlderShadowRoot()) {
          roots.push_back(shadow);
        }
      }
    }
    frames_.Clear();
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
  }

  Document* document() const { return frame_->document; }
  StyleEngineState* state() const { return document()->style_engine(); }
  Element* Add(Node* parent, const char* tag) {
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    parent->AppendChild(element, &errors_);
    return element;
  }
  static RefString Str(const std::string& text) { return StyleText(text); }
  StyleElement* AddStyle(Element* parent, const std::string& text) {
    auto* style = static_cast<StyleElement*>(Add(parent, "style"));
    style->AppendChild(document()->CreateTextNode(Str(text)), &errors_);
    return style;
  }
  void SetAttr(Element* element, const char* name, const std::string& value) {
    element->SetAttributeByName(Str(name), Str(value), &errors_);
  }
  void Update() {
    document()->RunStyleUpdate();
    ASSERT_FALSE(document()->NeedsLayoutTreeUpdate());
  }
  static const runtime_base::ComputedStyle& StyleOf(Element* element) {
    EXPECT_NE(element->CurrentComputedStyle(), nullptr) << NodeLabel(element);
    return *element->CurrentComputedStyle();
  }
  static std::string Computed(Element* element, int32_t property) {
    return StyleTextUtf8(ComputedTextForProperty(property, StyleOf(element)));
  }
  std::vector<Element*> Elements() const {
    std::vector<Element*> out;
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (node->IsElementNode()) out.push_back(static_cast<Element*>(node));
    }
    return out;
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  BindingErrorState errors_;
  TestFrame* frame_ = nullptr;
  Element* html_ = nullptr;
  Element* head_ = nullptr;
  Element* body_ = nullptr;
};

// Golden dump: each case's input is an author sheet for the fixed tree
// html > head > style, body > div#main.box[style] > p > span, body > section; the dump lists,
// per element, its display and every property whose computed text differs from the initial one.
TEST_F(StyleRecalculationTest, TheWalkGivesEveryElementItsComputedStyle) {
  RunStyleGoldenFile("recalculated-styles", [this](const RefString& sheet) {
    AddStyle(head_, StyleTextUtf8(sheet));
    Element* div = Add(body_, "div");
    SetAttr(div, "id", "main");
    SetAttr(div, "class", "box");
    SetAttr(div, "style", "color: rgb(1, 2, 3); padding-left: 4px");
    Element* p = Add(div, "p");
    Add(p, "span");
    Add(body_, "section");
    Update();
    runtime_base::ComputedStyle* initial =
        state()->resolution_engine()->CreateInitialElementStyle();
    std::string out;
    for (Element* element : Elements()) {
      const runtime_base::ComputedStyle& style = StyleOf(element);
      std::string tag = NodeLabel(element);
      for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
        // Shorthands read as their longhands, which are listed.
        if (IsShorthandProperty(id)) continue;
        if (ResolveDirectionAwareProperty(id, style.IsRightToLeft() ? 1 : 0,
                                          style.GetWritingMode()) != id) {
          continue;
        }
        std::string value = StyleTextUtf8(ComputedTextForProperty(id, style));
        if (value.empty()) continue;
        if (id != kPropertyDisplay &&
            value == StyleTextUtf8(ComputedTextForProperty(id, *initial))) {
          continue;
        }
        StyleNameText name = PropertyNameText(id);
        out += tag + " " + std::string(name.characters, name.length) + " = " + value + "\n";
      }
    }
    runtime_base::ComputedStyle::Release(initial);
    // The next case starts from an empty head and body.
    while (head_->firstChild() != nullptr) head_->RemoveChild(head_->firstChild(), &errors_);
    while (body_->firstChild() != nullptr) body_->RemoveChild(body_->firstChild(), &errors_);
    return out;
  });
}

TEST_F(StyleRecalculationTest, AChangeInASubtreeRestylesThatSubtreeOnly) {
  Element* left = Add(body_, "div");
  Element* left_child = Add(left, "span");
  Element* right = Add(body_, "div");
  Element* right_child = Add(right, "span");
  AddStyle(head_, ".on { color: rgb(9, 9, 9) }");
  Update();
  int32_t restyled = state()->element_style_count + state()->styles_shared;
  const runtime_base::ComputedStyle* right_style = right->CurrentComputedStyle();
  const runtime_base::ComputedStyle* right_child_style = right_child->CurrentComputedStyle();
  SetAttr(left_child, "class", "on");
  Update();
  EXPECT_EQ(Computed(left_child, kPropertyColor), "rgb(9, 9, 9)");
  // The class change restyles what the .on rule reaches: the span alone, not its parent or the
  // other subtree.
  EXPECT_EQ(state()->element_style_count + state()->styles_shared - restyled, 1);
  EXPECT_EQ(right->CurrentComputedStyle(), right_style);
  EXPECT_EQ(right_child->CurrentComputedStyle(), right_child_style);
}

// A child inserted or removed restyles itself and the siblings whose positional rules change, not
// the parent's subtree. Each case: a sheet, a list of five li children, one insertion (at
// `insert_at`, -1 for none) or removal (`remove_at`), then the colours of the resulting children
// and how many elements the update restyled.
TEST_F(StyleRecalculationTest, AChildInOrOutRestylesOnlyTheSiblingsItsRulesReach) {
  struct Case {
    const char* name;
    const char* sheet;
    int insert_at;
    int remove_at;
    std::vector<const char*> colors;  // 'r' for the rule's colour, '-' for the initial black
    int restyled;  // -1: not counted (sibling rules restyle every later sibling of the parent)
  };
  const std::vector<Case> cases = {
      {"no positional rule",
       "li { color: rgb(0, 0, 0) }",
       2,
       -1,
       {"-", "-", "-", "-", "-", "-"},
       1},
      {"first child, inserted first",
       "li:first-child { color: rgb(9, 0, 0) }",
       0,
       -1,
       {"r", "-", "-", "-", "-", "-"},
       2},
      {"first child, first removed",
       "li:first-child { color: rgb(9, 0, 0) }",
       -1,
       0,
       {"r", "-", "-", "-"},
       1},
      {"last child, appended",
       "li:last-child { color: rgb(9, 0, 0) }",
       5,
       -1,
       {"-", "-", "-", "-", "-", "r"},
       2},
      {"last child, last removed",
       "li:last-child { color: rgb(9, 0, 0) }",
       -1,
       4,
       {"-", "-", "-", "r"},
       1},
      {"adjacent sibling",
       ".new + li { color: rgb(9, 0, 0) }",
       2,
       -1,
       {"-", "-", "-", "r", "-", "-"},
       -1},
      {"following siblings",
       ".new ~ li { color: rgb(9, 0, 0) }",
       3,
       -1,
       {"-", "-", "-", "-", "r", "r"},
       -1},
      {"removed adjacent sibling",
       ".gone + li { color: rgb(9, 0, 0) }",
       -1,
       1,
       {"-", "-", "-", "-"},
       -1},
      {"position from the start",
       "li:nth-child(3) { color: rgb(9, 0, 0) }",
       0,
       -1,
       {"-", "-", "r", "-", "-", "-"},
       -1},
      {"position from the end",
       "li:nth-last-child(2) { color: rgb(9, 0, 0) }",
       5,
       -1,
       {"-", "-", "-", "-", "r", "-"},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyleElement* style = AddStyle(head_, c.sheet);
    Element* list = Add(body_, "ul");
    std::vector<Element*> items;
    for (int i = 0; i < 5; ++i) items.push_back(Add(list, "li"));
    if (c.remove_at >= 0) SetAttr(items[c.remove_at], "class", "gone");
    // An unrelated subtree beside the list, never to be restyled.
    Element* aside = Add(body_, "div");
    Element* aside_child = Add(aside, "p");
    Update();
    const runtime_base::ComputedStyle* aside_style = aside_child->CurrentComputedStyle();
    int32_t before = state()->element_style_count + state()->styles_shared;
    if (c.insert_at >= 0) {
      Element* fresh = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("li")).get());
      SetAttr(fresh, "class", "new");
      Node* reference = c.insert_at < 5 ? items[c.insert_at] : nullptr;
      list->InsertBefore(fresh, reference, &errors_);
    } else {
      list->RemoveChild(items[c.remove_at], &errors_);
    }
    Update();
    size_t index = 0;
    for (Node* child = list->firstChild(); child != nullptr; child = child->nextSibling()) {
      SCOPED_TRACE(index);
      ASSERT_LT(index, c.colors.size());
      std::string want = std::string(c.colors[index++]) == "r" ? "rgb(9, 0, 0)" : "rgb(0, 0, 0)";
      EXPECT_EQ(Computed(static_cast<Element*>(child), kPropertyColor), want);
    }
    EXPECT_EQ(index, c.colors.size());
    if (c.restyled >= 0) {
      EXPECT_EQ(state()->element_style_count + state()->styles_shared - before, c.restyled);
    }
    EXPECT_EQ(list->StyleChangeType(), 0u);
    EXPECT_EQ(aside_child->CurrentComputedStyle(), aside_style);
    body_->RemoveChild(list, &errors_);
    body_->RemoveChild(aside, &errors_);
    head_->RemoveChild(style, &errors_);
    Update();
  }
}

// A child's text or element in or out restyles the parent only when a rule matched it by being
// empty, and the subtree of an element that draws a first letter from its text.
TEST_F(StyleRecalculationTest, AChildChangeRestylesAnEmptyMatchedParent) {
  AddStyle(head_, "div:empty { color: rgb(7, 0, 0) } div:empty span { color: rgb(1, 1, 1) }");
  Element* empty = Add(body_, "div");
  Element* filled = Add(body_, "div");
  Add(filled, "b");
  Update();
  EXPECT_EQ(Computed(empty, kPropertyColor), "rgb(7, 0, 0)");
  EXPECT_EQ(Computed(filled, kPropertyColor), "rgb(0, 0, 0)");
  // Text with characters makes the element non-empty; an element child as well.
  Text* text = document()->CreateTextNode(Str(""));
  empty->AppendChild(text, &errors_);
  Update();
  EXPECT_EQ(Computed(empty, kPropertyColor), "rgb(7, 0, 0)");
  text->SetData(Str("x"));
  Update();
  EXPECT_EQ(Computed(empty, kPropertyColor), "rgb(0, 0, 0)");
  text->SetData(Str(""));
  Update();
  EXPECT_EQ(Computed(empty, kPropertyColor), "rgb(7, 0, 0)");
  filled->RemoveChild(filled->firstChild(), &errors_);
  Update();
  EXPECT_EQ(Computed(filled, kPropertyColor), "rgb(7, 0, 0)");
  Element* span = Add(empty, "span");
  Update();
  EXPECT_EQ(Computed(empty, kPropertyColor), "rgb(0, 0, 0)");
  EXPECT_EQ(Computed(span, kPropertyColor), "rgb(0, 0, 0)");
}

// A sheet added to the document once the body exists restyles what its rules can match, not the
// document whole; one with a rule whose features cannot be followed still restyles everything.
TEST_F(StyleRecalculationTest, ADocumentSheetRestylesOnlyWhatItsRulesReach) {
  struct Case {
    const char* sheet;
    bool whole_document;
  };
  for (const Case& c : {Case{".target { color: rgb(3, 0, 0) }", false},
                        Case{"#target-id { color: rgb(3, 0, 0) }", false},
                        Case{"* { color: rgb(3, 0, 0) }", true}}) {
    SCOPED_TRACE(c.sheet);
    std::vector<Element*> added;
    for (int i = 0; i < 8; ++i) added.push_back(Add(body_, "div"));
    Element* target = added[4];
    SetAttr(target, "class", "target");
    SetAttr(target, "id", "target-id");
    Update();
    uint32_t whole = state()->sheet_restyles();
    int32_t before = state()->element_style_count + state()->styles_shared;
    StyleElement* style = AddStyle(head_, c.sheet);
    Update();
    EXPECT_EQ(Computed(target, kPropertyColor), "rgb(3, 0, 0)");
    int32_t restyled = state()->element_style_count + state()->styles_shared - before;
    if (c.whole_document) {
      EXPECT_EQ(state()->sheet_restyles(), whole + 1);
      EXPECT_GE(restyled, static_cast<int32_t>(Elements().size()) - 1);
    } else {
      EXPECT_EQ(state()->sheet_restyles(), whole);
      EXPECT_EQ(Computed(added[3], kPropertyColor), "rgb(0, 0, 0)");
      // The new style element and the target.
      EXPECT_LE(restyled, 2);
    }
    // Taking the sheet out again restyles the target back.
    head_->RemoveChild(style, &errors_);
    Update();
    EXPECT_EQ(Computed(target, kPropertyColor), "rgb(0, 0, 0)");
    for (Element* element : added) body_->RemoveChild(element, &errors_);
    Update();
  }
}

// Each recalculation walk writes the resolution statistics so far to the trace while the style
// category records: the styles made and the matched-property cache's use.
TEST_F(StyleRecalculationTest, ARecalculationTracesItsStatistics) {
  Element* div = Add(body_, "div");
  Update();
  base::StartTraceRecordingForTesting(kStyleRecalcTraceCategory);
  div->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
  Update();
  std::vector<std::string> events = base::StopTraceRecordingForTesting();
  std::string found;
  for (const std::string& event : events) {
    if (event.find("StyleRecalcStatistics") != std::string::npos) found = event;
  }
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found.find("\"elementsStyled\":"), std::string::npos) << found;
  EXPECT_EQ(found.find("\"elementsStyled\":0"), std::string::npos) << found;
}

// While the style trace records, each recalculation counts into a record of its own kept by the
// style state: rules matched, rules the matcher refused and rules the ancestor filter skipped,
// sharing lookups and what became of them, styles changed and kept. Without the trace there is
// no record.
TEST_F(StyleRecalculationTest, EachRecalculationCountsIntoARecordOfItsOwn) {
  AddStyle(head_, "li:first-child { color: rgb(1, 1, 1) } section span { color: rgb(2, 2, 2) }");
  Element* list = Add(body_, "ul");
  for (int i = 0; i < 4; ++i) Add(list, "li");
  Element* div = Add(body_, "div");
  Add(div, "span");
  Element* plain = Add(body_, "article");
  for (int i = 0; i < 3; ++i) Add(plain, "p");
  SetAttr(static_cast<Element*>(plain->lastChild()), "title", "other");
  base::StartTraceRecordingForTesting(kStyleRecalcTraceCategory);
  Update();
  const StyleStatistics* record = state()->statistics();
  ASSERT_NE(record, nullptr);
  for (StyleStatistics::Counter counter :
       {StyleStatistics::kRulesMatched, StyleStatistics::kRulesRejected,
        StyleStatistics::kRulesFastRejected, StyleStatistics::kSharedStyleLookups,
        StyleStatistics::kSharedStyleCandidatesLookedAt, StyleStatistics::kSharedStyleFound,
        StyleStatistics::kSharedStyleRejectedByUncommonAttributes, StyleStatistics::kElementsStyled,
        StyleStatistics::kStylesChanged}) {
    EXPECT_GT(record->Get(counter), 0u) << StyleStatistics::KeyOf(counter);
  }
  // The next recalculation starts from zero.
  div->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
  Update();
  ASSERT_EQ(state()->statistics(), record);
  EXPECT_EQ(record->Get(StyleStatistics::kElementsStyled), 1u);
  EXPECT_EQ(record->Get(StyleStatistics::kStylesUnchanged), 1u);
  EXPECT_EQ(record->Get(StyleStatistics::kSharedStyleFound), 0u);
  std::vector<std::string> events = base::StopTraceRecordingForTesting();
  std::string last;
  for (const std::string& event : events) {
    if (event.find("StyleRecalcStatistics") != std::string::npos) last = event;
  }
  EXPECT_NE(last.find("\"elementsStyled\":1"), std::string::npos) << last;
  div->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
  Update();
  EXPECT_EQ(state()->statistics(), nullptr);
}

TEST_F(StyleRecalculationTest, AnUnchangedStyleIsKeptWithoutADiff) {
  Element* div = Add(body_, "div");
  Update();
  const runtime_base::ComputedStyle* before = div->CurrentComputedStyle();
  uint32_t unchanged = state()->styles_unchanged;
  div->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
  Update();
  EXPECT_EQ(div->CurrentComputedStyle(), before);
  EXPECT_EQ(state()->styles_unchanged, unchanged + 1);
}

TEST_F(StyleRecalculationTest, ADisplayChangeReattachesAndRestylesTheSubtree) {
  AddStyle(head_, ".hidden { display: none } .hidden span { color: rgb(5, 5, 5) }");
  Element* p = Add(body_, "p");
  Element* span = Add(p, "span");
  Update();
  EXPECT_EQ(Computed(p, kPropertyDisplay), "block");
  uint32_t changed = state()->styles_changed;
  SetAttr(p, "class", "hidden");
  Update();
  EXPECT_EQ(Computed(p, kPropertyDisplay), "none");
  EXPECT_EQ(Computed(span, kPropertyColor), "rgb(5, 5, 5)");
  EXPECT_GE(state()->styles_changed, changed + 2);
  for (Node* node : std::vector<Node*>{document(), html_, body_, p, span}) {
    EXPECT_FALSE(node->HasFlag(kNodeNeedsLayoutReattach | kNodeChildNeedsLayoutReattach |
                               kNodeChildNeedsStyleRecalc | kNodeStyleChangeMask))
        << NodeLabel(node);
  }
}

// The edited sheet's rules name only p: the p and the b that inherits from it are restyled, once.
TEST_F(StyleRecalculationTest, EditingAStyleElementRestylesWhatItsRulesReachOnce) {
  StyleElement* style = AddStyle(head_, "p { color: rgb(1, 1, 1) }");
  Element* p = Add(body_, "p");
  Add(p, "b");
  Update();
  int32_t resolved = state()->element_style_count;
  static_cast<CharacterData*>(style->firstChild())->SetData(Str("p { color: rgb(2, 2, 2) }"));
  Update();
  EXPECT_EQ(Computed(p, kPropertyColor), "rgb(2, 2, 2)");
  EXPECT_EQ(state()->element_style_count - resolved, 2);
}

TEST_F(StyleRecalculationTest, AnImportedSheetAppliesOnceItsDownloadEnds) {
  std::string pattern = (std::filesystem::temp_directory_path() / "imports-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::ofstream(pattern + "/b.css") << "p { color: rgb(4, 4, 4) }";
  FileStyleSheetFetcher fetcher;
  fetcher.set_root(pattern);
  AddStyle(head_, "@import 'b.css'; p { background-color: rgb(1, 1, 1) }");
  Element* p = Add(body_, "p");
  Update();
  EXPECT_NE(Computed(p, kPropertyColor), "rgb(4, 4, 4)");
  EXPECT_EQ(fetcher.FinishPending(), 1);
  Update();
  EXPECT_EQ(Computed(p, kPropertyColor), "rgb(4, 4, 4)");
  std::filesystem::remove_all(pattern);
}

TEST_F(StyleRecalculationTest, ScriptEditsOfASheetChangeTheAppliedStyle) {
  StyleElement* style = AddStyle(head_, "p { color: rgb(1, 1, 1) }");
  Element* p = Add(body_, "p");
  Update();
  StyleSheet* sheet = style->sheet_object();
  ASSERT_NE(sheet, nullptr);
  // Each edit changes the sheet's rules in place; the next update applies them.
  ASSERT_TRUE(InsertRuleInSheet(sheet, "p { color: rgb(3, 3, 3) }", 1));
  Update();
  EXPECT_EQ(Computed(p, kPropertyColor), "rgb(3, 3, 3)");
  ASSERT_TRUE(SetSelectorTextInSheet(sheet, 1, "b"));
  Update();
  EXPECT_EQ(Computed(p, kPropertyColor), "rgb(1, 1, 1)");
  ASSERT_TRUE(SetRulePropertyInSheet(sheet, 0, "color", "rgb(4, 4, 4)"));
  Update();
  EXPECT_EQ(Computed(p, kPropertyColor), "rgb(4, 4, 4)");
  SetSheetDisabled(sheet, true);
  Update();
  EXPECT_NE(Computed(p, kPropertyColor), "rgb(4, 4, 4)");
}

TEST_F(StyleRecalculationTest, AStyleElementsMediaAttributeDecidesWhetherItsSheetApplies) {
  Element* p = Add(body_, "p");
  StyleElement* print = static_cast<StyleElement*>(Add(head_, "style"));
  SetAttr(print, "media", "print");
  print->AppendChild(document()->CreateTextNode(Str("p { color: rgb(5, 5, 5) }")), &errors_);
  StyleElement* screen = static_cast<StyleElement*>(Add(head_, "style"));
  SetAttr(screen, "media", "screen, print");
  screen->AppendChild(document()->CreateTextNode(Str("p { width: 7px }")), &errors_);
  Update();
  EXPECT_NE(Computed(p, kPropertyColor), "rgb(5, 5, 5)");
  EXPECT_EQ(Computed(p, kPropertyWidth), "7px");
}

// Marks the element alone, as a targeted invalidation of its own attribute would (attribute
// changes still mark the parent's whole subtree).
void MarkOnly(Element* element) {
  Node* parent = element->parentNode();
  parent->ClearFlag(kNodeStyleChangeMask);
  element->ClearFlag(kNodeStyleChangeMask);
  element->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
}

TEST_F(StyleRecalculationTest, OnlyIndependentlyInheritedChangesAreCopiedWithoutResolving) {
  AddStyle(head_, ".own { visibility: visible }");
  Element* div = Add(body_, "div");
  Element* p = Add(div, "p");
  Element* span = Add(p, "span");
  Element* own = Add(div, "em");
  SetAttr(own, "class", "own");
  Update();

  // visibility is independent: the div resolves, p and span take the value by copying, and em,
  // whose own rule sets it, resolves and keeps its own value.
  SetAttr(div, "style", "visibility: hidden");
  MarkOnly(div);
  int32_t resolved = state()->element_style_count;
  uint32_t propagated = state()->styles_propagated;
  Update();
  EXPECT_EQ(state()->element_style_count - resolved, 2);
  EXPECT_EQ(state()->styles_propagated - propagated, 2u);
  EXPECT_EQ(Computed(p, kPropertyVisibility), "hidden");
  EXPECT_EQ(Computed(span, kPropertyVisibility), "hidden");
  EXPECT_EQ(Computed(own, kPropertyVisibility), "visible");

  // colour is not: every descendant resolves again and takes it.
  SetAttr(div, "style", "visibility: hidden; color: rgb(7, 7, 7)");
  MarkOnly(div);
  resolved = state()->element_style_count;
  propagated = state()->styles_propagated;
  Update();
  EXPECT_EQ(state()->element_style_count - resolved, 4);
  EXPECT_EQ(state()->styles_propagated, propagated);
  EXPECT_EQ(Computed(span, kPropertyColor), "rgb(7, 7, 7)");
  EXPECT_EQ(Computed(span, kPropertyVisibility), "hidden");
}

TEST_F(StyleRecalculationTest, SiblingsShareAStyleOnlyWhenNothingButTagAndAttributesDecide) {
  struct Case {
    const char* sheet;
    bool shared;
  };
  const Case cases[] = {
      {".y { color: rgb(1, 1, 1) }", true},
      {"div > .y { color: rgb(1, 1, 1) }", true},
      {"p:first-child { color: rgb(1, 1, 1) }", false},
      {"p + p { color: rgb(1, 1, 1) }", false},
      {"p:hover { color: rgb(1, 1, 1) }", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    StyleElement* sheet = AddStyle(head_, c.sheet);
    Element* div = Add(body_, "div");
    Element* first = Add(div, "p");
    Element* second = Add(div, "p");
    Element* other = Add(div, "p");
    SetAttr(first, "class", "y");
    SetAttr(second, "class", "y");
    SetAttr(other, "class", "z");
    Update();
    EXPECT_EQ(first->CurrentComputedStyle() == second->CurrentComputedStyle(), c.shared);
    EXPECT_NE(other->CurrentComputedStyle(), first->CurrentComputedStyle());
    // Shared or not, each element has the style its own rules give.
    for (Element* element : {first, second}) {
      runtime_base::ComputedStyle* own =
          GetStyleDomHooks()->ResolveStyleFor(*element, div->CurrentComputedStyle());
      EXPECT_EQ(Computed(element, kPropertyColor),
                StyleTextUtf8(ComputedTextForProperty(kPropertyColor, *own)));
      runtime_base::ComputedStyle::Release(own);
    }
    body_->RemoveChild(div, &errors_);
    head_->RemoveChild(sheet, &errors_);
  }
  // An inline style keeps the element's style its own.
  Element* a = Add(body_, "p");
  Element* b = Add(body_, "p");
  SetAttr(b, "style", "color: rgb(2, 2, 2)");
  SetAttr(a, "style", "color: rgb(2, 2, 2)");
  Update();
  EXPECT_NE(a->CurrentComputedStyle(), b->CurrentComputedStyle());
}

TEST_F(StyleRecalculationTest, TheAncestorFilterSkipsRulesButNeverAMatch) {
  AddStyle(head_, ".absent span { color: rgb(1, 0, 0) } div span { color: rgb(0, 2, 0) }");
  Element* div = Add(body_, "div");
  Element* span = Add(Add(div, "b"), "span");
  uint32_t rejections = state()->filter_rejections;
  Update();
  EXPECT_GT(state()->filter_rejections, rejections);
  EXPECT_EQ(Computed(span, kPropertyColor), "rgb(0, 2, 0)");
  // The class arrives; a later walk that reaches the span alone still sees its whole path, so
  // the more specific rule now matches.
  SetAttr(div, "class", "absent");
  body_->ClearFlag(kNodeStyleChangeMask);
  MarkOnly(span);
  Update();
  EXPECT_EQ(Computed(span, kPropertyColor), "rgb(1, 0, 0)");
}

TEST_F(StyleRecalculationTest, ElementsOfAShadowTreeAreStyledFromTheirHost) {
  AddStyle(head_, ".host { color: rgb(4, 4, 4) }");
  Element* host = Add(body_, "div");
  SetAttr(host, "class", "host");
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = Add(root, "span");
  Update();
  EXPECT_EQ(Computed(inner, kPropertyColor), "rgb(4, 4, 4)");
  SetAttr(host, "class", "");
  Update();
  EXPECT_EQ(Computed(inner, kPropertyColor), Computed(body_, kPropertyColor));
  EXPECT_FALSE(root->HasFlag(kNodeChildNeedsStyleRecalc | kNodeStyleChangeMask));
}

// A change of the viewport's size restyles the elements whose styles used viewport units, in
// shadow trees as in the document's own tree, and no others.
TEST_F(StyleRecalculationTest, AViewportChangeRestylesViewportUnitStylesInShadowTreesToo) {
  Element* outer = Add(body_, "div");
  SetAttr(outer, "style", "width: 10vw");
  Element* fixed = Add(body_, "div");
  SetAttr(fixed, "style", "width: 10px");
  Element* host = Add(body_, "div");
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = Add(root, "span");
  SetAttr(inner, "style", "height: 5vh");
  Element* nested_host = Add(root, "div");
  ShadowRoot* nested = nested_host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(nested, nullptr);
  Element* deep = Add(nested, "span");
  SetAttr(deep, "style", "width: 1vmin");
  Update();
  ASSERT_TRUE(inner->CurrentComputedStyle()->UsesViewportUnits());
  document()->ViewportDependentStylesChanged();
  for (Element* element : {outer, inner, deep}) {
    EXPECT_EQ(element->StyleChangeType(), kNodeLocalStyleChange);
  }
  EXPECT_EQ(fixed->StyleChangeType(), 0u);
  EXPECT_EQ(host->StyleChangeType(), 0u);
}

// A child of a display: contents element is laid out by the element's own parent box, so it is
// adjusted against that box's style: a flex container's grandchild through such an element is a
// flex item and blockified, and a plain block's grandchild keeps its inline display.
TEST_F(StyleRecalculationTest, AChildOfAContentsElementIsAdjustedByTheBoxItGoesUnder) {
  AddStyle(head_, ".f { display: flex } .c { display: contents }");
  Element* flex = Add(body_, "div");
  SetAttr(flex, "class", "f");
  Element* contents = Add(flex, "div");
  SetAttr(contents, "class", "c");
  Element* item = Add(contents, "span");
  Element* plain_contents = Add(body_, "div");
  SetAttr(plain_contents, "class", "c");
  Element* inline_child = Add(plain_contents, "span");
  Update();
  EXPECT_EQ(Computed(contents, kPropertyDisplay), "contents");
  EXPECT_EQ(Computed(item, kPropertyDisplay), "block");
  EXPECT_EQ(Computed(inline_child, kPropertyDisplay), "inline");
}

TEST_F(StyleRecalculationTest, ABoxlessContentsElementKeepsItsStyle) {
  AddStyle(head_, ".c { display: contents; color: rgb(6, 6, 6) }");
  Element* contents = Add(body_, "div");
  SetAttr(contents, "class", "c");
  Element* inside = Add(contents, "span");
  Element* block = Add(body_, "div");
  Element* option = Add(body_, "option");
  Update();
  EXPECT_TRUE(contents->IsBoxlessWithStoredStyle());
  EXPECT_EQ(Computed(inside, kPropertyColor), "rgb(6, 6, 6)");
  EXPECT_FALSE(block->IsBoxlessWithStoredStyle());
  EXPECT_FALSE(block->ShouldStoreNonAttachedStyle(block->CurrentComputedStyle()));
  EXPECT_TRUE(option->ShouldStoreNonAttachedStyle(option->CurrentComputedStyle()));
  // Restyled, the contents element keeps a style in place.
  contents->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
  Update();
  EXPECT_TRUE(contents->IsBoxlessWithStoredStyle());
  // An element no walk reached yet is resolved on query and keeps the result.
  Element* late = Add(contents, "em");
  runtime_base::ComputedStyle* queried = late->ComputedStyleForQuery();
  ASSERT_NE(queried, nullptr);
  EXPECT_EQ(late->NonAttachedStyle(), queried);
  EXPECT_EQ(Computed(late, kPropertyColor), "rgb(6, 6, 6)");
  Update();
}

TEST_F(StyleRecalculationTest, AClassWithItsOwnStyleIsToldAndGivesTheStyle) {
  auto* own =
      MakeNode<OwnStyleElement>(QualifiedNameRef::Adopt(HtmlTagName("div")).get(), document());
  body_->AppendChild(own, &errors_);
  Update();
  EXPECT_EQ(own->calls, (std::vector<std::string>{"will", "did"}));
  EXPECT_EQ(Computed(own, kPropertyDisplay), "contents");
  EXPECT_FALSE(own->QualifiesForStyleSharing());
}

// A long list's structural rules read positions from one cache per walk, which records the
// parent once a child's position passes 32; the positions stay right with and without a record,
// and the cache is gone once the walk ends.
TEST_F(StyleRecalculationTest, StructuralRulesOfALongListShareTheWalksSiblingPositions) {
  AddStyle(head_,
           "li:nth-child(34) { color: rgb(1, 1, 1) } li:nth-last-child(3) { color: rgb(2, 2, 2) }"
           " li:nth-of-type(36) { color: rgb(3, 3, 3) } li:nth-child(2) { color: rgb(4, 4, 4) }");
  // The walk restyles children from the last to the first: the list before the probe.
  auto* probe =
      MakeNode<PositionProbeElement>(QualifiedNameRef::Adopt(HtmlTagName("div")).get(), document());
  body_->AppendChild(probe, &errors_);
  Element* list = Add(body_, "ul");
  std::vector<Element*> items;
  for (int i = 0; i < 40; ++i) items.push_back(Add(list, "li"));
  list->AppendChild(document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get()),
                    &errors_);
  probe->watched = list;
  Update();
  EXPECT_TRUE(probe->saw_cache);
  EXPECT_TRUE(probe->saw_record);
  EXPECT_EQ(document()->sibling_position_cache(), nullptr);
  struct Case {
    int position;  // 1-based among the list's 41 children
    const char* color;
  };
  for (const Case& c :
       {Case{2, "rgb(4, 4, 4)"}, Case{34, "rgb(1, 1, 1)"}, Case{36, "rgb(3, 3, 3)"},
        Case{39, "rgb(2, 2, 2)"}, Case{33, "rgb(0, 0, 0)"}, Case{35, "rgb(0, 0, 0)"}}) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(Computed(items[c.position - 1], kPropertyColor), c.color);
  }
}

TEST_F(StyleRecalculationTest, AnIdThatARuleNamesKeepsTheElementFromSharing) {
  AddStyle(head_, "#named { color: rgb(3, 3, 3) }");
  Element* div = Add(body_, "div");
  Element* named = Add(div, "p");
  Element* plain = Add(div, "p");
  SetAttr(named, "id", "named");
  SetAttr(plain, "id", "plain");
  Update();
  EXPECT_FALSE(named->QualifiesForStyleSharing());
  EXPECT_TRUE(plain->QualifiesForStyleSharing());
  EXPECT_EQ(Computed(named, kPropertyColor), "rgb(3, 3, 3)");
  // A sheet added since the last update leaves the features stale: asking then is a fault.
  AddStyle(head_, "#plain { color: rgb(4, 4, 4) }");
  ASSERT_TRUE(state()->HasPendingStyleWork());
  EXPECT_DEATH(plain->QualifiesForStyleSharing(), "rule features are stale");
  Update();
  EXPECT_FALSE(plain->QualifiesForStyleSharing());
}

// Children of a parent whose children match by state, order or position never share: the
// siblings' styles may differ though their tags and attributes agree.
TEST_F(StyleRecalculationTest, ChildrenOfAParentWithChildDependentRulesDoNotShare) {
  AddStyle(head_, "li:first-child { color: rgb(5, 5, 5) }");
  Element* list = Add(body_, "ul");
  Element* first = Add(list, "li");
  Element* second = Add(list, "li");
  Element* other = Add(body_, "div");
  Element* plain = Add(other, "p");
  Update();
  // Matching the first-child rule marked the list.
  EXPECT_FALSE(second->QualifiesForStyleSharing());
  EXPECT_TRUE(plain->QualifiesForStyleSharing());
  for (uint32_t flag : {kExtraChildrenAffectedByFirstChildRules, kExtraChildrenAffectedByHover,
                        kExtraChildrenAffectedByFocusWithin}) {
    other->EnsureExtraData()->SetFlag(flag);
    EXPECT_FALSE(plain->QualifiesForStyleSharing()) << flag;
    other->EnsureExtraData()->ClearFlag(flag);
  }
  EXPECT_TRUE(plain->QualifiesForStyleSharing());
  EXPECT_EQ(Computed(first, kPropertyColor), "rgb(5, 5, 5)");
  EXPECT_NE(Computed(second, kPropertyColor), "rgb(5, 5, 5)");
}

TEST_F(StyleRecalculationTest, AQueryForAPseudoKindDescendsToItsPseudoElement) {
  Element* div = Add(body_, "div");
  Update();
  // No rule gives the element a before style: the query reads the inherited style of that kind,
  // and no pseudo-element is made.
  runtime_base::ComputedStyle* inherited = div->ComputedStyleForQuery(kPseudoKindBefore);
  ASSERT_NE(inherited, nullptr);
  EXPECT_EQ(PseudoKind(*inherited), static_cast<uint32_t>(kPseudoKindBefore));
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindBefore), nullptr);
  PseudoElement* before = PseudoElement::Create(div, kPseudoKindBefore);
  before->InsertedInto(div);
  div->SetPseudoElement(kPseudoKindBefore, before);
  runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
  before->StoreNonAttachedStyle(style);
  EXPECT_EQ(div->ComputedStyleForQuery(kPseudoKindBefore), style);
  EXPECT_NE(div->ComputedStyleForQuery(kPseudoKindAfter), style);
  div->SetPseudoElement(kPseudoKindBefore, nullptr);
}

TEST_F(StyleRecalculationTest, StyleTimingAddsUpParsingAndUpdatesUntilTheFirstPaint) {
  StyleTimingRecord* timing = StyleTimingRecord::From(*document());
  ASSERT_NE(timing, nullptr);
  EXPECT_EQ(StyleTimingRecord::From(*document()), timing);
  EXPECT_EQ(timing->document(), document());
  AddStyle(head_, std::string(2000, ' ') + "p { color: red } div { margin: 1px }");
  Add(body_, "p");
  Update();
  const double parsed = timing->parse_time_before_first_paint();
  const double updated = timing->update_time_before_first_paint();
  EXPECT_GT(parsed, 0);
  EXPECT_GT(updated, 0);

  PaintTimingRecord* paint = PaintTimingRecord::From(*document());
  paint->MarkFirstPaint(StyleTimingNow());
  const double first_paint = paint->first_paint();
  paint->MarkFirstPaint(first_paint + 5);
  EXPECT_EQ(paint->first_paint(), first_paint);

  AddStyle(head_, "span { color: blue }");
  Add(body_, "span");
  Update();
  timing->AddParseTime(1);
  timing->AddUpdateTime(1);
  EXPECT_EQ(timing->parse_time_before_first_paint(), parsed);
  EXPECT_EQ(timing->update_time_before_first_paint(), updated);
}

}  // namespace
}  // namespace engine
