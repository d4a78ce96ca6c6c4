#include "engine/css/cssom/rule_property_set_declaration.h"

#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parsed_style_sheet.h"
#include "engine/css/property_set.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_tables.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

namespace {

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

// The property id a name gives; 0 for no property (custom properties are not reached by id).
int32_t PropertyIdOf(const RefString& name) {
  RefStringRecord* record = name.record();
  if (record == nullptr) return 0;
  int32_t id = record->Is8Bit()
                   ? StylePropertyIdFromName(reinterpret_cast<const char*>(record->Characters8()),
                                             record->length)
                   : StylePropertyIdFromName(record->Characters16(), record->length);
  return id == kPropertyVariable ? 0 : id & ~kPropertyIdAliasBit;
}

// "important" in any case.
bool IsImportantText(const RefString& text) {
  static constexpr char kImportant[] = "important";
  if (text.Length() != sizeof(kImportant) - 1) return false;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    if (c != kImportant[i]) return false;
  }
  return true;
}

const StyleParserContext* ContextOf(StyleSheet* sheet) {
  ParsedStyleSheet* contents = sheet != nullptr ? sheet->contents() : nullptr;
  return contents != nullptr ? contents->context() : nullptr;
}

}  // namespace

RulePropertySetDeclaration* RulePropertySetDeclaration::Create(MutablePropertySet* set,
                                                               RuleWrapper* parent_rule) {
  return MakeGarbageCollected<RulePropertySetDeclaration>(set, parent_rule);
}

void RulePropertySetDeclaration::Trace(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const PropertySet*>(set_));
  tracer->TraceMember(parent_rule_);
}

void RulePropertySetDeclaration::SetPropertySet(MutablePropertySet* set) {
  set_ = set;
  HeapWriteBarrier(this, set_);
}

RefString RulePropertySetDeclaration::GetPropertyValue(const RefString& name) const {
  int32_t id = PropertyIdOf(name);
  if (id == 0) return EmptyText();
  RefString text = set_->GetPropertyText(id);
  return text.IsNull() ? EmptyText() : text;
}

RefString RulePropertySetDeclaration::GetPropertyPriority(const RefString& name) const {
  int32_t id = PropertyIdOf(name);
  RefString text;
  MakeRefString(&text, id != 0 && set_->IsImportant(id) ? "important" : "");
  return text;
}

void RulePropertySetDeclaration::SetProperty(const RefString& name, const RefString& value,
                                             const RefString& priority) {
  int32_t id = PropertyIdOf(name);
  if (id == 0) return;
  bool important = !priority.IsNull() && !priority.IsEmpty();
  if (important && !IsImportantText(priority)) return;
  StyleSheet* sheet = parent_rule_ != nullptr ? parent_rule_->ParentStyleSheet() : nullptr;
  if (sheet != nullptr) sheet->WillMutateRules();
  // Copy-on-write may have handed this object the copy's set: set_ is read after it.
  if (value.IsNull() || value.IsEmpty()) {
    RefString old_text;
    (void)set_->RemoveProperty(id, &old_text);
  } else {
    (void)set_->ParseAndSetProperty(id, value, important, ContextOf(sheet));
  }
  if (sheet != nullptr) sheet->DidMutateRules();
}

RefString RulePropertySetDeclaration::RemoveProperty(const RefString& name) {
  int32_t id = PropertyIdOf(name);
  if (id == 0) return EmptyText();
  RefString old_text = GetPropertyValue(name);
  SetProperty(name, EmptyText(), RefString());
  return old_text;
}

RefString RulePropertySetDeclaration::CssText() const {
  RefString text = set_->AsText();
  return text.IsNull() ? EmptyText() : text;
}

void RulePropertySetDeclaration::SetCssText(const RefString& text) {
  StyleSheet* sheet = parent_rule_ != nullptr ? parent_rule_->ParentStyleSheet() : nullptr;
  if (sheet != nullptr) sheet->WillMutateRules();
  (void)set_->ParseDeclarationList(text, ContextOf(sheet));
  if (sheet != nullptr) sheet->DidMutateRules();
}

uint32_t RulePropertySetDeclaration::Length() const { return set_->size(); }

}  // namespace engine
