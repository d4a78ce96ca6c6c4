#include "base/trace/trace_settings.h"

#include <string_view>

#include "base/text/split_text.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

// The two triggers of the default memory-dump settings: light dumps every second and detailed
// dumps every five seconds.
constexpr MemoryDumpTrigger kDefaultTriggers[] = {
    {1000, 1, 0},
    {5000, 2, 0},
};

int32_t RecordModeFromName(StringSpan name) {
  for (int32_t mode = 0; mode < 4; ++mode) {
    if (name == StringSpan(kRecordModeNames[mode])) return mode;
  }
  return -1;
}

}  // namespace

int32_t DumpLevelFromName(StringSpan name) {
  for (int32_t level = 0; level < 3; ++level) {
    if (name == StringSpan(kDumpLevelNames[level])) return level;
  }
  return 2;
}

const char* DumpLevelName(int32_t level) {
  return level >= 0 && level < 3 ? kDumpLevelNames[level] : "";
}

int32_t TriggerTypeFromName(StringSpan name) {
  for (int32_t type = 0; type < 2; ++type) {
    if (name == StringSpan(kTriggerTypeNames[type])) return type;
  }
  return 2;
}

const char* TriggerTypeName(int32_t type) {
  return type >= 0 && type < 3 ? kTriggerTypeNames[type] : "";
}

void MemoryDumpSettings::Clear() {
  allowed_levels.clear();
  triggers.clear();
  breakdown_threshold_bytes = kDefaultBreakdownThreshold;
}

FilterConfiguration::FilterConfiguration(std::string filter_name) : name(std::move(filter_name)) {}

FilterConfiguration::FilterConfiguration(const FilterConfiguration& other)
    : name(other.name),
      category_filter(other.category_filter),
      arguments(other.arguments != nullptr ? other.arguments->Clone() : nullptr) {}

FilterConfiguration& FilterConfiguration::operator=(const FilterConfiguration& other) {
  if (this == &other) return *this;
  name = other.name;
  category_filter = other.category_filter;
  arguments = other.arguments != nullptr ? other.arguments->Clone() : nullptr;
  return *this;
}

FilterConfiguration::~FilterConfiguration() = default;

bool operator==(const FilterConfiguration& a, const FilterConfiguration& b) {
  if (a.name != b.name || !(a.category_filter == b.category_filter)) return false;
  if ((a.arguments == nullptr) != (b.arguments == nullptr)) return false;
  return a.arguments == nullptr || Value::SameAs(*a.arguments, *b.arguments);
}

void FilterConfiguration::ToValue(ValueDictionary* dictionary) const {
  dictionary->StoreStringForKey(kFilterNameKey, name);
  category_filter.ToDictionary(dictionary);
  if (arguments != nullptr) dictionary->StoreForKey(kFilterArgumentsKey, arguments->Clone());
}

bool FilterConfiguration::ReadNameSetArgument(StringSpan key,
                                              std::unordered_set<std::string>* names) const {
  const ValueList* list = nullptr;
  if (arguments == nullptr || !arguments->LookupListForKey(key, &list)) return false;
  for (const Value& item : *list) {
    std::string text;
    if (item.AsString(&text)) names->insert(std::move(text));
  }
  return true;
}

TraceSettings::TraceSettings() = default;

TraceSettings::TraceSettings(StringSpan category_filter_text, StringSpan option_text) {
  InitializeFromTexts(category_filter_text, option_text);
}

TraceSettings::TraceSettings(StringSpan category_filter_text, int32_t record_mode) {
  const char* option = record_mode >= 0 && record_mode < 4 ? kRecordModeNames[record_mode] : "";
  InitializeFromTexts(category_filter_text, option);
}

TraceSettings::TraceSettings(const ValueDictionary& dictionary) {
  InitializeFromDictionary(dictionary);
}

TraceSettings::TraceSettings(StringSpan json_text) {
  if (json_text.empty()) return;
  std::unique_ptr<ValueDictionary> dictionary = ValueDictionary::TakeFromOwned(ReadJson(json_text));
  if (dictionary != nullptr) InitializeFromDictionary(*dictionary);
}

TraceSettings::TraceSettings(const TraceSettings&) = default;
TraceSettings& TraceSettings::operator=(const TraceSettings&) = default;
TraceSettings::~TraceSettings() = default;

void TraceSettings::Clear() {
  record_mode_ = FillUntilFull;
  switches_ = 0;
  category_filter_.Clear();
  memory_dump_settings_.Clear();
  filter_configurations_.clear();
}

bool TraceSettings::MemoryCategoryEnabled() const {
  return category_filter_.IsCategoryEnabled(kMemoryDumpCategory);
}

void TraceSettings::ApplyDefaultMemoryDumpSettings() {
  memory_dump_settings_.Clear();
  for (const MemoryDumpTrigger& trigger : kDefaultTriggers) {
    memory_dump_settings_.triggers.push_back(trigger);
  }
  memory_dump_settings_.allowed_levels = {0, 1, 2};
}

void TraceSettings::InitializeFromTexts(StringSpan category_filter_text, StringSpan option_text) {
  if (!category_filter_text.empty()) category_filter_.InitializeFromText(category_filter_text);
  record_mode_ = FillUntilFull;
  switches_ = 0;
  if (!option_text.empty()) {
    for (const StringSpan& word : SplitStringByCharAsSpans(
             option_text, ',', PieceTrimming::kTrimWhitespace, EmptyPieces::kKeep)) {
      const int32_t mode = RecordModeFromName(word);
      if (mode >= 0) {
        record_mode_ = mode;
      } else if (word == StringSpan(kAuxiliarySwitchWord)) {
        switches_ |= AuxiliarySwitch;
      } else if (word == StringSpan(kArgumentFilterWord)) {
        switches_ |= ArgumentFilterSwitch;
      }
    }
  }
  if (MemoryCategoryEnabled()) ApplyDefaultMemoryDumpSettings();
}

void TraceSettings::InitializeFromDictionary(const ValueDictionary& dictionary) {
  record_mode_ = FillUntilFull;
  std::string mode_name;
  if (dictionary.LookupStringForKey(kRecordModeKey, &mode_name)) {
    const int32_t mode = RecordModeFromName(mode_name);
    if (mode >= 0) record_mode_ = mode;
  }
  switches_ = 0;
  bool flag = false;
  if (dictionary.LookupBooleanForKey(kAuxiliarySwitchKey, &flag) && flag) {
    switches_ |= AuxiliarySwitch;
  }
  flag = false;
  if (dictionary.LookupBooleanForKey(kArgumentFilterKey, &flag) && flag) {
    switches_ |= ArgumentFilterSwitch;
  }
  category_filter_.InitializeFromDictionary(dictionary);

  const ValueList* filters = nullptr;
  if (dictionary.LookupListForKey(kEventFiltersKey, &filters)) {
    filter_configurations_.clear();
    for (const Value& element : *filters) {
      const ValueDictionary* filter = nullptr;
      std::string name;
      // A filter needs a name to be built; one without is skipped.
      if (!element.AsDictionary(&filter) || !filter->LookupStringForKey(kFilterNameKey, &name)) {
        continue;
      }
      FilterConfiguration configuration(std::move(name));
      configuration.category_filter.InitializeFromDictionary(*filter);
      const ValueDictionary* arguments = nullptr;
      if (filter->LookupDictionaryForKey(kFilterArgumentsKey, &arguments)) {
        configuration.arguments = arguments->Clone();
      }
      filter_configurations_.push_back(std::move(configuration));
    }
  }

  if (MemoryCategoryEnabled()) {
    const ValueDictionary* memory = nullptr;
    if (dictionary.LookupDictionaryForKey(kMemoryDumpKey, &memory)) {
      ReadMemoryDumpSettings(*memory);
    } else {
      ApplyDefaultMemoryDumpSettings();
    }
  }
}

void TraceSettings::ReadMemoryDumpSettings(const ValueDictionary& dictionary) {
  MemoryDumpSettings& settings = memory_dump_settings_;
  settings.allowed_levels.clear();
  const ValueList* levels = nullptr;
  if (dictionary.LookupListForKey(kAllowedLevelsKey, &levels)) {
    for (const Value& item : *levels) {
      std::string name;
      item.AsString(&name);
      settings.allowed_levels.insert(DumpLevelFromName(name));
    }
  } else {
    settings.allowed_levels = {0, 1, 2};
  }

  settings.triggers.clear();
  const ValueList* triggers = nullptr;
  if (dictionary.LookupListForKey(kTriggersKey, &triggers)) {
    for (const Value& element : *triggers) {
      const ValueDictionary* trigger = nullptr;
      if (!element.AsDictionary(&trigger)) continue;
      MemoryDumpTrigger read;
      int32_t milliseconds = 0;
      std::string text;
      if (trigger->LookupIntegerForKey(kMinimumTimeKey, &milliseconds)) {
        trigger->LookupStringForKey(kTriggerTypeKey, &text);
        read.trigger_type = TriggerTypeFromName(text);
      } else {
        milliseconds = 0;
        trigger->LookupIntegerForKey(kOldPeriodKey, &milliseconds);
        read.trigger_type = 0;
      }
      read.min_time_between_dumps_ms = static_cast<uint32_t>(milliseconds);
      text.clear();
      trigger->LookupStringForKey(kTriggerLevelKey, &text);
      read.level = DumpLevelFromName(text);
      settings.triggers.push_back(read);
    }
  }

  const ValueDictionary* heap = nullptr;
  if (dictionary.LookupDictionaryForKey(kHeapOptionsKey, &heap)) {
    int32_t threshold = -1;
    settings.breakdown_threshold_bytes =
        heap->LookupIntegerForKey(kBreakdownThresholdKey, &threshold) && threshold >= 0
            ? static_cast<uint32_t>(threshold)
            : MemoryDumpSettings::kDefaultBreakdownThreshold;
  }
}

std::unique_ptr<ValueDictionary> TraceSettings::ToValue() const {
  auto dictionary = std::make_unique<ValueDictionary>();
  if (record_mode_ >= 0 && record_mode_ < 4) {
    dictionary->StoreStringForKey(kRecordModeKey, kRecordModeNames[record_mode_]);
  }
  dictionary->StoreBooleanForKey(kAuxiliarySwitchKey, (switches_ & AuxiliarySwitch) != 0);
  dictionary->StoreBooleanForKey(kArgumentFilterKey, (switches_ & ArgumentFilterSwitch) != 0);
  category_filter_.ToDictionary(dictionary.get());

  if (!filter_configurations_.empty()) {
    auto filters = std::make_unique<ValueList>();
    for (const FilterConfiguration& configuration : filter_configurations_) {
      auto filter = std::make_unique<ValueDictionary>();
      configuration.ToValue(filter.get());
      filters->AddLast(std::move(filter));
    }
    dictionary->StoreForKey(kEventFiltersKey, std::move(filters));
  }

  if (MemoryCategoryEnabled()) {
    auto memory = std::make_unique<ValueDictionary>();
    auto levels = std::make_unique<ValueList>();
    for (int32_t level : memory_dump_settings_.allowed_levels) {
      levels->AddString(DumpLevelName(level));
    }
    memory->StoreForKey(kAllowedLevelsKey, std::move(levels));
    auto triggers = std::make_unique<ValueList>();
    for (const MemoryDumpTrigger& trigger : memory_dump_settings_.triggers) {
      auto entry = std::make_unique<ValueDictionary>();
      entry->StoreStringForKey(kTriggerTypeKey, TriggerTypeName(trigger.trigger_type));
      entry->StoreIntegerForKey(kMinimumTimeKey,
                                static_cast<int32_t>(trigger.min_time_between_dumps_ms));
      entry->StoreStringForKey(kTriggerLevelKey, DumpLevelName(trigger.level));
      triggers->AddLast(std::move(entry));
    }
    memory->StoreForKey(kTriggersKey, std::move(triggers));
    if (memory_dump_settings_.breakdown_threshold_bytes !=
        MemoryDumpSettings::kDefaultBreakdownThreshold) {
      auto heap = std::make_unique<ValueDictionary>();
      heap->StoreIntegerForKey(
          kBreakdownThresholdKey,
          static_cast<int32_t>(memory_dump_settings_.breakdown_threshold_bytes));
      memory->StoreForKey(kHeapOptionsKey, std::move(heap));
    }
    dictionary->StoreForKey(kMemoryDumpKey, std::move(memory));
  }
  return dictionary;
}

std::string TraceSettings::ToString() const {
  std::string json;
  JsonWriter::WriteWithFlags(*ToValue(), 0, &json);
  return json;
}

std::string TraceSettings::CategoryFilterText() const { return category_filter_.ToText(); }

}  // namespace base
