/*
 * Runs tables of short texts through the UTF-8 and UTF-16 readers, one read per row. Each row
 * checks the verdict and where the index is left, since a caller's loop adds one to that index to
 * reach the next character. The code point is compared only on success.
 */
#include "base/text/code_point_reader.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(CodePointReaderTest, Utf8) {
  struct Case {
    const char* bytes;
    int32_t index;
    bool valid;
    uint32_t code_point;
    // A rejected sequence can still move the index: the encoded surrogate ends on its third byte,
    // so a loop skips it whole.
    int32_t index_after;
  } cases[] = {
      {"a", 0, true, 'a', 0},
      {"\xE2\x82\xAC!", 0, true, 0x20AC, 2},  // left on the third byte
      {"\xF0\x9F\x98\x80", 0, true, 0x1F600, 3},
      {"\x80", 0, false, 0xFFFFFFFF, 0},  // a trail byte
      {"\xFE", 0, false, 0xFFFFFFFF, 0},
      {"\xED\xA0\x80", 0, false, 0xFFFFFFFF, 2},  // an encoded surrogate
      {"ab", 2, false, 0, 2},                     // outside the text: nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    int32_t index = c.index;
    uint32_t code_point = 0x1234;
    EXPECT_EQ(
        ReadUtf8CodePoint(c.bytes, static_cast<int32_t>(strlen(c.bytes)), &index, &code_point),
        c.valid);
    if (c.valid) {
      EXPECT_EQ(code_point, c.code_point);
    }
    EXPECT_EQ(index, c.index_after);
  }
}

TEST(CodePointReaderTest, Utf16) {
  struct Case {
    std::u16string units;
    bool valid;
    uint32_t code_point;
    // A pair leaves the index on its trail, at 1; a failed read leaves it at 0, so a loop still
    // reads the 'a' after a lone lead.
    int32_t index_after;
  } cases[] = {
      {u"x", true, 'x', 0},
      {u"\U0001F600", true, 0x1F600, 1},
      {std::u16string(1, char16_t(0xDC00)), false, 0, 0},     // a lone trail
      {std::u16string(1, char16_t(0xD800)), false, 0, 0},     // a lead at the end
      {std::u16string{char16_t(0xD800), u'a'}, false, 0, 0},  // a lead without its trail
  };
  for (const Case& c : cases) {
    int32_t index = 0;
    uint32_t code_point = 0;
    EXPECT_EQ(ReadUtf16CodePoint(c.units.data(), static_cast<int32_t>(c.units.size()), &index,
                                 &code_point),
              c.valid);
    if (c.valid) {
      EXPECT_EQ(code_point, c.code_point);
    }
    EXPECT_EQ(index, c.index_after);
  }
}

}  // namespace
}  // namespace base
