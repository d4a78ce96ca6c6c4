// The host side of the 2D library's hooks: debug output through the process log, fatal stops,
// allocation that ends the process when memory runs out, trace events into the trace recorder,
// and the library's caches reported to memory dumps. InstallGraphicsHostHooks fills the
// library's hook slots; call it once at start-up, before drawing starts.
//
//   app::InstallGraphicsHostHooks();
//   void* p = app::GraphicsAllocateOrDie(256);
//   app::GraphicsFree(p);
//
// Every hook may be called from any drawing thread; none keeps shared state.

#ifndef APP_GRAPHICS_GRAPHICS_HOST_HOOKS_H_
#define APP_GRAPHICS_GRAPHICS_HOST_HOOKS_H_

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/trace/memory_reporter.h"
#include "base/trace/process_memory_dump.h"
#include "gfx2d/host_hooks.h"

namespace app {

void GraphicsDebugLog(const char* file, int32_t line, bool fatal, const char* format,
                      va_list arguments);
[[noreturn]] void GraphicsAbort();
[[noreturn]] void GraphicsOutOfMemory();
void GraphicsFree(void* pointer);
void* GraphicsAllocateOrDie(size_t size);

class GraphicsEventTracer final : public gfx2d::EventTracer {
 public:
  const uint8_t* GetCategoryEnabledFlag(const char* name) override;
  const char* GetCategoryName(const uint8_t* enabled_flag) override;
  uint64_t AddEvent(char phase, const uint8_t* enabled_flag, const char* name, uint64_t id,
                    int32_t arg_count, const char* const* arg_names, const uint8_t* arg_types,
                    const uint64_t* arg_values, uint8_t flags) override;
  void UpdateDuration(const uint8_t* enabled_flag, const char* name, uint64_t handle) override;
};

// The library's memory reports into one snapshot; entries are found by name or made once.
class GraphicsMemoryDump final : public gfx2d::MemoryDumpSink {
 public:
  static constexpr char kSystemAllocatorPool[] = "malloc";

  GraphicsMemoryDump(std::string prefix, base::ProcessMemoryDump* snapshot, Detail detail)
      : prefix_(std::move(prefix)), snapshot_(snapshot), detail_(detail) {}
  void DumpNumericValue(const char* dump_name, const char* value_name, const char* units,
                        uint64_t value) override;
  void SetMemoryBacking(const char* dump_name, const char* backing_type,
                        const char* backing_object_id) override;
  Detail GetRequestedDetail() const override { return detail_; }

 private:
  base::MemoryAllocatorDump* Entry(const char* dump_name);

  std::string prefix_;
  base::ProcessMemoryDump* snapshot_;
  Detail detail_;
};

// Reports the library's caches when the memory-dump registry asks.
class GraphicsMemoryDumpProvider final : public base::MemoryReporter {
 public:
  static constexpr char kGlyphCacheDumpName[] = "gfx2d/glyph_cache";
  static constexpr char kDumpPrefix[] = "gfx2d/";

  static GraphicsMemoryDumpProvider* Instance();
  bool ReportMemory(const base::MemoryDumpArgs& args, base::ProcessMemoryDump* dump) override;
};

// Fills the library's hook slots and registers the memory reporter.
void InstallGraphicsHostHooks();

}  // namespace app

#endif  // APP_GRAPHICS_GRAPHICS_HOST_HOOKS_H_
