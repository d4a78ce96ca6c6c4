// The widths the tokenizer reports for what it read: a text or attribute value fits 8 bits
// exactly when every unit of it does, however long the run it was read in.

#include "runtime_base/markup/markup_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// Gives `input` the whole of `markup` (16-bit input when it holds a unit above 0xFF) and closes it.
void FeedWhole(MarkupInputString* input, const std::u16string& markup) {
  RefStringRecord* record =
      MakeMarkupRecordFromUtf16(markup.data(), static_cast<uint32_t>(markup.size()));
  input->Init(record);
  if (record->count-- == 1) FreeStringRecord(record);
  input->Close();
}

// Tokenizes `markup` (16-bit input when it holds a unit above 0xFF) and reports the first
// character token and the first attribute value.
Read Tokenize(const std::u16string& markup) {
  MarkupParseErrors errors;
  MarkupTokenizer tokenizer(MarkupParserOptions{}, &errors);
  MarkupInputString input;
  FeedWhole(&input, markup);
  Read read;
  bool seen_text = false;
  bool seen_value = false;
  MarkupToken token;
  while (tokenizer.NextToken(&input, &token)) {
    TreeBuilderToken built(&token);
    if (built.type == kCharacterToken && !seen_text) {
      seen_text = true;
      read.text_fits_8bit = built.fits_8bit;
      if (built.characters8 != nullptr) {
        read.text.assign(built.characters8, built.characters8 + built.length);
      } else {
        read.text.assign(built.characters, built.length);
      }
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

TEST(MarkupTokenizerTest, TextHeldIn8BitsWidensAtTheFirstUnitThatNeedsIt) {
  // 8-bit input whose text gains units from references and newline folding: one above 0xFF
  // widens the token's text where it comes (at the start, part way, past the room a token starts
  // with), one that fits leaves it 8-bit.
  const std::u16string kLong(300, u'x');
  const struct {
    std::u16string markup;
    std::u16string text;
    bool fits_8bit;
  } kCases[] = {
      {u"abc&mdash;def", u"abc\u2014def", false},
      {u"&mdash;abc", u"\u2014abc", false},
      {u"abc&#x100;", u"abc\u0100", false},
      {kLong + u"&#x1F600;" + kLong, kLong + u"\U0001F600" + kLong, false},
      {u"abc&eacute;\u00ff&amp;", u"abc\u00e9\u00ff&", true},
      {u"a\r\nb\rc&#13;", u"a\nb\nc\r", true},
      {kLong + u"&lt;" + kLong, kLong + u"<" + kLong, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(std::string(test.markup.begin(), test.markup.end()));
    Read read = Tokenize(test.markup + u"<p>");
    EXPECT_EQ(read.text, test.text);
    EXPECT_EQ(read.text_fits_8bit, test.fits_8bit);
  }
}

// The first attribute value of the input made of `pieces`, each its own segment (16-bit when it
// holds a unit above 0xFF), and whether its record is 8-bit.
std::u16string FirstValue(const std::vector<std::u16string>& pieces, bool* is_8bit) {
  MarkupParseErrors errors;
  MarkupTokenizer tokenizer(MarkupParserOptions{}, &errors);
  MarkupInputString input;
  for (const std::u16string& piece : pieces) {
    RefStringRecord* record =
        MakeMarkupRecordFromUtf16(piece.data(), static_cast<uint32_t>(piece.size()));
    MarkupInputString segment;
    segment.Init(record);
    if (record->count-- == 1) FreeStringRecord(record);
    input.Append(segment);
  }
  input.Close();
  MarkupToken token;
  while (tokenizer.NextToken(&input, &token)) {
    TreeBuilderToken built(&token);
    token.Clear();
    if (built.type == kEndOfFileToken) break;
    if (built.type != kStartTagToken || built.attributes.empty()) continue;
    const RefStringRecord* record = built.attributes[0].value.record();
    *is_8bit = record->Is8Bit();
    return record->Is8Bit()
               ? std::u16string(record->Characters8(), record->Characters8() + record->length)
               : std::u16string(record->Characters16(), record->length);
  }
  ADD_FAILURE() << "no attribute value";
  return u"";
}

TEST(MarkupTokenizerTest, AttributeValuesKeepEveryUnitWhenTheyWidenPartWay) {
  struct Case {
    std::vector<std::u16string> pieces;
    std::u16string value;
    bool is_8bit;
  };
  const std::vector<Case> kCases = {
      // 8-bit input whose references give units up to 0xFF, then one above.
      {{u"<p title=\"caf&eacute;\">"}, u"caf\u00e9", true},
      {{u"<p title=\"caf&eacute; &mdash; ok\">"}, u"caf\u00e9 \u2014 ok", false},
      {{u"<p title=caf&#x20AC;s>"}, u"caf\u20acs", false},
      {{u"<p title='a&#x10348;b'>"}, u"a\U00010348b", false},
      // 16-bit input: a run that fits 8 bits, then one that does not.
      {{u"\u0430<p title=\"abc&amp;\u0430def\">"}, u"abc&\u0430def", false},
      {{u"\u0430<p title=\"\u00e9t\u00e9\">"}, u"\u00e9t\u00e9", true},
      // A value begun in an 8-bit segment and finished in a 16-bit one, and the reverse.
      {{u"<p title=\"abcdefgh", u"ij\u0430kl\">"}, u"abcdefghij\u0430kl", false},
      {{u"<p title=\"\u0430bc", u"def\">"}, u"\u0430bcdef", false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.value.begin(), test.value.end()));
    bool is_8bit = false;
    EXPECT_EQ(FirstValue(test.pieces, &is_8bit), test.value);
    EXPECT_EQ(is_8bit, test.is_8bit);
  }
}

TEST(MarkupTokenizerTest, NamedReferencesResolveAlikeHoweverTheyAreWrittenAndSplit) {
  // The common references, written whole, split between segments and cut short, next to names
  // that only start like them; in attribute values and in text.
  const struct {
    std::vector<std::u16string> pieces;
    std::u16string value;
  } kCases[] = {
      {{u"a&amp;b&lt;&gt;&quot;&apos;"}, u"a&b<>\"'"},
      {{u"&nbsp;&mdash;&ndash;&copy;&hellip;"}, u"\u00a0\u2014\u2013\u00a9\u2026"},
      {{u"&lsquo;&rsquo;&ldquo;&rdquo;"}, u"\u2018\u2019\u201c\u201d"},
      {{u"a&am", u"p;b"}, u"a&b"},
      {{u"&", u"mdash", u";"}, u"\u2014"},
      {{u"&amp=1&ampx&lt"}, u"&amp=1&ampx<"},
      {{u"&notin;&not;&copy&lt"}, u"\u2209\u00ac\u00a9<"},
      {{u"\u0430&amp;&mdash;"}, u"\u0430&\u2014"},
  };
  for (const auto& test : kCases) {
    std::u16string whole;
    for (const std::u16string& piece : test.pieces) whole += piece;
    SCOPED_TRACE(std::string(whole.begin(), whole.end()));
    std::vector<std::u16string> pieces = test.pieces;
    pieces.front() = u"<p title=\"" + pieces.front();
    pieces.back() += u"\">";
    bool is_8bit = false;
    EXPECT_EQ(FirstValue(pieces, &is_8bit), test.value);
    // Text keeps no legacy spelling: only a name followed by '=' or a letter in a value does.
    if (whole.find(u"&amp=") == std::u16string::npos) {
      EXPECT_EQ(Tokenize(whole + u"<p>").text, test.value);
    }
  }
}

// The first start tag's name and its first attribute's name, tokenized from `markup` (16-bit
// input when it holds a unit above 0xFF).
std::pair<MarkupName, MarkupName> FirstNames(const std::u16string& markup) {
  MarkupParseErrors errors;
  MarkupTokenizer tokenizer(MarkupParserOptions{}, &errors);
  MarkupInputString input;
  FeedWhole(&input, markup);
  MarkupToken token;
  while (tokenizer.NextToken(&input, &token)) {
    TreeBuilderToken built(&token);
    token.Clear();
    if (built.type == kStartTagToken) {
      return {built.name, built.attributes.empty() ? nullptr : built.attributes[0].local_name};
    }
    if (built.type == kEndOfFileToken) break;
  }
  ADD_FAILURE() << "no start tag";
  return {nullptr, nullptr};
}

// What the tokenizer reads after each start tag in the RCDATA state, as the tree builder puts it
// for a title or textarea: "text:" for a character token, "end:" for an end tag.
std::vector<std::u16string> ReadAfterStartTagsAsText(const std::u16string& markup) {
  MarkupParseErrors errors;
  MarkupTokenizer tokenizer(MarkupParserOptions{}, &errors);
  MarkupInputString input;
  FeedWhole(&input, markup);
  std::vector<std::u16string> read;
  MarkupToken token;
  while (tokenizer.NextToken(&input, &token)) {
    TreeBuilderToken built(&token);
    token.Clear();
    if (built.type == kEndOfFileToken) break;
    if (built.type == kStartTagToken) {
      tokenizer.set_state(MarkupTokenizerState::kRcdata);
    } else if (built.type == kEndTagToken) {
      read.push_back(u"end:" + std::u16string(built.name->Characters8(),
                                              built.name->Characters8() + built.name->length));
    } else if (built.type == kCharacterToken) {
      std::u16string text =
          built.characters8 != nullptr
              ? std::u16string(built.characters8, built.characters8 + built.length)
              : std::u16string(built.characters, built.length);
      if (!read.empty() && read.back().rfind(u"text:", 0) == 0) {
        read.back() += text;
      } else {
        read.push_back(u"text:" + text);
      }
    }
  }
  return read;
}

TEST(MarkupTokenizerTest, AnEndTagEndsTextOnlyWhenItNamesTheLastStartTag) {
  // Names up to and past the sixteen units kept in place, each followed by a shorter one, so that
  // a long name kept aside never answers for the short one after it.
  const std::u16string kNames[] = {u"t", u"abcdefghijklmnop", u"abcdefghijklmnopq",
                                   u"abcdefghijklmnopqrstuvwxyzabcdefghijklmn"};
  for (const std::u16string& name : kNames) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    std::u16string shorter = name.substr(0, name.size() > 1 ? name.size() - 1 : 1);
    std::u16string other = name.substr(0, name.size() - 1) + u"x";
    std::u16string markup = u"<" + name + u">a</" + other + u">b</" + name + u"><" + shorter +
                            u">c</" + name + u">d</" + shorter + u">";
    std::vector<std::u16string> expected = {u"text:a</" + other + u">b", u"end:" + name};
    if (shorter == name) {
      expected.push_back(u"text:c");
      expected.push_back(u"end:" + name);
      expected.push_back(u"text:d");
      expected.push_back(u"end:" + shorter);
    } else {
      expected.push_back(u"text:c</" + name + u">d");
      expected.push_back(u"end:" + shorter);
    }
    EXPECT_EQ(ReadAfterStartTagsAsText(markup), expected);
  }
}

TEST(MarkupTokenizerTest, NamesLowerCaseOnlyAsciiLetters) {
  // Names shorter and longer than the sixteen units lower-cased at once, with the letters just
  // outside 'A'-'Z' ('@', '[', '`', '{'), upper-case Latin-1 letters (which stay as they are) and
  // the highest 8-bit unit, in 8-bit input and in 16-bit input (a unit above 0xFF further on).
  const std::vector<std::pair<std::u16string, std::u16string>> kNames = {
      {u"DiV", u"div"},
      {u"X@[`{Z\u00c0\u00de\u00ff", u"x@[`{z\u00c0\u00de\u00ff"},
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"abcdefghijklmnopqrstuvwxyz"},
      {u"My-\u00c9L\u00c9MENT-@[`{AZ\u00d6\u00ff-Long",
       u"my-\u00c9l\u00c9ment-@[`{az\u00d6\u00ff-long"},
  };
  for (const auto& [name, lowered] : kNames) {
    for (const char16_t* after : {u"", u"\u0430"}) {
      SCOPED_TRACE(std::string(name.begin(), name.end()) + (after[0] != 0 ? " (16-bit)" : ""));
      auto [tag, attribute] = FirstNames(u"<" + name + u" " + name + u"=1>" + after);
      EXPECT_EQ(tag, InternMarkupName(lowered.data(), static_cast<uint32_t>(lowered.size())));
      EXPECT_EQ(attribute, InternMarkupName(lowered.data(), static_cast<uint32_t>(lowered.size())));
    }
  }
}

TEST(MarkupTokenizerTest, NamesInternAlikeWhateverWidthTheyAreReadIn) {
  // Names that turn 16-bit part way (a null becomes U+FFFD), names sharing the first and last
  // units and the length (so that they meet in one slot of the recent-name cache), names past the
  // cached length, and Latin-1 names: read from 8-bit input, then from 16-bit input, then from
  // 8-bit input again, each gives the one interned name of its lower-cased text.
  struct Case {
    std::u16string markup;
    std::u16string tag;
    std::u16string attribute;
  };
  const std::vector<Case> kCases = {
      {std::u16string(u"<a\0B c\0D=1>", 11), u"a\ufffdb", u"c\ufffdd"},
      {u"<abXcd abYcd=1>", u"abxcd", u"abycd"},
      {u"<abYcd abXcd=1>", u"abycd", u"abxcd"},
      {u"<abcdefghijklmnopqrstuvwxyz0 ABCDEFGHIJKLMNOPQRSTUVWXYZ1=1>",
       u"abcdefghijklmnopqrstuvwxyz0", u"abcdefghijklmnopqrstuvwxyz1"},
      {u"<x\u00e9L \u00c9x=1>", u"x\u00e9l", u"\u00c9x"},
  };
  for (int round = 0; round < 3; ++round) {
    const char16_t* after = round == 1 ? u"\u0430" : u"";
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.tag.begin(), c.tag.end()) + " round " + std::to_string(round));
      auto [tag, attribute] = FirstNames(c.markup + after);
      EXPECT_EQ(tag, InternMarkupName(c.tag.data(), static_cast<uint32_t>(c.tag.size())));
      EXPECT_EQ(attribute,
                InternMarkupName(c.attribute.data(), static_cast<uint32_t>(c.attribute.size())));
    }
  }
}

TEST(MarkupTokenizerTest, AnEndTagInAnyCaseEndsTextOfAStartTagInAnyCase) {
  const std::vector<std::u16string> expected = {u"text:a</titl>", u"end:title", u"text:b",
                                                u"end:title"};
  EXPECT_EQ(ReadAfterStartTagsAsText(u"<TiTlE>a</titl></tItLe>b</TITLE>"), expected);
  EXPECT_EQ(ReadAfterStartTagsAsText(u"<TiTlE>a</titl></tItLe>b</TITLE>\u0430"),
            (std::vector<std::u16string>{u"text:a</titl>", u"end:title", u"text:b", u"end:title",
                                         u"text:\u0430"}));
}

TEST(MarkupTokenizerTest, NamesFromSixteenBitUnitsInternOncePerTextAnd8BitWhenTheyFit) {
  // Short and long (past the units narrowed on the stack) names that fit 8 bits, and names that
  // do not: each is one record per text, 8-bit exactly when every unit fits.
  const std::u16string kLong(70, u'q');
  const std::vector<std::pair<std::u16string, bool>> kCases = {
      {u"section", true},   {u"x\u00ff", true},         {kLong, true},
      {u"\u0430bc", false}, {kLong + u"\u20ac", false},
  };
  for (const auto& [text, fits] : kCases) {
    SCOPED_TRACE(text.size());
    MarkupName first = InternMarkupName(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(first->Is8Bit(), fits);
    EXPECT_EQ(first->length, text.size());
    EXPECT_EQ(InternMarkupName(text.data(), static_cast<uint32_t>(text.size())), first);
    if (fits) {
      std::string narrow(text.begin(), text.end());
      RefStringRecord* interned = InternStringCharacters8(
          reinterpret_cast<const uint8_t*>(narrow.data()), static_cast<uint32_t>(narrow.size()));
      EXPECT_EQ(interned, first);
      if (interned->count-- == 1) FreeStringRecord(interned);
    }
  }
}

}  // namespace
}  // namespace runtime_base
