#include "engine/bindings/contexts/lifecycle_notifier.h"

#include <gtest/gtest.h>

#include <stddef.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// The context stand-in: its lifecycle notifier.
struct FakeContext {
  LifecycleNotifier notifier;
};

ExecutionContext* AsContext(FakeContext* context) {
  return reinterpret_cast<ExecutionContext*>(context);
}

// Logs its name whenever it is told anything, then runs `when_told` (which may delete it).
class NamedObserver final : public LifecycleObserver {
 public:
  NamedObserver(int name, std::vector<int>* told) : name_(name), told_(told) {}
  void OnContextDestroyed() override { Told(); }
  void OnContextPaused() override { Told(); }
  void OnContextResumed() override { Told(); }

  std::function<void()> when_told;

 private:
  void Told() {
    told_->push_back(name_);
    // Run from a copy: the action may delete this observer.
    std::function<void()> action = when_told;
    if (action) action();
  }

  int name_;
  std::vector<int>* told_;
};

class LifecycleNotifierTest : public testing::Test {
 protected:
  void SetUp() override {
    hooks_.notifier_of = [](const ExecutionContext* context) {
      return &reinterpret_cast<FakeContext*>(const_cast<ExecutionContext*>(context))->notifier;
    };
    SetContextLifecycleHooks(&hooks_);
  }
  void TearDown() override {
    observers_.clear();
    SetContextLifecycleHooks(nullptr);
  }

  ExecutionContext* context() { return AsContext(context_.get()); }
  LifecycleNotifier& notifier() { return context_->notifier; }
  // Observers named 0 .. count - 1, registered with `context_` in that order.
  void MakeObservers(int count) {
    for (int i = 0; i < count; ++i) {
      observers_.push_back(std::make_unique<NamedObserver>(i, &told_));
      observers_.back()->SetContext(context());
    }
  }
  // What a pause tells, in order (the pause is undone untold).
  std::vector<int> ToldByPause() {
    told_.clear();
    notifier().SetPaused(true);
    std::vector<int> told = told_;
    told_.clear();
    notifier().SetPaused(false);
    EXPECT_EQ(told_, told) << "the resumption tells whom the pause told";
    told_.clear();
    return told;
  }

  ContextLifecycleHooks hooks_;
  std::vector<int> told_;
  std::unique_ptr<FakeContext> context_ = std::make_unique<FakeContext>();
  FakeContext other_;
  std::vector<std::unique_ptr<NamedObserver>> observers_;
};

// Observer 1, when told, does something to the others; the destruction and a pause each tell the
// rest in registration order, skipping exactly those removed before their turn.
TEST_F(LifecycleNotifierTest, ObserversRemovedWhileOthersAreToldAreSkipped) {
  struct Case {
    const char* what;
    std::function<void()> action;
    std::vector<int> told;
    size_t left_after_pause;
  };
  const Case cases[] = {
      {"removes itself", [this] { observers_[1]->SetContext(nullptr); }, {0, 1, 2, 3, 4}, 4},
      {"deletes itself", [this] { observers_[1].reset(); }, {0, 1, 2, 3, 4}, 4},
      {"removes an earlier one",
       [this] { observers_[0]->SetContext(nullptr); },
       {0, 1, 2, 3, 4},
       4},
      {"removes a later one", [this] { observers_[3]->SetContext(nullptr); }, {0, 1, 2, 4}, 4},
      {"deletes a later one", [this] { observers_[3].reset(); }, {0, 1, 2, 4}, 4},
      {"moves a later one elsewhere",
       [this] { observers_[3]->SetContext(AsContext(&other_)); },
       {0, 1, 2, 4},
       4},
      {"removes every later one",
       [this] {
         for (int i = 2; i < 5; ++i) observers_[i]->SetContext(nullptr);
       },
       {0, 1},
       2},
      {"deletes every other one",
       [this] {
         for (int i : {0, 2, 4}) observers_[i].reset();
       },
       {0, 1, 3},
       2},
  };
  for (bool destroy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (destroy ? " during the destruction" : " during a pause"));
      observers_.clear();
      context_ = std::make_unique<FakeContext>();
      told_.clear();
      MakeObservers(5);
      uint32_t state_seen = 0;
      observers_[1]->when_told = [this, &c, &state_seen] {
        state_seen = notifier().iteration_state();
        observers_[1]->when_told = nullptr;
        c.action();
      };
      if (destroy) {
        notifier().NotifyContextDestroyed();
      } else {
        notifier().SetPaused(true);
      }
      EXPECT_EQ(told_, c.told);
      EXPECT_EQ(state_seen, kLifecycleNotifierNotifying);
      EXPECT_EQ(notifier().iteration_state(), kLifecycleNotifierIdle);
      if (destroy) {
        EXPECT_EQ(notifier().observer_count(), 0u);
        for (const auto& observer : observers_) {
          if (observer == nullptr || observer->context() == AsContext(&other_)) continue;
          EXPECT_EQ(observer->context(), nullptr);
          EXPECT_EQ(observer->notifier(), nullptr);
        }
      } else {
        EXPECT_EQ(notifier().observer_count(), c.left_after_pause);
        // The resumption tells the ones left, still in registration order.
        std::vector<int> left;
        for (int name = 0; name < 5; ++name) {
          const auto& observer = observers_[name];
          if (observer != nullptr && observer->context() == context()) left.push_back(name);
        }
        told_.clear();
        notifier().SetPaused(false);
        EXPECT_EQ(told_, left);
      }
      observers_.clear();
      EXPECT_EQ(other_.notifier.observer_count(), 0u);
    }
  }
}

// Logs which change it was told of: 'P' for a pause, 'R' for a resumption.
class ChangeLog final : public LifecycleObserver {
 public:
  void OnContextPaused() override { log += 'P'; }
  void OnContextResumed() override { log += 'R'; }
  std::string log;
};

TEST_F(LifecycleNotifierTest, EachChangeOfThePauseTellsItsOwnOperationOnce) {
  struct Case {
    std::vector<bool> states;  // SetPaused arguments, in order
    const char* told;
  };
  const Case cases[] = {
      {{true}, "P"},
      {{false}, ""},
      {{true, false}, "PR"},
      {{true, true, false, false}, "PR"},
      {{false, true, false, true}, "PRP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    context_ = std::make_unique<FakeContext>();
    ChangeLog first;
    ChangeLog second;
    first.SetContext(context());
    second.SetContext(context());
    for (bool paused : c.states) {
      notifier().SetPaused(paused);
      EXPECT_EQ(notifier().paused(), paused);
      EXPECT_EQ(notifier().iteration_state(), kLifecycleNotifierIdle);
    }
    EXPECT_EQ(first.log, c.told);
    EXPECT_EQ(second.log, c.told);
    first.SetContext(nullptr);
    second.SetContext(nullptr);
  }
}

TEST_F(LifecycleNotifierTest, AnObserverAddedDuringAPauseIsToldFromTheNextChangeOn) {
  MakeObservers(2);
  auto late = std::make_unique<NamedObserver>(7, &told_);
  observers_[0]->when_told = [&] {
    observers_[0]->when_told = nullptr;
    late->SetContext(context());
  };
  notifier().SetPaused(true);
  EXPECT_EQ(told_, (std::vector<int>{0, 1}));
  told_.clear();
  notifier().SetPaused(false);
  EXPECT_EQ(told_, (std::vector<int>{0, 1, 7}));
  // Registered with a destroyed context, it is told at once and not kept.
  told_.clear();
  notifier().NotifyContextDestroyed();
  EXPECT_EQ(told_, (std::vector<int>{0, 1, 7}));
  late->SetContext(context());
  EXPECT_EQ(told_, (std::vector<int>{0, 1, 7, 7}));
  EXPECT_EQ(notifier().observer_count(), 0u);
  EXPECT_EQ(late->notifier(), nullptr);
}

// Many observers leave in an arbitrary order, some unregistering, some deleted, some coming back
// (to the end of the order) meanwhile; a model list in registration order says whom each pause
// and the destruction must tell, and in which order.
TEST_F(LifecycleNotifierTest, ALargeSetRemovedInArbitraryOrderKeepsTheOrderOfTheRest) {
  constexpr int kCount = 4096;
  MakeObservers(kCount);
  std::vector<int> model(kCount);
  std::iota(model.begin(), model.end(), 0);
  std::vector<int> leaving = model;
  std::mt19937 random(20270101);
  std::shuffle(leaving.begin(), leaving.end(), random);
  std::vector<int> unregistered;
  for (size_t step = 0; step < leaving.size(); ++step) {
    const int name = leaving[step];
    model.erase(std::find(model.begin(), model.end(), name));
    if (random() % 2 == 0) {
      observers_[name].reset();
    } else {
      observers_[name]->SetContext(nullptr);
      unregistered.push_back(name);
    }
    if (step % 5 == 4 && !unregistered.empty()) {
      const size_t pick = random() % unregistered.size();
      const int back = unregistered[pick];
      unregistered.erase(unregistered.begin() + static_cast<ptrdiff_t>(pick));
      observers_[back]->SetContext(context());
      model.push_back(back);
    }
    ASSERT_EQ(notifier().observer_count(), model.size()) << "at step " << step;
    if (step % 101 == 0) {
      ASSERT_EQ(ToldByPause(), model) << "at step " << step;
    }
  }
  ASSERT_EQ(ToldByPause(), model);
  told_.clear();
  notifier().NotifyContextDestroyed();
  EXPECT_EQ(told_, model);
  EXPECT_EQ(notifier().observer_count(), 0u);
}

TEST_F(LifecycleNotifierTest, DetachedObserversNoLongerTouchTheNotifier) {
  MakeObservers(3);
  observers_[1]->SetContext(nullptr);
  notifier().DetachObservers();
  EXPECT_EQ(notifier().observer_count(), 0u);
  for (const auto& observer : observers_) {
    EXPECT_EQ(observer->context(), nullptr);
    EXPECT_EQ(observer->notifier(), nullptr);
  }
  // Their destruction and a new registration leave the emptied notifier consistent.
  observers_[0].reset();
  observers_[2]->SetContext(context());
  EXPECT_EQ(ToldByPause(), (std::vector<int>{2}));
}

}  // namespace
}  // namespace engine
