/*
 * Drives script streaming from the loading side with hand-fed resources: tests append slices of
 * generated text, mark the load as ended, then look at the streamer's state, the histogram counts
 * and the value the script yields when run. The chunk queue and the source stream are also
 * exercised on their own, without an engine parse. Scripts of summed increments make a lost or
 * doubled line show up as a wrong number. A completed parse reports back as a task on the test's
 * own thread, so such tests must run the loop before they expect the pending script to be told.
 */
#include "engine/bindings/compilation/script_streamer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/compilation/script_streaming_thread.h"
#include "engine/bindings/compilation/test/script_streaming_test_support.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using runtime_base::ScriptResource;
using Encoding = v8::ScriptCompiler::StreamedSource::Encoding;

// Zero also stands for a histogram not registered yet, so a baseline can be taken before the first
// sample. Callers compare differences, because earlier tests in the same process may have left
// samples behind.
int32_t Samples(const char* name, int32_t value) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  return histogram == nullptr ? 0 : histogram->CopySamples()->GetCount(value);
}

// Sums the samples of all reasons for one kind, for tests that expect no reason at all to be
// counted. `kind` indexes the name array unchecked, so it must be 0, 1 or 2.
int32_t ReasonTotal(int32_t kind) {
  base::HistogramRoot* histogram =
      base::HistogramRegistry::FindHistogram(kNotStreamedReasonHistograms[kind]);
  return histogram == nullptr ? 0 : histogram->CopySamples()->TotalCount();
}

// A script of at least `bytes` bytes whose value is the number of its increments.
std::string LargeScript(size_t bytes, int* increments) {
  std::string text = "var total = 0;\n";
  *increments = 0;
  // The first line has 15 bytes and each increment 12. For 30720 bytes the loop stops after 2559
  // increments at 15 + 30708 = 30723, and the closing expression brings the text to 30728. That
  // last expression makes the count the script's completion value.
  while (text.size() < bytes) {
    text += "total += 1;\n";
    ++*increments;
  }
  return text + "total";
}

class ScriptStreamerTest : public BindingTest {
 protected:
  void TearDown() override {
    // The streaming thread goes first, because a task still running there works with the engine
    // that the base fixture provides. A parse left waiting for data would block this call, so each
    // test must finish or cancel what it started.
    ShutdownScriptStreamingThread();
    BindingTest::TearDown();
  }

  // A pending script of a loading http resource, with a streamer attached.
  std::unique_ptr<TestPendingScript> StartPending(const char* encoding = "UTF-8",
                                                  int32_t kind = kStreamingParsingBlocking,
                                                  ScriptContextState* state = nullptr) {
    // A null `state` selects the fixture's own context. The check below cannot be an ASSERT, which
    // needs a void function, so a failed start is reported and null is still returned.
    std::unique_ptr<TestPendingScript> pending =
        StartStreamingPendingScript(state != nullptr ? state : this->state(), encoding, kind);
    EXPECT_NE(pending, nullptr);
    return pending;
  }

  // Feeds the half-open range [from, to) of `text`. The bytes must be in the resource before the
  // streamer is notified, since the streamer copies from the resource and is given no data itself.
  static void Append(TestPendingScript* pending, const std::string& text, size_t from, size_t to) {
    pending->resource()->AppendData(reinterpret_cast<const uint8_t*>(text.data()) + from,
                                    to - from);
    pending->streamer()->NotifyAppendData(pending->resource());
  }

  // The status changes before the notification, so the streamer never hears of the end from a
  // resource still marked as pending. The pending script may be told within this call when no
  // background task is outstanding.
  static void Finish(TestPendingScript* pending) {
    pending->resource()->set_load_status(runtime_base::kResourceCached);
    pending->streamer()->NotifyFinished(pending->resource());
  }

  // Compiles `text` the way a fetched script is compiled, offering `streamer`, and runs it.
  std::string CompileAndRun(const std::string& text, TestPendingScript* pending) {
    RefString source;
    MakeRefStringFromUtf8(&source, text.data(), text.size());
    // Both the full text and the streamer are passed, so the result alone does not tell which one
    // was used. Tests check CanCompileStreamed around this call for that.
    ScriptCompileInput input{
        source, "https://a.example/streamed.js", 0, 0, pending->resource(), pending->streamer()};
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    // The script runs only if compilation filled the handle. Either failure gives a word that can
    // never equal the decimal count a test expects.
    if (!CompileScript(context(), input, kSharableCrossOrigin, kScriptCacheNone).ToLocal(&script) ||
        !script->Run(context()).ToLocal(&result)) {
      return "failed";
    }
    v8::String::Utf8Value value(isolate(), result);
    return *value;
  }
};

// Names match exactly: a lower-case spelling, a longer name with a supported prefix and the empty
// name are all refused.
TEST(DetectStreamingEncodingTest, NamesTheEngineStreams) {
  struct Case {
    const char* name;
    bool supported;
    Encoding kind;
  } cases[] = {
      {"UTF-8", true, v8::ScriptCompiler::StreamedSource::UTF8},
      {"ISO-8859-1", true, v8::ScriptCompiler::StreamedSource::ONE_BYTE},
      {"US-ASCII", true, v8::ScriptCompiler::StreamedSource::ONE_BYTE},
      {"windows-1252", true, v8::ScriptCompiler::StreamedSource::WINDOWS_1252},
      {"UTF-8X", false, {}},
      {"utf-8", false, {}},
      {"UTF-16LE", false, {}},
      {"Shift_JIS", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a value that no supported row expects, so a detector that returns true without
    // writing the encoding fails the test.
    Encoding kind = v8::ScriptCompiler::StreamedSource::TWO_BYTE;
    EXPECT_EQ(DetectStreamingEncoding(c.name, &kind), c.supported);
    if (c.supported) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST(SourceChunkQueueTest, KeepsOrderThroughGrowthOfAWrappedRing) {
  SourceChunkQueue queue;
  // Each chunk carries its sequence number as its single byte, so any reordering, loss or repeat
  // shows at the first wrong read.
  uint8_t next_sent = 0;
  uint8_t next_read = 0;
  auto send = [&](int count) {
    for (int i = 0; i < count; ++i) queue.Send(new uint8_t[1]{next_sent++}, 1);
  };
  // The queue gives up ownership with each chunk, so the reader frees it with delete[]. Asking for
  // more chunks than are queued would block forever on this single thread until Finish was called.
  auto receive = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const uint8_t* data;
      ASSERT_EQ(queue.Receive(&data), 1u);
      EXPECT_EQ(*data, next_read++);
      delete[] data;
    }
  };
  // Leaves two chunks queued away from the start of the ring. With a capacity of 16, reading
  // stands at slot 10 and writing at 12; 16 further chunks need 18 slots, so the write index
  // passes the end and the ring must grow while its contents are split across it.
  send(12);
  receive(10);
  uint32_t first_capacity = queue.capacity();
  EXPECT_GE(first_capacity, 16u);
  // The write index wraps past the end, then the ring fills and grows while wrapped.
  send(static_cast<int>(first_capacity));
  EXPECT_GT(queue.capacity(), first_capacity);
  receive(static_cast<int>(first_capacity) + 2);
  // Chunks still queued at the end are freed with the queue.
  send(3);
  receive(1);
  // Finishing does not discard what is queued: the two remaining chunks still come out first, and
  // only then does a read return 0 at once instead of blocking.
  queue.Finish();
  receive(2);
  const uint8_t* data;
  EXPECT_EQ(queue.Receive(&data), 0u);
  EXPECT_EQ(data, nullptr);
}

TEST_F(ScriptStreamerTest, ResourcesThatCannotStreamRecordTheirReason) {
  struct Case {
    const char* url;
    int32_t load_status;
    bool revalidating;
    int32_t reason;
  } cases[] = {
      {"https://a.example/a.js", runtime_base::kResourceCached, false, kNotStreamedAlreadyLoaded},
      {"file:///a.js", runtime_base::kResourcePending, false, kNotStreamedNotHttp},
      {"https://a.example/a.js", runtime_base::kResourcePending, true, kNotStreamedRevalidation},
  };
  // Every row trips just one of the three checks, so the sample that appears can be tied to that
  // check. A refused resource must also leave the pending script without a streamer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    auto resource = ScriptResource::Create(c.url);
    resource->set_load_status(c.load_status);
    resource->set_revalidating(c.revalidating);
    TestPendingScript pending(resource);
    int32_t before = Samples(kNotStreamedReasonHistograms[kStreamingAsync], c.reason);
    EXPECT_FALSE(ScriptStreamer::StartStreaming(&pending, kStreamingAsync, kScriptCacheDefault,
                                                state(), base::GetCurrentTaskRunner()));
    EXPECT_EQ(pending.streamer(), nullptr);
    EXPECT_EQ(Samples(kNotStreamedReasonHistograms[kStreamingAsync], c.reason), before + 1);
  }

  // A loading http resource gets a streamer; the parse-data setting asks for compile option 1.
  auto resource = ScriptResource::Create("HTTP://a.example/a.js");
  // The upper-case scheme of this URL must still pass as HTTP. Attaching a streamer settles
  // nothing yet, which is why it is expected to be undecided at the end.
  resource->set_load_status(runtime_base::kResourcePending);
  TestPendingScript pending(resource);
  ASSERT_TRUE(ScriptStreamer::StartStreaming(&pending, kStreamingAsync, kScriptCacheParseData,
                                             state(), base::GetCurrentTaskRunner()));
  ASSERT_NE(pending.streamer(), nullptr);
  EXPECT_EQ(pending.streamer()->compile_option(), 1);
  EXPECT_FALSE(pending.streamer()->decided());
}

TEST_F(ScriptStreamerTest, AScriptThatEndsBelowTheThresholdIsToldAtOnceAndNotStreamed) {
  std::unique_ptr<TestPendingScript> pending = StartPending("UTF-8", kStreamingDeferred);
  // One byte short of the threshold, 30719, so the arriving data leaves the decision open and only
  // the end of the load turns it into a refusal.
  std::string text(kMinimumStreamingBytes - 1, ' ');
  int32_t too_small =
      Samples(kNotStreamedReasonHistograms[kStreamingDeferred], kNotStreamedScriptTooSmall);
  int32_t not_started = Samples(kStreamingStartedHistograms[kStreamingDeferred], 0);
  Append(pending.get(), text, 0, text.size());
  EXPECT_FALSE(pending->streamer()->decided());
  Finish(pending.get());
  // No loop has run since Finish: without a background task, the pending script is told inside the
  // notification itself.
  EXPECT_EQ(pending->finished_count, 1);
  EXPECT_TRUE(pending->streamer()->suppressed());
  EXPECT_EQ(pending->streamer()->source_stream(), nullptr);
  EXPECT_FALSE(pending->streamer()->CanCompileStreamed());
  EXPECT_EQ(Samples(kNotStreamedReasonHistograms[kStreamingDeferred], kNotStreamedScriptTooSmall),
            too_small + 1);
  EXPECT_EQ(Samples(kStreamingStartedHistograms[kStreamingDeferred], 0), not_started + 1);
}

TEST_F(ScriptStreamerTest, ALargeScriptIsParsedWhileItArrivesAndCompiledFromTheParse) {
  int increments;
  std::string text = LargeScript(kMinimumStreamingBytes + 9000, &increments);
  std::unique_ptr<TestPendingScript> pending = StartPending();
  int32_t started = Samples(kStreamingStartedHistograms[kStreamingParsingBlocking], 1);
  ScriptStreamer* streamer = pending->streamer();

  // The first four bytes, which the encoding is read from, span two chunks.
  Append(pending.get(), text, 0, 2);
  // The total is now 10000 bytes, below the threshold. The next slice raises it to 30730, at which
  // point the streamer decides and starts the engine's task.
  Append(pending.get(), text, 2, 10000);
  EXPECT_FALSE(streamer->decided());
  Append(pending.get(), text, 10000, kMinimumStreamingBytes + 10);
  ASSERT_TRUE(streamer->decided());
  ASSERT_NE(streamer->source_stream(), nullptr);
  EXPECT_EQ(streamer->source_encoding(), v8::ScriptCompiler::StreamedSource::UTF8);
  EXPECT_EQ(Samples(kStreamingStartedHistograms[kStreamingParsingBlocking], 1), started + 1);
  Append(pending.get(), text, kMinimumStreamingBytes + 10, text.size());
  // The text has 39728 bytes. What had gathered before the decision is copied along with the final
  // 8998, so the sum must match exactly, with neither a gap nor a second copy.
  EXPECT_EQ(streamer->source_stream()->bytes_copied(), text.size());
  Finish(pending.get());
  // The parse's completion comes back as a task of this thread: not before the loop runs.
  EXPECT_EQ(pending->finished_count, 0);

  pending->WaitUntilFinished();
  EXPECT_EQ(pending->finished_count, 1);
  EXPECT_TRUE(streamer->streaming_finished());
  EXPECT_EQ(streamer->source_stream()->bytes_handed_to_engine(), text.size());
  ASSERT_TRUE(streamer->CanCompileStreamed());
  EXPECT_EQ(CompileAndRun(text, pending.get()), std::to_string(increments));
  // The parse can be used once. It was on offer before the compile and is gone after it, which
  // shows that the compile consumed it rather than falling back to the text.
  EXPECT_FALSE(streamer->CanCompileStreamed());
}

// The pending script's handle is what keeps its streamer: a collection of both heaps while the
// background parse runs leaves the streamer, and the parse, to be compiled from.
TEST_F(ScriptStreamerTest, AStreamerOutlivesCollectionsWhileItsParseRuns) {
  int increments;
  std::string text = LargeScript(kMinimumStreamingBytes, &increments);
  std::unique_ptr<TestPendingScript> pending = StartPending();
  Append(pending.get(), text, 0, text.size());
  Finish(pending.get());
  // The completion can only arrive through this thread's loop, which has not run, so the streamer
  // is still awaiting it when the collections below take place.
  ASSERT_EQ(pending->finished_count, 0);
  // Declaring the stack free of heap pointers keeps the collector from treating stray stack values
  // as references, so survival depends on real handles.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_TRUE(CollectGarbageNow());

  pending->WaitUntilFinished();
  ASSERT_TRUE(pending->streamer()->decided());
  ASSERT_TRUE(pending->streamer()->CanCompileStreamed());
  EXPECT_EQ(CompileAndRun(text, pending.get()), std::to_string(increments));
}

TEST_F(ScriptStreamerTest, FirstDataChecksSuppressStreaming) {
  // Exactly the threshold, the smallest size that triggers the first-data checks with a single
  // append.
  std::string text(kMinimumStreamingBytes, ' ');
  // A context state whose context is gone.
  PlainRefPointer<ScriptContextState> gone;
  {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> other = v8::Context::New(isolate());
    gone = ScriptContextState::Create(other, &state()->world());
    // The state object stays alive through `gone` after the handle scope closes, but its context
    // no longer counts as valid. The streamer therefore gets a non-null state that it must still
    // reject.
    gone->DisposePerContextData();
  }
  struct Case {
    const char* encoding;
    ScriptContextState* state;
    int32_t reason;
  } cases[] = {
      {"Shift_JIS", nullptr, kNotStreamedEncodingNotSupported},
      {"UTF-8", gone.get(), kNotStreamedContextNotValid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    int32_t before = Samples(kNotStreamedReasonHistograms[kStreamingAsync], c.reason);
    std::unique_ptr<TestPendingScript> pending = StartPending(c.encoding, kStreamingAsync, c.state);
    Append(pending.get(), text, 0, text.size());
    EXPECT_TRUE(pending->streamer()->decided());
    EXPECT_TRUE(pending->streamer()->suppressed());
    // A refusal at this stage leaves no stream and no task behind, so Finish can tell the pending
    // script without running the loop.
    EXPECT_EQ(pending->streamer()->source_stream(), nullptr);
    EXPECT_EQ(Samples(kNotStreamedReasonHistograms[kStreamingAsync], c.reason), before + 1);
    Finish(pending.get());
    EXPECT_EQ(pending->finished_count, 1);
  }
}

TEST_F(ScriptStreamerTest, ASecondScriptFindsTheThreadBusy) {
  int increments;
  std::string text = LargeScript(kMinimumStreamingBytes, &increments);
  std::unique_ptr<TestPendingScript> first = StartPending();
  // The first parse waits for the rest of its data, so the thread stays busy.
  Append(first.get(), text, 0, text.size());
  ASSERT_NE(first->streamer()->source_stream(), nullptr);

  int32_t busy = Samples(kNotStreamedReasonHistograms[kStreamingAsync], kNotStreamedThreadBusy);
  int32_t not_started = Samples(kStreamingStartedHistograms[kStreamingAsync], 0);
  std::unique_ptr<TestPendingScript> second = StartPending("UTF-8", kStreamingAsync);
  Append(second.get(), text, 0, text.size());
  EXPECT_TRUE(second->streamer()->suppressed());
  EXPECT_EQ(Samples(kNotStreamedReasonHistograms[kStreamingAsync], kNotStreamedThreadBusy),
            busy + 1);
  EXPECT_EQ(Samples(kStreamingStartedHistograms[kStreamingAsync], 0), not_started + 1);
  Finish(second.get());
  EXPECT_EQ(second->finished_count, 1);
  // The second script runs from its text while the first parse is still open, so being refused
  // costs it nothing but the early parse.
  EXPECT_EQ(CompileAndRun(text, second.get()), std::to_string(increments));

  // Comes only after the second script was refused. Ending the first load earlier would let its
  // parse complete and could free the thread, making the busy result depend on timing.
  Finish(first.get());
  first->WaitUntilFinished();
  EXPECT_EQ(CompileAndRun(text, first.get()), std::to_string(increments));
}

TEST_F(ScriptStreamerTest, CancelWakesAReaderWaitingForData) {
  ScriptSourceStream stream;
  auto resource = ScriptResource::Create("https://a.example/a.js");
  std::promise<void> first_read;
  // Any value other than 0 works here: it proves that the second read really returned and stored
  // its result.
  size_t second_length = 99;
  std::thread reader([&] {
    const uint8_t* data;
    size_t length = stream.GetMoreData(&data);
    if (length != 0) delete[] data;
    first_read.set_value();
    // Nothing more is coming: this read waits until the stream is cancelled.
    second_length = stream.GetMoreData(&data);
  });
  TestPendingScript pending(resource);
  resource->set_load_status(runtime_base::kResourcePending);
  // This streamer only lends its resource to the separate stream under test. It is never notified
  // of data, so it starts no parse of its own.
  ASSERT_TRUE(ScriptStreamer::StartStreaming(&pending, kStreamingAsync, kScriptCacheDefault,
                                             state(), base::GetCurrentTaskRunner()));
  resource->AppendData(reinterpret_cast<const uint8_t*>("abcd"), 4);
  stream.DidReceiveData(pending.streamer());
  // Waiting for the first read fixes the count of four bytes. A cancel that came sooner could make
  // that read return 0 as well.
  first_read.get_future().wait();
  stream.Cancel();
  // Joining also makes it valid to look at `second_length`, a plain variable written by the other
  // thread. Whether the cancel lands before or during the second read, the answer is 0.
  reader.join();
  EXPECT_EQ(second_length, 0u);
  EXPECT_EQ(stream.bytes_handed_to_engine(), 4u);
}

TEST_F(ScriptStreamerTest, CancellingAStreamingScriptEndsItsBackgroundParse) {
  int increments;
  std::string text = LargeScript(kMinimumStreamingBytes, &increments);
  std::unique_ptr<TestPendingScript> pending = StartPending();
  Append(pending.get(), text, 0, text.size());
  ScriptStreamer* streamer = pending->streamer();
  ASSERT_NE(streamer->source_stream(), nullptr);
  // All the bytes are appended but the load has not ended, so the engine's reader can be waiting
  // for more when the cancel arrives.
  streamer->Cancel();
  EXPECT_TRUE(streamer->detached());
  EXPECT_EQ(streamer->resource(), nullptr);
  // The thread runs what was posted before it ends: a reader left waiting would hang here.
  ShutdownScriptStreamingThread();
  // The ended task has posted its completion to this thread. Running until idle delivers it, which
  // marks streaming as finished, yet a detached streamer must not tell the pending script.
  base::LoopRun idle;
  idle.StopWhenIdle();
  idle.Run();
  EXPECT_TRUE(streamer->streaming_finished());
  EXPECT_EQ(pending->finished_count, 0);
  EXPECT_FALSE(streamer->CanCompileStreamed());
}

TEST_F(ScriptStreamerTest, CachedCodeCancelsTheStreamAndTheParseIsNeverCompiledFrom) {
  int increments;
  std::string text = LargeScript(kMinimumStreamingBytes, &increments);
  std::unique_ptr<TestPendingScript> pending = StartPending();
  runtime_base::CachedMetadataHandler* handler = pending->resource()->cached_metadata_handler();
  const uint8_t code[] = {1, 2, 3, 4};
  // The compiled code is stored before the first byte arrives, so the very append that starts the
  // task also finds it.
  handler->SetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler), code, sizeof(code),
                             runtime_base::kSendToPlatform);
  int32_t reasons = ReasonTotal(kStreamingParsingBlocking);

  // The task is posted at the first-data checks; the cached code is seen right after.
  Append(pending.get(), text, 0, text.size());
  ScriptStreamer* streamer = pending->streamer();
  // An existing stream shows that the task was really started, unlike a refusal at the first-data
  // checks, which would leave this null.
  ASSERT_NE(streamer->source_stream(), nullptr);
  EXPECT_TRUE(streamer->suppressed());
  EXPECT_TRUE(streamer->source_stream()->cancelled());
  Finish(pending.get());
  // The engine's task may still read the stream: the script waits for it to come back.
  EXPECT_EQ(pending->finished_count, 0);

  pending->WaitUntilFinished();
  EXPECT_EQ(pending->finished_count, 1);
  EXPECT_EQ(streamer->source_stream()->bytes_handed_to_engine(), 0u);
  // Giving way to cached code is not counted as a reason for not streaming, so the total over all
  // reasons must stay unchanged.
  EXPECT_EQ(ReasonTotal(kStreamingParsingBlocking), reasons);
  EXPECT_FALSE(streamer->CanCompileStreamed());
  // Compilation takes the text, not the abandoned parse.
  EXPECT_EQ(CompileAndRun(text, pending.get()), std::to_string(increments));
}

}  // namespace
}  // namespace engine
