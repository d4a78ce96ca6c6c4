/*
 * Moves list-valued length properties between a ComputedStyle and a flat LengthVector. Corner
 * radii, positions and origins are stored as pairs, background and mask positions as one length in
 * each layer of a chain, the dashes as a vector and the transform origin as a pair with a depth.
 * Reading uses the const groups, while writing obtains a writable group through StyleDataRef. For
 * pairs and the transform origin the stored value is compared first, so an equal value returns
 * before a writable group is requested. Layer positions are written without such a comparison.
 */
#include "engine/animation/interpolation/length_list_property_access.h"

#include "base/check/check.h"
#include "engine/css/properties/style_ids.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::ExtraData;
using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;
using runtime_base::Length;
using runtime_base::LengthPair;
using runtime_base::LengthPairAndFloat;
using runtime_base::LengthVector;
using runtime_base::StyleDataRef;

// The edge fields of a layer's bits (x in 24-25, y in 26-27): 1 and 2 measure from the far edge
// (right, bottom); the near edges are 3 for x and 0 for y.
constexpr int kXEdgeShift = 24;
constexpr int kYEdgeShift = 26;
constexpr uint32_t kNearXEdge = 3;
constexpr uint32_t kNearYEdge = 0;
// The layer flags that say a position was given with an edge keyword.
constexpr uint8_t kXEdgeKeyword = 1u << 4;
constexpr uint8_t kYEdgeKeyword = 1u << 5;

bool IsFarEdge(uint32_t edge) { return edge == 1 || edge == 2; }

// The pair of a pair property, in the group `Group` (const or writable); null for others.
template <typename Box>
auto CornerPair(Box& box, int32_t property) -> decltype(&box.edges.corners[0]) {
  // The corners are stored row by row: top left, top right, bottom left, bottom right. This is not
  // the clockwise order of the CSS shorthand, so the indexes must not be swapped.
  switch (property) {
    case kPropertyBorderTopLeftRadius:
      return &box.edges.corners[0];
    case kPropertyBorderTopRightRadius:
      return &box.edges.corners[1];
    case kPropertyBorderBottomLeftRadius:
      return &box.edges.corners[2];
    case kPropertyBorderBottomRightRadius:
      return &box.edges.corners[3];
    default:
      return nullptr;
  }
}

template <typename Extra>
auto ExtraPair(Extra& extra, int32_t property) -> decltype(&extra.object_position) {
  switch (property) {
    case kPropertyObjectPosition:
      return &extra.object_position;
    case kPropertyPerspectiveOrigin:
      return &extra.perspective_origin;
    case kPropertyOffsetAnchor:
      return &extra.offset_anchor;
    case kPropertyOffsetPosition:
      return &extra.offset_position;
    default:
      return nullptr;
  }
}

// The first layer of the list of 53/54 (background, group 3) or 376/377 (mask, group 5).
const LayerRecord* FirstLayer(const ComputedStyle& style, int32_t property) {
  switch (property) {
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY:
      return &style.layers().first;
    case kPropertyWebkitMaskPositionX:
    case kPropertyWebkitMaskPositionY:
      return &style.extra().mask_layers;
    default:
      return nullptr;
  }
}

// Answers false for anything that is not an x position, so callers must already know that the
// property is one of the four layer positions.
bool IsXPosition(int32_t property) {
  return property == kPropertyBackgroundPositionX || property == kPropertyWebkitMaskPositionX;
}

void ReadPositions(const LayerRecord* layer, bool x, LengthVector* lengths) {
  const uint16_t set_bit = LayerFieldBit(x ? LayerField::kPositionX : LayerField::kPositionY);
  const int edge_shift = x ? kXEdgeShift : kYEdgeShift;
  // Stops at the first layer without a set position, even if a later layer has one. With the first
  // two of three layers set, the result has two entries.
  for (; layer != nullptr && (layer->is_set & set_bit) != 0; layer = layer->next()) {
    const Length& position = x ? layer->x_position : layer->y_position;
    if (IsFarEdge((layer->bits >> edge_shift) & 3)) {
      // Offsets from the right or bottom are rewritten as offsets from the left or top, so that
      // all entries of the list share one origin and can be mixed.
      lengths->Append(runtime_base::LengthFromFarEdge(position));
    } else {
      lengths->Append(position);
    }
  }
}

void SetPosition(LayerRecord* layer, const Length& position, bool x) {
  const int edge_shift = x ? kXEdgeShift : kYEdgeShift;
  (x ? layer->x_position : layer->y_position) = position;
  // Empties the two-bit edge field and then writes the near edge, 3 for x or 0 for y. List entries
  // are measured from that edge; with an old far edge left in place, ReadPositions would convert
  // the position again.
  layer->bits = (layer->bits & ~(3u << edge_shift)) | ((x ? kNearXEdge : kNearYEdge) << edge_shift);
  layer->is_set |= LayerFieldBit(x ? LayerField::kPositionX : LayerField::kPositionY);
  layer->flags &= ~(x ? kXEdgeKeyword : kYEdgeKeyword);
}

// Only the set bit and the keyword flag go; the old length and edge bits stay in the record, where
// ReadPositions ignores them because it stops at a layer whose bit is clear.
void ClearPosition(LayerRecord* layer, bool x) {
  layer->is_set &= ~LayerFieldBit(x ? LayerField::kPositionX : LayerField::kPositionY);
  layer->flags &= ~(x ? kXEdgeKeyword : kYEdgeKeyword);
}

// Stores one length per layer and makes the chain longer when needed: three lengths on a single
// layer append two more. Layers beyond the list are kept for their other fields and lose just this
// position; an empty list clears it on every layer.
void WritePositions(LayerRecord* first, bool x, const LengthVector& lengths) {
  LayerRecord* layer = first;
  LayerRecord* last = nullptr;
  for (uint32_t i = 0; i < lengths.size(); ++i) {
    // The first layer is never null, so this can only happen after a round that has set last.
    if (layer == nullptr) layer = last->AppendLayer();
    SetPosition(layer, lengths[i], x);
    last = layer;
    layer = layer->next();
  }
  for (; layer != nullptr; layer = layer->next()) ClearPosition(layer, x);
}

template <typename Field>
void SetPairIfChanged(ComputedStyle* style, const LengthPair& stored, const LengthPair& pair,
                      Field field) {
  // The field callback obtains the writable group, so it must not run before this test. Afterwards
  // the stored reference, which points into the group as it was read, is no longer used.
  if (LengthPair::Equals(stored, pair)) return;
  LengthPair::Assign(field(style), pair);
}

}  // namespace

void Layer::SetXPosition(LayerRecord* layer, const Length& x) { SetPosition(layer, x, true); }
void Layer::SetYPosition(LayerRecord* layer, const Length& y) { SetPosition(layer, y, false); }
void Layer::ClearXPosition(LayerRecord* layer) { ClearPosition(layer, true); }
void Layer::ClearYPosition(LayerRecord* layer) { ClearPosition(layer, false); }

// Appends to the vector without clearing it, so callers pass an empty one. False means that the
// property is not handled here and nothing was added. True can still come with no lengths, for
// instance when the first layer has no position set, so callers test for empty as well.
bool GetLengthListProperty(int32_t property, const ComputedStyle& style, LengthVector* lengths) {
  if (const LengthPair* pair = CornerPair(style.box(), property)) {
    lengths->AppendPair(*pair);
    return true;
  }
  if (const LengthPair* pair = ExtraPair(style.extra(), property)) {
    lengths->AppendPair(*pair);
    return true;
  }
  if (const LayerRecord* first = FirstLayer(style, property)) {
    ReadPositions(first, IsXPosition(property), lengths);
    return true;
  }
  switch (property) {
    case kPropertyStrokeDasharray:
      for (const Length& dash : style.paint().stroke->dash_array) lengths->Append(dash);
      return true;
    case kPropertyTransformOrigin: {
      const runtime_base::TransformData& transform = *style.extra().transform;
      // The depth is a plain float that becomes the third entry; SetLengthListProperty takes it
      // back out with lengths[2].Value().
      lengths->AppendPairAndFloat(LengthPairAndFloat{
          LengthPair{transform.origin_x, transform.origin_y}, transform.origin_z});
      return true;
    }
    default:
      return false;
  }
}

void SetLengthListProperty(int32_t property, ComputedStyle* style, const LengthVector& lengths) {
  if (const LengthPair* stored = CornerPair(style->box(), property)) {
    // A pair property takes the first two lengths and ignores the rest. The lambda looks the pair
    // up again in the writable group, since the pointer found above is const and belongs to the
    // group that was read.
    SetPairIfChanged(style, *stored, lengths.FirstPair(), [property](ComputedStyle* s) {
      return CornerPair(*StyleDataRef::Access208(s), property);
    });
    return;
  }
  if (const LengthPair* stored = ExtraPair(style->extra(), property)) {
    SetPairIfChanged(style, *stored, lengths.FirstPair(), [property](ComputedStyle* s) {
      return ExtraPair(*StyleDataRef::Access(s), property);
    });
    return;
  }
  switch (property) {
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY:
      // Writing starts at the first layer, which is embedded in the group itself, and so always
      // has a record to fill.
      WritePositions(&StyleDataRef::Access80(style)->first, IsXPosition(property), lengths);
      return;
    case kPropertyWebkitMaskPositionX:
    case kPropertyWebkitMaskPositionY:
      WritePositions(&StyleDataRef::Access(style)->mask_layers, IsXPosition(property), lengths);
      return;
    case kPropertyStrokeDasharray: {
      // The comparison with the stored dashes is left to the called function, which receives the
      // whole list, whatever its length.
      runtime_base::StyleRecord9b::SetLengthVectorIfChanged(StyleDataRef::Access72(style), lengths);
      return;
    }
    case kPropertyTransformOrigin: {
      // Both FirstPair and lengths[2] below rely on three entries being present.
      KILN_CHECK(lengths.size() >= 3, "the transform origin is written from three lengths");
      const runtime_base::TransformData& stored = *style->extra().transform;
      // Only the number of the third length is kept, because the depth has no unit type of its
      // own.
      const LengthPairAndFloat triple{lengths.FirstPair(), lengths[2].Value()};
      if (LengthPairAndFloat::Equals(
              LengthPairAndFloat{LengthPair{stored.origin_x, stored.origin_y}, stored.origin_z},
              triple)) {
        return;
      }
      // The transform data is a group nested in the extra group, so the outer one has to be made
      // writable before the inner one can be.
      runtime_base::TransformData* transform =
          runtime_base::TransformDataGroup::Access(StyleDataRef::Access(style));
      transform->origin_x = triple.pair.first;
      transform->origin_y = triple.pair.second;
      transform->origin_z = triple.z;
      return;
    }
    default:
      return;
  }
}

// Names the same five properties to which LengthListInterpolator::Construct gives the non-negative
// range, so a property added to one of the two lists belongs in the other.
bool LengthListPropertyIsNonNegative(int32_t property) {
  switch (property) {
    case kPropertyBorderBottomLeftRadius:
    case kPropertyBorderBottomRightRadius:
    case kPropertyBorderTopLeftRadius:
    case kPropertyBorderTopRightRadius:
    case kPropertyStrokeDasharray:
      return true;
    default:
      return false;
  }
}

}  // namespace engine
