/*
 * Checks the filter's parsing, group decisions, merging and dictionary form. Lists are compared
 * whole, so the order of patterns counts as well as their content. The group cases run from a
 * table with a new filter for each row, and the round trip relies on the filter's equality over
 * its four lists.
 */
#include "base/trace/trace_category_filter.h"

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using List = TraceCategoryFilter::StringList;

TEST(TraceCategoryFilterTest, ParsesTheFourKindsOfPieces) {
  TraceCategoryFilter filter;
  // The four bad delays fail for a leading ';', a trailing ';', no ';' and nothing inside; none
  // may turn up among the included patterns.
  filter.InitializeFromText(
      " -a , b,, kiln-off-by-default-gpu, pause(Load;0.5), pause(;1), pause(x;), pause(x), "
      "pause(), c*");
  EXPECT_EQ(filter.excluded(), (List{"a"}));
  EXPECT_EQ(filter.included(), (List{"b", "c*"}));
  EXPECT_EQ(filter.disabled_by_default(), (List{"kiln-off-by-default-gpu"}));
  EXPECT_EQ(filter.delays(), (List{"Load;0.5"}));
  EXPECT_EQ(filter.ToText(), "b,c*,kiln-off-by-default-gpu,-a,pause(Load;0.5)");
}

TEST(TraceCategoryFilterTest, GroupsAndNames) {
  // Two rows differ just in name order: with "-net", an off-by-default name in first place lets
  // the group record, in second place it does not. The "n?t" row shows that '?' may also match no
  // character.
  struct Case {
    const char* filter;
    const char* group;
    bool enabled;
  } cases[] = {
      {"", "net", true},
      {"", "kiln-off-by-default-gpu", false},
      {"kiln-off-by-default-gpu", "kiln-off-by-default-gpu", true},
      {"kiln-off-by-default-*", "kiln-off-by-default-gpu", true},
      {"net", "io", false},
      {"net", "io,net", true},
      {"n?t", "nt", true},
      {"-net", "net", false},
      {"-net", "net,io", true},
      {"-net,-io", "net,io", false},
      {"-net", "kiln-off-by-default-gpu,net", true},
      {"-net", "net,kiln-off-by-default-gpu", false},
      {"-*", "anything", false},
      {"-a,b", "c", false},
  };
  for (const Case& c : cases) {
    // The rows share one expectation, so this names the filter and group of a failing one.
    SCOPED_TRACE(std::string(c.filter) + " / " + c.group);
    // Made anew for each row because InitializeFromText adds to the lists and would carry patterns
    // over.
    TraceCategoryFilter filter;
    filter.InitializeFromText(c.filter);
    EXPECT_EQ(filter.IsCategoryGroupEnabled(c.group), c.enabled);
  }
}

TEST(TraceCategoryFilterTest, MergeAndDictionaryRoundTrip) {
  TraceCategoryFilter open;
  open.InitializeFromText("-x");
  TraceCategoryFilter narrow;
  narrow.InitializeFromText("net,-y,kiln-off-by-default-gpu,pause(a;1)");

  // Merging changes a copy, as `narrow` is needed unchanged for the second merge and the round
  // trip.
  TraceCategoryFilter merged = narrow;
  merged.Merge(open);
  EXPECT_TRUE(merged.included().empty());
  EXPECT_EQ(merged.excluded(), (List{"y", "x"}));

  TraceCategoryFilter both = narrow;
  TraceCategoryFilter more;
  more.InitializeFromText("io");
  both.Merge(more);
  EXPECT_EQ(both.included(), (List{"net", "io"}));

  ValueDictionary dictionary;
  // The off-by-default name travels under the included key and must return to its own list for the
  // equality to hold.
  narrow.ToDictionary(&dictionary);
  EXPECT_TRUE(dictionary.ContainsKey(kIncludedCategoriesKey));
  TraceCategoryFilter read;
  read.InitializeFromDictionary(dictionary);
  EXPECT_EQ(read, narrow);

  ValueDictionary empty;
  TraceCategoryFilter().ToDictionary(&empty);
  EXPECT_TRUE(empty.empty());
}

TEST(TraceCategoryFilterTest, DictionarySkipsNonStringsAndBadDelays) {
  ValueDictionary dictionary;
  auto included = std::make_unique<ValueList>();
  included->AddString("a");
  included->AddInteger(3);
  included->AddString("kiln-off-by-default-b");
  dictionary.StoreForKey(kIncludedCategoriesKey, std::move(included));
  auto delays = std::make_unique<ValueList>();
  delays->AddString("ok;1");
  delays->AddString(";1");
  delays->AddString("bad;");
  dictionary.StoreForKey(kInjectedDelaysKey, std::move(delays));

  TraceCategoryFilter filter;
  // "old" must vanish, since an included list in the dictionary replaces the patterns read before
  // it.
  filter.InitializeFromText("old");
  filter.InitializeFromDictionary(dictionary);
  EXPECT_EQ(filter.included(), (List{"a"}));
  EXPECT_EQ(filter.disabled_by_default(), (List{"kiln-off-by-default-b"}));
  EXPECT_EQ(filter.delays(), (List{"ok;1"}));
}

}  // namespace
}  // namespace base
