/*
 * Drives the legacy callback machinery from outside: each test schedules labelled callbacks on
 * elements, inside or outside delivery scopes, and compares the order in which the labels land in
 * a log. The fixture replaces the microtask queuer of the process-wide dispatcher with one that
 * collects tasks in a vector, so work scheduled outside a scope runs when a test calls
 * RunMicrotasks. The stack, the queue map and the dispatcher are shared by the whole process, so a
 * test must leave them as it found them for the next one.
 */
#include "engine/dom/custom/legacy_custom_element_callbacks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class LegacyCallbacksTest : public DomTest {
 protected:
  // Logs its label and then runs `then`, which is how a test schedules more work from inside a
  // running callback.
  class Recorder : public LegacyCustomElementCallbackInvocation {
   public:
    Recorder(std::vector<std::string>* log, std::string label, std::function<void()> then,
             bool created)
        : log_(log), label_(std::move(label)), then_(std::move(then)), created_(created) {}
    void Dispatch(Element* element) override {
      // Reads the element on each run, so the garbage collection test really uses an element that
      // its queue had to keep alive.
      EXPECT_FALSE(element->localName().IsNull());
      log_->push_back(label_);
      if (then_) then_();
    }
    bool IsCreatedCallback() const override { return created_; }

   private:
    std::vector<std::string>* log_;
    std::string label_;
    std::function<void()> then_;
    bool created_;
  };

  LegacyCallbacksTest() {
    old_queuer_ = LegacyCustomElementCallbackDispatcher::Instance().SwapMicrotaskQueuer(
        [this](std::function<void()> task) { microtasks_.push_back(std::move(task)); });
  }
  // The replacement queuer captures this fixture, so it must not stay in the process-wide
  // dispatcher after the fixture is gone.
  ~LegacyCallbacksTest() override {
    LegacyCustomElementCallbackDispatcher::Instance().SwapMicrotaskQueuer(old_queuer_);
  }

  void Schedule(Element* element, std::string label, std::function<void()> then = {},
                bool created = false) {
    LegacyCustomElementCallbackScheduler::Schedule(element)->Append(
        std::make_unique<Recorder>(&log_, std::move(label), std::move(then), created));
  }
  void RunMicrotasks() {
    while (!microtasks_.empty()) {
      // The task leaves the vector before it runs, because running it may push new tasks and
      // reallocate the storage.
      std::function<void()> task = std::move(microtasks_.front());
      microtasks_.erase(microtasks_.begin());
      task();
    }
  }

  LegacyCustomElementCallbackDispatcher::MicrotaskQueuer old_queuer_;
  std::vector<std::function<void()>> microtasks_;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(LegacyCallbacksTest, CallbacksScheduledByACallbackRunBeforeTheNextQueue) {
  Element* a = NewElement("div");
  Element* b = NewElement("span");
  Element* c = NewElement("p");
  {
    LegacyCallbackDeliveryScope scope;
    Schedule(a, "a1", [&] { Schedule(b, "b"); });
    Schedule(a, "a2");
    Schedule(c, "c");
    // a's queue stands once in the element queue, however often it is scheduled.
    EXPECT_EQ(LegacyElementQueueEnd() - LegacyElementQueueStart(), 2u);
    EXPECT_TRUE(log_.empty());
  }
  // While a1 runs, b goes into a nested element queue. a's own queue still finishes with a2, then
  // the nested queue runs b, and c, the next entry of the outer queue, comes last.
  EXPECT_EQ(log_, (Log{"a1", "a2", "b", "c"}));
  // Back to the resting state: no open scope, and just the null sentinel at index 0, so the end is
  // 1.
  EXPECT_EQ(LegacyElementQueueStart(), 0u);
  EXPECT_EQ(LegacyElementQueueEnd(), 1u);
  EXPECT_EQ(LegacyCustomElementProcessingStack::Instance().size(), 1u);
  EXPECT_EQ(LegacyCustomElementCallbackQueueMap::Instance().size(), 0u);
  EXPECT_TRUE(microtasks_.empty());
}

TEST_F(LegacyCallbacksTest, AQueueTakenOverWhileRunningFinishesInTheNewElementQueue) {
  Element* a = NewElement("div");
  Element* c = NewElement("p");
  LegacyCustomElementCallbackQueue* queue = nullptr;
  {
    LegacyCallbackDeliveryScope scope;
    Schedule(a, "a1", [&] {
      // Scheduling a again from its own callback moves it to the nested element queue; the
      // outer run stops and leaves a2 and a3 for it.
      Schedule(a, "a3");
      queue = LegacyCustomElementCallbackQueueMap::Instance().Find(a);
      EXPECT_EQ(queue->owner(), static_cast<int32_t>(LegacyElementQueueStart()));
      // a1 still counts while it runs: invocations stay in the vector until the queue is done, so
      // a1, a2 and a3 make three.
      EXPECT_EQ(queue->size(), 3u);
    });
    Schedule(a, "a2");
    Schedule(c, "c");
  }
  EXPECT_EQ(log_, (Log{"a1", "a2", "a3", "c"}));
}

TEST_F(LegacyCallbacksTest, ACreatedCallbackThatSchedulesItsElementRunsTheRestInPlace) {
  Element* a = NewElement("div");
  Element* c = NewElement("p");
  {
    LegacyCallbackDeliveryScope scope;
    Schedule(
        a, "created",
        [&] {
          Schedule(a, "attribute");
          // The created flag passed below keeps a's queue in the outer element queue. The nested
          // one stays empty, and "attribute" is reached because it was appended to the queue that
          // is already running.
          EXPECT_EQ(LegacyElementQueueEnd(), LegacyElementQueueStart());  // nothing appended
        },
        true);
    Schedule(c, "c");
  }
  EXPECT_EQ(log_, (Log{"created", "attribute", "c"}));
}

TEST_F(LegacyCallbacksTest, ElementsOfBuiltInShadowTreesRunNoCallbacks) {
  Element* host = NewElement("div");
  ShadowRoot* root = host->EnsureShadow()->AddShadowRoot(host, kShadowRootBuiltIn);
  Element* inner = NewElement("span");
  root->AppendChild(inner, &errors_);
  Element* open_host = NewElement("div");
  ShadowRoot* open = ShadowRoot::Create(open_host, kShadowRootOpen);
  Element* open_inner = NewElement("span");
  open->AppendChild(open_inner, &errors_);
  {
    LegacyCallbackDeliveryScope outer;
    Schedule(NewElement("p"), "outer");  // the inner element queue is then not the outermost
    {
      LegacyCallbackDeliveryScope scope;
      Schedule(inner, "built-in");
      Schedule(open_inner, "open");
    }
    // The inner scope has ended and run its element queue, but "outer" belongs to the enclosing
    // one and must still wait.
    EXPECT_EQ(log_, (Log{"open"}));
    LegacyCustomElementCallbackQueue* queue =
        LegacyCustomElementCallbackQueueMap::Instance().Find(inner);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->size(), 1u);  // kept, not reset: it never ran
    EXPECT_EQ(queue->index(), 0u);
  }
  EXPECT_EQ(log_, (Log{"open", "outer"}));
}

TEST_F(LegacyCallbacksTest, AScopeWithNothingScheduledProcessesNothing) {
  Element* a = NewElement("div");
  {
    LegacyCallbackDeliveryScope outer;
    Schedule(a, "a");
    {
      LegacyCallbackDeliveryScope inner;
      // The sentinel takes index 0 and a's queue index 1, so the inner element queue would begin
      // at 2.
      EXPECT_EQ(LegacyElementQueueStart(), 2u);
    }
    EXPECT_TRUE(log_.empty());  // the inner scope left the outer element queue alone
    EXPECT_EQ(LegacyElementQueueStart(), 1u);
  }
  EXPECT_EQ(log_, (Log{"a"}));
}

TEST_F(LegacyCallbacksTest, OutsideEveryScopeOneMicrotaskRunsTheDispatcherQueue) {
  Element* a = NewElement("div");
  Element* b = NewElement("span");
  Schedule(a, "a1", [&] { Schedule(b, "b"); });
  Schedule(a, "a2");
  EXPECT_EQ(LegacyCustomElementCallbackQueueMap::Instance().Find(a)->owner(),
            LegacyCustomElementCallbackQueue::kDispatcherOwner);
  // Two calls to Schedule for a, yet one task: a's queue already belongs to the dispatcher at the
  // second call.
  EXPECT_EQ(microtasks_.size(), 1u);
  EXPECT_TRUE(log_.empty());
  RunMicrotasks();
  // Dispatch opens a delivery scope around each queue, so b joins an element queue inside it and
  // needs no further microtask.
  EXPECT_EQ(log_, (Log{"a1", "a2", "b"}));
  EXPECT_FALSE(LegacyCustomElementCallbackDispatcher::Instance().pending());
  EXPECT_EQ(LegacyCustomElementCallbackQueueMap::Instance().size(), 0u);
}

TEST_F(LegacyCallbacksTest, AWaitingQueueKeepsItsElementAlive) {
  Schedule(NewElement("section"), "kept");
  CollectGarbageNow();  // the element is only in its callback queue
  RunMicrotasks();
  EXPECT_EQ(log_, (Log{"kept"}));
}

TEST_F(LegacyCallbacksTest, TheStackGrowsByAQuarterAndDropsItsEntries) {
  LegacyCustomElementProcessingStack& stack = LegacyCustomElementProcessingStack::Instance();
  size_t before = stack.capacity();
  stack.Resize(before + 1);
  // With a capacity of 8, for example, asking for 9 entries must give room for at least 8 + 2 + 1
  // = 11.
  EXPECT_GE(stack.capacity(), before + before / 4 + 1);
  EXPECT_EQ(stack.at(before), nullptr);
  // Shrinks the shared stack back to its sentinel, the length other tests expect.
  stack.Resize(1);
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_DEATH(stack.at(1), "out of range");
}

}  // namespace
}  // namespace engine
