/*
 * Answers typed reads of the computed style of an element or one of its pseudo-elements. A read by
 * property id finds the styled node, updates the document's style if that node needs it, finds the
 * node again and then takes one of three paths: the stored length for insets and sizes, a special
 * case for line-height, or the general computed value turned into a typed list. Custom properties
 * take another way, through the computed declaration the map was created with, whose text is
 * tokenized again. Iteration repeats the read by id for each listed property.
 */
#include "engine/css/cssom/computed_style_map.h"

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/cssom/typed_value_reification.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_length.h"

namespace engine {

using runtime_base::ComputedStyle;
using runtime_base::Length;
using runtime_base::LengthType;

namespace {

RefString TextOf(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// The computed length a property keeps as it is: insets and sizes.
const Length* StoredLengthOf(int32_t property, const ComputedStyle& style) {
  // The result points into `style`, so it may be used only while that style is alive. Null means
  // the property is not one of these six, which sends GetProperty on to its other paths.
  switch (property) {
    case kPropertyBottom:
      return &style.box().insets[runtime_base::kBottomSide];
    case kPropertyHeight:
      return &style.size().height;
    case kPropertyLeft:
      return &style.box().insets[runtime_base::kLeftSide];
    case kPropertyRight:
      return &style.box().insets[runtime_base::kRightSide];
    case kPropertyTop:
      return &style.box().insets[runtime_base::kTopSide];
    case kPropertyWidth:
      return &style.size().width;
    default:
      return nullptr;
  }
}

// line-height as the style keeps it: "normal" is a negative percentage, a number factor is kept
// as a percentage of the font size (1.5 as 150%), and a percentage or length as pixels.
TypedStyleValue* LineHeightValue(const ComputedStyle& style) {
  const Length& stored = style.font().line_height;
  // The type tests come first so that Value() is not read for a calculated length or for none. A
  // stored -100% gives "normal", while 0% goes on and gives the number 0.
  if (stored.type() != LengthType::kCalculated && stored.type() != LengthType::kNone &&
      stored.Value() < 0) {
    return TypedKeywordValue::Create(TextOf("normal"));
  }
  // Only zero or a positive percentage gets this far, so dividing by 100 gives back the factor:
  // 120 becomes 1.2.
  if (stored.IsPercent())
    return TypedNumberValue::Create(static_cast<double>(stored.Value()) / 100);
  if (stored.IsFixed()) return TypedSimpleLength::Create(stored.Value(), kUnitPixels);
  return nullptr;
}

}  // namespace

TypedStyleValue* TypedValueFromLength(const Length& length) {
  switch (length.type()) {
    case LengthType::kAuto:
      return TypedKeywordValue::Create(TextOf("auto"));
    case LengthType::kPercent:
      return TypedSimpleLength::Create(length.Value(), kUnitPercentage);
    case LengthType::kFixed:
      return TypedSimpleLength::Create(length.Value(), kUnitPixels);
    case LengthType::kCalculated: {
      const runtime_base::StyleCalculation& calculation = length.Calculation();
      TypedCalcLengthSlots slots;
      // Both terms are set whatever their values: a calculation of 10 pixels and 5 percent fills
      // the pixel slot with 10 and the percentage slot with 5.
      slots.Set(kUnitPercentage, calculation.percent);
      slots.Set(kUnitPixels, calculation.pixels);
      return TypedCalcLength::Create(slots);
    }
    default:
      return nullptr;
  }
}

ComputedStyleMap* ComputedStyleMap::Create(Element* element, int32_t pseudo_id) {
  // The declaration gets the same element and pseudo-element kind as the map, so custom properties
  // and all others are asked of the same target.
  auto* declaration = MakeGarbageCollected<ComputedStyleDeclaration>(element, pseudo_id, false);
  return MakeGarbageCollected<ComputedStyleMap>(element, pseudo_id, declaration);
}

// The pseudo-element is looked up on every call and not stored, which lets GetProperty ask once
// before the style update and again after it.
Node* ComputedStyleMap::StyledNode() const {
  if (element_ == nullptr) return nullptr;
  if (pseudo_id_ == 0) return element_;
  return element_->GetPseudoElement(pseudo_id_);
}

TypedValueList ComputedStyleMap::GetProperty(int32_t property) {
  TypedValueList result;
  Node* node = StyledNode();
  if (node == nullptr || !node->IsConnected()) return result;
  Document* document = node->document();
  if (document == nullptr || !IsActiveLifecycleState(document->lifecycle_state())) return result;
  // Updating only when this node needs it spares a run of reads, such as the loop in
  // IterationEntries, an update for each property.
  if (document->NodeNeedsStyleUpdate(node)) document->RunStyleUpdate();

  // The update may have replaced or removed the pseudo-element.
  node = StyledNode();
  // IsElementNode() has to hold before the cast to Element below.
  if (node == nullptr || !node->IsElementNode() || !node->IsConnected()) return result;
  auto* styled = static_cast<Element*>(node);
  // A pseudo-element's node is asked for its own style, so the kind passed is 0 and not the map's:
  // with `pseudo_id_` 2, `styled` is the pseudo-element and `kind` is 0.
  int32_t kind = styled == element_ ? pseudo_id_ : 0;
  ComputedStyle* style = styled->ComputedStyleForQuery(kind);
  // The lifecycle state is read again because the style update and the style query have run since
  // the first check.
  if (style == nullptr || !IsActiveLifecycleState(document->lifecycle_state())) return result;

  TypedStyleValue* value = nullptr;
  // A stored length with no typed form leaves `value` null and ends as an empty list; it does not
  // fall through to the general path.
  if (const Length* length = StoredLengthOf(property, *style)) {
    value = TypedValueFromLength(*length);
  } else if (property == kPropertyLineHeight) {
    value = LineHeightValue(*style);
  } else {
    const StyleValue* computed = StyleValueForProperty(property, *style);
    if (computed == nullptr) return result;
    // This path can give several values, so it returns the list directly, while the other two give
    // at most one.
    return ReifyStyleValueList(property, *computed);
  }
  if (value != nullptr) result.push_back(value);
  return result;
}

// Only a null text counts as having no value. An empty one is still tokenized and gives a list of
// one item.
TypedValueList ComputedStyleMap::GetCustomProperty(const RefString& name) {
  RefString text = declaration_->GetVariableValue(name);
  if (text.IsNull()) return {};
  // A custom property's value is its tokens, read as an unparsed value.
  StyleTokenizer tokens(text);
  return {CreateTypedUnparsedValue(ParseUnparsedSegments(tokens.Range()))};
}

// Needs neither a styled node nor a style update, so the names are the same for an element outside
// the document.
std::vector<RefString> ComputedStyleMap::PropertyNames() const {
  std::vector<RefString> names;
  for (int32_t property : ResolvableProperties()) names.push_back(PropertyNameString(property));
  return names;
}

// Walks the same list as PropertyNames, so the two agree in order and length; a property without a
// typed value keeps its entry, with an empty list.
std::vector<PropertyMapEntry> ComputedStyleMap::IterationEntries() {
  std::vector<PropertyMapEntry> entries;
  for (int32_t property : ResolvableProperties()) {
    PropertyMapEntry entry;
    entry.name = PropertyNameString(property);
    entry.values = GetProperty(property);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The fields are raw pointers, so the collector learns of them only here. A new field that points
// to a collected object has to be traced here too.
void ComputedStyleMap::Trace(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<Node*>(element_));
  tracer->TraceMember(declaration_);
  TypedPropertyMap::Trace(tracer);
}

}  // namespace engine
