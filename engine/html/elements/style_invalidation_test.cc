// Targeted style invalidation through the real style hooks: class, id, attribute, sibling and
// rule-set changes schedule what the rules' features say they reach, and the next style update
// restyles those elements only.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

class AllMedia final : public MediaQueryEvaluator {
 public:
  bool Evaluate(const ParsedMediaQueryList&, BufferVector<MediaQueryResult>*,
                BufferVector<MediaQueryResult>*) const override {
    return true;
  }
};

class StyleInvalidationTest : public testing::Test {
 protected:
  StyleInvalidationTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    SetStyleSheetObjectQuery(&StyleElement::SheetObjectOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~StyleInvalidationTest() override { handle_.Remove(); }

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    html_ = Add(document(), "html");
    head_ = Add(html_, "head");
    body_ = Add(html_, "body");
  }
  void TearDown() override {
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
    rules_.clear();
    frames_.Clear();
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
    SetStyleSheetObjectQuery(nullptr);
  }

  Document* document() const { return frame_->document; }
  StyleEngineState* state() const { return document()->style_engine(); }
  Element* Add(Node* parent, const char* tag, const char* classes = nullptr) {
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    if (classes != nullptr) SetAttr(element, "class", classes);
    parent->AppendChild(element, &errors_);
    return element;
  }
  void AddStyle(Element* parent, const std::string& text) {
    Element* style = Add(parent, "style");
    style->AppendChild(document()->CreateTextNode(StyleText(text)), &errors_);
  }
  void SetAttr(Element* element, const char* name, const std::string& value) {
    element->SetAttributeByName(StyleText(name), StyleText(value), &errors_);
  }
  void Update() {
    document()->RunStyleUpdate();
    ASSERT_FALSE(document()->NeedsLayoutTreeUpdate());
  }
  // Applies what is pending, as the next style update does first.
  void ApplyPending() { state()->pending_invalidations().Invalidate(*document()); }
  static bool Marked(const Node* node) { return node->StyleChangeType() != 0; }
  uint32_t Recalculated() const { return state()->styles_changed + state()->styles_unchanged; }
  std::string Color(Element* element) {
    return StyleTextUtf8(ComputedTextForProperty(kPropertyColor, *element->CurrentComputedStyle()));
  }
  // A rule set of `text` alone, kept alive until the test ends.
  RuleIndex* Rules(const std::string& text) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
    sheet->ParseText(StyleText(text));
    RuleIndex* index = RuleIndex::Create();
    index->AddRulesFromSheet(*sheet, AllMedia(), 0);
    index->CompactPendingRules();
    rules_.push_back(index);
    return index;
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
  std::vector<GcRootHandle<RuleIndex>> rules_;
};

TEST_F(StyleInvalidationTest, AClassChangeLooksUpTheAddedAndRemovedClassesOnly) {
  AddStyle(head_, ".a .x { color: red } .b .y { color: red } .c .z { color: red }");
  Element* div = Add(body_, "div", "a b");
  Element* x = Add(div, "span", "x");
  Element* y = Add(div, "span", "y");
  Element* z = Add(div, "span", "z");
  Update();
  SetAttr(div, "class", "b c");
  ApplyPending();
  // a went and c came: their descendants are restyled; b stayed, so y is not.
  EXPECT_TRUE(Marked(x));
  EXPECT_FALSE(Marked(y));
  EXPECT_TRUE(Marked(z));
  // None of the three sets names the div itself.
  EXPECT_FALSE(Marked(div));
  Update();
  EXPECT_EQ(Color(z), "rgb(255, 0, 0)");
  EXPECT_NE(Color(x), "rgb(255, 0, 0)");

  // From no class at all, the new list is looked up whole.
  Element* bare = Add(body_, "div");
  Element* under = Add(bare, "span", "y");
  Update();
  SetAttr(bare, "class", "b");
  ApplyPending();
  EXPECT_TRUE(Marked(under));
}

TEST_F(StyleInvalidationTest, IdAndAttributeChangesReachWhatTheirRulesName) {
  AddStyle(head_, "#x .in { color: red } [data-k] .at { color: red } #y { color: blue }");
  Element* div = Add(body_, "div");
  Element* in = Add(div, "span", "in");
  Element* at = Add(div, "span", "at");
  Update();
  SetAttr(div, "id", "x");
  ApplyPending();
  EXPECT_TRUE(Marked(in));
  EXPECT_FALSE(Marked(at));
  Update();
  SetAttr(div, "data-k", "1");
  ApplyPending();
  EXPECT_FALSE(Marked(in));
  EXPECT_TRUE(Marked(at));
  Update();
  // An id change to an id no rule names reaches what the old id reached.
  SetAttr(div, "id", "w");
  ApplyPending();
  EXPECT_TRUE(Marked(in));
  Update();
  // From an empty id to an empty id nothing is looked up.
  Element* empty = Add(body_, "div");
  SetAttr(empty, "id", "");
  Update();
  state()->ScheduleInvalidationsForIdChange(InternedString(StyleText("")),
                                            InternedString(StyleText("")), *empty);
  EXPECT_TRUE(state()->pending_invalidations().IsEmpty());
}

// The running page: toggling a class restyles that element alone, and the recalculation counts
// only it.
TEST_F(StyleInvalidationTest, TogglingAClassRestylesThatElementOnly) {
  AddStyle(head_, ".on { color: rgb(0, 128, 0) }");
  std::vector<Element*> items;
  for (int i = 0; i < 20; ++i) items.push_back(Add(body_, "div", "item"));
  Add(items[3], "span");
  Update();
  Element* target = items[7];
  uint32_t before = Recalculated();
  SetAttr(target, "class", "item on");
  Update();
  EXPECT_EQ(Color(target), "rgb(0, 128, 0)");
  EXPECT_EQ(Recalculated() - before, 1u);
  EXPECT_NE(Color(items[6]), "rgb(0, 128, 0)");
  before = Recalculated();
  SetAttr(target, "class", "item");
  Update();
  EXPECT_EQ(Color(target), Color(items[6]));
  EXPECT_EQ(Recalculated() - before, 1u);
}

TEST_F(StyleInvalidationTest, SiblingRulesReachTheLaterSiblingsTheyName) {
  AddStyle(head_, ".a + .t { color: red } .b ~ .u { color: blue }");
  Element* a = Add(body_, "div");
  Element* t = Add(body_, "div", "t");
  Element* other = Add(body_, "div", "t");
  Element* u = Add(body_, "div", "u");
  Update();
  SetAttr(a, "class", "a b");
  // A style read of a later sibling knows its style waits for the pending invalidation.
  EXPECT_TRUE(document()->NodeNeedsStyleUpdate(u));
  ApplyPending();
  EXPECT_TRUE(Marked(t));
  // Only the next sibling is one step away.
  EXPECT_FALSE(Marked(other));
  EXPECT_TRUE(Marked(u));
  Update();
  EXPECT_EQ(Color(t), "rgb(255, 0, 0)");
  EXPECT_EQ(Color(u), "rgb(0, 0, 255)");
}

// An element whose own subtree is already restyled needs no descendant sets, but its later
// siblings still depend on it: the sibling sets of its change are kept.
TEST_F(StyleInvalidationTest, AnElementRestyledWholeStillReachesItsLaterSiblings) {
  AddStyle(head_, ".a + .t { color: red } .h:hover ~ .u { color: blue }");
  Element* a = Add(body_, "div");
  Element* t = Add(body_, "div", "t");
  Element* h = Add(body_, "div", "h");
  Element* u = Add(body_, "div", "u");
  struct Case {
    const char* what;
    Element* subject;
    Element* sibling;
    std::function<void()> change;
    const char* color;
  } cases[] = {
      {"a class change", a, t, [&] { SetAttr(a, "class", "a"); }, "rgb(255, 0, 0)"},
      // The hover state's own key (19), as the state setters schedule it.
      {"a pseudo-class change", h, u,
       [&] {
         h->SetHovered(true);
         state()->ScheduleInvalidationForPseudoState(19, *h);
       },
       "rgb(0, 0, 255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Update();
    c.subject->MarkForStyleRecalc(kNodeSubtreeStyleChange, "test");
    c.change();
    ApplyPending();
    EXPECT_TRUE(Marked(c.sibling));
    Update();
    EXPECT_EQ(Color(c.sibling), c.color);
  }
}

TEST_F(StyleInvalidationTest, NothingIsScheduledWhereARestyleCoversTheElementAnyway) {
  AddStyle(head_, ".a { color: red }");
  Element* parent = Add(body_, "div");
  Element* element = Add(parent, "span");
  Element* loose = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("span")).get());
  Update();
  struct Case {
    const char* what;
    Node* marked;       // given a subtree restyle first, or null
    int32_t lifecycle;  // set first, or 0
    Element* subject;
  } cases[] = {
      {"the document is restyled whole", document(), 0, element},
      {"not connected", nullptr, 0, loose},
      {"the document is stopping", nullptr, kLifecycleTeardownRunning, element},
      {"the document is torn down", nullptr, kLifecycleTornDown, element},
      {"the parent's subtree is restyled", parent, 0, element},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Update();
    int32_t lifecycle = document()->lifecycle_state();
    if (c.marked != nullptr) c.marked->MarkForStyleRecalc(kNodeSubtreeStyleChange, "test");
    if (c.lifecycle != 0) document()->SetLifecycleState(c.lifecycle);
    EXPECT_TRUE(state()->ShouldSkipInvalidation(*c.subject));
    uint32_t change = c.subject->StyleChangeType();
    SharedTokenSet* classes = SharedTokenSet::GetOrCreate(InternedString(StyleText("a")));
    state()->ScheduleInvalidationsForClassList(classes, *c.subject);
    state()->ScheduleInvalidationsForClassChange(nullptr, classes, *c.subject);
    state()->ScheduleInvalidationForPseudoState(19, *c.subject);
    SharedTokenSet::Release(&classes);
    EXPECT_TRUE(state()->pending_invalidations().IsEmpty());
    EXPECT_EQ(c.subject->StyleChangeType(), change);
    document()->SetLifecycleState(lifecycle);
  }
  Update();
  EXPECT_FALSE(state()->ShouldSkipInvalidation(*element));
  // The document element's parent is the document: it is not skipped for want of a parent.
  EXPECT_FALSE(state()->ShouldSkipInvalidation(*html_));
}

TEST_F(StyleInvalidationTest, AnInsertionWalksThePrecedingSiblingsTheRulesReach) {
  // The longest run of next-sibling combinators is 2.
  AddStyle(head_, ".a1 + .t1 { color: red } .a2 + * + .t2 { color: red } .a3 ~ .t3 { color: red }");
  Element* parent = Add(body_, "div");
  Add(parent, "div", "a3");
  Add(parent, "div", "a2");
  Element* nearest = Add(parent, "div", "a1");
  Element* inserted = Add(parent, "div");
  Element* t1 = Add(parent, "div", "t1");
  Element* t2 = Add(parent, "div", "t2");
  Element* t3 = Add(parent, "div", "t3");
  Update();
  ASSERT_EQ(state()->RuleFeatures().max_direct_adjacent_selectors(), 2u);
  // Matching the indirect rule marked the parent; without that mark the walk stops at the reach.
  EXPECT_TRUE(parent->ExtraData()->HasFlag(kExtraChildrenAffectedByIndirectAdjacentRules));
  parent->ExtraData()->ClearFlag(kExtraChildrenAffectedByIndirectAdjacentRules);
  state()->ScheduleInvalidationsForInsertion(nearest, *inserted);
  ApplyPending();
  EXPECT_TRUE(Marked(t1));
  EXPECT_TRUE(Marked(t2));
  // The third sibling back is past the reach.
  EXPECT_FALSE(Marked(t3));
  Update();
  // Children affected by indirect adjacency: the walk goes on to the first child.
  parent->EnsureExtraData()->SetFlag(kExtraChildrenAffectedByIndirectAdjacentRules);
  state()->ScheduleInvalidationsForInsertion(nearest, *inserted);
  ApplyPending();
  EXPECT_TRUE(Marked(t3));
}

TEST_F(StyleInvalidationTest, RuleSetChangesOfAShadowTreeWalkItUnlessItsHostIsRestyledWhole) {
  Element* host = Add(body_, "div");
  ShadowRoot* root = host->AttachShadow(StyleText("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = Add(root, "span", "in");
  Element* plain = Add(root, "span");
  Update();
  RuleIndex* rules = Rules(".in { color: red }");
  state()->InvalidateForRuleSetChanges(root, {rules});
  ApplyPending();
  EXPECT_TRUE(Marked(inner));
  EXPECT_FALSE(Marked(plain));
  EXPECT_FALSE(Marked(host));
  Update();
  host->MarkForStyleRecalc(kNodeSubtreeStyleChange, "test");
  state()->InvalidateForRuleSetChanges(root, {rules});
  EXPECT_TRUE(state()->pending_invalidations().IsEmpty());
  EXPECT_FALSE(Marked(inner));
}

TEST_F(StyleInvalidationTest, AStyleElementInAShadowTreeRestylesWhatItsRulesName) {
  Element* host = Add(body_, "div");
  ShadowRoot* root = host->AttachShadow(StyleText("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = Add(root, "span", "in");
  Element* plain = Add(root, "span");
  Update();
  uint32_t before = Recalculated();
  Element* style = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("style")).get());
  style->AppendChild(document()->CreateTextNode(StyleText(".in { color: rgb(0, 0, 9) }")),
                     &errors_);
  root->AppendChild(style, &errors_);
  Update();
  EXPECT_EQ(Color(inner), "rgb(0, 0, 9)");
  EXPECT_NE(Color(plain), "rgb(0, 0, 9)");
  EXPECT_GE(Recalculated() - before, 1u);
}

TEST_F(StyleInvalidationTest, TheTargetAndLanguageChangesRestyleWhatTheirRulesReach) {
  AddStyle(head_, ":target { color: rgb(7, 7, 7) } span:lang(fr) { color: rgb(8, 8, 8) }");
  Element* first = Add(body_, "div");
  Element* second = Add(body_, "div");
  Element* span = Add(second, "span");
  Update();
  uint32_t before = Recalculated();
  document()->SetTargetElement(first);
  EXPECT_FALSE(Marked(second));
  Update();
  EXPECT_EQ(Color(first), "rgb(7, 7, 7)");
  EXPECT_EQ(Recalculated() - before, 1u);
  document()->SetTargetElement(nullptr);
  Update();
  EXPECT_NE(Color(first), "rgb(7, 7, 7)");
  // The span takes its language from the div: the div's subtree is restyled.
  SetAttr(second, "lang", "fr");
  EXPECT_EQ(second->StyleChangeType(), kNodeSubtreeStyleChange);
  EXPECT_FALSE(Marked(first));
  Update();
  EXPECT_FALSE(Marked(span));
}

// Attributes that give an element a pseudo-class state look the states up too; those whose state
// descendants take restyle the element's subtree.
TEST_F(StyleInvalidationTest, StateGivingAttributesReachTheirPseudoClasses) {
  AddStyle(head_, "a:link { color: rgb(1, 1, 1) } :disabled { color: rgb(2, 2, 2) }");
  Element* link = Add(body_, "a");
  Element* sibling = Add(body_, "a");
  Element* set = Add(body_, "fieldset");
  Element* inside = Add(set, "input");
  Update();
  SetAttr(link, "href", "#x");
  ApplyPending();
  EXPECT_TRUE(Marked(link));
  EXPECT_FALSE(Marked(sibling));
  Update();
  SetAttr(set, "disabled", "");
  EXPECT_EQ(set->StyleChangeType(), kNodeSubtreeStyleChange);
  EXPECT_FALSE(Marked(link));
  Update();
  EXPECT_FALSE(Marked(inside));
}

}  // namespace
}  // namespace engine
