#include "engine/css/cssom/declaration_rule_wrappers.h"

#include "engine/css/cssom/property_set_serializer.h"
#include "engine/css/cssom/style_serialization.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parsed_style_sheet.h"
#include "engine/css/parser/style_sheet_parser.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/property_set.h"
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

bool IsBlank(const RefString& text) {
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  return range.AtEnd();
}

}  // namespace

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
