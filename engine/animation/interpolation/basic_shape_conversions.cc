/*
 * Flattens a circle, ellipse, polygon or inset into an ordered list of length entries, and builds
 * a shape back from such a list. Style values and computed shapes take separate paths, but both
 * push their entries through an EntryList, which turns a single failed entry into an empty result,
 * and both finish with a ShapeKindPart. An entry's meaning is its index alone, so the order in the
 * Convert functions, the counts in the CreateNeutral functions and the indexes read by the Create
 * functions have to change together. PartsMatch has to hold before two lists are mixed, since a
 * list does not say which shape it describes.
 */
#include "engine/animation/interpolation/basic_shape_conversions.h"

#include <utility>
#include <vector>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value.h"

namespace engine {

using runtime_base::Length;
using runtime_base::LengthPair;

// The tag is the marker's address, not its value: comparing the pointers tells a ShapeKindPart
// from other FixedPart types, as long as each type returns a marker of its own.
const void* ShapeKindPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

namespace ShapeMixing {

namespace {

// A list of `count` entries built in order; any null entry makes the whole conversion fail.
class EntryList {
 public:
  // A null entry is still pushed and failure is only recorded, so callers can add entries without
  // checking each one. The flag is never cleared: one bad entry spoils the list for good.
  void Add(std::unique_ptr<MixValue> entry) {
    if (entry == nullptr) failed_ = true;
    entries_.push_back(std::move(entry));
  }
  // Moves the entries out, so it is called once, as the last step. On failure the part is dropped
  // with the entries, rather than returning a list with a null in it that mixing would have to
  // handle.
  ConvertedValue Finish(base::RefPtr<FixedPart> part) {
    if (failed_) return {};
    return {std::make_unique<MixList>(std::move(entries_)), std::move(part)};
  }

 private:
  std::vector<std::unique_ptr<MixValue>> entries_;
  bool failed_ = false;
};

// Keeps the mix value and lets the length's own fixed part go. A failed length conversion has a
// null mix, which passes through here and makes the EntryList fail.
std::unique_ptr<MixValue> MixOf(ConvertedValue value) { return std::move(value.mix); }

// A radius value in the length form: present and not a keyword.
std::unique_ptr<MixValue> ConvertRadiusValue(const StyleValue* value) {
  // An absent radius fails here, whereas ConvertShapeLengthValue would turn it into a length of 0,
  // a radius the style never gave.
  if (value == nullptr || value->IsA(StyleValueClass::kIdentifier)) return nullptr;
  return MixOf(LengthMixing::ConvertNumeric(*value));
}

std::unique_ptr<MixValue> ConvertRadius(const ShapeRadius& radius, float zoom) {
  // A keyword radius has no length to mix; the null makes the caller's EntryList fail, and with it
  // the whole shape.
  if (radius.kind != ShapeRadius::kLength) return nullptr;
  return ConvertShapeLength(radius.length, zoom);
}

// Creates the list at full size, then gives each slot a neutral length of its own, since the list
// owns its entries.
std::unique_ptr<MixList> NeutralList(size_t count) {
  auto list = std::make_unique<MixList>(count);
  for (size_t i = 0; i < count; ++i) list->Set(i, LengthMixing::CreateNeutral());
  return list;
}

// `range` matters because mixing can run past its ends: with kValueRangeNonNegative an entry of
// -10px comes out as 0px, with kValueRangeAll it stays -10px.
Length CreateEntry(const MixList& list, size_t index, const LengthConversionData& data,
                   int32_t range) {
  return LengthMixing::CreateLength(list.Get(index), nullptr, data, range);
}

// The 0 says the offset is measured from the near edge. That fits converted centres, because
// conversion has already rewritten far edge offsets.
ShapeCenter CenterFrom(const MixList& list, size_t index, const LengthConversionData& data) {
  ShapeCenter center;
  ShapeCenter::Init(&center, 0, CreateEntry(list, index, data, kValueRangeAll));
  return center;
}

// The kind can be fixed to kLength because keyword radii never get into a list.
ShapeRadius RadiusFrom(const MixList& list, size_t index, const LengthConversionData& data) {
  return {ShapeRadius::kLength, CreateEntry(list, index, data, kValueRangeNonNegative)};
}

}  // namespace

// Tags are compared before the casts because static_cast does not check the type. Kind alone
// settles circles, ellipses and insets, whose lists have 3, 4 and 12 entries. A polygon's list
// varies in length, so the counts must agree too: three points (6 coordinates) do not match four
// (8).
bool PartsMatch(const FixedPart* a, const FixedPart* b) {
  if (a == nullptr || b == nullptr || a->KindTag() != ShapeKindPart::Tag() ||
      b->KindTag() != ShapeKindPart::Tag()) {
    return false;
  }
  const auto& x = static_cast<const ShapeKindPart&>(*a);
  const auto& y = static_cast<const ShapeKindPart&>(*b);
  if (x.kind() != y.kind()) return false;
  return x.kind() != BasicShape::kPolygon ||
         (x.fill_rule() == y.fill_rule() && x.coordinate_count() == y.coordinate_count());
}

// --- Building blocks ---

std::unique_ptr<MixValue> ConvertShapeCenterValue(const StyleValue* value) {
  // The default is a percentage, which zoom does not scale, so 1 will do.
  if (value == nullptr) return MixOf(LengthMixing::ConvertLength(Length::Percent(50), 1));
  return MixOf(ConvertPositionComponent(*value));
}

// Absence never fails here, but a value that is present and does not convert still gives null.
std::unique_ptr<MixValue> ConvertShapeLengthValue(const StyleValue* value) {
  if (value == nullptr) return LengthMixing::CreateNeutral();
  return MixOf(LengthMixing::ConvertNumeric(*value));
}

// Pixels are divided by `zoom`, so the list holds unzoomed lengths that can mix with those from
// style values: 20px at zoom 2 is stored as 10.
std::unique_ptr<MixValue> ConvertShapeLength(const Length& length, float zoom) {
  return MixOf(LengthMixing::ConvertLength(length, zoom));
}

// Each half is limited on its own: entries of -10px and 4px give 0px and 4px.
LengthPair CreateRadiusPair(const MixValue& first, const MixValue& second,
                            const LengthConversionData& data) {
  return {LengthMixing::CreateLength(first, nullptr, data, kValueRangeNonNegative),
          LengthMixing::CreateLength(second, nullptr, data, kValueRangeNonNegative)};
}

// --- Style values ---

ConvertedValue ConvertShapeValue(const StyleValue& value) {
  // This check is what makes the static_casts in the four converters valid; calling one of them
  // directly with another class is undefined behaviour.
  switch (value.value_class()) {
    case StyleValueClass::kCircleShape:
      return ConvertCircleValue(value);
    case StyleValueClass::kEllipseShape:
      return ConvertEllipseValue(value);
    case StyleValueClass::kPolygonShape:
      return ConvertPolygonValue(value);
    case StyleValueClass::kInsetShape:
      return ConvertInsetValue(value);
    default:
      return {};
  }
}

// A missing centre is filled in, but a missing or keyword radius empties the whole result.
ConvertedValue ConvertCircleValue(const StyleValue& value) {
  const auto& circle = static_cast<const CircleShapeValue&>(value);
  EntryList entries;
  entries.Add(ConvertShapeCenterValue(circle.center_x()));
  entries.Add(ConvertShapeCenterValue(circle.center_y()));
  entries.Add(ConvertRadiusValue(circle.radius()));
  return entries.Finish(ShapeKindPart::Create(BasicShape::kCircle));
}

// One unusable radius is enough to fail: 10px beside an absent second radius gives an empty
// result.
ConvertedValue ConvertEllipseValue(const StyleValue& value) {
  const auto& ellipse = static_cast<const EllipseShapeValue&>(value);
  EntryList entries;
  entries.Add(ConvertShapeCenterValue(ellipse.center_x()));
  entries.Add(ConvertShapeCenterValue(ellipse.center_y()));
  entries.Add(ConvertRadiusValue(ellipse.radius_x()));
  entries.Add(ConvertRadiusValue(ellipse.radius_y()));
  return entries.Finish(ShapeKindPart::Create(BasicShape::kEllipse));
}

ConvertedValue ConvertInsetValue(const StyleValue& value) {
  const auto& inset = static_cast<const InsetShapeValue&>(value);
  EntryList entries;
  for (int i = 0; i < 4; ++i) entries.Add(ConvertShapeLengthValue(inset.side(i)));
  // Corner i fills entries 4 + 2i and 5 + 2i, so corner 1 lands at 6 and 7. Each branch must add
  // exactly two entries, or the later corners shift and the list no longer has the 12 entries
  // CreateInset reads.
  for (int i = 0; i < 4; ++i) {
    const StyleValue* corner = inset.corner(i);
    if (corner == nullptr) {
      entries.Add(LengthMixing::CreateNeutral());
      entries.Add(LengthMixing::CreateNeutral());
      continue;
    }
    // Note: a corner is a pair of lengths; a lone length stands for both.
    if (corner->IsA(StyleValueClass::kPair)) {
      const auto& pair = static_cast<const StyleValuePair&>(*corner);
      entries.Add(ConvertShapeLengthValue(pair.first()));
      entries.Add(ConvertShapeLengthValue(pair.second()));
    } else {
      // Converted twice because each entry is owned through its own unique_ptr and cannot sit in
      // two slots.
      entries.Add(ConvertShapeLengthValue(corner));
      entries.Add(ConvertShapeLengthValue(corner));
    }
  }
  return entries.Finish(ShapeKindPart::Create(BasicShape::kInset));
}

ConvertedValue ConvertPolygonValue(const StyleValue& value) {
  const auto& polygon = static_cast<const PolygonShapeValue&>(value);
  const auto& coordinates = polygon.coordinates();
  EntryList entries;
  for (size_t i = 0; i < coordinates.size(); ++i) {
    entries.Add(ConvertShapeLengthValue(coordinates[i]));
  }
  // The count is of coordinates, not points, and equals the size of the list: 3 points give 6.
  return entries.Finish(
      ShapeKindPart::CreatePolygon(polygon.fill_rule(), static_cast<int32_t>(coordinates.size())));
}

// --- Computed shapes ---

ConvertedValue ConvertShape(const BasicShape* shape, float zoom) {
  if (shape == nullptr) return {};
  switch (shape->kind()) {
    case BasicShape::kEllipse:
      return ConvertEllipse(*shape, zoom);
    case BasicShape::kPolygon:
      return ConvertPolygon(*shape, zoom);
    case BasicShape::kCircle:
      return ConvertCircle(*shape, zoom);
    case BasicShape::kInset:
      return ConvertInset(*shape, zoom);
  }
  // Reached when kind() holds a value outside the four cases, as the switch has no default.
  return {};
}

ConvertedValue ConvertCircle(const BasicShape& shape, float zoom) {
  EntryList entries;
  // Computed() restates a centre measured from the far edge, so 10% from the right enters the list
  // as 90%.
  entries.Add(ConvertShapeLength(shape.center_x.Computed(), zoom));
  entries.Add(ConvertShapeLength(shape.center_y.Computed(), zoom));
  // A circle keeps its one radius in radius_x, and CreateCircle writes it back there.
  entries.Add(ConvertRadius(shape.radius_x, zoom));
  return entries.Finish(ShapeKindPart::Create(BasicShape::kCircle));
}

ConvertedValue ConvertEllipse(const BasicShape& shape, float zoom) {
  EntryList entries;
  entries.Add(ConvertShapeLength(shape.center_x.Computed(), zoom));
  entries.Add(ConvertShapeLength(shape.center_y.Computed(), zoom));
  entries.Add(ConvertRadius(shape.radius_x, zoom));
  entries.Add(ConvertRadius(shape.radius_y, zoom));
  return entries.Finish(ShapeKindPart::Create(BasicShape::kEllipse));
}

ConvertedValue ConvertInset(const BasicShape& shape, float zoom) {
  EntryList entries;
  // Walking sides and corners in storage order gives the same indexes as ConvertInsetValue, which
  // lets a computed inset mix with one from a style value.
  for (const Length& side : shape.sides) entries.Add(ConvertShapeLength(side, zoom));
  for (const LengthPair& corner : shape.corners) {
    entries.Add(ConvertShapeLength(corner.first, zoom));
    entries.Add(ConvertShapeLength(corner.second, zoom));
  }
  return entries.Finish(ShapeKindPart::Create(BasicShape::kInset));
}

ConvertedValue ConvertPolygon(const BasicShape& shape, float zoom) {
  EntryList entries;
  for (const Length& coordinate : shape.coordinates) {
    entries.Add(ConvertShapeLength(coordinate, zoom));
  }
  return entries.Finish(ShapeKindPart::CreatePolygon(
      PolygonShape::FillRule(shape), static_cast<int32_t>(shape.coordinates.size())));
}

// --- Neutral lists ---

std::unique_ptr<MixList> CreateNeutralCircle() { return NeutralList(3); }
std::unique_ptr<MixList> CreateNeutralEllipse() { return NeutralList(4); }
// 4 edges plus 2 lengths for each of 4 corners: 4 + 4 * 2 = 12.
std::unique_ptr<MixList> CreateNeutralInset() { return NeutralList(12); }
// A negative count is treated as 0; cast to size_t as it stands, -1 would become an enormous size.
std::unique_ptr<MixList> CreateNeutralPolygon(const ShapeKindPart& part) {
  return NeutralList(part.coordinate_count() > 0 ? static_cast<size_t>(part.coordinate_count())
                                                 : 0);
}

// --- Building shapes ---

base::RefPtr<BasicShape> CreateCircle(const MixList& list, const LengthConversionData& data) {
  base::RefPtr<CircleShape> circle = CircleShape::Construct();
  circle->SetCenterX(CenterFrom(list, 0, data));
  circle->SetCenterY(CenterFrom(list, 1, data));
  circle->radius_x = RadiusFrom(list, 2, data);
  return circle;
}

base::RefPtr<BasicShape> CreateEllipse(const MixList& list, const LengthConversionData& data) {
  base::RefPtr<EllipseShape> ellipse = EllipseShape::Construct();
  ellipse->SetCenterX(CenterFrom(list, 0, data));
  ellipse->SetCenterY(CenterFrom(list, 1, data));
  ShapeRadius x = RadiusFrom(list, 2, data);
  ShapeRadius y = RadiusFrom(list, 3, data);
  ellipse->SetRadiusX(x.length, x.kind);
  ellipse->SetRadiusY(y.length, y.kind);
  return ellipse;
}

// Reads entries 0 to 11, so the list has to come from an inset conversion or CreateNeutralInset,
// or be a mix of such lists.
base::RefPtr<BasicShape> CreateInset(const MixList& list, const LengthConversionData& data) {
  base::RefPtr<InsetShape> inset = InsetShape::Create();
  inset->SetEdge1(CreateEntry(list, 0, data, kValueRangeAll));
  inset->SetEdge2(CreateEntry(list, 1, data, kValueRangeAll));
  inset->SetEdge3(CreateEntry(list, 2, data, kValueRangeAll));
  inset->SetEdge4(CreateEntry(list, 3, data, kValueRangeAll));
  // Mirrors the layout of ConvertInset: the last corner, 3, reads entries 10 and 11.
  for (size_t corner = 0; corner < 4; ++corner) {
    LengthPair::Assign(&inset->corners[corner],
                       CreateRadiusPair(list.Get(4 + 2 * corner), list.Get(5 + 2 * corner), data));
  }
  return inset;
}

base::RefPtr<BasicShape> CreatePolygon(const MixList& list, const ShapeKindPart& part,
                                       const LengthConversionData& data) {
  base::RefPtr<PolygonShape> polygon = PolygonShape::Create();
  // The list holds lengths only, so the fill rule has to come from the part.
  polygon->fill_rule = part.fill_rule();
  // The loop stops at this count or at the list's size, whichever is smaller: a count of 6 with 4
  // entries gives 2 points. Testing i + 1 < count avoids count - 1, which would wrap around at 0.
  size_t count = part.coordinate_count() > 0 ? static_cast<size_t>(part.coordinate_count()) : 0;
  // Note: an odd count leaves its last coordinate without a partner; it is dropped.
  for (size_t i = 0; i + 1 < count && i + 1 < list.size(); i += 2) {
    polygon->AppendPoint(CreateEntry(list, i, data, kValueRangeAll),
                         CreateEntry(list, i + 1, data, kValueRangeAll));
  }
  return polygon;
}

}  // namespace ShapeMixing

}  // namespace engine
