// Edits of a style sheet object as a script would make them, for tests whose files cannot see
// the rule object types (their selector names clash with the node tree's pseudo-element ones).
//
//   InsertRuleInSheet(style->sheet_object(), "p { color: red }", 1);
//
// Main thread; each reports whether the edit raised no error.

#ifndef ENGINE_CSS_TEST_SHEET_OBJECT_EDITS_H_
#define ENGINE_CSS_TEST_SHEET_OBJECT_EDITS_H_

#include <stdint.h>

#include <string>

namespace engine {

class StyleSheet;

bool InsertRuleInSheet(StyleSheet* sheet, const std::string& text, uint32_t index);
// Sets the selector text of the style rule at `index`.
bool SetSelectorTextInSheet(StyleSheet* sheet, uint32_t index, const std::string& text);
// Sets one property of the declarations of the style rule at `index`.
bool SetRulePropertyInSheet(StyleSheet* sheet, uint32_t index, const std::string& name,
                            const std::string& value);
void SetSheetDisabled(StyleSheet* sheet, bool disabled);

}  // namespace engine

#endif  // ENGINE_CSS_TEST_SHEET_OBJECT_EDITS_H_
