#include "app/api/session/observed_host_resolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/test/host_threads_fixture.h"
#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace app {
namespace {

using runtime_base::AddressList;
using runtime_base::HostResolveKey;

// The system resolver, counting the resolutions that reach it.
class CountingResolver : public runtime_base::HostResolver {
 public:
  int Resolve(const HostResolveKey& key, int32_t priority, AddressList* addresses,
              runtime_base::ResolveCompletion completion, std::unique_ptr<Request>* out_request,
              const runtime_base::ResolveLogContext& log) override {
    ++count;
    return system.Resolve(key, priority, addresses, std::move(completion), out_request, log);
  }
  bool HasCachedResolution(const HostResolveKey& key) const override { return true; }

  runtime_base::SystemHostResolver system;
  std::atomic<int> count{0};
};

// One request's outcome, written on the network thread and read on the main thread after a wake.
struct Outcome {
  std::atomic<int> result{1};
  AddressList addresses;
  std::unique_ptr<runtime_base::HostResolver::Request> handle;
};

class ObservedHostResolverTest : public HostThreadsTest {
 protected:
  void SetUp() override {
    HostThreadsTest::SetUp();
    OnNetwork([this] {
      auto inner = std::make_unique<CountingResolver>();
      inner_ = inner.get();
      resolver_ = std::make_unique<ObservedHostResolver>(&overridden_, std::move(inner));
    });
  }
  void TearDown() override {
    OnNetwork([this] {
      for (Outcome& outcome : outcomes_) outcome.handle.reset();
      resolver_.reset();
    });
  }

  // Installs an observer that keeps its replies for the test (main thread) to answer.
  void InstallKeepingObserver() {
    OnNetwork([this] {
      resolver_->SetObserver(base::BindRepeating(
          [](ObservedHostResolverTest* test, const ResolutionReport& report,
             ResolutionReply reply) {
            test->reports_.push_back(report);
            test->replies_.push_back(std::move(reply));
            WakeMain();
          },
          this));
    });
  }

  // On the network thread: starts a request for `key` into outcome `index`; the answer of
  // Resolve itself.
  int Start(const HostResolveKey& key, size_t index) {
    int answer = 0;
    OnNetwork([&] {
      Outcome* outcome = &outcomes_[index];
      answer = resolver_->Resolve(key, 0, &outcome->addresses,
                                  base::BindOnce(
                                      [](Outcome* outcome, int result) {
                                        outcome->result = result;
                                        WakeMain();
                                      },
                                      outcome),
                                  &outcome->handle, {});
    });
    return answer;
  }

  OverriddenHostKeys overridden_;
  CountingResolver* inner_ = nullptr;
  std::unique_ptr<ObservedHostResolver> resolver_;
  Outcome outcomes_[4];
  // Main thread only.
  std::vector<ResolutionReport> reports_;
  std::vector<ResolutionReply> replies_;
};

const HostResolveKey kLocal{"localhost", 80, 4, 0};

TEST_F(ObservedHostResolverTest, SharedResolutionCompletesEveryWaiterWithTheObserversCode) {
  InstallKeepingObserver();
  EXPECT_EQ(Start(kLocal, 0), runtime_base::kNetIoPending);
  EXPECT_EQ(Start(kLocal, 1), runtime_base::kNetIoPending);
  // Each requester holds a handle of its own.
  OnNetwork([&] {
    EXPECT_NE(outcomes_[0].handle, nullptr);
    EXPECT_NE(outcomes_[1].handle, nullptr);
    EXPECT_EQ(resolver_->shared_resolution_count(), 1u);
    EXPECT_FALSE(resolver_->HasCachedResolution(kLocal));
  });
  RunMainUntil([&] { return !replies_.empty(); });
  EXPECT_EQ(inner_->count, 1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].host, "localhost");
  EXPECT_EQ(reports_[0].inner_result, 0);
  EXPECT_EQ(reports_[0].error_text, runtime_base::NetErrorText(0));

  replies_[0].Run(runtime_base::kNetNameNotResolved);
  RunMainUntil([&] { return outcomes_[0].result != 1 && outcomes_[1].result != 1; });
  OnNetwork([&] {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(outcomes_[i].result, runtime_base::kNetNameNotResolved);
      EXPECT_TRUE(outcomes_[i].addresses.endpoints.empty());
      EXPECT_EQ(outcomes_[i].addresses.host, "localhost");
    }
    EXPECT_EQ(overridden_.keys.count(kLocal), 1u);
    EXPECT_EQ(resolver_->shared_resolution_count(), 0u);
  });
  // A second answer finds no job.
  replies_[0].Run(0);
  OnNetwork([] {});
  EXPECT_EQ(outcomes_[0].result, runtime_base::kNetNameNotResolved);
}

TEST_F(ObservedHostResolverTest, AbortAnswerPassesTheInnerResultThrough) {
  AddressList expected;
  ASSERT_EQ(runtime_base::ResolveWithSystem(kLocal, &expected), 0);
  InstallKeepingObserver();
  Start(kLocal, 0);
  RunMainUntil([&] { return !replies_.empty(); });
  replies_[0].Run(runtime_base::kNetAborted);
  RunMainUntil([&] { return outcomes_[0].result != 1; });
  OnNetwork([&] {
    EXPECT_EQ(outcomes_[0].result, 0);
    EXPECT_EQ(outcomes_[0].addresses, expected);
    EXPECT_FALSE(outcomes_[0].addresses.endpoints.empty());
    EXPECT_TRUE(overridden_.keys.empty());
  });
}

TEST_F(ObservedHostResolverTest, RemovingTheObserverClearsTheOverriddenKeys) {
  InstallKeepingObserver();
  Start(kLocal, 0);
  RunMainUntil([&] { return !replies_.empty(); });
  replies_[0].Run(-2);
  RunMainUntil([&] { return outcomes_[0].result != 1; });
  OnNetwork([&] {
    ASSERT_EQ(overridden_.keys.size(), 1u);
    resolver_->SetObserver(ResolutionObserver());
    EXPECT_TRUE(resolver_->HasCachedResolution(kLocal));
  });
  // Without an observer the request goes straight to the inner resolver.
  EXPECT_EQ(Start(kLocal, 1), runtime_base::kNetIoPending);
  RunMainUntil([&] { return outcomes_[1].result != 1; });
  EXPECT_EQ(outcomes_[1].result, 0);
  EXPECT_EQ(inner_->count, 2);
  OnNetwork([&] { EXPECT_TRUE(overridden_.keys.empty()); });
  EXPECT_TRUE(reports_.size() == 1u);
}

TEST_F(ObservedHostResolverTest, DeletedRequestsAreDroppedAndTheLastOneCancelsTheJob) {
  InstallKeepingObserver();
  Start(kLocal, 0);
  Start(kLocal, 1);
  RunMainUntil([&] { return !replies_.empty(); });
  // The first requester leaves: the other still completes.
  OnNetwork([&] { outcomes_[0].handle.reset(); });
  replies_[0].Run(runtime_base::kNetAborted);
  RunMainUntil([&] { return outcomes_[1].result != 1; });
  EXPECT_EQ(outcomes_[1].result, 0);
  EXPECT_EQ(outcomes_[0].result, 1);

  // Every requester leaves while the observer decides: the late answer finds nothing.
  Start(kLocal, 2);
  RunMainUntil([&] { return replies_.size() == 2; });
  OnNetwork([&] {
    outcomes_[2].handle.reset();
    EXPECT_EQ(resolver_->shared_resolution_count(), 0u);
  });
  replies_[1].Run(0);
  OnNetwork([] {});
  EXPECT_EQ(outcomes_[2].result, 1);
}

TEST_F(ObservedHostResolverTest, UnresolvableNameReportsTheInnerError) {
  InstallKeepingObserver();
  // An empty name never reaches the system: the inner resolver answers at once.
  Start(HostResolveKey{"", 80, 4, 0}, 0);
  RunMainUntil([&] { return !replies_.empty(); });
  EXPECT_EQ(reports_[0].inner_result, runtime_base::kNetNameNotResolved);
  replies_[0].Run(runtime_base::kNetAborted);
  RunMainUntil([&] { return outcomes_[0].result != 1; });
  EXPECT_EQ(outcomes_[0].result, runtime_base::kNetNameNotResolved);
}

// Without a main thread to ask, a shared resolution completes with the inner result, from a task
// (never inside Resolve).
TEST(ObservedHostResolverAloneTest, WithoutAMainThreadTheInnerResultStands) {
  runtime_base::NetworkTestThread net;
  runtime_base::TestGate done;
  OverriddenHostKeys overridden;
  std::unique_ptr<ObservedHostResolver> resolver;
  std::unique_ptr<runtime_base::HostResolver::Request> request;
  AddressList addresses;
  int result = 1;
  net.RunOn([&] {
    resolver = std::make_unique<ObservedHostResolver>(&overridden);
    resolver->SetObserver(
        base::BindRepeating([](const ResolutionReport&, ResolutionReply reply) { reply.Run(-2); }));
    // The empty name fails at once inside the inner resolver.
    EXPECT_EQ(resolver->Resolve(HostResolveKey{"", 80, 4, 0}, 0, &addresses,
                                base::BindOnce(
                                    [](int* out, runtime_base::TestGate* done, int value) {
                                      *out = value;
                                      done->Open();
                                    },
                                    &result, &done),
                                &request, {}),
              runtime_base::kNetIoPending);
    EXPECT_EQ(result, 1);
  });
  done.Wait();
  net.RunOn([&] {
    EXPECT_EQ(result, runtime_base::kNetNameNotResolved);
    EXPECT_TRUE(overridden.keys.empty());
    request.reset();
    resolver.reset();
  });
}

}  // namespace
}  // namespace app
