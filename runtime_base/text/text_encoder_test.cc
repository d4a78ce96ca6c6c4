/*
 * Checks EncodeText row by row over the UTF-8, ICU and x-user-defined paths, then the line-break
 * normaliser. Expected results are exact bytes, so both the chosen encoding and the form of an
 * unencodable character are pinned.
 */
#include "runtime_base/text/text_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

TEST(TextEncoderTest, EncodesEachKindAndMarksWhatItCannotHold) {
  const struct {
    const char* label;
    std::u16string text;
    UnencodableHandling handling;
    std::string bytes;
  } cases[] = {
      // Unicode forms all send UTF-8; an unpaired surrogate becomes U+FFFD.
      {"utf-8", u"a\u00e9\U0001F600", kUnencodableAsEntities, "a\xc3\xa9\xf0\x9f\x98\x80"},
      {"utf-8", std::u16string(u"x") + char16_t(0xD800) + u"y", kUnencodableAsEntities,
       "x\xef\xbf\xbdy"},
      {"utf-16le", u"\u00e9", kUnencodableAsEntities, "\xc3\xa9"},
      {"nonsense-label", u"\u00e9", kUnencodableAsEntities, "\xc3\xa9"},
      // Table encodings: held characters map, the rest by the mode.
      {"windows-1252", u"\u20ac\u00e9\u263a", kUnencodableAsEntities, "\x80\xe9&#9786;"},
      {"windows-1252", u"\u263a", kUnencodableAsQuestionMark, "?"},
      {"windows-1252", u"\U0001F600", kUnencodableAsEntities, "&#128512;"},
      {"windows-1252", std::u16string(1, char16_t(0xDC00)), kUnencodableAsEntities, "&#65533;"},
      {"shift_jis", u"\u3042z", kUnencodableAsEntities, "\x82\xa0z"},
      {"x-user-defined", u"a\uf780\u00e9", kUnencodableAsEntities, "a\x80&#233;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // An unknown label gives the invalid handle and therefore UTF-8. The shift_jis row needs ICU
    // to have that converter; without it the result would be UTF-8 too and the row would fail.
    EXPECT_EQ(EncodeText(FindTextEncoding(c.label), c.text, c.handling), c.bytes);
  }
}

TEST(TextEncoderTest, LineBreaksBecomeCrLf) {
  // LF CR counts as two breaks, since only CR LF in that order is one. The final CR tests the
  // look-ahead at the end.
  EXPECT_EQ(NormalizeLineBreaksToCrLf("a\rb\nc\r\nd\n\re\r"), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  EXPECT_EQ(NormalizeLineBreaksToCrLf(""), "");
}

}  // namespace
}  // namespace runtime_base
