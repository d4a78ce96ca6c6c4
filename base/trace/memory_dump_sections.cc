#include "base/trace/memory_dump_sections.h"

#include <cinttypes>

#include "base/text/format_string.h"

namespace base {
namespace {

constexpr char kRegionsKey[] = "vm_regions";
constexpr char kStartKey[] = "sa";
constexpr char kSizeKey[] = "sz";
constexpr char kProtectionKey[] = "pf";
constexpr char kFileKey[] = "mf";
constexpr char kBytesKey[] = "bs";
constexpr char kSwappedKey[] = "sw";
constexpr char kProportionalKey[] = "pss";
constexpr char kPrivateCleanKey[] = "pc";
constexpr char kPrivateDirtyKey[] = "pd";
constexpr char kSharedCleanKey[] = "sc";
constexpr char kSharedDirtyKey[] = "sd";
constexpr char kResidentKey[] = "resident_set_bytes";
constexpr char kPeakKey[] = "peak_resident_set_bytes";
constexpr char kPeakResettableKey[] = "is_peak_rss_resettable";

std::string Number(uint64_t value) { return FormatString("%" PRIx64, value); }

}  // namespace

void WriteMemoryMapsAsValue(const std::vector<MemoryMapRegion>& regions, TracedValue* value) {
  value->BeginList(kRegionsKey);
  for (const MemoryMapRegion& region : regions) {
    value->BeginDictInList();
    value->SetString(kStartKey, Number(region.start_address));
    value->SetString(kSizeKey, Number(region.size));
    value->SetInt(kProtectionKey, static_cast<int32_t>(region.protection_flags));
    value->SetString(kFileKey, region.mapped_file);
    value->BeginDict(kBytesKey);
    value->SetString(kSwappedKey, Number(region.swapped));
    value->SetString(kProportionalKey, Number(region.proportional_resident));
    value->SetString(kPrivateCleanKey, Number(region.private_clean));
    value->SetString(kPrivateDirtyKey, Number(region.private_dirty));
    value->SetString(kSharedCleanKey, Number(region.shared_clean));
    value->SetString(kSharedDirtyKey, Number(region.shared_dirty));
    value->EndDict();
    value->EndDict();
  }
  value->EndList();
}

void WriteProcessTotalsAsValue(const ProcessTotals& totals, TracedValue* value) {
  value->SetString(kResidentKey, Number(totals.resident_bytes));
  if (totals.peak_resident_bytes != 0) {
    value->SetString(kPeakKey, Number(totals.peak_resident_bytes));
    value->SetBool(kPeakResettableKey, totals.peak_resettable);
  }
  for (const auto& [name, total] : totals.extra_totals) value->SetString(name, Number(total));
}

}  // namespace base
