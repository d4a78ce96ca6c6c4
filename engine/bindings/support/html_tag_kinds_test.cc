/*
 * Checks the lookup against sample names, including shared kinds, wrong case and null, and then
 * the effect of the switch on later lookups.
 */
#include "engine/bindings/support/html_tag_kinds.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(HtmlTagKindsTest, NamesMapToTheirInterfacesKind) {
  struct Case {
    const char* name;
    int32_t kind;
  };
  const Case kCases[] = {
      {"a", 0},
      {"td", kHtmlTableCellKind},
      {"th", kHtmlTableCellKind},
      {"section", kHtmlElementKind},
      {"h6", 24},
      {"blockquote", 53},
      {"q", 53},
      {"wbr", 77},
      // Case-sensitive: the table holds lower-case names.
      {"TD", kUnknownHtmlTagKind},
      {"Div", kUnknownHtmlTagKind},
      {"", kUnknownHtmlTagKind},
      {"my-element", kUnknownHtmlTagKind},
      // Names of the unknown kind answer as a missing one does.
      {"applet", kUnknownHtmlTagKind},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LookupHtmlTagKind(InternedString(c.name)), c.kind);
  }
  // A default-made string is null, which takes the early return, unlike "" in the cases above.
  EXPECT_EQ(LookupHtmlTagKind(InternedString()), kUnknownHtmlTagKind);
}

TEST(HtmlTagKindsTest, TheMenuItemNameFollowsItsSwitch) {
  InternedString name("menuitem");
  // This expects the switch in its default state, on.
  EXPECT_EQ(LookupHtmlTagKind(name), kHtmlMenuItemKind);
  SetMenuItemElementEnabled(false);
  EXPECT_EQ(LookupHtmlTagKind(name), kUnknownHtmlTagKind);
  EXPECT_EQ(LookupHtmlTagKind(InternedString("menu")), 36);
  // The switch is process-wide, so it is put back for tests that run later in the same process.
  SetMenuItemElementEnabled(true);
  EXPECT_EQ(LookupHtmlTagKind(name), kHtmlMenuItemKind);
}

}  // namespace
}  // namespace engine
