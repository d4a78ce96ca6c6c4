/*
 * Tests how entangled message ports queue, deliver, transfer and close, using a context that
 * stores posted tasks instead of running them. The fixture makes one channel and listens on its
 * second port; a test usually posts through the first port, inspects the stored tasks, then calls
 * RunPostedTasks to let delivery happen. Delivered events land in log_ and events_, after which an
 * optional per-test callback runs inside the same dispatch. Messages posted from another thread
 * pass through this thread's task loop before they become a stored task, so that test runs the
 * loop as well.
 */
#include "engine/dom/workers/message_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/workers/message_channel.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {
namespace {

// A context that keeps the tasks posted to it, so a test sees how many there are and runs them
// when it chooses.
class RecordingContext final : public ExecutionContext {
 public:
  bool CanExecuteScripts(int32_t) const override { return true; }
  bool IsClosingWorkerScope() const override { return closing; }
  void CountFeature(uint16_t feature_id) override { features.push_back(feature_id); }
  void PostTask(int32_t type, const base::CodeLocation&,
                std::function<void(ExecutionContext*)> task, const RefString&) override {
    task_types.push_back(type);
    tasks.push_back(std::move(task));
  }
  // Runs the tasks posted so far (not those they post).
  void RunPostedTasks() {
    std::vector<std::function<void(ExecutionContext*)>> batch;
    // Swapping first means a task that posts another one appends to the emptied member, not to the
    // vector being iterated, where growth would invalidate the loop.
    batch.swap(tasks);
    for (auto& task : batch) task(this);
  }

  std::vector<std::function<void(ExecutionContext*)>> tasks;
  // RunPostedTasks does not clear this, so it lists the type of each task posted since the context
  // was made, while tasks holds just the pending ones.
  std::vector<int32_t> task_types;
  std::vector<uint16_t> features;
  bool closing = false;
};

class MessageListener final : public EventListener {
 public:
  explicit MessageListener(std::function<void(MessageEvent*)> on_message)
      : EventListener(kNativeListener), on_message_(std::move(on_message)) {}
  void HandleEvent(ExecutionContext*, Event* event) override {
    // The cast is unchecked, so register this listener for the message event type only.
    on_message_(static_cast<MessageEvent*>(event));
  }

 private:
  std::function<void(MessageEvent*)> on_message_;
};

// Runs the current thread's loop until it has nothing left. Needed when work was posted from
// another thread and has not reached the context yet.
void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

PlainRefPointer<ClonedValueData> Bytes(const std::string& bytes) {
  PlainRefPointer<ClonedValueData> data = ClonedValueData::CreateEmpty();
  // An empty string still allocates one byte, while the size given to SetData stays 0.
  auto* block = static_cast<uint8_t*>(runtime_base::PartitionedAllocator::AllocateBuffer(
      bytes.size() == 0 ? 1 : bytes.size(), "test"));
  std::copy(bytes.begin(), bytes.end(), block);
  data->SetData(block, bytes.size());
  return data;
}

// The first `size` bytes a message event carries.
std::string BytesOf(const MessageEvent* event, size_t size) {
  const ClonedValueData* data = event->data();
  // Data that is missing or too short gives a marker text, so a comparison fails readably instead
  // of reading past the end. The size comes from the caller because the stored length may be
  // rounded up: three bytes are carried as four.
  if (data == nullptr || data->data_size() < size) return "<short>";
  return std::string(reinterpret_cast<const char*>(data->data()), size);
}

class MessagePortTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    channel_ = MessageChannel::Create(&context_);
    sender_ = channel_->port1();
    receiver_ = channel_->port2();
    (void)receiver_->AddListenerWithOptions(
        InternedString(MessagePortEventType()),
        MakeGarbageCollected<MessageListener>([this](MessageEvent* event) {
          // Just the first byte is logged, so tests that use log_ send one-character messages. An
          // empty message would be logged as "<short>".
          log_.push_back(BytesOf(event, 1));
          events_.push_back(event);
          // Runs after the event is recorded, so a callback that closes the port still leaves the
          // current message in log_.
          if (on_message) on_message(event);
        }),
        false);
  }
  void TearDown() override {
    // The rooted events and the channel are let go before the base class tears down; as plain
    // members they would otherwise last until the fixture's destructor, which runs later.
    events_.clear();
    channel_ = nullptr;
    DomTest::TearDown();
  }
  // Starts the receiver and runs the task its start posts (there is nothing to deliver yet).
  void StartReceiver() {
    receiver_->Start();
    // Leaves the stored task list empty, so the tasks a test counts afterwards come from its own
    // posts.
    context_.RunPostedTasks();
  }
  // Expects no error, even for closed or neutered ports, where the message is silently dropped.
  // Tests of refused transfer lists call PostMessage directly instead.
  void Post(MessagePort* port, const std::string& bytes, std::vector<MessagePort*> ports = {}) {
    BindingErrorState errors;
    port->PostMessage(nullptr, Bytes(bytes), ports, errors);
    EXPECT_FALSE(errors.HadError()) << RefStringToUtf8(errors.message());
  }

  // Ports take the runner of the thread they are made on.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  RecordingContext context_;
  GcRootHandle<MessageChannel> channel_;
  // The two port pointers are not roots. They are usable only while the channel keeps its ports
  // alive, so they must not be touched after channel_ is cleared and garbage is collected.
  MessagePort* sender_ = nullptr;
  MessagePort* receiver_ = nullptr;
  std::vector<std::string> log_;
  std::vector<GcRootHandle<MessageEvent>> events_;
  std::function<void(MessageEvent*)> on_message;
};

TEST_F(MessagePortTest, MessagesWaitingAtTheStartGoOutInOneTaskInOrder) {
  Post(sender_, "a");
  Post(sender_, "b");
  EXPECT_TRUE(context_.tasks.empty());  // not started: nobody is told
  receiver_->Start();
  Post(sender_, "c");
  // Start posts one task for the waiting "a" and "b"; "c" arrives while that task is pending and
  // adds no second one. The single task then delivers all three.
  ASSERT_EQ(context_.tasks.size(), 1u);
  EXPECT_EQ(context_.task_types, std::vector<int32_t>{kPortMessageTaskType});
  context_.RunPostedTasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(events_[0]->IsTrusted());
  EXPECT_FALSE(events_[0]->bubbles());
  EXPECT_TRUE(context_.tasks.empty());
}

TEST_F(MessagePortTest, ClosingInsideAListenerStopsTheLoop) {
  on_message = [this](MessageEvent*) { receiver_->Close(); };
  StartReceiver();
  Post(sender_, "a");
  Post(sender_, "b");
  context_.RunPostedTasks();
  // "b" was already queued when the listener for "a" closed the port, so the delivery loop has to
  // check for closing between messages, not just at its beginning.
  EXPECT_EQ(log_, std::vector<std::string>{"a"});
  EXPECT_EQ(context_.features, std::vector<uint16_t>{kMessagePortCloseFeature});
  // The closed port is no longer told of messages, and keeps its endpoint.
  Post(sender_, "c");
  EXPECT_TRUE(context_.tasks.empty());
  EXPECT_TRUE(receiver_->IsEntangled());
  EXPECT_FALSE(receiver_->KeepsWrapperAlive());
}

TEST_F(MessagePortTest, AMessageArrivingDuringADispatchPostsANewTask) {
  on_message = [this](MessageEvent* event) {
    if (BytesOf(event, 1) == "a") Post(sender_, "b");
  };
  StartReceiver();
  Post(sender_, "a");
  context_.RunPostedTasks();
  // "b" was taken by the running loop, and its task finds nothing more.
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(context_.tasks.size(), 1u);
  context_.RunPostedTasks();
  EXPECT_EQ(log_.size(), 2u);
  // Checks that the run which found nothing did not leave the port believing a task is still
  // pending; otherwise "c" would never be announced.
  Post(sender_, "c");
  context_.RunPostedTasks();
  EXPECT_EQ(log_.back(), "c");
}

TEST_F(MessagePortTest, DeliveryStopsWhileTheWorkerScopeCloses) {
  StartReceiver();
  Post(sender_, "a");
  // Set after the task is posted, so the test covers the check made at delivery time, not one made
  // when posting.
  context_.closing = true;
  context_.RunPostedTasks();
  EXPECT_TRUE(log_.empty());
}

TEST_F(MessagePortTest, ClosedAndNeuteredPortsPostNothing) {
  StartReceiver();
  sender_->Close();
  Post(sender_, "a");
  EXPECT_TRUE(context_.tasks.empty());
  // A port made alone has no channel; starting it does nothing.
  GcRootHandle<MessagePort> lone(MessagePort::Create(&context_));
  lone->Start();
  EXPECT_FALSE(lone->started());
  Post(lone.Get(), "a");
  EXPECT_TRUE(context_.tasks.empty());
}

TEST_F(MessagePortTest, ValuesKeepTheirBytesWhateverTheirLength) {
  StartReceiver();
  // The last value is built with an explicit length, since its leading zero byte would otherwise
  // end the string at once.
  for (const std::string& bytes :
       std::vector<std::string>{"", "x", "xy", "xyz", std::string("\0\xff\x01", 3)}) {
    SCOPED_TRACE(bytes.size());
    // Each round then finds its own event at index 0.
    events_.clear();
    Post(sender_, bytes);
    context_.RunPostedTasks();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(BytesOf(events_[0].Get(), bytes.size()), bytes);
    // Only a zero completes an odd length.
    EXPECT_EQ(events_[0]->data()->data_size(), (bytes.size() + 1) & ~size_t{1});
  }
}

TEST_F(MessagePortTest, TransferListsThatAreRefusedNeuterNothing) {
  GcRootHandle<MessageChannel> other(MessageChannel::Create(&context_));
  // Never entangled, which the port code treats the same as having been sent away.
  GcRootHandle<MessagePort> neutered(MessagePort::Create(&context_));
  // Each list puts a good port before the bad entry, so neutering ports while still checking the
  // list would show up as a lost entanglement. Item numbers count from zero. All cases share one
  // channel, so damage from one would also spoil the next.
  struct Case {
    const char* name;
    std::vector<MessagePort*> ports;
    const char* message;
  } cases[] = {
      {"itself",
       {other->port1(), sender_},
       "Item 1 of the transfer list is the port the message is posted from."},
      {"duplicate",
       {other->port1(), other->port2(), other->port1()},
       "Item 2 of the transfer list is a MessagePort listed twice."},
      {"neutered",
       {other->port1(), neutered.Get()},
       "Item 1 of the transfer list is a MessagePort that was already sent away."},
      {"null", {other->port2(), nullptr}, "Item 1 of the transfer list is null."},
  };
  StartReceiver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BindingErrorState errors;
    sender_->PostMessage(nullptr, Bytes("m"), c.ports, errors);
    EXPECT_EQ(errors.code(), kDataCloneErrorCode);
    EXPECT_EQ(RefStringToUtf8(errors.message()), c.message);
    EXPECT_TRUE(other->port1()->IsEntangled());
    EXPECT_TRUE(other->port2()->IsEntangled());
    EXPECT_TRUE(context_.tasks.empty());
  }
  // No transfer is counted for a refused list.
  EXPECT_TRUE(context_.features.empty());
}

TEST_F(MessagePortTest, ATransferredPortArrivesEntangledWithItsOldPeer) {
  GcRootHandle<MessageChannel> other(MessageChannel::Create(&context_));
  MessagePort* moved = other->port1();
  StartReceiver();
  Post(sender_, "t", {moved});
  // The old port is neutered as soon as the message is posted, before any task runs; the new port
  // object comes with the event.
  EXPECT_TRUE(moved->IsNeutered());
  EXPECT_EQ(context_.features, std::vector<uint16_t>{kMessagePortTransferFeature});
  context_.RunPostedTasks();
  ASSERT_EQ(events_.size(), 1u);
  ASSERT_EQ(events_[0]->ports().size(), 1u);
  MessagePort* arrived = events_[0]->ports()[0];
  EXPECT_FALSE(arrived->started());
  EXPECT_EQ(arrived->GetExecutionContext(), &context_);
  // A message posted on the old peer reaches the new port once it starts.
  std::vector<std::string> seen;
  (void)arrived->AddListenerWithOptions(
      InternedString(MessagePortEventType()),
      MakeGarbageCollected<MessageListener>(
          [&](MessageEvent* event) { seen.push_back(BytesOf(event, 2)); }),
      false);
  // The arrived port has not been started, so this message waits in its queue until Start posts a
  // task for it.
  Post(other->port2(), "hi");
  arrived->Start();
  context_.RunPostedTasks();
  EXPECT_EQ(seen, std::vector<std::string>{"hi"});
}

TEST_F(MessagePortTest, TransferringTheReceiverLosesTheChannel) {
  StartReceiver();
  // The message carries the very endpoint it was addressed to, so no port is left to receive it.
  // Neither this post nor the later one reports an error.
  Post(sender_, "m", {receiver_});
  EXPECT_TRUE(receiver_->IsNeutered());
  context_.RunPostedTasks();
  EXPECT_TRUE(log_.empty());
  Post(sender_, "n");
  EXPECT_TRUE(context_.tasks.empty());
}

TEST_F(MessagePortTest, AMessagePostedOnAnotherThreadIsDeliveredOnThePortsThread) {
  StartReceiver();
  // The sending end moves to another thread, as it would inside a message to a worker.
  GcRootHandle<MessageChannel> other(MessageChannel::Create(&context_));
  Post(sender_, "t", {other->port1()});
  context_.RunPostedTasks();
  ASSERT_EQ(events_.size(), 1u);
  MessagePort* far_side = events_[0]->ports()[0];
  BindingErrorState errors;
  // Takes the bare endpoint out of the port, so the posting thread works with that alone and
  // touches no garbage-collected object.
  MessageChannelEndpointVector endpoints =
      MessagePort::DisentanglePorts(&context_, {far_side}, errors);
  ASSERT_EQ(endpoints.size(), 1u);
  std::vector<std::string> seen;
  (void)other->port2()->AddListenerWithOptions(
      InternedString(MessagePortEventType()),
      MakeGarbageCollected<MessageListener>(
          [&](MessageEvent* event) { seen.push_back(BytesOf(event, 1)); }),
      false);
  other->port2()->Start();
  // Uses up the task posted by Start, so the later check for an empty list speaks only of the
  // other thread's messages.
  context_.RunPostedTasks();
  std::thread poster([&endpoints] {
    // Each message is a single 16-bit unit; on a little-endian machine u'1' is stored as 0x31
    // 0x00, so reading one byte gives "1".
    for (char16_t unit : {u'1', u'2'}) endpoints[0]->PostMessage(std::u16string(1, unit), {});
  });
  // Joining first means both messages are posted before the checks, and nothing else uses the
  // endpoint meanwhile.
  poster.join();
  // The other thread only asked this thread's loop to post the delivery task.
  EXPECT_TRUE(context_.tasks.empty());
  RunUntilIdle();
  // Two messages from the other thread still lead to one delivery task.
  ASSERT_EQ(context_.tasks.size(), 1u);
  context_.RunPostedTasks();
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}

TEST_F(MessagePortTest, ACollectedPortLeavesItsTaskNothingToDo) {
  {
    // Scoped so that no local variable names the port when garbage is collected.
    MessagePort* port = channel_->port2();
    port->Start();
  }
  Post(sender_, "a");
  ASSERT_EQ(context_.tasks.size(), 1u);
  channel_ = nullptr;
  events_.clear();
  // The stored task is still pending here. It must neither keep the port alive nor use it once it
  // is gone.
  CollectGarbageNow();
  context_.RunPostedTasks();
  EXPECT_TRUE(log_.empty());
}

TEST_F(MessagePortTest, ADestroyedContextClosesItsPorts) {
  InstallExecutionContextLifecycleHooks();
  // A separate context, so that signalling its destruction leaves the fixture's ports alone. It is
  // declared before the port handles and therefore destroyed after them.
  auto context = std::make_unique<RecordingContext>();
  GcRootHandle<MessagePort> port(MessagePort::Create(context.get()));
  GcRootHandle<MessagePort> peer(MessagePort::Create(context.get()));
  // Joins two lone ports directly, without a MessageChannel.
  MessagePort::Entangle(port.Get(), peer.Get());
  port->Start();
  context->SignalContextDestroyed();
  EXPECT_TRUE(port->closed());
  EXPECT_EQ(port->GetExecutionContext(), nullptr);
}

}  // namespace
}  // namespace engine
