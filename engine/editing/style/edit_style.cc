#include "engine/editing/style/edit_style.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "engine/css/computed/font_assembler.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/parser/simple_color_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;

// The properties editing copies, compares and applies as the look of text.
constexpr int32_t kEditingProperties[] = {
    kPropertyBackgroundColor,
    kPropertyColor,
    kPropertyFontFamily,
    kPropertyFontSize,
    kPropertyFontStyle,
    kPropertyFontVariantLigatures,
    kPropertyFontVariantCaps,
    kPropertyFontWeight,
    kPropertyLetterSpacing,
    kPropertyOrphans,
    kPropertyTextAlign,
    kPropertyTextDecoration,
    kPropertyTextIndent,
    kPropertyTextTransform,
    kPropertyWhiteSpace,
    kPropertyWidows,
    kPropertyWordSpacing,
    kPropertyWebkitTextDecorationsInEffect,
    kPropertyWebkitTextFillColor,
    kPropertyWebkitTextStrokeColor,
    kPropertyWebkitTextStrokeWidth,
    kPropertyCaretColor,
    kPropertyDirection,
};
static_assert(std::size(kEditingProperties) == 23, "the editing property table");

// The properties that style a paragraph rather than its text.
constexpr int32_t kBlockProperties[] = {
    kPropertyBreakAfter,
    kPropertyBreakBefore,
    kPropertyBreakInside,
    kPropertyColumnCount,
    kPropertyColumnGap,
    kPropertyColumnRuleColor,
    kPropertyColumnRuleStyle,
    kPropertyColumnRuleWidth,
    kPropertyColumnSpan,
    kPropertyColumnWidth,
    kPropertyPageBreakAfter,
    kPropertyPageBreakBefore,
    kPropertyPageBreakInside,
    kPropertyTextAlign,
    kPropertyTextAlignLast,
    kPropertyTextIndent,
    kPropertyTextJustify,
    kPropertyWidows,
    kPropertyOrphans,
    kPropertyWebkitColumnBreakAfter,
    kPropertyWebkitColumnBreakBefore,
    kPropertyWebkitColumnBreakInside,
};
static_assert(std::size(kBlockProperties) == 22, "the block property table");

// Added to a computed font size before it is truncated to whole pixels (rounds to nearest).
constexpr float kFontSizeRounding = 0.5f;

struct PropertyLists {
  std::vector<int32_t> editing;
  std::vector<int32_t> inheritable;
  std::vector<int32_t> block;
};

const PropertyLists& Lists() {
  static std::once_flag once;
  static PropertyLists* lists = nullptr;
  std::call_once(once, [] {
    lists = new PropertyLists;
    bool level3 = IsStyleSwitchOn(StyleSwitch::kTextDecorationLevel3);
    for (int32_t id : kEditingProperties) {
      if (!IsPropertyEnabled(id)) continue;
      if (IsInheritedProperty(id)) lists->inheritable.push_back(id);
      if (level3 && id == kPropertyTextDecoration) continue;
      lists->editing.push_back(id);
    }
    for (int32_t id : kBlockProperties) {
      if (IsPropertyEnabled(id)) lists->block.push_back(id);
    }
  });
  return *lists;
}

bool IsValueList(const StyleValue* value) {
  return value != nullptr &&
         static_cast<uint8_t>(value->value_class()) >= static_cast<uint8_t>(StyleValueClass::kList);
}

const StyleValueList& AsList(const StyleValue& value) {
  return static_cast<const StyleValueList&>(value);
}

// The computed style that stands for `node`: an element's own, a text node's parent's.
ComputedStyle* ComputedStyleOfNode(Node* node) {
  if (node == nullptr) return nullptr;
  if (node->IsElementNode()) return static_cast<Element*>(node)->CurrentComputedStyle();
  return node->ParentComputedStyle();
}

void RemoveIds(MutablePropertySet* set, const std::vector<int32_t>& ids) {
  if (set == nullptr) return;
  for (int32_t id : ids) set->RemoveProperty(id, nullptr);
}

// The colour a text names: a simple colour first, then the full value parser for color.
uint32_t ColourOfText(const RefString& text) {
  if (text.IsEmpty()) return 0;
  if (const StyleValue* simple = ParseSimpleColorValue(text, kStandardParserMode)) {
    if (simple->IsA(StyleValueClass::kColor)) return To<ColorStyleValue>(*simple).color();
    uint32_t color = 0;
    if (simple->IsA(StyleValueClass::kIdentifier) &&
        StyleColorFromKeyword(To<IdentifierStyleValue>(*simple).keyword(), &color)) {
      return color;
    }
  }
  MutablePropertySet* scratch = MutablePropertySet::Create(kStandardParserMode);
  scratch->ParseAndSetProperty(kPropertyColor, text, false, nullptr);
  const StyleValue* parsed = scratch->GetPropertyValue(kPropertyColor);
  if (parsed == nullptr) return 0;
  if (parsed->IsA(StyleValueClass::kColor)) return To<ColorStyleValue>(*parsed).color();
  uint32_t color = 0;
  if (parsed->IsA(StyleValueClass::kIdentifier) &&
      StyleColorFromKeyword(To<IdentifierStyleValue>(*parsed).keyword(), &color)) {
    return color;
  }
  return 0;
}

}  // namespace

const std::vector<int32_t>& EditingPropertyList() { return Lists().editing; }
const std::vector<int32_t>& InheritableEditingPropertyList() { return Lists().inheritable; }
const std::vector<int32_t>& BlockPropertyList() { return Lists().block; }

int32_t TextDecorationPropertyId() {
  static const int32_t id = IsStyleSwitchOn(StyleSwitch::kTextDecorationLevel3)
                                ? kPropertyTextDecorationLine
                                : kPropertyTextDecoration;
  return id;
}

// --- Functions on sets and values ---

int32_t IdentifierOfProperty(const PropertySet* set, int32_t id) {
  if (set == nullptr) return 0;
  const StyleValue* value = set->GetPropertyValue(id);
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

bool HasTransparentBackground(const PropertySet& set) {
  const StyleValue* value = set.GetPropertyValue(kPropertyBackgroundColor);
  if (value == nullptr) return true;
  if (value->IsA(StyleValueClass::kColor)) return (To<ColorStyleValue>(*value).color() >> 24) == 0;
  if (value->IsA(StyleValueClass::kIdentifier)) {
    return To<IdentifierStyleValue>(*value).keyword() == kKeywordTransparent;
  }
  return false;
}

const StyleValue* BackgroundColourInEffect(Node* node) {
  for (Node* at = node; at != nullptr; at = at->parentNode()) {
    auto* declaration = MakeGarbageCollected<ComputedStyleDeclaration>(at, 0, false);
    const StyleValue* value = declaration->GetPropertyValue(kPropertyBackgroundColor);
    if (value == nullptr) continue;
    bool transparent =
        (value->IsA(StyleValueClass::kColor) && (To<ColorStyleValue>(*value).color() >> 24) == 0) ||
        (value->IsA(StyleValueClass::kIdentifier) &&
         To<IdentifierStyleValue>(*value).keyword() == kKeywordTransparent);
    if (!transparent) return value;
  }
  return nullptr;
}

bool AncestorHasVerticalAlignment(Node* node, int32_t keyword) {
  for (Node* at = node; at != nullptr; at = at->parentNode()) {
    if (!at->IsElementNode()) continue;
    auto* declaration = MakeGarbageCollected<ComputedStyleDeclaration>(at, 0, false);
    const StyleValue* value = declaration->GetPropertyValue(kPropertyVerticalAlign);
    if (value != nullptr && value->IsA(StyleValueClass::kIdentifier) &&
        To<IdentifierStyleValue>(*value).keyword() == keyword) {
      return true;
    }
  }
  return false;
}

uint32_t ColourOfStyleValue(const StyleValue* value) {
  if (value == nullptr) return 0;
  if (value->IsA(StyleValueClass::kColor)) return To<ColorStyleValue>(*value).color();
  if (!value->IsA(StyleValueClass::kNumeric) && !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return ColourOfText(value->ToText());
}

int32_t ResolveTextAlignment(int32_t alignment, int32_t direction) {
  switch (alignment) {
    case kKeywordLeft:
    case kKeywordWebkitLeft:
      return kKeywordLeft;
    case kKeywordRight:
    case kKeywordWebkitRight:
      return kKeywordRight;
    case kKeywordCenter:
    case kKeywordWebkitCenter:
      return kKeywordCenter;
    case kKeywordJustify:
      return kKeywordJustify;
    case kKeywordStart:
    case kKeywordEnd:
      return direction == kKeywordRtl ? kKeywordRight : kKeywordLeft;
    default:
      return 0;
  }
}

int32_t TextAlignmentOfProperties(const PropertySet* set) {
  return ResolveTextAlignment(IdentifierOfProperty(set, kPropertyTextAlign),
                              IdentifierOfProperty(set, kPropertyDirection));
}

int32_t TextAlignmentOfComputed(const ComputedStyleDeclaration* declaration) {
  if (declaration == nullptr) return 0;
  auto keyword = [declaration](int32_t id) {
    const StyleValue* value = declaration->GetPropertyValue(id);
    return value != nullptr && value->IsA(StyleValueClass::kIdentifier)
               ? To<IdentifierStyleValue>(*value).keyword()
               : 0;
  };
  return ResolveTextAlignment(keyword(kPropertyTextAlign), keyword(kPropertyDirection));
}

const StyleValue* MergeTextDecorationLists(const StyleValue& existing, const StyleValue& incoming) {
  const StyleValueList& from = AsList(existing);
  const StyleValueList& added = AsList(incoming);
  StyleValueList* merged = StyleValueList::Create(from.separator());
  for (uint32_t i = 0; i < from.size(); ++i) merged->Append(from.item(i));
  // The pool keeps keyword values for the life of the process.
  StyleValuePool& pool = StyleValuePool::Instance();
  for (int32_t keyword : {kKeywordUnderline, kKeywordLineThrough}) {
    const StyleValue* value = pool.GetIdentifierStyleValue(keyword);
    if (added.Contains(*value) && !from.Contains(*value)) merged->Append(value);
  }
  return merged;
}

ComputedStyleDeclaration* ComputedDeclarationOfNode(Node* node) {
  if (node == nullptr) return nullptr;
  Node* element = node->IsElementNode() ? node : node->parentElement();
  if (element == nullptr) return nullptr;
  return MakeGarbageCollected<ComputedStyleDeclaration>(element, 0, false);
}

// --- Creation ---

EditStyle* EditStyle::Create() { return MakeGarbageCollected<EditStyle>(); }

EditStyle* EditStyle::FromNode(Node* node, int32_t mode) {
  EditStyle* style = Create();
  style->InitFromNode(node, mode);
  return style;
}

EditStyle* EditStyle::FromPosition(const Position& position, int32_t mode) {
  return FromNode(position.AnchorNode(), mode);
}

EditStyle* EditStyle::FromProperty(int32_t id, const RefString& text) {
  EditStyle* style = Create();
  style->SetProperty(id, text, false);
  if (id == kPropertyVerticalAlign && (text.EqualsCString("sub") || text.EqualsCString("super"))) {
    style->vertical_alignment_ = 1;
  }
  return style;
}

EditStyle* EditStyle::FromPropertySet(const PropertySet* set) {
  EditStyle* style = Create();
  if (set == nullptr) return style;
  style->SetPropertySet(MutablePropertySet::CreateCopy(*set));
  style->ExtractFontSizeDelta();
  return style;
}

EditStyle* EditStyle::FromSelectionStart(const DisplaySelection& selection, bool with_background,
                                         const PropertySet* reference) {
  if (selection.IsNone()) return nullptr;
  Node* start_node = selection.start().AnchorNode();
  Document* document = start_node != nullptr ? start_node->document() : nullptr;
  if (document == nullptr) return nullptr;
  LifecycleTransitionLock lock(*document);

  Position position;
  if (selection.IsCaret()) {
    position = MakeDisplayPosition({selection.start(), Affinity::kDownstream}).position();
  } else {
    position = ForwardEquivalentPosition(selection.start(), BoundaryCrossing::StopAfter);
    Node* container = position.ContainerNode();
    if (container != nullptr && container->IsTextNode() &&
        position.OffsetInContainer() ==
            static_cast<int32_t>(static_cast<CharacterData*>(container)->data().Length())) {
      DisplayPosition next = NextCaretPlace(
          DisplayPosition::FromPosition(position, Affinity::kDownstream), BoundaryCrossing::Never);
      if (!next.IsNull()) position = next.position();
    }
  }

  Node* anchor = position.AnchorNode();
  Element* element = nullptr;
  if (anchor != nullptr && anchor->IsElementNode()) {
    element = static_cast<Element*>(anchor);
  } else if (anchor != nullptr) {
    element = anchor->parentElement();
  }
  if (element == nullptr) return nullptr;

  EditStyle* result = FromNode(element, kAllComputedProperties);
  result->MergeTypingStyle(document);

  int32_t wanted = IdentifierOfProperty(reference, kPropertyVerticalAlign);
  if (wanted == kKeywordSub || wanted == kKeywordSuper) {
    auto* declaration = MakeGarbageCollected<ComputedStyleDeclaration>(element, 0, false);
    const StyleValue* own = declaration->GetPropertyValue(kPropertyVerticalAlign);
    if (own != nullptr && own->IsA(StyleValueClass::kIdentifier) &&
        To<IdentifierStyleValue>(*own).keyword() == kKeywordBaseline &&
        AncestorHasVerticalAlignment(element, wanted)) {
      result->EnsureProperties()->SetIdentifierValue(kPropertyVerticalAlign, wanted, false);
    }
  }

  if (with_background &&
      (selection.IsRange() || HasTransparentBackground(*result->EnsureProperties()))) {
    Node* common = SelectionToPositionRange(selection).CommonAncestorContainer();
    if (const StyleValue* background = BackgroundColourInEffect(common)) {
      result->SetProperty(kPropertyBackgroundColor, background->ToText(), false);
    }
  }
  return result;
}

// --- Initialisation from a node ---

void EditStyle::InitFromNode(Node* node, int32_t mode) {
  if (node != nullptr && node->IsTextNode()) {
    if (Element* tab_span = TabSpanOfTextNode(node)) node = tab_span->parentNode();
  } else if (IsTabSpanElement(node)) {
    node = node->parentNode();
  }

  ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(node);
  if (declaration == nullptr)
    declaration = MakeGarbageCollected<ComputedStyleDeclaration>(nullptr, 0, false);
  const std::vector<int32_t>& ids =
      mode == kAllComputedProperties ? ResolvableProperties() : InheritableEditingPropertyList();
  SetPropertySet(declaration->CopyPropertiesInSet(ids));

  if (mode == kEditingPropertiesInEffect) {
    if (const StyleValue* background = BackgroundColourInEffect(node)) {
      SetProperty(kPropertyBackgroundColor, background->ToText(), false);
    }
    if (const StyleValue* decorations =
            declaration->GetPropertyValue(kPropertyWebkitTextDecorationsInEffect)) {
      SetProperty(TextDecorationPropertyId(), decorations->ToText(), false);
    }
  }

  if (node != nullptr) {
    if (const ComputedStyle* style = ComputedStyleOfNode(node)) {
      RemoveColoursFollowingText(*style);
      UseKeywordFontSize(*style, *declaration);
    }
  }
  monospace_ = declaration->IsMonospaceFont() ? 1 : 0;
  ExtractFontSizeDelta();
}

void EditStyle::RemoveColoursFollowingText(const ComputedStyle& style) {
  if (properties_ == nullptr) return;
  uint32_t bits = style.inherited_extra().bits_a;
  // Bit 0 the stroke colour, bit 1 the fill colour follow the text colour; bits 3 and 4 the
  // caret colour is auto or follows it.
  if ((bits & 0x02) != 0) properties_->RemoveProperty(kPropertyWebkitTextFillColor, nullptr);
  if ((bits & 0x01) != 0) properties_->RemoveProperty(kPropertyWebkitTextStrokeColor, nullptr);
  if ((bits & 0x18) != 0) properties_->RemoveProperty(kPropertyCaretColor, nullptr);
}

void EditStyle::UseKeywordFontSize(const ComputedStyle& style,
                                   const ComputedStyleDeclaration& declaration) {
  if (KeywordSizeOf(style.FontDescription()) == 0) return;
  Node* node = declaration.node();
  Document* document = node != nullptr ? node->document() : nullptr;
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  const ComputedStyle* current = ComputedStyleOfNode(node);
  if (current == nullptr) return;
  uint32_t keyword_size = KeywordSizeOf(current->FontDescription());
  const StyleValue* replacement = nullptr;
  StyleValuePool& pool = StyleValuePool::Instance();
  if (keyword_size != 0) {
    replacement = pool.GetIdentifierStyleValue(kKeywordUltraExpanded + keyword_size);
  } else {
    float zoom = current->EffectiveZoom() > 0 ? current->EffectiveZoom() : 1;
    double pixels = std::trunc(current->FontSize() + kFontSizeRounding) / zoom;
    replacement = pool.CreateNumeric(pixels, kUnitPixels);
  }
  SetProperty(kPropertyFontSize, replacement->ToText(), false);
}

// --- Property operations ---

MutablePropertySet* EditStyle::EnsureProperties() {
  if (properties_ == nullptr) SetPropertySet(MutablePropertySet::Create(kQuirksParserMode));
  return properties_;
}

void EditStyle::SetPropertySet(MutablePropertySet* set) {
  properties_ = set;
  HeapWriteBarrier(this, properties_);
}

void EditStyle::SetProperty(int32_t id, const RefString& text, bool important) {
  MutablePropertySet* set = EnsureProperties();
  if (text.IsEmpty()) {
    set->RemoveProperty(id & ~kPropertyIdAliasBit, nullptr);
    return;
  }
  set->ParseAndSetProperty(id, text, important, nullptr);
}

bool EditStyle::IsEmpty() const {
  return (properties_ == nullptr || properties_->size() == 0) &&
         font_size_delta_ == kNoFontSizeDelta;
}

EditStyle* EditStyle::Copy() const {
  EditStyle* copy = Create();
  if (properties_ != nullptr) copy->SetPropertySet(MutablePropertySet::CreateCopy(*properties_));
  copy->monospace_ = monospace_;
  copy->font_size_delta_ = font_size_delta_;
  return copy;
}

void EditStyle::OverrideWithProperties(const PropertySet& set) {
  if (set.size() == 0) return;
  EnsureProperties()->MergeAndOverride(set);
  ExtractFontSizeDelta();
}

void EditStyle::MergeProperties(const PropertySet* incoming, int32_t mode) {
  if (incoming == nullptr) return;
  if (properties_ == nullptr) {
    SetPropertySet(MutablePropertySet::CreateCopy(*incoming));
    return;
  }
  const int32_t decoration = TextDecorationPropertyId();
  uint32_t count = incoming->size();
  for (uint32_t i = 0; i < count; ++i) {
    PropertySetEntry entry = incoming->EntryAt(i);
    int32_t id = entry.id();
    const StyleValue* existing = properties_->GetPropertyValue(id);
    if ((id == decoration || id == kPropertyWebkitTextDecorationsInEffect) &&
        IsValueList(entry.value)) {
      if (IsValueList(existing)) {
        properties_->SetExpandingShorthand(id, MergeTextDecorationLists(*existing, *entry.value),
                                           entry.important());
        continue;
      }
      existing = nullptr;
    }
    if (mode == kKeepValues && existing != nullptr) continue;
    (void)properties_->SetEntry(entry);
  }
}

void EditStyle::MergeTypingStyle(Document* document) {
  if (document == nullptr || document->frame() == nullptr) return;
  SelectionOwner* owner = SelectionOwner::Of(*document->frame());
  if (owner == nullptr) return;
  EditStyle* typing = owner->editor().TypingStyle();
  if (typing == nullptr || typing == this) return;
  MergeProperties(typing->properties(), kOverrideValues);
}

EditStyle* EditStyle::ExtractBlockProperties() {
  EditStyle* block = Create();
  if (properties_ == nullptr) return block;
  const std::vector<int32_t>& ids = BlockPropertyList();
  MutablePropertySet* subset = MutablePropertySet::Create(properties_->parser_mode());
  for (int32_t id : ids) {
    int32_t index = properties_->FindIndex(id);
    if (index >= 0) (void)subset->SetEntry(properties_->EntryAt(static_cast<uint32_t>(index)));
  }
  block->SetPropertySet(subset);
  RemoveIds(properties_, ids);
  return block;
}

void EditStyle::RemoveBlockProperties() { RemoveIds(properties_, BlockPropertyList()); }

EditStyle* EditStyle::ExtractTextDirection() {
  EditStyle* direction = Create();
  MutablePropertySet* set = direction->EnsureProperties();
  bool bidi_important = properties_ != nullptr && properties_->IsImportant(kPropertyUnicodeBidi);
  set->SetIdentifierValue(kPropertyUnicodeBidi, kKeywordIsolate, bidi_important);
  if (properties_ != nullptr && properties_->GetPropertyValue(kPropertyDirection) != nullptr) {
    set->ParseAndSetProperty(kPropertyDirection, properties_->GetPropertyText(kPropertyDirection),
                             properties_->IsImportant(kPropertyDirection), nullptr);
  }
  if (properties_ != nullptr) {
    properties_->RemoveProperty(kPropertyUnicodeBidi, nullptr);
    properties_->RemoveProperty(kPropertyDirection, nullptr);
  }
  return direction;
}

bool EditStyle::TextDirection(int32_t* direction) const {
  if (properties_ == nullptr) return false;
  int32_t bidi = IdentifierOfProperty(properties_, kPropertyUnicodeBidi);
  if (bidi == kKeywordNormal) {
    *direction = 0;
    return true;
  }
  if (bidi != kKeywordEmbed && bidi != kKeywordIsolate && bidi != kKeywordWebkitIsolate) {
    return false;
  }
  int32_t written = IdentifierOfProperty(properties_, kPropertyDirection);
  if (written == 0) return false;
  *direction = written == kKeywordLtr ? 1 : 2;
  return true;
}

void EditStyle::AddForcedProperty() {
  EnsureProperties()->SetIdentifierValue(kPropertyDisplay, kKeywordInline, true);
}

void EditStyle::FoldDecorationsInEffect() {
  if (properties_ == nullptr) return;
  const StyleValue* in_effect =
      properties_->GetPropertyValue(kPropertyWebkitTextDecorationsInEffect);
  if (in_effect == nullptr) return;
  const int32_t decoration = TextDecorationPropertyId();
  if (IsValueList(in_effect)) {
    properties_->ParseAndSetProperty(decoration, in_effect->ToText(),
                                     properties_->IsImportant(decoration), nullptr);
  } else {
    properties_->RemoveProperty(decoration, nullptr);
  }
  properties_->RemoveProperty(kPropertyWebkitTextDecorationsInEffect, nullptr);
}

void EditStyle::ExtractFontSizeDelta() {
  if (properties_ == nullptr) return;
  if (properties_->GetPropertyValue(kPropertyFontSize) != nullptr) {
    properties_->RemoveProperty(kPropertyWebkitFontSizeDelta, nullptr);
    return;
  }
  const StyleValue* delta = properties_->GetPropertyValue(kPropertyWebkitFontSizeDelta);
  if (delta == nullptr || !delta->IsA(StyleValueClass::kNumeric)) return;
  const auto& number = To<NumericStyleValue>(*delta);
  if (number.UnitType() != kUnitPixels) return;
  float pixels = number.FloatValueClamped();
  if (std::isnan(pixels)) return;
  font_size_delta_ = pixels;
  properties_->RemoveProperty(kPropertyWebkitFontSizeDelta, nullptr);
}

RefString EditStyle::AsText() const {
  return properties_ != nullptr ? properties_->AsText() : RefString();
}

void EditStyle::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(properties_); }

}  // namespace engine
