#include "app/host/request_context_provider.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <functional>
#include <string>

#include "app/host/application_switches.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/threads/signal_event.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::kHostThreadIo;
using runtime_base::kHostThreadService;

// Runs `task` on host thread `id` and waits for it.
void RunOnHostThread(int32_t id, std::function<void()> task) {
  base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  ASSERT_TRUE(runtime_base::PostTaskToThread(id, KILN_FROM_HERE, base::BindOnce([&] {
                                               task();
                                               done.Raise();
                                             })));
  done.WaitForever();
}

TEST(RequestContextProviderTest, TheContextIsBuiltOnceForThreadsSixAndTwo) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  auto provider = base::MakeRefCounted<RequestContextProvider>();
  base::RefPtr<RequestContextHolder> holder = provider->holder();
  EXPECT_EQ(holder->GetNetworkTaskRunner().get(),
            runtime_base::GetHostThreadRunner(kHostThreadIo).get());
  EXPECT_FALSE(holder->has_context());

  // Two threads ask at the same time: one context is built, on the first to ask.
  runtime_base::RequestContext* from_network = nullptr;
  runtime_base::RequestContext* from_service = nullptr;
  base::SignalEvent both(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  std::atomic<int> left{2};
  auto ask = [&](runtime_base::RequestContext** out) {
    *out = holder->GetContext();
    if (--left == 0) both.Raise();
  };
  runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                                 base::BindOnce([&] { ask(&from_network); }));
  runtime_base::PostTaskToThread(kHostThreadService, KILN_FROM_HERE,
                                 base::BindOnce([&] { ask(&from_service); }));
  both.WaitForever();
  ASSERT_NE(from_network, nullptr);
  EXPECT_EQ(from_network, from_service);
  RunOnHostThread(kHostThreadIo, [&] { EXPECT_EQ(holder->GetContext(), from_network); });
  EXPECT_EQ(from_network->file_task_runner().get(),
            runtime_base::GetHostThreadRunner(kHostThreadService).get());

  // The last release on another thread destroys the context on thread 6 (it is still running).
  provider = nullptr;
  holder = nullptr;
  RunOnHostThread(kHostThreadIo, [] {});
}

TEST(RequestContextProviderTest, TheAddressMapComesFromTheVariableOrItsFallback) {
  const char* saved = getenv(kPresetVariable);
  std::string saved_value = saved ? saved : "";
  struct Case {
    const char* value;  // null: unset
    std::string expected;
  } cases[] = {
      {nullptr, std::string("https://") + kPresetValue},
      {"scope.kiln.test/elsewhere", "https://scope.kiln.test/elsewhere"},
  };
  auto provider = base::MakeRefCounted<RequestContextProvider>();
  for (const Case& test : cases) {
    if (test.value) {
      setenv(kPresetVariable, test.value, 1);
    } else {
      unsetenv(kPresetVariable);
    }
    AddressMap seen;
    RequestContextHolder* seen_holder = nullptr;
    provider->GetAddressMap(base::BindOnce(
        [](AddressMap* out, RequestContextHolder** holder_out, const AddressMap& map,
           RequestContextHolder* holder) {
          *out = map;
          *holder_out = holder;
        },
        &seen, &seen_holder));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.begin()->first.is_valid());
    EXPECT_EQ(seen.begin()->first.text(), test.expected);
    EXPECT_EQ(seen.begin()->second, u"");
    EXPECT_EQ(seen_holder, provider->holder().get());
  }
  if (saved) {
    setenv(kPresetVariable, saved_value.c_str(), 1);
  } else {
    unsetenv(kPresetVariable);
  }
}

}  // namespace
}  // namespace app
