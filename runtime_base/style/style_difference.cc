// Comparing two computed styles group by group: a group that differs only in values that are
// painted (colours, shadows, outlines, opacity, filters, backgrounds, clips, decorations) asks
// for a repaint; any other difference, including every bit-field word, asks for a full layout.

#include "runtime_base/style/style_difference.h"

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_layers.h"

namespace runtime_base {
namespace {

// What the size group's difference asks for: z-index changes only the paint order.
uint32_t SizeDifference(const SizeData& a, const SizeData& b) {
  if (a == b) return 0;
  const bool same_layout =
      a.width == b.width && a.height == b.height && a.min_width == b.min_width &&
      a.max_width == b.max_width && a.min_height == b.min_height && a.max_height == b.max_height &&
      a.vertical_align == b.vertical_align && (a.flags & ~1u) == (b.flags & ~1u);
  return same_layout ? kStyleDifferenceRepaintSubtree : kStyleDifferenceFullLayout;
}

// The clip rectangle and the decoration lines are painted; the zoom lays out.
uint32_t RectDifference(const ClipData& a, const ClipData& b) {
  if (a == b) return 0;
  return a.zoom == b.zoom ? kStyleDifferenceRepaintSubtree : kStyleDifferenceFullLayout;
}

// Border colours and corner radii and the border image are painted (the image's outsets reach
// beyond the box, so a new image also asks for the overflow again); widths and styles, margins
// and paddings lay out; offsets alone only move a positioned box.
uint32_t BoxDifference(const BoxData& a, const BoxData& b) {
  if (a == b) return 0;
  bool insets_differ = false;
  for (int i = 0; i < 4; ++i) {
    if (!(a.margins[i] == b.margins[i]) || !(a.paddings[i] == b.paddings[i]) ||
        a.edges.edges[i].word != b.edges.edges[i].word) {
      return kStyleDifferenceFullLayout;
    }
    insets_differ |= !(a.insets[i] == b.insets[i]);
  }
  uint32_t difference = kStyleDifferenceRepaint;
  if (insets_differ) difference |= kStyleDifferencePositionedMovement;
  if (!(a.edges.image == b.edges.image)) difference |= kStyleDifferenceOverflowChanged;
  return difference;
}

// The bits of the two keyword words that are only painted: the back-face visibility and the
// decoration line style of the first, the blend mode and the isolation of the second.
constexpr uint32_t kPaintedBitsA = (1u << 3) | (7u << 17);
constexpr uint32_t kPaintedBitsB = 31u | (1u << 14);
// Bit 24 of the second word notes where the box's transform was declared (the element's inline
// style or a rule): it neither lays out nor paints anything itself, the transform data does.
constexpr uint32_t kNotedBitsB = 1u << 24;

uint32_t ExtraDifference(const ExtraData& a, const ExtraData& b) {
  if (a == b) return 0;
  const bool same_layout =
      a.order == b.order && a.line_clamp_unit == b.line_clamp_unit &&
      a.line_clamp == b.line_clamp && a.page_size_type == b.page_size_type &&
      a.page_width == b.page_width && a.page_height == b.page_height &&
      a.deprecated_flex == b.deprecated_flex && a.flex == b.flex && a.columns == b.columns &&
      a.shape_margin == b.shape_margin && a.shape_outside == b.shape_outside &&
      a.shape_image_threshold == b.shape_image_threshold &&
      (a.bits_a & ~kPaintedBitsA) == (b.bits_a & ~kPaintedBitsA) &&
      (a.bits_b & ~(kPaintedBitsB | kNotedBitsB)) == (b.bits_b & ~(kPaintedBitsB | kNotedBitsB)) &&
      a.grid == b.grid && a.app_region == b.app_region && a.content == b.content &&
      a.counters == b.counters && a.pseudo_rule_kinds == b.pseudo_rule_kinds &&
      a.contain == b.contain;
  if (!same_layout) return kStyleDifferenceFullLayout;
  for (int i = 0; i < 6; ++i) {
    if (a.alignment_words[i] != b.alignment_words[i]) return kStyleDifferenceFullLayout;
  }
  uint32_t difference = 0;
  if (!(a.transform == b.transform) || a.perspective != b.perspective ||
      !(a.perspective_origin == b.perspective_origin)) {
    difference |= kStyleDifferenceTransformChanged | kStyleDifferenceRepaintSubtree;
  }
  // A box's transform carries its ink to where its parent's overflow must reach.
  if (!(a.transform == b.transform)) difference |= kStyleDifferenceOverflowChanged;
  // Opacity, filters, clip paths, masks and shadows change what the box and its contents look
  // like; the outline and the decoration colour only the box.
  if (a.opacity != b.opacity || !(a.filter == b.filter) || !(a.clip_path == b.clip_path) ||
      !(a.box_reflect == b.box_reflect) || !(a.backdrop_filter == b.backdrop_filter) ||
      !(a.mask_layers == b.mask_layers) || !(a.mask_image == b.mask_image) ||
      !(a.box_shadows == b.box_shadows) || !(a.object_position == b.object_position)) {
    difference |= kStyleDifferenceRepaintSubtree;
  }
  if (!(a.outline == b.outline) || !(a.text_decoration_color == b.text_decoration_color)) {
    difference |= kStyleDifferenceRepaint;
  }
  // The blend mode, isolation and back face change how the box and what it holds are drawn;
  // the decoration style changes the lines its text and its inline descendants draw.
  if (((a.bits_a ^ b.bits_a) & kPaintedBitsA) != 0 ||
      ((a.bits_b ^ b.bits_b) & kPaintedBitsB) != 0) {
    difference |= kStyleDifferenceRepaintSubtree;
  }
  // Shadows, and an outline's width, style and offset, decide how far the box paints beyond its
  // border box; an outline's colour does not.
  // (Bit 0 of an edge word says only whether the colour is the current colour.)
  if (!(a.box_shadows == b.box_shadows) ||
      (a.outline.edge.word | 1u) != (b.outline.edge.word | 1u) ||
      a.outline.offset != b.outline.offset) {
    difference |= kStyleDifferenceOverflowChanged;
  }
  for (int i = 0; i < 7; ++i) {
    if (!(a.visited_colors[i] == b.visited_colors[i])) difference |= kStyleDifferenceRepaint;
  }
  // Animations, transitions and watched selectors change nothing drawn by themselves.
  return difference;
}

uint32_t InheritedExtraDifference(const InheritedExtraData& a, const InheritedExtraData& b) {
  if (a == b) return 0;
  // Bits 0-5 and 8-9 of the first word say only which colours are the current colour.
  constexpr uint32_t kColourFlags = 0x3Fu | (3u << 8);
  const bool same_layout =
      a.text_indent == b.text_indent && a.text_indent_first_option == b.text_indent_first_option &&
      a.text_indent_second_option == b.text_indent_second_option &&
      a.effective_zoom == b.effective_zoom && a.widows == b.widows && a.orphans == b.orphans &&
      (a.bits_a & ~kColourFlags) == (b.bits_a & ~kColourFlags) && a.bits_b == b.bits_b &&
      a.line_height_step == b.line_height_step && a.tab_size == b.tab_size &&
      a.tab_size_is_length == b.tab_size_is_length && a.text_size_adjust == b.text_size_adjust &&
      a.custom_properties == b.custom_properties && a.quotes == b.quotes &&
      // Emphasis marks take room on their lines.
      a.emphasis_mark == b.emphasis_mark && a.emphasis_string == b.emphasis_string;
  return same_layout ? kStyleDifferenceRepaintSubtree : kStyleDifferenceFullLayout;
}

// The text colour is painted; everything else about the font lays out.
uint32_t FontDifference(const FontData& a, const FontData& b) {
  if (a == b) return 0;
  const bool same_layout = a.horizontal_border_spacing == b.horizontal_border_spacing &&
                           a.vertical_border_spacing == b.vertical_border_spacing &&
                           a.line_height == b.line_height && a.font == b.font &&
                           a.text_size_multiplier == b.text_size_multiplier;
  return same_layout ? kStyleDifferenceRepaintSubtree : kStyleDifferenceFullLayout;
}

}  // namespace

uint32_t VisualStyleDifference(const ComputedStyle* old_style, const ComputedStyle& new_style) {
  if (old_style == nullptr) return kStyleDifferenceEverything;
  if (old_style == &new_style) return 0;
  const ComputedStyle& a = *old_style;
  const ComputedStyle& b = new_style;
  for (int i = 0; i < 4; ++i) {
    if (a.word(i) != b.word(i)) return kStyleDifferenceEverything;
  }
  uint32_t difference = 0;
  if (!(a.size_ref() == b.size_ref())) difference |= SizeDifference(a.size(), b.size());
  if (!(a.rect_ref() == b.rect_ref())) difference |= RectDifference(a.rect(), b.rect());
  if (!(a.box_ref() == b.box_ref())) difference |= BoxDifference(a.box(), b.box());
  if (!(a.extra_ref() == b.extra_ref())) difference |= ExtraDifference(a.extra(), b.extra());
  if (!(a.inherited_extra_ref() == b.inherited_extra_ref())) {
    difference |= InheritedExtraDifference(a.inherited_extra(), b.inherited_extra());
  }
  if (!(a.font_ref() == b.font_ref())) difference |= FontDifference(a.font(), b.font());
  // Backgrounds and the paint group of vector graphics are painted.
  if (!(a.layers_ref() == b.layers_ref()) || !(a.paint_ref() == b.paint_ref())) {
    difference |= kStyleDifferenceRepaint;
  }
  // A full layout covers a positioned move.
  if ((difference & kStyleDifferenceFullLayout) != 0) {
    difference &= ~kStyleDifferencePositionedMovement;
  }
  if (StyleDifferenceNeedsFullLayout(difference)) difference |= kStyleDifferenceRepaintSubtree;
  return difference;
}

}  // namespace runtime_base
