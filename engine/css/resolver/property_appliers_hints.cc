// Properties that tell the engine how a page means to use or paint an element: the touch actions
// it allows, the containment it asks for, the changes it announces, the paint order of its shapes,
// what its text decorations skip, the anchor and starting position of its offset path, where its
// scrolling snaps, and the dashes of its strokes.

#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

namespace {

// Turns parsed values of the hint and paint properties into packed bits, length pairs and lists
// held in the ComputedStyle being resolved. ApplyHintProperty takes a specified value,
// ResetHintProperty writes the initial one and InheritHintProperty copies the parent's; all three
// switch on the property id and end in the same small setters, which compare before they ask for a
// mutable group. A value that fails to convert leaves the style as it was. will-change goes
// through three functions of its own, since its data lies in two groups and its subtree mark also
// depends on the parent.
constexpr uint8_t kTouchActionAuto = 0x3F;
// Equals the four pan bits (0x1 to 0x8) plus pinch-zoom (0x10). Only auto adds 0x20, so "pan-x
// pan-y pinch-zoom" gives 0x1F, the same as manipulation but distinct from auto.
constexpr uint8_t kTouchActionManipulation = 0x1F;

// Each stores `value` in its field, copying the group only on a change.
void SetTouchAction(ComputedStyle& style, uint8_t value) {
  if (style.extra().touch_action != value) style.MutableExtra()->touch_action = value;
}

void SetContain(ComputedStyle& style, uint8_t value) {
  if (style.extra().contain != value) style.MutableExtra()->contain = value;
}

// The containment bits of a value; false for a value of another shape.
bool ContainBits(const StyleValue* value, uint8_t* bits);

// The announced changes' flags (kChangeHintFirstFlag: contents, kChangeHintSecondFlag: scroll
// position), each written only on a change.
void SetChangeHintFlags(ComputedStyle& style, uint8_t flags) {
  if (style.extra().change_hints.flags != flags) style.MutableExtra()->change_hints.flags = flags;
}

// The mark lives in the inherited extra group, while the flags and the property list live in the
// non-inherited one, so a change to one side does not touch the other group.
void SetChangeHintSubtree(ComputedStyle& style, bool subtree) {
  if (style.ChangeHintSubtree() != subtree) {
    style.MutableInheritedExtra()->change_hint_subtree = subtree;
  }
}

// An element without a parent style counts as having an unmarked parent.
bool ParentChangeHintSubtree(const StyleResolutionState& state) {
  return state.parent_style() != nullptr && state.parent_style()->ChangeHintSubtree();
}

// Zero stands for normal; any other value PaintOrderBits produces holds three two-bit fields,
// first painted item lowest.
void SetPaintOrder(ComputedStyle& style, uint8_t value) {
  if (style.inherited_extra().paint_order != value) {
    style.MutableInheritedExtra()->paint_order = value;
  }
}

void SetDecorationSkip(ComputedStyle& style, uint8_t value) {
  if (style.inherited_extra().text_decoration_skip != value) {
    style.MutableInheritedExtra()->text_decoration_skip = value;
  }
}

// Any id other than the anchor's selects the position, so callers must pass one of these two ids.
const runtime_base::LengthPair& OffsetPairOf(const ComputedStyle& style, int32_t id) {
  return id == kPropertyOffsetAnchor ? style.extra().offset_anchor : style.extra().offset_position;
}

void SetOffsetPair(ComputedStyle& style, int32_t id, const runtime_base::LengthPair& value) {
  if (OffsetPairOf(style, id) == value) return;
  // The mutable group is fetched only after the comparison, and the field is then chosen by the
  // same test as in OffsetPairOf, so the pair compared and the pair written are the same one.
  runtime_base::ExtraData* extra = style.MutableExtra();
  (id == kPropertyOffsetAnchor ? extra->offset_anchor : extra->offset_position) = value;
}

void SetSnapCoordinates(ComputedStyle& style, const std::vector<runtime_base::LengthPair>& value) {
  if (style.extra().scroll_snap_coordinates != value) {
    style.MutableExtra()->scroll_snap_coordinates = value;
  }
}

void SetSnapDestination(ComputedStyle& style, const runtime_base::LengthPair& value) {
  if (!(style.extra().scroll_snap_destination == value)) {
    style.MutableExtra()->scroll_snap_destination = value;
  }
}

using SnapPoints = runtime_base::ExtraData::SnapPoints;

void SetSnapPoints(ComputedStyle& style, int32_t id, const SnapPoints& value) {
  // Index 0 is the x axis and 1 the y axis. InheritHintProperty reads the parent's array with the
  // same indexes, so the two must change together.
  int axis = id == kPropertyScrollSnapPointsX ? 0 : 1;
  if (!(style.extra().scroll_snap_points[axis] == value)) {
    style.MutableExtra()->scroll_snap_points[axis] = value;
  }
}

void SetDashArray(ComputedStyle& style, const std::vector<Length>& dashes) {
  if (style.paint().stroke->dash_array == dashes) return;
  // The stroke data is a shared group nested inside the paint group. Both levels have to be made
  // writable, the outer one first, because MutableAccess works on the stroke pointer held by this
  // style's own paint data.
  runtime_base::PaintData* paint = style.MutablePaint();
  runtime_base::StrokeData::MutableAccess(&paint->stroke)->dash_array = dashes;
}

}  // namespace

// Appends one Length per list item and stops at the first item that is not numeric or does not
// convert. Items converted before a failure stay in `dashes`, so a caller should pass an empty
// vector and drop it when the result is false. An empty list succeeds and adds nothing.
bool ConvertLengthList(StyleResolutionState& state, const StyleValue* value,
                       std::vector<Length>* dashes) {
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const NumericStyleValue* numeric = NumericOf(list.item(i));
    if (numeric == nullptr) return false;
    Length dash;
    // A bare number has no unit for ToLength to resolve, so it is taken as pixels and scaled by
    // the zoom here: 5 at a zoom of 2 becomes a fixed length of 10.
    if (numeric->UnitType() == kUnitNumber || numeric->UnitType() == kUnitInteger) {
      dash = Length::Fixed(Finite(numeric->DoubleValue() * state.style()->EffectiveZoom()));
    } else if (!ToLength(state, list.item(i), &dash)) {
      return false;
    }
    dashes->push_back(dash);
  }
  return true;
}

namespace {

// The items of a space-separated list of keywords (a lone keyword is a list of one).
std::vector<int32_t> KeywordItems(const StyleValue* value) {
  std::vector<int32_t> items;
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) items.push_back(KeywordOf(list.item(i)));
  } else {
    // A value that is not a list, null included, yields exactly one item, so only an empty list
    // gives an empty result.
    items.push_back(KeywordOf(value));
  }
  return items;
}

// The touch-action bits of a value; false for a value of another shape.
bool TouchActionBits(const StyleValue* value, uint8_t* bits) {
  *bits = 0;
  // Keywords are combined by OR, so order and repeats do not matter: "pan-x pinch-zoom" gives 0x3
  // | 0x10 = 0x13, and "pan-left pan-right" gives 0x3, the same as pan-x. On a false return `bits`
  // may hold part of the value and must not be used.
  for (int32_t keyword : KeywordItems(value)) {
    switch (keyword) {
      case kKeywordAuto:
        *bits |= kTouchActionAuto;
        break;
      // none adds no bit; alone it leaves 0, which means that no touch action is allowed.
      case kKeywordNone:
        break;
      case kKeywordManipulation:
        *bits |= kTouchActionManipulation;
        break;
      case kKeywordPanX:
        *bits |= 0x3;
        break;
      case kKeywordPanLeft:
        *bits |= 0x1;
        break;
      case kKeywordPanRight:
        *bits |= 0x2;
        break;
      case kKeywordPanY:
        *bits |= 0xC;
        break;
      case kKeywordPanUp:
        *bits |= 0x4;
        break;
      case kKeywordPanDown:
        *bits |= 0x8;
        break;
      case kKeywordPinchZoom:
        *bits |= 0x10;
        break;
      default:
        return false;
    }
  }
  return true;
}

// Strict is the union of layout, style, paint and size (0xF); content is the same without size
// (0x7). "layout paint" gives 0x1 | 0x4 = 0x5, and none alone gives 0. An unknown keyword refuses
// the whole value.
bool ContainBits(const StyleValue* value, uint8_t* bits) {
  *bits = 0;
  for (int32_t keyword : KeywordItems(value)) {
    switch (keyword) {
      case kKeywordNone:
        break;
      case kKeywordStrict:
        *bits |= 0xF;
        break;
      case kKeywordContent:
        *bits |= 0x7;
        break;
      case kKeywordLayout:
        *bits |= 0x1;
        break;
      case kKeywordStyle:
        *bits |= 0x2;
        break;
      case kKeywordPaint:
        *bits |= 0x4;
        break;
      case kKeywordSize:
        *bits |= 0x8;
        break;
      default:
        return false;
    }
  }
  return true;
}

// The paint order of the items given, the ones left out following in their usual order.
bool PaintOrderBits(const StyleValue* value, uint8_t* bits) {
  std::vector<int32_t> items = KeywordItems(value);
  // Normal is accepted only on its own. It is stored as 0, which differs from the spelled-out
  // "fill stroke markers", packed as 0x39.
  if (items.size() == 1 && items[0] == kKeywordNormal) {
    *bits = 0;
    return true;
  }
  uint32_t order[3];
  uint32_t count = 0;
  bool used[4] = {};
  for (int32_t keyword : items) {
    uint32_t item = keyword == kKeywordFill      ? 1
                    : keyword == kKeywordStroke  ? 2
                    : keyword == kKeywordMarkers ? 3
                                                 : 0;
    // An unknown or repeated item refuses the whole value. The zero test comes first, as `used` is
    // meant to be indexed by the item numbers 1 to 3.
    if (item == 0 || used[item] || count == 3) return false;
    used[item] = true;
    order[count++] = item;
  }
  // Fills the remaining places in the order fill, stroke, markers, so that `order` has all three
  // entries set before packing. "stroke" alone becomes 2, 1, 3 and packs to 2 | 4 | 48 = 0x36.
  for (uint32_t item = 1; item <= 3; ++item) {
    if (!used[item]) order[count++] = item;
  }
  *bits = static_cast<uint8_t>(order[0] | (order[1] << 2) | (order[2] << 4));
  return true;
}

// Objects is bit 0 and ink bit 1, so "objects ink" gives 3. Any other keyword, none included,
// refuses the value.
bool DecorationSkipBits(const StyleValue* value, uint8_t* bits) {
  *bits = 0;
  for (int32_t keyword : KeywordItems(value)) {
    if (keyword == kKeywordObjects) {
      *bits |= 1;
    } else if (keyword == kKeywordInk) {
      *bits |= 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// The comparison is ordered: the same ids in another order count as a change.
void SetChangeHintProperties(ComputedStyle& style, const std::vector<int32_t>& properties) {
  if (style.extra().change_hints.properties != properties) {
    style.MutableExtra()->change_hints.properties = properties;
  }
}

void ApplyInitialChangeHints(StyleResolutionState& state) {
  ComputedStyle& style = *state.style();
  SetChangeHintFlags(style, 0);
  SetChangeHintProperties(style, {});
  // The mark is taken from the parent even for the initial value, so an element inside a marked
  // subtree stays marked.
  SetChangeHintSubtree(style, ParentChangeHintSubtree(state));
}

void ApplyInheritChangeHints(StyleResolutionState& state) {
  ComputedStyle& style = *state.style();
  const ComputedStyle* parent = state.parent_style();
  // Without a parent there is nothing to copy, so inherit acts as initial, with the subtree mark
  // false.
  if (parent == nullptr) return ApplyInitialChangeHints(state);
  SetChangeHintFlags(style, parent->extra().change_hints.flags);
  SetChangeHintProperties(style, parent->extra().change_hints.properties);
  SetChangeHintSubtree(style, parent->ChangeHintSubtree());
}

// will-change: contents and scroll-position as flags, properties by id in their order (a name
// of no property, kept by the parser, is left out; a property named twice is listed once).
// "contents" marks the element's subtree too.
void ApplyValueChangeHints(StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  uint8_t flags = 0;
  std::vector<int32_t> properties;
  // For auto the loop is skipped and the setters below run with no flags and an empty list, which
  // clears what an earlier declaration may have set.
  if (KeywordOf(value) != kKeywordAuto) {
    // Any other value that is not a list leaves all three hints unchanged. Inside a list, by
    // contrast, an item that is not recognized is passed over and the rest still counts.
    if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      int32_t keyword = KeywordOf(item);
      if (keyword == kKeywordContents) {
        flags |= kChangeHintFirstFlag;
      } else if (keyword == kKeywordScrollPosition) {
        flags |= kChangeHintSecondFlag;
      } else if (item != nullptr && item->IsA(StyleValueClass::kCustomIdent)) {
        int32_t property = To<CustomIdentStyleValue>(*item).property();
        // Id 0 marks a name that matches no property. The linear search keeps the first place of a
        // repeated name, so "opacity, contents, opacity" yields one property and the contents
        // flag.
        if (property != 0 &&
            std::find(properties.begin(), properties.end(), property) == properties.end()) {
          properties.push_back(property);
        }
      }
    }
  }
  SetChangeHintFlags(style, flags);
  SetChangeHintProperties(style, properties);
  // The mark can be added here but not removed: with a marked parent it stays true even for auto.
  // The scroll-position flag does not set it.
  SetChangeHintSubtree(style,
                       (flags & kChangeHintFirstFlag) != 0 || ParentChangeHintSubtree(state));
}

// Writes the initial value for an id. An id without a case, will-change among them, changes
// nothing; its initial value comes from ApplyInitialChangeHints.
void ResetHintProperty(ComputedStyle& style, int32_t id) {
  switch (id) {
    case kPropertyTouchAction:
      return SetTouchAction(style, kTouchActionAuto);
    case kPropertyPaintOrder:
      return SetPaintOrder(style, 0);
    case kPropertyTextDecorationSkip:
      // The initial value is the objects bit of DecorationSkipBits, not zero.
      return SetDecorationSkip(style, 1);
    case kPropertyOffsetAnchor:
    case kPropertyOffsetPosition:
      return SetOffsetPair(style, id, {Length::Auto(), Length::Auto()});
    case kPropertyScrollSnapCoordinate:
      return SetSnapCoordinates(style, {});
    case kPropertyScrollSnapDestination:
      return SetSnapDestination(style, {Length::Fixed(0), Length::Fixed(0)});
    case kPropertyScrollSnapPointsX:
    case kPropertyScrollSnapPointsY:
      return SetSnapPoints(style, id, SnapPoints());
    case kPropertyStrokeDasharray:
      return SetDashArray(style, {});
    case kPropertyContain:
      return SetContain(style, 0);
    default:
      return;
  }
}

// Takes the parent by reference, so the caller must have one. will-change has no case here and is
// served by ApplyInheritChangeHints.
void InheritHintProperty(ComputedStyle& style, int32_t id, const ComputedStyle& parent) {
  switch (id) {
    case kPropertyTouchAction:
      return SetTouchAction(style, parent.extra().touch_action);
    case kPropertyPaintOrder:
      return SetPaintOrder(style, parent.inherited_extra().paint_order);
    case kPropertyTextDecorationSkip:
      return SetDecorationSkip(style, parent.inherited_extra().text_decoration_skip);
    case kPropertyOffsetAnchor:
    case kPropertyOffsetPosition:
      return SetOffsetPair(style, id, OffsetPairOf(parent, id));
    case kPropertyScrollSnapCoordinate:
      return SetSnapCoordinates(style, parent.extra().scroll_snap_coordinates);
    case kPropertyScrollSnapDestination:
      return SetSnapDestination(style, parent.extra().scroll_snap_destination);
    // The axes need separate cases because the parent's entry is picked by a literal index, which
    // has to agree with the axis SetSnapPoints derives from the id.
    case kPropertyScrollSnapPointsX:
      return SetSnapPoints(style, id, parent.extra().scroll_snap_points[0]);
    case kPropertyScrollSnapPointsY:
      return SetSnapPoints(style, id, parent.extra().scroll_snap_points[1]);
    case kPropertyStrokeDasharray:
      return SetDashArray(style, parent.paint().stroke->dash_array);
    case kPropertyContain:
      return SetContain(style, parent.extra().contain);
    default:
      return;
  }
}

// Conversion goes into a local first and the setter runs only on success, so a refused value keeps
// whatever the style already had. A null value does nothing.
void ApplyHintProperty(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  if (value == nullptr) return;
  ComputedStyle& style = *state.style();
  uint8_t bits = 0;
  switch (id) {
    case kPropertyTouchAction:
      if (TouchActionBits(value, &bits)) SetTouchAction(style, bits);
      return;
    case kPropertyContain:
      if (ContainBits(value, &bits)) SetContain(style, bits);
      return;
    case kPropertyWillChange:
      return ApplyValueChangeHints(state, value);
    case kPropertyPaintOrder:
      if (PaintOrderBits(value, &bits)) SetPaintOrder(style, bits);
      return;
    case kPropertyTextDecorationSkip:
      if (DecorationSkipBits(value, &bits)) SetDecorationSkip(style, bits);
      return;
    case kPropertyOffsetAnchor:
    case kPropertyOffsetPosition: {
      // The keyword is tested before the pair conversion and shares the reset path, so an explicit
      // auto and the initial value store the same pair of auto lengths.
      if (KeywordOf(value) == kKeywordAuto) return ResetHintProperty(style, id);
      runtime_base::LengthPair position;
      if (!ConvertPositionPair(state, value, &position)) return;
      return SetOffsetPair(style, id, position);
    }
    case kPropertyScrollSnapCoordinate: {
      if (KeywordOf(value) == kKeywordNone) return ResetHintProperty(style, id);
      std::vector<runtime_base::LengthPair> coordinates;
      if (!ConvertPositionPairList(state, value, &coordinates)) return;
      return SetSnapCoordinates(style, coordinates);
    }
    case kPropertyScrollSnapDestination: {
      // No keyword is handled for the destination; the value has to convert as a position pair.
      runtime_base::LengthPair destination;
      if (!ConvertPositionPair(state, value, &destination)) return;
      return SetSnapDestination(style, destination);
    }
    case kPropertyStrokeDasharray: {
      if (KeywordOf(value) == kKeywordNone) return ResetHintProperty(style, id);
      // A fresh vector is needed because ConvertLengthList appends and may leave it partly filled
      // when it fails.
      std::vector<Length> dashes;
      if (!ConvertLengthList(state, value, &dashes)) return;
      return SetDashArray(style, dashes);
    }
    case kPropertyScrollSnapPointsX:
    case kPropertyScrollSnapPointsY: {
      if (KeywordOf(value) == kKeywordNone) return ResetHintProperty(style, id);
      // Apart from none, only a function value is accepted, and its length and repeat mark are
      // read together into one SnapPoints before anything is stored.
      if (!value->IsA(StyleValueClass::kFunction)) return;
      SnapPoints points;
      if (!ConvertFunctionLength(state, value, &points.length, &points.repeat)) return;
      return SetSnapPoints(style, id, points);
    }
    default:
      return;
  }
}

}  // namespace style_appliers
}  // namespace engine
