#include "base/trace/memory_dump_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/check/test/child_process_tests.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/signal_event.h"
#include "base/threads/thread_context_tracker.h"
#include "base/trace/heap_dump_provider.h"
#include "base/trace/process_memory_dump.h"
#include "base/trace/test/trace_test_support.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"

namespace base {
namespace {

// Runs the local part at once and completes with its result.
class LocalDelegate : public MemoryDumpDelegate {
 public:
  explicit LocalDelegate(MemoryDumpRegistry* registry) : registry_(registry) {}
  void StartSystemDump(const DumpRequest& request, Completion completion) override {
    ++started;
    registry_->RunLocalDump(request, BindOnce([](Completion done, uint64_t id, bool ok,
                                                 const GlobalDumpSummary&) { done.Run(id, ok); },
                                              std::move(completion)));
  }
  bool CoordinatesDumps() const override { return false; }
  int started = 0;

 private:
  MemoryDumpRegistry* registry_;
};

class TestReporter : public MemoryReporter {
 public:
  explicit TestReporter(const char* node = "test/node", bool* destroyed = nullptr)
      : node_(node), destroyed_(destroyed) {}
  ~TestReporter() override {
    if (destroyed_) *destroyed_ = true;
  }
  bool ReportMemory(const MemoryDumpArgs& args, ProcessMemoryDump* dump) override {
    ++calls;
    last_level = args.level;
    thread = CurrentTraceThreadId();
    dump->CreateAllocatorDump(node_)->AddScalar(kSizeAttribute, kBytesUnit, 2048);
    return succeed;
  }
  void HeapProfilingStarted(bool enabled) override { profiling_calls += enabled ? 1 : 0; }

  std::atomic<int> calls{0};
  int last_level = -1;
  int profiling_calls = 0;
  std::atomic<int32_t> thread{0};
  bool succeed = true;

 private:
  const char* node_;
  bool* destroyed_;
};

struct DumpResult {
  uint64_t id = 0;
  bool success = false;
  int calls = 0;
};

void StoreResult(DumpResult* result, uint64_t id, bool success) {
  result->id = id;
  result->success = success;
  ++result->calls;
}

void StoreAndSignal(DumpResult* result, SignalEvent* done, uint64_t id, bool success) {
  StoreResult(result, id, success);
  done->Raise();
}

class MemoryDumpRegistryTest : public TraceRecorderTest {
 protected:
  void SetUp() override {
    TraceRecorderTest::SetUp();
    registry_ = std::make_unique<MemoryDumpRegistry>();
    MemoryDumpRegistry::SetInstanceForTesting(registry_.get());
    registry_->Initialize(std::make_unique<LocalDelegate>(registry_.get()));
    registry_->RemoveReporter(HeapDumpProvider::Instance());
  }
  void TearDown() override {
    recorder()->DisableModes();
    MemoryDumpRegistry::SetInstanceForTesting(nullptr);
    registry_.reset();
    TraceRecorderTest::TearDown();
  }
  void StartMemoryTracing() { EnableRecording(kMemoryDumpCategory); }
  // Requests a dump and waits for its callback (which runs on the dump thread when reporters
  // were asked there: this thread has no task runner to come back to).
  DumpResult Dump(int32_t level) {
    DumpResult result;
    SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
    registry_->RequestSystemDump(kMemoryDumpExplicit, level,
                                 BindOnce(&StoreAndSignal, &result, &done));
    done.WaitForever();
    return result;
  }
  // The memory-dump events of the buffer (recording stops).
  std::vector<const TraceEvent*> DumpEvents() {
    std::vector<const TraceEvent*> dumps;
    for (const TraceEvent* event : TakeEvents()) {
      if (event->phase() == 'v') dumps.push_back(event);
    }
    return dumps;
  }

  std::unique_ptr<MemoryDumpRegistry> registry_;
};

TEST_F(MemoryDumpRegistryTest, RegistrationRules) {
  TestReporter reporter;
  registry_->set_additions_ignored(true);
  registry_->AddReporter(&reporter, "Test", nullptr);
  EXPECT_EQ(registry_->reporter_count(), 0u);
  registry_->set_additions_ignored(false);
  registry_->AddReporter(&reporter, "Test", nullptr);
  registry_->AddReporter(&reporter, "Test", nullptr);
  EXPECT_EQ(registry_->reporter_count(), 1u);
  registry_->RemoveReporter(&reporter);
  EXPECT_EQ(registry_->reporter_count(), 0u);

  bool destroyed = false;
  registry_->RemoveAndAdoptReporter(std::make_unique<TestReporter>("x", &destroyed));
  EXPECT_TRUE(destroyed);  // never registered: destroyed at once

  destroyed = false;
  auto adopted = std::make_unique<TestReporter>("x", &destroyed);
  registry_->AddReporter(adopted.get(), "Adopted", nullptr);
  registry_->RemoveAndAdoptReporter(std::move(adopted));
  EXPECT_TRUE(destroyed);  // no dump held the record
}

TEST_F(MemoryDumpRegistryTest, ReporterRecordsSortRunnerlessLast) {
  ThreadWithLoop thread;
  TestReporter a, b;
  ReporterOptions options;
  auto with_runner =
      MakeRefCounted<ReporterEntry>(&a, "a", RefPtr<TaskRunner>(thread.runner()), options, false);
  auto without = MakeRefCounted<ReporterEntry>(&b, "b", RefPtr<TaskRunner>(), options, false);
  ReporterEntryOrder order;
  EXPECT_TRUE(order(with_runner, without));
  EXPECT_FALSE(order(without, with_runner));
}

TEST_F(MemoryDumpRegistryTest, TracingRunsComeAndGoWithRecording) {
  EXPECT_FALSE(registry_->IsLevelAllowed(kMemoryDumpLight));
  EXPECT_EQ(registry_->dump_thread_runner(), nullptr);
  StartMemoryTracing();
  TaskRunner* first = registry_->dump_thread_runner();
  ASSERT_NE(first, nullptr);
  RefPtr<MemoryDumpState> state = registry_->tracing_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(registry_->IsLevelAllowed(kMemoryDumpDetailed));
  recorder()->DisableModes();
  EXPECT_EQ(registry_->dump_thread_runner(), nullptr);
  EXPECT_FALSE(registry_->IsLevelAllowed(kMemoryDumpLight));
  StartMemoryTracing();
  EXPECT_NE(registry_->tracing_state().get(), state.get());
  EXPECT_NE(registry_->dump_thread_runner(), nullptr);
}

TEST_F(MemoryDumpRegistryTest, RequestOutsideARunFailsAtOnce) {
  DumpResult result = Dump(kMemoryDumpLight);
  EXPECT_EQ(result.calls, 1);
  EXPECT_EQ(result.id, 0u);
  EXPECT_FALSE(result.success);
}

TEST_F(MemoryDumpRegistryTest, DumpWithoutReportersWritesNoDumpEvent) {
  StartMemoryTracing();
  DumpResult result = Dump(kMemoryDumpLight);
  EXPECT_EQ(result.calls, 1);
  EXPECT_TRUE(result.success);
  EXPECT_NE(result.id, 0u);
  EXPECT_TRUE(DumpEvents().empty());
}

TEST_F(MemoryDumpRegistryTest, DumpLandsInTheTrace) {
  TestReporter reporter("cache/entries");
  registry_->AddReporter(&reporter, "Cache", nullptr);
  StartMemoryTracing();
  DumpResult result = Dump(kMemoryDumpDetailed);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(reporter.calls, 1);
  EXPECT_EQ(reporter.last_level, kMemoryDumpDetailed);
  // Dump ids differ between requests and carry the process hash.
  DumpResult second = Dump(kMemoryDumpDetailed);
  EXPECT_NE(second.id, result.id);
  EXPECT_EQ((second.id ^ result.id) & ~uint64_t{0xFF}, 0u);

  std::vector<const TraceEvent*> dumps = DumpEvents();
  ASSERT_EQ(dumps.size(), 2u);
  const TraceEvent* event = dumps[0];
  EXPECT_EQ(event->id(), result.id);
  EXPECT_STREQ(event->name(), MemoryDumpTypeToText(kMemoryDumpExplicit));
  EXPECT_EQ(event->flags(), kTraceFlagHasProcessId | kTraceFlagHasId);
  std::string json;
  event->AppendAsJson(&json, {});
  std::unique_ptr<Value> read = ReadJson(json);
  ASSERT_TRUE(read) << json;
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(read->AsDictionary(&dictionary));
  std::string value;
  EXPECT_TRUE(dictionary->LookupStringAtPath("args.dumps.level_of_detail", &value)) << json;
  EXPECT_EQ(value, "detailed");
  const ValueDictionary* allocators = nullptr;
  ASSERT_TRUE(dictionary->LookupDictionaryAtPath("args.dumps.allocators", &allocators)) << json;
  EXPECT_TRUE(allocators->ContainsKey("cache/entries"));
  registry_->RemoveReporter(&reporter);
}

TEST_F(MemoryDumpRegistryTest, BackgroundDumpsAskOnlyListedReporters) {
  TestReporter listed("malloc"), other("other");
  registry_->AddReporter(&listed, "Malloc", nullptr);
  registry_->AddReporter(&other, "Other", nullptr);
  StartMemoryTracing();
  ASSERT_TRUE(Dump(kMemoryDumpBackground).success);
  EXPECT_EQ(listed.calls, 1);
  EXPECT_EQ(other.calls, 0);
  registry_->RemoveReporter(&listed);
  registry_->RemoveReporter(&other);
}

TEST_F(MemoryDumpRegistryTest, ThreeFailuresDisableAReporter) {
  TestReporter failing;
  failing.succeed = false;
  registry_->AddReporter(&failing, "Failing", nullptr);
  StartMemoryTracing();
  for (int i = 0; i < 5; ++i) Dump(kMemoryDumpLight);
  EXPECT_EQ(failing.calls, 3);
  registry_->RemoveReporter(&failing);
}

TEST_F(MemoryDumpRegistryTest, ReporterOnAnotherThreadAndTheEndOnTheStarter) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  ThreadWithLoop other;
  TestReporter reporter;
  registry_->AddReporter(&reporter, "Elsewhere", other.runner());
  StartMemoryTracing();
  DumpResult result;
  LoopRun run;
  int32_t finished_on = 0;
  registry_->RequestSystemDump(
      kMemoryDumpExplicit, kMemoryDumpLight,
      BindOnce(
          [](DumpResult* out, LoopRun* loop_run, int32_t* thread, uint64_t id, bool ok) {
            StoreResult(out, id, ok);
            *thread = CurrentTraceThreadId();
            loop_run->Quit();
          },
          &result, &run, &finished_on));
  run.Run();
  EXPECT_TRUE(result.success);
  EXPECT_EQ(reporter.thread.load(), static_cast<int32_t>(other.thread_id()));
  EXPECT_EQ(finished_on, CurrentTraceThreadId());
  registry_->RemoveReporter(&reporter);
}

TEST_F(MemoryDumpRegistryTest, SummaryOfTheCurrentProcess) {
  TestReporter reporter("malloc");
  registry_->AddReporter(&reporter, "Malloc", nullptr);
  StartMemoryTracing();
  GlobalDumpSummary summary;
  bool success = false;
  DumpRequest request;
  request.dump_id = 7;
  request.detail_level = kMemoryDumpLight;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  registry_->RunLocalDump(request, BindOnce(
                                       [](GlobalDumpSummary* out, bool* ok, SignalEvent* signal,
                                          uint64_t, bool result, const GlobalDumpSummary& totals) {
                                         *out = totals;
                                         *ok = result;
                                         signal->Raise();
                                       },
                                       &summary, &success, &done));
  done.WaitForever();
  EXPECT_TRUE(success);
  ASSERT_EQ(summary.processes.count(0), 1u);
  EXPECT_EQ(summary.processes[0].pattern_kib[0], 2);  // 2048 bytes under "malloc"
  registry_->RemoveReporter(&reporter);
}

// Runs in a child started by HeapProfilingSwitchTest.TheSwitchTurnsProfilingOn, whose command
// line carries the heap-profiling switch; skipped in a normal run.
KILN_CHILD_PROCESS_TEST(HeapProfilingSwitchTest, ChildWithTheSwitch) {
  if (getenv("KILN_HEAP_PROFILING_CHILD") == nullptr) GTEST_SKIP() << "runs as a child only";
  ASSERT_TRUE(CommandLine::InitProcessInstance());
  MemoryDumpRegistry registry;
  EXPECT_TRUE(registry.heap_profiling_on());
  EXPECT_EQ(GetContextTrackingMode(), ContextTrackingMode::kPseudoStack);
  TestReporter reporter;
  registry.AddReporter(&reporter, "Late", nullptr);
  registry.StartHeapProfilingFromSwitch();  // already on: nobody is told again
  EXPECT_EQ(reporter.profiling_calls, 1);
  registry.RemoveReporter(&reporter);
}

TEST(HeapProfilingSwitchTest, TheSwitchTurnsProfilingOn) {
  if (getenv("KILN_HEAP_PROFILING_CHILD") != nullptr) GTEST_SKIP() << "this is the child";
  std::string command = "KILN_HEAP_PROFILING_CHILD=1 /proc/" + std::to_string(getpid()) +
                        "/exe --gtest_filter=HeapProfilingSwitchTest.ChildWithTheSwitch "
                        "--enable-heap-profiling > /dev/null 2>&1";
  EXPECT_EQ(system(command.c_str()), 0);
  MemoryDumpRegistry plain;  // this process has no switch
  EXPECT_FALSE(plain.heap_profiling_on());
}

TEST(SumDumpSizesKibTest, MatchesNamesByPattern) {
  ProcessMemoryDump dump(nullptr, kMemoryDumpDetailed);
  dump.CreateAllocatorDump("tracing/a")->AddScalar(kSizeAttribute, kBytesUnit, 3072);
  dump.CreateAllocatorDump("tracing/b")->AddScalar(kSizeAttribute, kBytesUnit, 1024);
  dump.CreateAllocatorDump("malloc")->AddScalar(kSizeAttribute, kBytesUnit, 1 << 20);
  EXPECT_EQ(SumDumpSizesKib("tracing/*", dump), 4);
  EXPECT_EQ(SumDumpSizesKib("malloc", dump), 1024);
  EXPECT_EQ(SumDumpSizesKib("none", dump), 0);
}

TEST(MemoryDumpLevelTest, NamesRoundTrip) {
  for (int32_t value = 0; value < 3; ++value) {
    EXPECT_EQ(MemoryDumpLevelFromText(MemoryDumpLevelToText(value)), value);
    EXPECT_EQ(MemoryDumpTypeFromText(MemoryDumpTypeToText(value)), value);
  }
  EXPECT_EQ(MemoryDumpLevelFromText("unknown"), kMemoryDumpDetailed);
  EXPECT_EQ(MemoryDumpTypeFromText("unknown"), kMemoryDumpPeak);
  EXPECT_STREQ(MemoryDumpLevelToText(9), "invalid");
}

}  // namespace
}  // namespace base
