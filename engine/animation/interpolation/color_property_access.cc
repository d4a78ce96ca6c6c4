/*
 * Maps a property id to the place where a ComputedStyle keeps its colour, for unvisited and for
 * visited links, and reads or writes it there. Reads bring the different storage forms (a plain
 * word, a colour with its own flag, a colour whose flag is a bit in a shared word, a tri-state) to
 * one ColorFetch. Writes compare with the stored colour and reach the writable data through a
 * callback, so that a group shared with other styles is not copied for nothing. A getter and its
 * setter must agree on the slot and the flag bit of an id, so a change to one needs the same
 * change in the other.
 */
#include "engine/animation/interpolation/color_property_access.h"

#include <utility>

#include "engine/css/properties/style_ids.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::EdgeRecord;
using runtime_base::ExtraData;
using runtime_base::InheritedExtraData;
using runtime_base::PaintData;
using runtime_base::PropertyColor;
using runtime_base::StyleColor;
using runtime_base::StyleDataRef;

// The paint kind of a plain colour.
constexpr uint32_t kColorPaintKind = 1;

// The stored word is dropped when the flag is set, as in FromFlagBit, so two current colours
// compare equal whatever words they hold.
PropertyColor FromStyleColor(const StyleColor& color) {
  return color.IsCurrentColor() ? PropertyColor::Current() : PropertyColor::Plain(color.color);
}

// A colour whose current-colour flag is `bit` of `flags`: a set flag reads as colour 0.
PropertyColor FromFlagBit(uint32_t color, uint32_t flags, uint32_t bit) {
  return (flags & bit) != 0 ? PropertyColor::Current() : PropertyColor::Plain(color);
}

// The border side of a border colour property, or -1.
int BorderSideOf(int32_t property) {
  switch (property) {
    case kPropertyBorderBottomColor:
      return runtime_base::kBottomSide;
    case kPropertyBorderLeftColor:
      return runtime_base::kLeftSide;
    case kPropertyBorderRightColor:
      return runtime_base::kRightSide;
    case kPropertyBorderTopColor:
      return runtime_base::kTopSide;
    default:
      return -1;
  }
}

// The slot of the extra group's visited colours that holds the visited colour of `property`, or
// -1 (the block: decoration, background, outline, then the border sides left, right, top,
// bottom).
int VisitedColorSlotOf(int32_t property) {
  switch (property) {
    case kPropertyTextDecorationColor:
      return runtime_base::kVisitedDecorationColor;
    case kPropertyBackgroundColor:
      return runtime_base::kVisitedBackgroundColor;
    case kPropertyOutlineColor:
      return runtime_base::kVisitedOutlineColor;
    default: {
      const int side = BorderSideOf(property);
      // The addition relies on the side constants numbering the sides in the same order as the
      // block. Any id that is not a border colour has side -1 and must stay -1 here, or it would
      // pick the slot before the border colours.
      return side < 0 ? -1 : runtime_base::kVisitedBorderColors + side;
    }
  }
}

// Reads a tri-state colour: auto gives `auto_fetch`.
ColorFetch TriState(const InheritedExtraData& data, uint32_t color, uint32_t auto_bit,
                    uint32_t current_bit, ColorFetch auto_fetch) {
  // Auto is tested first, so it wins if both bits are set. What auto means is left to the caller:
  // no colour for the unvisited caret, the current colour for the visited one.
  if ((data.bits_a & auto_bit) != 0) return auto_fetch;
  if ((data.bits_a & current_bit) != 0) return ColorFetch::Of(PropertyColor::Current());
  return ColorFetch::Of(PropertyColor::Plain(color));
}

// Writes a colour with a flag byte: (colour, flag 0) when the stored one is the current colour
// or another colour.
void SetFlagByteColor(ComputedStyle* style, const StyleColor& stored, uint32_t color,
                      StyleColor* (*field)(ComputedStyle*)) {
  // The flag is tested as well as the word: a stored current colour whose word happens to equal
  // `color` still has to be written, to clear the flag. The callback runs after this test because
  // it takes the writable group.
  if (!stored.IsCurrentColor() && stored.color == color) return;
  *field(style) = StyleColor::FromArgb(color);
}

// Writes a plain colour word when it differs.
template <typename Field>
void SetPlainColor(ComputedStyle* style, uint32_t stored, uint32_t color, Field field) {
  // `field` is a template parameter and not a function pointer because the callbacks of
  // SetSingleSlotColor capture `paint`, and a capturing lambda does not convert to a function
  // pointer.
  style->SetFloatIfChanged(stored, color, field);
}

// The colours both link states share, kept in records of the paint group.
bool IsSingleSlotColor(int32_t property) {
  return property == kPropertyFloodColor || property == kPropertyLightingColor ||
         property == kPropertyStopColor;
}

// Writes 143, 177 or 269.
void SetSingleSlotColor(int32_t property, ComputedStyle* style, uint32_t color) {
  // The writable paint group is taken before any comparison because the callbacks below start from
  // this pointer to reach the record they write. The cost is that an unchanged colour can still
  // copy the group, though not the record inside it.
  PaintData* paint = StyleDataRef::Access72(style);
  switch (property) {
    case kPropertyFloodColor:
      SetPlainColor(style, paint->filter_paint->flood_color, color, [paint](ComputedStyle*) {
        return &StyleDataRef::AccessRecord9d(paint)->flood_color;
      });
      return;
    case kPropertyLightingColor:
      SetPlainColor(style, paint->filter_paint->lighting_color, color, [paint](ComputedStyle*) {
        return &StyleDataRef::AccessRecord9d(paint)->lighting_color;
      });
      return;
    // Stands for the stop colour. Callers must test IsSingleSlotColor first, since any other id
    // that got here would overwrite the stop colour.
    default:
      SetPlainColor(style, paint->stop->color, color, [paint](ComputedStyle*) {
        return &StyleDataRef::AccessRecord9c(paint)->color;
      });
      return;
  }
}

// Writes the visited colour of the extra group's block slot `slot`.
void SetVisitedBlockColor(ComputedStyle* style, int slot, uint32_t color) {
  // The comparison reads the shared group, and the writable one is taken only after it. A slot
  // that holds the current colour is always written, even when its word already equals `color`.
  const StyleColor& stored = style->extra().visited_colors[slot];
  if (!stored.IsCurrentColor() && stored.color == color) return;
  StyleDataRef::Access(style)->visited_colors[slot] = StyleColor::FromArgb(color);
}

}  // namespace

ColorFetch GetColorProperty(int32_t property, const ComputedStyle& style) {
  const ExtraData& extra = style.extra();
  const InheritedExtraData& inherited = style.inherited_extra();
  // The four border colours are handled ahead of the switch because they differ only by index. The
  // flag is bit 1 of the edge's word, which also holds the border width, so it has to be masked
  // out.
  if (const int side = BorderSideOf(property); side >= 0) {
    const EdgeRecord& edge = style.box().edges.edges[side];
    return ColorFetch::Of(FromFlagBit(edge.color, edge.word, 1));
  }
  switch (property) {
    case kPropertyColor:
      // This property has no current-colour state to read: the current colour is defined by this
      // very value, so the word is always plain.
      return ColorFetch::Of(PropertyColor::Plain(style.font().color));
    case kPropertyBackgroundColor:
      return ColorFetch::Of(FromStyleColor(style.layers().color));
    case kPropertyCaretColor:
      // An auto caret gives an invalid fetch because auto is not a colour. Callers have to be
      // ready for this even though the property is a colour property.
      return TriState(inherited, inherited.caret_color, InheritedExtraData::kCaretColorIsAuto,
                      InheritedExtraData::kCaretColorIsCurrent, ColorFetch::Invalid());
    case kPropertyColumnRuleColor:
      // The unvisited rule colour keeps its flag in the rule's word, as a border edge does, while
      // the visited one is a StyleColor with a flag of its own. The two therefore need different
      // readers and writers.
      return ColorFetch::Of(FromFlagBit(extra.columns->rule_color, extra.columns->rule.word, 1));
    case kPropertyFloodColor:
      return ColorFetch::Of(PropertyColor::Plain(style.paint().filter_paint->flood_color));
    case kPropertyLightingColor:
      return ColorFetch::Of(PropertyColor::Plain(style.paint().filter_paint->lighting_color));
    case kPropertyStopColor:
      return ColorFetch::Of(PropertyColor::Plain(style.paint().stop->color));
    case kPropertyOutlineColor:
      return ColorFetch::Of(style.StyleColor222());
    case kPropertyTextDecorationColor:
      return ColorFetch::Of(FromStyleColor(extra.text_decoration_color));
    case kPropertyWebkitTapHighlightColor:
      return ColorFetch::Of(PropertyColor::Plain(inherited.tap_highlight_color));
    case kPropertyWebkitTextEmphasisColor:
      return ColorFetch::Of(style.StyleColor399());
    case kPropertyWebkitTextFillColor:
      // The word bits_a holds the flags of the fill, stroke and caret colours together, so each
      // read must pass the mask of its own colour.
      return ColorFetch::Of(FromFlagBit(inherited.text_fill_color, inherited.bits_a,
                                        InheritedExtraData::kFillColorIsCurrent));
    case kPropertyWebkitTextStrokeColor:
      return ColorFetch::Of(FromFlagBit(inherited.text_stroke_color, inherited.bits_a,
                                        InheritedExtraData::kStrokeColorIsCurrent));
    default:
      // The colour inside an invalid fetch looks like the current colour, so callers must test
      // `invalid` before they use it.
      return ColorFetch::Invalid();
  }
}

ColorFetch GetVisitedColorProperty(int32_t property, const ComputedStyle& style) {
  const ExtraData& extra = style.extra();
  const InheritedExtraData& inherited = style.inherited_extra();
  // The decoration, background, outline and border colours keep their visited twins side by side
  // in one block, so a single lookup serves all seven. The switch below is for colours stored
  // elsewhere.
  if (const int slot = VisitedColorSlotOf(property); slot >= 0) {
    return ColorFetch::Of(FromStyleColor(extra.visited_colors[slot]));
  }
  switch (property) {
    case kPropertyColor:
      return ColorFetch::Of(PropertyColor::Plain(style.font().visited_color));
    case kPropertyCaretColor:
      // The visited caret colour's auto state stands for the current colour.
      return TriState(inherited, inherited.visited_caret_color,
                      InheritedExtraData::kVisitedCaretColorIsAuto,
                      InheritedExtraData::kVisitedCaretColorIsCurrent,
                      ColorFetch::Of(PropertyColor::Current()));
    case kPropertyColumnRuleColor:
      return ColorFetch::Of(FromStyleColor(extra.columns->visited_rule_color));
    case kPropertyWebkitTextStrokeColor:
      return ColorFetch::Of(FromFlagBit(inherited.visited_text_stroke_color, inherited.bits_a,
                                        InheritedExtraData::kVisitedStrokeColorIsCurrent));
    // One colour for both states (the emphasis and fill colours keep no visited twin here).
    case kPropertyFloodColor:
    case kPropertyLightingColor:
    case kPropertyStopColor:
    case kPropertyWebkitTapHighlightColor:
    case kPropertyWebkitTextEmphasisColor:
    case kPropertyWebkitTextFillColor:
      // The unvisited read is reused whole, so for the emphasis and fill colours a current-colour
      // state comes back as well, not just a word.
      return GetColorProperty(property, style);
    default:
      return ColorFetch::Invalid();
  }
}

void SetColorProperty(int32_t property, ComputedStyle* style, uint32_t color) {
  const PropertyColor plain = PropertyColor::Plain(color);
  if (const int side = BorderSideOf(property); side >= 0) {
    const EdgeRecord& edge = style->box().edges.edges[side];
    // The stored colour goes in as a value, with the flag already decoded. An edge with word
    // 0xFF00FF00 and its flag set therefore counts as {0, current}, and writing plain 0xFF00FF00
    // is a change. The mask 1 limits the flag update to that bit, so the width in the rest of the
    // word survives.
    style->SetColorIfChanged(FromFlagBit(edge.color, edge.word, 1), plain, 1,
                             [side](ComputedStyle* s) {
                               // Returns the addresses of the colour and of the word with its
                               // flag, both from the same writable edge, so that the two are
                               // updated together.
                               EdgeRecord& writable = StyleDataRef::Access208(s)->edges.edges[side];
                               return std::pair(&writable.color, &writable.word);
                             });
    return;
  }
  // These three must leave before the switch, whose default would drop the write without a sign.
  if (IsSingleSlotColor(property)) return SetSingleSlotColor(property, style, color);
  const InheritedExtraData& inherited = style->inherited_extra();
  switch (property) {
    case kPropertyColor:
      SetPlainColor(style, style->font().color, color,
                    [](ComputedStyle* s) { return &StyleDataRef::AccessFont(s)->color; });
      return;
    case kPropertyBackgroundColor:
      SetFlagByteColor(style, style->layers().color, color,
                       [](ComputedStyle* s) { return &StyleDataRef::Access80(s)->color; });
      return;
    case kPropertyCaretColor:
      // State 2 is a plain colour, so this write also ends an auto or current-colour state.
      style->SetTriStateColorIfChanged(2, color);
      return;
    case kPropertyColumnRuleColor: {
      const runtime_base::ColumnData& columns = *style->extra().columns;
      style->SetColorIfChanged(FromFlagBit(columns.rule_color, columns.rule.word, 1), plain, 1,
                               [](ComputedStyle* s) {
                                 // The columns record hangs off the extra group, so the writable
                                 // group is taken first and the writable record from it. In the
                                 // other order the record could belong to a group that other
                                 // styles share.
                                 runtime_base::ColumnData* writable =
                                     StyleDataRef::AccessRecord5b(StyleDataRef::Access(s));
                                 return std::pair(&writable->rule_color, &writable->rule.word);
                               });
      return;
    }
    case kPropertyOutlineColor:
      // The colour sits in the outline record, but its flag is in the word of the outline's edge,
      // so the pair points into two different members.
      style->SetColorIfChanged(style->StyleColor222(), plain, 1, [](ComputedStyle* s) {
        runtime_base::OutlineRecord& outline = StyleDataRef::Access(s)->outline;
        return std::pair(&outline.color, &outline.edge.word);
      });
      return;
    case kPropertyTextDecorationColor:
      SetFlagByteColor(style, style->extra().text_decoration_color, color, [](ComputedStyle* s) {
        return &StyleDataRef::Access(s)->text_decoration_color;
      });
      return;
    case kPropertyWebkitTextStrokeColor:
      // The mask is the stroke's own bit, here for decoding the old colour and below for the
      // update. The two must match, because bits_a also carries the fill and caret flags.
      style->SetColorIfChanged(FromFlagBit(inherited.text_stroke_color, inherited.bits_a,
                                           InheritedExtraData::kStrokeColorIsCurrent),
                               plain, InheritedExtraData::kStrokeColorIsCurrent,
                               [](ComputedStyle* s) {
                                 InheritedExtraData* writable = StyleDataRef::Access192(s);
                                 return std::pair(&writable->text_stroke_color, &writable->bits_a);
                               });
      return;
    default:
      // 395, 399 and 402 are not written; other ids have no colour.
      return;
  }
}

void SetVisitedColorProperty(int32_t property, ComputedStyle* style, uint32_t color) {
  // Covers the same seven properties as the slot lookup in GetVisitedColorProperty, so what is
  // written here is read back from the same slot.
  if (const int slot = VisitedColorSlotOf(property); slot >= 0) {
    return SetVisitedBlockColor(style, slot, color);
  }
  const InheritedExtraData& inherited = style->inherited_extra();
  switch (property) {
    case kPropertyColor:
      SetPlainColor(style, style->font().visited_color, color,
                    [](ComputedStyle* s) { return &StyleDataRef::AccessFont(s)->visited_color; });
      return;
    case kPropertyCaretColor:
      // As in the unvisited case, state 2 stores a plain colour, but in the caret's separate
      // visited word and flags.
      style->SetVisitedTriStateColorIfChanged(2, color);
      return;
    case kPropertyColumnRuleColor:
      // The visited rule colour has its own flag, so the rule's word, with the unvisited flag, is
      // not touched.
      SetFlagByteColor(
          style, style->extra().columns->visited_rule_color, color, [](ComputedStyle* s) {
            return &StyleDataRef::AccessRecord5b(StyleDataRef::Access(s))->visited_rule_color;
          });
      return;
    case kPropertyWebkitTextStrokeColor:
      // The visited stroke has a separate word and a separate bit in bits_a. Passing the unvisited
      // mask here would clear the wrong flag and leave the visited colour reading as current.
      style->SetColorIfChanged(
          FromFlagBit(inherited.visited_text_stroke_color, inherited.bits_a,
                      InheritedExtraData::kVisitedStrokeColorIsCurrent),
          PropertyColor::Plain(color), InheritedExtraData::kVisitedStrokeColorIsCurrent,
          [](ComputedStyle* s) {
            InheritedExtraData* writable = StyleDataRef::Access192(s);
            return std::pair(&writable->visited_text_stroke_color, &writable->bits_a);
          });
      return;
    default:
      // Note: 143, 177 and 269 keep one colour for both link states; the visited result would
      // overwrite the unvisited one there (showing a visited-link colour on every style), so only
      // the unvisited write stores them. 395, 399 and 402 are not written.
      return;
  }
}

void SetPaintColorProperty(int32_t property, ComputedStyle* style, uint32_t color) {
  if (property == kPropertyFill) {
    // The two true arguments select the unvisited and the visited paint, so both get the colour.
    // The kind is set too, which turns a paint of none into a plain colour. The stroke branch does
    // the same with its own record.
    runtime_base::StyleRecord9a::SetPaintsIfChanged(StyleDataRef::Access72(style), kColorPaintKind,
                                                    color, true, true);
  } else if (property == kPropertyStroke) {
    runtime_base::StyleRecord9b::SetPaintsIfChanged(StyleDataRef::Access72(style), kColorPaintKind,
                                                    color, true, true);
  }
}

}  // namespace engine
