// The option readers of a partition's storage and item members: which stored data a clearing
// covers, the emulated network conditions, and the description of an interrupted item to restore.
//
//   app::ClearDataOptions options;                       // every kind and quota, every origin
//   app::ReadClearDataOptions(isolate, value, &options); // {origin, kindList, limits}
//   uint32_t mask = app::ParseStorageKindNames({"Cookies", "tables"});   // 0x02 | 0x40
//
// Kind and quota names are the storage area's (runtime_base/loader/storage_area.h), compared
// after lower-casing A to Z, exactly otherwise; unknown names add nothing. Main thread (the
// readers touch script values); the name parsers are pure.

#ifndef APP_API_PARTITION_PARTITION_STORAGE_OPTIONS_H_
#define APP_API_PARTITION_PARTITION_STORAGE_OPTIONS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/binding/script_dictionary.h"
#include "app/services/partitions/network_conditions.h"
#include "base/path/file_path.h"
#include "base/time/time_values.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// Clearing options keys.
inline constexpr char kClearOriginKey[] = "origin";
inline constexpr char kClearKindsKey[] = "kindList";
inline constexpr char kClearQuotasKey[] = "limits";
// Condition keys: the offline switch, then the three numbers.
inline constexpr char kOfflineKey[] = "offline";
inline constexpr char kLatencyKey[] = "delayMs";
inline constexpr char kDownloadRateKey[] = "inboundBytesPerSec";
inline constexpr char kUploadRateKey[] = "outboundByteRate";
// Restored item keys.
inline constexpr char kItemPathKey[] = "path";
inline constexpr char kItemUrlsKey[] = "urlTrail";
inline constexpr char kItemTypeKey[] = "dataType";
inline constexpr char kItemOffsetKey[] = "offset";
inline constexpr char kItemLengthKey[] = "length";
inline constexpr char kItemModifiedKey[] = "modifiedDate";
inline constexpr char kItemTagKey[] = "etag";
inline constexpr char kItemStartKey[] = "startedAt";

struct ClearDataOptions {
  runtime_base::ParsedUrl origin;
  uint32_t kind_mask = 0xFFFFFFFF;
  uint32_t quota_mask = 0xFFFFFFFF;
};

// The OR of the bits of the names that are kinds (quotas); 0 when none is.
uint32_t ParseStorageKindNames(const std::vector<std::string>& names);
uint32_t ParseQuotaKindNames(const std::vector<std::string>& names);

// False (options untouched) for a value that is no object, or is a function. Otherwise each
// present option replaces its default: an origin that is no string leaves the origin empty, a
// kind or quota list that is not all strings leaves its mask as it was.
bool ReadClearDataOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          ClearDataOptions* options);

// The conditions an options object asks for: offline true alone, else the three numbers (each 0
// when absent or no number).
NetworkConditions ReadConditionsRecord(const ScriptDictionary& options);

struct ItemCreationRecord {
  base::WallTime start_time;  // null when the start was 0, absent or not a number
  std::string etag;
  std::string last_modified;
  int64_t length = 0;
  int64_t offset = 0;
  std::string mime_type;
  std::vector<runtime_base::ParsedUrl> urls;
  base::FilePath path;
};

// Each option when present and convertible; the rest stay at their defaults.
ItemCreationRecord ReadItemCreationRecord(const ScriptDictionary& options);

// The time of a count of seconds since 1970; the null time for 0 and NaN.
base::WallTime WallTimeFromUnixSeconds(double seconds);

}  // namespace app

#endif  // APP_API_PARTITION_PARTITION_STORAGE_OPTIONS_H_
