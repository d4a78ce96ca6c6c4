/*
 * Checks the states text in both directions. Well-formed texts must split into the listed entries,
 * malformed ones must be refused, and appended entries must read back unchanged. Describe turns
 * the parsed views into strings, so whole results compare at once.
 */
#include "base/trials/trial_states_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

// Entries as "name=group" texts, activated ones prefixed with '*'.
std::vector<std::string> Describe(const std::vector<TrialStateEntry>& entries) {
  std::vector<std::string> out;
  for (const TrialStateEntry& entry : entries) {
    out.push_back(std::string(entry.activated ? "*" : "") + entry.trial_name.ToString() + "=" +
                  entry.group_name.ToString());
  }
  return out;
}

TEST(TrialStatesTextTest, SplitsWellFormedTexts) {
  // The marker counts only at the start of an entry, so the star in "a b/c*d/" stays part of the
  // group.
  const struct {
    const char* text;
    std::vector<std::string> entries;
  } kCases[] = {
      {"", {}},
      {"A/1/", {"A=1"}},
      {"A/1", {"A=1"}},
      {"A/", {"A="}},
      {"*A/1/B/2/", {"*A=1", "B=2"}},
      {"*Layout/Wide/Cache/Off", {"*Layout=Wide", "Cache=Off"}},
      {"a b/c*d/", {"a b=c*d"}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.text);
    std::vector<TrialStateEntry> entries;
    ASSERT_TRUE(SplitTrialStatesText(test.text, &entries));
    EXPECT_EQ(Describe(entries), test.entries);
  }
}

TEST(TrialStatesTextTest, RefusesMalformedTexts) {
  // Some faults come after a good entry: in "A/1//B/2/" the second entry starts at position 4, on
  // a slash, so its name is empty.
  for (const char* text : {"A//", "/1/", "*/1/", "A", "*A", "A/1/B", "A/1//B/2/", "*", "/"}) {
    SCOPED_TRACE(text);
    std::vector<TrialStateEntry> entries;
    EXPECT_FALSE(SplitTrialStatesText(text, &entries));
  }
}

TEST(TrialStatesTextTest, EntriesRoundTrip) {
  std::string text;
  AppendTrialStateEntry("A", "1", true, &text);
  AppendTrialStateEntry("B", "2", false, &text);
  EXPECT_EQ(text, "*A/1/B/2/");
  std::vector<TrialStateEntry> entries;
  ASSERT_TRUE(SplitTrialStatesText(text, &entries));
  EXPECT_EQ(Describe(entries), (std::vector<std::string>{"*A=1", "B=2"}));

  std::vector<ActiveTrialGroup> active;
  ActiveGroupsInStatesText(text, &active);
  EXPECT_EQ(active, (std::vector<ActiveTrialGroup>{{"A", "1"}}));
  // The entry "*A/1/" parses before the extra slash fails, so a size still at 1 shows that it was
  // discarded.
  ActiveGroupsInStatesText("*A/1//", &active);  // malformed: nothing added
  EXPECT_EQ(active.size(), 1u);
}

}  // namespace
}  // namespace base
