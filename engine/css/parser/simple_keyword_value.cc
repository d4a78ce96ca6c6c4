#include "engine/css/parser/simple_keyword_value.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

constexpr uint32_t kLongestKeyword = 42;

// ASCII case-insensitive comparison with a lower-case literal of 7 letters, the length of both
// CSS-wide keywords read here.
bool EqualsKeywordLiteral(const RefString& text, const char (&literal)[8]) {
  if (text.Length() != 7) return false;
  for (uint32_t i = 0; i < 7; ++i) {
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + ('a' - 'A'));
    if (c != static_cast<char16_t>(literal[i])) return false;
  }
  return true;
}

}  // namespace

int32_t KeywordIdOfText(const RefString& text) {
  uint32_t length = text.Length();
  if (length == 0 || length > kLongestKeyword) return 0;
  RefStringRecord* record = text.record();
  if (record->Is8Bit()) {
    return StyleKeywordIdFromName(reinterpret_cast<const char*>(record->Characters8()), length);
  }
  return StyleKeywordIdFromName(record->Characters16(), length);
}

const StyleValue* ParseSimpleKeywordValue(int32_t property, const RefString& text,
                                          int32_t parser_mode) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // 1. Properties that take more than keywords: only the two CSS-wide words, and only for a
  // longhand that may hold them.
  if (!IsKeywordOnlyProperty(property)) {
    const StyleValue* value = nullptr;
    if (EqualsKeywordLiteral(text, "initial")) {
      value = pool.initial_value();
    } else if (EqualsKeywordLiteral(text, "inherit")) {
      value = pool.inherit_value();
    }
    if (value == nullptr) return nullptr;
    if (ShorthandLonghands(property).count != 0 || !IsAssignableLonghand(property)) return nullptr;
    return value;
  }
  // 2. The whole text as one keyword.
  int32_t keyword = KeywordIdOfText(text);
  if (keyword == 0) return nullptr;
  if (keyword == kKeywordInherit) return pool.inherit_value();
  if (keyword == kKeywordInitial) return pool.initial_value();
  if (!IsValidKeywordForProperty(property, keyword, parser_mode)) return nullptr;
  return pool.GetIdentifierStyleValue(keyword);
}

}  // namespace engine
