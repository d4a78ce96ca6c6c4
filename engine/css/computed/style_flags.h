// Where the resolver keeps its per-style flags and the small enumerations it reads back: named
// accessors over the bit-field words of runtime_base::ComputedStyle, so that every reader and
// writer of a field goes through one definition.
//
//   SetStyleFlag(style, kUniqueStyleFlag, true);
//   if (PositionKind(*style) == kPositionAbsolute) ...
//
// Word 3 holds the resolver's flags (bits 5, 10 and 13 belong to the direction, the root-font and
// the viewport-unit flags kept by the style itself).

#ifndef ENGINE_CSS_COMPUTED_STYLE_FLAGS_H_
#define ENGINE_CSS_COMPUTED_STYLE_FLAGS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

using runtime_base::ComputedStyle;

// Flags of word 3.
inline constexpr uint32_t kChildrenUncacheableFlag = 1u << 9;
inline constexpr uint32_t kExplicitInheritanceFlag = 1u << 12;  // a child inherited explicitly
inline constexpr uint32_t kIsLinkFlag = 1u << 14;
// The element's own declarations set an independently inherited property, so a parent's change
// of one cannot simply be copied into this style.
inline constexpr uint32_t kOwnIndependentValueFlag = 1u << 16;
// Matching the element looked at more than its tag, attributes and ancestors (siblings, children
// or element states), so another element with the same ones may match differently.
inline constexpr uint32_t kContextDependentMatchFlag = 1u << 17;
// The text under the style is stored in visual order (the document's legacy encoding orders it
// so): line layout does not reorder it. Inherited.
inline constexpr uint32_t kVisualOrderFlag = 1u << 20;
inline constexpr uint32_t kUniqueStyleFlag = 1u << 24;
inline constexpr uint32_t kCacheAllowedFlag = 1u << 25;
inline constexpr uint32_t kUsesNamedPropertySetsFlag = 1u << 26;
inline constexpr uint32_t kNonInheritedVariableUseFlag = 1u << 27;
inline constexpr uint32_t kStackingContextFlag = 1u << 29;
inline constexpr uint32_t kAutoDirectionFlag = 1u << 30;

inline bool HasStyleFlag(const ComputedStyle& style, uint32_t flag) {
  return (style.word(3) & flag) != 0;
}
inline void SetStyleFlag(ComputedStyle* style, uint32_t flag, bool on) {
  for (int bit = 0; bit < 32; ++bit) {
    if ((flag >> bit) & 1) style->SetBits(3, bit, 1, on ? 1 : 0);
  }
}

// Named readers of the flags the matched style cache decides by: the style may not be shared
// (UniqueFlag), may be stored at all (CacheAllowedFlag), its children may not be (a running
// animation of the element reads the parent, ChildrenUncacheableFlag), a child inherited a
// non-inherited property explicitly (ExplicitInheritanceFlag), and the style used viewport units
// (HasViewportUnitsFlag, bit 13, kept by the style itself).
inline bool UniqueFlag(const ComputedStyle& s) { return HasStyleFlag(s, kUniqueStyleFlag); }
inline bool CacheAllowedFlag(const ComputedStyle& s) { return HasStyleFlag(s, kCacheAllowedFlag); }
inline bool ChildrenUncacheableFlag(const ComputedStyle& s) {
  return HasStyleFlag(s, kChildrenUncacheableFlag);
}
inline bool ExplicitInheritanceFlag(const ComputedStyle& s) {
  return HasStyleFlag(s, kExplicitInheritanceFlag);
}
inline bool HasViewportUnitsFlag(const ComputedStyle& s) { return s.UsesViewportUnits(); }
// The root font size converted one of the style's lengths (bit 10, kept by the style itself).
inline bool HasRootFontUnitsFlag(const ComputedStyle& s) { return s.UsesRootFontUnits(); }
// The element is a link (its style may take the visited-link colours).
inline bool IsLinkFlag(const ComputedStyle& s) { return HasStyleFlag(s, kIsLinkFlag); }
inline bool VisualOrderFlag(const ComputedStyle& s) { return HasStyleFlag(s, kVisualOrderFlag); }
// The element's direction comes from its content (dir=auto).
inline bool AutoDirectionFlag(const ComputedStyle& s) {
  return HasStyleFlag(s, kAutoDirectionFlag);
}
// A var() reference gave a value to a property that does not inherit: a parent's change of a
// custom property may then change this style although none of its inherited fields changed.
inline bool NonInheritedVariableUse(const ComputedStyle& s) {
  return HasStyleFlag(s, kNonInheritedVariableUseFlag);
}
// The inline direction is left to right (word 3 bit 5 clear).
inline bool LeftToRight(const ComputedStyle& s) { return !s.IsRightToLeft(); }
// The writing mode (word 2 bits 27-28; 0 horizontal).
inline uint32_t WritingModeKind(const ComputedStyle& s) { return s.GetWritingMode(); }

// Display kinds (word 0 bits 26-30).
inline constexpr uint32_t kDisplayInline = 0;
inline constexpr uint32_t kDisplayBlock = 1;
inline constexpr uint32_t kDisplayListItem = 2;
inline constexpr uint32_t kDisplayInlineBlock = 3;
inline constexpr uint32_t kDisplayTable = 4;
inline constexpr uint32_t kDisplayInlineTable = 5;
inline constexpr uint32_t kDisplayBox = 14;
inline constexpr uint32_t kDisplayInlineBox = 15;
inline constexpr uint32_t kDisplayFlex = 16;
inline constexpr uint32_t kDisplayInlineFlex = 17;
inline constexpr uint32_t kDisplayGrid = 18;
inline constexpr uint32_t kDisplayInlineGrid = 19;
inline constexpr uint32_t kDisplayContents = 20;
inline constexpr uint32_t kDisplayFlowRoot = 21;
inline constexpr uint32_t kDisplayNone = 22;

// Position kinds (word 2 bits 0-2).
inline constexpr uint32_t kPositionStatic = 0;
inline constexpr uint32_t kPositionRelative = 1;
inline constexpr uint32_t kPositionAbsolute = 2;
inline constexpr uint32_t kPositionFixed = 3;
inline constexpr uint32_t kPositionSticky = 4;

inline uint32_t DisplayKind(const ComputedStyle& s) { return s.Bits(0, 26, 5); }
inline void SetDisplayKind(ComputedStyle* s, uint32_t v) { s->SetBits(0, 26, 5, v); }
// The display as the cascade left it, before adjustment (word 1 bits 0-4).
inline uint32_t CascadedDisplayKind(const ComputedStyle& s) { return s.Bits(1, 0, 5); }
inline void SetCascadedDisplayKind(ComputedStyle* s, uint32_t v) { s->SetBits(1, 0, 5, v); }
inline uint32_t PositionKind(const ComputedStyle& s) { return s.Bits(2, 0, 3); }
inline void SetPositionKind(ComputedStyle* s, uint32_t v) { s->SetBits(2, 0, 3, v); }
inline uint32_t FloatKind(const ComputedStyle& s) { return s.Bits(2, 15, 2); }
inline void SetFloatKind(ComputedStyle* s, uint32_t v) { s->SetBits(2, 15, 2, v); }
// The pseudo-element a style belongs to (word 0 bits 20-24).
inline uint32_t PseudoKind(const ComputedStyle& s) { return s.Bits(0, 20, 5); }
inline void SetPseudoKind(ComputedStyle* s, uint32_t v) { s->SetBits(0, 20, 5, v); }
inline uint32_t TextAlignKind(const ComputedStyle& s) { return s.Bits(1, 17, 4); }
inline void SetTextAlignKind(ComputedStyle* s, uint32_t v) { s->SetBits(1, 17, 4, v); }
inline uint32_t VerticalAlignKind(const ComputedStyle& s) { return s.Bits(1, 21, 4); }
// The factor text autosizing scales the style's font sizes by (1 while the text is not
// autosized).
inline float TextSizeMultiplier(const ComputedStyle& s) { return s.font().text_size_multiplier; }
inline void SetVerticalAlignKind(ComputedStyle* s, uint32_t v) { s->SetBits(1, 21, 4, v); }

// The native appearance of a control (ExtraData::bits_a bits 11-16; 0 none) and the two flags
// beside it (bits_b bits 29 and 30): the author changed the background, respectively the border,
// that the default style sheets give such a control.
inline uint32_t AppearanceKind(const ComputedStyle& s) { return (s.extra().bits_a >> 11) & 0x3F; }
inline constexpr uint32_t kHasAuthorBackgroundFlag = 1u << 29;
inline constexpr uint32_t kHasAuthorBorderFlag = 1u << 30;
inline bool HasExtraFlag(const ComputedStyle& s, uint32_t flag) {
  return (s.extra().bits_b & flag) != 0;
}
inline bool HasAuthorBackgroundFlag(const ComputedStyle& s) {
  return HasExtraFlag(s, kHasAuthorBackgroundFlag);
}
inline bool HasAuthorBorderFlag(const ComputedStyle& s) {
  return HasExtraFlag(s, kHasAuthorBorderFlag);
}
inline void SetExtraFlag(ComputedStyle* s, uint32_t flag, bool on) {
  if (HasExtraFlag(*s, flag) == on) return;
  uint32_t& bits = s->MutableExtra()->bits_b;
  bits = on ? bits | flag : bits & ~flag;
}

// The element's inline style declares the transform its box carries (ExtraData::bits_b bit 24),
// set on a new box's style that has transform data; a change of that inline declaration alone
// can then be told from one of the matched rules.
inline constexpr uint32_t kHasInlineTransformFlag = 1u << 24;
// The style has transform data: a list of transform functions or an individual translation,
// rotation or scale.
inline bool HasTransformData(const ComputedStyle& s) {
  const runtime_base::TransformData& transform = *s.extra().transform;
  return !transform.operations.empty() || transform.translate.has_value() ||
         transform.rotate.has_value() || transform.scale.has_value();
}

// z-index: SizeData flags bit 0 is "auto"; the value used while it is not.
inline bool ZIndexIsAuto(const ComputedStyle& s) { return (s.size().flags & 1) != 0; }
inline int32_t UsedZIndex(const ComputedStyle& s) { return s.size().z_index; }
inline bool StackingContextFlag(const ComputedStyle& s) {
  return HasStyleFlag(s, kStackingContextFlag);
}

// Overflow kinds (word 1 bits 25-27 and 28-30): 0 visible, 1 hidden, 3 auto.
inline uint32_t OverflowXKind(const ComputedStyle& s) { return s.Bits(1, 25, 3); }
inline uint32_t OverflowYKind(const ComputedStyle& s) { return s.Bits(1, 28, 3); }
inline void SetOverflowXKind(ComputedStyle* s, uint32_t v) { s->SetBits(1, 25, 3, v); }
inline void SetOverflowYKind(ComputedStyle* s, uint32_t v) { s->SetBits(1, 28, 3, v); }
// White-space kinds (word 2 bits 6-8): 0 normal, 1 pre, 2 pre-wrap, 3 pre-line, 4 nowrap, 5 the
// legacy nowrap of table cells.
inline uint32_t WhiteSpaceKind(const ComputedStyle& s) { return s.Bits(2, 6, 3); }
inline void SetWhiteSpaceKind(ComputedStyle* s, uint32_t v) { s->SetBits(2, 6, 3, v); }
// Editability (InheritedExtraData::bits_a bits 12-13): 0 read-only, 1 read-write, 2 plain text
// only.
inline uint32_t EditabilityKind(const ComputedStyle& s) {
  return (s.inherited_extra().bits_a >> 12) & 3;
}

// Flags of ExtraData::adjustment_flags: an inline box of the style is laid out as a block
// (BlockifyInlineFlag); the element keeps a side object the compositor reads, its proxied
// property counts (SideObjectFlag).
inline constexpr uint8_t kBlockifyInlineFlag = 1u << 0;
inline constexpr uint8_t kSideObjectFlag = 1u << 1;
inline bool BlockifyInlineFlag(const ComputedStyle& s) {
  return (s.extra().adjustment_flags & kBlockifyInlineFlag) != 0;
}
inline bool SideObjectFlag(const ComputedStyle& s) {
  return (s.extra().adjustment_flags & kSideObjectFlag) != 0;
}
// Some rule gives the element a first-line style (pseudo kind 1): the element's style then
// carries a derived style that another element's rules need not give it, so it is not shared.
inline bool PseudoStyleFlag(const ComputedStyle& s) {
  return (s.extra().pseudo_rule_kinds & (1u << 1)) != 0;
}
// Sets or clears an adjustment flag; the group is copied only when the flag changes.
inline void SetAdjustmentFlag(ComputedStyle* s, uint8_t flag, bool on) {
  if (((s->extra().adjustment_flags & flag) != 0) == on) return;
  uint8_t& bits = s->MutableExtra()->adjustment_flags;
  bits = static_cast<uint8_t>(on ? bits | flag : bits & ~flag);
}

// The text decorations drawn on the style's text, its own and those taken from its ancestors
// (PropagatedDecorations), and whether there are any (PropagatedDecorationFlag: read from the
// list, so that it is copied and cleared with it and no word of the style changes).
inline const std::vector<runtime_base::AppliedTextDecoration>& PropagatedDecorations(
    const ComputedStyle& s) {
  return s.inherited_extra().propagated_decorations;
}
inline bool PropagatedDecorationFlag(const ComputedStyle& s) {
  return !PropagatedDecorations(s).empty();
}

// The colours a parent's text decorations fall back through: the decoration colour, the text
// stroke (when it has a width) and fill colours, and the colour, each with its visited twin. The
// fill colour keeps no visited twin: both states read the one colour.
inline runtime_base::StyleColor DecorationColor(const ComputedStyle& s) {
  return s.extra().text_decoration_color;
}
inline runtime_base::StyleColor VisitedDecorationColor(const ComputedStyle& s) {
  return s.extra().visited_colors[runtime_base::kVisitedDecorationColor];
}
inline float TextStrokeWidth(const ComputedStyle& s) {
  return s.inherited_extra().text_stroke_width;
}
inline runtime_base::StyleColor InheritedTextColor(const ComputedStyle& s, uint32_t color,
                                                   uint32_t current_bit) {
  return (s.inherited_extra().bits_a & current_bit) != 0
             ? runtime_base::StyleColor::CurrentColor()
             : runtime_base::StyleColor::FromArgb(color);
}
inline runtime_base::StyleColor TextStrokeColor(const ComputedStyle& s) {
  return InheritedTextColor(s, s.inherited_extra().text_stroke_color,
                            runtime_base::InheritedExtraData::kStrokeColorIsCurrent);
}
inline runtime_base::StyleColor TextFillColor(const ComputedStyle& s) {
  return InheritedTextColor(s, s.inherited_extra().text_fill_color,
                            runtime_base::InheritedExtraData::kFillColorIsCurrent);
}
inline runtime_base::StyleColor VisitedTextStrokeColor(const ComputedStyle& s) {
  return InheritedTextColor(s, s.inherited_extra().visited_text_stroke_color,
                            runtime_base::InheritedExtraData::kVisitedStrokeColorIsCurrent);
}
inline runtime_base::StyleColor VisitedTextFillColor(const ComputedStyle& s) {
  return TextFillColor(s);
}
inline uint32_t VisitedColor(const ComputedStyle& s) { return s.font().visited_color; }

// The alignment records of ExtraData::alignment_words (bits 0-3 the position, 0 auto; bit 4
// legacy; bits 5-6 the overflow kind): align-items and align-self along the block axis,
// justify-items and justify-self along the inline axis.
inline uint32_t BlockItemsAlignment(const ComputedStyle& s) { return s.extra().alignment_words[1]; }
inline uint32_t BlockSelfAlignment(const ComputedStyle& s) { return s.extra().alignment_words[2]; }
inline uint32_t InlineItemsAlignment(const ComputedStyle& s) {
  return s.extra().alignment_words[4];
}
inline uint32_t InlineSelfAlignment(const ComputedStyle& s) { return s.extra().alignment_words[5]; }

// The style's animation and transition lists (null: none), and its background and mask layers.
inline const runtime_base::AnimationDataList* AnimationListGroup(const ComputedStyle& s) {
  return s.extra().animations.get();
}
inline const runtime_base::TransitionDataList* TransitionListGroup(const ComputedStyle& s) {
  return s.extra().transitions.get();
}
inline const runtime_base::LayerRecord& BackgroundLayers(const ComputedStyle& s) {
  return s.layers().first;
}
inline const runtime_base::LayerRecord& MaskLayers(const ComputedStyle& s) {
  return s.extra().mask_layers;
}

// The style's custom-property table of one kind: the inherited one, or the one of registered
// properties that do not inherit (null while the style has none of that kind).
inline const runtime_base::CustomPropertyTable* CustomPropertyTableOf(const ComputedStyle& s,
                                                                      bool inherited) {
  return inherited ? s.inherited_extra().custom_properties.get()
                   : s.extra().custom_properties.get();
}
// The computed text of custom property `name` in either table, or null.
inline const std::string* CustomPropertyValue(const ComputedStyle& s, std::string_view name) {
  for (bool inherited : {true, false}) {
    const runtime_base::CustomPropertyTable* table = CustomPropertyTableOf(s, inherited);
    if (const std::string* text = table != nullptr ? table->Find(name) : nullptr) return text;
  }
  return nullptr;
}

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_STYLE_FLAGS_H_
