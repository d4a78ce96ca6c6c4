/*
 * Lists which interpolators serve each property id and builds a property's list when it is first
 * asked for. BuildRows fills one vector for the whole process, and Get picks the rows of an id
 * from it, calls their makers and keeps the results in an entry of the table. Row order becomes
 * list order, so moving an AddRows call can change which interpolator is tried first for a
 * property with more than one row.
 */
#include "engine/animation/interpolation/style_interpolator_table.h"

#include <initializer_list>
#include <utility>

#include "engine/animation/interpolation/color_interpolator.h"
#include "engine/animation/interpolation/filter_list_interpolator.h"
#include "engine/animation/interpolation/font_size_interpolator.h"
#include "engine/animation/interpolation/font_weight_interpolator.h"
#include "engine/animation/interpolation/image_and_clip_interpolators.h"
#include "engine/animation/interpolation/image_list_interpolator.h"
#include "engine/animation/interpolation/individual_transform_interpolators.h"
#include "engine/animation/interpolation/layer_size_list_interpolator.h"
#include "engine/animation/interpolation/length_interpolator.h"
#include "engine/animation/interpolation/length_list_interpolator.h"
#include "engine/animation/interpolation/number_interpolator.h"
#include "engine/animation/interpolation/number_with_mode_interpolator.h"
#include "engine/animation/interpolation/paint_interpolator.h"
#include "engine/animation/interpolation/shadow_list_interpolator.h"
#include "engine/animation/interpolation/shape_and_path_interpolators.h"
#include "engine/animation/interpolation/transform_list_interpolator.h"
#include "engine/animation/interpolation/visibility_interpolator.h"

namespace engine {

namespace {

// A constructor has no address to take, so this gives each interpolator class a plain function
// that fits InterpolatorMaker.
template <typename Interpolator>
std::unique_ptr<PropertyInterpolator> Make(const AnimatedPropertyKey& key) {
  return std::make_unique<Interpolator>(key);
}

// Appends without looking for duplicates: an id that is already in the table gets a further row,
// and so a further interpolator in its list.
void AddRows(std::vector<InterpolatorTableRow>& rows, std::initializer_list<int32_t> properties,
             InterpolatorMaker make) {
  for (int32_t property : properties) rows.push_back({property, make});
}

std::vector<InterpolatorTableRow> BuildRows() {
  std::vector<InterpolatorTableRow> rows;
  // Lengths (line height, 178, also takes a plain number below).
  AddRows(rows,
          {59,  67,  79,  84,  92,  94,  112, 116, 118, 125, 126, 136, 166, 175, 176, 178, 185, 186,
           187, 188, 197, 199, 202, 204, 212, 223, 225, 232, 233, 234, 235, 241, 249, 251, 253, 254,
           263, 273, 278, 297, 310, 328, 334, 390, 391, 407, 408, 409, 414, 417, 419, 420},
          &Make<LengthInterpolator>);
  AddRows(rows, {131, 271}, &Make<PaintInterpolator>);
  AddRows(rows, {20}, &Make<FontSizeInterpolator>);
  AddRows(rows, {215, 216}, &Make<NumberWithModeInterpolator>);
  AddRows(rows, {15, 49, 63, 77, 82, 88, 102, 114, 143, 177, 222, 269, 286, 405},
          &Make<ColorInterpolator>);
  // 178 is also among the lengths above, so its list is a LengthInterpolator followed by a
  // NumberInterpolator. This call has to stay after that one to keep the order.
  AddRows(rows, {21, 110, 132, 139, 140, 144, 178, 217, 218, 220, 262, 270, 276, 277, 413, 421},
          &Make<NumberInterpolator>);
  AddRows(rows, {28}, &Make<FontWeightInterpolator>);
  AddRows(rows, {311}, &Make<VisibilityInterpolator>);
  AddRows(rows, {272}, &Make<LengthListInterpolator>);
  AddRows(rows, {304}, &Make<TranslateInterpolator>);
  AddRows(rows, {252}, &Make<RotateInterpolator>);
  AddRows(rows, {255}, &Make<ScaleInterpolator>);
  AddRows(rows, {299}, &Make<TransformListInterpolator>);
  // Filters and shadows.
  AddRows(rows, {43, 134}, &Make<FilterListInterpolator>);
  AddRows(rows, {95, 293}, &Make<ShadowListInterpolator>);
  // Images, slices, image side quads, clip rectangles and flagged lengths.
  for (int32_t property : kImageAndClipProperties) {
    // This function already has the type of a maker and receives the key, so one function can
    // serve all these ids without Make.
    AddRows(rows, {property}, &CreateImageAndClipInterpolator);
  }
  AddRows(rows, {50, 373}, &Make<ImageListInterpolator>);
  // Basic shapes, paths and layer sizes.
  AddRows(rows, {105, 264}, &Make<BasicShapeInterpolator>);
  AddRows(rows, {127}, &Make<PathInterpolator>);
  AddRows(rows, {58, 381}, &Make<LayerSizeListInterpolator>);
  return rows;
}

}  // namespace

const std::vector<InterpolatorTableRow>& InterpolatorTableRows() {
  // Built on the first call and never deleted, so the reference stays valid until the process
  // ends, even while other static objects are being destroyed.
  static const std::vector<InterpolatorTableRow>* rows =
      new std::vector<InterpolatorTableRow>(BuildRows());
  return *rows;
}

const InterpolatorList* StyleInterpolatorTable::Get(const AnimatedPropertyKey& key) const {
  // Only these two kinds go on to property_id(); the rest get null, which differs from the empty
  // list of a property without rows.
  if (key.kind != AnimatedPropertyKey::kStyleProperty &&
      key.kind != AnimatedPropertyKey::kPresentationAttribute) {
    return nullptr;
  }
  int32_t property = key.property_id();
  auto found = entries_.find(property);
  if (found != entries_.end()) return &found->second.list;
  // The entry is created before any row is matched, so a property without rows has its empty list
  // cached too. A std::map does not move its elements on insertion, which keeps the list pointers
  // handed out earlier valid.
  Entry& entry = entries_[property];
  // The interpolators are shared by both kinds of key, so they are made with the style property's
  // key even when a presentation attribute asks first.
  AnimatedPropertyKey style_key = AnimatedPropertyKey::ForProperty(property);
  for (const InterpolatorTableRow& row : InterpolatorTableRows()) {
    // The scan goes on to the end after a match, since an id may have several rows.
    if (row.property != property) continue;
    entry.owned.push_back(row.make(style_key));
    // The list borrows what owned holds. Growth of owned moves the unique_ptrs but not the
    // interpolators, so these pointers stay good.
    entry.list.push_back(entry.owned.back().get());
  }
  return &entry.list;
}

}  // namespace engine
