/*
 * Turns plain std::string edits into calls on a sheet's rule objects, converting the text with
 * StyleText on the way in. InsertRuleInSheet and SetSheetDisabled act on the sheet itself, while
 * the selector and property edits first go through StyleRuleAt to reach a style rule.
 */
#include "engine/css/test/sheet_object_edits.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"

namespace engine {

namespace {

// A null from RuleAt and a rule of another type both end as null. The type test has to come before
// the cast, since only a style rule may be viewed as a StyleRuleWrapper.
StyleRuleWrapper* StyleRuleAt(StyleSheet* sheet, uint32_t index) {
  RuleWrapper* rule = sheet->RuleAt(index);
  return rule != nullptr && rule->type() == kRuleTypeStyle ? static_cast<StyleRuleWrapper*>(rule)
                                                           : nullptr;
}

}  // namespace

bool InsertRuleInSheet(StyleSheet* sheet, const std::string& text, uint32_t index) {
  BindingErrorState errors;
  sheet->InsertRule(StyleText(text), index, &errors);
  return !errors.HadError();
}

bool SetSelectorTextInSheet(StyleSheet* sheet, uint32_t index, const std::string& text) {
  StyleRuleWrapper* rule = StyleRuleAt(sheet, index);
  if (rule == nullptr) return false;
  rule->SetSelectorText(StyleText(text));
  return true;
}

bool SetRulePropertyInSheet(StyleSheet* sheet, uint32_t index, const std::string& name,
                            const std::string& value) {
  StyleRuleWrapper* rule = StyleRuleAt(sheet, index);
  if (rule == nullptr) return false;
  rule->Style()->SetProperty(StyleText(name), StyleText(value), RefString());
  return true;
}

void SetSheetDisabled(StyleSheet* sheet, bool disabled) { sheet->SetDisabled(disabled); }

}  // namespace engine
