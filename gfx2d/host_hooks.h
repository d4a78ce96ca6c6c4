// The services the 2D library leaves to its host: debug output, fatal stops, memory, trace
// events and memory-dump reporting. The library calls the Host* functions; the host fills the
// slots once at start-up (before drawing starts). Unfilled slots use plain defaults: stderr,
// abort, malloc and free, no tracing.
//
//   gfx2d::HostHooks hooks;
//   hooks.allocate_or_die = &MyAllocateOrDie;
//   gfx2d::SetHostHooks(hooks);
//   void* p = gfx2d::HostAllocateOrDie(64);   // the library's allocations and the font engine's
//
// The slots are written once before other threads draw and read without locks after that; the
// hooks themselves must be callable from any drawing thread.

#ifndef GFX2D_HOST_HOOKS_H_
#define GFX2D_HOST_HOOKS_H_

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "base/text/format_string.h"

namespace gfx2d {

// The library's view of a trace recorder.
class EventTracer {
 public:
  virtual ~EventTracer() = default;
  // A pointer whose first byte is the category's enabled flag.
  virtual const uint8_t* GetCategoryEnabledFlag(const char* name) = 0;
  virtual const char* GetCategoryName(const uint8_t* enabled_flag) = 0;
  // Returns the event's handle.
  virtual uint64_t AddEvent(char phase, const uint8_t* enabled_flag, const char* name, uint64_t id,
                            int32_t arg_count, const char* const* arg_names,
                            const uint8_t* arg_types, const uint64_t* arg_values,
                            uint8_t flags) = 0;
  virtual void UpdateDuration(const uint8_t* enabled_flag, const char* name, uint64_t handle) = 0;
};

// Where the library reports its memory.
class MemoryDumpSink {
 public:
  enum class Detail : int32_t { kLight = 0, kObjectsBreakdown = 1 };
  virtual ~MemoryDumpSink() = default;
  virtual void DumpNumericValue(const char* dump_name, const char* value_name, const char* units,
                                uint64_t value) = 0;
  virtual void SetMemoryBacking(const char* dump_name, const char* backing_type,
                                const char* backing_object_id) = 0;
  virtual Detail GetRequestedDetail() const = 0;
};

// The backing type of memory that comes from the system allocator.
inline constexpr char kSystemAllocatorBacking[] = "malloc";

struct HostHooks {
  void (*debug_log)(const char* file, int32_t line, bool fatal, const char* format,
                    va_list arguments) = nullptr;
  void (*abort)() = nullptr;  // must not return
  void* (*allocate_or_die)(size_t size) = nullptr;
  void (*free)(void* pointer) = nullptr;
  // Asks for room for `bytes` of pixels about to be written: false refuses the bitmap; a true
  // answer is given back through release_memory once they are written.
  bool (*reserve_memory)(uint64_t bytes) = nullptr;
  void (*release_memory)(uint64_t bytes) = nullptr;
  EventTracer* event_tracer = nullptr;  // borrowed for the process
};

// Replaces every slot (call once at start-up).
void SetHostHooks(const HostHooks& hooks);
const HostHooks& GetHostHooks();

void HostDebugLog(const char* file, int32_t line, bool fatal, const char* format, ...)
    KILN_PRINTF_FORMAT(4, 5);
[[noreturn]] void HostAbort();
// Null only for a size of 0 (when the allocator gives null for it); never null otherwise.
void* HostAllocateOrDie(size_t size);
void HostFree(void* pointer);
// Room for `bytes` of pixels about to be written (always, without the hooks); a true answer is
// given back with HostReleaseMemory.
[[nodiscard]] bool HostReserveMemory(uint64_t bytes);
void HostReleaseMemory(uint64_t bytes);
// The installed tracer, or null.
EventTracer* HostEventTracer();

// What the library's caches hold, in bytes, and their per-object reports.
uint64_t GlyphCacheTotalBytes();
void DumpGlyphCache(MemoryDumpSink* sink);

}  // namespace gfx2d

#endif  // GFX2D_HOST_HOOKS_H_
