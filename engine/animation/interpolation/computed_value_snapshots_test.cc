/*
 * Builds styles and snapshots by hand and checks how they are captured, compared and mixed. The
 * helpers at the top own a style, capture one property of it and unpack keyword and number
 * snapshots; the tests then go through the kinds from plain numbers to filters, shadows,
 * transforms, colours and background layers. Mixes go through InterpolateSnapshots, and
 * ComponentUsesStep tells whether a pair mixes or switches at one half. Where a pair switches, or
 * the fraction is 0 or 1, the tests compare pointers, because the result is then one of the two
 * inputs and not a new object.
 */
#include "engine/animation/interpolation/computed_value_snapshots.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;
using runtime_base::Length;

// Owns one style from construction to the end of the scope. A holder must not be copied, since
// both destructors would release the same style. Snapshots keep their own values or references, so
// they do not depend on the holder's lifetime.
struct StyleHolder {
  ComputedStyle* style = ComputedStyle::Create();
  ~StyleHolder() { ComputedStyle::Release(style); }
};

// Gives null for a property that has no snapshot, so callers that dereference the result need a
// property known to have one.
SnapshotRef Snapshot(int32_t property, const ComputedStyle& style) {
  return SnapshotFromStyle(AnimatedPropertyKey::ForProperty(property), style);
}

// Comparing pointers is enough because identifier values are pooled: one keyword is one object.
// Null and other kinds return false before the cast. An image snapshot is refused too, although it
// derives from SnapshotStyleValue, because its Kind differs.
bool IsKeyword(const SnapshotRef& snapshot, int32_t keyword) {
  if (snapshot == nullptr || snapshot->Kind() != kSnapshotStyleValue) return false;
  return static_cast<const SnapshotStyleValue&>(*snapshot).value() ==
         StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}

// The snapshot must be a number and not null: EXPECT_EQ records a mismatch but does not return, so
// the cast runs regardless.
double NumberOf(const SnapshotRef& snapshot) {
  EXPECT_EQ(snapshot->Kind(), kSnapshotNumber);
  return static_cast<const SnapshotNumber&>(*snapshot).value();
}

TEST(ComputedValueSnapshotsTest, InterpolationMixesOneKindAndStepsBetweenKinds) {
  SnapshotRef ten = base::MakeRefCounted<SnapshotNumber>(10);
  SnapshotRef twenty = base::MakeRefCounted<SnapshotNumber>(20);
  // 10 + (20 - 10) * 0.25 = 12.5.
  EXPECT_EQ(NumberOf(InterpolateSnapshots(ten, twenty, 0.25)), 12.5);
  // The ends are the snapshots themselves, not mixes.
  EXPECT_EQ(InterpolateSnapshots(ten, twenty, 0).get(), ten.get());
  EXPECT_EQ(InterpolateSnapshots(ten, twenty, 1).get(), twenty.get());
  SnapshotRef none = SnapshotOfKeyword(kKeywordNone);
  // One half itself belongs to the end value: 0.49 still gives the start, 0.5 already the other.
  EXPECT_EQ(InterpolateSnapshots(ten, none, 0.49).get(), ten.get());
  EXPECT_EQ(InterpolateSnapshots(ten, none, 0.5).get(), none.get());
  EXPECT_TRUE(ComponentUsesStep(*ten, *none));
  EXPECT_FALSE(ComponentUsesStep(*ten, *twenty));
  // Groups mix their components.
  auto pair = base::MakeRefCounted<SnapshotPairA>(ten, SnapshotLength::Create(Length::Fixed(4), 1));
  auto other =
      base::MakeRefCounted<SnapshotPairA>(twenty, SnapshotLength::Create(Length::Fixed(8), 1));
  // Halfway, the numbers 10 and 20 give 15 and the lengths 4px and 8px give 6px, each component
  // mixed by its own class.
  SnapshotRef mixed = InterpolateSnapshots(pair, other, 0.5);
  const auto& group = static_cast<const SnapshotGroup&>(*mixed);
  EXPECT_EQ(NumberOf(group.components()[0]), 15);
  EXPECT_EQ(static_cast<const SnapshotLength&>(*group.components()[1]).pixels(), 6);
  EXPECT_FALSE(mixed->Equals(*pair));
  // The length here is a separate object with the same pixels, so this holds only if groups
  // compare their components by content.
  EXPECT_TRUE(pair->Equals(
      *base::MakeRefCounted<SnapshotPairA>(ten, SnapshotLength::Create(Length::Fixed(4), 1))));
}

TEST(ComputedValueSnapshotsTest, FilterListsBlendOperationByOperation) {
  using runtime_base::FilterOperation;
  // The record is filled before it moves into the snapshot, because a snapshot is immutable from
  // then on and may share its list with others.
  const auto list = [](std::initializer_list<FilterOperation> operations) {
    SnapshotFilterList::ListRef ref = SnapshotFilterList::ListRef::Create();
    runtime_base::FilterOperationList::MutableAccess(&ref)->operations = operations;
    return base::MakeRefCounted<SnapshotFilterList>(std::move(ref));
  };
  auto two = list({FilterOperation::Amount(FilterOperation::kGrayscale, 0),
                   FilterOperation::Amount(FilterOperation::kBrightness, 2)});
  auto three = list({FilterOperation::Amount(FilterOperation::kGrayscale, 1),
                     FilterOperation::Amount(FilterOperation::kBrightness, 1),
                     FilterOperation::Amount(FilterOperation::kContrast, 3)});
  // At 0.4 grayscale goes from 0 to 1 and gives 0.4, while brightness goes from 2 to 1 and gives 2
  // - 0.4 = 1.6. The result takes the longer list's length.
  SnapshotRef mixed = InterpolateSnapshots(two, three, 0.4);
  const auto& operations = static_cast<const SnapshotFilterList&>(*mixed).operations();
  ASSERT_EQ(operations.size(), 3u);
  EXPECT_DOUBLE_EQ(operations[0].amount, 0.4);
  EXPECT_DOUBLE_EQ(operations[1].amount, 1.6);
  // The third blends from nothing (contrast 1) towards contrast 3.
  EXPECT_EQ(operations[2].kind, FilterOperation::kContrast);
  EXPECT_DOUBLE_EQ(operations[2].amount, 1.8);
  // Lists that do not line up switch at one half.
  auto other = list({FilterOperation::Amount(FilterOperation::kSepia, 1)});
  // The operations at index 0 differ in kind, grayscale against sepia, and that forces the switch.
  // The difference in length alone would not, as the mix above shows.
  EXPECT_TRUE(ComponentUsesStep(*two, *other));
  EXPECT_EQ(InterpolateSnapshots(two, other, 0.4).get(), two.get());
  // No filter is an empty list.
  StyleHolder holder;
  SnapshotRef none = Snapshot(kPropertyFilter, *holder.style);
  EXPECT_TRUE(static_cast<const SnapshotFilterList&>(*none).operations().empty());
  EXPECT_TRUE(none->Equals(*list({})));
}

TEST(ComputedValueSnapshotsTest, SharedRecordsCompareByContent) {
  StyleHolder a, b;
  runtime_base::ShadowRecord shadow;
  shadow.x = 2;
  // Each style gets a record of its own, so the equality below cannot come from both sharing one
  // pointer.
  for (ComputedStyle* style : {a.style, b.style}) {
    style->MutableExtra()->box_shadows =
        runtime_base::StyleGroupRef<runtime_base::ShadowRecordList>::Create();
    runtime_base::ShadowRecordList::MutableAccess(&style->MutableExtra()->box_shadows)
        ->shadows.push_back(shadow);
  }
  // Two records with equal shadows are equal; no shadow is another value, switched at one half.
  SnapshotRef first = Snapshot(kPropertyBoxShadow, *a.style);
  EXPECT_TRUE(first->Equals(*Snapshot(kPropertyBoxShadow, *b.style)));
  StyleHolder plain;
  SnapshotRef none = Snapshot(kPropertyBoxShadow, *plain.style);
  EXPECT_FALSE(first->Equals(*none));
  EXPECT_TRUE(ComponentUsesStep(*first, *none));
  EXPECT_EQ(InterpolateSnapshots(first, none, 0.3).get(), first.get());
  EXPECT_TRUE(IsKeyword(Snapshot(kPropertyClipPath, *plain.style), kKeywordNone));

  // Slices with different fill flags do not mix; paints of one kind mix their colours.
  SnapshotRef slices = Snapshot(kPropertyBorderImageSlice, *plain.style);
  ASSERT_EQ(slices->Kind(), kSnapshotQuadAndFlag);
  // Only the shadows of the first style have changed so far, so its slices still match those of an
  // untouched style.
  EXPECT_TRUE(slices->Equals(*Snapshot(kPropertyBorderImageSlice, *a.style)));
  a.style->MutablePaint()->fill = runtime_base::StyleGroupRef<runtime_base::FillData>::Create();
  runtime_base::FillData::MutableAccess(&a.style->MutablePaint()->fill)->paint.color = 0xFFFFFFFF;
  SnapshotRef black = Snapshot(kPropertyFill, *plain.style);
  SnapshotRef white = Snapshot(kPropertyFill, *a.style);
  EXPECT_FALSE(black->Equals(*white));
  // Unequal paints still mix when only their colours differ, unlike keywords and shadow lists,
  // where any inequality means a switch.
  EXPECT_FALSE(ComponentUsesStep(*black, *white));
  EXPECT_EQ(Snapshot(kPropertyVisibility, *plain.style)->Kind(), kSnapshotEnum);
}

TEST(ComputedValueSnapshotsTest, TransformListsBlendOperationByOperation) {
  using runtime_base::TransformOperation;
  using runtime_base::TransformOperationKind;
  auto from = SnapshotOperations::Create(
      {TransformOperation::Translate(TransformOperationKind::kTranslate, Length::Fixed(10),
                                     Length::Percent(0), 0),
       TransformOperation::Rotate(TransformOperationKind::kRotate, 0, 0, 1, 0)},
      1);
  auto to = SnapshotOperations::Create(
      {TransformOperation::Translate(TransformOperationKind::kTranslate, Length::Percent(50),
                                     Length::Percent(20), 0),
       TransformOperation::Rotate(TransformOperationKind::kRotate, 0, 0, 1, 90)},
      2);
  // Halfway from 10px to 50% keeps both parts, 5px and 25%, so x becomes a calculated length. Both
  // y values are percentages, so 0% and 20% give a plain 10%. The zoom mixes as well: 1 and 2 give
  // 1.5.
  SnapshotRef mixed = InterpolateSnapshots(from, to, 0.5);
  const auto& operations = static_cast<const SnapshotOperations&>(*mixed).operations();
  ASSERT_EQ(operations.size(), 2u);
  ASSERT_TRUE(operations[0].x.IsCalculated());  // calc(5px + 25%)
  EXPECT_EQ(operations[0].x.Calculation().pixels, 5);
  EXPECT_EQ(operations[0].x.Calculation().percent, 25);
  EXPECT_EQ(operations[0].y, Length::Percent(10));
  // The first three numbers are the axis, which is the same in both rotations; the fourth is the
  // angle, halfway from 0 to 90.
  EXPECT_EQ(operations[1].numbers[3], 45);
  EXPECT_EQ(static_cast<const SnapshotOperations&>(*mixed).zoom(), 1.5);
  // Lists that do not pair up switch at one half; no individual rotation is an empty list.
  auto other = SnapshotOperations::Create(
      {TransformOperation::Scale(TransformOperationKind::kScale, 2, 2, 1)}, 1);
  EXPECT_TRUE(ComponentUsesStep(*from, *other));
  StyleHolder holder;
  SnapshotRef rotate = Snapshot(kPropertyRotate, *holder.style);
  EXPECT_TRUE(static_cast<const SnapshotOperations&>(*rotate).operations().empty());
}

TEST(ComputedValueSnapshotsTest, FontWeightsOfIndexes) {
  EXPECT_EQ(FontWeightOfIndex(0), 100);
  EXPECT_EQ(FontWeightOfIndex(8), 900);
  // Index 9 is just past the last weight, so it takes the fallback and not 1000.
  EXPECT_EQ(FontWeightOfIndex(9), 400);
}

TEST(ComputedValueSnapshotsTest, ColoursArePremultiplied) {
  StyleHolder holder;
  // The colour channels are not zero but alpha is, so premultiplying must clear them.
  holder.style->MutableLayers()->color = runtime_base::StyleColor::FromArgb(0x00FF8040);
  SnapshotRef snapshot = Snapshot(kPropertyBackgroundColor, *holder.style);
  ASSERT_EQ(snapshot->Kind(), kSnapshotColorPair);
  const float* values = static_cast<const SnapshotColorPair&>(*snapshot).values();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], 0) << i;  // transparent: four zeros
  holder.style->MutableLayers()->color = runtime_base::StyleColor::FromArgb(0x80FF0000);
  snapshot = Snapshot(kPropertyBackgroundColor, *holder.style);
  // The pointer leads into the snapshot's own array, so it has to be fetched again once the
  // variable holds a new snapshot. Full red at alpha 0x80 gives 128/255 for both alpha and red.
  values = static_cast<const SnapshotColorPair&>(*snapshot).values();
  EXPECT_FLOAT_EQ(values[0], 128.0f / 255);
  EXPECT_FLOAT_EQ(values[1], 128.0f / 255);
  EXPECT_EQ(values[2], 0);
}

TEST(ComputedValueSnapshotsTest, LayerListsStopAtTheFirstUnsetLayer) {
  StyleHolder holder;
  LayerRecord* first = &holder.style->MutableLayers()->first;
  LayerRecord* second = first->AppendLayer();
  LayerRecord* third = second->AppendLayer();
  // The second layer stays unset, which leaves a gap: the image list must end before it with one
  // entry, even though the third layer is set.
  for (LayerRecord* layer : {first, third}) {
    layer->is_set |= LayerFieldBit(LayerField::kImage) | LayerFieldBit(LayerField::kPositionY);
  }
  // Two unset images are equal keyword snapshots (none).
  SnapshotRef images = Snapshot(kPropertyBackgroundImage, *holder.style);
  const auto& list = static_cast<const SnapshotGroup&>(*images);
  ASSERT_EQ(list.components().size(), 1u);
  EXPECT_TRUE(IsKeyword(list.components()[0], kKeywordNone));
  EXPECT_TRUE(images->Equals(*Snapshot(kPropertyBackgroundImage, *holder.style)));
  // Setting the second layer's position closes the gap for that field, so all three layers now
  // count.
  second->is_set |= LayerFieldBit(LayerField::kPositionY);
  SnapshotRef position_snapshot = Snapshot(kPropertyBackgroundPositionY, *holder.style);
  const auto& positions = static_cast<const SnapshotGroup&>(*position_snapshot);
  EXPECT_EQ(positions.components().size(), 3u);
}

// On a fresh style these properties have no number to capture and give a keyword, which is
// distinct from the null of a property without a snapshot.
TEST(ComputedValueSnapshotsTest, KeywordStatesAndMissingProperties) {
  StyleHolder holder;
  EXPECT_TRUE(IsKeyword(Snapshot(kPropertyZIndex, *holder.style), kKeywordAuto));
  EXPECT_TRUE(IsKeyword(Snapshot(kPropertyLineHeight, *holder.style), kKeywordNormal));
  EXPECT_TRUE(IsKeyword(Snapshot(kPropertyPerspective, *holder.style), kKeywordNone));
  EXPECT_TRUE(IsKeyword(Snapshot(kPropertyVerticalAlign, *holder.style), 159));  // baseline
  EXPECT_TRUE(IsKeyword(Snapshot(kPropertyWidth, *holder.style), kKeywordAuto));
  EXPECT_EQ(Snapshot(kPropertyDirection, *holder.style), nullptr);
  holder.style->MutableExtra()->opacity = 0.5f;
  // 0.5 is exact in both float and double, so the widened value can be compared without a
  // tolerance.
  EXPECT_EQ(NumberOf(Snapshot(kPropertyOpacity, *holder.style)), 0.5);
}

}  // namespace
}  // namespace engine
