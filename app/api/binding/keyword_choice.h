// Keyword parameters: a script string that must be one of three fixed texts, read as the index of
// the text it matches (0, 1 or 2).
//
//   inline constexpr app::KeywordTable kStopModes = {{"clear", "keep", "activate"}, false};
//   void Stop(app::KeywordChoice<kStopModes> mode);        // mode.value is 0, 1 or 2
//   prototype->Set(isolate, "stop", app::CreateMemberTemplate(isolate, app::BindMethod(&Stop)));
//
// An exact table compares the texts unit for unit; a case-folding one compares after lowering
// ASCII letters (its texts are written in lower case). Anything else, a string outside the table
// or a value that is no string, refuses the call with the argument error
// (app/api/binding/bound_method_dispatch.h). Pure functions; engine thread for the conversion.

#ifndef APP_API_BINDING_KEYWORD_CHOICE_H_
#define APP_API_BINDING_KEYWORD_CHOICE_H_

#include <stdint.h>

#include <array>
#include <string_view>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

namespace app {

struct KeywordTable {
  std::array<std::string_view, 3> texts;
  // Lower ASCII letters of the script's text before comparing.
  bool fold_ascii_case = false;
};

// The index of `text` in the table, or -1.
int32_t FindKeyword(const KeywordTable& table, std::string_view text);

// An engine string found in the table: its index into `out`; false (and `out` untouched)
// otherwise.
bool ReadThreeKeywordChoice(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            const KeywordTable& table, int32_t* out);

// The parameter kind of a table.
template <const KeywordTable& kTable>
struct KeywordChoice {
  int32_t value = 0;
};

template <const KeywordTable& kTable>
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        KeywordChoice<kTable>* out) {
  return ReadThreeKeywordChoice(isolate, value, kTable, &out->value);
}

}  // namespace app

#endif  // APP_API_BINDING_KEYWORD_CHOICE_H_
