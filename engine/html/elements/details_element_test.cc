/*
 * Drives the details and summary elements through real event dispatch and checks the open state,
 * the toggle events and which children get hidden. A fixture builds one small tree, and the
 * table-driven tests run their cases on that same tree, so each case first puts back the state the
 * previous one may have left. Toggle events arrive through a manually run task queue, which lets a
 * test look both before and after they are delivered. Keyboard cases build native key records,
 * because the summary reads the typed character from the native event.
 */
#include "engine/html/elements/details_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_names.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

// Writes through a pointer it doesn't own, so the counter must outlive every dispatch that can
// reach the listener.
class CountingListener final : public EventListener {
 public:
  explicit CountingListener(int* count) : EventListener(kNativeListener), count_(count) {}
  void HandleEvent(ExecutionContext*, Event*) override { ++*count_; }

 private:
  int* count_;
};

// A details element with two summaries, a link and a plain span inside the first:
// <details><summary>A<a href=x>link</a><span>s</span></summary><summary>B</summary><p></details>
class DetailsElementTest : public DomTest {
 protected:
  // Order matters: the element factory hooks and the task runner must be in place before elements
  // are made and changed. The tree starts closed, with no toggle event waiting.
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    handle_.Install(runner_);
    Element* root = NewElement("html");
    document()->AppendChild(root, &errors_);
    // The cast holds only because the hooks installed above make a DetailsElement for this tag.
    details_ = static_cast<DetailsElement*>(NewElement("details"));
    root->AppendChild(details_, &errors_);
    first_ = NewElement("summary");
    details_->AppendChild(first_, &errors_);
    link_ = NewElement("a");
    // The href is what makes the link keep its own clicks; an anchor without one would let the
    // click toggle the details.
    link_->SetAttribute(AttributeName("href"), InternedString("x").string());
    first_->AppendChild(link_, &errors_);
    span_ = NewElement("span");
    first_->AppendChild(span_, &errors_);
    second_ = NewElement("summary");
    details_->AppendChild(second_, &errors_);
    paragraph_ = NewElement("p");
    details_->AppendChild(paragraph_, &errors_);
    (void)details_->AddListenerWithOptions(
        InternedString("toggle"), MakeGarbageCollected<CountingListener>(&toggles_), false);
  }
  void TearDown() override {
    handle_.Remove();
    scope_.reset();
    DomTest::TearDown();
  }

  // The event has to bubble: a click aimed at the span or the link reaches the summary's default
  // handler only on its way up, with the inner element still as target.
  void Click(Element* target) {
    Event* event = Event::CreateWithCurrentTime(InternedString("click").string(),
                                                /*bubbles=*/true, /*cancelable=*/true);
    (void)target->DispatchTrustedEvent(event);
  }

  std::unique_ptr<ScopedDomServices> scope_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  DetailsElement* details_ = nullptr;
  Element* first_ = nullptr;
  Element* link_ = nullptr;
  Element* span_ = nullptr;
  Element* second_ = nullptr;
  Element* paragraph_ = nullptr;
  int toggles_ = 0;
};

TEST_F(DetailsElementTest, TagsMakeTheDisclosureClasses) {
  EXPECT_EQ(details_->GetWrapperTypeRecord(), &DetailsElement::kWrapperTypeRecord);
  EXPECT_STREQ(details_->GetWrapperTypeRecord()->interface_name, "HTMLDetailsElement");
  // A summary has no wrapper record of its own and reports HTMLElement, so only dynamic_cast can
  // tell its class.
  EXPECT_NE(dynamic_cast<SummaryElement*>(first_), nullptr);
  EXPECT_STREQ(first_->GetWrapperTypeRecord()->interface_name, "HTMLElement");
  // Cloning goes through CreateBareClone, which must give back the same class.
  EXPECT_NE(dynamic_cast<DetailsElement*>(details_->CloneWithoutChildren()), nullptr);
}

// What opens and closes the details, and how many toggle events follow once the tasks ran.
TEST_F(DetailsElementTest, OpenChangesQueueOneToggleEvent) {
  enum Step {
    kOpen,
    kClose,
    kOpenValue,
    kClickFirst,
    kClickSecond,
    kClickLink,
    kClickSpan,
    kClickParagraph
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // State expected right after the steps, before any task runs.
    bool open;
    // Toggle events expected once the queue is empty, not the number of changes: open then close
    // gives 1.
    int toggles;
  } cases[] = {
      {"open", {kOpen}, true, 1},
      {"open then close before the task", {kOpen, kClose}, false, 1},
      {"a new value of a present attribute", {kOpen, kOpenValue}, true, 1},
      {"closing a closed one", {kClose}, false, 0},
      {"heading summary", {kClickFirst}, true, 1},
      {"heading summary twice", {kClickFirst, kClickFirst}, false, 1},
      {"text inside the heading summary", {kClickSpan}, true, 1},
      {"second summary", {kClickSecond}, false, 0},
      {"link inside the summary", {kClickLink}, false, 0},
      {"the contents", {kClickParagraph}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing after a case that ended open queues a toggle event of its own. The queue is
    // therefore run before the counter is zeroed; in the other order that event would be counted
    // in this case.
    details_->SetOpen(false);
    runner_->RunUntilIdle();
    toggles_ = 0;
    for (Step step : c.steps) {
      switch (step) {
        case kOpen:
          details_->SetOpen(true);
          break;
        case kClose:
          details_->SetOpen(false);
          break;
        case kOpenValue:
          // The attribute is already present here, so its old and new values are both non-null and
          // OnAttributeChanged returns before scheduling anything. On a closed details the same
          // call would open it.
          details_->SetAttribute(AttributeName("open"), InternedString("yes").string());
          break;
        case kClickFirst:
          Click(first_);
          break;
        case kClickSecond:
          // HeadedDetails gives null for this summary, since FirstSummary finds the other one, so
          // the click falls through to the plain element handling.
          Click(second_);
          break;
        case kClickLink:
          Click(link_);
          break;
        case kClickSpan:
          Click(span_);
          break;
        case kClickParagraph:
          // The paragraph is a sibling of the summaries, so no summary is on the click's path.
          Click(paragraph_);
          break;
      }
    }
    EXPECT_EQ(details_->IsOpen(), c.open);
    // The event comes in a later task, never during the change.
    EXPECT_EQ(toggles_, 0);
    runner_->RunUntilIdle();
    EXPECT_EQ(toggles_, c.toggles);
    // The flag watches the handle owned by the posted task, so it clears when the finished task is
    // destroyed.
    EXPECT_FALSE(details_->toggle_event_pending());
  }
}

// A trusted native key event: keydown or keyup of Windows key code `key_code`, or a keypress of
// `character`.
KeyboardEvent* Key(int32_t kind, int32_t key_code, char16_t character = 0) {
  runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
  record.header.kind = kind;
  if (kind == runtime_base::kInputCharacter) {
    // CharCodeOf reads this slot, and only for records of the character kind.
    record.text[0] = character;
  } else {
    record.key_code = key_code;
    record.physical_key = runtime_base::PhysicalKeyFromKeyCode(key_code);
    // Fills in the key value as well as checking the call: the summary recognises space by
    // comparing key() with a string, not by key code.
    EXPECT_TRUE(runtime_base::KeyValueFromPhysicalKey(record.physical_key, 0, &record.key_value));
  }
  KeyboardEvent* event = KeyboardEvent::CreateFromNative(nullptr, record);
  event->SetTrusted();
  return event;
}

// Enter and space on the heading summary click it, as a click does; other keys, other summaries
// and keys aimed at a control inside the summary do not.
TEST_F(DetailsElementTest, EnterAndSpaceClickTheHeadingSummary) {
  // Placed inside the heading summary so that its key events bubble through it with a different
  // target, which HandleActivationKey must refuse.
  Element* field = NewElement("input");
  first_->AppendChild(field, &errors_);
  enum Press { kEnter, kSpace, kSpaceDownOnly, kLetter, kSpaceUpOnly };
  struct Case {
    const char* name;
    Element* target;
    std::vector<Press> presses;
    bool open;
    int clicks;
  } cases[] = {
      {"enter", first_, {kEnter}, true, 1},
      {"enter twice", first_, {kEnter, kEnter}, false, 2},
      {"space", first_, {kSpace}, true, 1},
      {"space pressed but not released", first_, {kSpaceDownOnly}, false, 0},
      {"space released without a press", first_, {kSpaceUpOnly}, false, 0},
      {"space then enter", first_, {kSpace, kEnter}, false, 2},
      {"a letter", first_, {kLetter}, false, 0},
      {"enter on the second summary", second_, {kEnter}, false, 0},
      {"space on the second summary", second_, {kSpace}, false, 0},
      {"enter in a field inside the summary", field, {kEnter}, false, 0},
      {"space in a field inside the summary", field, {kSpace}, false, 0},
  };
  // Counts clicks separately from the open state, because two clicks leave the details closed just
  // as none do.
  int clicks = 0;
  (void)first_->AddListenerWithOptions(InternedString("click"),
                                       MakeGarbageCollected<CountingListener>(&clicks), false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    details_->SetOpen(false);
    // The case that presses space without releasing it leaves the summary active. Without this
    // reset, the next case, a lone release, would find it active and click.
    first_->SetActive(false);
    runner_->RunUntilIdle();
    clicks = 0;
    for (Press press : c.presses) {
      auto send = [&](KeyboardEvent* event) { (void)c.target->DispatchTrustedEvent(event); };
      switch (press) {
        case kEnter:
          // Enter acts on the character event alone; the key down and release around it change
          // nothing.
          send(Key(runtime_base::kInputKeyDownWithText, 0x0D));
          send(Key(runtime_base::kInputCharacter, 0, u'\r'));
          send(Key(runtime_base::kInputKeyRelease, 0x0D));
          break;
        case kSpace:
        case kSpaceDownOnly:
          // Key down marks the summary active, the character is only swallowed, and the release
          // clicks because the summary is still active.
          send(Key(runtime_base::kInputKeyDownWithText, 0x20));
          send(Key(runtime_base::kInputCharacter, 0, u' '));
          if (press == kSpace) send(Key(runtime_base::kInputKeyRelease, 0x20));
          break;
        case kSpaceUpOnly:
          // With no press before it, the summary is not active and the release makes no click.
          send(Key(runtime_base::kInputKeyRelease, 0x20));
          break;
        case kLetter:
          // Windows key codes for letters equal their uppercase ASCII values, while the character
          // event carries the lowercase letter.
          send(Key(runtime_base::kInputKeyDownWithText, 'A'));
          send(Key(runtime_base::kInputCharacter, 0, u'a'));
          send(Key(runtime_base::kInputKeyRelease, 'A'));
          break;
      }
    }
    EXPECT_EQ(details_->IsOpen(), c.open);
    // For space then enter, the first click opens and the second closes: 2 clicks, ending closed.
    EXPECT_EQ(clicks, c.clicks);
    // A released space lets go of the summary.
    if (c.presses.back() == kSpace) {
      EXPECT_FALSE(first_->IsActive());
    }
  }
}

// Closed, the details leaves every child but its first summary without a box; open, none.
TEST_F(DetailsElementTest, AClosedDetailsHidesAllButItsFirstSummary) {
  // Bare text has no tag to match, so a closed details must hide it too.
  Node* text = document()->CreateTextNode(InternedString("loose").string());
  details_->AppendChild(text, &errors_);
  struct Case {
    const char* name;
    Node* child;
    bool hidden_while_closed;
  } cases[] = {
      {"first summary", first_, false},
      {"second summary", second_, true},
      {"paragraph", paragraph_, true},
      {"loose text", text, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    details_->SetOpen(false);
    EXPECT_EQ(details_->HidesChild(*c.child), c.hidden_while_closed);
    details_->SetOpen(true);
    EXPECT_FALSE(details_->HidesChild(*c.child));
  }
  // Without its first summary, the next one is shown.
  details_->SetOpen(false);
  (void)details_->RemoveChild(first_, &errors_);
  // FirstSummary walks the current children on each call, so the remaining summary takes over at
  // once.
  EXPECT_FALSE(details_->HidesChild(*second_));
}

// Only the heading summary takes the focus; a summary outside a details is a plain element.
TEST_F(DetailsElementTest, TheHeadingSummaryIsFocusable) {
  auto* loose = static_cast<SummaryElement*>(NewElement("summary"));
  // Its parent is the html element, so HeadedDetails stops at the tag check.
  details_->parentNode()->AppendChild(loose, &errors_);
  EXPECT_EQ(static_cast<SummaryElement*>(first_)->HeadedDetails(), details_);
  EXPECT_TRUE(first_->SupportsFocus());
  EXPECT_EQ(static_cast<SummaryElement*>(second_)->HeadedDetails(), nullptr);
  EXPECT_FALSE(second_->SupportsFocus());
  EXPECT_EQ(loose->HeadedDetails(), nullptr);
  Click(loose);
  // The loose summary sits beside the details, and a click on it must not reach across to a
  // sibling.
  EXPECT_FALSE(details_->IsOpen());
}

}  // namespace
}  // namespace engine
