#include "runtime_base/loader/request_context_getter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "base/callback/bind.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

// Tells, when destroyed, whether that happened on the network thread.
class WatchedFactory : public JobFactory {
 public:
  WatchedFactory(base::RefPtr<base::TaskRunner> network, std::atomic<int>* on_network,
                 TestGate* gone)
      : network_(std::move(network)), on_network_(on_network), gone_(gone) {}
  ~WatchedFactory() override {
    *on_network_ = network_->IsCurrentSequence() ? 1 : 0;
    gone_->Open();
  }
  std::unique_ptr<RequestJob> CreateJobForRequest(const std::string&, UrlRequest*) override {
    return nullptr;
  }

 private:
  base::RefPtr<base::TaskRunner> network_;
  std::atomic<int>* on_network_;
  TestGate* gone_;
};

TEST(RequestContextGetterTest, BuildsOnceOnTheNetworkThreadAndDiesThere) {
  NetworkTestThread net;
  std::atomic<int> builds{0};
  std::atomic<int> on_network{-1};
  TestGate gone;
  base::RefPtr<base::TaskRunner> runner = net.thread().Runner();
  auto getter = base::MakeRefCounted<LazyRequestContextGetter>(
      runner,
      base::BindOnce(
          [](base::RefPtr<base::TaskRunner> runner, std::atomic<int>* builds,
             std::atomic<int>* on_network, TestGate* gone) {
            ++*builds;
            auto context = std::make_unique<RequestContext>();
            context->set_job_factory(std::make_unique<WatchedFactory>(runner, on_network, gone));
            return context;
          },
          runner, &builds, &on_network, &gone));
  RequestContext* first = nullptr;
  net.RunOn([&] {
    first = getter->GetContext();
    EXPECT_EQ(getter->GetContext(), first);
  });
  EXPECT_EQ(builds, 1);
  // The last reference goes on this thread: the context is destroyed on the network thread.
  getter = nullptr;
  gone.Wait();
  // The deleting task has left the gate before the gate goes.
  net.RunOn([] {});
  EXPECT_EQ(on_network, 1);
}

TEST(RequestContextGetterTest, WithoutABuilderGivesAPlainContext) {
  NetworkTestThread net;
  auto getter = base::MakeRefCounted<LazyRequestContextGetter>(net.thread().Runner(),
                                                               LazyRequestContextGetter::Builder());
  net.RunOn([&] {
    EXPECT_NE(getter->GetContext(), nullptr);
    getter = nullptr;
  });
}

}  // namespace
}  // namespace runtime_base
