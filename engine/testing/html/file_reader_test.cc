/*
 * Tests the asynchronous blob reader by playing the loading side by hand. The fixture installs
 * MakeFake, so a read that gets a slot from ReaderThrottling makes a FakeLoad that stays silent
 * unless g_immediate_status is set; the test then calls OnResponse, OnData and OnLoadFinished on
 * the reader's loader, as a load would. Events go to an EventLog, whose order is compared, and
 * time is g_now, which the tests set. The factory, the clock and the immediate status are static
 * state that TearDown puts back. The page test at the end uses none of this and runs scripts
 * against real loads.
 */
#include "engine/html/fileapi/file_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/dom/events/progress_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/reader_throttling.h"

namespace engine {
namespace {

// A loading object the test drives; every one made is kept (in order) in `g_loads`. One whose
// status is set answers at once, inside Start.
struct FakeLoad final : public BlobLoadingObject {
  explicit FakeLoad(BlobLoadingClient* client) : client(client) {}
  void Start(const BlobLoadRequest&) override {
    started = true;
    // A nonzero status reaches the client before Start returns, and so inside ReadInternal or
    // inside whatever call started a waiting read. With 0 the load stays open until the test
    // speaks for it.
    if (g_immediate_status != 0) client->OnResponse(g_immediate_status, -1);
  }
  void Cancel() override { cancelled = true; }

  static inline int32_t g_immediate_status = 0;
  BlobLoadingClient* client;
  bool started = false;
  bool cancelled = false;
};

// These pointers do not own the loads: ownership leaves with the unique_ptr that MakeFake returns,
// so an entry may outlast its load. The tests look at the size alone, as a count of loads made.
std::vector<FakeLoad*> g_loads;
// Milliseconds, moved by assignment. SetUp does not reset it, so a test that depends on elapsed
// time sets it before its first chunk.
double g_now = 1000;

std::unique_ptr<BlobLoadingObject> MakeFake(ExecutionContext*, BlobLoadingClient* client, bool) {
  auto load = std::make_unique<FakeLoad>(client);
  g_loads.push_back(load.get());
  return load;
}

// Logs each event's type ("progress 2/4" with its numbers), then runs `then`.
class EventLog final : public EventListener {
 public:
  EventLog() : EventListener(kNativeListener) {}
  void HandleEvent(ExecutionContext*, Event* event) override {
    std::string entry = RefStringToUtf8(event->type());
    if (entry == "progress") {
      auto* progress = static_cast<ProgressEvent*>(event);
      entry += " " + std::to_string(progress->loaded()) + "/" + std::to_string(progress->total());
    }
    // Logged before the callback runs, so events that the callback causes, such as abort, stand
    // after the one that caused them.
    entries.push_back(entry);
    if (then) then(entry);
  }

  std::vector<std::string> entries;
  std::function<void(const std::string&)> then;
};

// Records whether the progress events it hears know their total.
class ProgressProbe final : public EventListener {
 public:
  explicit ProgressProbe(bool* computable)
      : EventListener(kNativeListener), computable_(computable) {}
  // Casts without looking at the type, so it is to be registered for progress alone. A later event
  // overwrites the value of an earlier one.
  void HandleEvent(ExecutionContext*, Event* event) override {
    *computable_ = static_cast<ProgressEvent*>(event)->length_computable();
  }

 private:
  bool* computable_;
};

class FileReaderTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetBlobLoadingFactoryForTesting(&MakeFake);
    FileReader::SetClockForTesting([] { return g_now; });
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    SetBlobLoadingFactoryForTesting(nullptr);
    FileReader::SetClockForTesting(nullptr);
    FakeLoad::g_immediate_status = 0;
    g_loads.clear();
    FrameTest::TearDown();
  }

  ExecutionContext* context() const { return frame_->document(); }

  FileReader* NewReader(EventLog** log = nullptr) {
    FileReader* reader = FileReader::Create(context());
    readers_.emplace_back(reader);
    // One listener hears all six types, which puts them in a single list and makes their order
    // checkable across types.
    auto* listener = MakeGarbageCollected<EventLog>();
    for (const char* type : {"loadstart", "progress", "load", "abort", "error", "loadend"}) {
      (void)reader->AddListenerWithOptions(InternedString(type), listener, false);
    }
    if (log != nullptr) *log = listener;
    return reader;
  }

  Blob* NewBlob(const char* bytes) {
    Blob* blob = Blob::CreateFromBytes(bytes, strlen(bytes), "text/plain");
    blobs_.emplace_back(blob);
    return blob;
  }

  // The load of the reader's current loader.
  static BlobLoadingClient* LoadOf(FileReader* reader) { return reader->loader(); }

  InProcessFrame* frame_ = nullptr;
  std::vector<GcRootHandle<FileReader>> readers_;
  std::vector<GcRootHandle<Blob>> blobs_;
};

TEST_F(FileReaderTest, ASecondReadWhileLoadingIsRefusedAndLeavesTheFirst) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  BindingErrorState first;
  reader->ReadInternal(NewBlob("abc"), kBlobReadAsText, &first);
  EXPECT_EQ(first.code(), kNoError);
  EXPECT_EQ(reader->ready_state(), FileReader::kLoading);
  BindingErrorState second;
  // Refused because the state is LOADING; the count of 1 load below shows that the refusal made no
  // second load.
  reader->ReadInternal(NewBlob("xyz"), kBlobReadAsText, &second);
  EXPECT_EQ(second.code(), kInvalidStateErrorCode);
  ASSERT_EQ(g_loads.size(), 1u);

  BlobLoadingClient* load = LoadOf(reader);
  load->OnResponse(200, 3);
  // The first chunk fires no progress; the 3/3 in the log comes from OnLoadFinished, just before
  // load.
  load->OnData("abc", 3);
  load->OnLoadFinished();
  EXPECT_EQ(reader->ready_state(), FileReader::kDone);
  EXPECT_EQ(RefStringToUtf8(reader->loader()->StringResult()), "abc");
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{"loadstart", "progress 3/3", "load", "loadend"}));

  // From DONE a new read starts normally.
  BindingErrorState third;
  reader->ReadInternal(NewBlob("xyz"), kBlobReadAsText, &third);
  EXPECT_EQ(third.code(), kNoError);
  EXPECT_EQ(g_loads.size(), 2u);
}

TEST_F(FileReaderTest, ClosedBlobsAreRefused) {
  FileReader* reader = NewReader();
  Blob* blob = NewBlob("abc");
  BindingErrorState close;
  blob->Close(context(), &close);
  BindingErrorState errors;
  reader->ReadInternal(blob, kBlobReadAsText, &errors);
  EXPECT_EQ(errors.code(), kInvalidStateErrorCode);
  EXPECT_EQ(reader->ready_state(), FileReader::kEmpty);
}

TEST_F(FileReaderTest, ProgressWaitsFiftyMillisecondsAndSkipsTheFirstChunk) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("abcdef"), kBlobReadAsText, &errors);
  BlobLoadingClient* load = LoadOf(reader);
  load->OnResponse(200, 6);
  const struct {
    double at;
    const char* chunk;
  } chunks[] = {{1000, "a"}, {1040, "b"}, {1050, "c"}, {1051, "d"}, {1090, "e"}, {1102, "f"}};
  // The chunk at 1000 starts the wait. 1040 and 1050 are 40 and 50 ms later, and exactly 50 is not
  // enough. 1051 is 51 ms later, so progress 4/6 fires and the wait starts again from there. 1090
  // is 39 ms on and stays silent; 1102 is 51 ms on and fires 6/6. OnLoadFinished fires a progress
  // event whatever the time, which is the second 6/6.
  for (const auto& c : chunks) {
    g_now = c.at;
    load->OnData(c.chunk, 1);
  }
  load->OnLoadFinished();
  EXPECT_EQ(log->entries, (std::vector<std::string>{"loadstart", "progress 4/6", "progress 6/6",
                                                    "progress 6/6", "load", "loadend"}));
}

TEST_F(FileReaderTest, AbortFiresAbortThenLoadendAndIgnoresTheLoadsEnd) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("abc"), kBlobReadAsText, &errors);
  BlobLoadingClient* load = LoadOf(reader);
  load->OnResponse(200, 3);
  g_now = 1000;
  load->OnData("a", 1);
  reader->Abort();
  EXPECT_EQ(log->entries, (std::vector<std::string>{"loadstart", "abort", "loadend"}));
  // The load is cancelled: later bytes and its end say nothing.
  EXPECT_EQ(reader->loader()->error(), kBlobReadAborted);
  // A thousand milliseconds after the first chunk a progress event would be due, so silence here
  // comes from the abort and not from the 50 ms wait.
  g_now = 2000;
  load->OnData("b", 1);
  load->OnLoadFinished();
  EXPECT_EQ(log->entries.size(), 3u);
  ASSERT_NE(reader->error(), nullptr);
  EXPECT_EQ(RefStringToUtf8(reader->error()->name()), "AbortError");
  EXPECT_EQ(reader->ready_state(), FileReader::kDone);
  // A second abort does nothing.
  reader->Abort();
  EXPECT_EQ(log->entries.size(), 3u);
}

TEST_F(FileReaderTest, AbortFromAProgressHandlerStopsTheLoadEvent) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  log->then = [reader](const std::string& entry) {
    if (entry.rfind("progress", 0) == 0) reader->Abort();
  };
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("ab"), kBlobReadAsText, &errors);
  BlobLoadingClient* load = LoadOf(reader);
  load->OnResponse(200, 2);
  g_now = 1000;
  load->OnData("a", 1);
  g_now = 2000;
  // This chunk comes 1000 ms after the first, so it fires progress 2/2, and the handler's abort
  // runs nested in this call. OnLoadFinished then reaches a cancelled load, and neither load nor a
  // second loadend may follow.
  load->OnData("b", 1);
  load->OnLoadFinished();
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{"loadstart", "progress 2/2", "abort", "loadend"}));
}

TEST_F(FileReaderTest, FailuresBecomeTheReadersError) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("abc"), kBlobReadAsText, &errors);
  // The failure comes with the response itself, which is also what fires loadstart on success, so
  // the log has no loadstart.
  LoadOf(reader)->OnResponse(404, -1);
  EXPECT_EQ(log->entries, (std::vector<std::string>{"error", "loadend"}));
  ASSERT_NE(reader->error(), nullptr);
  EXPECT_EQ(RefStringToUtf8(reader->error()->name()), "NotFoundError");
}

// The events of an empty blob's read still say how much of how much: 0 of a known 0.
TEST_F(FileReaderTest, AnEmptyBlobReadsAsTextWithAComputableZeroProgress) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  bool computable = false;
  auto* probe = MakeGarbageCollected<ProgressProbe>(&computable);
  (void)reader->AddListenerWithOptions(InternedString("progress"), probe, false);
  BindingErrorState errors;
  reader->ReadInternal(NewBlob(""), kBlobReadAsText, &errors);
  BlobLoadingClient* load = LoadOf(reader);
  // A total of 0 is still a known length. No OnData follows, so the one progress event comes from
  // OnLoadFinished.
  load->OnResponse(200, 0);
  load->OnLoadFinished();
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{"loadstart", "progress 0/0", "load", "loadend"}));
  EXPECT_TRUE(computable);
  EXPECT_EQ(RefStringToUtf8(reader->loader()->StringResult()), "");
}

// Writes what the debugger hears of asynchronous tasks ("scheduled:FileReader", "started", ...).
class AsyncTaskLog final : public EngineDebuggerLink {
 public:
  using EngineDebuggerLink::EngineDebuggerLink;
  void AsyncTaskScheduled(const char* name, const void* task) override {
    entries.push_back(std::string("scheduled:") + name + Of(task));
  }
  void AsyncTaskStarted(const void* task) override { entries.push_back("started" + Of(task)); }
  void AsyncTaskFinished(const void* task) override { entries.push_back("finished" + Of(task)); }
  void AsyncTaskCanceled(const void* task) override { entries.push_back("canceled" + Of(task)); }

  const void* reader = nullptr;
  std::vector<std::string> entries;

 private:
  // The suffix makes a task other than the reader's visible: expect then fails instead of taking
  // it for one of the read's.
  std::string Of(const void* task) const { return task == reader ? "" : ":other"; }
};

// A read is one asynchronous task for a debugger: scheduled by the read call, running around each
// event, and over (cancelled) once the read's last event has fired, whichever way it ended.
TEST_F(FileReaderTest, TheDebuggerSeesEachReadAsOneAsynchronousTask) {
  AsyncTaskLog probes(isolate());
  EngineDebuggerLink* previous = EngineDebuggerLink::From(isolate());
  EngineDebuggerLink::Install(isolate(), &probes);
  FileReader* reader = NewReader();
  probes.reader = reader;
  const std::vector<std::string> event = {"started", "finished"};
  auto expect = [&](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    EXPECT_EQ(probes.entries, all);
    probes.entries.clear();
  };

  BindingErrorState errors;
  reader->ReadInternal(NewBlob("ab"), kBlobReadAsText, &errors);
  expect({{"scheduled:FileReader"}});
  BlobLoadingClient* load = LoadOf(reader);
  // OnResponse gives loadstart, OnData nothing because it is the first chunk, and OnLoadFinished
  // progress, load and loadend. That makes four pairs, with the cancel after the last.
  load->OnResponse(200, 2);
  load->OnData("ab", 2);
  load->OnLoadFinished();
  // loadstart; then progress, load and loadend.
  expect({event, event, event, event, {"canceled"}});

  reader->ReadInternal(NewBlob("ab"), kBlobReadAsText, &errors);
  LoadOf(reader)->OnResponse(404, -1);
  expect({{"scheduled:FileReader"}, event, event, {"canceled"}});

  reader->ReadInternal(NewBlob("ab"), kBlobReadAsText, &errors);
  // No response has come, so there was no loadstart: the two pairs are abort and loadend.
  reader->Abort();
  expect({{"scheduled:FileReader"}, event, event, {"canceled"}});
  // The log object lives in this function's stack frame, so the earlier link must be back before
  // the test returns. The checks above are EXPECTs, which go on after a failure, so this line is
  // still reached.
  EngineDebuggerLink::Install(isolate(), previous);
}

TEST_F(FileReaderTest, AHundredReadsRunAndTheRestWaitInOrder) {
  std::vector<FileReader*> readers;
  // Readers 0 to 99 take the slots; 100 and 101 wait and have no loader, so LoadOf would give null
  // for them.
  for (int i = 0; i < 102; ++i) {
    FileReader* reader = NewReader();
    BindingErrorState errors;
    reader->ReadInternal(NewBlob("x"), kBlobReadAsText, &errors);
    readers.push_back(reader);
  }
  ReaderThrottling* throttling = ReaderThrottling::From(context());
  EXPECT_EQ(throttling->running_count(), 100);
  EXPECT_EQ(throttling->pending_count(), 2u);
  EXPECT_EQ(readers[100]->loader(), nullptr);

  // Abort of a waiting reader takes it out of the queue without starting it.
  readers[101]->Abort();
  EXPECT_EQ(throttling->pending_count(), 1u);
  EXPECT_EQ(readers[101]->loader(), nullptr);

  // A finished read lets the oldest waiting one start.
  BlobLoadingClient* load = LoadOf(readers[0]);
  load->OnResponse(200, 1);
  load->OnData("x", 1);
  // Ending reader 0 frees a slot, and reader 100 takes it before the call returns: 99 running
  // becomes 100 again, with none waiting.
  load->OnLoadFinished();
  EXPECT_EQ(throttling->running_count(), 100);
  EXPECT_EQ(throttling->pending_count(), 0u);
  EXPECT_NE(readers[100]->loader(), nullptr);

  // Removing a reader that is neither running nor waiting changes nothing.
  EXPECT_FALSE(throttling->RemoveReader(readers[0]));
  EXPECT_EQ(throttling->running_count(), 100);
}

// A read whose load fails inside Start must still leave the running set, or enough of them would
// use up every slot.
TEST_F(FileReaderTest, ReadsThatFailAtOnceGiveTheirSlotBack) {
  FakeLoad::g_immediate_status = 404;
  // More than the 100 slots on purpose: if failed reads kept theirs, the count would stand at 100
  // and the last 50 would wait.
  for (int i = 0; i < 150; ++i) {
    BindingErrorState errors;
    NewReader()->ReadInternal(NewBlob("x"), kBlobReadAsText, &errors);
  }
  ReaderThrottling* throttling = ReaderThrottling::From(context());
  EXPECT_EQ(throttling->running_count(), 0);
  FakeLoad::g_immediate_status = 0;
  FileReader* reader = NewReader();
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("x"), kBlobReadAsText, &errors);
  EXPECT_EQ(throttling->running_count(), 1);
  EXPECT_NE(reader->loader(), nullptr);
}

// Waiting readers whose starts all fail at once are drained by one loop, each giving its slot
// back, however many there are.
TEST_F(FileReaderTest, WaitingReadsThatFailAtOnceAreDrainedWithoutNesting) {
  std::vector<FileReader*> running;
  for (int i = 0; i < 100; ++i) {
    FileReader* reader = NewReader();
    BindingErrorState errors;
    reader->ReadInternal(NewBlob("x"), kBlobReadAsText, &errors);
    running.push_back(reader);
  }
  for (int i = 0; i < 3000; ++i) {
    BindingErrorState errors;
    NewReader()->ReadInternal(NewBlob("x"), kBlobReadAsText, &errors);
  }
  ReaderThrottling* throttling = ReaderThrottling::From(context());
  EXPECT_EQ(throttling->pending_count(), 3000u);
  // Takes effect for loads started from here on: the 100 open ones are untouched, and the 3000
  // waiting ones fail as they start.
  FakeLoad::g_immediate_status = 404;
  BlobLoadingClient* load = LoadOf(running[0]);
  load->OnResponse(200, 1);
  load->OnData("x", 1);
  // This one call frees a slot, and all 3000 waiting reads start, fail and hand it on before it
  // returns. The 99 left running are the other reads of the first loop. Starting each read from
  // inside the failure of the one before would nest the calls thousands deep.
  load->OnLoadFinished();
  EXPECT_EQ(throttling->pending_count(), 0u);
  EXPECT_EQ(throttling->running_count(), 99);
}

// A read started from a loadend handler replaces the loader that is calling the handler; the old
// one lives until its call returns, and the new read runs on.
TEST_F(FileReaderTest, AReadStartedFromLoadendReplacesTheCallingLoaderSafely) {
  EventLog* log = nullptr;
  FileReader* reader = NewReader(&log);
  Blob* second = NewBlob("second");
  bool restarted = false;
  log->then = [&](const std::string& entry) {
    // Without the flag the second read's own loadend would start a third read.
    if (entry != "loadend" || restarted) return;
    restarted = true;
    BindingErrorState errors;
    reader->ReadInternal(second, kBlobReadAsText, &errors);
    EXPECT_EQ(errors.code(), kNoError);
  };
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("first"), kBlobReadAsText, &errors);
  BlobLoadingClient* load = LoadOf(reader);
  load->OnResponse(200, 5);
  load->OnData("first", 5);
  load->OnLoadFinished();
  ASSERT_TRUE(restarted);
  EXPECT_EQ(reader->ready_state(), FileReader::kLoading);
  ASSERT_EQ(g_loads.size(), 2u);
  BlobLoadingClient* next = LoadOf(reader);
  // The new loader was made while the old one was still alive, so the two addresses must differ.
  // The old pointer is just compared here, not followed.
  ASSERT_NE(next, load);
  next->OnResponse(200, 6);
  next->OnData("second", 6);
  next->OnLoadFinished();
  EXPECT_EQ(RefStringToUtf8(reader->loader()->StringResult()), "second");
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// Before the end every array buffer is a new copy of the bytes so far; after it, one buffer.
TEST_F(FileReaderTest, ArrayBuffersAreCopiesUntilTheReadEnds) {
  v8::HandleScope scope(isolate());
  FileReader* reader = NewReader();
  BindingErrorState errors;
  reader->ReadInternal(NewBlob("abcd"), kBlobReadAsArrayBuffer, &errors);
  BlobReadLoader* loader = reader->loader();
  loader->OnResponse(200, 4);
  loader->OnData("ab", 2);
  v8::Local<v8::ArrayBuffer> early = loader->ArrayBufferResult(isolate());
  ASSERT_FALSE(early.IsEmpty());
  EXPECT_EQ(early->ByteLength(), 2u);
  // Two calls before the end give two objects. The next chunk then leaves early at 2 bytes, since
  // it holds a copy of its own.
  EXPECT_NE(early, loader->ArrayBufferResult(isolate()));
  loader->OnData("cd", 2);
  EXPECT_EQ(early->ByteLength(), 2u);
  loader->OnLoadFinished();
  v8::Local<v8::ArrayBuffer> done = loader->ArrayBufferResult(isolate());
  ASSERT_FALSE(done.IsEmpty());
  EXPECT_EQ(std::string(static_cast<const char*>(done->GetBackingStore()->Data()), 4), "abcd");
  // Finished buffers share the loader's bytes.
  EXPECT_EQ(done->GetBackingStore()->Data(),
            loader->ArrayBufferResult(isolate())->GetBackingStore()->Data());
}

// The whole road in a running page: the registry's loads come in tasks of the page.
class FileReaderPageTest : public FrameTest {};

// The fixture here adds nothing to FrameTest, neither MakeFake nor the set clock, so the loads
// answer once the task loop runs; that is why state is 1 (LOADING) right after the calls.
TEST_F(FileReaderPageTest, PagesReadSlicesAsTextAndDataUrls) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  RunInFrame(frame,
             "var seen = []; var r = new FileReader();"
             "['loadstart', 'load', 'loadend'].forEach(t => r.addEventListener(t, () =>"
             "  seen.push(t + ':' + r.readyState + ':' + r.result)));"
             "r.readAsText(new Blob(['abcdef']).slice(1, 3));"
             "var d = new FileReader(); var url = null;"
             "d.onload = () => { url = d.result; };"
             "d.readAsDataURL(new Blob(['bc'], {type: 'text/plain'}));"
             "var state = r.readyState;");
  EXPECT_EQ(RunInFrame(frame, "state"), "1");
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  // slice(1, 3) of abcdef keeps bc. At loadstart the state is 1 and the result an empty string;
  // null would have been printed as a word.
  EXPECT_EQ(RunInFrame(frame, "seen.join()"), "loadstart:1:,load:2:bc,loadend:2:bc");
  // The bytes 62 63 give the 6-bit groups 24, 38 and 12: Y, m and M, with one = as padding.
  EXPECT_EQ(RunInFrame(frame, "url"), "data:text/plain;base64,YmM=");
  // join writes null as nothing, hence the gap for error; an unset onload is null too, and its
  // typeof is object.
  EXPECT_EQ(RunInFrame(frame, "[FileReader.DONE, r.error, typeof r.onload].join()"), "2,,object");
  RunInFrame(frame,
             "var a = new FileReader(); a.readAsArrayBuffer(new Blob(['xyz']));"
             "var early = a.result;");
  base::LoopRun again;
  again.StopWhenIdle();
  again.Run();
  // early was null and joins as nothing. After the end, repeated access to result gives the same
  // object, and x, y, z are the bytes 120, 121, 122.
  EXPECT_EQ(RunInFrame(frame,
                       "[early, a.result === a.result, new Uint8Array(a.result).join('-')].join()"),
            ",true,120-121-122");
  // A string is no Blob, so the call throws; the script's value is that of the expression in the
  // catch block.
  EXPECT_EQ(RunInFrame(frame, "try { r.readAsText('x') } catch (e) { e instanceof TypeError }"),
            "true");
}

}  // namespace
}  // namespace engine
