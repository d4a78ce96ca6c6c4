#include "engine/css/values/token_sequence.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_collection.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Makes a record of the text's tokens and drops it at the end of the scope.
struct Sequence {
  explicit Sequence(const char* utf8) : tokenizer(StyleText(utf8)) {
    data = TokenSequenceData::Create(tokenizer.Range());
  }
  ~Sequence() { data->Release(); }
  StyleTokenizer tokenizer;
  TokenSequenceData* data;
};

TEST(TokenSequenceTest, TextsShareOneBackingString) {
  Sequence seq("a bc");
  const RefString& backing = seq.data->backing();
  EXPECT_EQ(EscapeForDumpText(backing), "abc");
  ASSERT_TRUE(backing.record()->Is8Bit());
  StyleTokenRange range = seq.data->Range();
  ASSERT_EQ(range.size(), 3u);
  const uint8_t* base = backing.record()->Characters8();
  EXPECT_EQ(range.begin()[0].characters8(), base);
  EXPECT_EQ(range.begin()[1].type(), kWhitespaceToken);
  EXPECT_EQ(range.begin()[2].characters8(), base + 1);
  EXPECT_EQ(range.begin()[2].length, 2u);
  // The copies outlive the tokenizer's text.
  EXPECT_EQ(EscapeForDumpText(seq.data->Serialize()), "a bc");
}

// Tokens without text need no backing string (an empty string token has no characters to point
// at either); their copies still equal the tokenizer's tokens and are written back as they were.
TEST(TokenSequenceTest, TextlessTokensHaveNoBackingString) {
  for (const char* text : {"1", " 0 ", "1.5, 2%", "\"\"", "(1 + [2])"}) {
    SCOPED_TRACE(text);
    Sequence seq(text);
    EXPECT_TRUE(seq.data->backing().IsNull());
    EXPECT_TRUE(TokenSequenceData::TokensEqual(seq.data->Range(), seq.tokenizer.Range()));
    EXPECT_EQ(EscapeForDumpText(seq.data->Serialize()), EscapeForDumpText(StyleText(text)));
  }
}

TEST(TokenSequenceTest, OneWideTextMakesEveryTextWide) {
  Sequence seq("a \xC4\x81x \"q\"");  // a, U+0101 x, a string
  const RefString& backing = seq.data->backing();
  ASSERT_FALSE(backing.record()->Is8Bit());
  EXPECT_EQ(backing.Length(), 4u);  // "a", "ā" "x", "q": nothing added to force the width
  const char16_t* base = backing.record()->Characters16();
  uint32_t offset = 0;
  for (const StyleToken* t = seq.data->Range().begin(); t != seq.data->Range().end(); ++t) {
    if (t->type() == kWhitespaceToken) continue;
    SCOPED_TRACE(offset);
    EXPECT_FALSE(t->Is8Bit());
    EXPECT_EQ(t->characters16(), base + offset);
    offset += t->length;
  }
  EXPECT_EQ(offset, 4u);
  EXPECT_EQ(EscapeForDumpText(seq.data->Serialize()), "a \\u0101x \\\"q\\\"");
}

// A record made in its tokenizer's input points into that text when every text lies there, and
// copies the texts as Create does when one of them was built for an escape.
TEST(TokenSequenceTest, RecordMadeInTextSharesItUnlessATextWasBuilt) {
  struct Case {
    const char* text;
    bool shared;
  } cases[] = {
      {"var(--a) 1px \"q\"", true},
      {"a \xC4\x81x", true},  // a 16-bit input
      {"b\\:c d", false},     // the escaped name lives in the tokenizer's own string
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StyleTokenizer tokenizer(StyleText(c.text));
    TokenSequenceData* data = TokenSequenceData::CreateInText(tokenizer.Range(), tokenizer.text());
    EXPECT_EQ(data->backing().record() == tokenizer.text().record(), c.shared);
    EXPECT_TRUE(TokenSequenceData::TokensEqual(data->Range(), tokenizer.Range()));
    RefString written = data->Serialize();
    data->Release();
    // Made by Create, the same tokens write back the same text.
    TokenSequenceData* copied = TokenSequenceData::Create(tokenizer.Range());
    EXPECT_EQ(EscapeForDumpText(written), EscapeForDumpText(copied->Serialize()));
    copied->Release();
  }
  // Tokens without text need no backing string here either.
  StyleTokenizer numbers(StyleText("1 2%"));
  TokenSequenceData* data = TokenSequenceData::CreateInText(numbers.Range(), numbers.text());
  EXPECT_TRUE(data->backing().IsNull());
  data->Release();
}

// A resolved record keeps its tokens pointing into the backing text it is given when they all
// lie there, and copies them when some come from another record (a substituted value), so it
// reads the same after that record is gone.
TEST(TokenSequenceTest, AResolvedRecordOutlivesTheRecordsItsTokensCameFrom) {
  auto* own = new Sequence("a b");
  TokenSequenceData* same =
      TokenSequenceData::CreateResolved(own->data->Range(), own->data->backing(), 1);
  EXPECT_EQ(same->backing().record(), own->data->backing().record());
  EXPECT_EQ(same->syntax_flag(), 1);
  EXPECT_EQ(same->second_flag(), 0);
  Sequence other("xyz");
  TokenSequenceData* mixed =
      TokenSequenceData::CreateResolved(own->data->Range(), other.data->backing(), 0);
  EXPECT_NE(mixed->backing().record(), own->data->backing().record());
  same->Release();
  delete own;
  EXPECT_EQ(EscapeForDumpText(mixed->Serialize()), "a b");
  mixed->Release();
}

TEST(TokenSequenceTest, DeclarationsAreParsedOnceAndKept) {
  struct Case {
    const char* text;
    bool parses;
  } cases[] = {
      {"{ color: red; width: 2px }", true},
      {"  {}  ", true},             // an empty block is an empty set
      {"color: red", false},        // not a block
      {"{ color: red } x", false},  // something after the block
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Sequence seq(c.text);
    EXPECT_FALSE(seq.data->parsed());
    const ImmutablePropertySet* first = seq.data->PropertySet();
    EXPECT_TRUE(seq.data->parsed());
    EXPECT_EQ(first != nullptr, c.parses);
    EXPECT_EQ(seq.data->PropertySet(), first);
  }
  Sequence seq("{ color: red; width: 2px }");
  const ImmutablePropertySet* set = seq.data->PropertySet();
  ASSERT_TRUE(CollectGarbageNow());
  // The record keeps its set alive across a collection.
  ASSERT_EQ(seq.data->PropertySet(), set);
  EXPECT_EQ(set->size(), 2u);
  EXPECT_EQ(EscapeForDumpText(set->GetPropertyText(kPropertyColor)), "red");
}

TEST(TokenSequenceTest, TokenVectorsCompareInOrder) {
  Sequence a("x @a 1px"), same("x @a 1px"), other("x @b 1px"), shorter("x @a"), empty(""),
      empty2("");
  EXPECT_TRUE(TokenSequenceData::TokensEqual(a.data->tokens(), same.data->tokens()));
  EXPECT_FALSE(TokenSequenceData::TokensEqual(a.data->tokens(), other.data->tokens()));
  EXPECT_FALSE(TokenSequenceData::TokensEqual(a.data->tokens(), shorter.data->tokens()));
  EXPECT_TRUE(TokenSequenceData::TokensEqual(empty.data->tokens(), empty2.data->tokens()));
}

TEST(TokenSequenceTest, AnEmptyRangeConsumesToEndOfFile) {
  StyleTokenRange range;
  EXPECT_EQ(&range.ConsumeIncludingWhitespace(), &StyleTokenRange::EndOfFile());
  EXPECT_TRUE(range.AtEnd());
}

}  // namespace
}  // namespace engine
