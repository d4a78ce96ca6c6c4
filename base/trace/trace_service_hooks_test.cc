#include "base/trace/trace_service_hooks.h"

#include <string>
#include <thread>
#include <vector>

#include "base/tasks/task_loop.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/test/trace_test_support.h"
#include "base/trace/trace_scope.h"
#include "gtest/gtest.h"

namespace base {
namespace {

std::vector<std::string> g_exported;

bool WantsExported(const char* name) { return std::string(name) == "kiln.exported"; }
void ExportEvent(char phase, const TraceCategory*, const char* name, int32_t arg_count,
                 const char* const*, const uint8_t* arg_types, const TraceArgumentValue*) {
  std::string line = std::string(1, phase) + name + ":" + std::to_string(arg_count);
  for (int32_t i = 0; i < arg_count; ++i) line += "," + std::to_string(arg_types[i]);
  g_exported.push_back(line);
}
void ExportEnd(const char* name) { g_exported.push_back(std::string("end ") + name); }

constexpr OsTraceExportHooks kExportHooks = {&WantsExported, &ExportEvent, &ExportEnd};

using TraceServiceHooksTest = TraceRecorderTest;

TEST_F(TraceServiceHooksTest, ExportedCategoriesReachTheBridgeWithoutRecording) {
  const TraceCategory* category = GetCategoryEnabled("kiln.exported");
  EXPECT_EQ(category->flags(), 0);
  g_exported.clear();
  InstallOsTraceExportHooks(&kExportHooks);
  RefreshOsExportFlags();
  EXPECT_EQ(category->flags(), kCategoryOsExport);
  { KILN_TRACE_SCOPE("kiln.exported", "scoped"); }
  const char* names[] = {"n", "o"};
  const uint8_t types[] = {kTraceArgInt, kTraceArgObject};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(1), TraceArgumentValue()};
  recorder()->AddTraceEventNow('I', category, "instant", nullptr, 0, 2, names, types, values,
                               nullptr, 0);
  InstallOsTraceExportHooks(nullptr);
  RefreshOsExportFlags();
  EXPECT_EQ(category->flags(), 0);
  EXPECT_EQ(g_exported, (std::vector<std::string>{"Xscoped:0", "end scoped", "Iinstant:2,3,8"}));
  EXPECT_TRUE(TakeEvents().empty());
}

std::vector<std::string> g_reporters;

void AddReporter(TraceMemorySource* source, const char* provider, bool on_current_thread) {
  g_reporters.push_back(std::string("add ") + source->dump_name() + " " + provider +
                        (on_current_thread ? " here" : " anywhere"));
}
void RemoveReporter(TraceMemorySource* source) {
  g_reporters.push_back(std::string("remove ") + source->dump_name());
}

constexpr TraceMemoryHooks kMemoryHooks = {&AddReporter, &RemoveReporter};

TEST_F(TraceServiceHooksTest, ChunkHoldersRegisterAsMemoryReporters) {
  g_reporters.clear();
  InstallTraceMemoryHooks(&kMemoryHooks);
  EnableRecording("kiln.memory");
  std::string holder_name;
  std::thread thread([&] {
    TaskLoop loop(TaskLoop::kTypeDefault);
    KILN_TRACE_SCOPE("kiln.memory", "e");
    holder_name = "tracing/thread_" + std::to_string(CurrentTraceThreadId());
  });
  thread.join();
  InstallTraceMemoryHooks(nullptr);
  EXPECT_EQ(g_reporters, (std::vector<std::string>{"add " + holder_name + " TraceRecorder here",
                                                   "remove " + holder_name}));

  OverheadTally tally;
  recorder()->AddOverhead(&tally);
  EXPECT_EQ(tally.Find(kOverheadKindRecorder)->count, 1u);
  EXPECT_NE(tally.Find(kOverheadKindVectorBuffer), nullptr);
  EXPECT_EQ(tally.EventCount(), 1u);
}

}  // namespace
}  // namespace base
