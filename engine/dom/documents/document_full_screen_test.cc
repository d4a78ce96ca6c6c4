// Full-screen requests and exits across a parent frame and its child, with the page client's
// calls logged by the test frames and the events dispatched from the record's timer.

#include "engine/dom/documents/document_full_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/document_runtime_switches.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

class DocumentFullScreenTest : public testing::Test {
 protected:
  DocumentFullScreenTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        loop_(base::TaskLoop::kTypeDefault),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_, .html = &html_}) {}

  void SetUp() override {
    parent_ = Attached("a", nullptr);
    Element* root = Append(parent_->document, parent_->document, "html");
    owner_ = Append(parent_->document, root, "iframe");
    owner_->SetAttribute(AttributeName("allowfullscreen"), Str(""));
    child_ = Attached("b", parent_);
    child_->owner_element = owner_;
    child_root_ = Append(child_->document, child_->document, "html");
    target_ = Append(child_->document, child_root_, "div");
    inner_ = Append(child_->document, target_, "span");
    frames_.user_gesture = true;
    for (Document* document : {parent_->document, child_->document}) {
      for (const char* type : {kFullScreenChangeEvent, kFullScreenErrorEvent,
                               kPrefixedFullScreenChangeEvent, kPrefixedFullScreenErrorEvent}) {
        RecordingEventListener* listener = RecordEvents(document, &events_, {type});
        listener->on_event = [this](Node* target, Event* event) {
          heard_.push_back(Utf8(event->type()) + " at " + NodeLabel(target) +
                           (event->bubbles() ? ", bubbles" : ""));
        };
      }
    }
    log_.clear();
  }
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  TestFrame* Attached(const char* name, TestFrame* parent) {
    TestFrame* record = frames_.NewFrame(name, parent);
    record->document->Initialize();
    return record;
  }
  Element* Append(Document* document, Node* parent, const char* tag) {
    Element* element = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    static_cast<ParentNode*>(parent)->AppendChild(element, &errors_);
    return element;
  }
  static RefString Str(const char* text) { return InternedString(text).string(); }
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  // The page client's calls since the last look.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> calls;
    for (const std::string& entry : log_) {
      if (entry.find("full screen") != std::string::npos ||
          entry.find("full-screen") != std::string::npos) {
        calls.push_back(entry);
      }
    }
    log_.clear();
    return calls;
  }
  std::vector<std::string> TakeHeard() {
    RunUntilIdle();
    std::vector<std::string> heard;
    heard.swap(heard_);
    return heard;
  }
  DocumentFullScreenRecord* RecordOf(TestFrame* frame) {
    return DocumentFullScreenRecord::FromIfExists(*frame->document);
  }
  // The child's element is shown full-screen (the page client's enter answer given).
  void EnterWithTarget() {
    RequestFullScreen(*target_);
    RecordOf(child_)->OnEnteredFullScreen();
    TakeHeard();
    TakeLog();
  }

  int heap_;
  base::TaskLoop loop_;
  DomLog log_;
  DomLog events_;
  std::vector<std::string> heard_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  RecordingHtmlHooks html_;
  ScopedDomServices services_;
  BindingErrorState errors_;
  TestFrame* parent_ = nullptr;
  TestFrame* child_ = nullptr;
  Element* owner_ = nullptr;
  Element* child_root_ = nullptr;
  Element* target_ = nullptr;
  Element* inner_ = nullptr;
};

TEST_F(DocumentFullScreenTest, ANestedRequestPushesTheOwnerThenTheElementAndAnswersLater) {
  RequestFullScreen(*target_);
  EXPECT_EQ(FullScreenElementOf(*parent_->document), owner_);
  EXPECT_EQ(FullScreenElementOf(*child_->document), target_);
  EXPECT_EQ(CurrentFullScreenElementOf(*child_->document), nullptr);
  EXPECT_EQ(TakeLog(), std::vector<std::string>({"b: enter full screen"}));
  // The change events wait for the page client's answer.
  EXPECT_TRUE(TakeHeard().empty());

  DocumentFullScreenRecord* record = RecordOf(child_);
  record->OnEnteredFullScreen();
  EXPECT_EQ(CurrentFullScreenElementOf(*child_->document), target_);
  EXPECT_TRUE(target_->IsFullScreenElement());
  EXPECT_EQ(TakeLog(), std::vector<std::string>({"b: full-screen element none -> div"}));
  // The outermost document's event comes first.
  EXPECT_EQ(TakeHeard(), std::vector<std::string>({"fullscreenchange at iframe, bubbles",
                                                   "fullscreenchange at div, bubbles"}));
  // The ancestors, across the frame, contain the full-screen element; the element itself not.
  EXPECT_TRUE(child_root_->ContainsFullScreenElement());
  EXPECT_TRUE(owner_->ContainsFullScreenElement());
  EXPECT_FALSE(target_->ContainsFullScreenElement());

  // A second request for the element already on top does nothing.
  RequestFullScreen(*target_);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(TakeHeard().empty());

  // The page leaves full-screen mode: every stack of the tree empties from the top document,
  // which asks the page client in turn, and the marks go.
  record->OnLeftFullScreen();
  EXPECT_EQ(FullScreenElementOf(*parent_->document), nullptr);
  EXPECT_EQ(FullScreenElementOf(*child_->document), nullptr);
  EXPECT_EQ(CurrentFullScreenElementOf(*child_->document), nullptr);
  EXPECT_FALSE(owner_->ContainsFullScreenElement());
  EXPECT_FALSE(child_root_->ContainsFullScreenElement());
  EXPECT_EQ(TakeLog(), std::vector<std::string>(
                           {"a: exit full screen", "b: full-screen element div -> none"}));
  RecordOf(parent_)->OnLeftFullScreen();
  EXPECT_EQ(TakeHeard(), std::vector<std::string>({"fullscreenchange at div, bubbles",
                                                   "fullscreenchange at #document, bubbles"}));
}

TEST_F(DocumentFullScreenTest, APrefixedRequestAimsItsChangeEventsAtTheDocuments) {
  RequestFullScreen(*target_, FullScreenRequestType::kPrefixed);
  RecordOf(child_)->OnEnteredFullScreen();
  EXPECT_EQ(TakeHeard(), std::vector<std::string>({"vendorfullscreenchange at #document",
                                                   "vendorfullscreenchange at #document"}));
  EXPECT_EQ(RecordOf(child_)->StackTypeAt(0), FullScreenRequestType::kPrefixed);
}

// The page client refuses a request it was asked: the element hears the error of its request's
// kind, every stack empties and nothing stays shown or pending.
TEST_F(DocumentFullScreenTest, ThePageClientsRefusalGivesTheErrorAndLeavesFullScreen) {
  for (FullScreenRequestType type :
       {FullScreenRequestType::kStandard, FullScreenRequestType::kPrefixed}) {
    RequestFullScreen(*target_, type);
    TakeLog();
    RecordOf(child_)->OnRefusedFullScreen();
    EXPECT_EQ(FullScreenElementOf(*child_->document), nullptr);
    EXPECT_EQ(FullScreenElementOf(*parent_->document), nullptr);
    EXPECT_EQ(CurrentFullScreenElementOf(*child_->document), nullptr);
    EXPECT_EQ(RecordOf(child_)->pending_element(), nullptr);
    EXPECT_FALSE(owner_->ContainsFullScreenElement());
    const std::vector<std::string> heard = TakeHeard();
    const std::string error = type == FullScreenRequestType::kStandard
                                  ? "fullscreenerror at div, bubbles"
                                  : "vendorfullscreenerror at #document";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), error), 1) << testing::PrintToString(heard);
  }
  // A refusal with nothing asked only leaves.
  RecordOf(child_)->OnRefusedFullScreen();
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(DocumentFullScreenTest, RefusedRequestsGetOneErrorEventAndNoPageClientCall) {
  struct Case {
    const char* name;
    FullScreenRequestType type;
    bool gesture;
    bool allow_attribute;
    bool supported;
    std::string heard;
  };
  const Case cases[] = {
      {"no user gesture", FullScreenRequestType::kStandard, false, true, true,
       "fullscreenerror at div, bubbles"},
      {"no user gesture, prefixed", FullScreenRequestType::kPrefixed, false, true, true,
       "vendorfullscreenerror at #document"},
      {"frame not allowed", FullScreenRequestType::kStandard, true, false, true,
       "fullscreenerror at div, bubbles"},
      {"page does not support it", FullScreenRequestType::kStandard, true, true, false,
       "fullscreenerror at div, bubbles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames_.user_gesture = c.gesture;
    frames_.full_screen_unsupported = !c.supported;
    if (c.allow_attribute) {
      owner_->SetAttribute(AttributeName("allowfullscreen"), Str(""));
    } else {
      owner_->SetAttribute(AttributeName("allowfullscreen"), RefString());
    }
    html_.messages.clear();
    RequestFullScreen(*target_, c.type);
    EXPECT_EQ(TakeHeard(), std::vector<std::string>({c.heard}));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(FullScreenElementOf(*child_->document), nullptr);
    EXPECT_EQ(FullScreenElementOf(*parent_->document), nullptr);
    // Only the missing gesture is explained on the console.
    EXPECT_EQ(html_.messages.size(), c.gesture ? 0u : 1u);
    if (!c.gesture && !html_.messages.empty()) {
      EXPECT_EQ(html_.messages[0].level, kConsoleLevelWarning);
    }
  }
}

// Under the feature-policy rules a frame's own policy allows it; a child frame the policy does
// not name needs an allowed parent and either its owner's allowfullscreen or the parent's origin.
TEST_F(DocumentFullScreenTest, TheFeaturePolicyRulesAskThePolicyThenTheOwnerOrTheOrigin) {
  DocumentRuntimeSwitches::Current().full_screen_feature_policy = true;
  TestFrame* same_origin = frames_.NewFrame(
      "c", parent_, [this](DocumentInit* init) { init->origin = parent_->document->origin_ref(); });
  same_origin->document->Initialize();
  struct Case {
    const char* name;
    bool parent_policy;
    bool child_policy;
    bool allow_attribute;
    bool child_enabled;
    bool same_origin_enabled;
  };
  const Case cases[] = {
      {"no policy anywhere", false, false, true, false, false},
      {"the child's own policy", false, true, false, true, false},
      {"parent allowed, owner allows", true, false, true, true, true},
      {"parent allowed, owner silent", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames_.full_screen_policy_frames.clear();
    if (c.parent_policy) frames_.full_screen_policy_frames.push_back(parent_->frame);
    if (c.child_policy) frames_.full_screen_policy_frames.push_back(child_->frame);
    owner_->SetAttribute(AttributeName("allowfullscreen"),
                         c.allow_attribute ? Str("") : RefString());
    same_origin->owner_element = nullptr;
    EXPECT_EQ(IsFullScreenEnabled(*child_->document), c.child_enabled);
    EXPECT_EQ(IsFullScreenEnabled(*same_origin->document), c.same_origin_enabled);
  }
  DocumentRuntimeSwitches::Current().full_screen_feature_policy = false;
}

// Under the policy rules the origin rule never joins two unique origins, though both have empty
// schemes, hosts and ports.
TEST_F(DocumentFullScreenTest, TwoUniqueOriginsAreNotTheSameOriginForThePolicyRules) {
  DocumentRuntimeSwitches::Current().full_screen_feature_policy = true;
  TestFrame* parent = frames_.NewFrame("p", nullptr, [](DocumentInit* init) {
    init->origin = runtime_base::SecurityOrigin::CreateUnique();
  });
  parent->document->Initialize();
  TestFrame* child = frames_.NewFrame("q", parent, [](DocumentInit* init) {
    init->origin = runtime_base::SecurityOrigin::CreateUnique();
  });
  child->document->Initialize();
  TestFrame* sharing = frames_.NewFrame("r", parent, [parent](DocumentInit* init) {
    init->origin = parent->document->origin_ref();
  });
  sharing->document->Initialize();
  frames_.full_screen_policy_frames = {parent->frame};
  EXPECT_FALSE(IsFullScreenEnabled(*child->document));
  // A frame that shares its parent's unique origin record is of the same origin.
  EXPECT_TRUE(IsFullScreenEnabled(*sharing->document));
  DocumentRuntimeSwitches::Current().full_screen_feature_policy = false;
}

TEST_F(DocumentFullScreenTest, RemovingTheTopElementExitsFullScreen) {
  EnterWithTarget();
  child_root_->RemoveChild(target_, &errors_);
  EXPECT_EQ(FullScreenElementOf(*child_->document), nullptr);
  EXPECT_EQ(FullScreenElementOf(*parent_->document), nullptr);
  EXPECT_FALSE(child_root_->ContainsFullScreenElement());
  EXPECT_EQ(TakeLog(), std::vector<std::string>({"b: exit full screen"}));

  RecordOf(child_)->OnLeftFullScreen();
  EXPECT_EQ(CurrentFullScreenElementOf(*child_->document), nullptr);
  EXPECT_EQ(TakeLog(), std::vector<std::string>({"b: full-screen element div -> none"}));
  // The removed element's event reaches no document; its document element hears in its place.
  EXPECT_EQ(TakeHeard(), std::vector<std::string>({"fullscreenchange at #document, bubbles",
                                                   "fullscreenchange at html, bubbles"}));
}

TEST_F(DocumentFullScreenTest, RemovingALowerElementOnlyShortensTheStack) {
  EnterWithTarget();
  RequestFullScreen(*inner_);
  DocumentFullScreenRecord* record = RecordOf(child_);
  ASSERT_EQ(record->stack_size(), 2u);
  TakeHeard();
  TakeLog();

  record->OnElementRemoved(*target_);
  EXPECT_EQ(record->stack_size(), 1u);
  EXPECT_EQ(FullScreenElementOf(*child_->document), inner_);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(DocumentFullScreenTest, ExitPopsPastAnElementThatLeftTheTreeWithoutAnEventForIt) {
  EnterWithTarget();
  // Below the top, an entry whose element is no longer in the tree.
  DocumentFullScreenRecord* record = RecordOf(child_);
  Element* loose =
      child_->document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("section")).get());
  record->PushStack(loose, FullScreenRequestType::kStandard);
  record->PushStack(inner_, FullScreenRequestType::kStandard);

  ExitFullScreen(*child_->document);
  EXPECT_EQ(record->stack_size(), 1u);
  EXPECT_EQ(FullScreenElementOf(*child_->document), target_);
  // The element below stays shown: no page-client call, one change event.
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(TakeHeard(), std::vector<std::string>({"fullscreenchange at div, bubbles"}));
}

TEST_F(DocumentFullScreenTest, AnExitThatFindsAnAncestorStackEmptyEndsTheWalk) {
  EnterWithTarget();
  // The parent's entry for the frame left its stack below a later top, and that top was popped:
  // the parent's stack is empty while the child's is not.
  DocumentFullScreenRecord* parent_record = RecordOf(parent_);
  Element* later = Append(parent_->document, parent_->document->documentElement(), "p");
  parent_record->PushStack(later, FullScreenRequestType::kStandard);
  parent_record->OnElementRemoved(*owner_);
  parent_record->PopStack();
  ASSERT_EQ(parent_record->stack_size(), 0u);

  ExitFullScreen(*child_->document);
  EXPECT_EQ(FullScreenElementOf(*child_->document), nullptr);
  EXPECT_EQ(TakeLog(), std::vector<std::string>({"b: exit full screen"}));
  RecordOf(child_)->OnLeftFullScreen();
  EXPECT_EQ(TakeHeard(), std::vector<std::string>({"fullscreenchange at div, bubbles"}));
}

TEST_F(DocumentFullScreenTest, EventsQueuedDuringADispatchWaitForTheNextFiring) {
  frames_.user_gesture = false;
  bool asked_again = false;
  RecordingEventListener* listener = RecordEvents(target_, &events_, {kFullScreenErrorEvent});
  listener->on_event = [&](Node*, Event*) {
    if (asked_again) return;
    asked_again = true;
    RequestFullScreen(*target_);
  };
  RequestFullScreen(*target_);
  DocumentFullScreenRecord* record = RecordOf(child_);
  EXPECT_EQ(record->queued_event_count(), 1u);
  RunUntilIdle();
  // The second error was dispatched by the second firing the listener's request started.
  EXPECT_EQ(heard_, std::vector<std::string>(
                        {"fullscreenerror at div, bubbles", "fullscreenerror at div, bubbles"}));
  EXPECT_EQ(record->queued_event_count(), 0u);
}

// Scripts of a scope see the element of that scope that holds the full-screen element, when the
// standard rules are on; a legacy shadow tree's element is seen as it is.
TEST_F(DocumentFullScreenTest, ScriptsSeeTheFullScreenElementFromTheirScope) {
  struct Case {
    const char* name;
    int32_t kind;
    bool standard_rules;
    bool document_sees_host;
    bool root_sees_element;
  };
  const Case cases[] = {
      {"open", kShadowRootOpen, true, true, true},
      {"closed", kShadowRootClosed, true, true, true},
      {"legacy", kShadowRootLegacy, true, false, false},
      {"rules off", kShadowRootOpen, false, false, true},
  };
  DocumentRuntimeSwitches& switches = DocumentRuntimeSwitches::Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switches.standard_full_screen_api = c.standard_rules;
    Element* host = Append(child_->document, child_root_, "section");
    ShadowRoot* root = host->CreateShadowRootOfKind(c.kind, &errors_);
    ASSERT_NE(root, nullptr);
    Element* inside =
        child_->document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("p")).get());
    root->AppendChild(inside, &errors_);
    RequestFullScreen(*inside);
    ASSERT_EQ(FullScreenElementOf(*child_->document), inside);

    Element* seen = FullScreenElementForScope(*child_->document);
    EXPECT_EQ(seen, c.document_sees_host ? host : inside);
    Element* seen_inside = FullScreenElementForScope(*root);
    EXPECT_EQ(seen_inside, c.root_sees_element ? inside : nullptr);
    if (c.kind == kShadowRootLegacy) {
      EXPECT_GE(child_->document->FeatureUseCount(kFullScreenInLegacyShadowTreeFeature), 1);
    }
    ExitFullScreen(*child_->document);
    child_root_->RemoveChild(host, &errors_);
  }
  switches.standard_full_screen_api = false;
}

TEST_F(DocumentFullScreenTest, TheContextGoingClearsTheState) {
  EnterWithTarget();
  RequestFullScreen(*inner_);
  DocumentFullScreenRecord* record = RecordOf(child_);
  record->OnContextDestroyed();
  EXPECT_EQ(record->stack_size(), 0u);
  EXPECT_EQ(record->current_element(), nullptr);
  EXPECT_EQ(record->queued_event_count(), 0u);
}

}  // namespace
}  // namespace engine
