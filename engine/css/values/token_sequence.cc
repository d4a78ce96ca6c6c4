#include "engine/css/values/token_sequence.h"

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

TokenSequenceData* TokenSequenceData::Create(StyleTokenRange range, uint8_t syntax_flag) {
  auto* data = new TokenSequenceData();
  data->syntax_flag_ = syntax_flag;
  // One backing string holds every text; the copies point into it.
  StringAccumulator texts;
  bool wide = false;
  for (const StyleToken* t = range.begin(); t != range.end(); ++t) {
    if (HasText(t->type()) && !t->Is8Bit()) wide = true;
  }
  if (wide) texts.AppendUnit16(0x100);  // forces 16-bit storage; skipped below
  for (const StyleToken* t = range.begin(); t != range.end(); ++t) {
    if (!HasText(t->type())) continue;
    for (uint32_t i = 0; i < t->length; ++i) texts.AppendUnit16(t->CharacterAt(i));
  }
  texts.ToString(&data->backing_);
  uint32_t offset = wide ? 1 : 0;
  const RefStringRecord* record = data->backing_.record();
  for (const StyleToken* t = range.begin(); t != range.end(); ++t) {
    StyleToken copy = *t;
    if (HasText(t->type())) {
      copy.text_width = record->Is8Bit() ? 1 : 0;
      copy.characters = record->Is8Bit()
                            ? static_cast<const void*>(record->Characters8() + offset)
                            : static_cast<const void*>(record->Characters16() + offset);
      offset += t->length;
    }
    data->tokens_.Append(copy);
  }
  return data;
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
