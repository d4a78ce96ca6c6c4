/*
 * Exercises the feature list from both ends: comma-separated lists go in, and effective states,
 * rebuilt texts or shared-segment records come out. Every test starts with no global switchboard
 * and a fresh trial registry, and a trial that should be found is forced before the list naming it
 * is loaded. The tests of list syntax go through the global instance, while the segment tests fill
 * local switchboards and read the records back into another one. Describe flattens a switchboard
 * to strings so that two of them can be compared.
 */
#include "base/trials/feature_switchboard.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/metrics/record_allocator.h"
#include "base/trials/trial_registry.h"

namespace base {
namespace {

constexpr FeatureDefinition kA = {"a", kFeatureDisabledByDefault};
constexpr FeatureDefinition kB = {"b", kFeatureDisabledByDefault};
constexpr FeatureDefinition kC = {"c", kFeatureEnabledByDefault};
constexpr FeatureDefinition kX = {"x", kFeatureEnabledByDefault};
constexpr FeatureDefinition kUnlisted = {"unlisted", kFeatureEnabledByDefault};

class FeatureSwitchboardTest : public testing::Test {
 protected:
  void SetUp() override {
    FeatureSwitchboard::ClearInstanceForTesting();
    // The registry constructor checks that no other registry exists, so TearDown has to destroy
    // this one before the next test. The null entropy source is enough here because forced trials
    // never choose by probability.
    registry_ = std::make_unique<TrialRegistry>(nullptr);
  }
  void TearDown() override {
    // The switchboard goes first, while the registry holding the trials its overrides refer to
    // still exists.
    FeatureSwitchboard::ClearInstanceForTesting();
    registry_.reset();
  }

  // "name:state[<trial]" for every override, in order.
  static std::vector<std::string> Describe(const FeatureSwitchboard& list) {
    std::vector<std::string> out;
    for (const auto& [name, setting] : list.overrides()) {
      // States print as numbers: 2 is enabled, 1 disabled and 0 keeps the default, so an override
      // of x with the default state and trial T reads "x:0<T".
      out.push_back(name + ":" + std::to_string(setting.state) +
                    (setting.has_trial ? "<" + setting.trial->name() : ""));
    }
    return out;
  }

  std::unique_ptr<TrialRegistry> registry_;
};

TEST_F(FeatureSwitchboardTest, WithoutAListFeaturesKeepTheirDefaults) {
  EXPECT_FALSE(FeatureSwitchboard::IsEnabled(kA));
  EXPECT_TRUE(FeatureSwitchboard::IsEnabled(kC));
  EXPECT_EQ(FeatureSwitchboard::TrialOfFeature(kA), nullptr);
}

TEST_F(FeatureSwitchboardTest, ListsEnableDisableAndTieToTrials) {
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("T", "G");
  // The stray spaces and empty items must not matter: b is disabled by default, so finding it
  // enabled below shows that " b<T" was understood.
  EXPECT_TRUE(FeatureSwitchboard::LoadFromSwitchLists(" a , b<T,,", "c,a"));
  EXPECT_FALSE(FeatureSwitchboard::IsEnabled(kA));  // in both lists: disabled wins
  EXPECT_TRUE(FeatureSwitchboard::IsEnabled(kB));
  EXPECT_FALSE(FeatureSwitchboard::IsEnabled(kC));
  EXPECT_TRUE(FeatureSwitchboard::IsEnabled(kUnlisted));
  EXPECT_EQ(FeatureSwitchboard::TrialOfFeature(kB), trial.get());
  EXPECT_TRUE(trial->activated());  // asking about b activated its trial
  EXPECT_TRUE(FeatureSwitchboard::Instance()->initialized());
  EXPECT_TRUE(FeatureSwitchboard::Instance()->initialized_from_command_line());

  // A list from the command line stays.
  EXPECT_FALSE(FeatureSwitchboard::LoadFromSwitchLists("c", ""));
  // c is enabled by default, so still finding it disabled shows that the refused second list
  // changed nothing.
  EXPECT_FALSE(FeatureSwitchboard::IsEnabled(kC));
}

TEST_F(FeatureSwitchboardTest, DefaultMarkerKeepsTheDefaultButActivatesTheTrial) {
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("T", "G");
  FeatureSwitchboard::LoadFromSwitchLists("*x<T,*a<Missing", "");
  // Loading the list only ties x to T; the query for x on the next line is what activates the
  // trial.
  EXPECT_FALSE(trial->activated());
  EXPECT_TRUE(FeatureSwitchboard::IsEnabled(kX));
  EXPECT_TRUE(trial->activated());
  EXPECT_FALSE(FeatureSwitchboard::IsEnabled(kA));
  // No trial called Missing was forced, so the override of a ends up with no trial and a keeps its
  // disabled default.
  EXPECT_EQ(FeatureSwitchboard::TrialOfFeature(kA), nullptr);
}

TEST_F(FeatureSwitchboardTest, TextsRebuildTheSameList) {
  TrialRegistry::ForceTrial("T", "G");
  FeatureSwitchboard::LoadFromSwitchLists("b<T,*x<T,a", "c,d");
  std::string enable;
  std::string disable;
  FeatureSwitchboard::Instance()->ListSettingsAsText(&enable, &disable);
  // Names come out sorted, not in the order given, and an override that keeps the default goes
  // into the enable text with its star.
  EXPECT_EQ(enable, "a,b<T,*x<T");
  EXPECT_EQ(disable, "c,d");
  // Describe returns strings of its own, so this copy outlives the instance cleared on the next
  // line.
  std::vector<std::string> before = Describe(*FeatureSwitchboard::Instance());
  FeatureSwitchboard::ClearInstanceForTesting();
  FeatureSwitchboard::LoadFromSwitchLists(enable, disable);
  EXPECT_EQ(Describe(*FeatureSwitchboard::Instance()), before);
}

// A writable segment in ordinary memory.
struct Segment {
  // Allocating 512 zeroed uint64_t values gives the allocator 4096 bytes that are aligned to 8.
  Segment() : memory(new uint64_t[kSize / 8]()) {}
  static constexpr uint64_t kSize = 4096;
  std::unique_ptr<uint64_t[]> memory;
  // Members are initialized in declaration order, so memory must stay above allocator, whose
  // initializer reads it.
  RecordAllocator allocator{memory.get(), RecordAllocator::kSharedMemory, kSize, 1, "features",
                            false};
};

TEST_F(FeatureSwitchboardTest, RecordsRoundTripThroughASegment) {
  TrialRegistry::ForceTrial("T", "G");
  FeatureSwitchboard list;
  list.RegisterFeatureOverrides("c", kFeatureDisable);
  // The star overrides the state passed in: x is stored with state 0, not 2.
  list.RegisterFeatureOverrides("ab,*x<T", kFeatureEnable);
  Segment segment;
  list.StoreInSegment(&segment.allocator);

  // The first record ("ab", enabled): state, message size, then the message.
  RecordAllocator::Iterator it(&segment.allocator);
  // Records follow name order, so "ab" comes first although c was registered before it.
  RecordAllocator::Reference first = it.NextOfType(kFeatureOverrideRecordType);
  // The message takes 12 bytes: a 4-byte header holding the payload size 8, then the length 2 and
  // the name padded from 2 to 4 bytes. With the two words before it, that makes 20.
  const uint8_t kExpected[20] = {2, 0, 0, 0, 12, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0};
  auto* payload = static_cast<const uint8_t*>(
      segment.allocator.PayloadOf(first, kFeatureOverrideRecordType, sizeof(kExpected)));
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(memcmp(payload, kExpected, sizeof(kExpected)), 0);

  FeatureSwitchboard copy;
  copy.LoadFromSegment(segment.allocator);
  EXPECT_EQ(Describe(copy), Describe(list));
  EXPECT_EQ(Describe(copy), (std::vector<std::string>{"ab:2", "c:1", "x:0<T"}));
}

TEST_F(FeatureSwitchboardTest, MalformedRecordsAreSkipped) {
  Segment segment;
  FeatureSwitchboard one;
  one.AddSetting("first", kFeatureEnable, nullptr);
  one.StoreInSegment(&segment.allocator);

  // Records that fail one check each.
  auto add_broken = [&](uint32_t message_size, uint32_t payload_word, int32_t name_length) {
    // Of the 24 bytes, 8 hold the state and message size, which leaves 16 for the message. A
    // message size of 12 with payload size 8 and name length 4 would be well formed.
    RecordAllocator::Reference ref = segment.allocator.Allocate(24, kFeatureOverrideRecordType);
    auto* bytes =
        static_cast<uint8_t*>(segment.allocator.PayloadOf(ref, kFeatureOverrideRecordType, 24));
    uint32_t state = kFeatureEnable;
    memcpy(bytes, &state, 4);
    memcpy(bytes + 4, &message_size, 4);
    memcpy(bytes + 8, &payload_word, 4);
    memcpy(bytes + 12, &name_length, 4);
    memcpy(bytes + 16, "bad!", 4);
    segment.allocator.Enqueue(ref);
  };
  add_broken(14, 8, 4);    // header size 6: not a multiple of 4
  add_broken(16, 16, 4);   // header size 0
  add_broken(8, 4, -1);    // negative name length
  add_broken(16, 12, 12);  // name longer than the payload
  // Here the header size would be 192, a multiple of 4, so the cursor's own size checks would
  // pass; the comparison with the record's size has to reject it.
  add_broken(200, 8, 4);   // message larger than the record

  // A good record behind the broken ones shows that the reader goes on past them instead of
  // stopping.
  FeatureSwitchboard two;
  two.AddSetting("last", kFeatureDisable, nullptr);
  two.StoreInSegment(&segment.allocator);

  FeatureSwitchboard read;
  read.LoadFromSegment(segment.allocator);
  EXPECT_EQ(Describe(read), (std::vector<std::string>{"first:2", "last:1"}));
}

TEST_F(FeatureSwitchboardTest, AFullSegmentStopsTheWrite) {
  Segment segment;
  FeatureSwitchboard list;
  std::string names;
  // Each name has 16 to 18 characters, so its record needs 32 or 36 bytes of payload. All 200 need
  // 7160, well over the segment's 4096.
  for (int i = 0; i < 200; ++i) names += "feature_number_" + std::to_string(i) + ",";
  list.RegisterFeatureOverrides(names, kFeatureEnable);
  list.StoreInSegment(&segment.allocator);
  EXPECT_TRUE(segment.allocator.IsFull());
  FeatureSwitchboard read;
  read.LoadFromSegment(segment.allocator);
  // The records written before the segment filled up must stay readable.
  EXPECT_GT(read.overrides().size(), 10u);
  EXPECT_LT(read.overrides().size(), 200u);
}

}  // namespace
}  // namespace base
