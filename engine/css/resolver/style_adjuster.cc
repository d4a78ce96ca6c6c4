#include "engine/css/resolver/style_adjuster.h"

#include <math.h>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {

namespace {

using runtime_base::StyleColor;

constexpr uint32_t kOverflowVisible = 0;
constexpr uint32_t kOverflowHidden = 1;
constexpr uint32_t kOverflowAuto = 3;

// Text-align kinds 4-6 are the legacy left, right and centre; 7 is start.
constexpr uint32_t kTextAlignStart = 7;
// The appearance of a control that never scrolls its own content.
constexpr uint32_t kAppearanceWithoutOverflow = 33;

// Flex and grid item margins and paddings along the block axis given as percentages or
// calculations, counted once a page uses them.
constexpr uint16_t kFeatureFlexOrGridItemBlockPadding = 955;
constexpr uint16_t kFeatureFlexOrGridItemBlockMargin = 956;

bool IsFlexOrGridKind(uint32_t display) {
  return display >= kDisplayFlex && display <= kDisplayInlineGrid;
}

// The tags with fixed adjustments, interned once.
enum AdjustedTag {
  kTd,
  kTh,
  kTable,
  kFrameset,
  kFrame,
  kRt,
  kLegend,
  kMarquee,
  kTextarea,
  kFont,
  kAnchor,
  kSvgRoot,
  kSvgText,
  kSvgForeignObject,
};
const InternedString& AdjustedTagName(AdjustedTag tag) {
  static const InternedString* const kNames[] = {
      new InternedString("td"),       new InternedString("th"),
      new InternedString("table"),    new InternedString("frameset"),
      new InternedString("frame"),    new InternedString("rt"),
      new InternedString("legend"),   new InternedString("marquee"),
      new InternedString("textarea"), new InternedString("font"),
      new InternedString("a"),        new InternedString("svg"),
      new InternedString("text"),     new InternedString("foreignObject")};
  return *kNames[tag];
}

bool IsHtmlTag(const Element& element, AdjustedTag tag) {
  return element.HasHtmlTagName(AdjustedTagName(tag));
}

// An element of the vector-graphics kind with the given local name.
bool IsSecondKindTag(const Element& element, AdjustedTag tag) {
  return element.IsSecondKindElement() && element.localName() == AdjustedTagName(tag);
}

// The element sits directly under a shadow root.
bool HasShadowRootParent(const Element* element) {
  if (element == nullptr) return false;
  const Node* parent = element->parentNode();
  return parent != nullptr && parent->IsShadowRoot();
}

void Blockify(ComputedStyle* style) {
  SetDisplayKind(style, BlockifiedDisplayKind(DisplayKind(*style)));
}

// Whether the block-start or block-end side of `box` (sides chosen by the writing mode) is a
// percentage or a calculation.
bool BlockSideIsRelative(const runtime_base::Length box[4], uint32_t writing_mode) {
  const int start = writing_mode == 0 ? runtime_base::kTopSide : runtime_base::kLeftSide;
  const int end = writing_mode == 0 ? runtime_base::kBottomSide : runtime_base::kRightSide;
  auto relative = [](const runtime_base::Length& length) {
    return length.type() == runtime_base::LengthType::kPercent ||
           length.type() == runtime_base::LengthType::kCalculated;
  };
  return relative(box[start]) || relative(box[end]);
}

// The colour a parent's decorations fall back to when its decoration colour is the current
// colour: its text stroke colour when the stroke has a width (NaN counts as one) and a visible
// colour of its own, else its fill colour, else its colour.
uint32_t DecorationFallback(StyleColor decoration, float stroke_width, StyleColor stroke,
                            StyleColor fill, uint32_t color) {
  if (!decoration.IsCurrentColor()) return decoration.color;
  if (stroke_width != 0 && !stroke.IsCurrentColor() && (stroke.color >> 24) != 0) {
    return stroke.color;
  }
  return fill.IsCurrentColor() ? color : fill.color;
}

}  // namespace

uint32_t ParentDecorationColor(const ComputedStyle& parent) {
  const float width = TextStrokeWidth(parent);
  uint32_t c = DecorationFallback(DecorationColor(parent), width, TextStrokeColor(parent),
                                  TextFillColor(parent), parent.font().color);
  if (parent.LinkState() != runtime_base::kLinkStateVisited) return c;
  uint32_t v =
      DecorationFallback(VisitedDecorationColor(parent), width, VisitedTextStrokeColor(parent),
                         VisitedTextFillColor(parent), VisitedColor(parent));
  return (c & 0xFF000000u) | (v & 0x00FFFFFFu);
}

namespace {

// The decoration application: the element's own lines join `decorations` (the ones it took
// from its ancestors) in its decoration style and colour. With `override_colors` (elements that
// set the text colour of their content) the inherited lines drawn in the parent's decoration
// colour take this element's colour as well.
void ApplyTextDecorations(const ComputedStyle& style, uint32_t parent_color, bool override_colors,
                          std::vector<runtime_base::AppliedTextDecoration>* decorations) {
  const uint32_t own_color = style.extra().text_decoration_color.Resolve(style.font().color);
  if (override_colors) {
    for (runtime_base::AppliedTextDecoration& decoration : *decorations) {
      if (decoration.color == parent_color) decoration.color = own_color;
    }
  }
  if (uint32_t lines = style.rect().decoration_lines; lines != 0) {
    uint32_t line_style = (style.extra().bits_a >> 17) & 7;
    decorations->push_back({lines, line_style, own_color});
  }
}

// The adjustments of elements of the vector-graphics kind: display contents becomes inline,
// only an outermost drawing is positioned, text and foreign objects are blocks, and a foreign
// object never floats (its attributes place it).
void AdjustForSecondKindElement(ComputedStyle* style, const Element& element) {
  if (DisplayKind(*style) == kDisplayContents) SetDisplayKind(style, kDisplayInline);
  const Node* parent = element.parentNode();
  const bool outermost = IsSecondKindTag(element, kSvgRoot) && parent != nullptr &&
                         !(parent->IsElementNode() && parent->IsSecondKindElement());
  if (!outermost) SetPositionKind(style, kPositionStatic);
  const bool text = IsSecondKindTag(element, kSvgText);
  const bool foreign_object = IsSecondKindTag(element, kSvgForeignObject);
  if ((text || foreign_object) && DisplayKind(*style) <= kDisplayInlineGrid &&
      ((0xA8029u >> DisplayKind(*style)) & 1) != 0) {
    SetDisplayKind(style, kDisplayBlock);
  }
  if (foreign_object) SetFloatKind(style, 0);
}

}  // namespace

void AdjustForHtmlElement(ComputedStyle* style, const Element& element) {
  if (IsHtmlTag(element, kTd) || IsHtmlTag(element, kTh)) {
    // The legacy nowrap of table cells wraps again in a cell of a fixed width.
    if (WhiteSpaceKind(*style) == 5) {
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
    SetOverflowXKind(style, kOverflowVisible);
    SetOverflowYKind(style, kOverflowVisible);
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
    SetOverflowXKind(style, kOverflowHidden);
    SetOverflowYKind(style, kOverflowHidden);
    return;
  }
  if (IsHtmlTag(element, kTextarea)) {
    // A text area scrolls what does not fit.
    if (OverflowXKind(*style) == kOverflowVisible) SetOverflowXKind(style, kOverflowAuto);
    if (OverflowYKind(*style) == kOverflowVisible) SetOverflowYKind(style, kOverflowAuto);
  }
  // FIXME: plug-in elements mark styles whose content the compositor draws; the embedded
  // content elements sit above this layer and expose no content layer to it yet.
}

void AdjustForLayoutParent(ComputedStyle* style, const ComputedStyle& layout_parent,
                           Document* document) {
  uint32_t d = DisplayKind(*style);
  if ((d == kDisplayBlock && FloatKind(*style) == 0) || d == kDisplayContents) return;
  // An inline box in another writing mode than its container's is laid out as an atomic box.
  if (d == kDisplayInline && PseudoKind(*style) == 0 &&
      WritingModeKind(*style) != WritingModeKind(layout_parent)) {
    SetDisplayKind(style, kDisplayInlineBlock);
  }
  // Table parts are never relatively or sticky positioned, and take their table's writing
  // mode.
  d = DisplayKind(*style);
  if (d >= 6 && d <= 9 &&
      (PositionKind(*style) == kPositionRelative || PositionKind(*style) == kPositionSticky)) {
    SetPositionKind(style, kPositionStatic);
  }
  if ((d == 10 || d == 11) && PositionKind(*style) == kPositionSticky) {
    SetPositionKind(style, kPositionStatic);
  }
  if (d >= 6 && d <= 12) style->SetWritingMode(WritingModeKind(layout_parent));
  if (WritingModeKind(*style) != 0 && (d == kDisplayBox || d == kDisplayInlineBox)) {
    style->SetWritingMode(0);
  }
  if (!IsFlexOrGridKind(DisplayKind(layout_parent))) return;
  // Flex and grid items never float and are block-level.
  SetFloatKind(style, 0);
  Blockify(style);
  if (document == nullptr) return;
  const runtime_base::BoxData& box = style->box();
  if (BlockSideIsRelative(box.paddings, WritingModeKind(*style))) {
    document->CountFeatureUse(kFeatureFlexOrGridItemBlockPadding);
  }
  if (BlockSideIsRelative(box.margins, WritingModeKind(*style))) {
    document->CountFeatureUse(kFeatureFlexOrGridItemBlockMargin);
  }
}

void AdjustOverflowPair(ComputedStyle* style) {
  const uint32_t d = DisplayKind(*style);
  if (d == kDisplayTable || d == kDisplayInlineTable) {
    // Tables clip or show their overflow, never scroll it, and both axes agree.
    if (OverflowXKind(*style) != kOverflowHidden) SetOverflowXKind(style, kOverflowVisible);
    if (OverflowYKind(*style) != kOverflowHidden) SetOverflowYKind(style, kOverflowVisible);
    if (OverflowXKind(*style) == kOverflowVisible) {
      SetOverflowYKind(style, kOverflowVisible);
    } else if (OverflowYKind(*style) == kOverflowVisible) {
      SetOverflowXKind(style, kOverflowVisible);
    }
  } else if (OverflowXKind(*style) == kOverflowVisible &&
             OverflowYKind(*style) != kOverflowVisible) {
    // A visible overflow paired with one that is not becomes auto.
    SetOverflowXKind(style, kOverflowAuto);
  } else if (OverflowYKind(*style) == kOverflowVisible &&
             OverflowXKind(*style) != kOverflowVisible) {
    SetOverflowYKind(style, kOverflowAuto);
  }
  if (AppearanceKind(*style) == kAppearanceWithoutOverflow) {
    SetOverflowXKind(style, kOverflowVisible);
    SetOverflowYKind(style, kOverflowVisible);
  }
}

bool DoesNotInheritDecorations(const ComputedStyle& style, const Element* element) {
  uint32_t d = DisplayKind(style);
  if (d == kDisplayInlineBlock || d == kDisplayInlineTable || d == kDisplayInlineBox) return true;
  if (HasShadowRootParent(element)) return true;
  if (FloatKind(style) != 0) return true;
  uint32_t position = PositionKind(style);
  if (position == kPositionAbsolute || position == kPositionFixed) return true;
  if (element == nullptr) return false;
  // An embedded drawing starts its decorations afresh, and so does ruby text.
  if (IsSecondKindTag(*element, kSvgRoot)) return true;
  return element->IsHtmlElement() && IsHtmlTag(*element, kRt);
}

void ApplyPropagatedDecorations(ComputedStyle* style, const ComputedStyle& parent_style,
                                const Element* element) {
  // The lines taken from the ancestors: none for an element that starts afresh, else the
  // parent's (the flag that says there are any goes with the list).
  std::vector<runtime_base::AppliedTextDecoration> decorations;
  if (!DoesNotInheritDecorations(*style, element) && PropagatedDecorationFlag(parent_style)) {
    decorations = PropagatedDecorations(parent_style);
  }
  // The font and anchor elements set the colour of their content, lines included.
  const bool override_colors = element != nullptr && element->IsHtmlElement() &&
                               (IsHtmlTag(*element, kFont) || IsHtmlTag(*element, kAnchor));
  ApplyTextDecorations(*style, ParentDecorationColor(parent_style), override_colors, &decorations);
  if (decorations != PropagatedDecorations(*style)) {
    style->MutableInheritedExtra()->propagated_decorations = std::move(decorations);
  }
}

void AdjustWhiteSpaceForPlainTextEditing(ComputedStyle* style) {
  if (EditabilityKind(*style) != 2) return;
  switch (WhiteSpaceKind(*style)) {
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

// Alignment records: bits 0-3 the position (0 auto), bit 4 legacy, bits 5-6 the overflow kind.
void AdjustAlignmentFromParent(ComputedStyle* style, const ComputedStyle& layout_parent) {
  constexpr uint32_t kPosition = 0xF;
  constexpr uint32_t kLegacy = 1u << 4;
  constexpr uint32_t kRecord = 0x7F;
  constexpr int kBlockSelf = 2;
  constexpr int kInlineItems = 4;
  constexpr int kInlineSelf = 5;
  auto write = [&](int slot, uint32_t word) {
    if ((style->extra().alignment_words[slot] & kRecord) != (word & kRecord)) {
      style->MutableExtra()->alignment_words[slot] = word;
    }
  };
  const uint32_t parent_items = InlineItemsAlignment(layout_parent);
  // justify-items: a legacy value is inherited.
  if ((InlineItemsAlignment(*style) & kPosition) == 0 && (parent_items & kLegacy)) {
    write(kInlineItems, parent_items);
  }
  // justify-self: auto takes the parent's justify-items (only its position when legacy).
  if (const uint32_t own = InlineSelfAlignment(*style); (own & kPosition) == 0) {
    if (parent_items & kLegacy) {
      style->MutableExtra()->alignment_words[kInlineSelf] =
          (own & ~kPosition) | (parent_items & kPosition);
    } else if ((parent_items & kPosition) != 0) {
      write(kInlineSelf, parent_items);
    }
  }
  // align-self: auto takes the parent's align-items unless that is the initial normal.
  constexpr uint32_t kInitialItemsPosition = 1;
  const uint32_t parent_block = BlockItemsAlignment(layout_parent);
  if ((BlockSelfAlignment(*style) & kPosition) == 0 &&
      (parent_block & kPosition) != kInitialItemsPosition) {
    write(kBlockSelf, parent_block);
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

// A background or mask list of more than one layer drops the layers no list reached, then
// repeats the shorter lists over the layers they did not reach (their used values); the groups
// are copied only when that changes something.
void AdjustBackgroundLayers(ComputedStyle* style) {
  const runtime_base::LayerRecord& layers = BackgroundLayers(*style);
  if (layers.next() == nullptr) return;
  if (layers.HasEmptyLayers() || !layers.ShorterListsRepeated()) {
    runtime_base::LayerRecord& writable = style->MutableLayers()->first;
    writable.RemoveEmptyLayers();
    writable.RepeatShorterLists();
  }
}

void AdjustMaskLayers(ComputedStyle* style) {
  const runtime_base::LayerRecord& layers = MaskLayers(*style);
  if (layers.next() == nullptr) return;
  if (layers.HasEmptyLayers() || !layers.ShorterListsRepeated()) {
    runtime_base::LayerRecord& writable = style->MutableExtra()->mask_layers;
    writable.RemoveEmptyLayers();
    writable.RepeatShorterLists();
  }
}

void AdjustComputedStyle(ComputedStyle* style, const ComputedStyle* parent_style,
                         const ComputedStyle* layout_parent_style, const Element* element) {
  KILN_CHECK(parent_style != nullptr && layout_parent_style != nullptr,
             "a style is adjusted against its parent's and its layout parent's");
  Document* document = element != nullptr ? element->document() : nullptr;
  if (DisplayKind(*style) == kDisplayNone) {
    // A box-less style keeps only what its first-letter nature fixes.
    if (PseudoKind(*style) == kPseudoKindFirstLetter) {
      SetDisplayKind(style, FloatKind(*style) != 0 ? kDisplayBlock : kDisplayInline);
      SetPositionKind(style, kPositionStatic);
    }
  } else {
    if (element != nullptr && element->IsHtmlElement()) AdjustForHtmlElement(style, *element);
    // A backdrop and an element of the top layer are laid out in the top layer, against the
    // viewport: never in flow.
    const bool top_layer =
        PseudoKind(*style) == kPseudoKindBackdrop || (element != nullptr && IsInTopLayer(element));
    if (top_layer &&
        (PositionKind(*style) == kPositionStatic || PositionKind(*style) == kPositionRelative)) {
      SetPositionKind(style, kPositionAbsolute);
    }
    // Out-of-flow and floated boxes are block-level, and so is the root.
    if (DisplayKind(*style) != kDisplayContents &&
        (PositionKind(*style) == kPositionAbsolute || PositionKind(*style) == kPositionFixed ||
         FloatKind(*style) != 0)) {
      Blockify(style);
    }
    if (document != nullptr && document->documentElement() == element) Blockify(style);
    // A first letter is an inline box or a floated block, never positioned.
    if (PseudoKind(*style) == kPseudoKindFirstLetter) {
      SetDisplayKind(style, FloatKind(*style) != 0 ? kDisplayBlock : kDisplayInline);
      SetPositionKind(style, kPositionStatic);
    }
    AdjustForLayoutParent(style, *layout_parent_style, document);
    if (BlockifyInlineFlag(*style) && DisplayKind(*style) == kDisplayInline) {
      SetDisplayKind(style, kDisplayBlock);
    }
  }
  // An element whose properties the compositor reads keeps that in its style.
  if (element != nullptr && !SideObjectFlag(*style)) {
    if (const ElementExtraData* extra = element->ElementExtra();
        extra != nullptr && extra->proxied_property_counts() != nullptr) {
      SetAdjustmentFlag(style, kSideObjectFlag, true);
    }
  }
  // Stacking: z-index applies to positioned boxes and to flex and grid items.
  const bool auto_z = ZIndexIsAuto(*style);
  if (PositionKind(*style) != kPositionStatic ||
      IsFlexOrGridKind(DisplayKind(*layout_parent_style))) {
    if (!auto_z && !StackingContextFlag(*style)) SetStyleFlag(style, kStackingContextFlag, true);
  } else {
    if (StackingContextFlag(*style)) SetStyleFlag(style, kStackingContextFlag, false);
    if (!auto_z && UsedZIndex(*style) != 0) style->MutableSize()->z_index = 0;
  }
  if (OverflowXKind(*style) != 0 || OverflowYKind(*style) != 0) AdjustOverflowPair(style);
  ApplyPropagatedDecorations(style, *parent_style, element);
  AdjustBackgroundLayers(style);
  AdjustMaskLayers(style);
  // A control with an appearance takes the theme's default size and border.
  if (AppearanceKind(*style) != 0) {
    runtime_base::NativeTheme::Get().AdjustStyle(style, HasAuthorBorderFlag(*style));
  }
  // A style with a first-line style, animations or transitions is its element's alone.
  if (PseudoStyleFlag(*style) || AnimationListGroup(*style) != nullptr ||
      TransitionListGroup(*style) != nullptr) {
    SetStyleFlag(style, kUniqueStyleFlag, true);
  }
  AdjustWhiteSpaceForPlainTextEditing(style);
  if (element != nullptr && element->IsSecondKindElement()) {
    AdjustForSecondKindElement(style, *element);
  }
  AdjustAlignmentFromParent(style, *layout_parent_style);
}

}  // namespace engine
