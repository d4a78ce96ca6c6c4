/*
 * Tests the reads and edits by name on sets parsed from short declaration texts. The first test
 * runs a table of names through the value, priority and shorthand reads and then reads entries by
 * index. The second tries priority texts and then makes a chain of edits to one set, in which each
 * step relies on what the earlier ones left, so their order matters.
 */
#include "engine/css/cssom/declaration_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/property_set.h"

namespace engine {
namespace {

MutablePropertySet* Set(const char* text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  (void)set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

// Gives null a visible form, so that the expectations can tell it from the empty text.
std::string Show(const RefString& text) {
  return text.IsNull() ? "(null)" : EscapeForDumpText(text);
}

TEST(DeclarationOperationsTest, ReadsByNameCoverCustomPropertiesAndShorthands) {
  MutablePropertySet* set = Set("margin: 1px; color: red !important; --x: 2px !important");
  // Under `value` and `priority`, "(null)" marks a name of no property; under `shorthand` it also
  // stands for a property that was not set through one.
  struct Case {
    const char* name;
    const char* value;
    const char* priority;
    const char* shorthand;
  } cases[] = {
      {"margin-top", "1px", "", "margin"},
      {"MARGIN", "1px", "", "(null)"},  // a shorthand reads as what its longhands fold into
      {"color", "red", "important", "(null)"},
      {"--x", "2px", "important", "(null)"},
      {"--X", "", "", "(null)"},  // custom names keep their case
      {"width", "", "", "(null)"},
      {"no-such-property", "(null)", "(null)", "(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(DeclarationPropertyValue(set, StyleText(c.name))), c.value);
    EXPECT_EQ(Show(DeclarationPropertyPriority(set, StyleText(c.name))), c.priority);
    EXPECT_EQ(Show(DeclarationPropertyShorthand(set, StyleText(c.name))), c.shorthand);
  }
  // The margin is stored as four longhands, which with color and --x makes six entries. So --x is
  // at index 5, and 6 is the first index past the end.
  ASSERT_EQ(set->size(), 6u);
  EXPECT_EQ(Show(DeclarationItem(set, 0)), "margin-top");
  EXPECT_EQ(Show(DeclarationItem(set, 5)), "--x");
  EXPECT_EQ(Show(DeclarationItem(set, 6)), "");
  EXPECT_EQ(Show(DeclarationItem(nullptr, 0)), "");
}

TEST(DeclarationOperationsTest, EditsByNameReportWhetherTheSetChanged) {
  MutablePropertySet* set = Set("margin: 1px");
  // Starts as true so that the first row, the empty text, shows that the flag is cleared.
  bool important = true;
  struct Priority {
    const char* text;
    bool accepted;
    bool important;
  } priorities[] = {
      {"", true, false},
      {"important", true, true},
      {"ImPoRtAnT", true, true},
      {"!important", false, false},
      {"important ", false, false},
      {"urgent", false, false},
  };
  for (const Priority& p : priorities) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(ParseDeclarationPriority(StyleText(p.text), &important), p.accepted);
    // Checked for refused texts too: "!important" follows a row that left the flag true, so it
    // shows that a refusal resets it.
    EXPECT_EQ(important, p.important);
  }
  EXPECT_TRUE(DeclarationSetProperty(set, StyleText("--gap"), StyleText("3px"), false, nullptr));
  // This and the next two calls change nothing, each for its own reason: the same value again, a
  // value that does not fit the property, and a name of no property.
  EXPECT_FALSE(DeclarationSetProperty(set, StyleText("--gap"), StyleText("3px"), false, nullptr));
  EXPECT_FALSE(DeclarationSetProperty(set, StyleText("width"), StyleText("red"), false, nullptr));
  EXPECT_FALSE(DeclarationSetProperty(set, StyleText("nope"), StyleText("1px"), false, nullptr));
  // The empty value removes.
  EXPECT_TRUE(DeclarationSetProperty(set, StyleText("--gap"), StyleText(""), false, nullptr));
  EXPECT_FALSE(DeclarationSetProperty(set, StyleText("--gap"), StyleText(""), false, nullptr));
  // Removing a shorthand removes its longhands and answers the text they folded into.
  RefString removed;
  EXPECT_TRUE(DeclarationRemoveProperty(set, StyleText("margin"), &removed));
  EXPECT_EQ(Show(removed), "1px");
  // Empty only because --gap was removed above and all four margin longhands went with the
  // shorthand.
  EXPECT_EQ(set->size(), 0u);
  EXPECT_FALSE(DeclarationRemoveProperty(set, StyleText("margin"), &removed));
  // The failed removal still writes `removed`, replacing the "1px" from before.
  EXPECT_EQ(Show(removed), "");
}

}  // namespace
}  // namespace engine
