// TraceSettings: what the trace recorder records when recording is switched on: the record mode,
// two switches, the category filter, the event-filter configurations and the memory-dump
// settings.
//
//   base::TraceSettings settings("net,-net.cache", "keep-newest-in-ring,filter-event-arguments");
//   base::TraceSettings copy(settings.ToString());           // from JSON text
//   std::unique_ptr<base::ValueDictionary> dictionary = settings.ToValue();
//
// Settings are read from a pair of texts (filter text and option words), from a record mode, from
// a `Value` dictionary or from JSON text, and written back as a dictionary or JSON text. Every key
// and option word is a fixed text below. A plain value: copies are deep. No locking.

#ifndef BASE_TRACE_TRACE_SETTINGS_H_
#define BASE_TRACE_TRACE_SETTINGS_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/text/string_span.h"
#include "base/trace/trace_category_filter.h"
#include "base/values/value_dictionary.h"

namespace base {

enum TraceRecordMode : int32_t {
  FillUntilFull = 0,
  RingBuffer = 1,
  FillLargeBuffer = 2,
  EchoToLog = 3,
};

// Switch bits.
inline constexpr uint8_t AuxiliarySwitch = 1;
inline constexpr uint8_t ArgumentFilterSwitch = 2;

// The category whose enabling (by name) brings memory-dump settings.
inline constexpr char kMemoryDumpCategory[] = "kiln-off-by-default-memory-dumps";

// Fixed texts of the dictionary form and the option words.
inline constexpr char kRecordModeKey[] = "buffer_mode";
inline constexpr char kRecordModeNames[4][27] = {"fill-to-the-limit", "keep-newest-in-ring",
                                                 "fill-large-buffer-to-limit", "echo-every-event"};
inline constexpr char kAuxiliarySwitchKey[] = "extra_switch_on";
inline constexpr char kAuxiliarySwitchWord[] = "extra-switch-on";
inline constexpr char kArgumentFilterKey[] = "filter_event_arguments";
inline constexpr char kArgumentFilterWord[] = "filter-event-arguments";
inline constexpr char kEventFiltersKey[] = "filter_setups";
inline constexpr char kFilterNameKey[] = "filter_kind_name";
inline constexpr char kFilterArgumentsKey[] = "filter_data";
inline constexpr char kMemoryDumpKey[] = "memory_dump_policy";
inline constexpr char kAllowedLevelsKey[] = "dump_levels_usable";
inline constexpr char kTriggersKey[] = "schedule";
inline constexpr char kTriggerTypeKey[] = "kind";
inline constexpr char kMinimumTimeKey[] = "least_interval_between_ms";
inline constexpr char kOldPeriodKey[] = "dump_period_millisec";
inline constexpr char kTriggerLevelKey[] = "tier";
inline constexpr char kHeapOptionsKey[] = "heap_breakdown_params";
inline constexpr char kBreakdownThresholdKey[] = "min_breakdown_entry_bytes";

// Memory-dump levels and trigger types with their names.
inline constexpr char kDumpLevelNames[3][11] = {"background", "light", "detailed"};
inline constexpr char kTriggerTypeNames[3][21] = {"periodic_schedule", "requested_explicitly",
                                                  "memory_peak"};
// Text to level: an unknown text is level 2; level to text: unknown levels give "".
int32_t DumpLevelFromName(StringSpan name);
const char* DumpLevelName(int32_t level);
int32_t TriggerTypeFromName(StringSpan name);
const char* TriggerTypeName(int32_t type);

struct MemoryDumpTrigger {
  uint32_t min_time_between_dumps_ms = 0;
  int32_t level = 0;
  int32_t trigger_type = 0;

  friend bool operator==(const MemoryDumpTrigger&, const MemoryDumpTrigger&) = default;
};

struct MemoryDumpSettings {
  static constexpr uint32_t kDefaultBreakdownThreshold = 1024;

  std::set<int32_t> allowed_levels;
  std::vector<MemoryDumpTrigger> triggers;
  uint32_t breakdown_threshold_bytes = kDefaultBreakdownThreshold;

  // Levels and triggers emptied, threshold 1024.
  void Clear();

  friend bool operator==(const MemoryDumpSettings&, const MemoryDumpSettings&) = default;
};

// One event filter to build: its kind name, the categories it watches and its arguments.
struct FilterConfiguration {
  FilterConfiguration() = default;
  explicit FilterConfiguration(std::string filter_name);
  FilterConfiguration(const FilterConfiguration& other);
  FilterConfiguration& operator=(const FilterConfiguration& other);
  FilterConfiguration(FilterConfiguration&&) noexcept = default;
  FilterConfiguration& operator=(FilterConfiguration&&) noexcept = default;
  ~FilterConfiguration();

  // Writes the name, the category filter and a copy of the arguments into `dictionary`.
  void ToValue(ValueDictionary* dictionary) const;

  // Inserts every string of the list held under `key` of the arguments; false when there are no
  // arguments or the key holds no list.
  bool ReadNameSetArgument(StringSpan key, std::unordered_set<std::string>* names) const;

  friend bool operator==(const FilterConfiguration& a, const FilterConfiguration& b);

  std::string name;
  TraceCategoryFilter category_filter;
  std::unique_ptr<ValueDictionary> arguments;
};

class TraceSettings {
 public:
  TraceSettings();
  TraceSettings(StringSpan category_filter_text, StringSpan option_text);
  TraceSettings(StringSpan category_filter_text, int32_t record_mode);
  explicit TraceSettings(const ValueDictionary& dictionary);
  // JSON text: empty gives the defaults; text that is not a dictionary gives mode 0, switches off.
  explicit TraceSettings(StringSpan json_text);
  TraceSettings(const TraceSettings&);
  TraceSettings& operator=(const TraceSettings&);
  ~TraceSettings();

  // Back to the defaults.
  void Clear();

  std::unique_ptr<ValueDictionary> ToValue() const;
  // The dictionary form as compact JSON.
  std::string ToString() const;
  // The category filter as a filter text.
  std::string CategoryFilterText() const;

  int32_t record_mode() const { return record_mode_; }
  void set_record_mode(int32_t mode) { record_mode_ = mode; }
  uint8_t switches() const { return switches_; }
  void set_switches(uint8_t switches) { switches_ = switches; }
  bool argument_filter_on() const { return (switches_ & ArgumentFilterSwitch) != 0; }

  TraceCategoryFilter& category_filter() { return category_filter_; }
  const TraceCategoryFilter& category_filter() const { return category_filter_; }
  MemoryDumpSettings& memory_dump_settings() { return memory_dump_settings_; }
  const MemoryDumpSettings& memory_dump_settings() const { return memory_dump_settings_; }
  std::vector<FilterConfiguration>& filter_configurations() { return filter_configurations_; }
  const std::vector<FilterConfiguration>& filter_configurations() const {
    return filter_configurations_;
  }

  friend bool operator==(const TraceSettings&, const TraceSettings&) = default;

 private:
  void InitializeFromTexts(StringSpan category_filter_text, StringSpan option_text);
  void InitializeFromDictionary(const ValueDictionary& dictionary);
  void ReadMemoryDumpSettings(const ValueDictionary& dictionary);
  void ApplyDefaultMemoryDumpSettings();
  bool MemoryCategoryEnabled() const;

  int32_t record_mode_ = FillUntilFull;
  uint8_t switches_ = 0;
  TraceCategoryFilter category_filter_;
  MemoryDumpSettings memory_dump_settings_;
  std::vector<FilterConfiguration> filter_configurations_;
};

}  // namespace base

#endif  // BASE_TRACE_TRACE_SETTINGS_H_
