/*
 * Exercises two areas on small hand-built documents: how shadow roots are created, chained and
 * refused, and how focus moves, fires events and is reported across shadow trees. The shadow tests
 * build on DomTest. The focus tests set up their own heap, recording frame and services, then
 * start from an html element with a body inside. Their elements claim to have a focusable box, so
 * a tab index or focus delegation decides whether focus can land on them. Events are checked
 * through a shared text log or, where event fields matter, through copied records.
 */
#include <gtest/gtest.h>

#include "engine/dom/events/focus_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// An element whose box always allows focus (the tests have no layout).
class FocusableElement final : public HtmlElement {
 public:
  using HtmlElement::HtmlElement;
  bool LayoutNodeIsFocusable() const override { return true; }
};

// Shadow roots on a plain document.
using ElementShadowTest = DomTest;

TEST_F(ElementShadowTest, AttachShadowChecksTheHostAndTheRootsItHas) {
  Element* span = NewElement("span");
  // The third argument is ignored when the second is false, so this call leaves the
  // delegates-focus counter checked below untouched.
  ShadowRoot* root = span->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind(), kShadowRootOpen);
  EXPECT_EQ(span->ShadowRootForScript(), root);
  EXPECT_EQ(span->OpenOrClosedShadowRoot(), root);
  // Expected failures get an error state of their own, so that errors_ can show at the end that
  // the other calls raised nothing.
  BindingErrorState second;
  EXPECT_EQ(span->AttachShadow(Str("closed"), false, false, &second), nullptr);
  EXPECT_EQ(second.code(), kInvalidStateErrorCode);
  BindingErrorState button_errors;
  // A button is not among the names that may host a root, and that check comes before the one for
  // an existing root.
  EXPECT_EQ(NewElement("button")->AttachShadow(Str("open"), false, false, &button_errors), nullptr);
  EXPECT_EQ(button_errors.code(), kNotSupportedErrorCode);

  Element* closed_host = NewElement("div");
  ShadowRoot* closed = closed_host->AttachShadow(Str("closed"), true, true, &errors_);
  EXPECT_EQ(closed->kind(), kShadowRootClosed);
  EXPECT_TRUE(closed->delegates_focus());
  // A closed root is hidden from script but still reachable through the accessor for closed roots.
  EXPECT_EQ(closed_host->ShadowRootForScript(), nullptr);
  EXPECT_EQ(closed_host->ClosedKindShadowRoot(), closed);
  // One, because only the closed host passed a delegates-focus setting.
  EXPECT_EQ(document()->FeatureUseCount(1308), 1);

  Element* legacy_host = NewElement("p");
  // A null mode asks for a legacy root instead of an open or closed one.
  ShadowRoot* legacy = legacy_host->AttachShadow(RefString(), false, false, &errors_);
  EXPECT_EQ(legacy->kind(), kShadowRootLegacy);
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(ElementShadowTest, LegacyRootsChainAndTheWalkStopsAtTheFirstOtherKind) {
  Element* host = NewElement("div");
  ShadowRoot* older = host->CreateLegacyShadowRoot(&errors_);
  ShadowRoot* younger = host->CreateLegacyShadowRoot(&errors_);
  // The first root finds an empty chain and is not counted; only the second one is.
  EXPECT_EQ(document()->FeatureUseCount(kSecondLegacyShadowRootFeature), 1);
  EXPECT_EQ(host->FirstShadowRoot(), older);
  EXPECT_EQ(older->younger_shadow_root(), younger);
  EXPECT_EQ(younger->older_shadow_root(), older);
  EXPECT_EQ(host->ShadowRootForScript(), younger);
  // Goes to the record directly, since AttachShadow refuses a mode on a host that has a root. This
  // is how the test gets an open root behind two legacy ones.
  ShadowRoot* open = host->EnsureShadow()->AddShadowRoot(host, kShadowRootOpen);
  EXPECT_EQ(host->ShadowRootForScript(), open);
  EXPECT_EQ(host->OpenOrClosedShadowRoot(), open);
  BindingErrorState errors;
  // The youngest root is now open, and a legacy root may only follow other legacy roots.
  EXPECT_EQ(host->CreateLegacyShadowRoot(&errors), nullptr);
  EXPECT_EQ(errors.code(), kInvalidStateErrorCode);
}

TEST_F(ElementShadowTest, TheCascadeOrderOnlyRises) {
  Element* legacy_host = NewElement("div");
  document()->AppendChild(legacy_host, &errors_);
  legacy_host->CreateLegacyShadowRoot(&errors_);
  EXPECT_EQ(document()->shadow_cascade_order(), 1);
  EXPECT_TRUE(document()->may_contain_legacy_roots());
  // Removes the style mark that earlier steps may have left, so the check below sees only what
  // AttachShadow sets.
  document()->ClearFlag(kNodeStyleChangeMask);
  // This host is never inserted: the cascade order belongs to the document, and creating the root
  // is enough to raise it from 1 to 2.
  NewElement("div")->AttachShadow(Str("open"), false, false, &errors_);
  EXPECT_EQ(document()->shadow_cascade_order(), 2);
  EXPECT_EQ(document()->StyleChangeType(), kNodeSubtreeStyleChange);
  EXPECT_EQ(document()->FeatureUseCount(1309), 1);
  // A legacy root in a document already at 2 does not lower the order, but it counts as another
  // mixed use.
  NewElement("div")->CreateLegacyShadowRoot(&errors_);
  EXPECT_EQ(document()->shadow_cascade_order(), 2);
  EXPECT_EQ(document()->FeatureUseCount(1309), 2);
}

// Focus in an attached document of a recording frame (its page counts as focused).
class ElementFocusTest : public testing::Test {
 protected:
  // Members are initialized in declaration order, so heap_ comes first and its comma expression
  // sets up the heap before the log, the frames and the services exist.
  ElementFocusTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_}) {}

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    frame_->document->Initialize();
    Element* html = Focusable("html");
    body_ = Focusable("body");
    document()->AppendChild(html, &errors_);
    html->AppendChild(body_, &errors_);
    // Building the tree may have written to the log; each test starts with an empty one.
    log_.clear();
  }
  // Runs before the fixture's members are destroyed, so the collection happens while the services
  // are still installed.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  Document* document() const { return frame_->document; }
  // A connected-ready element that can take focus (an explicit tab index).
  Element* Focusable(const char* tag, bool with_tab_index = true) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(HtmlTagName(tag));
    Element* element = MakeNode<FocusableElement>(name.get(), document());
    // Without the attribute the element still has its focusable box, but no tab index of its own;
    // the delegation tests use this for hosts and for a child to be passed over.
    if (with_tab_index) element->SetAttribute(GetDomNames().tabindex_attr, Str("0"));
    return element;
  }
  static RefString Str(const char* text) { return InternedString(text).string(); }

  // Holds no useful value; it exists so that its initializer can run the heap setup. It must stay
  // the first member.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
  TestFrame* frame_ = nullptr;
  Element* body_ = nullptr;
  BindingErrorState errors_;
};

TEST_F(ElementFocusTest, FocusAndBlurRunTheirEventsInOrder) {
  Element* a = Focusable("div");
  Element* b = Focusable("div");
  body_->AppendChild(a, &errors_);
  body_->AppendChild(b, &errors_);
  RecordEvents(document(), &log_,
               {"focus", "blur", "focusin", "focusout", "DOMFocusIn", "DOMFocusOut"});
  a->Focus();
  EXPECT_EQ(document()->focused_element(), a);
  EXPECT_TRUE(a->FocusStateFlag());
  // An ancestor of the focused element carries the focus-within state.
  EXPECT_NE(document()->user_action_state_map().Flags(body_) & kElementStateFocusWithin, 0u);
  b->Focus();
  EXPECT_FALSE(a->FocusStateFlag());
  EXPECT_TRUE(b->FocusStateFlag());
  DomLog events;
  // The log is shared with the frame hooks, so only lines that start with "event " are kept.
  for (const std::string& line : log_) {
    if (line.rfind("event ", 0) == 0) events.push_back(line);
  }
  // Three events come from focusing a, at 0 to 2, and six from moving to b: three for the loss at
  // 3 to 5, then three for the gain at 6 to 8.
  ASSERT_EQ(events.size(), 9u);
  for (auto [i, prefix] : {std::pair<int, const char*>{0, "event focus at div"},
                           {3, "event blur at div"},
                           {4, "event focusout"},
                           {5, "event DOMFocusOut"},
                           {6, "event focus at div"},
                           {7, "event focusin"},
                           {8, "event DOMFocusIn"}}) {
    // rfind with position 0 can only match at the start, so this is a prefix test and the rest of
    // the line is free.
    EXPECT_EQ(events[i].rfind(prefix, 0), 0u) << i << ": " << events[i];
  }
}

TEST_F(ElementFocusTest, ABlurHandlerThatRefocusesWins) {
  Element* a = Focusable("div");
  Element* b = Focusable("div");
  Element* c = Focusable("div");
  for (Element* element : {a, b, c}) body_->AppendChild(element, &errors_);
  a->Focus();
  RecordingEventListener* listener = RecordEvents(a, &log_, {"blur"});
  // The handler runs while a is losing focus to b and moves the focus to c before b has received
  // it.
  listener->on_event = [&](Node*, Event*) { c->Focus(); };
  // Called directly because its result matters here: false says that b did not end up with the
  // focus.
  EXPECT_FALSE(document()->SetFocusedElement(b, FocusRequest{}));
  EXPECT_EQ(document()->focused_element(), c);
  EXPECT_FALSE(b->FocusStateFlag());
}

TEST_F(ElementFocusTest, ADelegatingHostFocusesItsFirstFocusableElement) {
  Element* host = Focusable("div", /*with_tab_index=*/false);
  body_->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), true, true, &errors_);
  // Comes first in the tree but has no tab index, so delegation has to pass over it to reach
  // inner.
  Element* plain = Focusable("span", /*with_tab_index=*/false);
  Element* inner = Focusable("span");
  root->AppendChild(plain, &errors_);
  root->AppendChild(inner, &errors_);
  // The host has no tab index either; delegation alone makes it focusable.
  EXPECT_TRUE(host->IsFocusable());
  host->Focus();
  EXPECT_EQ(document()->focused_element(), inner);
  // The host shows the focus of its delegated descendant.
  EXPECT_TRUE(host->FocusStateFlag());
  host->Focus();  // focus is inside already
  EXPECT_EQ(document()->focused_element(), inner);
}

TEST_F(ElementFocusTest, RemovalClearsTheFocusAndABoxlessBlurStillInvalidates) {
  Element* parent = Focusable("div");
  Element* child = Focusable("div");
  body_->AppendChild(parent, &errors_);
  parent->AppendChild(child, &errors_);
  child->Focus();
  // Clears what gaining the focus marked, so that the local style change below can only come from
  // Blur.
  child->ClearFlag(kNodeStyleChangeMask);
  child->Blur();
  EXPECT_EQ(document()->focused_element(), nullptr);
  EXPECT_EQ(child->StyleChangeType(), kNodeLocalStyleChange);

  parent->Focus();
  parent->RemoveChildren();  // only its children go: the focus stays
  EXPECT_EQ(document()->focused_element(), parent);
  // Here the focused element itself leaves the tree, so unlike above the focus is lost.
  body_->RemoveChild(parent, &errors_);
  EXPECT_EQ(document()->focused_element(), nullptr);
  EXPECT_FALSE(parent->FocusStateFlag());
}

TEST_F(ElementFocusTest, SequentialNavigationStartsFromTheLastFocusedPlace) {
  Element* before = Focusable("div");
  Element* empty = Focusable("div");
  Element* full = Focusable("div");
  for (Element* element : {before, empty, full}) body_->AppendChild(element, &errors_);
  full->AppendChild(document()->CreateTextNode(Str("text")), &errors_);
  // Nothing has been focused or set yet, so there is no place to start from.
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(kFocusTypeForward), nullptr);

  empty->Focus();
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(2), empty);  // the focus wins
  empty->Blur();
  // Blur takes the focus away but leaves the element as the starting point.
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(kFocusTypeForward), empty);
  document()->SetSequentialFocusNavigationStartingPoint(full);
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(kFocusTypeForward), full);

  // The node goes: the range collapses where it was, and the neighbours answer by direction.
  document()->SetSequentialFocusNavigationStartingPoint(empty);
  // The children were before, empty, full. With empty gone the range sits between the other two:
  // forward answers with the node ahead of the gap, the other direction with the one after it.
  body_->RemoveChild(empty, &errors_);
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(kFocusTypeForward), before);
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(2), full);
  document()->SetSequentialFocusNavigationStartingPoint(nullptr);
  EXPECT_EQ(document()->SequentialFocusNavigationStartingPoint(kFocusTypeForward), nullptr);
}

// What one listener saw of a focus event.
struct SeenFocusEvent {
  std::string type;
  Node* at = nullptr;
  EventTarget* related = nullptr;
  // The defaults of this flag and the three below are the opposite of what the test expects, so a
  // field that was not filled in makes it fail.
  bool is_focus_event = false;
  bool composed = false;
  bool cancelable = true;
  bool trusted = false;
};

std::vector<SeenFocusEvent>* RecordFocusEvents(EventTarget* target, DomLog* log,
                                               std::vector<SeenFocusEvent>* seen) {
  RecordingEventListener* listener =
      RecordEvents(target, log, {"focus", "blur", "focusin", "focusout"});
  // Keeps the pointer, so the vector must outlive the events sent to this target. Values are
  // copied out while the event is being handled, since the related target is reported per tree.
  listener->on_event = [seen](Node* at, Event* event) {
    SeenFocusEvent entry{Utf8(event->type()), at};
    entry.is_focus_event = event->IsFocusEvent();
    // The cast is valid only for focus events; for others the related target stays null.
    if (entry.is_focus_event) entry.related = static_cast<FocusEvent*>(event)->related_target();
    entry.composed = event->composed();
    entry.cancelable = event->cancelable();
    entry.trusted = event->IsTrusted();
    seen->push_back(entry);
  };
  return seen;
}

TEST_F(ElementFocusTest, FocusEventsNameTheOtherElementAsTheirTreeSeesIt) {
  Element* a = Focusable("div");
  Element* host = Focusable("div", /*with_tab_index=*/false);
  body_->AppendChild(a, &errors_);
  body_->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), true, false, &errors_);
  Element* inner = Focusable("span");
  Element* inner2 = Focusable("span");
  root->AppendChild(inner, &errors_);
  root->AppendChild(inner2, &errors_);

  // Happens before the recorders are attached, so this first focus is in neither list.
  a->Focus();
  std::vector<SeenFocusEvent> outside, inside;
  RecordFocusEvents(document(), &log_, &outside);
  RecordFocusEvents(root, &log_, &inside);
  inner->Focus();
  // The document's tree sees the host where the shadow tree sees the inner element.
  ASSERT_EQ(outside.size(), 4u);
  for (const SeenFocusEvent& seen : outside) {
    SCOPED_TRACE(seen.type);
    EXPECT_TRUE(seen.is_focus_event);
    EXPECT_TRUE(seen.composed);
    EXPECT_FALSE(seen.cancelable);
    EXPECT_TRUE(seen.trusted);
  }
  EXPECT_EQ(outside[0].type, "blur");
  EXPECT_EQ(outside[0].related, host);
  EXPECT_EQ(outside[1].type, "focusout");
  EXPECT_EQ(outside[1].related, host);
  EXPECT_EQ(outside[2].type, "focus");
  EXPECT_EQ(outside[2].related, a);
  // The blur and focusout of a happen outside the shadow tree and do not enter it.
  ASSERT_EQ(inside.size(), 2u);  // the focus and focusin that reached into the shadow tree
  EXPECT_EQ(inside[0].type, "focus");
  EXPECT_EQ(inside[0].related, a);

  // A move inside the shadow tree: the document's tree would see the host lose and get the
  // focus back from itself, so the events stop at the shadow root.
  outside.clear();
  inside.clear();
  inner2->Focus();
  EXPECT_TRUE(outside.empty());
  ASSERT_EQ(inside.size(), 4u);
  EXPECT_EQ(inside[0].type, "blur");
  // Both elements are in the same shadow tree, so the related target is the real element and not
  // the host.
  EXPECT_EQ(inside[0].related, inner2);
  EXPECT_EQ(inside[2].type, "focus");
  EXPECT_EQ(inside[2].related, inner);
}

TEST_F(ElementFocusTest, BlurActsOnTheScopesAdjustedFocusedElement) {
  Element* other = Focusable("div");
  Element* host = Focusable("div", /*with_tab_index=*/false);
  body_->AppendChild(other, &errors_);
  body_->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), true, false, &errors_);
  Element* inner = Focusable("span");
  root->AppendChild(inner, &errors_);

  inner->Focus();
  ASSERT_EQ(document()->focused_element(), inner);
  // The same focus has two answers: the document's scope sees the host, while the shadow root's
  // scope sees the element itself.
  EXPECT_EQ(document()->scope()->AdjustedFocusedElement(), host);
  EXPECT_EQ(root->scope()->AdjustedFocusedElement(), inner);
  other->Blur();  // not focused in any sense: nothing changes
  EXPECT_EQ(document()->focused_element(), inner);
  host->Blur();  // the focus is inside its shadow tree
  EXPECT_EQ(document()->focused_element(), nullptr);

  other->Focus();
  // The focus is now outside the shadow tree, so its scope has no focused element and the blur of
  // inner must not disturb other.
  EXPECT_EQ(root->scope()->AdjustedFocusedElement(), nullptr);
  inner->Blur();
  EXPECT_EQ(document()->focused_element(), other);
}

TEST_F(ElementFocusTest, EventsWithoutATargetGoToTheFocusElseTheBody) {
  EXPECT_EQ(document()->KeyboardEventTarget(), body_);
  Element* a = Focusable("div");
  body_->AppendChild(a, &errors_);
  a->Focus();
  EXPECT_EQ(document()->KeyboardEventTarget(), a);
  a->Blur();
  // With neither a focus nor a body left, the root element is the last resort.
  document()->documentElement()->RemoveChild(body_, &errors_);
  EXPECT_EQ(document()->KeyboardEventTarget(), document()->documentElement());
}

TEST_F(ElementFocusTest, TheFocusTypePredicateAnswersItsCodes) {
  Element* element = Focusable("div");
  std::string answers;
  for (int32_t code = 0; code <= 9; ++code)
    answers += element->IsFocusTypePredicate(code) ? '1' : '0';
  // The position in the string is the code: 1, 3, 4, 7 and 8 answer true, the others up to 9
  // false.
  EXPECT_EQ(answers, "0101100110");
}

}  // namespace
}  // namespace engine
