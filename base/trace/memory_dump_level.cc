/*
 * Maps dump types and levels to their fixed names and back. The two directions are not exact
 * inverses: the conversion to text gives an out-of-range value the name invalid, while the
 * conversion from text has no failure result and reads that name as the last enumerator.
 */
#include "base/trace/memory_dump_level.h"

namespace base {
namespace {

constexpr char kPeriodicName[] = "periodic_interval";
constexpr char kExplicitName[] = "explicitly_triggered";
constexpr char kPeakName[] = "peak_memory_usage";
constexpr char kBackgroundName[] = "background";
constexpr char kLightName[] = "light";
constexpr char kDetailedName[] = "detailed";
constexpr char kInvalidName[] = "invalid";

static_assert(sizeof(kPeriodicName) - 1 == 17 && sizeof(kExplicitName) - 1 == 20);
static_assert(sizeof(kBackgroundName) - 1 == 10 && sizeof(kLightName) - 1 == 5 &&
              sizeof(kDetailedName) - 1 == 8);

}  // namespace

const char* MemoryDumpTypeToText(int32_t type) {
  switch (type) {
    case kMemoryDumpPeriodic:
      return kPeriodicName;
    case kMemoryDumpExplicit:
      return kExplicitName;
    case kMemoryDumpPeak:
      return kPeakName;
    default:
      return kInvalidName;
  }
}

const char* MemoryDumpLevelToText(int32_t level) {
  switch (level) {
    case kMemoryDumpBackground:
      return kBackgroundName;
    case kMemoryDumpLight:
      return kLightName;
    case kMemoryDumpDetailed:
      return kDetailedName;
    default:
      return kInvalidName;
  }
}

// A caller that must reject unknown text has to check it beforehand, since a misspelt type comes
// back as kMemoryDumpPeak.
MemoryDumpType MemoryDumpTypeFromText(StringSpan text) {
  if (text == StringSpan(kPeriodicName)) return kMemoryDumpPeriodic;
  if (text == StringSpan(kExplicitName)) return kMemoryDumpExplicit;
  return kMemoryDumpPeak;
}

// Unknown text gives the most detailed level, not the cheapest.
MemoryDumpLevel MemoryDumpLevelFromText(StringSpan text) {
  if (text == StringSpan(kBackgroundName)) return kMemoryDumpBackground;
  if (text == StringSpan(kLightName)) return kMemoryDumpLight;
  return kMemoryDumpDetailed;
}

}  // namespace base
