/*
 * Checks the hooks both by direct calls and through the library after installation. The log
 * handler, log threshold, hook table and memory bound belong to the whole process, so the tests
 * that change the log settings or the bound put them back before they end.
 */
#include "app/graphics/graphics_host_hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "base/process/logging.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/heap/process_memory_bound.h"

namespace app {
namespace {

// GraphicsDebugLog takes a va_list, so a variadic function is needed to build one from ordinary
// arguments.
void LogThroughHook(bool fatal, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  GraphicsDebugLog("gfx2d/canvas.cc", 12, fatal, format, arguments);
  va_end(arguments);
}

// The log handler is a plain function pointer and can capture nothing, so it finds its target
// string here; null means that nothing is collected.
std::string* g_logged = nullptr;

bool CaptureLog(int32_t, const char*, int32_t, size_t start, const std::string& text) {
  if (g_logged) *g_logged += text.substr(start);
  return true;
}

TEST(GraphicsHostHooksTest, AllocationAndLogging) {
  // A size of 0 gives what the allocator gives and never ends the process.
  void* none = GraphicsAllocateOrDie(0);
  GraphicsFree(none);
  void* block = GraphicsAllocateOrDie(64);
  ASSERT_NE(block, nullptr);
  GraphicsFree(block);
  GraphicsFree(nullptr);

  std::string logged;
  g_logged = &logged;
  base::InstallLogHandler(&CaptureLog);
  int32_t saved = base::LogSeverityThreshold;
  // The plain message has severity 0, and 0 < 1 drops it; with the threshold at 0 below, 0 < 0 is
  // false and the message is kept.
  base::LogSeverityThreshold = 1;  // above info
  LogThroughHook(false, "dropped %d", 7);
  EXPECT_EQ(logged, "");
  base::LogSeverityThreshold = 0;
  LogThroughHook(false, "kept %d", 8);
  EXPECT_NE(logged.find("kept 8"), std::string::npos) << logged;
  base::LogSeverityThreshold = saved;
  base::InstallLogHandler(nullptr);
  // `logged` is a local, so the global must let go of it before the test returns.
  g_logged = nullptr;
  // The statement runs in a child process whose error output is matched, so the fatal message does
  // not end the test run.
  EXPECT_DEATH(LogThroughHook(true, "fatal %s", "stop"), "fatal stop");
}

TEST(GraphicsHostHooksTest, MemoryDumpEntriesAndBacking) {
  base::ProcessMemoryDump snapshot(nullptr, base::kMemoryDumpDetailed);
  GraphicsMemoryDump dump("gfx2d/", &snapshot, gfx2d::MemoryDumpSink::Detail::kObjectsBreakdown);
  dump.DumpNumericValue("cache", "size", "bytes", 10);
  dump.DumpNumericValue("cache", "object_count", "objects", 2);
  EXPECT_EQ(snapshot.allocator_dumps().size(), 1u);
  EXPECT_NE(snapshot.GetAllocatorDump("gfx2d/cache"), nullptr);
  // Counted beforehand, so the check holds whatever number of edges the snapshot starts with.
  size_t edges = snapshot.ownership_edges().size();
  dump.SetMemoryBacking("cache", "discardable", "x");  // another backing adds no link
  EXPECT_EQ(snapshot.ownership_edges().size(), edges);
  EXPECT_EQ(snapshot.allocator_dumps().size(), 1u);
  // No value was dumped for "other", so the entry found next was made by SetMemoryBacking itself.
  dump.SetMemoryBacking("other", gfx2d::kSystemAllocatorBacking, "x");
  EXPECT_NE(snapshot.GetAllocatorDump("gfx2d/other"), nullptr);

  base::ProcessMemoryDump background(nullptr, base::kMemoryDumpBackground);
  EXPECT_TRUE(GraphicsMemoryDumpProvider::Instance()->ReportMemory({base::kMemoryDumpBackground},
                                                                   &background));
  EXPECT_NE(background.GetAllocatorDump(GraphicsMemoryDumpProvider::kGlyphCacheDumpName), nullptr);
}

TEST(GraphicsHostHooksTest, InstallFillsTheLibrarySlots) {
  InstallGraphicsHostHooks();
  const gfx2d::HostHooks& hooks = gfx2d::GetHostHooks();
  EXPECT_EQ(hooks.allocate_or_die, &GraphicsAllocateOrDie);
  EXPECT_EQ(hooks.free, &GraphicsFree);
  ASSERT_NE(hooks.event_tracer, nullptr);
  const uint8_t* flag = hooks.event_tracer->GetCategoryEnabledFlag("gfx2d.test");
  EXPECT_STREQ(hooks.event_tracer->GetCategoryName(flag), "gfx2d.test");
  void* p = gfx2d::HostAllocateOrDie(16);
  EXPECT_NE(p, nullptr);
  gfx2d::HostFree(p);
}

// Under a memory bound, a bitmap whose pixels the process has no room for is refused, as one past
// the size limits is, and leaves nothing reserved; one that fits is made.
TEST(GraphicsHostHooksTest, BitmapsPastTheProcessMemoryBoundAreRefused) {
  InstallGraphicsHostHooks();
  // Leaves 64 MiB of room. At 4 bytes a pixel, 8192 x 8192 needs 256 MiB and is refused, while
  // 2048 x 2048 needs 16 MiB and fits.
  runtime_base::SetProcessMemoryBound(runtime_base::ProcessResidentBytes() + (uint64_t{64} << 20));
  gfx2d::Bitmap bitmap;
  EXPECT_FALSE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(8192, 8192)));
  EXPECT_TRUE(bitmap.IsNull());
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(2048, 2048)));
  // The bitmap still holds its pixels here, so a reservation covers the allocation step and not
  // the bitmap's lifetime.
  EXPECT_EQ(runtime_base::ReservedProcessMemory(), 0u);
  // A bound of 0 means no bound: the size refused above now succeeds.
  runtime_base::SetProcessMemoryBound(0);
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(8192, 8192)));
  EXPECT_EQ(runtime_base::ReservedProcessMemory(), 0u);
}

}  // namespace
}  // namespace app
