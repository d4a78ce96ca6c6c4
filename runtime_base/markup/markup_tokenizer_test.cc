// The widths the tokenizer reports for what it read: a text or attribute value fits 8 bits
// exactly when every unit of it does, however long the run it was read in.

#include "runtime_base/markup/markup_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_base/markup/markup_text.h"
#include "runtime_base/strings/string_storage.h"

namespace runtime_base {
namespace {

struct Read {
  bool text_fits_8bit = true;
  bool value_is_8bit = true;
  std::u16string text;
};

// Tokenizes `markup` (16-bit input when it holds a unit above 0xFF) and reports the first
// character token and the first attribute value.
Read Tokenize(const std::u16string& markup) {
  MarkupParseErrors errors;
  MarkupTokenizer tokenizer(MarkupParserOptions{}, &errors);
  MarkupInputString input;
  RefStringRecord* record =
      MakeMarkupRecordFromUtf16(markup.data(), static_cast<uint32_t>(markup.size()));
  input.Init(record);
  if (record->count-- == 1) FreeStringRecord(record);
  input.Close();
  Read read;
  bool seen_text = false;
  bool seen_value = false;
  MarkupToken token;
  while (tokenizer.NextToken(&input, &token)) {
    TreeBuilderToken built(&token);
    if (built.type == kCharacterToken && !seen_text) {
      seen_text = true;
      read.text_fits_8bit = built.fits_8bit;
      read.text.assign(built.characters, built.length);
    }
    if (built.type == kStartTagToken && !built.attributes.empty() && !seen_value) {
      seen_value = true;
      read.value_is_8bit = built.attributes[0].value.record()->Is8Bit();
    }
    token.Clear();
    if (built.type == kEndOfFileToken) break;
  }
  return read;
}

TEST(MarkupTokenizerTest, WidthsFollowEveryUnitOfLongRuns) {
  struct Case {
    std::u16string markup;
    bool fits_8bit;
  };
  // The telling unit sits at the start, in the middle and at the end of runs longer than the
  // blocks read at once, in 8-bit (Latin-1) and 16-bit input.
  const std::u16string kLong = u"abcdefghijklmnopqrstuvwxyz0123456789";
  const std::vector<Case> kCases = {
      {kLong, true},
      {u"\u00e9" + kLong, true},
      {kLong + u"\u00ff", true},
      {u"\u0430" + kLong, false},
      {kLong.substr(0, 20) + u"\u2014" + kLong.substr(20), false},
      {kLong + u"\u20ac", false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.markup.begin(), test.markup.end()));
    Read text = Tokenize(test.markup + u"<p>");
    EXPECT_EQ(text.text_fits_8bit, test.fits_8bit);
    EXPECT_EQ(text.text, test.markup);
    for (const char16_t* quote : {u"\"", u"'", u""}) {
      Read value = Tokenize(u"<p title=" + std::u16string(quote) + test.markup +
                            std::u16string(quote) + u">");
      EXPECT_EQ(value.value_is_8bit, test.fits_8bit);
    }
  }
}

}  // namespace
}  // namespace runtime_base
