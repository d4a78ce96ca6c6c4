/*
 * Tests mutation observers from the observe call through queued records to delivery and the
 * timeline, with slotchange events at the end. The fixture stands in for the microtask queue:
 * tasks land in a vector and nothing is delivered until a test drains it, so a test can make
 * several changes and then look at one batch. Each delivery becomes one line in a log shared by
 * the test's observers, which makes both the contents and the order across observers comparable as
 * strings. The order of steps is observe, change, drain, compare.
 */
#include "engine/dom/observers/mutation_observer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/mutation_record.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

// Keeps the low byte of each code unit, so text comes through intact when its characters fit in
// one byte.
std::string Narrow(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// Turns a record into the text the expectations compare: the type, the attribute name or the node
// counts, then the old value. Changing a from 1 to 2 reads "attributes a old=1" when old values
// were asked for; appending one child reads "childList +1 -0 old=null".
std::string Describe(const MutationRecord* record) {
  std::string out = record->type();
  if (record->type_code() == MutationRecord::kAttributes)
    out += " " + Narrow(record->attribute_name());
  if (record->type_code() == MutationRecord::kChildList) {
    out += " +" + std::to_string(record->AddedNodeList()->Length()) + " -" +
           std::to_string(record->RemovedNodeList()->Length());
  }
  // A null old value prints as old=null while an empty one would print as old= with nothing after
  // it, so the two stay distinguishable in the log.
  out += record->old_value().IsNull() ? " old=null" : " old=" + Narrow(record->old_value());
  return out;
}

// Logs every delivery as "name: record, record" and keeps the records of the last one.
class LoggingDelegate final : public MutationObserverDelegate {
  KILN_GC_MIXIN(LoggingDelegate)

 public:
  LoggingDelegate(std::string name, DomLog* log, ExecutionContext* context)
      : name_(std::move(name)), log_(log), context_(context) {}
  void Trace(GcTracer*) const {}

  // Logs first, then stores the batch, then calls the hook, so a hook can read last and find the
  // records of the delivery it runs in. Two records for an observer named o give one line, "o:
  // [attributes a old=null] [attributes a old=1]".
  void Deliver(const std::vector<MutationRecord*>& records, MutationObserver& observer) override {
    std::string line = name_ + ":";
    for (const MutationRecord* record : records) line += " [" + Describe(record) + "]";
    log_->push_back(line);
    last = records;
    if (on_deliver) on_deliver(observer);
  }
  ExecutionContext* GetExecutionContext() const override { return context_; }

  std::vector<MutationRecord*> last;
  std::function<void(MutationObserver&)> on_deliver;

 private:
  std::string name_;
  // Shared with the fixture's other delegates and not owned; one log for all of them is what shows
  // the order of deliveries between observers.
  DomLog* log_;
  ExecutionContext* context_;
};

// Puts one element in the document as the usual target and replaces the microtask queuer for the
// length of a test. Queued tasks wait in microtasks_ until RunMicrotasks, whose result tells a
// test how many were scheduled.
class MutationObserverTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The old queuer is kept because TearDown must put it back: the lambda captures this fixture
    // and would be left with a dangling pointer once the fixture is gone.
    previous_queuer_ =
        MutationObserver::SetMicrotaskQueuerForTesting([this](std::function<void()> task) {
          if (refuse_microtasks_) return false;
          microtasks_.push_back(std::move(task));
          return true;
        });
    target_ = NewElement("div");
    document()->AppendChild(target_, &errors_);
  }
  void TearDown() override {
    // Nothing may stay queued for the next test.
    RunMicrotasks();
    // Restored after the drain, because a delivery that runs there may queue another microtask,
    // which must still land in microtasks_.
    MutationObserver::SetMicrotaskQueuerForTesting(std::move(previous_queuer_));
    observers_.clear();
    DomTest::TearDown();
  }

  // Runs the queued microtasks, one checkpoint at a time; returns how many ran.
  int RunMicrotasks() {
    // Tasks queued by a running task are picked up by the same loop and counted too: a callback
    // that makes one more observed change gives 2. A callback that made such a change every time
    // would keep the loop from ending.
    int ran = 0;
    while (!microtasks_.empty()) {
      // Moved out and erased before the call, since the task may push to microtasks_ and a
      // reallocation would move the function that is executing.
      std::function<void()> task = std::move(microtasks_.front());
      microtasks_.erase(microtasks_.begin());
      task();
      ++ran;
    }
    return ran;
  }

  // Each observer is rooted through observers_, so a collection cannot take it while a test still
  // uses the raw pointer; a test that wants it unrooted clears that vector. The delegate is handed
  // out for tests that need its records or its hook.
  MutationObserver* NewObserver(const std::string& name, LoggingDelegate** delegate_out = nullptr) {
    auto* delegate = MakeGarbageCollected<LoggingDelegate>(name, &log_, document());
    if (delegate_out != nullptr) *delegate_out = delegate;
    MutationObserver* observer = MutationObserver::Create(delegate);
    observers_.emplace_back(observer);
    return observer;
  }

  // For requests that must succeed. The error state is its own, so an earlier error in errors_
  // cannot fail the check; a failed ASSERT leaves just this helper, and the test goes on with the
  // failure recorded.
  void Observe(MutationObserver* observer, Node* node, const MutationObserverInit& init) {
    BindingErrorState errors;
    observer->Observe(node, init, &errors);
    ASSERT_EQ(errors.code(), 0);
  }

  DomLog log_;
  std::vector<std::function<void()>> microtasks_;
  MutationObserver::MicrotaskQueuer previous_queuer_;
  // The queuer answers that it could not queue (no script instance on the thread).
  bool refuse_microtasks_ = false;
  std::vector<GcRootHandle<MutationObserver>> observers_;
  Element* target_ = nullptr;
};

TEST_F(MutationObserverTest, ObserveOptionsFollowTheirRules) {
  // Being present counts apart from the value: an empty filter still brings the attributes and
  // filter bits, and attribute_old_value set to false brings the attributes bit without the
  // old-value bit.
  struct Case {
    const char* label;
    MutationObserverInit init;
    bool throws;
    uint32_t options;
  } cases[] = {
      {"nothing asked", {}, true, 0},
      {"child list", {.child_list = true}, false, kObserveChildList},
      {"old value implies attributes",
       {.attribute_old_value = true},
       false,
       kObserveAttributes | kObserveAttributeOldValue},
      {"filter implies attributes",
       {.attribute_filter = std::vector<RefString>{}},
       false,
       kObserveAttributes | kObserveAttributeFilter},
      {"character-data old value implies the type",
       {.character_data_old_value = true},
       false,
       kObserveCharacterData | kObserveCharacterDataOldValue},
      {"old value without attributes", {.attributes = false, .attribute_old_value = true}, true, 0},
      {"filter without attributes",
       {.attributes = false, .attribute_filter = std::vector<RefString>{}},
       true,
       0},
      {"character-data old value without the type",
       {.child_list = true, .character_data = false, .character_data_old_value = true},
       true,
       0},
      {"false old value leaves the type out",
       {.child_list = true, .attribute_old_value = false},
       false,
       kObserveChildList | kObserveAttributes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MutationObserver* observer = NewObserver("o");
    BindingErrorState errors;
    observer->Observe(target_, c.init, &errors);
    EXPECT_EQ(errors.code() != 0, c.throws);
    if (c.throws) {
      EXPECT_TRUE(observer->registrations().empty());
    } else {
      ASSERT_EQ(observer->registrations().size(), 1u);
      EXPECT_EQ(observer->registrations()[0]->options(), c.options);
    }
    // target_ is shared by the cases, so each one takes its registration off again.
    observer->Disconnect();
  }
}

// Refusals are checked in a fixed order, so a request wrong in two ways names the first; the
// masks that pass are the ones registered.
TEST_F(MutationObserverTest, ObserveRefusalsComeInOrderAndMasksFollowTheOptions) {
  const std::vector<RefString> filter = {Str("id")};
  struct Case {
    const char* label;
    MutationObserverInit init;
    const char* refusal;  // a word of the message, or null when the request registers
    uint32_t options;
  } cases[] = {
      {"old value before filter",
       {.attributes = false, .attribute_old_value = true, .attribute_filter = filter},
       "'attributeOldValue'",
       0},
      {"filter without attributes",
       {.child_list = true, .attributes = false, .attribute_filter = filter},
       "'attributeFilter'",
       0},
      {"character-data old value before nothing asked",
       {.character_data = false, .character_data_old_value = true},
       "'characterDataOldValue'",
       0},
      {"nothing asked", {.subtree = true}, "at least one", 0},
      {"false character-data old value still implies the type",
       {.character_data_old_value = false},
       nullptr,
       kObserveCharacterData},
      {"filter and old value together",
       {.subtree = true, .attribute_old_value = true, .attribute_filter = filter},
       nullptr,
       kObserveAttributes | kObserveAttributeOldValue | kObserveAttributeFilter | kObserveSubtree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MutationObserver* observer = NewObserver("o");
    BindingErrorState errors;
    observer->Observe(target_, c.init, &errors);
    if (c.refusal != nullptr) {
      EXPECT_NE(errors.code(), 0);
      std::string message;
      for (uint32_t i = 0; i < errors.message().Length(); ++i)
        message.push_back(static_cast<char>(errors.message()[i]));
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
      EXPECT_TRUE(observer->registrations().empty());
    } else {
      EXPECT_EQ(errors.code(), 0);
      ASSERT_EQ(observer->registrations().size(), 1u);
      EXPECT_EQ(observer->registrations()[0]->options(), c.options);
    }
    observer->Disconnect();
  }
}

// Records queued while no microtask could be queued wait, and do not keep the next record from
// scheduling the delivery that brings them all.
TEST_F(MutationObserverTest, ARefusedMicrotaskLeavesTheNextRecordToScheduleDelivery) {
  MutationObserver* observer = NewObserver("late");
  Observe(observer, target_, {.attributes = true});
  refuse_microtasks_ = true;
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  EXPECT_EQ(RunMicrotasks(), 0);
  refuse_microtasks_ = false;
  // This change schedules the task the first one could not, and that task brings both records. The
  // second reads old=null although it replaced 1, because the observer did not ask for old values.
  target_->SetAttributeByName(Str("a"), Str("2"), &errors_);
  EXPECT_EQ(RunMicrotasks(), 1);
  EXPECT_EQ(log_, (DomLog{"late: [attributes a old=null] [attributes a old=null]"}));
}

TEST_F(MutationObserverTest, OldValueObserversGetTheRecordOthersShareOneWithout) {
  LoggingDelegate *first_delegate, *second_delegate, *third_delegate;
  MutationObserver* first = NewObserver("first", &first_delegate);
  MutationObserver* second = NewObserver("second", &second_delegate);
  MutationObserver* third = NewObserver("third", &third_delegate);
  Observe(first, target_, {.attribute_old_value = true});
  Observe(second, target_, {.attributes = true});
  Observe(third, target_, {.attributes = true});
  // Adding the attribute has a null old value, so one record can serve all three. Changing 1 to 2
  // has the old value 1, which first receives, while second and third get one shared record that
  // hides it.
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  target_->SetAttributeByName(Str("a"), Str("2"), &errors_);
  EXPECT_EQ(RunMicrotasks(), 1);
  EXPECT_EQ(log_, (DomLog{"first: [attributes a old=null] [attributes a old=1]",
                          "second: [attributes a old=null] [attributes a old=null]",
                          "third: [attributes a old=null] [attributes a old=null]"}));
  // A record whose old value is null already is shared by all three; the other one only by the
  // two that did not ask for old values.
  EXPECT_EQ(first_delegate->last[0], second_delegate->last[0]);
  EXPECT_NE(first_delegate->last[1], second_delegate->last[1]);
  EXPECT_EQ(second_delegate->last[1], third_delegate->last[1]);
}

TEST_F(MutationObserverTest, EachKindOfChangeQueuesItsRecord) {
  LoggingDelegate* delegate;
  MutationObserver* observer = NewObserver("o", &delegate);
  // The subtree option is what lets a change inside the text child reach a registration on
  // target_; the old-value option brings character data with it.
  Observe(
      observer, target_,
      {.child_list = true, .attributes = true, .subtree = true, .character_data_old_value = true});
  Text* text = NewText("ab");
  target_->AppendChild(text, &errors_);
  text->AppendData(Str("c"));
  BindingErrorState errors;
  target_->SetAttributeNS(Str("urn:x"), Str("p:q"), Str("v"), &errors);
  target_->RemoveChild(text, &errors_);
  // The removed text is still observed through a transient registration until the delivery.
  text->AppendData(Str("d"));
  RunMicrotasks();
  EXPECT_EQ(log_, (DomLog{"o: [childList +1 -0 old=null] [characterData old=ab] "
                          "[attributes q old=null] [childList +0 -1 old=null] "
                          "[characterData old=abc]"}));
  ASSERT_EQ(delegate->last.size(), 5u);
  EXPECT_EQ(delegate->last[0]->target(), target_);
  EXPECT_EQ(delegate->last[0]->AddedNodeList()->Item(0), text);
  EXPECT_EQ(delegate->last[1]->target(), text);
  EXPECT_EQ(Narrow(delegate->last[2]->attribute_namespace()), "urn:x");
  EXPECT_EQ(delegate->last[3]->RemovedNodeList()->Item(0), text);
  // The delivery ended the transient registration, so this change to the detached text queues
  // nothing.
  text->AppendData(Str("e"));
  EXPECT_EQ(RunMicrotasks(), 0);
}

TEST_F(MutationObserverTest, DeliveryFollowsCreationOrder) {
  MutationObserver* older = NewObserver("older");
  MutationObserver* newer = NewObserver("newer");
  EXPECT_EQ(newer->priority(), older->priority() + 1);
  Element* other = NewElement("span");
  document()->AppendChild(other, &errors_);
  // Registration and record order both put the newer observer first, so neither of them can
  // produce the expected log; creation order does.
  Observe(newer, target_, {.attributes = true});
  Observe(older, other, {.attributes = true});
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);  // the newer one's record first
  other->SetAttributeByName(Str("b"), Str("1"), &errors_);
  EXPECT_EQ(RunMicrotasks(), 1);
  EXPECT_EQ(log_, (DomLog{"older: [attributes b old=null]", "newer: [attributes a old=null]"}));
}

TEST_F(MutationObserverTest, RecordsQueuedInACallbackComeInTheNextMicrotask) {
  LoggingDelegate* delegate;
  MutationObserver* observer = NewObserver("o", &delegate);
  Observe(observer, target_, {.attributes = true});
  int calls = 0;
  delegate->on_deliver = [&](MutationObserver&) {
    // Limited to the first call; a change on every delivery would schedule deliveries without end.
    if (++calls == 1) target_->SetAttributeByName(Str("b"), Str("1"), &errors_);
  };
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  EXPECT_EQ(RunMicrotasks(), 2);
  EXPECT_EQ(log_, (DomLog{"o: [attributes a old=null]", "o: [attributes b old=null]"}));
}

TEST_F(MutationObserverTest, RecordsAndObserversSurviveACollectionInTheCallback) {
  LoggingDelegate* delegate;
  MutationObserver* observer = NewObserver("o", &delegate);
  Observe(observer, target_, {.attribute_old_value = true});
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  target_->SetAttributeByName(Str("a"), Str("2"), &errors_);
  // The observer is held only by the delivery queue from here on.
  observer->registrations()[0]->node()->UnregisterMutationObserver(observer->registrations()[0]);
  observers_.clear();
  std::string seen;
  delegate->on_deliver = [&](MutationObserver&) {
    // Collects before reading, so the loop shows that the records of the running delivery outlive
    // a collection.
    CollectGarbageNow();
    for (const MutationRecord* record : delegate->last) seen += " " + Describe(record);
  };
  RunMicrotasks();
  EXPECT_EQ(seen, " attributes a old=null attributes a old=1");
}

// On the timeline a delivery ends the task of its first record only; records that disconnect
// drops end their tasks one by one.
TEST_F(MutationObserverTest, DeliveriesAndDroppedRecordsEndTheirTimelineTasks) {
  MutationObserver* delivered = NewObserver("delivered");
  MutationObserver* dropped = NewObserver("dropped");
  Observe(delivered, target_, {.attributes = true});
  Observe(dropped, target_, {.attributes = true});
  TraceReader trace;
  trace.Start(kAsyncTaskTraceCategory);
  // Both observers hold two records after these changes. Disconnecting ends two tasks and the
  // single delivery ends one, 3 in all rather than 4.
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  target_->SetAttributeByName(Str("a"), Str("2"), &errors_);
  dropped->Disconnect();
  RunMicrotasks();
  std::string events = trace.Finish();
  ASSERT_EQ(log_.size(), 1u);
  size_t task_ends = 0;
  for (size_t at = events.find("\"name\":\"AsyncTask\""); at != std::string::npos;
       at = events.find("\"name\":\"AsyncTask\"", at + 1)) {
    ++task_ends;
  }
  // The two records share their objects between the observers: both are dropped, then the first
  // one's task is the delivery's.
  EXPECT_EQ(task_ends, 3u) << events;
}

TEST_F(MutationObserverTest, DisconnectAndTakeRecordsEmptyTheQueue) {
  MutationObserver* dropped = NewObserver("dropped");
  MutationObserver* taken = NewObserver("taken");
  Observe(dropped, target_, {.attributes = true});
  Observe(taken, target_, {.attributes = true});
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  dropped->Disconnect();
  // Both queues are emptied after the microtask was scheduled, so it still runs but finds nothing
  // to deliver.
  std::vector<MutationRecord*> records = taken->TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Describe(records[0]), "attributes a old=null");
  RunMicrotasks();
  EXPECT_TRUE(log_.empty());
  // The disconnected observer hears nothing more; the other one still does.
  target_->SetAttributeByName(Str("a"), Str("2"), &errors_);
  RunMicrotasks();
  EXPECT_EQ(log_, (DomLog{"taken: [attributes a old=null]"}));
  EXPECT_TRUE(dropped->registrations().empty());
}

TEST_F(MutationObserverTest, APausedContextsObserversWaitThenGetOneBatch) {
  MutationObserver* observer = NewObserver("o");
  Observe(observer, target_, {.attribute_old_value = true});
  document()->SetContextPaused(true);
  target_->SetAttributeByName(Str("a"), Str("1"), &errors_);
  RunMicrotasks();
  target_->SetAttributeByName(Str("a"), Str("2"), &errors_);
  RunMicrotasks();
  EXPECT_TRUE(log_.empty());
  // Unpausing schedules the delivery itself, with no further change needed; both records arrive in
  // one line.
  document()->SetContextPaused(false);
  EXPECT_EQ(RunMicrotasks(), 1);
  EXPECT_EQ(log_, (DomLog{"o: [attributes a old=null] [attributes a old=1]"}));
}

TEST_F(MutationObserverTest, SlotChangesFireOnceAndNotForAnotherDocumentsSlots) {
  Element* slot = NewElement("slot");
  target_->AppendChild(slot, &errors_);
  RecordEvents(slot, &log_, {"slotchange"});
  MutationObserver::EnqueueSlotChange(slot);
  // A slot already waiting is not added again, so two calls give one event.
  MutationObserver::EnqueueSlotChange(slot);
  EXPECT_EQ(RunMicrotasks(), 1);
  ASSERT_EQ(log_.size(), 1u);
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(log_[0].rfind("event slotchange at", 0), 0u) << log_[0];
  log_.clear();
  // The document going away drops its slots' pending events.
  MutationObserver::EnqueueSlotChange(slot);
  // The microtask is already scheduled by now; it still runs, but finds no slot of this document
  // to fire at.
  MutationObserver::CleanSlotChangeList(document());
  RunMicrotasks();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace engine
