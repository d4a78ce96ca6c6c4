#include "engine/css/values/token_sequence.h"

#include <string.h>

#include "base/check/check.h"
#include "engine/css/parser/style_sheet_parser.h"
#include "engine/css/property_set.h"
#include "engine/css/property_syntax.h"
#include "engine/css/style_parser_context.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

bool HasText(StyleTokenType type) {
  switch (type) {
    case kIdentToken:
    case kFunctionToken:
    case kAtKeywordToken:
    case kHashToken:
    case kUrlToken:
    case kDimensionToken:
    case kStringToken:
      return true;
    default:
      return false;
  }
}

}  // namespace

TokenSequenceData* TokenSequenceData::Create(StyleTokenRange range, uint8_t syntax_flag,
                                             uint8_t second_flag) {
  auto* data = new TokenSequenceData();
  data->syntax_flag_ = syntax_flag;
  data->second_flag_ = second_flag;
  data->SetTokens(range);
  return data;
}

void TokenSequenceData::SetTokens(StyleTokenRange range) {
  // One backing string holds every text; the copies point into it. A single 16-bit text makes
  // the whole string 16-bit, so that every copy has the same width. The string and the token
  // vector are sized once from a first pass, so that a long value costs two allocations.
  uint64_t total = 0;
  bool narrow = true;
  for (const StyleToken* t = range.begin(); t != range.end(); ++t) {
    if (!HasText(t->type()) || t->length == 0) continue;
    total += t->length;
    if (!t->Is8Bit()) narrow = false;
  }
  KILN_CHECK(total <= UINT32_MAX, "token texts longer than 2^32 - 1 characters");
  uint32_t length = static_cast<uint32_t>(total);
  uint8_t* characters8 = nullptr;
  char16_t* characters16 = nullptr;
  backing_ = RefString::Adopt(
      narrow ? runtime_base::MakeUninitializedStringRecord8(length, &characters8)
             : runtime_base::MakeUninitializedStringRecord16(length, &characters16));
  tokens_.Clear();
  tokens_.ReserveCapacity(range.size());
  uint32_t offset = 0;
  for (const StyleToken* t = range.begin(); t != range.end(); ++t) {
    StyleToken copy = *t;
    if (HasText(t->type())) {
      copy.text_width = narrow ? 1 : 0;
      if (narrow) {
        copy.characters = characters8 + offset;
        if (t->length != 0) memcpy(characters8 + offset, t->characters8(), t->length);
      } else {
        copy.characters = characters16 + offset;
        if (t->Is8Bit()) {
          for (uint32_t i = 0; i < t->length; ++i) characters16[offset + i] = t->characters8()[i];
        } else if (t->length != 0) {
          memcpy(characters16 + offset, t->characters16(), t->length * sizeof(char16_t));
        }
      }
      offset += t->length;
    }
    tokens_.Append(copy);
  }
}

const ImmutablePropertySet* TokenSequenceData::PropertySet() {
  if (parsed_ != 0) return property_set_.Get();
  // The handle roots a parsed set and gives its node back when the parse gave nothing.
  property_set_ = ParsePropertySetFromBlockTokens(Range());
  parsed_ = 1;
  return property_set_.Get();
}

bool TokenSequenceData::TokensEqual(const BufferVector<StyleToken>& a,
                                    const BufferVector<StyleToken>& b) {
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    if (!a[i].Equals(b[i])) return false;
  }
  return true;
}

void TokenSequenceData::Release() {
  if (--count_ == 0) delete this;
}

RefString TokenSequenceData::Serialize() const {
  StringAccumulator text;
  for (const StyleToken& token : tokens_) token.Serialize(&text);
  RefString out;
  text.ToString(&out);
  return out;
}

const StyleValue* TokenSequenceData::ParseForSyntax(const PropertySyntax& syntax) const {
  return syntax.ParseValue(Range(), *StyleParserContext::Default(), syntax_flag_);
}

}  // namespace engine
