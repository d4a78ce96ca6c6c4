// StyleToken: one token of the style tokenizer (CSS Syntax Level 3), a 24-byte record copied by
// value: a header word (type in bits 0..5, block kind in bits 6..7, for numeric tokens the
// integer bit 8, the written sign in bits 9..10 and the unit code in bits 11..17, and bit 18 set
// when the text is 16-bit), the text length, the text pointer and an 8-byte payload. Tokens whose
// payload is at most 4 bytes (names, hashes, strings, urls) keep their text's cached plain hash
// in the payload's upper half.
//
//   const StyleToken& token = range.Peek();
//   if (token.type() == kIdentToken && token.KeywordId() == kKeywordAuto) ...
//   StringAccumulator text;
//   token.Serialize(&text);
//
// Tokens do not own their text: it points into the tokenizer's input or into strings the
// tokenizer keeps, so a token is valid while its StyleTokenizer lives. The cached keyword id of
// identifier and function tokens is written on first lookup, and so is the plain hash of a text
// that is interned or prefetched for interning (plain stores; one thread).

#ifndef ENGINE_CSS_PROPERTIES_STYLE_TOKEN_H_
#define ENGINE_CSS_PROPERTIES_STYLE_TOKEN_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class StringAccumulator;

enum StyleTokenType : uint8_t {
  kIdentToken = 0,
  kFunctionToken = 1,
  kAtKeywordToken = 2,
  kHashToken = 3,
  kUrlToken = 4,
  kBadUrlToken = 5,
  kDelimiterToken = 6,
  kNumberToken = 7,
  kPercentageToken = 8,
  kDimensionToken = 9,
  kIncludeMatchToken = 10,
  kDashMatchToken = 11,
  kPrefixMatchToken = 12,
  kSuffixMatchToken = 13,
  kSubstringMatchToken = 14,
  kColumnToken = 15,
  kUnicodeRangeToken = 16,
  kWhitespaceToken = 17,
  kCdoToken = 18,
  kCdcToken = 19,
  kColonToken = 20,
  kSemicolonToken = 21,
  kCommaToken = 22,
  kLeftParenthesisToken = 23,
  kRightParenthesisToken = 24,
  kLeftBracketToken = 25,
  kRightBracketToken = 26,
  kLeftBraceToken = 27,
  kRightBraceToken = 28,
  kStringToken = 29,
  kBadStringToken = 30,
  kEndOfFileToken = 31,
  kCommentToken = 32,
};

inline constexpr uint32_t kTokenBlockNone = 0;
inline constexpr uint32_t kTokenBlockStart = 1;
inline constexpr uint32_t kTokenBlockEnd = 2;
inline constexpr uint32_t kTokenSignNone = 0;
inline constexpr uint32_t kTokenSignPlus = 1;
inline constexpr uint32_t kTokenSignMinus = 2;
inline constexpr uint32_t kHashKindId = 0;
inline constexpr uint32_t kHashKindUnrestricted = 1;
// The header bit of a token whose text is 16-bit; clear for 8-bit text and for tokens with none.
inline constexpr uint32_t kTokenText16Bit = uint32_t{1} << 18;
// The token types whose payload leaves its upper 4 bytes to the text's cached hash.
inline constexpr uint64_t kTokenTypesWithTextHash =
    (uint64_t{1} << kIdentToken) | (uint64_t{1} << kFunctionToken) |
    (uint64_t{1} << kAtKeywordToken) | (uint64_t{1} << kHashToken) | (uint64_t{1} << kUrlToken) |
    (uint64_t{1} << kStringToken);

struct StyleToken {
  uint32_t header = kEndOfFileToken;
  uint32_t length = 0;
  const void* characters = nullptr;
  union Payload {
    double number;
    uint16_t delimiter;
    uint32_t hash_kind;
    struct {
      uint32_t start;
      uint32_t end;
    } range;
    int32_t keyword_id;
    // The upper half, for the types in kTokenTypesWithTextHash (whose own payload is the lower
    // half): the text's plain string hash once PrefetchInternedText computed it, else 0.
    struct {
      uint32_t low;
      uint32_t hash;
    } text;
  };
  mutable Payload payload{.number = 0};

  StyleTokenType type() const { return static_cast<StyleTokenType>(header & 0x3F); }
  uint32_t block_kind() const { return (header >> 6) & 3; }
  bool HasFraction() const { return (header & 0x100) != 0; }
  uint32_t sign() const { return (header >> 9) & 3; }
  int32_t unit() const { return static_cast<int32_t>((header >> 11) & 0x7F); }
  bool Is8Bit() const { return (header & kTokenText16Bit) == 0; }
  void SetText8Bit(bool is_8bit) {
    header = is_8bit ? header & ~kTokenText16Bit : header | kTokenText16Bit;
  }
  // The text's plain string hash once PrefetchInternedText computed it, else 0 (never a hash).
  uint32_t text_hash() const { return CanCacheTextHash() ? payload.text.hash : 0; }
  bool CanCacheTextHash() const { return ((kTokenTypesWithTextHash >> type()) & 1) != 0; }
  const uint8_t* characters8() const { return static_cast<const uint8_t*>(characters); }
  const char16_t* characters16() const { return static_cast<const char16_t*>(characters); }
  char16_t CharacterAt(uint32_t i) const { return Is8Bit() ? characters8()[i] : characters16()[i]; }
  double number() const { return payload.number; }
  uint16_t delimiter() const { return payload.delimiter; }
  bool IsDelimiter(char16_t c) const { return type() == kDelimiterToken && delimiter() == c; }
  // For a "{" token as its tokenizer made it: how many tokens on its matching "}" lies, or 0
  // when it has none. Copies of tokens keep the number, which then says nothing: only a parser
  // walking its tokenizer's own tokens (StyleTokenRange::ConsumeBlockInTokens) reads it.
  uint32_t BraceBlockLength() const { return payload.range.end; }

  // The keyword id of an identifier (KeywordId) or of a function name (FunctionKeywordId), 0 for
  // other types; looked up once and cached in the token.
  int32_t KeywordId() const;
  int32_t FunctionKeywordId() const;
  // ASCII case-insensitive equality of the text with lower-case `literal`.
  bool TextEqualsIgnoringCase(const char* literal) const;
  bool TextEquals(const StyleToken& other) const;
  // Token equality: same type and, by type, the texts, numbers, flags or code points.
  bool Equals(const StyleToken& other) const;
  // Appends the token's text form.
  void Serialize(StringAccumulator* out) const;
  // A new string of the token's text.
  RefString TextString() const;
  // The interned string of the token's text. An 8-bit text is looked up as it lies in the input,
  // so a name that is already interned costs no string record.
  RefString InternedText() const;
  // Brings in the intern table slot InternedText will look at, for a parser that knows it will
  // intern this token's text soon; 8-bit texts only (others are left alone). Caches the hash.
  void PrefetchInternedText() const;
  RefStringSpan TextSpan(const RefStringRecord* record) const;
};
static_assert(sizeof(StyleToken) == 24, "a style token is 24 bytes");

// Makes the header word.
constexpr uint32_t MakeTokenHeader(StyleTokenType type, uint32_t block = kTokenBlockNone) {
  return static_cast<uint32_t>(type) | (block << 6);
}

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_TOKEN_H_
