/*
 * Answers reads of a node's computed style and refuses writes with a read-only error. The central
 * path is GetPropertyValue: it picks the styled node, brings style up to date, decides from the
 * property, style and layout node whether layout matters, runs layout if so, and only then builds
 * the value. The text getters, the serialization, the comparison and the copying all go through
 * it, while custom properties take a separate path through the style's tables. Each update can
 * replace styles and pseudo-elements, so node and style are fetched again after it. Values that
 * could not be built are noted in one list shared by all declarations.
 */
#include "engine/css/cssom/computed_style_declaration.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/computed/font_assembler.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;

// Box flag of a layout node's flag word, and the kind of a node that holds grid tracks.
constexpr uint32_t kLayoutBoxFlag = 0x10000;
constexpr int32_t kTrackContainerKind = 22;

// Pseudo ids that have a generated pseudo-element slot of their own.
bool IsGeneratedPseudoId(int32_t id) { return id >= 2 && id <= 5; }

// Allocated once on first use and never freed, so no destructor runs at exit while something may
// still report into it.
std::vector<int32_t>& UnsupportedList() {
  static auto* list = new std::vector<int32_t>();
  return *list;
}

// The search before the append keeps each id once, in the order of first failure, so repeated
// reads of one property do not grow the list.
void ReportUnsupportedProperty(int32_t property) {
  std::vector<int32_t>& list = UnsupportedList();
  if (std::find(list.begin(), list.end(), property) == list.end()) list.push_back(property);
}

// Whether a length is not fixed, reading side `side` of a four-side group of `style`; without a
// style every side counts as not fixed.
bool SideNotFixed(const ComputedStyle* style, bool margins, int side) {
  if (style == nullptr) return true;
  const Length* sides = margins ? style->box().margins : style->box().paddings;
  return !sides[side].IsFixed();
}

// One side is enough: with three fixed margins and one that is not, the shorthand as a whole still
// needs layout.
bool AnySideNotFixed(const ComputedStyle* style, bool margins) {
  if (style == nullptr) return true;
  for (int side = 0; side < 4; ++side) {
    if (SideNotFixed(style, margins, side)) return true;
  }
  return false;
}

// What layout made of the styled node, for the values that report used sizes, margins, insets,
// origins, transforms and tracks: the layout layer's facts of the node, its containing block's
// read when first asked for, and a grid container's tracks through the layout hooks.
class LaidOutNodeFacts final : public ComputedValueLayout {
 public:
  // The facts are copied here, once. Construct the object after layout has run, because a later
  // layout does not reach facts_; only the flags, kinds and track sizes are asked of the hooks at
  // each call.
  explicit LaidOutNodeFacts(LayoutNode* node) : node_(node) {
    DomServices::Current().layout->LayoutValueFactsOf(node, &facts_);
  }
  bool IsBox() const override { return facts_.is_box; }
  Positioning PositioningKind() const override {
    return static_cast<Positioning>(facts_.positioning & 3);
  }
  SubpixelRect FrameRect() const override { return facts_.frame_rect; }
  uint32_t Flags() const override { return DomServices::Current().layout->LayoutNodeFlags(node_); }
  bool IsOfKind(int32_t kind) const override {
    // Every box keeps a used size of its own but table columns and column groups (inline boxes
    // are not boxes here).
    if (kind == kSizedBoxKind) return facts_.is_box;
    // The two kinds do not exclude each other: a box with keeps_used_size false answers true to
    // both, so a caller has to test this kind as well to single it out.
    if (kind == kUnsizedBoxKind) return facts_.is_box && !facts_.keeps_used_size;
    return DomServices::Current().layout->IsLayoutNodeOfKind(node_, kind);
  }
  const ComputedValueLayout* ContainingBlock() const override {
    if (facts_.containing_block == nullptr) return nullptr;
    // Built on the first request and owned by this object, hence the mutable member; the returned
    // pointer dies with this object. The new facts build their own containing block the same way,
    // so only as much of the chain is read as a caller walks.
    if (containing_block_ == nullptr) {
      containing_block_ = std::make_unique<LaidOutNodeFacts>(facts_.containing_block);
    }
    return containing_block_.get();
  }
  SubpixelLength BorderBoxWidth() const override { return facts_.border_box_width; }
  SubpixelLength BorderBoxHeight() const override { return facts_.border_box_height; }
  SubpixelLength BorderTop() const override { return facts_.border_top; }
  SubpixelLength BorderLeft() const override { return facts_.border_left; }
  SubpixelLength MarginTop() const override { return facts_.margin_top; }
  SubpixelLength MarginBottom() const override { return facts_.margin_bottom; }
  SubpixelLength MarginLeft() const override { return facts_.margin_left; }
  SubpixelLength MarginRight() const override { return facts_.margin_right; }
  SubpixelLength PercentBaseWidth() const override { return facts_.percent_base_width; }
  SubpixelLength PercentBaseHeight() const override { return facts_.percent_base_height; }
  bool ScrollbarOnLeft() const override { return facts_.scrollbar_on_left; }
  SubpixelLength ClientWidth() const override { return facts_.client_width; }
  SubpixelLength ClientHeight() const override { return facts_.client_height; }
  int32_t VerticalScrollbarWidth() const override { return facts_.vertical_scrollbar_width; }
  bool UsedTrackSizes(bool columns, std::vector<SubpixelLength>* sizes,
                      int64_t* repeated_tracks) const override {
    return DomServices::Current().layout->UsedGridTrackSizes(node_, columns, sizes,
                                                             repeated_tracks);
  }

 private:
  LayoutNode* node_;
  LayoutValueFacts facts_;
  mutable std::unique_ptr<LaidOutNodeFacts> containing_block_;
};

// A null node, or one without a layout node, returns the facts as constructed. Only a node that
// has a layout node sets present, which IsLayoutDependentProperty tests before anything else.
LayoutNodeFacts FactsOf(Node* node) {
  LayoutNodeFacts facts;
  if (node == nullptr) return facts;
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr) return facts;
  DomLayoutHooks& hooks = *DomServices::Current().layout;
  facts.present = true;
  facts.is_box = (hooks.LayoutNodeFlags(layout) & kLayoutBoxFlag) != 0;
  facts.is_track_container = hooks.IsLayoutNodeOfKind(layout, kTrackContainerKind);
  return facts;
}

// Gates the enumeration in Length and Item: a node that is null, disconnected or in a document
// outside its active lifecycle states lists no properties.
bool InActiveDocument(const Node* node) {
  if (node == nullptr || !node->IsConnected()) return false;
  Document* document = node->document();
  return document != nullptr && IsActiveLifecycleState(document->lifecycle_state());
}

RefString Text(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// Stands in for a null string wherever a getter promises text.
RefString EmptyText() { return Text(""); }

void ReportReadOnly(BindingErrorState* errors, const RefString& property) {
  if (errors == nullptr) return;
  StringAccumulator message;
  message.AppendCString("The property '");
  message.AppendSpan(RefStringSpan::FromRefString(property));
  message.AppendCString("' cannot be set: a computed style declaration is read-only.");
  RefString text;
  message.ToString(&text);
  errors->ThrowDomException(kNoModificationAllowedErrorCode, text);
}

}  // namespace

// Tells whether the value must come from layout instead of the style alone. The cases compare bare
// ids, so the caller strips the alias bit first.
bool IsLayoutDependentProperty(int32_t property, const ComputedStyle* style,
                               const LayoutNodeFacts& layout) {
  if (!layout.present) return false;
  switch (property) {
    case kPropertyBottom:
    case kPropertyHeight:
    case kPropertyInset:
    case kPropertyLeft:
    case kPropertyPerspectiveOrigin:
    case kPropertyRight:
    case kPropertyTop:
    case kPropertyTransform:
    case kPropertyTransformOrigin:
    case kPropertyTranslate:
    case kPropertyWebkitPerspectiveOriginX:
    case kPropertyWebkitPerspectiveOriginY:
    case kPropertyWebkitTransformOriginX:
    case kPropertyWebkitTransformOriginY:
    case kPropertyWidth:
      return layout.is_box;
    // Track sizes exist only on a node that holds grid tracks; on other boxes these properties are
    // answered from the style.
    case kPropertyGrid:
    case kPropertyGridTemplate:
    case kPropertyGridTemplateColumns:
    case kPropertyGridTemplateRows:
      return layout.is_track_container;
    // A fixed margin or padding is already its used value, so it costs no layout: with a fixed
    // left margin and an automatic right one, margin-left is read from the style, while
    // margin-right and the margin shorthand wait for layout.
    case kPropertyMargin:
      return layout.is_box && AnySideNotFixed(style, true);
    case kPropertyPadding:
      return layout.is_box && AnySideNotFixed(style, false);
    case kPropertyMarginTop:
      return layout.is_box && SideNotFixed(style, true, runtime_base::kTopSide);
    case kPropertyMarginRight:
      return layout.is_box && SideNotFixed(style, true, runtime_base::kRightSide);
    case kPropertyMarginBottom:
      return layout.is_box && SideNotFixed(style, true, runtime_base::kBottomSide);
    case kPropertyMarginLeft:
      return layout.is_box && SideNotFixed(style, true, runtime_base::kLeftSide);
    case kPropertyPaddingTop:
      return layout.is_box && SideNotFixed(style, false, runtime_base::kTopSide);
    case kPropertyPaddingRight:
      return layout.is_box && SideNotFixed(style, false, runtime_base::kRightSide);
    case kPropertyPaddingBottom:
      return layout.is_box && SideNotFixed(style, false, runtime_base::kBottomSide);
    case kPropertyPaddingLeft:
      return layout.is_box && SideNotFixed(style, false, runtime_base::kLeftSide);
    default:
      return false;
  }
}

// The longhands that can be enumerated, in ascending id order; Item's indices are positions in
// this list. It is built on the first call and kept, so whether a property is enabled is read
// once, and a later change does not alter the list.
const std::vector<int32_t>& ResolvableProperties() {
  static const std::vector<int32_t>* list = [] {
    auto* ids = new std::vector<int32_t>();
    for (int32_t id = 3; id <= kLastPropertyId; ++id) {
      if (IsPropertyEnabled(id) && !IsShorthandProperty(id)) ids->push_back(id);
    }
    return ids;
  }();
  return *list;
}

// Reports the node to the collector along with what the base class holds. A further collected
// member would need its own line here.
void ComputedStyleDeclaration::Trace(GcTracer* tracer) const {
  tracer->TraceMember(node_);
  WrappableObject::Trace(tracer);
}

// The generated pseudo-element when it exists, otherwise the node itself. A style update can
// create or remove the pseudo-element, so a result obtained before an update must not be used
// after it.
Node* ComputedStyleDeclaration::StyledNode() const {
  if (node_ == nullptr) return nullptr;
  if (node_->IsElementNode() && IsGeneratedPseudoId(pseudo_id_)) {
    if (PseudoElement* pseudo = static_cast<Element*>(node_)->GetPseudoElement(pseudo_id_)) {
      return pseudo;
    }
  }
  return node_;
}

ComputedStyle* ComputedStyleDeclaration::StyleOf(Node* styled) const {
  if (styled == nullptr || !styled->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(styled);
  // A pseudo-element stands for its own kind.
  int32_t kind = styled != node_ ? 0 : pseudo_id_;
  // With pseudo_id_ 2 and a generated pseudo-element, styled differs from node_ and is asked for
  // kind 0, its own style. Without that pseudo-element, styled is node_ and the element is asked
  // for kind 2.
  return element->ComputedStyleForQuery(kind);
}

const StyleValue* ComputedStyleDeclaration::GetPropertyValue(int32_t property) const {
  property &= ~kPropertyIdAliasBit;
  Node* styled = StyledNode();
  if (styled == nullptr) return nullptr;
  Document* document = styled->document();
  if (document == nullptr) return nullptr;
  // Style first. While a sheet still loads, elements hold placeholder styles that none of the
  // loaded rules reached; a script reads the styles the sheets already loaded give.
  if (!document->HaveScriptBlockingSheetsLoaded()) {
    document->RunStyleUpdateForPendingSheets();
  } else if (document->NodeNeedsStyleUpdate(styled)) {
    document->RunStyleUpdate();
  }
  // The update may have made the pseudo-element or replaced the style, so both are looked up only
  // now; the layout decision below depends on this style.
  styled = StyledNode();
  ComputedStyle* style = StyleOf(styled);
  // Then layout, for the values that report what layout made of the element.
  bool needs_layout =
      IsLayoutDependentProperty(property, style, FactsOf(styled)) || styled->IsInShadowTree();
  // A node in a shadow tree takes this path for every property, not just the layout-dependent
  // ones.
  if (needs_layout) {
    // A disconnected node or an inactive document gets no layout run; the value is then read from
    // whatever style and layout node are there.
    if (styled->IsConnected() && IsActiveLifecycleState(document->lifecycle_state())) {
      document->RunStyleUpdateForPendingSheets();
      document->RunStyleAndLayoutUpdate();
    }
    // Layout may have run style again, which makes the earlier pointers stale.
    styled = StyledNode();
    style = StyleOf(styled);
  }
  // Having no style is not the property's failure, so this returns before anything is reported as
  // unsupported.
  if (style == nullptr) return nullptr;
  const StyleValue* value = nullptr;
  LayoutNode* layout = styled != nullptr ? styled->GetLayoutNode() : nullptr;
  // The layout node is taken after the update for the same reason as the style. A property that
  // needed layout but whose node has no layout node falls back to the style alone.
  if (needs_layout && layout != nullptr) {
    // The used values come from the node's layout, now up to date.
    const LaidOutNodeFacts facts(layout);
    value = StyleValueForProperty(property, *style, ComputedValueContext{&facts, nullptr});
  } else {
    value = StyleValueForProperty(property, *style);
  }
  if (value == nullptr) ReportUnsupportedProperty(property);
  return value;
}

// Looks in the style's inherited table, then in the one for properties that do not inherit, and
// last at the registered initial value. A null string means that none of them has the property.
RefString ComputedStyleDeclaration::GetVariableValue(const RefString& name) const {
  Node* styled = StyledNode();
  if (styled == nullptr || styled->document() == nullptr) return RefString();
  Document* document = styled->document();
  if (document->NodeNeedsStyleUpdate(styled)) document->RunStyleUpdate();
  ComputedStyle* style = StyleOf(StyledNode());
  if (style == nullptr) return RefString();
  const std::string* text = CustomPropertyValue(*style, StyleTextUtf8(name));
  // The pointer decides, not the length: a declared value with no characters is returned as it is
  // and does not fall through to the initial value.
  if (text != nullptr) {
    RefString out;
    MakeRefStringFromUtf8(&out, text->data(), text->size());
    return out;
  }
  // A registered property that no declaration sets has its initial value.
  const PropertyRegistry* registry = PropertyRegistry::OfDocument(document);
  const RegisteredCustomProperty* registration =
      registry != nullptr ? registry->Find(InternedString(name)) : nullptr;
  if (registration == nullptr || registration->initial_value() == nullptr) return RefString();
  return registration->initial_value()->ToText();
}

// An unknown name gives a null string, whereas a known property without a value gives empty text.
// A name such as --gap has no id of its own and is recognised by its two leading hyphens; the
// length test guards the two index reads.
RefString ComputedStyleDeclaration::GetPropertyValueText(const RefString& name) const {
  int32_t property = PropertyIdFromString(name) & ~kPropertyIdAliasBit;
  if (property == 0) {
    // Custom property names are kept as they are written.
    if (name.Length() >= 2 && name[0] == '-' && name[1] == '-') return GetVariableValue(name);
    return RefString();
  }
  if (property == kPropertyVariable) return GetVariableValue(name);
  return GetPropertyTextById(property);
}

RefString ComputedStyleDeclaration::GetPropertyTextById(int32_t property) const {
  const StyleValue* value = GetPropertyValue(property);
  if (value == nullptr) return EmptyText();
  RefString text = value->ToText();
  return text.IsNull() ? EmptyText() : text;
}

// Importance is settled by the cascade and is not part of a computed value, so the answer is the
// same for every name.
RefString ComputedStyleDeclaration::GetPropertyPriority(const RefString&) const {
  return EmptyText();
}

uint32_t ComputedStyleDeclaration::Length() const {
  if (!InActiveDocument(node_)) return 0;
  return static_cast<uint32_t>(ResolvableProperties().size());
}

// Valid indices run from 0 to Length() - 1; anything beyond gives empty text.
RefString ComputedStyleDeclaration::Item(uint32_t index) const {
  if (!InActiveDocument(node_) || index >= ResolvableProperties().size()) return EmptyText();
  return PropertyNameString(ResolvableProperties()[index]);
}

// Writes the longhands as "name: value;" separated by single spaces. A property without a value
// still appears, as its name, a colon, a space and a semicolon. Each value is a full read, so a
// layout-dependent one can trigger layout in the middle of the loop.
RefString ComputedStyleDeclaration::CssText() const {
  StringAccumulator text;
  bool first = true;
  for (int32_t property : ResolvableProperties()) {
    if (!first) text.AppendByte(' ');
    first = false;
    text.AppendSpan(RefStringSpan::FromRefString(PropertyNameString(property)));
    text.AppendCString(": ");
    RefString value = GetPropertyTextById(property);
    text.AppendSpan(RefStringSpan::FromRefString(value));
    text.AppendByte(';');
  }
  RefString out;
  text.ToString(&out);
  return out.IsNull() ? EmptyText() : out;
}

void ComputedStyleDeclaration::SetCssText(const RefString&, BindingErrorState* errors) {
  if (errors == nullptr) return;
  errors->ThrowDomException(
      kNoModificationAllowedErrorCode,
      "The property 'cssText' cannot be set: a computed style declaration is read-only.");
}

void ComputedStyleDeclaration::SetProperty(const RefString& name, const RefString&,
                                           const RefString&, BindingErrorState* errors) {
  ReportReadOnly(errors, name);
}

RefString ComputedStyleDeclaration::RemoveProperty(const RefString& name,
                                                   BindingErrorState* errors) {
  ReportReadOnly(errors, name);
  return RefString();
}

void ComputedStyleDeclaration::SetPropertyInternal(int32_t property, const RefString& custom_name,
                                                   const RefString&, bool,
                                                   BindingErrorState* errors) {
  int32_t id = property & ~kPropertyIdAliasBit;
  // Custom properties share a single id, so the message has to take the name the caller passed;
  // other ids supply their own name.
  ReportReadOnly(errors, id == kPropertyVariable || id == 0 ? custom_name : PropertyNameString(id));
}

// Compares a given value with the computed one. Font size gets an extra chance first, because its
// computed value is in pixels and would not equal a keyword.
bool ComputedStyleDeclaration::PropertyMatches(int32_t property, const StyleValue* value) const {
  // The computed size is in pixels; a size keyword matches the keyword the size came from.
  if (property == kPropertyFontSize && value != nullptr &&
      (value->IsA(StyleValueClass::kNumeric) || value->IsA(StyleValueClass::kIdentifier)) &&
      node_ != nullptr && node_->document() != nullptr) {
    Document* document = node_->document();
    // The style is read directly below, ahead of GetPropertyValue, so it has to be brought up to
    // date here.
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
    if (ComputedStyle* style = StyleOf(node_)) {
      uint32_t keyword_size = KeywordSizeOf(style->FontDescription());
      // Keyword sizes count from 1, with 0 for a size that came from no keyword: 1 gives
      // kKeywordXxSmall and 3 the keyword two after it. This relies on the size keywords having
      // consecutive ids. A mismatch is not final, since the general comparison still follows.
      if (keyword_size != 0 && value->IsA(StyleValueClass::kIdentifier) &&
          To<IdentifierStyleValue>(*value).keyword() ==
              kKeywordXxSmall - 1 + static_cast<int32_t>(keyword_size)) {
        return true;
      }
    }
  }
  const StyleValue* current = GetPropertyValue(property);
  // Covers the same object and also two nulls, so a property without a value matches a null
  // argument.
  if (current == value) return true;
  return current != nullptr && value != nullptr && StyleValue::Equals(*current, *value);
}

// Takes a snapshot of the listed properties as declarations. Those without a value are left out,
// so the set can be shorter than the list.
MutablePropertySet* ComputedStyleDeclaration::CopyPropertiesInSet(
    const std::vector<int32_t>& properties) const {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  set->Reserve(static_cast<uint32_t>(properties.size()));
  for (int32_t property : properties) {
    const StyleValue* value = GetPropertyValue(property);
    if (value == nullptr) continue;
    PropertySetEntry entry;
    // The id goes into the metadata first because entry.id() is read on the next line to choose
    // the inherited bit.
    entry.metadata = static_cast<uint32_t>(property & ~kPropertyIdAliasBit) & kMetadataIdMask;
    if (IsInheritedProperty(entry.id())) entry.metadata |= kMetadataInherited;
    entry.value = value;
    (void)set->SetEntry(entry);
  }
  return set;
}

bool ComputedStyleDeclaration::IsMonospaceFont() const {
  if (node_ == nullptr) return false;
  ComputedStyle* style = StyleOf(node_);
  // The qualifier is required: inside the class the unqualified name finds this member, which
  // takes no argument.
  return style != nullptr && engine::IsMonospaceFont(style->FontDescription());
}

// Returns the live list, not a copy: a later read of an unsupported property can append to it and
// invalidate iterators.
const std::vector<int32_t>& ComputedStyleDeclaration::UnsupportedProperties() {
  return UnsupportedList();
}

}  // namespace engine
