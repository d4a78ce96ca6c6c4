#include "app/api/partition/partition_storage_options.h"

#include <cmath>

#include "app/api/binding/script_value_conversion.h"
#include "base/text/ascii_case.h"
#include "runtime_base/loader/storage_area.h"

namespace app {

namespace {

template <typename Bits, typename NameOf>
uint32_t ParseNames(const std::vector<std::string>& names, const Bits& bits, NameOf name_of) {
  uint32_t mask = 0;
  for (const std::string& name : names) {
    const std::string lowered = base::LowerAsciiLetters(name);
    for (uint32_t bit : bits) {
      if (lowered == name_of(bit)) mask |= bit;
    }
  }
  return mask;
}

}  // namespace

uint32_t ParseStorageKindNames(const std::vector<std::string>& names) {
  return ParseNames(names, runtime_base::kStorageKindBits, &runtime_base::StorageKindName);
}

uint32_t ParseQuotaKindNames(const std::vector<std::string>& names) {
  return ParseNames(names, runtime_base::kQuotaKindBits, &runtime_base::QuotaKindName);
}

bool ReadClearDataOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          ClearDataOptions* options) {
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  ScriptDictionary dictionary(isolate, value.As<v8::Object>());
  runtime_base::ParsedUrl origin;
  if (dictionary.GetUrl(kClearOriginKey, &origin)) options->origin = std::move(origin);
  std::vector<std::string> names;
  if (dictionary.GetStringList(kClearKindsKey, &names)) {
    options->kind_mask = ParseStorageKindNames(names);
  }
  names.clear();
  if (dictionary.GetStringList(kClearQuotasKey, &names)) {
    options->quota_mask = ParseQuotaKindNames(names);
  }
  return true;
}

NetworkConditions ReadConditionsRecord(const ScriptDictionary& options) {
  NetworkConditions record;
  bool offline = false;
  if (options.GetBoolean(kOfflineKey, &offline) && offline) {
    record.offline = 1;
    return record;
  }
  options.GetDouble(kLatencyKey, &record.latency);
  options.GetDouble(kDownloadRateKey, &record.download_throughput);
  options.GetDouble(kUploadRateKey, &record.upload_throughput);
  // A negative or NaN number would become a negative tick length or delay: it is taken as 0.
  for (double* number : {&record.latency, &record.download_throughput, &record.upload_throughput}) {
    if (!(*number >= 0)) *number = 0;
  }
  return record;
}

ItemCreationRecord ReadItemCreationRecord(const ScriptDictionary& options) {
  ItemCreationRecord record;
  options.GetFilePath(kItemPathKey, &record.path);
  options.GetList(kItemUrlsKey, &record.urls);
  options.GetString(kItemTypeKey, &record.mime_type);
  options.GetInteger64(kItemOffsetKey, &record.offset);
  options.GetInteger64(kItemLengthKey, &record.length);
  options.GetString(kItemModifiedKey, &record.last_modified);
  options.GetString(kItemTagKey, &record.etag);
  double start = 0;
  if (options.GetDouble(kItemStartKey, &start)) record.start_time = WallTimeFromUnixSeconds(start);
  return record;
}

base::WallTime WallTimeFromUnixSeconds(double seconds) {
  if (seconds == 0 || std::isnan(seconds)) return base::WallTime();
  const double microseconds = seconds * 1e6 + static_cast<double>(base::WallTime::kUnixEpochOffset);
  if (microseconds >= 9.2e18) return base::WallTime::Max();
  if (microseconds <= 0) return base::WallTime::FromMicrosecondsSince1601(1);
  return base::WallTime::FromMicrosecondsSince1601(static_cast<int64_t>(microseconds));
}

}  // namespace app
