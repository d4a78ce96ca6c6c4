// The hand-written appliers of keyword and flag fields that take more than a keyword table:
// outline styles that may be auto, baseline shifts, app regions (and the document's note that it
// has some), each through initial, inherit and a value.

#include <string>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::Length;
using style_appliers::AutoColor;
using style_appliers::CaretColor;
using style_appliers::CursorKind;
using style_appliers::CursorKindForKeyword;
using style_appliers::ResizeKind;
using style_appliers::TextOrientationKind;
using style_appliers::VisitedCaretColor;

// A state with a parent of its own, building a fresh initial style; `Apply` runs one value
// through the property entry, as the cascade does.
class KeywordAppliersTest : public testing::Test {
 protected:
  explicit KeywordAppliersTest(bool with_document = false)
      : document_(with_document
                      ? HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr))
                      : nullptr),
        parent_(CreateInitialStyle()),
        state_(document_.Get(), ElementStyleContext(), parent_, nullptr) {
    state_.SetHasParentNode(true);
    state_.SetStyle(CreateInitialStyle());
  }
  ~KeywordAppliersTest() override { ComputedStyle::Release(parent_); }

  void Apply(int32_t property, const StyleValue* value) { ApplyProperty(property, state_, value); }
  const StyleValue* Keyword(int32_t keyword) { return pool().GetIdentifierStyleValue(keyword); }
  static StyleValuePool& pool() { return StyleValuePool::Instance(); }
  const ComputedStyle& style() const { return *state_.style(); }
  ComputedStyle* parent() { return state_.parent_style(); }

  GcRootHandle<Document> document_;
  ComputedStyle* parent_;
  StyleResolutionState state_;
};

TEST_F(KeywordAppliersTest, OutlineStylesStoreTheirLineStyleAndTheAutoFlag) {
  struct Case {
    int32_t keyword;
    uint32_t kind;
    bool is_auto;
  } cases[] = {
      {kKeywordNone, 0, false},
      {kKeywordHidden, 1, false},
      {kKeywordInset, 2, false},
      {kKeywordDotted, 6, false},
      {kKeywordSolid, 8, false},
      {kKeywordDouble, 9, false},
      // auto is the dotted style with its flag; it reads back as auto.
      {kKeywordAuto, 6, true},
  };
  for (const Case& c : cases) {
    Apply(kPropertyOutlineStyle, Keyword(c.keyword));
    EXPECT_EQ(style().extra().outline.LineStyleKind(), c.kind) << c.keyword;
    EXPECT_EQ(style().extra().outline.LineStyleIsAuto(), c.is_auto) << c.keyword;
  }
  EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyOutlineStyle, style())), "auto");
  // Another keyword changes nothing.
  Apply(kPropertyOutlineStyle, Keyword(kKeywordBold));
  EXPECT_TRUE(style().extra().outline.LineStyleIsAuto());
  // Initial clears both; inherit copies both.
  Apply(kPropertyOutlineStyle, pool().initial_value());
  EXPECT_EQ(style().extra().outline.LineStyleKind(), 0u);
  EXPECT_FALSE(style().extra().outline.LineStyleIsAuto());
  parent()->MutableExtra()->outline.edge.SetLineStyle(6);
  parent()->MutableExtra()->outline.edge.word |= runtime_base::OutlineRecord::kAutoBit;
  Apply(kPropertyOutlineStyle, pool().inherit_value());
  EXPECT_EQ(style().extra().outline.LineStyleKind(), 6u);
  EXPECT_TRUE(style().extra().outline.LineStyleIsAuto());
  // The other outline fields stay as they were.
  EXPECT_EQ(style().extra().outline.offset, 0);
}

TEST_F(KeywordAppliersTest, BaselineShiftsAreALengthOrSubOrSuper) {
  Apply(kPropertyBaselineShift, pool().CreateNumeric(4, kUnitPixels));
  EXPECT_EQ(style().BaselineShiftKind(), 0u);
  EXPECT_EQ(style().BaselineShiftLength(), Length::Fixed(4));
  // sub and super keep the length as it was.
  Apply(kPropertyBaselineShift, Keyword(kKeywordSuper));
  EXPECT_EQ(style().BaselineShiftKind(), 2u);
  EXPECT_EQ(style().BaselineShiftLength(), Length::Fixed(4));
  Apply(kPropertyBaselineShift, Keyword(kKeywordSub));
  EXPECT_EQ(style().BaselineShiftKind(), 1u);
  // Another keyword changes nothing; baseline is a zero length.
  Apply(kPropertyBaselineShift, Keyword(kKeywordTop));
  EXPECT_EQ(style().BaselineShiftKind(), 1u);
  Apply(kPropertyBaselineShift, Keyword(kKeywordBaseline));
  EXPECT_EQ(style().BaselineShiftKind(), 0u);
  EXPECT_EQ(style().BaselineShiftLength(), Length::Fixed(0));
  Apply(kPropertyBaselineShift, pool().CreateNumeric(30, kUnitPercentage));
  EXPECT_EQ(style().BaselineShiftLength(), Length::Percent(30));

  // Inherit takes the parent's length only when its kind is the length.
  runtime_base::FilterPaintData* from =
      runtime_base::FilterPaintData::MutableAccess(&parent()->MutablePaint()->filter_paint);
  from->baseline_shift_kind = 2;
  from->baseline_shift = Length::Fixed(9);
  Apply(kPropertyBaselineShift, pool().inherit_value());
  EXPECT_EQ(style().BaselineShiftKind(), 2u);
  EXPECT_EQ(style().BaselineShiftLength(), Length::Percent(30));
  from->baseline_shift_kind = 0;
  Apply(kPropertyBaselineShift, pool().inherit_value());
  EXPECT_EQ(style().BaselineShiftKind(), 0u);
  EXPECT_EQ(style().BaselineShiftLength(), Length::Fixed(9));
  Apply(kPropertyBaselineShift, pool().initial_value());
  EXPECT_EQ(style().BaselineShiftKind(), 0u);
  EXPECT_EQ(style().BaselineShiftLength(), Length::Fixed(0));
}

// The caret colour is stored per link mode: the regular style's while the cascade applies to
// it, the visited-link twin's while it applies to the visited style (a link's :visited rules).
TEST_F(KeywordAppliersTest, CaretColorsAreStoredPerLinkMode) {
  auto text = [](const AutoColor& color) {
    return std::to_string(color.kind) + ":" + std::to_string(color.color);
  };
  const StyleValue* red = pool().GetColorStyleValue(0xFFFF0000);
  const StyleValue* blue = pool().GetColorStyleValue(0xFF0000FF);
  struct Case {
    const char* what;
    bool regular;
    bool visited;
    const StyleValue* value;
    const char* caret;
    const char* visited_caret;
  } cases[] = {
      {"regular only", true, false, red, "2:4294901760", "0:0"},
      {"visited only", false, true, blue, "2:4294901760", "2:4278190335"},
      {"both: the current colour", true, true, Keyword(kKeywordCurrentcolor), "1:0", "1:0"},
      {"visited only: auto", false, true, Keyword(kKeywordAuto), "1:0", "0:0"},
  };
  for (const Case& c : cases) {
    state_.SetLinkModes(c.regular, c.visited);
    Apply(kPropertyCaretColor, c.value);
    EXPECT_EQ(text(CaretColor(style())), c.caret) << c.what;
    EXPECT_EQ(text(VisitedCaretColor(style())), c.visited_caret) << c.what;
  }
  // Inherit gives the parent's (regular) caret colour to both.
  (void)parent()->SetTriStateColorIfChanged(2, 0xFF00FF00);
  state_.SetLinkModes(true, true);
  Apply(kPropertyCaretColor, pool().inherit_value());
  EXPECT_EQ(text(CaretColor(style())), "2:4278255360");
  EXPECT_EQ(text(VisitedCaretColor(style())), "2:4278255360");
  Apply(kPropertyCaretColor, pool().initial_value());
  EXPECT_EQ(text(CaretColor(style())), "0:0");
  EXPECT_EQ(text(VisitedCaretColor(style())), "0:0");
}

// The keyword fields the appliers store, read back through their named readers.
TEST_F(KeywordAppliersTest, KeywordFieldsReadBackThroughTheirReaders) {
  struct Case {
    int32_t property;
    int32_t keyword;
    uint32_t (*reader)(const ComputedStyle&);
    uint32_t expected;
  } cases[] = {
      {kPropertyTextOrientation, kKeywordMixed, TextOrientationKind, 0},
      {kPropertyTextOrientation, kKeywordUpright, TextOrientationKind, 1},
      {kPropertyTextOrientation, kKeywordSideways, TextOrientationKind, 2},
      // sideways-right is the older name of sideways.
      {kPropertyTextOrientation, kKeywordSidewaysRight, TextOrientationKind, 2},
      {kPropertyResize, kKeywordNone, ResizeKind, 0},
      {kPropertyResize, kKeywordBoth, ResizeKind, 1},
      {kPropertyCursor, kKeywordAuto, CursorKind, 0},
      {kPropertyCursor, kKeywordPointer, CursorKind, CursorKindForKeyword(kKeywordPointer)},
  };
  for (const Case& c : cases) {
    Apply(c.property, Keyword(c.keyword));
    EXPECT_EQ(c.reader(style()), c.expected) << c.property << " " << c.keyword;
  }
  // A child that inherits the cursor takes the parent's kind.
  Apply(kPropertyCursor, Keyword(kKeywordPointer));
  const uint32_t pointer = CursorKind(style());
  EXPECT_NE(pointer, 0u);
  ComputedStyle* child_style = CreateInitialStyle();
  StyleResolutionState child(nullptr, ElementStyleContext(), state_.style(), nullptr);
  child.SetHasParentNode(true);
  child.SetStyle(child_style);
  ApplyProperty(kPropertyCursor, child, pool().inherit_value());
  EXPECT_EQ(CursorKind(*child.style()), pointer);
}

class AppRegionAppliersTest : public KeywordAppliersTest {
 protected:
  AppRegionAppliersTest() : KeywordAppliersTest(true) {}
};

TEST_F(AppRegionAppliersTest, AppRegionsAreDragOrNoDragAndTellTheDocument) {
  EXPECT_EQ(AppRegionOf(style()), AppRegion::kNone);
  Apply(kPropertyWebkitAppRegion, Keyword(kKeywordNone));
  EXPECT_EQ(AppRegionOf(style()), AppRegion::kNone);
  EXPECT_FALSE(document_->has_app_regions());
  Apply(kPropertyWebkitAppRegion, Keyword(kKeywordNoDrag));
  EXPECT_EQ(AppRegionOf(style()), AppRegion::kNoDrag);
  EXPECT_TRUE(document_->has_app_regions());
  Apply(kPropertyWebkitAppRegion, Keyword(kKeywordDrag));
  EXPECT_EQ(AppRegionOf(style()), AppRegion::kDrag);
  Apply(kPropertyWebkitAppRegion, pool().initial_value());
  EXPECT_EQ(AppRegionOf(style()), AppRegion::kNone);
}

TEST_F(KeywordAppliersTest, BorderEdgeWidthsAreTruncatedSixtyFourthsCappedAtTheLargest) {
  struct Case {
    float width;
    uint32_t units;
  } cases[] = {
      {3, 3 * 64},
      {0.5f, 32},
      {1.01f, 64},
      {0, 0},
      {-2, 0},
      // Far above what the packed word holds: the largest width it holds.
      {1e9f, 0x3FFFFFF},
  };
  for (const Case& c : cases) {
    style_appliers::SetBorderEdgeWidth(*state_.style(), runtime_base::kTopSide, c.width);
    EXPECT_EQ(style().box().edges.edges[runtime_base::kTopSide].WidthUnits(), c.units) << c.width;
  }
  // Writing the width it has leaves the shared box group shared.
  ComputedStyle* copy = ComputedStyle::CreateCopy(style());
  const runtime_base::BoxData* box = &copy->box();
  style_appliers::SetBorderEdgeWidth(*copy, runtime_base::kTopSide, 1e9f);
  EXPECT_EQ(&copy->box(), box);
  ComputedStyle::Release(copy);
}

// A border image's widths given in px set the border's edge widths; widths given as numbers
// (multiples of the border width) leave them.
TEST_F(KeywordAppliersTest, BorderImageWidthsInPixelsSetTheEdgeWidths) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(
      StyleText("-webkit-border-image: url(a.png) 10 / 3px 2 4px 5px stretch"), nullptr);
  const StyleValue* value = set->GetPropertyValue(kPropertyWebkitBorderImage);
  ASSERT_NE(value, nullptr);
  Apply(kPropertyWebkitBorderImage, value);
  const runtime_base::EdgeSet& edges = style().box().edges;
  EXPECT_EQ(edges.edges[runtime_base::kTopSide].WidthUnits(), 3u * 64);
  EXPECT_EQ(edges.edges[runtime_base::kBottomSide].WidthUnits(), 4u * 64);
  EXPECT_EQ(edges.edges[runtime_base::kLeftSide].WidthUnits(), 5u * 64);
  // The number leaves the right edge at its initial medium width.
  EXPECT_EQ(edges.edges[runtime_base::kRightSide].WidthUnits(),
            parent()->box().edges.edges[runtime_base::kRightSide].WidthUnits());
  ASSERT_TRUE(style().ImageFrame());
  EXPECT_EQ(style().ImageFrame()->widths.sides[runtime_base::kRightSide].number, 2);
}

TEST(LayerBoxKindTest, EachBoxHasAKindOfItsOwnUnderEitherName) {
  struct Case {
    int32_t keyword;
    uint32_t kind;
  } cases[] = {
      {kKeywordBorderBox, 0},  {kKeywordBorder, 0},  {kKeywordPaddingBox, 1}, {kKeywordPadding, 1},
      {kKeywordContentBox, 2}, {kKeywordContent, 2}, {kKeywordText, 3},       {kKeywordAuto, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(style_appliers::KeywordKindB(c.keyword), c.kind) << c.keyword;
}

}  // namespace
}  // namespace engine
