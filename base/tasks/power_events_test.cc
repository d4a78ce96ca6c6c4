/*
 * Sends one scripted run of power events from a single thread, with a fake source whose reading
 * the test flips through a pointer and a recorder that logs each callback as a word. Callbacks are
 * delivered through the test's loop, so the log is compared only after that loop has run until
 * idle.
 */
#include "base/tasks/power_events.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tasks/power_state_broadcaster.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"

namespace base {
namespace {

class FakeSource : public PowerSource {
 public:
  explicit FakeSource(bool* on_battery) : on_battery_(on_battery) {}
  bool ReadOnBatteryPower() override { return *on_battery_; }

 private:
  bool* on_battery_;
};

class Recorder : public PowerStateObserver {
 public:
  void OnPowerStateChange(bool on_battery) override {
    events.push_back(on_battery ? "battery" : "mains");
  }
  void OnSuspend() override { events.push_back("suspend"); }
  void OnResume() override { events.push_back("resume"); }
  std::vector<std::string> events;
};

TEST(PowerEventsTest, EachChangeIsNotifiedOnce) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  ProcessPowerEvent(kPowerEventSuspend);  // no monitor yet: nothing happens
  bool on_battery = false;
  PowerStateBroadcaster monitor(std::make_unique<FakeSource>(&on_battery));
  Recorder recorder;
  monitor.AddObserver(&recorder);

  ProcessPowerEvent(kPowerEventStateChanged);  // still on mains: no change
  on_battery = true;
  ProcessPowerEvent(kPowerEventStateChanged);
  ProcessPowerEvent(kPowerEventStateChanged);  // the same state again
  ProcessPowerEvent(kPowerEventResume);        // no suspend before it: ignored
  ProcessPowerEvent(kPowerEventSuspend);
  ProcessPowerEvent(kPowerEventSuspend);
  ProcessPowerEvent(kPowerEventResume);
  ProcessPowerEvent(kPowerEventResume);
  ProcessPowerEvent(7);  // not a kind
  RunLoopUntilIdle();
  // Of the nine events sent while the monitor exists, three get through: the first battery
  // reading, the first suspend and the resume that follows it.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"battery", "suspend", "resume"}));
  EXPECT_TRUE(monitor.IsRunningOnBattery());
  // The recorder is declared after the monitor and so destroyed before it; it must leave the
  // roster first.
  monitor.RemoveObserver(&recorder);
}

}  // namespace
}  // namespace base
