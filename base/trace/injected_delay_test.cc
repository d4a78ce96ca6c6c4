/*
 * Drives delays with a clock that moves only when it is read, so a wait is measured as a number of
 * readings and the results do not depend on real time. Each test looks up its own delay names,
 * because delays and their settings outlive a test in the process-wide registry, and puts the
 * fixture's clock into them. Starting a recording restores the registry's clock, so a test that
 * records must set the clock again.
 */
#include "base/trace/injected_delay.h"

#include <string>

#include "base/trace/test/trace_test_support.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// A clock that moves one microsecond per reading; a wait of n microseconds takes n readings.
class StepClock : public InjectedDelayClock {
 public:
  int64_t Now() override { return ++now_; }
  int64_t readings() const { return now_; }

 private:
  int64_t now_ = 1000;
};

class InjectedDelayTest : public TraceRecorderTest {
 protected:
  InjectedDelay* Delay(const char* name) {
    InjectedDelay* delay = InjectedDelayRegistry::Instance()->Lookup(name);
    InjectedDelayRegistry::SetClockForTesting(delay, &clock_);
    return delay;
  }
  // Readings taken by one call.
  template <typename Call>
  int64_t ReadingsOf(Call call) {
    const int64_t before = clock_.readings();
    call();
    return clock_.readings() - before;
  }

  StepClock clock_;
};

TEST_F(InjectedDelayTest, WithoutALengthNothingWaits) {
  InjectedDelay* delay = Delay("kiln.delay.off");
  EXPECT_EQ(ReadingsOf([&] {
              delay->Begin();
              delay->End();
            }),
            0);
  delay->End();  // without a Begin: nothing
}

TEST_F(InjectedDelayTest, NestedSpansWaitAtTheOutermostEnd) {
  InjectedDelay* delay = Delay("kiln.delay.nested");
  delay->SetWaitLength(50);
  delay->Begin();
  delay->Begin();
  // The first Begin reads 1001 and sets the release time to 1051; the second reads 1002. The inner
  // End reads nothing, and the outer one reads 1003 to 1051, which is 49 readings.
  EXPECT_LT(ReadingsOf([&] { delay->End(); }), 2);
  EXPECT_GE(ReadingsOf([&] { delay->End(); }), 40);
  EXPECT_EQ(ReadingsOf([&] { delay->End(); }), 0);  // unbalanced: nothing
}

TEST_F(InjectedDelayTest, Modes) {
  InjectedDelay* once = Delay("kiln.delay.once");
  once->SetWaitLength(100);
  once->SetMode(InjectedDelay::kModeFirstOnly);
  InjectedDelay* alternate = Delay("kiln.delay.alternate");
  alternate->SetWaitLength(100);
  alternate->SetMode(InjectedDelay::kModeAlternate);
  std::string once_waits, alternate_waits;
  for (int i = 0; i < 5; ++i) {
    // A waiting span takes 101 readings, one in Begin and 100 in End; a span that does not wait
    // takes only the one in Begin.
    once_waits += ReadingsOf([&] {
                    once->Begin();
                    once->End();
                  }) >= 100
                      ? 'w'
                      : '-';
    int64_t release = 0;
    alternate->BeginOverlapping(&release);
    // Only the closing is measured here, so a span without a wait gives 0 readings and a waiting
    // one 100.
    alternate_waits += ReadingsOf([&] { alternate->EndOverlapping(release); }) > 50 ? 'w' : '-';
  }
  EXPECT_EQ(once_waits, "w----");
  EXPECT_EQ(alternate_waits, "w-w-w");
  // A new length starts the counting again.
  once->SetWaitLength(100);
  EXPECT_EQ(once->span_count(), 0);
  EXPECT_GE(ReadingsOf([&] {
              once->Begin();
              once->End();
            }),
            100);
}

TEST_F(InjectedDelayTest, SettingsConfigureDelaysWhenRecordingStarts) {
  InjectedDelay* delay = Delay("kiln.delay.configured");
  EnableRecording("kiln.any,pause(kiln.delay.configured;0.000080;onetime)");
  // The settings give the length in seconds: 0.000080 is 80 microseconds.
  EXPECT_EQ(delay->wait_length(), 80);
  EXPECT_EQ(delay->mode(), InjectedDelay::kModeFirstOnly);
  // Enabling gave every delay the registry's clock back.
  InjectedDelayRegistry::SetClockForTesting(delay, &clock_);
  std::atomic<InjectedDelay*> cache{nullptr};
  EXPECT_EQ(LookupInjectedDelayCached("kiln.delay.configured", &cache), delay);
  EXPECT_EQ(cache.load(), delay);
  EXPECT_GE(ReadingsOf([&] { ScopedInjectedDelay scoped("kiln.delay.configured", &cache); }), 80);
  recorder()->DisableModes();
  // Each start clears what the last one set.
  EnableRecording("kiln.any");
  EXPECT_EQ(delay->wait_length(), 0);
}

TEST_F(InjectedDelayTest, RegistryHoldsThirtyTwoNames) {
  // The registry is filled in the child process that EXPECT_EXIT runs, as slots are never freed
  // and a full registry would leave other tests with the null delay for new names. Exit codes 1
  // and 2 tell which check failed.
  EXPECT_EXIT(
      {
        InjectedDelayRegistry* registry = InjectedDelayRegistry::Instance();
        InjectedDelay* last = nullptr;
        for (int i = 0; i < InjectedDelayRegistry::kMaxDelays; ++i) {
          last = registry->Lookup(("kiln.delay.fill." + std::to_string(i)).c_str());
          if (last == registry->null_delay()) break;
        }
        InjectedDelay* extra = registry->Lookup("kiln.delay.extra");
        if (extra != registry->null_delay() || last == registry->null_delay()) exit(1);
        // The null delay is never given a length by the settings.
        GetTraceRecorder()->EnableModes(TraceSettings("pause(kiln.delay.extra;5)", FillUntilFull),
                                        kRecordingMode);
        if (extra->wait_length() != 0) exit(2);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace base
