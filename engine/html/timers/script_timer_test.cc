#include "engine/html/timers/script_timer.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using base::Duration;

class CallbackAction final : public TimerAction {
 public:
  explicit CallbackAction(std::function<void()> run, int* disposed = nullptr)
      : run_(std::move(run)), disposed_(disposed) {}
  ~CallbackAction() override {
    if (disposed_ != nullptr) ++*disposed_;
  }
  void Execute() override { run_(); }

 private:
  std::function<void()> run_;
  int* disposed_;
};

class ScriptTimerTest : public testing::Test {
 protected:
  std::unique_ptr<TimerAction> Action(std::function<void()> run) {
    return std::make_unique<CallbackAction>(std::move(run));
  }
  int64_t NowMs() const { return runner_->Now().ToMicroseconds() / 1000; }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  ScriptTimerRegistry timers_{runner_};
};

TEST_F(ScriptTimerTest, HandlesCountUpWrapToOneAndSkipLiveOnes) {
  EXPECT_EQ(timers_.InstallTimeout(Action([] {}), 10, true), 1);
  EXPECT_EQ(timers_.InstallTimeout(Action([] {}), 10, true), 2);
  timers_.set_last_handle_for_testing(2147483646);
  EXPECT_EQ(timers_.InstallTimeout(Action([] {}), 10, true), 2147483647);
  // Past the largest handle comes 1, then 2, both still live: the next free one is 3.
  EXPECT_EQ(timers_.InstallTimeout(Action([] {}), 10, true), 3);
}

TEST_F(ScriptTimerTest, ClearingIgnoresZeroNegativeAndUnknownHandles) {
  int runs = 0;
  int32_t id = timers_.InstallTimeout(Action([&] { ++runs; }), 5, true);
  EXPECT_FALSE(timers_.RemoveTimeoutById(0));
  EXPECT_FALSE(timers_.RemoveTimeoutById(-1));
  EXPECT_FALSE(timers_.RemoveTimeoutById(id + 1));
  EXPECT_EQ(timers_.size(), 1u);
  EXPECT_TRUE(timers_.RemoveTimeoutById(id));
  EXPECT_FALSE(timers_.RemoveTimeoutById(id));
  runner_->AdvanceBy(Duration::FromMilliseconds(100));
  EXPECT_EQ(runs, 0);
}

TEST_F(ScriptTimerTest, AOneShotTimerLeavesTheRegistryBeforeItsActionRuns) {
  int32_t id = 0;
  bool found_during_run = true;
  int64_t fired_at = -1;
  id = timers_.InstallTimeout(Action([&] {
                                found_during_run = timers_.Find(id) != nullptr;
                                fired_at = NowMs();
                              }),
                              -5, true);
  // Zero and negative timeouts wait the 1 ms minimum.
  runner_->AdvanceBy(Duration::FromMilliseconds(10));
  EXPECT_FALSE(found_during_run);
  EXPECT_EQ(fired_at, 1);
  EXPECT_EQ(timers_.size(), 0u);
}

TEST_F(ScriptTimerTest, DeeplyNestedTimersWaitTheClamp) {
  // Each timer sets the next from its action: levels 1, 2, 3, ...; from level 5 a 0 ms timeout
  // waits 4 ms.
  std::vector<int64_t> fired;
  std::vector<int32_t> levels;
  std::function<void()> chain = [&] {
    fired.push_back(NowMs());
    levels.push_back(timers_.nesting_level());
    if (fired.size() < 7) timers_.InstallTimeout(Action(chain), 0, true);
  };
  timers_.InstallTimeout(Action(chain), 0, true);
  runner_->AdvanceBy(Duration::FromMilliseconds(100));
  EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(fired, (std::vector<int64_t>{1, 2, 3, 4, 8, 12, 16}));
}

TEST_F(ScriptTimerTest, AFastIntervalFiresFourTimesAtItsOwnPaceThenAtTheClamp) {
  std::vector<int64_t> fired;
  timers_.InstallTimeout(Action([&] { fired.push_back(NowMs()); }), 1, false);
  runner_->AdvanceBy(Duration::FromMilliseconds(20));
  ASSERT_GE(fired.size(), 6u);
  EXPECT_EQ(std::vector<int64_t>(fired.begin(), fired.begin() + 6),
            (std::vector<int64_t>{1, 2, 3, 4, 8, 12}));
}

TEST_F(ScriptTimerTest, AnIntervalClearedByItsOwnActionStops) {
  int runs = 0;
  int32_t id = 0;
  id = timers_.InstallTimeout(Action([&] {
                                if (++runs == 2) {
                                  EXPECT_TRUE(timers_.RemoveTimeoutById(id));
                                }
                              }),
                              10, false);
  runner_->AdvanceBy(Duration::FromMilliseconds(100));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(timers_.size(), 0u);
}

TEST_F(ScriptTimerTest, AReusedHandleIsNotFiredByTheOldTimersTask) {
  int old_runs = 0;
  int new_runs = 0;
  int32_t first = timers_.InstallTimeout(Action([&] { ++old_runs; }), 5, true);
  ASSERT_TRUE(timers_.RemoveTimeoutById(first));
  timers_.set_last_handle_for_testing(first - 1);
  EXPECT_EQ(timers_.InstallTimeout(Action([&] { ++new_runs; }), 50, true), first);
  runner_->AdvanceBy(Duration::FromMilliseconds(10));
  EXPECT_EQ(new_runs, 0);
  runner_->AdvanceBy(Duration::FromMilliseconds(50));
  EXPECT_EQ(new_runs, 1);
  EXPECT_EQ(old_runs, 0);
}

TEST_F(ScriptTimerTest, APausedContextKeepsTheRestOfEachDelay) {
  timers_.SetClock([this] { return base::MonotonicTime() + runner_->Now(); });
  std::vector<int64_t> fired;
  timers_.InstallTimeout(Action([&] { fired.push_back(NowMs()); }), 10, true);
  runner_->AdvanceBy(Duration::FromMilliseconds(4));
  timers_.PauseAll();
  // Made while paused: starts paused with its whole delay.
  timers_.InstallTimeout(Action([&] { fired.push_back(-NowMs()); }), 3, true);
  runner_->AdvanceBy(Duration::FromMilliseconds(50));
  EXPECT_TRUE(fired.empty());
  timers_.ResumeAll();
  runner_->AdvanceBy(Duration::FromMilliseconds(50));
  // Resumed at 54: the first had 6 ms left, the second its 3 ms.
  EXPECT_EQ(fired, (std::vector<int64_t>{-57, 60}));
}

TEST_F(ScriptTimerTest, FiringsPostedBeforeTheRegistryWentDoNothing) {
  int runs = 0;
  {
    ScriptTimerRegistry short_lived(runner_);
    short_lived.InstallTimeout(Action([&] { ++runs; }), 1, true);
  }
  runner_->AdvanceBy(Duration::FromMilliseconds(10));
  EXPECT_EQ(runs, 0);
}

TEST_F(ScriptTimerTest, OnlyAShortTopLevelTimerCarriesTheGestureThatSetIt) {
  // Each timer notes whether its firings ran inside a user gesture.
  struct Case {
    int32_t timeout_ms;
    bool single_shot;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {1000, true, {true}},
      {0, true, {true}},
      {1001, true, {false}},
      // A repeating timer answers the gesture on its first firing only.
      {10, false, {true, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<bool> seen;
    int32_t id = 0;
    {
      GestureTokenScope gesture(UserGestureToken::Create());
      id = timers_.InstallTimeout(
          Action([&] { seen.push_back(GestureTokenScope::IsProcessingUserGesture()); }),
          c.timeout_ms, c.single_shot);
    }
    EXPECT_FALSE(GestureTokenScope::IsProcessingUserGesture());
    runner_->AdvanceBy(Duration::FromMilliseconds(35));
    if (!c.single_shot) timers_.RemoveTimeoutById(id);
    runner_->AdvanceBy(Duration::FromMilliseconds(2000));
    EXPECT_EQ(seen, c.expected) << c.timeout_ms << (c.single_shot ? " once" : " repeating");
    EXPECT_FALSE(GestureTokenScope::IsProcessingUserGesture());
  }
  // A timer set from a timer's action (level 2) carries no gesture, even inside one.
  std::vector<bool> nested;
  timers_.InstallTimeout(
      Action([&] {
        GestureTokenScope gesture(UserGestureToken::Create());
        timers_.InstallTimeout(
            Action([&] { nested.push_back(GestureTokenScope::IsProcessingUserGesture()); }), 0,
            true);
      }),
      0, true);
  runner_->AdvanceBy(Duration::FromMilliseconds(10));
  EXPECT_EQ(nested, (std::vector<bool>{false}));
}

TEST_F(ScriptTimerTest, StoppingEveryTimerFromARepeatingTimersActionEndsItsFiringSafely) {
  int runs = 0;
  int disposed = 0;
  timers_.InstallTimeout(std::make_unique<CallbackAction>(
                             [&] {
                               ++runs;
                               timers_.StopAll();
                             },
                             &disposed),
                         5, false);
  runner_->AdvanceBy(Duration::FromMilliseconds(50));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(timers_.size(), 0u);
}

// Closing the window from a timer's action destroys the registry (and every timer in it) while the
// firing is under way: the firing ends without touching either, whether the action cleared or
// replaced its own timer first. Its action is disposed once, and the timer due after it in the
// same round does not run.
TEST_F(ScriptTimerTest, AnActionThatDestroysItsRegistryEndsItsFiringSafely) {
  enum class Before { kNothing, kClearsItself, kReplacesItself };
  const struct {
    bool single_shot;
    Before before;
  } kCases[] = {
      {true, Before::kNothing},  {true, Before::kClearsItself},  {true, Before::kReplacesItself},
      {false, Before::kNothing}, {false, Before::kClearsItself}, {false, Before::kReplacesItself},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "single shot " << c.single_shot << ", before " << static_cast<int>(c.before));
    auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
    auto registry = std::make_unique<ScriptTimerRegistry>(runner);
    int runs = 0;
    int disposed = 0;
    int later_runs = 0;
    int32_t id = 0;
    auto closes_the_window = [&] {
      ++runs;
      if (c.before == Before::kClearsItself) registry->RemoveTimeoutById(id);
      if (c.before == Before::kReplacesItself) {
        registry->RemoveTimeoutById(id);
        id = registry->InstallTimeout(Action([&] { ++later_runs; }), 0, true);
      }
      registry.reset();
    };
    id = registry->InstallTimeout(std::make_unique<CallbackAction>(closes_the_window, &disposed), 5,
                                  c.single_shot);
    registry->InstallTimeout(Action([&] { ++later_runs; }), 5, true);
    runner->AdvanceBy(Duration::FromMilliseconds(50));
    EXPECT_EQ(registry, nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(later_runs, 0);
  }
}

TEST_F(ScriptTimerTest, TimersDueTogetherFireInTheOrderTheyWereSet) {
  timers_.SetClock([this] { return base::MonotonicTime() + runner_->Now(); });
  std::vector<std::string> fired;
  // All three are due at 20: the timeout set at 0, the interval's second firing (queued at 10,
  // before its action ran) and the timeout its first action sets.
  timers_.InstallTimeout(Action([&] { fired.push_back("timeout set at 0"); }), 20, true);
  int32_t interval = 0;
  interval = timers_.InstallTimeout(
      Action([&] {
        fired.push_back("interval");
        if (fired.size() > 1) return;
        timers_.InstallTimeout(Action([&] { fired.push_back("timeout set at 10"); }), 10, true);
      }),
      10, false);
  runner_->AdvanceBy(Duration::FromMilliseconds(20));
  EXPECT_EQ(fired, (std::vector<std::string>{"interval", "timeout set at 0", "interval",
                                             "timeout set at 10"}));
  EXPECT_TRUE(timers_.RemoveTimeoutById(interval));
}

// The largest bucket arrays a table gives up are kept by the thread for the next table that needs
// their size: a second registry growing as far must find them empty, whatever the first left in
// them (the live timers it was destroyed with, the deleted markers of cleared ones).
TEST_F(ScriptTimerTest, ARegistryGrowingIntoArraysAnotherGaveUpFindsThemEmpty) {
  // Tables of 1, 2 and 4 MiB on the way up; clearing half shrinks the first back to 2 MiB.
  constexpr int32_t kTimers = 70'000;
  ReleaseKeptTimerArrays();
  int runs = 0;
  {
    ScriptTimerRegistry first(runner_);
    for (int32_t i = 0; i < kTimers; ++i) first.InstallTimeout(Action([&] { ++runs; }), 10, true);
    for (int32_t id = 1; id <= kTimers; id += 2) ASSERT_TRUE(first.RemoveTimeoutById(id));
  }
  ASSERT_GT(KeptTimerArrayBytes(), 0u);
  ScriptTimerRegistry second(runner_);
  int32_t out_of_order = 0;
  for (int32_t i = 1; i <= kTimers; ++i) {
    if (second.InstallTimeout(Action([&] { ++runs; }), 10, true) != i) ++out_of_order;
  }
  // A stale key would have made a handle count as in use and be skipped.
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(second.size(), static_cast<size_t>(kTimers));
  EXPECT_FALSE(second.RemoveTimeoutById(kTimers + 1));
  EXPECT_TRUE(second.RemoveTimeoutById(kTimers));
  runner_->AdvanceBy(Duration::FromMilliseconds(20));
  EXPECT_EQ(runs, kTimers - 1);
  EXPECT_EQ(second.size(), 0u);
}

// An action of `kBytes` aligned to `kAlignment`, filled with a pattern it checks when it runs.
template <size_t kBytes, size_t kAlignment>
class SizedAction final : public TimerAction {
 public:
  SizedAction(int* intact_runs, int* disposed) : intact_runs_(intact_runs), disposed_(disposed) {
    for (size_t i = 0; i < kBytes; ++i) payload_[i] = static_cast<unsigned char>(i * 7 + 1);
  }
  ~SizedAction() override { ++*disposed_; }
  void Execute() override {
    bool intact = reinterpret_cast<uintptr_t>(this) % kAlignment == 0;
    for (size_t i = 0; i < kBytes; ++i) {
      intact = intact && payload_[i] == static_cast<unsigned char>(i * 7 + 1);
    }
    if (intact) ++*intact_runs_;
  }

 private:
  alignas(kAlignment) unsigned char payload_[kBytes];
  int* intact_runs_;
  int* disposed_;
};

// Actions come from the small-block slabs when they fit a block and from the general heap when
// they do not: each kind is kept whole until it runs, and given back to where it came from
// whether it fired or was cleared.
TEST_F(ScriptTimerTest, ActionsOfEverySizeAndAlignmentRunWholeAndAreDisposed) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TimerAction>(int*, int*)> make;
  };
  const Case cases[] = {
      {"small", [](int* r, int* d) { return std::make_unique<SizedAction<8, 8>>(r, d); }},
      {"a block's largest",
       [](int* r, int* d) { return std::make_unique<SizedAction<104, 8>>(r, d); }},
      {"beyond a block",
       [](int* r, int* d) { return std::make_unique<SizedAction<400, 8>>(r, d); }},
      {"aligned beyond a block",
       [](int* r, int* d) { return std::make_unique<SizedAction<16, 64>>(r, d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int intact_runs = 0;
    int disposed = 0;
    std::vector<int32_t> ids;
    for (int i = 0; i < 40; ++i) {
      ids.push_back(timers_.InstallTimeout(c.make(&intact_runs, &disposed), 5, true));
    }
    for (size_t i = 0; i < ids.size(); i += 2) EXPECT_TRUE(timers_.RemoveTimeoutById(ids[i]));
    EXPECT_EQ(disposed, 20);
    runner_->AdvanceBy(Duration::FromMilliseconds(10));
    EXPECT_EQ(intact_runs, 20);
    EXPECT_EQ(disposed, 40);
  }
}

// Keeps what is posted to it (with its delay) without running it.
class HeldTaskRunner final : public base::TaskRunner {
 public:
  bool PostTaskAfter(const base::CodeLocation&, base::BoundCallback task, Duration delay) override {
    held.push_back({std::move(task), delay});
    return true;
  }
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }
  bool IsCurrentSequence() const override { return true; }

  // The delays of the postings still wanted.
  std::vector<int64_t> LiveDelaysUs() const {
    std::vector<int64_t> delays;
    for (const Posting& posting : held) {
      if (!posting.task.IsCancelled()) delays.push_back(posting.delay.ToMicroseconds());
    }
    return delays;
  }

  struct Posting {
    base::BoundCallback task;
    Duration delay;
  };
  std::vector<Posting> held;

 private:
  ~HeldTaskRunner() override = default;
};

TEST(ScriptTimerWakeUpTest, OneWakeUpServesTheEarliestAndFollowsItWhenItLeaves) {
  auto runner = base::MakeRefCounted<HeldTaskRunner>();
  int64_t now_us = 0;
  ScriptTimerRegistry timers(runner);
  timers.SetClock([&] { return base::MonotonicTime::FromMicroseconds(now_us); });
  std::vector<std::string> fired;
  auto timeout = [&](const char* name, int32_t ms) {
    return timers.InstallTimeout(
        std::make_unique<CallbackAction>([&fired, name] { fired.push_back(name); }), ms, true);
  };
  int32_t a = timeout("a", 10);
  int32_t b = timeout("b", 50);
  // One wake-up, for the earliest.
  EXPECT_EQ(runner->LiveDelaysUs(), (std::vector<int64_t>{10'000}));
  EXPECT_EQ(runner->held.size(), 1u);
  // Clearing the earliest arms the wake-up for the next one.
  EXPECT_TRUE(timers.RemoveTimeoutById(a));
  EXPECT_EQ(runner->LiveDelaysUs(), (std::vector<int64_t>{50'000}));
  // An earlier timer moves the wake-up earlier.
  int32_t c = timeout("c", 20);
  EXPECT_EQ(runner->LiveDelaysUs(), (std::vector<int64_t>{20'000}));
  // With no timer left nothing is armed.
  EXPECT_TRUE(timers.RemoveTimeoutById(c));
  EXPECT_TRUE(timers.RemoveTimeoutById(b));
  EXPECT_TRUE(runner->LiveDelaysUs().empty());

  // A wake-up less than a millisecond before the next earliest stays: it comes early, finds
  // nothing due and arms for the rest of the way.
  runner->held.clear();
  int32_t d = timeout("d", 10);
  now_us += 500;
  timeout("e", 10);
  EXPECT_TRUE(timers.RemoveTimeoutById(d));
  ASSERT_EQ(runner->LiveDelaysUs(), (std::vector<int64_t>{10'000}));
  now_us += 9'500;
  runner->held[0].task.RunOnce();
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(runner->LiveDelaysUs(), (std::vector<int64_t>{500}));
  now_us += 500;
  runner->held.back().task.RunOnce();
  EXPECT_EQ(fired, (std::vector<std::string>{"e"}));
  EXPECT_TRUE(runner->LiveDelaysUs().empty());
  EXPECT_EQ(timers.size(), 0u);
}

TEST(ScriptTimerWakeUpTest, APauseCancelsTheWakeUpAndANewRunnerTakesItOver) {
  auto first = base::MakeRefCounted<HeldTaskRunner>();
  auto second = base::MakeRefCounted<HeldTaskRunner>();
  int64_t now_us = 0;
  int runs = 0;
  ScriptTimerRegistry timers(first);
  timers.SetClock([&] { return base::MonotonicTime::FromMicroseconds(now_us); });
  timers.InstallTimeout(std::make_unique<CallbackAction>([&] { ++runs; }), 10, true);
  now_us += 4'000;
  // Paused, nothing is armed; resumed, the rest of the delay is.
  timers.PauseAll();
  EXPECT_TRUE(first->LiveDelaysUs().empty());
  now_us += 50'000;
  timers.ResumeAll();
  EXPECT_EQ(first->LiveDelaysUs(), (std::vector<int64_t>{6'000}));
  // The pending wake-up moves to the new runner.
  now_us += 1'000;
  timers.SetTimerTaskRunner(second);
  EXPECT_TRUE(first->LiveDelaysUs().empty());
  ASSERT_EQ(second->LiveDelaysUs(), (std::vector<int64_t>{5'000}));
  now_us += 5'000;
  second->held.back().task.RunOnce();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(timers.size(), 0u);
}

TEST(ScriptTimerWakeUpTest, AWakeUpThatOutlivesItsRegistryDoesNothing) {
  auto runner = base::MakeRefCounted<HeldTaskRunner>();
  int runs = 0;
  {
    ScriptTimerRegistry timers(runner);
    timers.InstallTimeout(std::make_unique<CallbackAction>([&] { ++runs; }), 1, true);
    ASSERT_EQ(runner->LiveDelaysUs().size(), 1u);
  }
  EXPECT_TRUE(runner->LiveDelaysUs().empty());
  runner->held[0].task.RunOnce();
  runner->held.clear();
  EXPECT_EQ(runs, 0);
}

// Timers of a document: they follow its pauses and its destruction.
class ScriptTimerContextTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    handle_.Install(runner_);
    InstallExecutionContextLifecycleHooks();
    timers_ = std::make_unique<ScriptTimerRegistry>(runner_, document());
    timers_->SetClock([this] { return base::MonotonicTime() + runner_->Now(); });
  }
  void TearDown() override {
    timers_.reset();
    SetContextLifecycleHooks(nullptr);
    handle_.Remove();
    DomTest::TearDown();
  }
  int64_t NowMs() const { return runner_->Now().ToMicroseconds() / 1000; }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::unique_ptr<ScriptTimerRegistry> timers_;
};

TEST_F(ScriptTimerContextTest, APausedDocumentHoldsItsTimersAndADestroyedOneDisposesThem) {
  std::vector<int64_t> fired;
  timers_->InstallTimeout(std::make_unique<CallbackAction>([&] { fired.push_back(NowMs()); }), 10,
                          true);
  runner_->AdvanceBy(Duration::FromMilliseconds(4));
  document()->SetContextPaused(true);
  // Made while the document is paused: it starts paused.
  timers_->InstallTimeout(std::make_unique<CallbackAction>([&] { fired.push_back(-NowMs()); }), 3,
                          true);
  // The window's own resumption leaves a paused document's timers paused.
  timers_->PauseAll();
  timers_->ResumeAll();
  runner_->AdvanceBy(Duration::FromMilliseconds(100));
  EXPECT_TRUE(fired.empty());
  document()->SetContextPaused(false);
  runner_->AdvanceBy(Duration::FromMilliseconds(10));
  EXPECT_EQ(fired, (std::vector<int64_t>{-107, 110}));

  int disposed = 0;
  int runs = 0;
  timers_->InstallTimeout(std::make_unique<CallbackAction>([&] { ++runs; }, &disposed), 10, false);
  runner_->AdvanceBy(Duration::FromMilliseconds(10));
  document()->SignalContextDestroyed();
  EXPECT_EQ(disposed, 1);
  runner_->AdvanceBy(Duration::FromMilliseconds(100));
  EXPECT_EQ(runs, 1);
}

TEST_F(ScriptTimerContextTest, ClearingByContextFindsTheContextsRegistryOnly) {
  // The fixture's document has no window, so no registry answers for it.
  int32_t id = timers_->InstallTimeout(std::make_unique<CallbackAction>([] {}), 10, true);
  EXPECT_FALSE(ScriptTimer::RemoveById(document(), id));
  EXPECT_FALSE(ScriptTimer::RemoveById(nullptr, id));
  EXPECT_EQ(timers_->size(), 1u);
}

}  // namespace
}  // namespace engine
