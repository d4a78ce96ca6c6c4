/*
 * Makes and maintains the script objects over parsed rules. CreateForRule picks the class from the
 * rule's type and links the new object to a sheet or a parent rule; ParentStyleSheet later climbs
 * those links to the sheet. A grouping object keeps one slot for each parsed child and fills it
 * when the child is first asked for. Its edits validate first, then call WillMutateRules, which
 * may point the objects at copied rules, then change the parsed children and the slots together,
 * and end with DidMutateRules.
 */
#include "engine/css/cssom/rule_wrapper.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/declaration_rule_wrappers.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parsed_style_sheet.h"
#include "engine/css/parser/style_sheet_parser.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_parser_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// RuleWrapper's constructor is protected; this class opens it for rules that have no class of
// their own, such as a charset rule.
class PlainRuleWrapper final : public RuleWrapper {
 public:
  explicit PlainRuleWrapper(StyleRule* rule) : RuleWrapper(rule) {}
};

void ReportIndexError(BindingErrorState* errors, uint32_t index) {
  std::string message = "The index " + std::to_string(index) + " is past the end of the rules.";
  errors->ThrowDomException(kIndexSizeErrorCode, message.c_str());
}

}  // namespace

// The closing quote is added here, so the lead must end with the opening one: the lead "Bad rule:
// '" and the text "a{" give "Bad rule: 'a{'.".
RefString QuotedMessage(const char* lead, const RefString& text) {
  StringAccumulator out;
  out.AppendCString(lead);
  out.AppendSpan(RefStringSpan::FromRefString(text));
  out.AppendCString("'.");
  RefString message;
  out.ToString(&message);
  return message;
}

// The casts rely on type() to tell the parsed rule's class. The script interface is chosen from
// the same number, so a new kind needs a branch here and a case in WrapperTypeRecordForRuleType
// that agree.
RuleWrapper* RuleWrapper::CreateForRule(StyleRule* rule, StyleSheet* sheet,
                                        RuleWrapper* parent_rule) {
  RuleWrapper* object;
  if (rule->type() == kRuleTypeStyle) {
    object = MakeGarbageCollected<StyleRuleWrapper>(static_cast<StyleRuleStyle*>(rule));
  } else if (rule->type() == kRuleTypeImport) {
    object = MakeGarbageCollected<ImportRuleWrapper>(static_cast<StyleRuleImport*>(rule));
  } else if (rule->type() == kRuleTypeMedia) {
    object = MakeGarbageCollected<MediaRuleWrapper>(static_cast<StyleRuleMedia*>(rule));
  } else if (rule->type() == kRuleTypeSupports) {
    object = MakeGarbageCollected<GroupingRuleWrapper>(static_cast<GroupRule*>(rule));
  } else if (rule->type() == kRuleTypeKeyframes) {
    object = MakeGarbageCollected<KeyframesRuleWrapper>(static_cast<StyleRuleKeyframes*>(rule));
  } else if (rule->type() == kRuleTypeKeyframe) {
    object = MakeGarbageCollected<KeyframeRuleWrapper>(static_cast<StyleRuleKeyframe*>(rule));
  } else if (rule->type() == kRuleTypePage) {
    object = MakeGarbageCollected<PageRuleWrapper>(static_cast<StyleRulePage*>(rule));
  } else if (rule->type() == kRuleTypeNamespace) {
    object = MakeGarbageCollected<NamespaceRuleWrapper>(static_cast<StyleRuleNamespace*>(rule));
  } else if (rule->type() == kRuleTypeFontFace || rule->type() == kRuleTypeViewport) {
    object =
        MakeGarbageCollected<DeclarationRuleWrapper>(static_cast<StyleRuleDeclarations*>(rule));
  } else {
    object = MakeGarbageCollected<PlainRuleWrapper>(rule);
  }
  // A parent rule wins and the sheet argument is then ignored, since the sheet can be found by
  // climbing. That is why Item can pass a null sheet.
  if (parent_rule != nullptr) {
    object->SetParentRule(parent_rule);
  } else {
    object->SetParentSheet(sheet);
  }
  return object;
}

RefString RuleWrapper::CssText() const {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

void RuleWrapper::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_sheet_);
  tracer->TraceMember(parent_rule_);
  tracer->TraceMember(rule_);
}

// For a style rule inside a supports rule inside a top-level media rule, the loop steps twice and
// reads the sheet from the media rule's object. A detached ancestor has no flag and a null sheet,
// so the objects below it answer null too.
StyleSheet* RuleWrapper::ParentStyleSheet() const {
  const RuleWrapper* current = this;
  while ((current->flags_ & kParentIsRule) != 0) {
    current = current->parent_rule_;
    if (current == nullptr) return nullptr;
  }
  return current->parent_sheet_;
}

RuleWrapper* RuleWrapper::ParentRule() const {
  return (flags_ & kParentIsRule) != 0 ? parent_rule_ : nullptr;
}

// The flag is cleared as well, so both parent lookups answer null; rule_ stays, and the object can
// still be read.
void RuleWrapper::Detach() {
  flags_ &= ~kParentIsRule;
  parent_sheet_ = nullptr;
  parent_rule_ = nullptr;
}

void RuleWrapper::SetParentSheet(StyleSheet* sheet) {
  flags_ &= ~kParentIsRule;
  parent_rule_ = nullptr;
  parent_sheet_ = sheet;
}

void RuleWrapper::SetParentRule(RuleWrapper* rule) {
  flags_ |= kParentIsRule;
  parent_sheet_ = nullptr;
  parent_rule_ = rule;
}

// Null slots are made for the children up front, so that children_ and the parsed list have equal
// lengths before a child object exists.
GroupingRuleWrapper::GroupingRuleWrapper(GroupRule* rule) : RuleWrapper(rule) {
  children_.ReserveCapacity(rule->children().size());
  for (uint32_t i = 0; i < rule->children().size(); ++i) children_.Append(nullptr);
}

// Objects already made move to the rule at the same position in the new group, and nested groups
// repeat this for their own children. Empty slots need nothing, since Item reads the current
// group.
void GroupingRuleWrapper::Reattach(StyleRule* rule) {
  RuleWrapper::Reattach(rule);
  const StyleRuleVector& children = group()->children();
  for (uint32_t i = 0; i < children_.size(); ++i) {
    if (children_[i] != nullptr && i < children.size()) children_[i]->Reattach(children.data()[i]);
  }
}

void GroupingRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  TraceVectorMember(children_, tracer);
  tracer->TraceMember(rule_list_);
}

RuleWrapper* GroupingRuleWrapper::Item(uint32_t index) {
  if (index >= Length()) return nullptr;
  if (children_[index] == nullptr) {
    children_[index] = CreateForRule(group()->children().data()[index], nullptr, this);
  }
  return children_[index];
}

// The list reads through to its owner, so one cached object stays current across inserts and
// deletes.
GroupingRuleList* GroupingRuleWrapper::CssRules() {
  if (rule_list_ == nullptr) rule_list_ = MakeGarbageCollected<GroupingRuleList>(this);
  return rule_list_;
}

uint32_t GroupingRuleWrapper::InsertRule(const RefString& text, uint32_t index,
                                         BindingErrorState* errors) {
  // An index equal to the length appends: with 3 children, 3 is accepted and 4 fails. DeleteRule
  // accepts 0 to 2.
  if (index > Length()) {
    ReportIndexError(errors, index);
    return 0;
  }
  StyleSheet* sheet = ParentStyleSheet();
  ParsedStyleSheet* contents = sheet != nullptr ? sheet->contents() : nullptr;
  const StyleParserContext* context = StyleParserContext::Default();
  if (contents != nullptr && contents->context() != nullptr) {
    context = StyleParserContext::ForStyleSheet(*contents->context(), contents);
  }
  // The parser lets import rules through so that they fail below with a hierarchy error instead of
  // a syntax error. Parsing comes before WillMutateRules, so a rejected text leaves the sheet as
  // it was.
  StyleRule* rule = ParseSingleRule(text, *context, contents, kAllowImportRules);
  if (rule == nullptr) {
    errors->ThrowDomException(kSyntaxErrorCode,
                              QuotedMessage("The text is not a valid rule: '", text));
    return 0;
  }
  if (rule->type() == kRuleTypeNamespace) {
    errors->ThrowDomException(kHierarchyRequestErrorCode,
                              "A namespace rule cannot be inside a grouping rule.");
    return 0;
  }
  if (rule->type() == kRuleTypeImport) {
    errors->ThrowDomException(kHierarchyRequestErrorCode,
                              "An import rule cannot be inside a grouping rule.");
    return 0;
  }
  if (sheet != nullptr) sheet->WillMutateRules();
  // Copy-on-write may have pointed this object at a copy of its rule: read it again.
  GroupRule::InsertChild(group(), index, rule);
  // Inserting at 1 into slots A, B gives A, empty, B, which keeps the cached objects matched to
  // their rules.
  children_.Insert(index, nullptr);
  if (sheet != nullptr) sheet->DidMutateRules();
  return index;
}

void GroupingRuleWrapper::DeleteRule(uint32_t index, BindingErrorState* errors) {
  if (index >= Length()) {
    ReportIndexError(errors, index);
    return;
  }
  StyleSheet* sheet = ParentStyleSheet();
  if (sheet != nullptr) sheet->WillMutateRules();
  GroupRule::RemoveChild(group(), index);
  // Script may still hold this object, so it must lose its parent before the slot goes; afterwards
  // it cannot be reached from here.
  if (children_[index] != nullptr) children_[index]->Detach();
  children_.RemoveAt(index);
  if (sheet != nullptr) sheet->DidMutateRules();
}

void GroupingRuleWrapper::AppendChildText(StringAccumulator* out) {
  for (uint32_t i = 0; i < Length(); ++i) {
    out->AppendCString("  ");
    out->AppendSpan(RefStringSpan::FromRefString(Item(i)->CssText()));
    out->AppendUnit16(u'\n');
  }
}

RefString GroupingRuleWrapper::CssText() const {
  if (type() != kRuleTypeSupports) return RuleWrapper::CssText();
  StringAccumulator out;
  out.AppendCString("@supports ");
  out.AppendSpan(
      RefStringSpan::FromRefString(static_cast<StyleRuleSupports*>(rule())->condition_text()));
  out.AppendCString(" {\n");
  // Writing the children makes their objects on the way, which changes only the cache.
  const_cast<GroupingRuleWrapper*>(this)->AppendChildText(&out);
  out.AppendCString("}");
  RefString text;
  out.ToString(&text);
  return text;
}

void GroupingRuleList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

}  // namespace engine
