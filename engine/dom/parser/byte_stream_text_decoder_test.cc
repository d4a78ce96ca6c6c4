#include "engine/dom/parser/byte_stream_text_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

std::u16string Units(const RefString& text) {
  std::u16string units;
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

std::u16string Decode(ByteStreamTextDecoder* decoder, const std::string& bytes) {
  return Units(decoder->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::u16string Flush(ByteStreamTextDecoder* decoder) { return Units(decoder->Flush()); }

ByteStreamTextDecoder MakeDecoder(const char* type, int32_t option = kDetectAll) {
  return ByteStreamTextDecoder(type, runtime_base::Latin1Encoding(), option, "https://a.test/");
}

TEST(ByteStreamTextDecoderTest, ByteOrderMarksChooseTheEncodingAcrossChunks) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    int32_t option;
    std::u16string expected;
    const char* encoding;
  };
  const Case cases[] = {
      {"utf-16le at once", {std::string("\xFF\xFE\x41\x00", 4)}, kDetectAll, u"A", "UTF-16LE"},
      {"utf-16le split after the mark",
       {std::string("\xFF\xFE", 2), std::string("\x41\x00", 2)},
       kDetectAll,
       u"A",
       "UTF-16LE"},
      {"utf-32le",
       {std::string("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8)},
       kDetectAll,
       u"A",
       "UTF-32LE"},
      {"utf-8 mark with option 2",
       {"\xEF\xBB\xBF"
        "a\xC3\xA9"},
       kDetectOnlyUtf8Mark,
       u"a\u00E9",
       "UTF-8"},
      {"utf-16be mark ignored with option 2",
       {std::string("\xFE\xFF\x00\x41", 4)},
       kDetectOnlyUtf8Mark,
       std::u16string(u"\u00FE\u00FF\u0000A", 4),
       "windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteStreamTextDecoder decoder = MakeDecoder("text/plain", c.option);
    std::u16string text;
    for (const std::string& chunk : c.chunks) text += Decode(&decoder, chunk);
    text += Flush(&decoder);
    EXPECT_EQ(text, c.expected);
    EXPECT_STREQ(decoder.encoding().name(), c.encoding);
  }
  // The first half of a UTF-16 mark alone gives nothing yet.
  ByteStreamTextDecoder decoder = MakeDecoder("text/plain");
  EXPECT_EQ(Decode(&decoder, std::string("\xFF\xFE", 2)), u"");
  EXPECT_EQ(decoder.buffered_byte_count(), 2u);
}

TEST(ByteStreamTextDecoderTest, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\xC3", u"a\uFFFD"},                      // cut off at the end
      {"\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz"},  // an encoded surrogate
      {"\xC0\x80", u"\uFFFD\uFFFD"},              // an overlong form
      {"\xF5\x80", u"\uFFFD\uFFFD"},              // past U+10FFFF
      {"\xE2\x82", u"\uFFFD"},                    // one incomplete sequence
      {"\xF0\x9F\x98\x80", u"\U0001F600"},        // valid, for contrast
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ByteStreamTextDecoder decoder("text/plain", runtime_base::Utf8Encoding(), kDetectAll, "");
    std::u16string text = Decode(&decoder, c.bytes);
    text += Flush(&decoder);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(ByteStreamTextDecoderTest, StyleSheetCharsetRules) {
  // 13 bytes are the shortest complete rule: nothing is decided before the fourteenth.
  ByteStreamTextDecoder decoder = MakeDecoder("text/css");
  EXPECT_EQ(Decode(&decoder, "@charset \"x\";"), u"");
  EXPECT_EQ(decoder.buffered_byte_count(), 13u);
  EXPECT_EQ(Decode(&decoder, "p"), u"@charset \"x\";p");
  // A rule that names an encoding takes it; one that ends in a line break is no rule.
  ByteStreamTextDecoder koi8 = MakeDecoder("text/css");
  EXPECT_EQ(Decode(&koi8, "@charset \"koi8-r\"; \xC1"), u"@charset \"koi8-r\"; \u0430");
  ByteStreamTextDecoder broken = MakeDecoder("text/css");
  (void)Decode(&broken, "@charset \"utf-8\"\n p {}");
  EXPECT_STREQ(broken.encoding().name(), "windows-1252");
}

TEST(ByteStreamTextDecoderTest, XmlDeclarationValuesAreFoundAroundHighBytes) {
  ByteStreamTextDecoder decoder("application/xml", runtime_base::Utf8Encoding(), kDetectAll, "");
  (void)Decode(&decoder, "<?xml version=\"1.0\" encoding\x80=\x81'iso-8859-2'?><a/>");
  EXPECT_STREQ(decoder.encoding().name(), "ISO-8859-2");
  EXPECT_EQ(decoder.source(), kEncodingFromXmlDeclaration);
}

TEST(ByteStreamTextDecoderTest, MarkupWaitsForThePrescanSoOneEncodingReadsTheWholeDocument) {
  // The first chunk holds a non-ASCII byte before the declaration arrives.
  ByteStreamTextDecoder decoder = MakeDecoder("text/html");
  EXPECT_EQ(Decode(&decoder, "<title>\xC1</title>"), u"");
  std::u16string text = Decode(&decoder, "<meta charset=\"koi8-r\"><p>\xC2");
  EXPECT_EQ(text, u"<title>\u0430</title><meta charset=\"koi8-r\"><p>\u0431");
  EXPECT_EQ(decoder.source(), kEncodingFromMetaTag);

  // After 1024 bytes without a declaration the prescan gives up and a later one changes nothing
  // already decoded.
  ByteStreamTextDecoder late = MakeDecoder("text/html");
  std::string head = "<p>\xC1" + std::string(1100, ' ');
  EXPECT_EQ(Decode(&late, head).substr(0, 4), u"<p>\u00C1");
  EXPECT_TRUE(late.meta_done());
  EXPECT_EQ(Decode(&late, "<meta charset=koi8-r>\xC1").back(), u'\u00C1');
  EXPECT_STREQ(late.encoding().name(), "windows-1252");
  // The tree builder's late declaration cannot switch: a non-ASCII byte was decoded.
  EXPECT_FALSE(late.ChangeEncodingForLateDeclaration(runtime_base::FindTextEncoding("koi8-r")));

  // With only ASCII decoded so far the switch is sound and happens.
  ByteStreamTextDecoder ascii = MakeDecoder("text/html");
  (void)Decode(&ascii, std::string(1100, ' '));
  EXPECT_TRUE(ascii.ChangeEncodingForLateDeclaration(runtime_base::FindTextEncoding("koi8-r")));
  EXPECT_EQ(Decode(&ascii, "\xC1"), u"\u0430");

  // A document shorter than the prescan's reach is decided at the end.
  ByteStreamTextDecoder short_document = MakeDecoder("text/html");
  EXPECT_EQ(Decode(&short_document, "<p>\xE9"), u"");
  EXPECT_EQ(Flush(&short_document), u"<p>\u00E9");
}

TEST(ByteStreamTextDecoderTest, LabelsFollowTheEncodingStandard) {
  struct Case {
    const char* label;
    const char* name;
  };
  const Case cases[] = {{" LATIN1 ", "windows-1252"},
                        {"us-ascii", "windows-1252"},
                        {"utf8", "UTF-8"},
                        {"unicode", "UTF-16LE"},
                        {"sjis", "Shift_JIS"},
                        {"iso-2022-kr", "replacement"},
                        {"x-user-defined", "x-user-defined"},
                        {"utf-32", nullptr},
                        {"bogus", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    runtime_base::TextEncoding encoding = runtime_base::FindTextEncoding(c.label);
    if (c.name == nullptr) {
      EXPECT_FALSE(encoding.IsValid());
    } else {
      EXPECT_STREQ(encoding.name(), c.name);
    }
  }
}

// The pieces read one after another are the text Decode and Flush give for the same chunks, with
// the same error flag; long Latin-1 runs stay 8-bit beside a wide character, and no piece is
// empty.
TEST(ByteStreamTextDecoderTest, PiecesReadAsTheWholeTextAndKeepLatin1RunsNarrow) {
  const std::string ascii(100, 'a');
  struct Case {
    const char* name;
    const char* type;
    std::vector<std::string> chunks;
    bool wide_piece;   // some piece must be 16-bit
    bool narrow_ends;  // the text begins and ends with long ASCII runs
  };
  const Case cases[] = {
      {"plain ascii", "text/html", {"<p>" + ascii}, false, true},
      {"one wide character among long runs",
       "text/html",
       {"<meta charset=utf-8>" + ascii + "\xE2\x86\x92" + ascii},
       true,
       true},
      {"latin-1 character",
       "text/html",
       {"<meta charset=utf-8>" + ascii + "\xC3\xA9" + ascii},
       false,
       true},
      {"sequence split over chunks",
       "text/html",
       {"<meta charset=utf-8>" + ascii + "\xE2", "\x86", "\x92" + ascii},
       true,
       true},
      {"invalid bytes and a truncated end",
       "text/html",
       {"<meta charset=utf-8>" + ascii + "\xFF\xC3(" + ascii + "\xE2\x86"},
       true,
       false},
      {"short runs between wide characters",
       "text/html",
       {"<meta charset=utf-8>\xE2\x86\x92"
        "ab\xE2\x86\x92"
        "cd" +
        ascii},
       true,
       false},
      {"windows-1252", "text/html", {ascii + "\x80" + ascii}, true, false},
      {"xml stops at the first error",
       "application/xml",
       {"<?xml version='1.0' encoding='utf-8'?>" + ascii + "\xFF" + ascii},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteStreamTextDecoder whole = MakeDecoder(c.type);
    ByteStreamTextDecoder pieces = MakeDecoder(c.type);
    std::u16string expected;
    std::vector<RefString> out;
    for (const std::string& chunk : c.chunks) {
      expected += Decode(&whole, chunk);
      pieces.DecodeInto(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), &out);
    }
    expected += Flush(&whole);
    pieces.FlushInto(&out);
    std::u16string joined;
    bool any_wide = false;
    for (const RefString& piece : out) {
      EXPECT_FALSE(piece.IsEmpty());
      any_wide |= !piece.Is8Bit();
      // A piece that could be narrow is.
      if (!piece.Is8Bit()) {
        bool fits = true;
        for (uint32_t i = 0; i < piece.Length(); ++i) fits &= piece[i] < 0x100;
        EXPECT_FALSE(fits);
      }
      joined += Units(piece);
    }
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(any_wide, c.wide_piece);
    EXPECT_EQ(pieces.saw_error(), whole.saw_error());
    // Text that begins and ends with long ASCII runs begins and ends with narrow pieces.
    ASSERT_FALSE(out.empty());
    if (c.narrow_ends) {
      EXPECT_TRUE(out.front().Is8Bit());
      EXPECT_TRUE(out.back().Is8Bit());
    }
  }
}

}  // namespace
}  // namespace engine
