// The two smart-replace sets: the edges of their ranges, what only one variant holds, and that a
// set is built once.

#include "engine/editing/edits/smart_replace_character_sets.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Each row checks one character against both sets, so a character added to the wrong variant fails
// as well as a missing one. The opening bracket is in both: listed for the previous set,
// punctuation for the next. The dollar sign is a currency symbol, not punctuation, so only the
// previous set holds it.
TEST(SmartReplaceCharacterSetsTest, MembersAndEdges) {
  struct Case {
    UChar32 c;
    bool in_previous;
    bool in_next;
  } cases[] = {
      {0xAC00, true, true},    {0xD7AF, true, true}, {0xD7B0, false, false}, {0x2A6D7, true, true},
      {0x2A6D8, false, false}, {0x1100, true, true}, {0x10FF, false, false}, {0x2FA1E, true, true},
      {0x2FA1F, false, false}, {' ', true, true},    {0x00A0, true, true},   {'\n', true, true},
      {'(', true, true},       {'$', true, false},   {')', false, true},     {'.', false, true},
      {0x00BF, false, true},   {'a', false, false},  {'`', true, false},     {'7', false, false},
  };
  const USet* previous = SmartReplaceCharacterSet(true);
  const USet* next = SmartReplaceCharacterSet(false);
  for (const Case& c : cases) {
    // Names the failing row by its code point in hex.
    SCOPED_TRACE(testing::Message() << std::hex << c.c);
    EXPECT_EQ(uset_contains(previous, c.c) != 0, c.in_previous);
    EXPECT_EQ(uset_contains(next, c.c) != 0, c.in_next);
  }
  // Pointer equality shows the set was not rebuilt.
  EXPECT_EQ(SmartReplaceCharacterSet(true), previous);
  EXPECT_EQ(SmartReplaceCharacterSet(false), next);
  EXPECT_NE(previous, next);
}

}  // namespace
}  // namespace engine
