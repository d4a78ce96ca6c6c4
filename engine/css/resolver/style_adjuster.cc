#include "engine/css/resolver/style_adjuster.h"

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {

namespace {

uint32_t OverflowX(const ComputedStyle& s) { return s.Bits(1, 25, 3); }
uint32_t OverflowY(const ComputedStyle& s) { return s.Bits(1, 28, 3); }
void SetOverflowX(ComputedStyle* s, uint32_t v) { s->SetBits(1, 25, 3, v); }
void SetOverflowY(ComputedStyle* s, uint32_t v) { s->SetBits(1, 28, 3, v); }

constexpr uint32_t kOverflowVisible = 0;
constexpr uint32_t kOverflowHidden = 1;
constexpr uint32_t kOverflowAuto = 3;

bool IsFlexOrGridKind(uint32_t display) {
  return display >= kDisplayFlex && display <= kDisplayInlineGrid;
}

// White-space kinds: 0 normal, 1 pre, 2 pre-wrap, 3 pre-line, 4 nowrap, 5 the legacy nowrap.
uint32_t WhiteSpaceKindOf(const ComputedStyle& s) { return s.Bits(2, 6, 3); }
void SetWhiteSpaceKind(ComputedStyle* s, uint32_t v) { s->SetBits(2, 6, 3, v); }
// Text-align kinds 4-6 are the legacy left, right and centre; 7 is start.
constexpr uint32_t kTextAlignStart = 7;
// Editability: 0 read-only, 1 read-write, 2 plain text only.
uint32_t EditabilityKindOf(const ComputedStyle& s) {
  return (s.inherited_extra().bits_a >> 12) & 3;
}

// The tags with fixed adjustments, interned once.
enum AdjustedTag { kTd, kTh, kTable, kFrameset, kFrame, kRt, kLegend, kMarquee, kTextarea };
const InternedString& AdjustedTagName(AdjustedTag tag) {
  static const InternedString* const kNames[] = {
      new InternedString("td"),      new InternedString("th"),
      new InternedString("table"),   new InternedString("frameset"),
      new InternedString("frame"),   new InternedString("rt"),
      new InternedString("legend"),  new InternedString("marquee"),
      new InternedString("textarea")};
  return *kNames[tag];
}

bool IsHtmlTag(const Element& element, AdjustedTag tag) {
  return element.HasHtmlTagName(AdjustedTagName(tag));
}

void Blockify(ComputedStyle* style) {
  SetDisplayKind(style, BlockifiedDisplayKind(DisplayKindOf(*style)));
}

void AdjustForLayoutParent(ComputedStyle* style, const ComputedStyle* layout_parent) {
  uint32_t d = DisplayKindOf(*style);
  if ((d == kDisplayBlock && FloatKindOf(*style) == 0) || d == kDisplayContents) return;
  if (layout_parent == nullptr) return;
  if (d == kDisplayInline && PseudoKind(*style) == 0 &&
      style->GetWritingMode() != layout_parent->GetWritingMode()) {
    SetDisplayKind(style, kDisplayInlineBlock);
  }
  d = DisplayKindOf(*style);
  if (d >= 6 && d <= 9 &&
      (PositionKindOf(*style) == kPositionRelative || PositionKindOf(*style) == kPositionSticky)) {
    SetPositionKind(style, kPositionStatic);
  }
  if ((d == 10 || d == 11) && PositionKindOf(*style) == kPositionSticky) {
    SetPositionKind(style, kPositionStatic);
  }
  if (d >= 6 && d <= 12) style->SetWritingMode(layout_parent->GetWritingMode());
  if (style->GetWritingMode() != 0 && (d == kDisplayBox || d == kDisplayInlineBox)) {
    style->SetWritingMode(0);
  }
  if (IsFlexOrGridKind(DisplayKindOf(*layout_parent))) {
    SetFloatKind(style, 0);
    Blockify(style);
  }
}

void AdjustOverflowPair(ComputedStyle* style) {
  uint32_t d = DisplayKindOf(*style);
  if (d == kDisplayTable || d == kDisplayInlineTable) {
    if (OverflowX(*style) != kOverflowHidden) SetOverflowX(style, kOverflowVisible);
    if (OverflowY(*style) != kOverflowHidden) SetOverflowY(style, kOverflowVisible);
    if (OverflowX(*style) == kOverflowVisible) {
      SetOverflowY(style, kOverflowVisible);
    } else if (OverflowY(*style) == kOverflowVisible) {
      SetOverflowX(style, kOverflowVisible);
    }
    return;
  }
  if (OverflowX(*style) == kOverflowVisible && OverflowY(*style) != kOverflowVisible) {
    SetOverflowX(style, kOverflowAuto);
  } else if (OverflowY(*style) == kOverflowVisible && OverflowX(*style) != kOverflowVisible) {
    SetOverflowY(style, kOverflowAuto);
  }
}

// Alignment words of ExtraData: 1 align-items, 2 align-self, 4 justify-items, 5 justify-self;
// bits 0-3 the position (0 auto, 1 normal), bit 4 legacy.
void AdjustAlignmentFromParent(ComputedStyle* style, const ComputedStyle* layout_parent) {
  if (layout_parent == nullptr) return;
  const uint32_t* own = style->extra().alignment_words;
  const uint32_t* parent = layout_parent->extra().alignment_words;
  auto set = [&](int slot, uint32_t word) {
    if (style->extra().alignment_words[slot] != word) {
      style->MutableExtra()->alignment_words[slot] = word;
    }
  };
  constexpr uint32_t kPosition = 0xF;
  constexpr uint32_t kLegacy = 1u << 4;
  // justify-items: legacy values inherit.
  if ((own[4] & kPosition) == 0 && (parent[4] & kLegacy)) set(4, parent[4]);
  // justify-self: auto takes the parent's justify-items.
  if ((own[5] & kPosition) == 0) {
    if (parent[4] & kLegacy) {
      set(5, (own[5] & ~kPosition) | (parent[4] & kPosition));
    } else if ((parent[4] & kPosition) != 0) {
      set(5, parent[4]);
    }
  }
  // align-self: auto takes the parent's align-items unless that is normal.
  if ((own[2] & kPosition) == 0 && (parent[1] & kPosition) > 1) set(2, parent[1]);
}

}  // namespace

void AdjustForHtmlElement(ComputedStyle* style, const Element& element) {
  if (IsHtmlTag(element, kTd) || IsHtmlTag(element, kTh)) {
    // The legacy nowrap of table cells wraps again in a cell of a fixed width.
    if (WhiteSpaceKindOf(*style) == 5) {
      SetWhiteSpaceKind(style, style->size().width.IsFixed() ? 0 : 4);
    }
    return;
  }
  if (IsHtmlTag(element, kTable)) {
    // Tables take no legacy alignment keywords.
    uint32_t align = TextAlignKind(*style);
    if (align >= 4 && align <= 6) SetTextAlignKind(style, kTextAlignStart);
    return;
  }
  if (IsHtmlTag(element, kFrameset) || IsHtmlTag(element, kFrame)) {
    // Frames are laid out by their frameset alone: never positioned, always blocks, no
    // overflow of their own.
    SetPositionKind(style, kPositionStatic);
    SetDisplayKind(style, kDisplayBlock);
    SetOverflowX(style, kOverflowVisible);
    SetOverflowY(style, kOverflowVisible);
    return;
  }
  if (IsHtmlTag(element, kRt)) {
    // Ruby text sits above its base: never positioned or floated.
    SetPositionKind(style, kPositionStatic);
    SetFloatKind(style, 0);
    return;
  }
  if (IsHtmlTag(element, kLegend)) {
    SetDisplayKind(style, kDisplayBlock);
    return;
  }
  if (IsHtmlTag(element, kMarquee)) {
    SetOverflowX(style, kOverflowHidden);
    SetOverflowY(style, kOverflowHidden);
    return;
  }
  if (IsHtmlTag(element, kTextarea)) {
    // A text area scrolls what does not fit.
    if (OverflowX(*style) == kOverflowVisible) SetOverflowX(style, kOverflowAuto);
    if (OverflowY(*style) == kOverflowVisible) SetOverflowY(style, kOverflowAuto);
  }
}

bool DoesNotInheritDecorations(const ComputedStyle& style, const Element* element) {
  uint32_t d = DisplayKindOf(style);
  if (d == kDisplayInlineBlock || d == kDisplayInlineTable || d == kDisplayInlineBox) return true;
  if (FloatKindOf(style) != 0) return true;
  uint32_t position = PositionKindOf(style);
  if (position == kPositionAbsolute || position == kPositionFixed) return true;
  if (element == nullptr) return false;
  // An element at the top of a shadow tree starts afresh, and so does ruby text.
  Node* parent = element->parentNode();
  if (parent != nullptr && parent->IsShadowRoot()) return true;
  return element->IsHtmlElement() && IsHtmlTag(*element, kRt);
}

void ApplyPropagatedDecorations(ComputedStyle* style, const ComputedStyle* parent_style,
                                const Element* element) {
  std::vector<runtime_base::AppliedTextDecoration> decorations;
  if (parent_style != nullptr && !DoesNotInheritDecorations(*style, element)) {
    decorations = parent_style->inherited_extra().propagated_decorations;
  }
  if (uint32_t lines = style->rect().decoration_lines; lines != 0) {
    uint32_t line_style = (style->extra().bits_a >> 17) & 7;
    uint32_t color = style->extra().text_decoration_color.Resolve(style->font().color);
    decorations.push_back({lines, line_style, color});
  }
  if (decorations == style->inherited_extra().propagated_decorations) return;
  style->MutableInheritedExtra()->propagated_decorations = std::move(decorations);
}

void AdjustWhiteSpaceForPlainTextEditing(ComputedStyle* style) {
  if (EditabilityKindOf(*style) != 2) return;
  switch (WhiteSpaceKindOf(*style)) {
    case 0:
    case 3:
      SetWhiteSpaceKind(style, 2);
      return;
    case 4:
      SetWhiteSpaceKind(style, 1);
      return;
    default:
      return;
  }
}

uint32_t BlockifiedDisplayKind(uint32_t display) {
  switch (display) {
    case kDisplayBlock:
    case kDisplayListItem:
    case kDisplayTable:
    case kDisplayBox:
    case kDisplayFlex:
    case kDisplayGrid:
    case kDisplayFlowRoot:
    case kDisplayNone:
      return display;
    case kDisplayInlineTable:
      return kDisplayTable;
    case kDisplayInlineBox:
      return kDisplayBox;
    case kDisplayInlineFlex:
      return kDisplayFlex;
    case kDisplayInlineGrid:
      return kDisplayGrid;
    default:
      return kDisplayBlock;
  }
}

// A background or mask list shorter than its chain of layers repeats over the layers it did not
// reach (their used values); the groups are copied only when that changes something.
void AdjustBackgroundLayers(ComputedStyle* style) {
  if (!style->layers().first.ShorterListsRepeated()) {
    style->MutableLayers()->first.RepeatShorterLists();
  }
}

void AdjustMaskLayers(ComputedStyle* style) {
  if (!style->extra().mask_layers.ShorterListsRepeated()) {
    style->MutableExtra()->mask_layers.RepeatShorterLists();
  }
}

void AdjustComputedStyle(ComputedStyle* style, const ComputedStyle* parent_style,
                         const ComputedStyle* layout_parent_style, const Element* element) {
  if (DisplayKindOf(*style) == kDisplayNone) {
    if (PseudoKind(*style) == kPseudoFirstLetter) {
      SetDisplayKind(style, FloatKindOf(*style) != 0 ? kDisplayBlock : kDisplayInline);
      SetPositionKind(style, kPositionStatic);
    }
  } else {
    if (element != nullptr && element->IsHtmlElement()) AdjustForHtmlElement(style, *element);
    // A backdrop and an element of the top layer are laid out in the top layer, against the
    // viewport: never in flow.
    const bool top_layer =
        PseudoKind(*style) == kPseudoBackdrop || (element != nullptr && IsInTopLayer(element));
    if (top_layer && (PositionKindOf(*style) == kPositionStatic ||
                      PositionKindOf(*style) == kPositionRelative)) {
      SetPositionKind(style, kPositionAbsolute);
    }
    if (DisplayKindOf(*style) != kDisplayContents &&
        (PositionKindOf(*style) == kPositionAbsolute || PositionKindOf(*style) == kPositionFixed ||
         FloatKindOf(*style) != 0)) {
      Blockify(style);
    }
    if (element != nullptr && element->document() != nullptr &&
        element->document()->documentElement() == element) {
      Blockify(style);
    }
    if (PseudoKind(*style) == kPseudoFirstLetter) {
      SetDisplayKind(style, FloatKindOf(*style) != 0 ? kDisplayBlock : kDisplayInline);
      SetPositionKind(style, kPositionStatic);
    }
    AdjustForLayoutParent(style, layout_parent_style);
  }
  // Stacking: z-index applies to positioned boxes and to flex and grid items.
  bool auto_z = ZIndexIsAuto(*style);
  if (PositionKindOf(*style) != kPositionStatic ||
      (layout_parent_style != nullptr && IsFlexOrGridKind(DisplayKindOf(*layout_parent_style)))) {
    if (!auto_z) SetStyleFlag(style, kStackingContextFlag, true);
  } else {
    SetStyleFlag(style, kStackingContextFlag, false);
    if (!auto_z && style->size().z_index != 0) style->MutableSize()->z_index = 0;
  }
  if (OverflowX(*style) != 0 || OverflowY(*style) != 0) AdjustOverflowPair(style);
  ApplyPropagatedDecorations(style, parent_style, element);
  AdjustWhiteSpaceForPlainTextEditing(style);
  AdjustAlignmentFromParent(style, layout_parent_style);
  AdjustBackgroundLayers(style);
  AdjustMaskLayers(style);
  // A control with an appearance takes the theme's default size and border.
  if (AppearanceKindOf(*style) != 0) {
    runtime_base::NativeTheme::Get().AdjustStyle(style, HasExtraFlag(*style, kHasAuthorBorderFlag));
  }
}

}  // namespace engine
