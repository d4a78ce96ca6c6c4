/*
 * Drives upload streams and the transaction factory with a real interceptor whose clock and timer
 * both follow one manual task runner, so emulated delays pass only when a test advances it. Reads
 * go through the wrapping stream to a body underneath; a result that is ready at once comes back
 * as the return value, and a throttled one lands in the fixture's list later. The factory test
 * needs no clock and compares the context and holder while the factory lives and after it has
 * gone.
 */
#include "app/services/partitions/emulated_transaction_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/upload_data.h"

namespace app {
namespace {

using runtime_base::kNetIoPending;
using runtime_base::kNetOk;

// The interceptor's readings and the runner that fires its timer move together through this clock;
// if they drifted apart, a timer could fire with no tick elapsed. The runner is borrowed and must
// outlive the clock.
class RunnerClock final : public base::TickClock {
 public:
  explicit RunnerClock(base::ManualClockTaskRunner* runner) : runner_(runner) {}
  base::MonotonicTime NowTicks() const override {
    return base::MonotonicTime::FromMicroseconds(1000000 + runner_->Now().ToMicroseconds());
  }

 private:
  base::ManualClockTaskRunner* runner_;
};

// A chunked body handed over in pieces; it marks its final chunk with the read of its last piece.
class ChunkedTestStream final : public runtime_base::UploadBodyStream {
 public:
  explicit ChunkedTestStream(std::vector<std::string> pieces)
      : UploadBodyStream(true, 7), pieces_(std::move(pieces)) {}

 private:
  int InitInternal() override { return kNetOk; }
  // Each read uses up one piece whatever `length` is, so the caller's buffer must hold a whole
  // piece. After the last piece reads return 0.
  int ReadInternal(char* buffer, int length) override {
    if (next_ == pieces_.size()) return 0;
    const std::string& piece = pieces_[next_++];
    int count = std::min(length, static_cast<int>(piece.size()));
    std::copy(piece.begin(), piece.begin() + count, buffer);
    if (next_ == pieces_.size()) SetIsFinalChunk();
    return count;
  }
  void ResetInternal() override { next_ = 0; }

  std::vector<std::string> pieces_;
  size_t next_ = 0;
};

// An upload throttled at 1500 bytes a second on the manual clock of the test's runner.
class EmulatedUploadStreamTest : public testing::Test {
 protected:
  // At 1500 bytes a second a tick is 1500000000 / 1500 = 1000000 microseconds, so one packet
  // leaves each second. Latency stays 0, so reads go straight to the upload queue.
  void SetUp() override {
    auto conditions = std::make_unique<NetworkConditions>();
    conditions->upload_throughput = 1500;
    interceptor_.UpdateConditions(std::move(conditions));
  }
  // The callback holds the address of done_, so it must not run after the fixture is gone.
  runtime_base::UploadBodyStream::CompletionCallback Recorder() {
    return base::BindOnce([](std::vector<int>* done, int result) { done->push_back(result); },
                          &done_);
  }

  // The order of these members matters: the interceptor is built from the clock and the clock from
  // the runner, and destruction in reverse removes the interceptor first.
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  RunnerClock clock_{runner_.get()};
  NetworkInterceptor interceptor_{&clock_, runner_};
  std::vector<int> done_;
  char buffer_[4096];
};

TEST_F(EmulatedUploadStreamTest, ReadsWaitForTheUploadRateAndResetForgetsAWaitingRead) {
  auto data = std::make_shared<runtime_base::UploadData>();
  data->AppendBytes(std::string(3000, 'x'));
  runtime_base::ElementsUploadStream body(data, 3);
  EmulatedUploadStream stream(&body);
  EXPECT_EQ(stream.identifier(), 3);
  ASSERT_EQ(stream.Init(Recorder()), kNetOk);
  EXPECT_EQ(stream.size(), 3000u);
  // Without an interceptor the bytes pass at once.
  EXPECT_EQ(stream.Read(buffer_, 1000, Recorder()), 1000);

  stream.SetInterceptor(interceptor_.GetWeakLink());
  // The body has its 1000 bytes ready, but they make one packet, which has to wait for the next
  // tick.
  ASSERT_EQ(stream.Read(buffer_, 1000, Recorder()), kNetIoPending);
  EXPECT_EQ(interceptor_.upload_records().size(), 1u);
  stream.Reset();
  EXPECT_TRUE(interceptor_.upload_records().empty()) << "the waiting read is forgotten";
  runner_->AdvanceBy(base::Duration::FromSeconds(10));
  EXPECT_TRUE(done_.empty()) << "its completion never runs";

  // After a new init the body is read from its first byte, and a read completes in time.
  ASSERT_EQ(stream.Init(Recorder()), kNetOk);
  // The clock now stands at tick 10, and those idle ticks do not count for the new read. Its 3000
  // bytes are two packets, due at tick 12, so three seconds are enough.
  ASSERT_EQ(stream.Read(buffer_, 3000, Recorder()), kNetIoPending);
  runner_->AdvanceBy(base::Duration::FromSeconds(3));
  EXPECT_EQ(done_, std::vector<int>{3000});
  EXPECT_TRUE(stream.IsEOF());
}

TEST_F(EmulatedUploadStreamTest, AChunkedBodyMarksItsFinalChunkBeforeThrottling) {
  ChunkedTestStream body({"first", "last"});
  EmulatedUploadStream stream(&body);
  stream.SetInterceptor(interceptor_.GetWeakLink());
  ASSERT_TRUE(stream.is_chunked());
  ASSERT_EQ(stream.Init(Recorder()), kNetOk);
  ASSERT_EQ(stream.Read(buffer_, sizeof(buffer_), Recorder()), kNetIoPending);
  EXPECT_FALSE(stream.final_chunk_marked());
  // Five bytes still cost a whole packet, hence one tick of one second. The completion reports the
  // 5 bytes read, not the bytes left on the emulated link.
  runner_->AdvanceBy(base::Duration::FromSeconds(2));
  ASSERT_EQ(done_, std::vector<int>{5});
  EXPECT_FALSE(stream.IsEOF());

  // The body marks its final chunk inside this call, while the end of the stream shows only when
  // the delayed read completes.
  ASSERT_EQ(stream.Read(buffer_, sizeof(buffer_), Recorder()), kNetIoPending);
  EXPECT_TRUE(stream.final_chunk_marked()) << "marked while the last bytes wait";
  EXPECT_FALSE(stream.IsEOF());
  runner_->AdvanceBy(base::Duration::FromSeconds(2));
  EXPECT_EQ(done_, (std::vector<int>{5, 4}));
  EXPECT_TRUE(stream.IsEOF());
}

// The factory wraps what the context's own layer makes and registers the client-id header, so
// the context's transport leaves it out.
TEST(EmulatedTransactionFactoryTest, WrapsTheContextsTransactionsAndRegistersTheHeader) {
  runtime_base::RequestContext context;
  auto holder = base::MakeRefCounted<NetworkConditionsHolder>();
  {
    EmulatedTransactionFactory factory(holder, &context);
    EXPECT_TRUE(context.IsClientIdHeader("x-kiln-emulate-network-conditions-for-client-id"));
    EXPECT_EQ(holder->context(), &context);
    EXPECT_EQ(factory.GetSession(), &context);
    EXPECT_EQ(factory.GetCache(), nullptr);
    std::unique_ptr<runtime_base::HttpExchange> transaction;
    ASSERT_EQ(factory.CreateTransaction(runtime_base::kDefaultPriority, &transaction), kNetOk);
    EXPECT_NE(dynamic_cast<EmulatedNetworkTransaction*>(transaction.get()), nullptr);
  }
  // The inner scope has destroyed the factory, which must have taken its context back out of the
  // holder.
  EXPECT_EQ(holder->context(), nullptr);
  EXPECT_EQ(InstallNetworkEmulation(&context), InstallNetworkEmulation(&context))
      << "a context gets one emulating factory";
}

}  // namespace
}  // namespace app
