#include "engine/css/cssom/declaration_rule_wrappers.h"

#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

RefString Finish(const StringAccumulator& out) {
  RefString text;
  out.ToString(&text);
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

void AppendText(StringAccumulator* out, const RefString& text) {
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

// The declarations' text and one space, or nothing for an empty set.
void AppendDeclarations(StringAccumulator* out, const PropertySet* properties) {
  if (properties == nullptr) return;
  RefString text = PropertySetSerializer(*properties).AsText();
  if (text.IsEmpty()) return;
  AppendText(out, text);
  out->AppendCString(" ");
}

// The rule's declarations as a mutable set of its own, replacing an immutable (possibly shared)
// one in the rule. The copy keeps the set's parser mode.
template <typename Rule>
MutablePropertySet* EnsureMutableProperties(Rule* rule) {
  const PropertySet* properties = rule->properties();
  if (properties != nullptr && properties->is_mutable()) {
    return const_cast<MutablePropertySet*>(static_cast<const MutablePropertySet*>(properties));
  }
  MutablePropertySet* copy = properties != nullptr ? MutablePropertySet::CreateCopy(*properties)
                                                   : MutablePropertySet::Create(0);
  rule->set_properties(copy);
  return copy;
}

// The declaration object of `wrapper`, made on first request over the rule's own mutable set.
template <typename Rule>
RuleStyleDeclaration* EnsureStyle(RuleWrapper* wrapper, Rule* rule,
                                        RuleStyleDeclaration** style) {
  if (*style == nullptr) {
    *style = RuleStyleDeclaration::Create(EnsureMutableProperties(rule), wrapper);
    HeapWriteBarrier(wrapper, *style);
  }
  return *style;
}

bool IsBlank(const RefString& text) {
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  return range.AtEnd();
}

}  // namespace

// Copy-on-write gave the object a copy of its rule: the declaration object, when there is one,
// edits the copy's declarations from now on.
void PageRuleWrapper::Reattach(StyleRule* rule) {
  RuleWrapper::Reattach(rule);
  if (style_ != nullptr) style_->SetPropertySet(EnsureMutableProperties(page_rule()));
}

void PageRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  tracer->TraceMember(style_);
}

RuleStyleDeclaration* PageRuleWrapper::Style() {
  return EnsureStyle(this, page_rule(), &style_);
}

void DeclarationRuleWrapper::Reattach(StyleRule* rule) {
  RuleWrapper::Reattach(rule);
  if (style_ != nullptr) style_->SetPropertySet(EnsureMutableProperties(declarations_rule()));
}

void DeclarationRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  tracer->TraceMember(style_);
}

RuleStyleDeclaration* DeclarationRuleWrapper::Style() {
  return EnsureStyle(this, declarations_rule(), &style_);
}

RefString PageRuleWrapper::SelectorText() const {
  if (!page_rule()->selector().IsValid()) {
    RefString empty;
    MakeRefString(&empty, "");
    return empty;
  }
  return page_rule()->selector().ToText();
}

void PageRuleWrapper::SetSelectorText(const RefString& text) {
  // An empty text would parse as the selector of every page; it is refused like an invalid one.
  if (IsBlank(text)) return;
  StyleSheet* sheet = ParentStyleSheet();
  SelectorList selector =
      ParsePageSelectorText(text, sheet != nullptr ? sheet->contents() : nullptr);
  if (!selector.IsValid()) return;
  if (sheet != nullptr) sheet->WillMutateRules();
  // Copy-on-write may have pointed this object at a copy: page_rule() reads it anew.
  page_rule()->ReplaceSelector(std::move(selector));
  if (sheet != nullptr) sheet->DidMutateRules();
}

RefString PageRuleWrapper::CssText() const {
  StringAccumulator out;
  out.AppendCString("@page ");
  RefString selector = SelectorText();
  if (!selector.IsEmpty()) {
    AppendText(&out, selector);
    out.AppendCString(" ");
  }
  out.AppendCString("{ ");
  AppendDeclarations(&out, page_rule()->properties());
  out.AppendCString("}");
  return Finish(out);
}

RefString NamespaceRuleWrapper::CssText() const {
  StringAccumulator out;
  out.AppendCString("@namespace ");
  const RefString& prefix = namespace_rule()->prefix().string();
  if (!prefix.IsEmpty()) {
    SerializeStyleIdentifier(RefStringSpan::FromRefString(prefix), &out);
    out.AppendCString(" ");
  }
  out.AppendCString("url(");
  SerializeStyleString(RefStringSpan::FromRefString(namespace_rule()->uri().string()), &out);
  out.AppendCString(");");
  return Finish(out);
}

RefString DeclarationRuleWrapper::CssText() const {
  StringAccumulator out;
  out.AppendCString(declarations_rule()->type() == kRuleTypeFontFace ? "@font-face { "
                                                                     : "@viewport { ");
  AppendDeclarations(&out, declarations_rule()->properties());
  out.AppendCString("}");
  return Finish(out);
}

}  // namespace engine
