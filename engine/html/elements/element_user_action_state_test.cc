// User-action states through the style walk of a document shown in a test frame: which state
// changes mark the element, which schedule pseudo-class invalidations, and the sibling check.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/bindings/support/test/trace_reader.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// The real style hooks, with the state rules a test names and a log of the pseudo-class
// invalidations scheduled (the style state schedules none of its own yet).
class StateStyle final : public StyleDomHooks {
 public:
  // The style passed in is ignored: a state counts as shaping every element's style as soon as its
  // bit is in affected_states, so a test switches a state on or off for the whole document at
  // once.
  bool StyleAffectedByState(const ComputedStyle*, uint32_t state) override {
    return (affected_states & state) != 0;
  }
  // The call is only recorded and not handed to the base class. An entry is the pseudo id and the
  // node's label, such as "19 ul", and the lifecycle state is pushed along with it so a test can
  // tell whether the call came during the style walk.
  void ScheduleInvalidationForPseudoState(Document& document, int32_t pseudo_id,
                                          Element& element) override {
    log.push_back(std::to_string(pseudo_id) + " " + NodeLabel(&element));
    states.push_back(document.lifecycle_state());
  }
  ComputedStyle* ResolveStyleFor(Element& element, ComputedStyle* parent_style) override {
    // The callback is moved out before it is called, so it runs once, at the first element
    // resolved, and a resolution it sets off itself cannot start it again.
    if (during_resolution) std::exchange(during_resolution, nullptr)();
    return StyleDomHooks::ResolveStyleFor(element, parent_style);
  }
  bool StyleHasAppearance(const ComputedStyle*) override { return has_appearance; }
  uint32_t affected_states = 0;
  bool has_appearance = false;
  DomLog log;
  // Entry i belongs to log entry i only while no test has cleared the log alone.
  std::vector<int32_t> states;
  std::function<void()> during_resolution;
};

// An element that says whether it is a disabled form control.
class ControlElement final : public HtmlElement {
 public:
  ControlElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
  bool IsDisabledFormControl() const override { return disabled; }
  bool disabled = false;
};

// The layout side of a themed control's box: its style, and a count of the control-state
// invalidations (the pressed, hovered and focused looks) asked of it.
class ThemedControlLayout final : public DomLayoutHooks {
 public:
  LayoutNode* CreateLayoutView(Document&, ComputedStyle*) override { return nullptr; }
  ComputedStyle* LayoutViewStyle(LayoutNode*) override { return nullptr; }
  void SetLayoutViewStyle(LayoutNode*, ComputedStyle*) override {}
  bool NeedsLayoutTreeRebuild(LayoutNode*) override { return false; }
  void RebuildLayoutTree(Document&, LayoutNode*) override {}
  void DidUpdateStyle(LayoutNode*) override {}
  bool NeedsLayout(LayoutNode*) override { return false; }
  void DestroyLayoutNode(LayoutNode*) override {}
  void DestroyLayoutView(Document&, LayoutNode*) override {}
  // Every node gets the same style, so a test has to point `style` at its control's computed style
  // before changing a state.
  ComputedStyle* StyleOfLayoutNode(LayoutNode*) override { return style; }
  void InvalidateControlState(LayoutNode*) override { ++control_state_invalidations; }
  ComputedStyle* style = nullptr;
  int control_state_invalidations = 0;
};

// Each test gets a fresh document with an html and a body element in a test frame, real style
// resolution behind StateStyle, and fake layout and frame hooks. Elements go in through Add, and
// Update runs a style update, which also clears the marks that the next check must not see.
class UserActionStateTest : public testing::Test {
 protected:
  UserActionStateTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = &style_,
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
  }
  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    html_ = Add(document(), "html");
    body_ = Add(html_, "body");
  }
  // html_ is a plain pointer, so the walk over its tree runs before the frames are cleared and
  // garbage is collected. It takes the stored non-attached styles off the elements first.
  void TearDown() override {
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    frames_.Clear();
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
  }
  Document* document() const { return frame_->document; }
  Element* Add(Node* parent, const char* tag) {
    // The temporary name reference lives until the end of this statement, so the pointer lent by
    // get() is valid for the whole call.
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    parent->AppendChild(element, &errors_);
    return element;
  }
  void Update() { document()->RunStyleUpdate(); }

  // Needed only for its initialiser, which sets up the heap. Members are initialised in
  // declaration order, so it stays first.
  int heap_;
  // frames_ and layout_ keep this log's address, so it is declared before them. By the same rule
  // services_ comes after the hooks it points to and is destroyed before them.
  DomLog log_;
  StateStyle style_;
  TestFrameHooks frames_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  BindingErrorState errors_;
  TestFrame* frame_ = nullptr;
  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

TEST_F(UserActionStateTest, AStateChangeMarksOnlyWhenItChangesAndTheStyleDependsOnIt) {
  Element* div = Add(body_, "div");
  Update();
  ASSERT_NE(div->CurrentComputedStyle(), nullptr);
  // Member pointers let the same steps run for the hovered and the active state.
  struct Case {
    void (Element::*set)(bool);
    bool (Element::*get)() const;
    uint32_t state;
  };
  for (const Case& c : {Case{&Element::SetHovered, &Element::IsHovered, kElementStateHovered},
                        Case{&Element::SetActive, &Element::IsActive, kElementStateActive}}) {
    SCOPED_TRACE(c.state);
    // The same value: nothing at all.
    (div->*c.set)(false);
    EXPECT_EQ(div->StyleChangeType(), 0u);
    // Clearing a state that was never set must not even create an entry in the state map.
    EXPECT_FALSE(div->HasFlag(kNodeHasStateMapEntry));
    // Rules for the state did not shape the style: only the map changes (active without a box
    // restyles itself, as it cannot tell).
    style_.affected_states = 0;
    (div->*c.set)(true);
    EXPECT_TRUE((div->*c.get)());
    // With no state affecting the style, hovering leaves the mark at 0, while active still gives a
    // local style change.
    EXPECT_EQ(div->StyleChangeType(), c.state == kElementStateActive ? kNodeLocalStyleChange : 0u);
    Update();
    style_.affected_states = c.state;
    (div->*c.set)(true);
    // The state is already true here and now does affect the style, so a mark of 0 shows that the
    // unchanged value alone stops the work.
    EXPECT_EQ(div->StyleChangeType(), 0u);
    (div->*c.set)(false);
    EXPECT_EQ(div->StyleChangeType(), kNodeLocalStyleChange);
    Update();
  }
  // Dragging an element without a box changes only the map; ending the drag restyles it.
  div->SetDragged(true);
  EXPECT_TRUE(div->IsDragged());
  EXPECT_EQ(div->StyleChangeType(), 0u);
  div->SetDragged(false);
  // affected_states still names the active state from the last pass and not the dragged one, so
  // this mark does not depend on the style hook's answer.
  EXPECT_EQ(div->StyleChangeType(), kNodeLocalStyleChange);
  EXPECT_TRUE(style_.log.empty());
}

// The appearance flag and a layout box together make a state change reach the layout hooks. The
// two passes differ only in whether the control is disabled.
TEST_F(UserActionStateTest, PressingAThemedControlRedrawsItsLookUnlessItIsDisabled) {
  style_.has_appearance = true;
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    auto* control =
        MakeNode<ControlElement>(QualifiedNameRef::Adopt(HtmlTagName("div")).get(), document());
    control->disabled = disabled;
    body_->AppendChild(control, &errors_);
    // The style is resolved while the fixture's layout engine is still installed, since the layout
    // hooks below only hand out a style and count.
    Update();
    ASSERT_NE(control->CurrentComputedStyle(), nullptr);
    ThemedControlLayout layout;
    layout.style = control->CurrentComputedStyle();
    // Declared after `layout`, so these services end before the object they point to.
    ScopedDomServices with_box({.layout = &layout});
    FakeLayoutNode box;
    control->SetLayoutNode(box.handle());
    control->SetActive(true);
    control->SetActive(false);
    // Pressing and releasing are two changes, so an enabled control counts 2 and a disabled one
    // stays at 0.
    EXPECT_EQ(layout.control_state_invalidations, disabled ? 0 : 2);
    // The control stays in the body for the next pass while `box` ends with this one, so the
    // pointer is taken off before it dangles.
    control->SetLayoutNode(nullptr);
  }
}

TEST_F(UserActionStateTest, EveryMarkIsTracedWithThePseudoClassLabelOfItsState) {
  Element* div = Add(body_, "div");
  Update();
  style_.affected_states = kElementStateHovered | kElementStateActive | kElementStateDragged;
  TraceReader trace;
  trace.Start(kStyleInvalidationTraceCategory);
  div->SetHovered(true);
  // Clears the hover mark, so that the next state change marks an element without one.
  Update();
  div->SetActive(true);
  Update();
  // Without a box, only the end of a drag restyles.
  div->SetDragged(true);
  div->SetDragged(false);
  Update();
  // A mark made directly, with no state behind it, must carry an empty pseudo-class label.
  html_->MarkForStyleRecalc(kNodeSubtreeStyleChange, "test");
  std::string events = trace.Finish();
  std::vector<std::string> lines;
  // Each event ends in a newline: "a\nb\n" gives "a" and "b", and text after the last newline
  // would be dropped.
  for (size_t start = 0, end; (end = events.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(events.substr(start, end - start));
  }
  // Hover, active, the end of the drag and the direct mark make four; the start of the drag adds
  // none. The assertion stops the test here because the loop below indexes all four lines.
  ASSERT_EQ(lines.size(), 4u) << events;
  // The quotes are part of each label, so the whole value is matched and the last one matches only
  // an empty string.
  const char* labels[] = {"\":hover\"", "\":active\"", "\":-webkit-drag\"", "\"\""};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NE(lines[i].find("StyleRecalcInvalidationTracking"), std::string::npos);
    EXPECT_NE(lines[i].find(std::string("\"extraData\":") + labels[i]), std::string::npos);
    EXPECT_NE(lines[i].find(i < 3 ? "\"pseudo-class changed\"" : "\"test\""), std::string::npos);
    EXPECT_NE(lines[i].find(i < 3 ? "\"DIV\"" : "\"HTML\""), std::string::npos);
  }
  // With the category off nothing is recorded.
  TraceReader quiet;
  quiet.Start("kiln.engine");
  // The div is still hovered and hover still affects its style, so this is a change that would be
  // recorded if the category were on.
  div->SetHovered(false);
  EXPECT_EQ(quiet.Finish().find("StyleRecalcInvalidationTracking"), std::string::npos);
}

// The same flagged list is hovered during the style walk and unhovered after it, and only the
// second change may schedule an invalidation.
TEST_F(UserActionStateTest, ChildrenAffectedByAStateAreInvalidatedButNotDuringTheWalk) {
  Element* list = Add(body_, "ul");
  Add(list, "li");
  Update();
  list->EnsureExtraData()->SetFlag(kExtraChildrenAffectedByHover);
  // During the recalculation (state 3) the walk sees the state itself.
  style_.during_resolution = [&] {
    EXPECT_EQ(document()->lifecycle_state(), kLifecycleStyleRecalcRunning);
    list->SetHovered(true);
  };
  // The subtree mark gives the update elements to resolve, and the first of them runs the
  // callback.
  html_->MarkForStyleRecalc(kNodeSubtreeStyleChange, "test");
  Update();
  EXPECT_TRUE(list->IsHovered());
  EXPECT_TRUE(style_.log.empty());
  list->SetHovered(false);
  // One entry, naming the list itself and not its li.
  EXPECT_EQ(style_.log, DomLog({"19 ul"}));
  // Nothing was logged before, so index 0 is the state at that single entry.
  EXPECT_NE(style_.states[0], kLifecycleStyleRecalcRunning);
}

TEST_F(UserActionStateTest, TheOldFirstChildIsInvalidatedOnlyWhenFirstChildRulesReachIt) {
  for (bool flagged : {false, true}) {
    SCOPED_TRACE(flagged);
    style_.log.clear();
    Element* list = Add(body_, "ul");
    Element* old_first = Add(list, "li");
    Add(list, "li");
    Update();
    list->EnsureExtraData()->SetFlag(kExtraChildrenAffectedByFirstChildRules);
    // The container's flag is set in both passes; this one on the child is the only difference
    // between them.
    if (flagged) old_first->EnsureExtraData()->SetFlag(kExtraAffectedByFirstChildRules);
    Element* new_first =
        document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("li")).get());
    list->InsertBefore(new_first, old_first, &errors_);
    // With both flags one insertion schedules two pseudo ids, 2 and then 6; with the container's
    // flag alone it schedules none.
    EXPECT_EQ(style_.log, flagged ? DomLog({"2 li", "6 li"}) : DomLog());
    // A new last child leaves the first-child rules alone.
    style_.log.clear();
    // Appending leaves new_first in front, so no element stops being the first child.
    list->AppendChild(document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("li")).get()),
                      &errors_);
    EXPECT_TRUE(style_.log.empty());
    Update();
  }
  // A detached container checks nothing.
  Element* loose = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("ul")).get());
  // The flag is set here too, so that being outside the document is what keeps the check below
  // silent.
  loose->EnsureExtraData()->SetFlag(kExtraChildrenAffectedByFirstChildRules);
  style_.log.clear();
  loose->CheckForSiblingStyleChanges(1, nullptr, nullptr, nullptr);
  EXPECT_TRUE(style_.log.empty());
}

}  // namespace
}  // namespace engine
