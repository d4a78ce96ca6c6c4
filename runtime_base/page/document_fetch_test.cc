#include "runtime_base/page/document_fetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/loop_thread.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/request_job.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

// A job that starts and never answers; it notes the thread it ends on.
struct HeldJobProbe {
  base::SignalEvent started{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};
  std::atomic<int> ended{0};
  std::atomic<bool> ended_on_network{false};
};

class HeldJob final : public RequestJob {
 public:
  HeldJob(UrlRequest* request, HeldJobProbe* probe, base::LoopThread* net)
      : RequestJob(request), probe_(probe), net_(net) {}
  ~HeldJob() override {
    probe_->ended_on_network = net_->Runner()->IsCurrentSequence();
    ++probe_->ended;
  }
  void Start() override { probe_->started.Raise(); }
  int ReadRawData(char*, int) override { return 0; }

 private:
  HeldJobProbe* probe_;
  base::LoopThread* net_;
};

class HeldHandler final : public ProtocolHandler {
 public:
  HeldHandler(HeldJobProbe* probe, base::LoopThread* net) : probe_(probe), net_(net) {}
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override {
    return std::make_unique<HeldJob>(request, probe_, net_);
  }

 private:
  HeldJobProbe* probe_;
  base::LoopThread* net_;
};

// The last handle on a fetch still in flight is dropped on the caller's thread (a page's contents
// going away with a report still being sent): its request ends on the network thread.
TEST(DocumentFetchTest, AFetchDroppedInFlightEndsItsRequestOnTheNetworkThread) {
  NetworkTestThread net;
  HeldJobProbe probe;
  net.RunOn([&] {
    net.context()->SetProtocolHandler("held", std::make_unique<HeldHandler>(&probe, &net.thread()));
  });
  base::LoopThread caller("KilnFetchCaller");
  ASSERT_TRUE(caller.Launch());
  base::RefPtr<RequestContextGetter> getter =
      MakeBorrowingRequestContextGetter(net.thread().Runner(), net.context());
  base::RefPtr<DocumentFetch> fetch;
  auto on_caller = [&caller](std::function<void()> task) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    caller.Runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&task, &done] {
                                task();
                                done.Raise();
                              }));
    done.WaitForever();
  };
  on_caller([&] {
    fetch = DocumentFetch::Start(getter, ParsedUrl("held://x/"), LoadOptions(),
                                 UrlRequest::ResourceRecord(),
                                 base::BindOnce([](DocumentFetchResult) {}));
  });
  probe.started.WaitForever();
  // The start's task is over (its handle gone): the caller holds the last one.
  net.RunOn([] {});
  on_caller([&] { fetch = nullptr; });
  net.RunOn([] {});
  EXPECT_EQ(probe.ended.load(), 1);
  EXPECT_TRUE(probe.ended_on_network.load());
  getter = nullptr;
  caller.Shutdown();
}

}  // namespace
}  // namespace runtime_base
