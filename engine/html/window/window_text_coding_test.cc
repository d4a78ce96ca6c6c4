/*
 * Table-driven tests feed literal byte and text cases to EncodeUtf8Into and TextDecoder and
 * compare results exactly. The encoding test checks the two counts, the bytes produced and the
 * byte just after them. The decoding test sends each case's chunks through one decoder, gathers
 * the text in one string, then reuses that decoder to see whether state was left behind. The last
 * test covers only how labels resolve to names or to null.
 */
#include "engine/html/window/window_text_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class TextCodingTest : public DomTest {};

// As much text as fits, whole characters only; unpaired surrogates take three bytes as U+FFFD.
TEST_F(TextCodingTest, EncodingIntoAnArrayNeverSplitsACharacter) {
  // `read` counts UTF-16 units while `capacity` counts bytes. U+1F600 is two units and four bytes,
  // so capacity 3 takes nothing, 4 gives read 2, and 5 also fits the "x" for read 3.
  struct Case {
    std::u16string text;
    size_t capacity;
    size_t read;
    std::string bytes;
  } cases[] = {
      {u"abc", 8, 3, "abc"},
      {u"abc", 2, 2, "ab"},
      {u"a\u00e9", 2, 1, "a"},
      {u"a\u00e9", 3, 2, "a\xc3\xa9"},
      {u"\U0001F600x", 3, 0, ""},
      {u"\U0001F600x", 4, 2, "\xf0\x9f\x98\x80"},
      {u"\U0001F600x", 5, 3, "\xf0\x9f\x98\x80x"},
      {std::u16string(1, u'\xd800') + u"b", 4, 2,
       "\xef\xbf\xbd"
       "b"},
      {std::u16string(1, u'\xdc00'), 2, 0, ""},
      {u"", 4, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The extra byte keeps out[written] inside the vector even when the output fills the whole
    // capacity, as "ab" does with capacity 2.
    std::vector<uint8_t> out(c.capacity + 1, 0xee);
    // Starting both counts at 99 makes the cases where nothing fits fail unless the call really
    // stores zero.
    size_t read = 99;
    size_t written = 99;
    EncodeUtf8Into(c.text, out.data(), c.capacity, &read, &written);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(std::string(out.begin(), out.begin() + written), c.bytes);
    // Nothing past what was written changes.
    EXPECT_EQ(out[written], 0xee);
  }
}

// Labels, marks, chunks and the fatal mode.
TEST_F(TextCodingTest, DecodersReadTheirEncodingChunkByChunk) {
  // `text` is the total over all chunks, so a refused case keeps what earlier chunks appended: "a"
  // followed by the cut-short E2 82 expects "a" with `ok` false.
  struct Case {
    const char* name;
    const char* label;
    bool fatal;
    bool ignore_bom;
    std::vector<std::string> chunks;  // each but the last streamed
    std::u16string text;
    bool ok;
  } cases[] = {
      {"plain", "utf-8", false, false, {"h\xc3\xa9"}, u"h\u00e9", true},
      {"mark dropped", "UTF8", false, false, {"\xef\xbb\xbfx"}, u"x", true},
      {"mark kept", "utf-8", false, true, {"\xef\xbb\xbfx"}, u"\ufeffx", true},
      {"mark split over chunks", "utf-8", false, false, {"\xef\xbb", "\xbfx"}, u"x", true},
      {"a later mark stays", "utf-8", false, false, {"x", "\xef\xbb\xbf"}, u"x\ufeff", true},
      {"character split over chunks", "utf-8", false, false, {"\xe2\x82", "\xac"}, u"\u20ac", true},
      {"cut short at the end", "utf-8", false, false, {"a\xe2\x82"}, u"a\ufffd", true},
      {"invalid replaced", "utf-8", false, false, {"a\xffz"}, u"a\ufffdz", true},
      {"invalid refused", "utf-8", true, false, {"a\xffz"}, u"", false},
      {"cut short refused", "utf-8", true, false, {"a", "\xe2\x82"}, u"a", false},
      {"little-endian pairs",
       "utf-16le",
       false,
       false,
       {std::string("\xff\xfe"
                    "a\0",
                    4)},
       u"a",
       true},
      {"big-endian pairs", "utf-16be", false, false, {std::string("\0a\0", 3), "b"}, u"ab", true},
      {"latin-1 labels", " latin1 ", false, false, {"\xe9\x80"}, u"\u00e9\u20ac", true},
      {"no mark for legacy encodings",
       "windows-1252",
       false,
       false,
       {"\xef\xbb\xbf"},
       u"\u00ef\u00bb\u00bf",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDecoder* decoder = TextDecoder::Create(c.label, c.fatal, c.ignore_bom);
    ASSERT_NE(decoder, nullptr);
    std::u16string text;
    bool ok = true;
    // Stopping at the first refusal keeps a later chunk from overwriting `ok`. With two chunks
    // `stream` is true, then false; a single chunk is already the last.
    for (size_t i = 0; i < c.chunks.size() && ok; ++i) {
      const std::string& chunk = c.chunks[i];
      ok = decoder->Decode(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(),
                           /*stream=*/i + 1 < c.chunks.size(), &text);
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(text, c.text);
    // Afterwards the decoder starts afresh: nothing of these bytes is left over.
    if (decoder->encoding().rfind("utf-16", 0) != 0) {
      // The lone byte "q" is a whole character except in UTF-16, where it is half a unit. For
      // fatal cases this also checks the restart after a refusal.
      std::u16string again;
      EXPECT_TRUE(decoder->Decode(reinterpret_cast<const uint8_t*>("q"), 1, false, &again));
      EXPECT_EQ(again, u"q");
    }
  }
}

TEST_F(TextCodingTest, DecodersNameTheirEncodingAndRefuseUnknownLabels) {
  struct Case {
    const char* label;
    const char* name;  // null: refused
  } cases[] = {
      {"utf-8", "utf-8"},         {"unicode-1-1-utf-8", "utf-8"},
      {"UTF-16", "utf-16le"},     {"ascii", "windows-1252"},
      {"iso-2022-kr", nullptr},   {"replacement", nullptr},
      {"utf-32", nullptr},        {"", nullptr},
      {"no-such-thing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextDecoder* decoder = TextDecoder::Create(c.label, false, false);
    if (c.name == nullptr) {
      EXPECT_EQ(decoder, nullptr);
    } else {
      // A fatal assertion leaves the test here, before the null pointer would be dereferenced
      // below.
      ASSERT_NE(decoder, nullptr);
      EXPECT_EQ(decoder->encoding(), c.name);
    }
  }
}

}  // namespace
}  // namespace engine
