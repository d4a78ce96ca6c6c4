/*
 * Checks the base64 functions alone, without V8: which texts decode and to what, and that encoding
 * pads its output and can be undone for every byte value.
 */
#include "engine/html/window/window_text_bindings.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(WindowBase64Test, DecodingForgivesSpacesAndPaddingOnly) {
  struct Case {
    const char16_t* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {u"aGk=", true, "hi"},
      {u"aGk", true, "hi"},
      {u" a G\tk\n= ", true, "hi"},
      {u"aGVsbG8=", true, "hello"},
      {u"", true, ""},
      {u"YQ==", true, "a"},
      {u"YQ", true, "a"},
      {u"YQ=", false, ""},    // padding that does not make four
      {u"YQ===", false, ""},  // three of it
      {u"Y", false, ""},      // one character left over
      {u"aG=k", false, ""},   // padding inside
      {u"a\u00e9Gk", false, ""},
      {u"aGk*", false, ""},
      {u"\u00a0aGk=", false, ""},  // not ASCII white space
  };
  int index = 0;
  for (const Case& c : cases) {
    // Rows have no names, so a failure is identified by its index in the table, from 0.
    SCOPED_TRACE(index++);
    // The starting text shows that a successful decode replaces old content, even for the empty
    // input.
    std::string bytes = "unchanged";
    EXPECT_EQ(DecodeBase64ForWindow(c.text, &bytes), c.ok);
    // Output is compared only on success, since a refused text may leave part of its bytes behind.
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(WindowBase64Test, EncodingPadsAndRoundTripsEveryByte) {
  EXPECT_EQ(EncodeBase64ForWindow(""), "");
  EXPECT_EQ(EncodeBase64ForWindow("a"), "YQ==");
  EXPECT_EQ(EncodeBase64ForWindow("hi"), "aGk=");
  EXPECT_EQ(EncodeBase64ForWindow("hello"), "aGVsbG8=");
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::string text = EncodeBase64ForWindow(all);
  std::string back;
  // The encoded text is ASCII, so widening each char to char16_t keeps its value.
  ASSERT_TRUE(DecodeBase64ForWindow(std::u16string(text.begin(), text.end()), &back));
  EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace engine
