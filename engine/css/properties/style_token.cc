/*
 * Implements the token operations that need more than header bits: keyword lookup, comparison,
 * making strings and writing the token back as CSS text. The payload is a union, so the type
 * decides which member may be read, and it is tested before the payload is used. Two results are
 * cached in the token from const methods: the keyword id in the payload's lower half and the
 * text's hash in its upper half, where they do not disturb each other. PrefetchInternedText leaves
 * the hash that InternedText later picks up.
 */
#include "engine/css/properties/style_token.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/strings/string_hasher.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {

void StyleToken::PrefetchInternedText() const {
  // A 16-bit text is interned through a new string, so there is no hash of the raw text to
  // prepare.
  if (!Is8Bit()) return;
  uint32_t hash = text_hash();
  if (hash == 0) {
    hash = runtime_base::ComputePlainStringHash8(characters8(), length);
    // Other types may use all 8 payload bytes: storing a hash in a dimension token would overwrite
    // half of its number. For those the hash is computed again on each call.
    if (CanCacheTextHash()) payload.text.hash = hash;
  }
  runtime_base::PrefetchInternedString(hash);
}

namespace {

int32_t LookUpKeyword(const StyleToken& token) {
  // A negative id means not looked up yet, while 0 is a cached "no keyword", so unknown names are
  // not searched twice. Whoever makes an identifier or function token must set the id negative,
  // since a zeroed payload reads as "no keyword".
  if (token.payload.keyword_id >= 0) return token.payload.keyword_id;
  int32_t id = 0;
  // StyleKeywordIdFromName traps on names over 42 units, and a style sheet may hold names of any
  // length, so longer ones get 0 here.
  if (token.length > 0 && token.length <= 42) {
    id = token.Is8Bit() ? StyleKeywordIdFromName(reinterpret_cast<const char*>(token.characters8()),
                                                 token.length)
                        : StyleKeywordIdFromName(token.characters16(), token.length);
  }
  token.payload.keyword_id = id;
  return id;
}

}  // namespace

int32_t StyleToken::KeywordId() const {
  // In other types the same bytes mean something else: an unrestricted hash holds 1 there, which
  // would read as the keyword "inherit".
  if (type() != kIdentToken) return 0;
  return LookUpKeyword(*this);
}

int32_t StyleToken::FunctionKeywordId() const {
  if (type() != kFunctionToken) return 0;
  return LookUpKeyword(*this);
}

bool StyleToken::TextEqualsIgnoringCase(const char* literal) const {
  // Optimization: the literal is walked with the text instead of measured first, so that a text
  // whose first units differ costs no length count of the literal.
  for (uint32_t i = 0; i < length; ++i) {
    auto expected = static_cast<unsigned char>(literal[i]);
    // Must come before the comparison. A NUL inside the text would otherwise match the literal's
    // end, and the loop would read on past it.
    if (expected == 0) return false;
    char16_t c = CharacterAt(i);
    // Only the text is folded, so a literal with a capital letter never matches.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != expected) return false;
  }
  // The loop met no NUL in the first length characters, so this read is inside the literal. It
  // refuses a text that is only a prefix: for "aut" against "auto" it finds 'o'.
  return literal[length] == 0;
}

bool StyleToken::TextEquals(const StyleToken& other) const {
  if (length != other.length) return false;
  // The width must agree too, because the same address read in 8-bit and in 16-bit units gives
  // different texts.
  if (characters == other.characters && Is8Bit() == other.Is8Bit()) return true;
  // The length counts units, which equal bytes only for 8-bit text. Other pairs, mixed widths
  // included, are compared unit by unit.
  if (Is8Bit() && other.Is8Bit()) return memcmp(characters, other.characters, length) == 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (CharacterAt(i) != other.CharacterAt(i)) return false;
  }
  return true;
}

bool StyleToken::Equals(const StyleToken& other) const {
  if (type() != other.type()) return false;
  switch (type()) {
    case kDelimiterToken:
      return delimiter() == other.delimiter();
    case kHashToken:
      return payload.hash_kind == other.payload.hash_kind && TextEquals(other);
    case kIdentToken:
    case kFunctionToken:
    case kUrlToken:
    case kStringToken:
    // Note: at-keywords compare their names, so that "@a" and "@b" in two custom property values
    // are seen as a change.
    case kAtKeywordToken:
      return TextEquals(other);
    case kDimensionToken:
      // The unit is compared as written, so "1px" and "1PX" differ; the number and its flags are
      // then checked as for the other numeric types.
      if (!TextEquals(other)) return false;
      [[fallthrough]];
    case kNumberToken:
    case kPercentageToken:
      // The mask takes bit 8 and the sign bits 9 and 10, so "1" and "+1" differ although their
      // values are equal.
      return (header & 0x700) == (other.header & 0x700) && number() == other.number();
    case kUnicodeRangeToken:
      return payload.range.start == other.payload.range.start &&
             payload.range.end == other.payload.range.end;
    // The remaining types are equal by type alone. Two "{" tokens match even when their recorded
    // block lengths differ.
    default:
      return true;
  }
}

RefStringSpan StyleToken::TextSpan(const RefStringRecord* record) const {
  // The text's width is taken from the record, so the record passed in must have the same width as
  // this token's text.
  return RefStringSpan{record, characters, length};
}

RefString StyleToken::TextString() const {
  if (Is8Bit()) {
    return RefString::Adopt(runtime_base::MakeStringRecord8(characters8(), length));
  }
  return MakeRefString16(characters16(), length);
}

RefString StyleToken::InternedText() const {
  if (Is8Bit()) {
    // 0 means that no hash is cached, as for a dimension token, and must not be passed on as if it
    // were one.
    if (uint32_t hash = text_hash(); hash != 0) {
      return RefString::Adopt(
          runtime_base::InternStringCharacters8WithHash(characters8(), length, hash));
    }
    return RefString::Adopt(runtime_base::InternStringCharacters8(characters8(), length));
  }
  // Note: a 16-bit text goes through a new string, which keeps its characters in 8 bits when they
  // fit, so the interned record has the width the text's own string would have.
  return TextString().ToInterned();
}

namespace {

// A span over the token's text whose width the accumulator reads from a stand-in record of the
// same width.
RefStringSpan SpanOf(const StyleToken& token) {
  // Built once and leaked, so spans can point to it for the life of the process. U+0100 is the
  // first character that does not fit in 8 bits; a smaller one could be stored narrow and give the
  // wrong width.
  static const RefStringRecord* const kWide = [] {
    RefString wide = MakeRefString16(u"\u0100", 1);
    return wide.Leak();
  }();
  return RefStringSpan{token.Is8Bit() ? EmptyStringRecord() : kWide, token.characters,
                       token.length};
}

void AppendNumber(const StyleToken& token, StringAccumulator* out) {
  AppendStyleNumber(token.number(), out);
}

}  // namespace

void StyleToken::Serialize(StringAccumulator* out) const {
  RefStringSpan text = SpanOf(*this);
  switch (type()) {
    case kIdentToken:
      SerializeStyleIdentifier(text, out);
      return;
    case kFunctionToken:
      SerializeStyleIdentifier(text, out);
      out->AppendByte('(');
      return;
    case kAtKeywordToken:
      out->AppendByte('@');
      SerializeStyleIdentifier(text, out);
      return;
    case kHashToken:
      out->AppendByte('#');
      // An unrestricted hash such as "#123" need not begin the way an identifier does, so the
      // serializer is told which kind it has.
      SerializeStyleIdentifier(text, out, payload.hash_kind == kHashKindUnrestricted);
      return;
    case kUrlToken:
      out->AppendCString("url(");
      SerializeStyleIdentifier(text, out);
      out->AppendByte(')');
      return;
    case kBadUrlToken:
      // An unquoted url cannot contain "(", so this text is read back as a bad url.
      out->AppendCString("url(()");
      return;
    case kDelimiterToken:
      // A backslash is a delimiter only in front of a newline. Written alone, it would form an
      // escape with whatever follows.
      if (delimiter() == '\\') {
        out->AppendCString("\\\n");
      } else {
        AppendCodePoint(delimiter(), out);
      }
      return;
    case kNumberToken:
      AppendNumber(*this, out);
      return;
    case kPercentageToken:
      AppendNumber(*this, out);
      out->AppendByte('%');
      return;
    case kDimensionToken:
      AppendNumber(*this, out);
      // The unit comes from the token's text, not from its unit code, so units without a code of
      // their own are kept and "_quirkem" does not turn into "em".
      SerializeStyleIdentifier(text, out);
      return;
    case kIncludeMatchToken:
      out->AppendCString("~=");
      return;
    case kDashMatchToken:
      out->AppendCString("|=");
      return;
    case kPrefixMatchToken:
      out->AppendCString("^=");
      return;
    case kSuffixMatchToken:
      out->AppendCString("$=");
      return;
    case kSubstringMatchToken:
      out->AppendCString("*=");
      return;
    case kColumnToken:
      out->AppendCString("||");
      return;
    case kUnicodeRangeToken: {
      char buffer[32];
      // The longest result is 19 characters, two 8-digit numbers plus "U+" and "-", so it fits the
      // buffer with its NUL.
      snprintf(buffer, sizeof(buffer), "U+%X-%X", payload.range.start, payload.range.end);
      out->AppendCString(buffer);
      return;
    }
    case kWhitespaceToken:
      out->AppendByte(' ');
      return;
    case kCdoToken:
      out->AppendCString("<!--");
      return;
    case kCdcToken:
      out->AppendCString("-->");
      return;
    case kColonToken:
      out->AppendByte(':');
      return;
    case kSemicolonToken:
      out->AppendByte(';');
      return;
    case kCommaToken:
      out->AppendByte(',');
      return;
    case kLeftParenthesisToken:
      out->AppendByte('(');
      return;
    case kRightParenthesisToken:
      out->AppendByte(')');
      return;
    case kLeftBracketToken:
      out->AppendByte('[');
      return;
    case kRightBracketToken:
      out->AppendByte(']');
      return;
    case kLeftBraceToken:
      out->AppendByte('{');
      return;
    case kRightBraceToken:
      out->AppendByte('}');
      return;
    case kStringToken:
      SerializeStyleString(text, out);
      return;
    case kBadStringToken:
      // An unescaped newline ends a string as a bad string, so the quote and newline read back as
      // this same token.
      out->AppendCString("\"\n");
      return;
    // Neither has a text form, so nothing is appended.
    case kEndOfFileToken:
    case kCommentToken:
      return;
  }
}

}  // namespace engine
