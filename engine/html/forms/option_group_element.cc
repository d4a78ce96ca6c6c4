#include "engine/html/forms/option_group_element.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_names.h"
#include "engine/html/html_dimension.h"
#include "engine/html/legacy_color.h"

namespace engine {
namespace {

// The shadow label's id, its role and the insertion point's selector (the group's options).
inline constexpr char kGroupLabelId[] = "optgroup-label";
inline constexpr char kGroupLabelRole[] = "group";
inline constexpr char kGroupLabelStyle[] = "display: block; font-weight: bold";
inline constexpr char kGroupOptionsSelector[] = "option,hr";

RefString MakeText(const char* text) {
  RefString value;
  MakeRefString(&value, text);
  return value;
}

}  // namespace

OptionGroupElement* OptionGroupElement::Create(Document& document) {
  auto* group = MakeNode<OptionGroupElement>(&document);
  group->BuildShadowTree(group->EnsureBuiltInShadowRoot());
  return group;
}

OptionGroupElement::OptionGroupElement(Document* document)
    : HtmlElement(GetSelectNames().optgroup_tag, document) {}

void OptionGroupElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(label_);
  HtmlElement::Trace(tracer);
}

void OptionGroupElement::BuildShadowTree(ShadowRoot* root) {
  Document* document = this->document();
  if (root == nullptr || document == nullptr) return;
  const SelectNames& names = GetSelectNames();
  // Errors of these appends (none are expected) are dropped.
  BindingErrorState errors;
  label_ = DivElement::Create(*document);
  label_->SetAttribute(names.role_attr, MakeText(kGroupLabelRole));
  label_->SetAttribute(names.aria_hidden_attr, MakeText(""));
  label_->SetAttribute(names.style_attr, MakeText(kGroupLabelStyle));
  label_->SetAttribute(GetDomNames().id_attr, MakeText(kGroupLabelId));
  root->AppendChild(label_, &errors);
  ContentElement* point = ContentElement::Create(*document, names.content_tag);
  point->SetAttribute(names.select_attr, MakeText(kGroupOptionsSelector));
  root->AppendChild(point, &errors);
  UpdateGroupLabel();
}

SelectElement* OptionGroupElement::OwnerSelectElement() const {
  for (Node* node = parentNode(); node != nullptr; node = node->parentNode()) {
    if (SelectElement* select = ToSelectElement(node)) return select;
  }
  return nullptr;
}

RefString OptionGroupElement::GroupLabelText() const {
  RefString label = StripAndSimplifyHtmlWhiteSpace(GetStoredAttribute(GetSelectNames().label_attr));
  if (label.IsNull()) MakeRefString(&label, "");
  return label;
}

void OptionGroupElement::UpdateGroupLabel() {
  if (label_ == nullptr) return;
  RefString text = GroupLabelText();
  label_->SetTextContent(text);
  label_->SetAttribute(GetSelectNames().aria_hidden_attr, text);
}

RefString OptionGroupElement::DefaultToolTip() const {
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr) return RefString();
  return select->ValidationMessageUnlessNoValidate();
}

void OptionGroupElement::AccessKeyAction(bool) {
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr || select->document() == nullptr ||
      select->document()->focused_element() == select) {
    return;
  }
  select->Focus(FocusRequest{0, 1, nullptr});
  DispatchSimulatedClick(select, nullptr, SimulatedClickEvents::kClickOnly,
                         SimulatedClickCreation::kFromUserAgent);
}

bool OptionGroupElement::IsDisabledFormControl() const {
  return !GetStoredAttribute(GetFormNames().disabled_attr).IsNull();
}

bool OptionGroupElement::SupportsFocus() const {
  SelectElement* select = OwnerSelectElement();
  if (select != nullptr && select->UsesMenuList()) return false;
  return HtmlElement::SupportsFocus();
}

void OptionGroupElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  if (change.name == GetFormNames().disabled_attr) {
    SchedulePseudoStateInvalidation(*this, kDisabledPseudoState);
    SchedulePseudoStateInvalidation(*this, kEnabledPseudoState);
  } else if (change.name == GetSelectNames().label_attr) {
    UpdateGroupLabel();
  }
}

int32_t OptionGroupElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  SelectElement* select = OwnerSelectElement();
  if (select != nullptr && insertion_point == select) select->OptGroupInsertedOrRemoved();
  return result;
}

void OptionGroupElement::RemovedFrom(ParentNode* insertion_point) {
  if (SelectElement* select = ToSelectElement(insertion_point)) {
    Node* parent = parentNode();
    if (parent == nullptr || parent->IsShadowRoot()) select->OptGroupInsertedOrRemoved();
  }
  HtmlElement::RemovedFrom(insertion_point);
}

Element* OptionGroupElement::CreateBareClone() {
  if (document() == nullptr) return MakeNode<OptionGroupElement>(document());
  return Create(*document());
}

// The horizontal rule. ----------------------------------------------------------------------------

namespace {

bool IsSelectOrGroupInSelect(const Node* node) {
  if (node == nullptr || !node->IsElementNode()) return false;
  if (ToSelectElement(const_cast<Node*>(node)) != nullptr) return true;
  return static_cast<const Element*>(node)->HasHtmlTagName(GetSelectNames().optgroup) &&
         ToSelectElement(node->parentNode()) != nullptr;
}

// The select whose list an hr child of `parent` belongs to.
SelectElement* ListOwnerOf(Node* parent) {
  if (SelectElement* select = ToSelectElement(parent)) return select;
  if (IsSelectOrGroupInSelect(parent)) return ToSelectElement(parent->parentNode());
  return nullptr;
}

}  // namespace

HorizontalRuleElement* HorizontalRuleElement::Create(Document& document) {
  return MakeNode<HorizontalRuleElement>(&document);
}

HorizontalRuleElement::HorizontalRuleElement(Document* document)
    : HtmlElement(GetSelectNames().hr_tag, document) {}

namespace {

bool IsOptionGroup(const Node* node) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(GetSelectNames().optgroup);
}

}  // namespace

int32_t HorizontalRuleElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  // The select that owns the rule (its parent, or its option group's parent) is told when the
  // rule came in with it as the insertion point, or with an option group of it.
  if (SelectElement* select = ListOwnerOf(parentNode())) {
    if (insertion_point == select ||
        (IsOptionGroup(insertion_point) && insertion_point->parentNode() == select)) {
      select->OnSeparatorChanged();
    }
  }
  return result;
}

void HorizontalRuleElement::RemovedFrom(ParentNode* insertion_point) {
  // Leaving a select (by itself or inside an option group), or an option group of one, changes
  // that select's list.
  if (SelectElement* select = ToSelectElement(insertion_point)) {
    if (parentNode() == nullptr || IsOptionGroup(parentNode())) select->OnSeparatorChanged();
  } else if (IsOptionGroup(insertion_point)) {
    if (SelectElement* owner = ToSelectElement(insertion_point->parentNode())) {
      owner->OnSeparatorChanged();
    }
  }
  HtmlElement::RemovedFrom(insertion_point);
}

namespace {

struct RuleNames {
  QualifiedName* align;
  QualifiedName* width;
  QualifiedName* color;
  QualifiedName* noshade;
  QualifiedName* size;
};

const RuleNames& HrNames() {
  static const RuleNames names = {AttributeName("align"), AttributeName("width"),
                                  AttributeName("color"), AttributeName("noshade"),
                                  AttributeName("size")};
  return names;
}

void SetRuleValue(MutablePropertySet* style, int32_t property, const StyleValue* value) {
  (void)style->SetExpandingShorthand(property, value, false);
}

void SetRuleKeyword(MutablePropertySet* style, int32_t property, int32_t keyword) {
  SetRuleValue(style, property, StyleValuePool::Instance().GetIdentifierStyleValue(keyword));
}

void SetRulePixels(MutablePropertySet* style, int32_t property, double pixels) {
  SetRuleValue(style, property, StyleValuePool::Instance().CreateNumeric(pixels, kUnitPixels));
}

// The whole text as a decimal integer (white space around it and a sign allowed); "0%" and
// "5px" are not integers.
bool RuleInteger(const RefString& value, int32_t* number) {
  const uint32_t length = value.Length();
  uint32_t i = 0;
  auto space = [&](uint32_t at) {
    const char16_t c = value[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  };
  while (i < length && space(i)) ++i;
  uint32_t end = length;
  while (end > i && space(end - 1)) --end;
  bool negative = false;
  if (i < end && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i >= end) return false;
  int64_t result = 0;
  for (; i < end; ++i) {
    const char16_t c = value[i];
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
    if (result > INT32_MAX) return false;
  }
  *number = static_cast<int32_t>(negative ? -result : result);
  return true;
}

// The grey of a rule drawn without shading.
constexpr uint32_t kNoShadeGrey = 0xFF808080;

}  // namespace

bool HorizontalRuleElement::IsPresentationAttribute(const QualifiedName* name) const {
  const RuleNames& names = HrNames();
  return name == names.align || name == names.width || name == names.color ||
         name == names.noshade || name == names.size || HtmlElement::IsPresentationAttribute(name);
}

void HorizontalRuleElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                            const RefString& value,
                                                            MutablePropertySet* style) {
  const RuleNames& names = HrNames();
  if (name == names.align) {
    if (EqualsIgnoringAsciiCase(value, "left")) {
      SetRulePixels(style, kPropertyMarginLeft, 0);
      SetRuleKeyword(style, kPropertyMarginRight, kKeywordAuto);
    } else if (EqualsIgnoringAsciiCase(value, "right")) {
      SetRuleKeyword(style, kPropertyMarginLeft, kKeywordAuto);
      SetRulePixels(style, kPropertyMarginRight, 0);
    } else {
      SetRuleKeyword(style, kPropertyMarginLeft, kKeywordAuto);
      SetRuleKeyword(style, kPropertyMarginRight, kKeywordAuto);
    }
  } else if (name == names.width) {
    int32_t number = 0;
    if (RuleInteger(value, &number) && number == 0) {
      SetRulePixels(style, kPropertyWidth, 1);
    } else {
      AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
    }
  } else if (name == names.color) {
    SetRuleKeyword(style, kPropertyBorderStyle, kKeywordSolid);
    AddColorToStyle(style, kPropertyBorderColor, value);
    AddColorToStyle(style, kPropertyBackgroundColor, value);
  } else if (name == names.noshade) {
    if (!HasAttribute(names.color)) {
      SetRuleKeyword(style, kPropertyBorderStyle, kKeywordSolid);
      const StyleValue* grey = StyleValuePool::Instance().GetColorStyleValue(kNoShadeGrey);
      SetRuleValue(style, kPropertyBorderColor, grey);
      SetRuleValue(style, kPropertyBackgroundColor, grey);
    }
  } else if (name == names.size) {
    int32_t size = 0;
    if (!RuleInteger(value, &size)) size = 0;
    if (size <= 1) {
      SetRulePixels(style, kPropertyBorderBottomWidth, 0);
    } else {
      SetRulePixels(style, kPropertyHeight, static_cast<double>(size) - 2);
    }
  } else {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

Element* HorizontalRuleElement::CreateBareClone() {
  if (document() == nullptr) return MakeNode<HorizontalRuleElement>(document());
  return Create(*document());
}

}  // namespace engine
