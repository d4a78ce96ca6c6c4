#include "app/services/partitions/cookie_change_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test/host_threads_fixture.h"

namespace app {
namespace {

using runtime_base::CookieRecord;

class RecordingObserver : public CookieChangeObserver {
 public:
  RecordingObserver(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  void OnCookieChanged(const CookieRecord& cookie, bool removed, int32_t cause) override {
    log_->push_back(name_ + ":" + cookie.name + (removed ? "-" : "+") + std::to_string(cause));
    if (on_change) on_change();
  }
  std::function<void()> on_change;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class CookieChangeRelayTest : public HostThreadsTest {};

TEST_F(CookieChangeRelayTest, ChangePostedDuringTeardownStillReachesTheObservers) {
  std::vector<std::string> log;
  RecordingObserver first("a", &log);
  RecordingObserver second("b", &log);
  RecordingObserver late("late", &log);
  auto relay = base::MakeRefCounted<CookieChangeRelay>();
  // The first observer removes itself and adds another; the second is still told, the added one
  // only from the next change on.
  CookieChangeRelay* raw = relay.get();
  first.on_change = [&] {
    raw->RemoveObserver(&first);
    raw->AddObserver(&late);
  };
  second.on_change = [] { WakeMain(); };
  relay->AddObserver(&first);
  relay->AddObserver(&second);
  OnNetwork([&] {
    raw->CookieChanged(CookieRecord{"id", "1", "example.test", "/"}, false,
                       runtime_base::kCookieChangeInserted);
    raw->CookieChanged(CookieRecord{"id", "", "example.test", "/"}, true,
                       runtime_base::kCookieChangeExpired);
  });
  // The session lets go; the posted changes keep the relay alive.
  relay = nullptr;
  RunMainUntil([&] { return log.size() >= 4; });
  // Both posted changes have run, so the relay is gone now.
  EXPECT_EQ(log, (std::vector<std::string>{"a:id+0", "b:id+0", "b:id-8", "late:id-8"}));
}

}  // namespace
}  // namespace app
