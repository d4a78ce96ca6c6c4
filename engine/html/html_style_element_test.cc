/*
 * Checks how a style element turns load notifications into events, how its sheet follows its text
 * and its place in the document, and that the document's load-event delay count cannot drop below
 * zero. The fixture queues tasks on a runner that the tests drive by hand, so they can look at the
 * state both before and after the events fire.
 */
#include "engine/html/html_style_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/event_listener.h"
#include "engine/css/parsed_style_sheet.h"
#include "engine/dom/dom_services.h"
#include "engine/dom/events/event.h"
#include "engine/dom/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/html_element_classes.h"

namespace engine {
namespace {

class TypeLog final : public EventListener {
 public:
  // The log is borrowed and must outlive the listener.
  explicit TypeLog(std::vector<std::string>* log) : EventListener(kNativeListener), log_(log) {}
  void HandleEvent(ExecutionContext*, Event* event) override {
    std::string type;
    const RefString& text = event->type();
    // Each code unit is narrowed to a char, which is enough for ASCII names such as "load".
    for (uint32_t i = 0; i < text.Length(); ++i) type.push_back(static_cast<char>(text[i]));
    log_->push_back(type);
  }

 private:
  std::vector<std::string>* log_;
};

class StyleElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The HTML factory hooks must be in place before any element is made, since NewStyle casts
    // what NewElement returns to StyleElement.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    handle_.Install(runner_);
    root_ = NewElement("html");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, with the base fixture last.
    handle_.Remove();
    scope_.reset();
    DomTest::TearDown();
  }

  StyleElement* NewStyle() {
    auto* style = static_cast<StyleElement*>(NewElement("style"));
    auto* listener = MakeGarbageCollected<TypeLog>(&log_);
    (void)style->AddListenerWithOptions(InternedString("load"), listener, false);
    (void)style->AddListenerWithOptions(InternedString("error"), listener, false);
    return style;
  }

  std::unique_ptr<ScopedDomServices> scope_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  Element* root_ = nullptr;
  std::vector<std::string> log_;
};

// A task picks its event when it runs, not when it is posted. With {0, 1} both notifications post
// a task and the failure is known before either runs, so both fire "error". With {1, 0} the later
// success posts nothing, which leaves one "error".
TEST_F(StyleElementTest, NotificationsChooseTheEventsTheirTasksFire) {
  struct Case {
    std::vector<int32_t> statuses;
    std::vector<std::string> events;
  } cases[] = {
      {{0, 0}, {"load"}},
      {{0, 1}, {"error", "error"}},
      {{1, 0}, {"error"}},
      {{1, 1}, {"error", "error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.statuses));
    log_.clear();
    StyleElement* style = NewStyle();
    // Compared as a difference, so delays held for other reasons do not matter.
    int32_t before = document()->load_event_delay_count();
    for (int32_t status : c.statuses) style->NotifySheetLoaded(status);
    // Every posted task holds the load back until it ran.
    EXPECT_EQ(document()->load_event_delay_count(), before + static_cast<int32_t>(c.events.size()));
    // Nothing may fire from inside NotifySheetLoaded itself.
    EXPECT_TRUE(log_.empty());
    runner_->RunUntilIdle();
    EXPECT_EQ(log_, c.events);
    EXPECT_EQ(document()->load_event_delay_count(), before);
  }
}

TEST_F(StyleElementTest, TheSheetFollowsTheElementsTextAndConnection) {
  StyleElement* style = NewStyle();
  style->AppendChild(NewText("p { color: red } div { color: blue }"), &errors_);
  // Text alone makes no sheet while the element is outside the document.
  EXPECT_EQ(style->sheet(), nullptr);
  root_->AppendChild(style, &errors_);
  ASSERT_NE(style->sheet(), nullptr);
  EXPECT_EQ(style->sheet()->RuleCount(), 2u);
  style->AppendChild(NewText(" span { color: green }"), &errors_);
  // The sheet is built again from all the text: two rules from the first node plus one from the
  // second. The pointer is fetched afresh because the earlier sheet may have been replaced.
  EXPECT_EQ(style->sheet()->RuleCount(), 3u);
  runner_->RunUntilIdle();
  // Three processings, one load: later successes are ignored once the first task was posted.
  EXPECT_EQ(log_, std::vector<std::string>{"load"});
  root_->RemoveChild(style, &errors_);
  EXPECT_EQ(style->sheet(), nullptr);
}

using LoadEventDelayDeathTest = DomTest;

// The matched pair returns the count to its start, so the extra decrement is the one that must
// trap. EXPECT_DEATH runs it in a child process, which leaves this document's count untouched.
TEST_F(LoadEventDelayDeathTest, LoweringTheDelayCountBelowZeroTraps) {
  document()->IncrementLoadEventDelayCount();
  document()->DecrementLoadEventDelayCount();
  EXPECT_DEATH(document()->DecrementLoadEventDelayCount(), "load-event delay count");
}

}  // namespace
}  // namespace engine
