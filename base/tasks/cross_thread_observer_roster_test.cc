/*
 * Runs the roster against real task loops. Where the calling thread matters, observers live on
 * ThreadWithLoop threads; elsewhere a TaskLoop on the test's own thread holds deliveries back
 * until RunLoopUntilIdle. The last test sends power events through PowerStateBroadcaster from a
 * separate thread.
 */
#include "base/tasks/cross_thread_observer_roster.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/power_state_broadcaster.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/os_thread.h"

namespace base {
namespace {

uint32_t CurrentThreadId() { return OsThread::CurrentId(); }

struct Listener {
  void OnValue(int value) {
    values.push_back(value);
    threads.push_back(CurrentThreadId());
    // Runs after the value is recorded, so a callback already sees it in `values`. The test for an
    // empty function is needed because calling one throws.
    if (on_value) on_value();
  }
  // Written without a lock on the delivering thread; tests read these only after waiting for that
  // thread or running the loop themselves.
  std::vector<int> values;
  std::vector<uint32_t> threads;
  std::function<void()> on_value;
};

using Roster = CrossThreadObserverRoster<Listener>;

// Runs `work` on `thread` and waits for it.
void RunOn(ThreadWithLoop& thread, std::function<void()> work) {
  // Must not be called from `thread` itself, whose loop could then never reach the posted task.
  // The wait also keeps `work` alive while the task uses it by reference.
  std::promise<void> done;
  thread.runner()->PostTask(KILN_FROM_HERE, BindOnce([&] {
                              work();
                              done.set_value();
                            }));
  done.get_future().wait();
}

TEST(CrossThreadObserverRosterTest, EachObserverIsCalledOnTheSequenceThatAddedIt) {
  auto roster = MakeRefCounted<Roster>();
  ThreadWithLoop first, second;
  Listener on_first, on_second;
  RunOn(first, [&] { roster->AddObserver(&on_first); });
  RunOn(second, [&] { roster->AddObserver(&on_second); });

  roster->Notify(KILN_FROM_HERE, &Listener::OnValue, 7);  // from a thread with no runner at all
  // An empty task works as a barrier: it was posted after the delivery to the same runner, so once
  // it has run the delivery has too.
  RunOn(first, [] {});
  RunOn(second, [] {});
  EXPECT_EQ(on_first.values, std::vector<int>{7});
  EXPECT_EQ(on_first.threads, std::vector<uint32_t>{first.thread_id()});
  EXPECT_EQ(on_second.threads, std::vector<uint32_t>{second.thread_id()});
}

TEST(CrossThreadObserverRosterTest, AnObserverAddedWithoutARunnerGetsNothing) {
  auto roster = MakeRefCounted<Roster>();
  Listener listener;
  roster->AddObserver(&listener);  // this thread has no loop
  // Created only after the add, so the listener stays silent because it was never registered, not
  // because the thread still lacks a loop.
  TaskLoop loop(TaskLoop::kTypeDefault);
  roster->Notify(KILN_FROM_HERE, &Listener::OnValue, 1);
  RunLoopUntilIdle();
  EXPECT_TRUE(listener.values.empty());
}

TEST(CrossThreadObserverRosterTest, RemovalBeforeTheDeliveryRunsMeansNoCall) {
  // The loop shares the test's thread, so the delivery stays queued and the removal is certain to
  // come first.
  TaskLoop loop(TaskLoop::kTypeDefault);
  auto roster = MakeRefCounted<Roster>();
  Listener listener;
  roster->AddObserver(&listener);
  roster->Notify(KILN_FROM_HERE, &Listener::OnValue, 1);  // posted here, not run yet
  roster->RemoveObserver(&listener);
  RunLoopUntilIdle();
  EXPECT_TRUE(listener.values.empty());
}

TEST(CrossThreadObserverRosterTest, AnObserverAddedDuringADeliveryGetsThatNotificationToo) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  auto roster = MakeRefCounted<Roster>();
  Listener adder, added;
  adder.on_value = [&] {
    // The size is 1 during the first call, which limits the add to the first delivery.
    if (adder.values.size() == 1) roster->AddObserver(&added);
  };
  roster->AddObserver(&adder);
  roster->Notify(KILN_FROM_HERE, &Listener::OnValue, 3);
  RunLoopUntilIdle();
  EXPECT_EQ(adder.values, std::vector<int>{3});
  // Notify ran before this observer was in the map, so its single 3 can only come from the post
  // made in AddEntry.
  EXPECT_EQ(added.values, std::vector<int>{3});
}

TEST(CrossThreadObserverRosterTest, AddingAgainFromAnotherSequenceMovesTheObserverThere) {
  auto roster = MakeRefCounted<Roster>();
  ThreadWithLoop first, second;
  Listener listener;
  RunOn(first, [&] { roster->AddObserver(&listener); });
  RunOn(second, [&] { roster->AddObserver(&listener); });
  roster->Notify(KILN_FROM_HERE, &Listener::OnValue, 5);
  // The first thread is drained too, so a stray delivery there would show up in the list.
  RunOn(first, [] {});
  RunOn(second, [] {});
  EXPECT_EQ(listener.threads, std::vector<uint32_t>{second.thread_id()});
}

struct ScriptedSource final : PowerSource {
  bool ReadOnBatteryPower() override { return false; }
};

struct PowerListener final : PowerStateObserver {
  void OnPowerStateChange(bool on_battery) override {
    events.push_back(on_battery ? "battery" : "mains");
  }
  void OnSuspend() override { events.push_back("suspend"); }
  void OnResume() override { events.push_back("resume"); }
  std::vector<std::string> events;
};

TEST(PowerStateBroadcasterTest, NotificationsReachObserversOnTheirSequence) {
  EXPECT_EQ(PowerStateBroadcaster::Get(), nullptr);
  TaskLoop loop(TaskLoop::kTypeDefault);
  {
    PowerStateBroadcaster broadcaster(std::make_unique<ScriptedSource>());
    EXPECT_EQ(PowerStateBroadcaster::Get(), &broadcaster);
    PowerListener listener;
    broadcaster.AddObserver(&listener);
    // The first store changes the state and the second repeats it; the results have to tell the
    // two apart.
    EXPECT_TRUE(broadcaster.source()->StoreOnBattery(true));
    EXPECT_FALSE(broadcaster.source()->StoreOnBattery(true));
    EXPECT_TRUE(broadcaster.IsRunningOnBattery());
    std::thread source_thread([&] {
      broadcaster.NotifyPowerStateChange(true);
      broadcaster.NotifySuspend();
      broadcaster.NotifyResume();
    });
    // After the join all three notifications have been sent, and the loop has not run yet, so the
    // check below also covers their order.
    source_thread.join();
    RunLoopUntilIdle();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"battery", "suspend", "resume"}));
    // The listener is destroyed before the broadcaster, being declared later, so it has to be
    // taken out first.
    broadcaster.RemoveObserver(&listener);
  }
  EXPECT_EQ(PowerStateBroadcaster::Get(), nullptr);
}

}  // namespace
}  // namespace base
