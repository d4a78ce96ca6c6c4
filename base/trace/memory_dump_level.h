// The kinds and levels of detail of memory dumps, and their names in trace settings and events.
//
//   MemoryDumpLevel level = MemoryDumpLevelFromText("light");   // kMemoryDumpLight
//   const char* name = MemoryDumpTypeToText(kMemoryDumpPeak);   // "peak_memory_usage"
//
// The type of a dump is also the reason it was requested (a periodic tick, an explicit request, a
// memory peak). Names are static texts; any thread may convert.

#ifndef BASE_TRACE_MEMORY_DUMP_LEVEL_H_
#define BASE_TRACE_MEMORY_DUMP_LEVEL_H_

#include <cstdint>

#include "base/text/string_span.h"

namespace base {

// How much a dump may hold: background dumps admit only listed allocator names and no text.
enum MemoryDumpLevel : int32_t {
  kMemoryDumpBackground = 0,
  kMemoryDumpLight = 1,
  kMemoryDumpDetailed = 2,
};

// Why a dump was requested.
enum MemoryDumpType : int32_t {
  kMemoryDumpPeriodic = 0,
  kMemoryDumpExplicit = 1,
  kMemoryDumpPeak = 2,
};

// The name of the value, or a fixed invalid text for a value outside 0 to 2.
const char* MemoryDumpTypeToText(int32_t type);
const char* MemoryDumpLevelToText(int32_t level);

// The first two names give 0 and 1; any other text gives 2.
MemoryDumpType MemoryDumpTypeFromText(StringSpan text);
MemoryDumpLevel MemoryDumpLevelFromText(StringSpan text);

}  // namespace base

#endif  // BASE_TRACE_MEMORY_DUMP_LEVEL_H_
