/*
 * Scans the table from index 0 and stops at the first match, so of two equal texts the lower index
 * wins. The script value is turned into UTF-8 before the scan, and a failed conversion ends the
 * read like a miss.
 */
#include "app/api/binding/keyword_choice.h"

#include <string>

#include "app/api/binding/script_value_conversion.h"
#include "base/text/ascii_case.h"

namespace app {

int32_t FindKeyword(const KeywordTable& table, std::string_view text) {
  for (size_t i = 0; i < table.texts.size(); ++i) {
    const bool same = table.fold_ascii_case ? base::LoweredEqualsAsciiText(text, table.texts[i])
                                            : text == table.texts[i];
    if (same) return static_cast<int32_t>(i);
  }
  return -1;
}

bool ReadThreeKeywordChoice(v8::Isolate*, v8::Local<v8::Value> value, const KeywordTable& table,
                            int32_t* out) {
  std::string text;
  if (!ScriptValueToUtf8String(value, &text)) return false;
  const int32_t index = FindKeyword(table, text);
  // The -1 of a miss ends here, so it never reaches `out`.
  if (index < 0) return false;
  *out = index;
  return true;
}

}  // namespace app
