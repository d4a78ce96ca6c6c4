#include "engine/dom/custom/custom_element_reactions_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/check/check.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class CustomElementReactionsStackTest : public DomTest {
 protected:
  CustomElementReactionsStackTest()
      : stack_([this](std::function<void()> task) { microtasks_.push_back(std::move(task)); }) {}

  // Records its label when it runs, then runs `then` (which may enqueue further reactions).
  class Recorder : public CustomElementReaction {
   public:
    Recorder(std::vector<std::string>* log, std::string label, std::function<void()> then)
        : log_(log), label_(std::move(label)), then_(std::move(then)) {}
    void Invoke(Element*) override {
      log_->push_back(label_);
      if (then_) then_();
    }

   private:
    std::vector<std::string>* log_;
    std::string label_;
    std::function<void()> then_;
  };

  std::unique_ptr<CustomElementReaction> Log(std::string label, std::function<void()> then = {}) {
    return std::make_unique<Recorder>(&log_, std::move(label), std::move(then));
  }
  void RunMicrotasks() {
    while (!microtasks_.empty()) {
      std::function<void()> task = std::move(microtasks_.front());
      microtasks_.erase(microtasks_.begin());
      task();
    }
  }

  CustomElementReactionsStack stack_;
  std::vector<std::function<void()>> microtasks_;
  std::vector<std::string> log_;
};

TEST_F(CustomElementReactionsStackTest, ReactionsOfOneElementRunInOrderWhenTheScopeCloses) {
  Element* a = NewElement("div");
  {
    ReactionsStackScope scope(stack_);
    scope.Enqueue(a, Log("first"));
    scope.Enqueue(a, Log("second"));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(stack_.TopFrame()->size(), 1u);  // one place, two reactions
    EXPECT_EQ(stack_.ElementReactionQueueFor(a).size(), 2u);
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(stack_.HasReactionQueue(a));
  EXPECT_EQ(stack_.frame_count(), 0u);
}

// Where an element stands: once in one scope's queue, again in an outer scope's queue, once per
// reaction in the backup queue; and a later scope at the same depth puts it on afresh.
TEST_F(CustomElementReactionsStackTest, AnElementStandsOncePerScopeAndOncePerBackupReaction) {
  Element* a = NewElement("div");
  {
    ReactionsStackScope outer(stack_);
    outer.Enqueue(a, Log("outer 1"));
    {
      ReactionsStackScope inner(stack_);
      inner.Enqueue(a, Log("inner"));
      EXPECT_EQ(stack_.TopFrame()->size(), 1u);
    }
    // The inner scope ran every reaction the element had.
    EXPECT_EQ(log_, (std::vector<std::string>{"outer 1", "inner"}));
    outer.Enqueue(a, Log("outer 2"));
    EXPECT_EQ(stack_.TopFrame()->size(), 2u);
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"outer 1", "inner", "outer 2"}));

  log_.clear();
  {
    ReactionsStackScope again(stack_);
    again.Enqueue(a, Log("same depth"));
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"same depth"}));

  log_.clear();
  stack_.EnqueueOnBackupElementQueue(a, Log("one"));
  stack_.EnqueueOnBackupElementQueue(a, Log("two"));
  EXPECT_EQ(stack_.backup_queue_size(), 2u);
  RunMicrotasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"one", "two"}));
}

TEST_F(CustomElementReactionsStackTest, AReactionEnqueuedForAnotherElementRunsInTheSamePass) {
  Element* a = NewElement("div");
  Element* b = NewElement("span");
  std::unique_ptr<ElementQueue> queue;
  stack_.Enqueue(queue, a, Log("a", [&] { stack_.Enqueue(queue, b, Log("b")); }));
  stack_.PopElementQueue(*queue);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue->size(), 2u);  // the caller clears it
  EXPECT_FALSE(stack_.HasReactionQueue(b));

  // Elements without a reaction queue are skipped.
  log_.clear();
  stack_.PopElementQueue(*queue);
  EXPECT_TRUE(log_.empty());
}

// A closing scope's queue leaves the stack before its reactions run: what they enqueue through an
// outer scope that had enqueued nothing yet waits for that scope, in a frame of its own.
TEST_F(CustomElementReactionsStackTest, AReactionEnqueuingThroughAnOuterScopeWaitsForIt) {
  Element* a = NewElement("div");
  Element* b = NewElement("span");
  {
    ReactionsStackScope outer(stack_);
    {
      ReactionsStackScope inner(stack_);
      inner.Enqueue(a, Log("a", [&] { outer.Enqueue(b, Log("b")); }));
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
    EXPECT_EQ(stack_.frame_count(), 1u);
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(stack_.frame_count(), 0u);
}

TEST_F(CustomElementReactionsStackTest, TwoBackupEnqueuesQueueOneMicrotask) {
  Element* a = NewElement("div");
  Element* b = NewElement("span");
  stack_.EnqueueOnBackupElementQueue(a, Log("one"));
  stack_.EnqueueOnBackupElementQueue(b, Log("b"));
  stack_.EnqueueOnBackupElementQueue(a, Log("two"));
  EXPECT_EQ(microtasks_.size(), 1u);
  RunMicrotasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"one", "two", "b"}));
  EXPECT_EQ(stack_.backup_queue_size(), 0u);
  stack_.EnqueueOnBackupElementQueue(a, Log("three"));
  EXPECT_EQ(microtasks_.size(), 1u);
  RunMicrotasks();
  EXPECT_EQ(log_.back(), "three");
}

// A reaction that changes its own element, in a nested scope or with none open, adds to the run
// under way: the element goes on no other queue, no microtask is queued, and nothing is lost.
TEST_F(CustomElementReactionsStackTest, NestedScopesAndLateEnqueuesLoseNoReaction) {
  Element* a = NewElement("div");
  {
    ReactionsStackScope outer(stack_);
    outer.Enqueue(a, Log("outer", [&] {
                    {
                      ReactionsStackScope inner(stack_);
                      inner.Enqueue(a, Log("inner"));
                    }
                    stack_.EnqueueOnBackupElementQueue(a, Log("late"));
                  }));
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"outer", "inner", "late"}));
  EXPECT_TRUE(microtasks_.empty());
  EXPECT_EQ(stack_.backup_queue_size(), 0u);
  EXPECT_FALSE(stack_.HasReactionQueue(a));

  // Once the run is over, a reaction with no scope open goes to the backup queue again.
  stack_.EnqueueOnBackupElementQueue(a, Log("after"));
  EXPECT_EQ(microtasks_.size(), 1u);
}

// A reaction run by the backup queue's drain that gives further elements reactions with no scope
// open puts them on the queue being drained: they run in the same drain, which queues no second
// microtask, and the queue is empty afterwards.
TEST_F(CustomElementReactionsStackTest, ElementsQueuedDuringTheBackupDrainRunInIt) {
  Element* a = NewElement("div");
  Element* b = NewElement("span");
  Element* c = NewElement("p");
  stack_.EnqueueOnBackupElementQueue(
      a, Log("a", [&] {
        stack_.EnqueueOnBackupElementQueue(
            b, Log("b", [&] { stack_.EnqueueOnBackupElementQueue(c, Log("c")); }));
        stack_.EnqueueOnBackupElementQueue(a, Log("a again"));
      }));
  ASSERT_EQ(microtasks_.size(), 1u);
  std::function<void()> drain = std::move(microtasks_.front());
  microtasks_.clear();
  drain();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "a again", "b", "c"}));
  EXPECT_TRUE(microtasks_.empty());
  EXPECT_EQ(stack_.backup_queue_size(), 0u);
  EXPECT_FALSE(stack_.HasReactionQueue(b));
  EXPECT_FALSE(stack_.HasReactionQueue(c));
}

#if KILN_DCHECK_IS_ON
// Reactions belong to the stack's own thread: a debug build traps an enqueue from another one.
TEST_F(CustomElementReactionsStackTest, AnEnqueueFromAnotherThreadTraps) {
  Element* a = NewElement("div");
  EXPECT_DEATH(
      {
        std::thread other([&] { stack_.EnqueueOnBackupElementQueue(a, Log("elsewhere")); });
        other.join();
      },
      "own thread");
}
#endif

TEST(CustomElementNameTest, ValidityTable) {
  struct Case {
    const char* utf8;
    bool valid;
  } cases[] = {
      {"a-", true},
      {"-a", false},
      {"a", false},
      {"A-", false},
      {"ab", false},
      {"", false},
      {"my-element", true},
      {"a-\xC2\xB7", true},
      {"a-\xC3\x97", false},
      {"a-\xC3\xB7", false},
      {"a-B", false},
      {"font-face", false},
      {"a-\xF0\x9F\x98\x80", true},  // a supplementary code point, read as one
      {"1-a", false},
  };
  for (const Case& c : cases) {
    RefString name;
    MakeRefStringFromUtf8(&name, c.utf8, strlen(c.utf8));
    EXPECT_EQ(IsValidCustomElementName(name), c.valid) << c.utf8;
  }
  EXPECT_FALSE(IsValidCustomElementName(RefString()));
  // An unpaired surrogate is read as itself, which is not allowed.
  const char16_t lone[] = {u'a', u'-', 0xD800};
  EXPECT_FALSE(IsValidCustomElementName(MakeRefString16(lone, 3)));
}

// Without a script instance the drain runs at once, inside the enqueue: the reaction is on its
// element's list before that, so it runs then, and the list it joined stays alive.
TEST_F(CustomElementReactionsStackTest, ADrainThatRunsAtOnceRunsTheReactionJustEnqueued) {
  std::vector<std::string> log;
  int drains = 0;
  CustomElementReactionsStack stack([&drains](std::function<void()> task) {
    ++drains;
    task();
  });
  Element* a = NewElement("div");
  Element* b = NewElement("div");
  stack.EnqueueReaction(a, 0, std::make_unique<Recorder>(&log, "a", [&] {
                          // Enqueued while the drain runs: the running drain takes it, no second
                          // drain is queued.
                          stack.EnqueueReaction(b, 0,
                                                std::make_unique<Recorder>(&log, "b", nullptr));
                        }));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(drains, 1);
  EXPECT_FALSE(stack.HasReactionQueue(a));
  EXPECT_FALSE(stack.HasReactionQueue(b));
  EXPECT_EQ(stack.backup_queue_size(), 0u);
  EXPECT_FALSE(stack.drain_queued());

  stack.EnqueueReaction(a, 0, std::make_unique<Recorder>(&log, "again", nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "again"}));
  EXPECT_EQ(drains, 2);
}

// One drain is queued however many elements join the backup queue before it runs.
TEST_F(CustomElementReactionsStackTest, OneDrainIsQueuedUntilItRuns) {
  Element* a = NewElement("div");
  Element* b = NewElement("div");
  stack_.EnqueueReaction(a, 0, Log("a"));
  stack_.EnqueueReaction(b, 0, Log("b"));
  EXPECT_EQ(microtasks_.size(), 1u);
  EXPECT_TRUE(stack_.drain_queued());
  RunMicrotasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(stack_.drain_queued());
  stack_.EnqueueReaction(a, 0, Log("later"));
  EXPECT_EQ(microtasks_.size(), 1u);
}

// The drain gives each element of the backup queue a frame of its own: a scope opened by one
// element's reaction nests above it, and the queue reads as draining throughout.
TEST_F(CustomElementReactionsStackTest, TheDrainRunsEachElementInAFrameOfItsOwn) {
  Element* a = NewElement("div");
  Element* b = NewElement("div");
  Element* c = NewElement("div");
  CustomElementBackupQueue& backup = stack_.backup_queue();
  std::vector<size_t> frames;
  std::vector<int32_t> states;
  auto observe = [&] {
    frames.push_back(stack_.frame_count());
    states.push_back(backup.state());
  };
  stack_.EnqueueReaction(a, 0, Log("a", [&] {
                           observe();
                           ReactionsStackScope scope(stack_);
                           scope.Enqueue(c, Log("c", observe));
                         }));
  stack_.EnqueueReaction(b, 0, Log("b", observe));
  EXPECT_EQ(backup.size(), 2u);
  EXPECT_EQ(backup.state(), CustomElementBackupQueue::kIdle);
  EXPECT_TRUE(backup.drain_queued());
  EXPECT_EQ(microtasks_.size(), 1u);
  RunMicrotasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "c", "b"}));
  // a's frame; c runs as the inner scope closes (its frame already off); b's frame.
  EXPECT_EQ(frames, (std::vector<size_t>{1, 1, 1}));
  EXPECT_EQ(states, (std::vector<int32_t>(3, CustomElementBackupQueue::kDraining)));
  EXPECT_EQ(backup.state(), CustomElementBackupQueue::kIdle);
  EXPECT_EQ(backup.size(), 0u);
  EXPECT_EQ(stack_.frame_count(), 0u);
  EXPECT_FALSE(stack_.HasReactionQueue(a));
  EXPECT_FALSE(stack_.HasReactionQueue(c));
}

TEST_F(CustomElementReactionsStackTest, TheProcessBackupQueueIsTheProcessStacks) {
  EXPECT_EQ(&CustomElementBackupQueue::Get(),
            &CustomElementReactionsStack::Instance().backup_queue());
}

}  // namespace
}  // namespace engine
