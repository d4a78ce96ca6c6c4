#include "engine/dom/nodes/event_dispatcher.h"

#include <gtest/gtest.h>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/test/event_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

Log* g_log = nullptr;

// An element whose default handler logs, and handles the event when asked to.
class DefaultHandlingElement final : public HtmlElement {
 public:
  DefaultHandlingElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
  void DefaultEventHandler(Event* event) override {
    HtmlElement::DefaultEventHandler(event);
    g_log->push_back("default at " + NodeLabel(this));
    if (handles) event->SetFlag(kEventDefaultHandled);
  }
  int32_t PseudoElementKind() const override { return pseudo_kind; }
  bool handles = false;
  int32_t pseudo_kind = 0;
};

TestEventTarget* g_window = nullptr;
EventTarget* WindowOf(Document*) { return g_window; }

class EventDispatchTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    g_log = &log_;
    // document > html > body > div > p > span
    Node* parent = document();
    for (const char* tag : {"html", "body", "div", "p", "span"}) {
      DefaultHandlingElement* element = NewHandling(tag);
      parent->AppendChild(element, &errors_);
      parent = element;
    }
    span_ = static_cast<DefaultHandlingElement*>(parent);
    p_ = static_cast<DefaultHandlingElement*>(span_->parentNode());
    div_ = static_cast<DefaultHandlingElement*>(p_->parentNode());
    ASSERT_FALSE(errors_.HadError());
  }
  void TearDown() override {
    SetEventHooks(nullptr);
    g_window = nullptr;
    g_log = nullptr;
    DomTest::TearDown();
  }

  DefaultHandlingElement* NewHandling(const char* tag) {
    return MakeNode<DefaultHandlingElement>(QualifiedNameRef::Adopt(HtmlTagName(tag)).get(),
                                            document());
  }
  LoggingListener* Listen(EventTarget* target, const char* name, bool capture) {
    auto* listener = MakeGarbageCollected<LoggingListener>(name, &log_);
    target->AddListenerWithOptions(InternedString("x"), listener, capture);
    return listener;
  }
  // Stands a window in for the document's.
  void InstallWindow() {
    g_window = MakeGarbageCollected<TestEventTarget>(document(), /*is_window=*/true);
    hooks_.window_of_document = &WindowOf;
    SetEventHooks(&hooks_);
  }
  static Event* NewEvent(bool bubbles) {
    return Event::CreateWithCurrentTime(Str("x"), bubbles, /*cancelable=*/true);
  }

  Log log_;
  EventHooks hooks_;
  DefaultHandlingElement* div_ = nullptr;
  DefaultHandlingElement* p_ = nullptr;
  DefaultHandlingElement* span_ = nullptr;
};

TEST_F(EventDispatchTest, PhasesRunInOrderOverThreeLevels) {
  InstallWindow();
  for (EventTarget* target : std::initializer_list<EventTarget*>{g_window, div_, p_, span_}) {
    Listen(target, "bubble", false);
    Listen(target, "capture", true);
  }
  Event* event = NewEvent(/*bubbles=*/true);
  EXPECT_EQ(span_->DispatchEventInternal(event), kDispatchNotCanceled);
  EXPECT_EQ(log_,
            (Log{"capture phase 1 at window", "capture phase 1 at div", "capture phase 1 at p",
                 // At the target both kinds run, in registration order.
                 "bubble phase 2 at span", "capture phase 2 at span", "bubble phase 3 at p",
                 "bubble phase 3 at div", "bubble phase 3 at window",
                 // Default handlers from the target outward.
                 "default at span", "default at p", "default at div", "default at body",
                 "default at html"}));
  // After the dispatch: no phase, no current target, the target the window saw.
  EXPECT_EQ(event->event_phase(), kEventPhaseNone);
  EXPECT_EQ(event->CurrentTarget(), nullptr);
  EXPECT_EQ(event->target(), span_);
  BufferVector<EventTarget*> kept = event->ComposedPath(/*keep_after_dispatch=*/true);
  ASSERT_EQ(kept.size(), 7u);  // span p div body html #document window
  EXPECT_EQ(kept[0], span_);
  EXPECT_EQ(kept[6], g_window);
  EXPECT_EQ(event->ComposedPath(/*keep_after_dispatch=*/false).size(), 0u);
}

TEST_F(EventDispatchTest, ANonBubblingEventStopsAtTheTarget) {
  InstallWindow();
  Listen(g_window, "window bubble", false);
  Listen(p_, "p bubble", false);
  Listen(p_, "p capture", true);
  Listen(span_, "span", false);
  span_->DispatchEventInternal(NewEvent(/*bubbles=*/false));
  EXPECT_EQ(log_, (Log{"p capture phase 1 at p", "span phase 2 at span", "default at span"}));
}

TEST_F(EventDispatchTest, StoppingPropagationAtTheParentStillRunsItsOtherListeners) {
  LoggingListener* stopper = Listen(p_, "p first", false);
  stopper->on_event = [](Event* event) { event->StopPropagation(); };
  Listen(p_, "p second", false);
  Listen(div_, "div", false);
  Event* event = NewEvent(/*bubbles=*/true);
  span_->DispatchEventInternal(event);
  EXPECT_EQ(log_, (Log{"p first phase 3 at p", "p second phase 3 at p", "default at span",
                       "default at p", "default at div", "default at body", "default at html"}));
  // The stop is cleared after the dispatch.
  EXPECT_FALSE(event->CancelBubble());
}

TEST_F(EventDispatchTest, AWindowCaptureStopBlocksNodeListenersNotDefaultHandlers) {
  InstallWindow();
  LoggingListener* stopper = Listen(g_window, "window", true);
  stopper->on_event = [](Event* event) { event->StopPropagation(); };
  Listen(span_, "span", false);
  span_->handles = true;
  span_->DispatchEventInternal(NewEvent(/*bubbles=*/true));
  // The span handles the default, which ends default handling.
  EXPECT_EQ(log_, (Log{"window phase 1 at window", "default at span"}));
  // A canceled event runs no default handler.
  log_.clear();
  Listen(span_, "canceler", true)->on_event = [](Event* event) { event->PreventDefault(); };
  SetEventHooks(nullptr);
  EXPECT_EQ(span_->DispatchEventInternal(NewEvent(true)), kDispatchCanceledByListener);
  EXPECT_EQ(log_, (Log{"span phase 2 at span", "canceler phase 2 at span"}));
}

TEST_F(EventDispatchTest, OnlyTrustedEventsRunDefaultHandlersWhenTheSwitchIsOn) {
  hooks_.only_trusted_events_run_default_handlers = true;
  SetEventHooks(&hooks_);
  span_->DispatchEventInternal(NewEvent(false));
  EXPECT_TRUE(log_.empty());
  span_->handles = true;
  EXPECT_EQ(span_->DispatchTrustedEvent(NewEvent(false)), kDispatchCanceledByDefaultHandler);
  EXPECT_EQ(log_, Log{"default at span"});
}

TEST_F(EventDispatchTest, PathsEndWhereTheirTreeEnds) {
  // A detached subtree has no window context: scripts see no target after the dispatch.
  DefaultHandlingElement* lone = NewHandling("b");
  Event* event = NewEvent(true);
  lone->DispatchEventInternal(event);
  EXPECT_EQ(event->target(), nullptr);
  // A load event gets no window context either, even in a document with a window.
  log_.clear();
  InstallWindow();
  g_window->AddListenerWithOptions(InternedString("load"),
                                   MakeGarbageCollected<LoggingListener>("window", &log_), true);
  Event* load = Event::CreateWithCurrentTime(Str("load"), false, false);
  span_->DispatchEventInternal(load);
  EXPECT_EQ(load->target(), nullptr);
  EXPECT_EQ(log_, (Log{"default at span"}));
  // A pseudo-element without an element parent has an empty path: nothing runs at all.
  log_.clear();
  DefaultHandlingElement* pseudo = NewHandling("i");
  pseudo->pseudo_kind = 3;
  Listen(pseudo, "pseudo", false);
  EXPECT_EQ(DispatchEventAtNode(pseudo, EventDispatchRecord::Create(NewEvent(true))),
            kDispatchNotCanceled);
  EXPECT_TRUE(log_.empty());
}

TEST_F(EventDispatchTest, AShadowRootStopsEventsThatAreNotComposed) {
  ShadowRoot* root = ShadowRoot::Create(span_, kShadowRootOpen);
  DefaultHandlingElement* inner = NewHandling("em");
  root->AppendChild(inner, &errors_);
  ASSERT_FALSE(errors_.HadError());
  Listen(span_, "host", false);
  Listen(inner, "inner", false);
  span_->handles = true;
  inner->DispatchEventInternal(NewEvent(true));
  EXPECT_EQ(log_, (Log{"inner phase 2 at em", "default at em"}));
  log_.clear();
  auto* composed =
      MakeGarbageCollected<Event>(Str("x"), true, false, /*composed=*/true, EventTimeNow());
  LoggingListener* host_seen = Listen(div_, "outer", false);
  EventTarget* outer_target = nullptr;
  host_seen->on_event = [&](Event* event) { outer_target = event->target(); };
  inner->DispatchEventInternal(composed);
  // The host is where its tree's target is: phase 2; outside, the target is the host.
  EXPECT_EQ(log_, (Log{"inner phase 2 at em", "host phase 2 at span", "outer phase 3 at div",
                       "default at em", "default at span"}));
  EXPECT_EQ(outer_target, span_);
}

// A host child assigned to a slot continues at the slot and up the shadow tree to its root and
// the host; the slot's listeners see the slotted node as the target.
TEST_F(EventDispatchTest, AnAssignedHostChildContinuesAtItsSlot) {
  ShadowRoot* root = div_->AttachShadow(Str("open"), false, false, &errors_);
  DefaultHandlingElement* wrapper = NewHandling("section");
  root->AppendChild(wrapper, &errors_);
  DefaultHandlingElement* slot = NewHandling("slot");
  wrapper->AppendChild(slot, &errors_);
  ASSERT_FALSE(errors_.HadError());
  EventTarget* slot_saw = nullptr;
  Listen(slot, "slot", false)->on_event = [&](Event* event) { slot_saw = event->target(); };
  Listen(div_, "host", false);
  Event* event = NewEvent(/*bubbles=*/true);
  span_->DispatchEventInternal(event);
  EXPECT_EQ(slot_saw, span_);
  EXPECT_EQ(log_[0], "slot phase 3 at slot");
  EXPECT_EQ(log_[1], "host phase 3 at div");
  BufferVector<EventTarget*> path = event->ComposedPath(/*keep_after_dispatch=*/true);
  std::vector<EventTarget*> expected = {
      span_,     p_, slot, wrapper, root, div_, div_->parentNode(), document()->documentElement(),
      document()};
  ASSERT_EQ(path.size(), expected.size());
  for (uint32_t i = 0; i < path.size(); ++i) EXPECT_EQ(path[i], expected[i]) << i;
}

// A mouse event made from a dictionary keeps its composed member, and its related target is seen
// per tree: from outside a shadow tree, a move between two of its elements has the host as both
// target and related target, so an untrusted event stops before the host.
TEST_F(EventDispatchTest, MouseEventsSeeTheirRelatedTargetPerTree) {
  ShadowRoot* root = div_->AttachShadow(Str("open"), false, false, &errors_);
  DefaultHandlingElement* from = NewHandling("em");
  DefaultHandlingElement* to = NewHandling("b");
  root->AppendChild(from, &errors_);
  root->AppendChild(to, &errors_);
  ASSERT_FALSE(errors_.HadError());
  EventTarget* inner_related = nullptr;
  Listen(to, "to", false)->on_event = [&](Event* event) {
    inner_related = static_cast<MouseEvent*>(event)->related_target();
  };
  Listen(div_, "host", false);
  Listen(p_, "outside", false);
  MouseEventInit init;
  init.bubbles = true;
  init.composed = true;
  init.related_target = from;
  auto* event = MakeGarbageCollected<MouseEvent>();
  event->ConstructFromInit(Str("x"), init);
  EXPECT_TRUE(event->composed());
  to->DispatchEventInternal(event);
  EXPECT_EQ(inner_related, from);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_[0], "to phase 2 at b");
  for (const std::string& line : log_) {
    EXPECT_EQ(line.find("host"), std::string::npos) << line;
    EXPECT_EQ(line.find("outside"), std::string::npos) << line;
  }
}

// Events dispatched in an open scope wait for the outermost scope to close and then arrive in
// the order they were raised, at the nodes where they are then; one that a listener of the flush
// raises in a scope of its own arrives when that scope closes, before the flush goes on.
TEST_F(EventDispatchTest, ScopedEventsArriveInOrderWhenTheOutermostScopeCloses) {
  RecordingEventListener* events =
      RecordEvents(document(), &log_, {"DOMNodeInserted", "DOMNodeRemoved", "inner"});
  Element* a = NewElement("a");
  Element* b = NewElement("b");
  events->on_event = [&](Node* target, Event* event) {
    if (target != a || !event->type().EqualsCString("DOMNodeInserted")) return;
    DeferredEventScope inner;
    span_->DispatchScopedEvent(Event::CreateWithCurrentTime(Str("inner"), true, false));
  };
  {
    DeferredEventScope outer;
    {
      DeferredEventScope nested;
      div_->AppendChild(a, &errors_);
    }
    div_->AppendChild(b, &errors_);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(DeferredEventQueue::Get()->depth(), 1);
  }
  Log heard;
  for (const std::string& line : log_) {
    if (line.rfind("event ", 0) == 0) heard.push_back(line);
  }
  EXPECT_EQ(heard, (Log{"event DOMNodeInserted at a (script forbidden: 0)",
                        "event inner at span (script forbidden: 0)",
                        "event DOMNodeInserted at b (script forbidden: 0)"}));
  EXPECT_EQ(DeferredEventQueue::Get()->size(), 0u);
}

// What each listener's composedPath() shows, per kind of shadow root around the target: a closed
// or built-in root hides its nodes from the host's side; the window comes last.
TEST_F(EventDispatchTest, ComposedPathsHideClosedAndBuiltInTreesFromOutside) {
  InstallWindow();
  struct Case {
    int32_t kind;
    const char* inside;
    const char* outside;
  } cases[] = {
      {kShadowRootOpen, "em #shadow span p div body html #document window",
       "em #shadow span p div body html #document window"},
      {kShadowRootClosed, "em #shadow span p div body html #document window",
       "span p div body html #document window"},
      {kShadowRootBuiltIn, "em #shadow span p div body html #document window",
       "span p div body html #document window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Element* host = NewElement("span");
    p_->AppendChild(host, &errors_);
    ShadowRoot* root = ShadowRoot::Create(host, c.kind);
    DefaultHandlingElement* inner = NewHandling("em");
    root->AppendChild(inner, &errors_);
    ASSERT_FALSE(errors_.HadError());
    std::string inside;
    std::string outside;
    auto path_of = [](Event* event) {
      std::string text;
      for (EventTarget* target : event->ComposedPath(false)) {
        const Node* node = target->ToNode();
        std::string label = node == nullptr          ? "window"
                            : node->IsShadowRoot()   ? "#shadow"
                            : node->IsDocumentNode() ? "#document"
                                                     : NodeLabel(node);
        text += (text.empty() ? "" : " ") + label;
      }
      return text;
    };
    Listen(inner, "inner", false)->on_event = [&](Event* event) { inside = path_of(event); };
    Listen(div_, "outer", false)->on_event = [&](Event* event) { outside = path_of(event); };
    inner->DispatchEventInternal(
        MakeGarbageCollected<Event>(Str("x"), true, false, /*composed=*/true, EventTimeNow()));
    EXPECT_EQ(inside, c.inside);
    EXPECT_EQ(outside, c.outside);
    p_->RemoveChild(host, &errors_);
  }
}

// The scope contexts' numbers nest, and each scope sees the others by the rule of closed trees:
// the document holds an open tree A and a closed tree B, and B an open tree C.
TEST_F(EventDispatchTest, ScopeContextsNumberTheirTreeAndSeeOnlyWhatNoClosedTreeHides) {
  auto scope_of_new_root = [&](int32_t kind) {
    Element* host = NewElement("span");
    div_->AppendChild(host, &errors_);
    return ShadowRoot::Create(host, kind);
  };
  ShadowRoot* b_root = scope_of_new_root(kShadowRootClosed);
  Element* c_host = NewElement("b");
  b_root->AppendChild(c_host, &errors_);
  auto* d = MakeGarbageCollected<EventScopeContext>(ScopeOf(document()));
  auto* a = MakeGarbageCollected<EventScopeContext>(scope_of_new_root(kShadowRootOpen)->scope());
  auto* b = MakeGarbageCollected<EventScopeContext>(b_root->scope());
  auto* c =
      MakeGarbageCollected<EventScopeContext>(ShadowRoot::Create(c_host, kShadowRootOpen)->scope());
  ASSERT_FALSE(errors_.HadError());
  d->AddChild(a);
  d->AddChild(b);
  b->AddChild(c);
  EXPECT_EQ(d->AssignTreeOrder(0, nullptr), 7);
  const EventScopeContext* contexts[] = {d, a, b, c};
  std::vector<std::pair<int32_t, int32_t>> numbers;
  for (const EventScopeContext* context : contexts) {
    numbers.emplace_back(context->pre_order(), context->post_order());
  }
  EXPECT_EQ(numbers, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}, {1, 2}, {3, 6}, {4, 5}}));
  EXPECT_EQ(c->containing_closed_context(), b);
  EXPECT_EQ(a->containing_closed_context(), nullptr);
  // Rows: the viewer; columns: whether d, a, b, c are visible from it.
  struct Row {
    const EventScopeContext* viewer;
    bool sees[4];
  } rows[] = {
      {d, {true, true, false, false}},
      {a, {true, true, false, false}},
      // A side tree that nothing closed holds shows to B.
      {b, {true, true, true, true}},
      {c, {true, true, true, true}},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(contexts[i]->IsVisibleFrom(*row.viewer), row.sees[i])
          << "viewer " << row.viewer->pre_order() << " scope " << contexts[i]->pre_order();
    }
  }
}

// Each step of a simulated click is a mouse event at the node; the node is active between press
// and release; a click asked for by script is not trusted; a click started inside the node's own
// simulated click dispatches nothing.
// A mouse event's related target, as each tree's listeners see it: p holds a host whose open
// shadow tree holds em and b; listeners on em (inside) and div (outside) log who they saw.
TEST_F(EventDispatchTest, MouseRelatedTargetsAreRetargetedIntoEachListenersTree) {
  Element* host = NewElement("section");
  p_->AppendChild(host, &errors_);
  ShadowRoot* root = ShadowRoot::Create(host, kShadowRootOpen);
  Element* em = NewElement("em");
  Element* b = NewElement("b");
  root->AppendChild(em, &errors_);
  root->AppendChild(b, &errors_);
  ASSERT_FALSE(errors_.HadError());

  auto label = [](EventTarget* target) -> std::string {
    if (target == nullptr) return "null";
    const Node* node = target->ToNode();
    return node == nullptr ? "?" : NodeLabel(node);
  };
  std::string seen;
  auto listen = [&](Node* at, const char* name) {
    auto* listener = MakeGarbageCollected<LoggingListener>(name, &log_);
    listener->on_event = [&seen, &label, name](Event* event) {
      auto* mouse = static_cast<MouseEvent*>(event);
      seen += std::string(seen.empty() ? "" : " ") + name + ":" + label(event->target()) + "/" +
              label(mouse->related_target());
    };
    for (const char* type : {"mouseover", "mouseout"})
      at->AddListenerWithOptions(InternedString(type), listener, false);
  };
  listen(em, "em");
  listen(span_, "span");
  listen(div_, "div");

  struct Case {
    const char* type;
    Element* target;
    EventTarget* related;
    bool trusted;
    const char* seen;
  } cases[] = {
      // Into the shadow tree from outside: outside listeners see the host as the target.
      {"mouseover", em, span_, true, "em:em/span div:section/span"},
      // Out to an inner node: the document's tree sees the host in its place.
      {"mouseout", span_, em, true, "span:span/section div:span/section"},
      {"mouseout", span_, em, false, "span:span/section div:span/section"},
      // Within the shadow tree: outside, the host would meet itself, so the event stops there.
      {"mouseover", em, b, true, "em:em/b"},
      {"mouseover", em, b, false, "em:em/b"},
      // Toward the host itself.
      {"mouseout", em, host, true, "em:em/section"},
      // No related target.
      {"mouseover", em, nullptr, true, "em:em/null div:section/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + label(c.target) + " from " + label(c.related) +
                 (c.trusted ? " trusted" : ""));
    MouseEventInit init;
    init.bubbles = true;
    init.composed = true;
    init.related_target = c.related;
    auto* event = MakeGarbageCollected<MouseEvent>();
    event->ConstructFromInit(Str(c.type), init);
    event->SetFlag(kEventComposed);  // as the script constructor's composed member does
    if (c.trusted) event->SetTrusted();
    seen.clear();
    c.target->DispatchEventInternal(event);
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(EventDispatchTest, SimulatedClicksDispatchTheirStepsInOrder) {
  struct Case {
    SimulatedClickEvents events;
    SimulatedClickCreation creation;
    const char* expected;
  } cases[] = {
      {SimulatedClickEvents::kClickOnly, SimulatedClickCreation::kFromScript, "click untrusted"},
      {SimulatedClickEvents::kPressAndRelease, SimulatedClickCreation::kFromUserAgent,
       "mousedown trusted|mouseup trusted active|click trusted"},
      {SimulatedClickEvents::kOverPressAndRelease, SimulatedClickCreation::kFromUserAgent,
       "mouseover trusted|mousedown trusted|mouseup trusted active|click trusted"},
  };
  for (const Case& c : cases) {
    std::string seen;
    for (const char* type : {"mouseover", "mousedown", "mouseup", "click"}) {
      auto* listener = MakeGarbageCollected<LoggingListener>(type, &log_);
      listener->on_event = [&, this](Event* event) {
        if (!seen.empty()) seen += "|";
        seen += RefStringToUtf8(event->type());
        seen += event->IsTrusted() ? " trusted" : " untrusted";
        if (span_->IsActive()) seen += " active";
        EXPECT_TRUE(event->IsMouseEvent());
        EXPECT_TRUE(event->bubbles() && event->cancelable() && event->composed());
        // No second click of the same node while its click runs.
        DispatchSimulatedClick(span_, nullptr, SimulatedClickEvents::kPressAndRelease,
                               SimulatedClickCreation::kFromUserAgent);
      };
      span_->AddListenerWithOptions(InternedString(type), listener, false);
    }
    DispatchSimulatedClick(span_, nullptr, c.events, c.creation);
    EXPECT_EQ(seen, c.expected);
    EXPECT_FALSE(span_->IsActive());
    span_->RemoveAllListeners();
  }
}

using DeferredEventQueueDeathTest = EventDispatchTest;

TEST_F(DeferredEventQueueDeathTest, AnOversizedEventTargetVectorTraps) {
  EventTargetVector targets;
  EXPECT_DEATH(targets.Reserve(EventTargetVector::kMaxSize + 1), "event target vector");
}

TEST_F(DeferredEventQueueDeathTest, LeavingMoreThanEnteringAndOverfillingTrap) {
  EXPECT_DEATH(DeferredEventQueue::Get()->Leave(), "left more often than entered");
  EXPECT_DEATH(
      {
        DeferredEventQueue* queue = DeferredEventQueue::Get();
        queue->Enter();
        EventDispatchRecord* record = EventDispatchRecord::Create(NewEvent(false));
        for (uint32_t i = 0; i < kMaxDeferredEventRecords; ++i) queue->Append(record);
        queue->Append(record);
      },
      "too many deferred events");
}

}  // namespace
}  // namespace engine
