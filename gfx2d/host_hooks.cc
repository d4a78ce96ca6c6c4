/*
 * Routes the library's logging, aborts, allocation, memory budget and tracing through one
 * process-wide table of hooks, and reports what the glyph cache holds. Calls read the table anew
 * and take no lock.
 */
#include "gfx2d/host_hooks.h"

#include <cstdio>
#include <cstdlib>

#include "gfx2d/internal/glyph_cache.h"

namespace gfx2d {
namespace {

HostHooks& Hooks() {
  // Built on first use, so the hooks also work from other files' static initializers.
  static HostHooks hooks;
  return hooks;
}

}  // namespace

void SetHostHooks(const HostHooks& hooks) { Hooks() = hooks; }

const HostHooks& GetHostHooks() { return Hooks(); }

void HostDebugLog(const char* file, int32_t line, bool fatal, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  if (Hooks().debug_log) {
    Hooks().debug_log(file, line, fatal, format, arguments);
  } else {
    std::fprintf(stderr, "%s:%d: ", file, line);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
  }
  va_end(arguments);
  // Comes after va_end because HostAbort does not return.
  if (fatal) HostAbort();
}

void HostAbort() {
  if (Hooks().abort) Hooks().abort();
  // Reached when no hook is set, and keeps the noreturn promise should the hook return.
  std::abort();
}

void* HostAllocateOrDie(size_t size) {
  if (Hooks().allocate_or_die) return Hooks().allocate_or_die(size);
  void* p = std::malloc(size);
  if (!p && size) HostAbort();
  return p;
}

void HostFree(void* pointer) {
  if (!pointer) return;
  // Chosen apart from the allocate slot, so a host must set both or neither for blocks to return
  // to their own allocator.
  if (Hooks().free) {
    Hooks().free(pointer);
  } else {
    std::free(pointer);
  }
}

bool HostReserveMemory(uint64_t bytes) {
  return Hooks().reserve_memory == nullptr || Hooks().reserve_memory(bytes);
}

void HostReleaseMemory(uint64_t bytes) {
  if (Hooks().release_memory != nullptr) Hooks().release_memory(bytes);
}

EventTracer* HostEventTracer() { return Hooks().event_tracer; }

uint64_t GlyphCacheTotalBytes() { return GlyphCacheBytes(); }

void DumpGlyphCache(MemoryDumpSink* sink) {
  sink->DumpNumericValue("glyph_cache", "size", "bytes", GlyphCacheBytes());
  sink->DumpNumericValue("glyph_cache", "object_count", "objects", GlyphCacheCount());
  sink->SetMemoryBacking("glyph_cache", kSystemAllocatorBacking, "glyph_cache");
}

}  // namespace gfx2d
