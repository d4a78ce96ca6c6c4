/*
 * Checks which animation-name declaration wins when several property sets are matched. Each case's
 * strings are parsed into one set apiece and appended in order, so a later string stands later in
 * the cascade; the winner is then read back as text. Looking up and counting keyframes is not
 * exercised here.
 */
#include "engine/css/resolver/keyframes_use_counting.h"

#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The first name of the winning animation-name value, "" when none wins and "none" for the
// keyword.
std::string WinningFirstName(const std::vector<std::string>& sets) {
  MatchedDeclarationList list;
  for (const std::string& text : sets) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
  }
  const StyleValue* value = WinningAnimationNameValue(list);
  // An empty result covers both no winner and a winner that is no list, so the "color: red" case
  // cannot tell them apart.
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return "";
  const StyleValue* first = To<StyleValueList>(*value).item(0);
  if (first == nullptr) return "";
  // Any first item that is not a custom name reads as "none", whichever keyword it is.
  if (!first->IsA(StyleValueClass::kCustomIdent)) return "none";
  return StyleTextUtf8(To<CustomIdentStyleValue>(*first).text().string());
}

TEST(KeyframesUseCountingTest, TheLastImportantAnimationNameWinsElseTheLastNormalOne) {
  struct Case {
    std::vector<std::string> sets;
    std::string winner;
  };
  const Case cases[] = {
      {{"color: red"}, ""},
      {{"animation-name: a", "animation-name: b"}, "b"},
      {{"animation-name: a !important", "animation-name: b"}, "a"},
      {{"animation-name: a !important", "animation-name: b !important"}, "b"},
      {{"animation-name: a", "animation-name: none"}, "none"},
      // The shorthand gives its longhand.
      {{"animation-name: a", "animation: c 1s"}, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    EXPECT_EQ(WinningFirstName(c.sets), c.winner);
  }
}

}  // namespace
}  // namespace engine
