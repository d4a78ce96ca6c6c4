/*
 * Connects the 2D library to the process around it through a table of function pointers and a
 * tracer object. InstallGraphicsHostHooks fills that table and registers the dump provider; after
 * that, control comes in from the library or from the memory-dump registry. Category pointers and
 * event handles make a round trip: the tracer gives them out as plain bytes and numbers, and later
 * calls turn them back. A memory report passes through a GraphicsMemoryDump, which files the
 * library's named values in one snapshot.
 */
#include "app/graphics/graphics_host_hooks.h"

#include <algorithm>
#include <cstdlib>

#include "base/process/logging.h"
#include "base/process/memory_exhaustion.h"
#include "base/text/format_string.h"
#include "base/trace/memory_dump_registry.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "runtime_base/heap/process_memory_bound.h"

namespace app {
namespace {

// The library hands categories around as pointers to their enabled flag, the first byte of the
// category's entry.
const base::TraceCategory* CategoryOf(const uint8_t* enabled_flag) {
  return reinterpret_cast<const base::TraceCategory*>(enabled_flag);
}

}  // namespace

// The threshold is checked before the arguments are formatted, so a dropped message costs no
// string work. A fatal message has severity 3 and a plain one 0: with a threshold of 1 the plain
// one returns early.
void GraphicsDebugLog(const char* file, int32_t line, bool fatal, const char* format,
                      va_list arguments) {
  int32_t severity = fatal ? 3 : 0;
  if (severity < base::GetLogSeverityThreshold()) return;
  std::string text;
  base::AppendFormatV(&text, format, arguments);
  base::LogMessage(file, line, severity).stream() << text;
}

void GraphicsAbort() { std::abort(); }

void GraphicsOutOfMemory() { base::AbortOnMemoryExhaustion(0); }

void GraphicsFree(void* pointer) {
  if (pointer) std::free(pointer);
}

void* GraphicsAllocateOrDie(size_t size) {
  void* p = std::malloc(size);
  // malloc may return null for a size of 0 without having failed, so only a null for a real size
  // ends the process.
  if (!p && size != 0) GraphicsOutOfMemory();
  return p;
}

namespace {

// Pixels count against the process's memory bound from the large size up; smaller bitmaps (glyph
// masks, small tiles) neither read the resident size nor reserve anything.
bool ReservePixelMemory(uint64_t bytes) {
  return bytes < runtime_base::kLargeAllocationSize || runtime_base::TryReserveProcessMemory(bytes);
}

// Tests the same limit as ReservePixelMemory, so both must get the same byte count; otherwise a
// reservation could be kept for good, or one given back that was never made.
void ReleasePixelMemory(uint64_t bytes) {
  if (bytes >= runtime_base::kLargeAllocationSize) runtime_base::ReleaseProcessMemory(bytes);
}

}  // namespace

const uint8_t* GraphicsEventTracer::GetCategoryEnabledFlag(const char* name) {
  return reinterpret_cast<const uint8_t*>(base::GetCategoryEnabled(name));
}

const char* GraphicsEventTracer::GetCategoryName(const uint8_t* enabled_flag) {
  return CategoryOf(enabled_flag)->name();
}

// Returns the recorder's handle as a plain number, which UpdateDuration later wraps again to find
// the event. Arguments past kTraceMaxArguments are dropped, because `values` has room for no more.
uint64_t GraphicsEventTracer::AddEvent(char phase, const uint8_t* enabled_flag, const char* name,
                                       uint64_t id, int32_t arg_count, const char* const* arg_names,
                                       const uint8_t* arg_types, const uint64_t* arg_values,
                                       uint8_t flags) {
  base::TraceArgumentValue values[base::kTraceMaxArguments] = {};
  int32_t count = std::min(arg_count, base::kTraceMaxArguments);
  for (int32_t i = 0; i < count; ++i) values[i] = base::TraceArgumentValue::FromBits(arg_values[i]);
  return base::GetTraceRecorder()
      ->AddTraceEventNow(phase, CategoryOf(enabled_flag), name, nullptr, id, count, arg_names,
                         arg_types, values, nullptr, flags)
      .bits;
}

void GraphicsEventTracer::UpdateDuration(const uint8_t* enabled_flag, const char* name,
                                         uint64_t handle) {
  base::GetTraceRecorder()->SetTraceEventDuration(CategoryOf(enabled_flag), name,
                                                  base::RecordedEventHandle{handle});
}

// Looks up before it creates, so values dumped under one name gather in one entry: with the prefix
// "gfx2d/", two values for "cache" both land in "gfx2d/cache".
base::MemoryAllocatorDump* GraphicsMemoryDump::Entry(const char* dump_name) {
  std::string name = prefix_ + dump_name;
  base::MemoryAllocatorDump* entry = snapshot_->GetAllocatorDump(name);
  return entry ? entry : snapshot_->CreateAllocatorDump(name);
}

void GraphicsMemoryDump::DumpNumericValue(const char* dump_name, const char* value_name,
                                          const char* units, uint64_t value) {
  Entry(dump_name)->AddScalar(value_name, units, value);
}

void GraphicsMemoryDump::SetMemoryBacking(const char* dump_name, const char* backing_type,
                                          const char* backing_object_id) {
  if (std::string(backing_type) != gfx2d::kSystemAllocatorBacking) return;
  // Entry makes the dump if no value came first, so the link does not depend on the order of the
  // library's calls.
  snapshot_->AddSuballocation(Entry(dump_name)->guid(), kSystemAllocatorPool);
}

GraphicsMemoryDumpProvider* GraphicsMemoryDumpProvider::Instance() {
  // Never deleted, so the pointer given to the registry stays valid through shutdown.
  static GraphicsMemoryDumpProvider* provider = new GraphicsMemoryDumpProvider;
  return provider;
}

bool GraphicsMemoryDumpProvider::ReportMemory(const base::MemoryDumpArgs& args,
                                              base::ProcessMemoryDump* dump) {
  // A background dump gets just the total, under a constant that already holds the prefix; the
  // other levels go through the sink, which adds it.
  if (args.level == base::kMemoryDumpBackground) {
    base::MemoryAllocatorDump* glyphs = dump->CreateAllocatorDump(kGlyphCacheDumpName);
    glyphs->AddScalar(base::kSizeAttribute, base::kBytesUnit, gfx2d::GlyphCacheTotalBytes());
    return true;
  }
  GraphicsMemoryDump sink(kDumpPrefix, dump,
                          args.level == base::kMemoryDumpLight
                              ? gfx2d::MemoryDumpSink::Detail::kLight
                              : gfx2d::MemoryDumpSink::Detail::kObjectsBreakdown);
  gfx2d::DumpGlyphCache(&sink);
  return true;
}

void InstallGraphicsHostHooks() {
  // The hooks carry a bare pointer to the tracer, so it is never deleted.
  static GraphicsEventTracer* tracer = new GraphicsEventTracer;
  gfx2d::HostHooks hooks;
  hooks.debug_log = &GraphicsDebugLog;
  hooks.abort = &GraphicsAbort;
  hooks.allocate_or_die = &GraphicsAllocateOrDie;
  hooks.free = &GraphicsFree;
  // Pixels count against the process's memory bound: a bitmap with no room is refused, so an
  // image too large for a page's bound fails to decode instead of ending its process.
  hooks.reserve_memory = &ReservePixelMemory;
  hooks.release_memory = &ReleasePixelMemory;
  hooks.event_tracer = tracer;
  gfx2d::SetHostHooks(hooks);
  base::MemoryDumpRegistry::Instance()->AddReporter(GraphicsMemoryDumpProvider::Instance(), "gfx2d",
                                                    nullptr);
}

}  // namespace app
