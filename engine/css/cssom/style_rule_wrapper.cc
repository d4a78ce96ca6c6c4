/*
 * Gives style, import and media rules their objects: each writes its rule back as text and makes
 * the objects hanging off it (declaration block, imported sheet, media list) on first request,
 * then keeps them. Selector edits run between the parent sheet's WillMutateRules and
 * DidMutateRules. The first of these may swap the sheet's rules for a copy and call Reattach,
 * which moves the objects already handed out to the copied rule, so callers keep the same objects
 * across an edit.
 */
#include "engine/css/cssom/style_rule_wrapper.h"

#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/selector_parser.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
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
  // The accumulator may leave the string null; rule text is then the empty string instead, so
  // CssText does not return null.
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

void AppendText(StringAccumulator* out, const RefString& text) {
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

// The rule's declarations as a mutable set of its own, replacing an immutable one in the rule.
MutablePropertySet* EnsureMutableProperties(StyleRuleStyle* rule) {
  const PropertySet* properties = rule->properties();
  if (properties != nullptr && properties->is_mutable()) {
    // A set that is already mutable is handed out itself, so repeated calls for one rule give the
    // same set and earlier edits stay visible.
    return const_cast<MutablePropertySet*>(static_cast<const MutablePropertySet*>(properties));
  }
  MutablePropertySet* copy = properties != nullptr ? MutablePropertySet::CreateCopy(*properties)
                                                   : MutablePropertySet::Create(0);
  rule->set_properties(copy);
  return copy;
}

}  // namespace

void StyleRuleWrapper::Reattach(StyleRule* rule) {
  RuleWrapper::Reattach(rule);
  // The base call has to come first, since style_rule() is read here and must give the new rule. A
  // block not yet made needs nothing: Style() will start from whatever rule is current then.
  if (style_ != nullptr) style_->SetPropertySet(EnsureMutableProperties(style_rule()));
}

void StyleRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  tracer->TraceMember(style_);
}

RuleStyleDeclaration* StyleRuleWrapper::Style() {
  if (style_ == nullptr) {
    style_ = RuleStyleDeclaration::Create(EnsureMutableProperties(style_rule()), this);
    HeapWriteBarrier(this, style_);
  }
  return style_;
}

RefString StyleRuleWrapper::SelectorText() const {
  // A flag of its own marks the text as held, so even a null or empty result is not built again.
  if (!text_cached_) {
    selector_text_ = BuildSelectorText();
    text_cached_ = true;
  }
  return selector_text_;
}

RefString StyleRuleWrapper::BuildSelectorText() const { return style_rule()->selectors().ToText(); }

void StyleRuleWrapper::SetSelectorText(const RefString& text) {
  StyleSheet* sheet = ParentStyleSheet();
  // A rule without a parent sheet can still be edited: it is parsed with the default context and
  // no namespaces, and the sheet notifications are left out.
  ParsedStyleSheet* contents = sheet != nullptr ? sheet->contents() : nullptr;
  const StyleParserContext* context = contents != nullptr && contents->context() != nullptr
                                          ? contents->context()
                                          : StyleParserContext::Default();
  SelectorList selectors = SelectorParser::ParseSelector(
      text, *context, contents != nullptr ? &contents->namespaces() : nullptr);
  // Parsing is finished before the sheet hears of a change, so an invalid text neither copies
  // shared rules nor drops the cached text.
  if (!selectors.IsValid()) return;
  if (sheet != nullptr) sheet->WillMutateRules();
  // Copy-on-write may have pointed this object at a copy of its rule: style_rule() reads it anew.
  style_rule()->ReplaceSelectors(std::move(selectors));
  // The given text is not kept; the next SelectorText() writes it from the parsed selectors.
  selector_text_ = RefString();
  text_cached_ = false;
  if (sheet != nullptr) sheet->DidMutateRules();
}

RefString StyleRuleWrapper::CssText() const {
  StringAccumulator out;
  AppendText(&out, SelectorText());
  out.AppendCString(" { ");
  const PropertySet* properties = style_rule()->properties();
  RefString declarations;
  if (properties != nullptr) declarations = PropertySetSerializer(*properties).AsText();
  // Without declarations the result is "a { }"; with them it is "a { color: red; }", the extra
  // space coming only with the text.
  if (!declarations.IsEmpty()) {
    AppendText(&out, declarations);
    out.AppendCString(" ");
  }
  out.AppendCString("}");
  return Finish(out);
}

void ImportRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  tracer->TraceMember(imported_sheet_);
  tracer->TraceMember(made_for_);
}

StyleSheet* ImportRuleWrapper::ImportedSheet() {
  ParsedStyleSheet* contents = import_rule()->imported_sheet();
  if (contents == nullptr) return nullptr;
  // A reload gives the rule a new imported sheet: the object follows it.
  if (imported_sheet_ == nullptr || made_for_ != contents) {
    imported_sheet_ = StyleSheet::CreateWithOwnerRule(contents, this);
    made_for_ = contents;
    HeapWriteBarrier(this, imported_sheet_);
    HeapWriteBarrier(this, made_for_);
  }
  return imported_sheet_;
}

RefString ImportRuleWrapper::CssText() const {
  StringAccumulator out;
  out.AppendCString("@import url(\"");
  AppendText(&out, import_rule()->href());
  out.AppendCString("\")");
  // An href of a.css with the query print gives @import url("a.css") print; and without a query
  // text the semicolon follows the bracket directly.
  if (import_rule()->media() != nullptr) {
    RefString media = import_rule()->media()->ToText();
    if (!media.IsEmpty()) {
      out.AppendCString(" ");
      AppendText(&out, media);
    }
  }
  out.AppendCString(";");
  return Finish(out);
}

void MediaRuleWrapper::Reattach(StyleRule* rule) {
  GroupingRuleWrapper::Reattach(rule);
  // A list already handed out is moved to the new rule's queries; otherwise Media() makes one from
  // them later.
  if (media_list_ != nullptr && media_rule()->media() != nullptr) {
    media_list_->Reattach(const_cast<ParsedMediaQueryList*>(media_rule()->media()));
  }
}

void MediaRuleWrapper::Trace(GcTracer* tracer) const {
  GroupingRuleWrapper::Trace(tracer);
  tracer->TraceMember(media_list_);
}

RefString MediaRuleWrapper::CssText() const {
  StringAccumulator out;
  out.AppendCString("@media ");
  if (media_rule()->media() != nullptr) {
    RefString media = media_rule()->media()->ToText();
    // The space after the queries is added only with them, so a rule without any starts "@media {"
    // and not with two spaces.
    if (!media.IsEmpty()) {
      AppendText(&out, media);
      out.AppendCString(" ");
    }
  }
  out.AppendCString("{\n");
  // Writing the children makes their objects on the way, which changes only the cache.
  const_cast<MediaRuleWrapper*>(this)->AppendChildText(&out);
  out.AppendCString("}");
  return Finish(out);
}

RefString MediaRuleWrapper::MediaText() const {
  if (media_rule()->media() == nullptr) return RefString();
  return media_rule()->media()->ToText();
}

MediaList* MediaRuleWrapper::Media() {
  // The rule's queries are checked before the kept list, so a list made earlier is not returned
  // once the rule has none.
  if (media_rule()->media() == nullptr) return nullptr;
  if (media_list_ == nullptr) {
    // The list edits the rule's own queries: the rule holds them counted and changes go through
    // the sheet's mutation protocol.
    media_list_ = MakeGarbageCollected<MediaList>(
        const_cast<ParsedMediaQueryList*>(media_rule()->media()), nullptr, this);
  }
  return media_list_;
}

}  // namespace engine
