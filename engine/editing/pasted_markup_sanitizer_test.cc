/*
 * Runs IsScriptUrl over a table of values: schemes in mixed case, with leading controls or inner
 * tabs and line breaks, and values whose scheme is missing or preceded by other text.
 */
#include "engine/editing/pasted_markup_sanitizer.h"

#include <gtest/gtest.h>

#include "engine/heap/ref_string.h"

namespace engine {
namespace {

TEST(PastedMarkupSanitizerTest, ScriptUrlsAreReadAsAUrlParserReadsThem) {
  struct Case {
    const char16_t* value;
    bool script;
  } cases[] = {
      {u"javascript:alert(1)", true},
      {u"JavaScript:alert(1)", true},
      {u"  \x01javascript:x", true},
      {u"java\tscr\nipt:x", true},
      {u"vbscript:x", true},
      {u"https://a.example/javascript:x", false},
      {u"javascript", false},
      {u"#javascript:x", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    // The length is found from the terminating null, so a case may hold \x01 but not a null
    // character.
    const std::u16string text(c.value);
    EXPECT_EQ(IsScriptUrl(MakeRefString16(text.data(), static_cast<uint32_t>(text.size()))),
              c.script)
        << std::string(text.begin(), text.end());
  }
}

}  // namespace
}  // namespace engine
