#include "base/trace/trace_settings.h"

#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gtest/gtest.h"

namespace base {
namespace {

TEST(TraceSettingsTest, OptionWords) {
  TraceSettings settings("a,-b",
                         " keep-newest-in-ring , other,echo-every-event,filter-event-arguments ");
  EXPECT_EQ(settings.record_mode(), EchoToLog);
  EXPECT_EQ(settings.switches(), ArgumentFilterSwitch);
  EXPECT_EQ(settings.CategoryFilterText(), "a,-b");
  EXPECT_TRUE(settings.memory_dump_settings().triggers.empty());

  TraceSettings aux("", "extra-switch-on");
  EXPECT_EQ(aux.record_mode(), FillUntilFull);
  EXPECT_EQ(aux.switches(), AuxiliarySwitch);

  EXPECT_EQ(TraceSettings("x", FillLargeBuffer).record_mode(), FillLargeBuffer);
  EXPECT_EQ(TraceSettings("x", 9).record_mode(), FillUntilFull);
}

TEST(TraceSettingsTest, MemoryDumpSettingsOnlyWithTheMemoryCategoryByName) {
  TraceSettings with(kMemoryDumpCategory, "");
  EXPECT_EQ(with.memory_dump_settings().allowed_levels, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(with.memory_dump_settings().triggers.size(), 2u);
  // "*" does not enable a disabled-by-default category.
  TraceSettings without("*", "");
  EXPECT_TRUE(without.memory_dump_settings().allowed_levels.empty());
  EXPECT_FALSE(without.ToValue()->ContainsKey(kMemoryDumpKey));
}

TEST(TraceSettingsTest, RoundTripThroughDictionaryAndJson) {
  TraceSettings settings("net,kiln-off-by-default-memory-dumps,-io,pause(d;1)",
                         "keep-newest-in-ring,extra-switch-on,filter-event-arguments");
  settings.memory_dump_settings().breakdown_threshold_bytes = 77;
  settings.memory_dump_settings().triggers.push_back({250, 2, 1});
  FilterConfiguration filter("filter_by_event_name_list");
  filter.category_filter.InitializeFromText("net");
  filter.arguments = std::make_unique<ValueDictionary>();
  auto names = std::make_unique<ValueList>();
  names->AddString("Load");
  filter.arguments->StoreForKey("accepted_event_names", std::move(names));
  settings.filter_configurations().push_back(filter);
  settings.filter_configurations().push_back(FilterConfiguration("pseudo_stack_collection"));

  TraceSettings from_dictionary(*settings.ToValue());
  EXPECT_EQ(from_dictionary, settings);
  TraceSettings from_json(StringSpan(settings.ToString()));
  EXPECT_EQ(from_json, settings);
  EXPECT_EQ(from_json.ToString(), settings.ToString());
  ASSERT_NE(ReadJson(settings.ToString()), nullptr);

  std::unordered_set<std::string> read;
  EXPECT_TRUE(
      from_json.filter_configurations()[0].ReadNameSetArgument("accepted_event_names", &read));
  EXPECT_EQ(read, (std::unordered_set<std::string>{"Load"}));
  EXPECT_FALSE(from_json.filter_configurations()[1].ReadNameSetArgument("x", &read));

  // Copies are deep.
  TraceSettings copy = settings;
  copy.filter_configurations()[0].arguments->StoreIntegerForKey("extra", 1);
  EXPECT_FALSE(settings.filter_configurations()[0].arguments->ContainsKey("extra"));
}

TEST(TraceSettingsTest, WhatDoesNotComeBackTheSame) {
  TraceSettings settings(kMemoryDumpCategory, "");
  settings.memory_dump_settings().allowed_levels = {0, 5};
  settings.memory_dump_settings().triggers = {{10, 7, 9}};
  std::unique_ptr<ValueDictionary> value = settings.ToValue();
  EXPECT_FALSE(value->ContainsKey(kHeapOptionsKey));
  const ValueDictionary* memory = nullptr;
  ASSERT_TRUE(value->LookupDictionaryForKey(kMemoryDumpKey, &memory));
  EXPECT_FALSE(memory->ContainsKey(kHeapOptionsKey));  // threshold 1024 is not written
  TraceSettings read(*value);
  EXPECT_EQ(read.memory_dump_settings().allowed_levels, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(read.memory_dump_settings().triggers[0].level, 2);
  EXPECT_EQ(read.memory_dump_settings().triggers[0].trigger_type, 2);
  EXPECT_EQ(read.memory_dump_settings().breakdown_threshold_bytes, 1024u);
}

TEST(TraceSettingsTest, DictionaryEdgeCases) {
  std::unique_ptr<Value> parsed = ReadJson(
      "{\"buffer_mode\":\"no-such-mode\",\"extra_switch_on\":1,"
      "\"categories_included\":[\"kiln-off-by-default-memory-dumps\"],"
      "\"memory_dump_policy\":{\"schedule\":[{\"dump_period_millisec\":30,\"tier\":\"light\"},"
      "{\"least_interval_between_ms\":5,\"kind\":\"requested_explicitly\",\"tier\":\"x\"},3],"
      "\"heap_breakdown_params\":{\"min_breakdown_entry_bytes\":-5}},"
      "\"filter_setups\":[{\"categories_included\":[\"a\"]},{\"filter_kind_name\":\"n\"},7]}");
  ASSERT_NE(parsed, nullptr);
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(parsed->AsDictionary(&dictionary));
  TraceSettings settings(*dictionary);
  EXPECT_EQ(settings.record_mode(), FillUntilFull);
  EXPECT_EQ(settings.switches(), 0);
  const MemoryDumpSettings& memory = settings.memory_dump_settings();
  EXPECT_EQ(memory.allowed_levels, (std::set<int32_t>{0, 1, 2}));
  ASSERT_EQ(memory.triggers.size(), 2u);
  EXPECT_EQ(memory.triggers[0], (MemoryDumpTrigger{30, 1, 0}));
  EXPECT_EQ(memory.triggers[1], (MemoryDumpTrigger{5, 2, 1}));
  EXPECT_EQ(memory.breakdown_threshold_bytes, 1024u);
  // A filter without a name cannot be built and is skipped.
  ASSERT_EQ(settings.filter_configurations().size(), 1u);
  EXPECT_EQ(settings.filter_configurations()[0].name, "n");

  // A memory category without a memory dictionary gets the defaults.
  TraceSettings defaults(
      StringSpan("{\"categories_included\":[\"kiln-off-by-default-memory-dumps\"]}"));
  EXPECT_EQ(defaults.memory_dump_settings().triggers.size(), 2u);
}

TEST(TraceSettingsTest, JsonTextThatIsNotADictionary) {
  TraceSettings empty{StringSpan("")};
  EXPECT_EQ(empty, TraceSettings());
  TraceSettings list{StringSpan("[1,2]")};
  EXPECT_EQ(list, TraceSettings());
  TraceSettings broken{StringSpan("{\"buffer_mode\":")};
  EXPECT_EQ(broken.record_mode(), FillUntilFull);

  TraceSettings cleared("a", "keep-newest-in-ring,extra-switch-on");
  cleared.Clear();
  EXPECT_EQ(cleared, TraceSettings());
}

}  // namespace
}  // namespace base
