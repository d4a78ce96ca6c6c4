#include "runtime_base/markup/character_references.h"

#include <string.h>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

// The matcher narrows by binary search, which holds only while the table is sorted by its names'
// bytes: every entry must be found as itself, with its whole name taken and nothing longer
// claimed as exact on the way.
TEST(CharacterReferencesTest, EveryNameOfTheTableIsFoundAsItself) {
  size_t count = 0;
  const NamedCharacterReference* table = NamedCharacterReferences(&count);
  // The HTML Standard's whole list: 2,125 names with their semicolon and 106 legacy forms.
  EXPECT_EQ(count, 2231u);
  for (size_t i = 0; i < count; ++i) {
    const char* name = table[i].name;
    SCOPED_TRACE(name);
    if (i > 0) {
      EXPECT_LT(strcmp(table[i - 1].name, name), 0);
    }
    CharacterReferenceMatcher matcher;
    const NamedCharacterReference* found = nullptr;
    for (const char* c = name; *c != 0; ++c) {
      ASSERT_TRUE(matcher.Advance(static_cast<char16_t>(*c)));
      if (matcher.exact() != nullptr) found = matcher.exact();
    }
    EXPECT_EQ(found, &table[i]);
    EXPECT_EQ(matcher.depth(), strlen(name));
  }
}

}  // namespace
}  // namespace runtime_base
