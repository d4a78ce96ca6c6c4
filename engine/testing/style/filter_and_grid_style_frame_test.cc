// Filters and grid templates of shown pages as their styles keep them: the filter operations
// with their default amounts, the features they count and the colour a drop shadow takes, and
// the grid's auto-placement flow and named lines, and the limit on a track list's length.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/css/resolver/property_applier_groups.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::FilterOperation;
using runtime_base::GridData;

class FilterAndGridStyleFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage("<!doctype html><style>body{margin:0}</style>" + body);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  const runtime_base::ComputedStyle* StyleOf(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? element->CurrentComputedStyle() : nullptr;
  }
};

TEST_F(FilterAndGridStyleFrameTest, FilterAmountsDefaultsCountsAndShadowColours) {
  Show(
      "<div id=a style='filter: url(#f) blur(2px)'></div>"
      "<div id=b style='color: rgb(9, 8, 7); filter: drop-shadow(1px 2px) grayscale()"
      " hue-rotate() opacity() blur()'></div>");
  Document* document = frame_->document();
  // A reference counts the first filter feature, each function the one of its kind.
  EXPECT_GE(document->FeatureUseCount(1014), 1);
  EXPECT_GE(document->FeatureUseCount(1023), 1);
  EXPECT_GE(document->FeatureUseCount(1024), 1);
  const runtime_base::ComputedStyle* b = StyleOf("b");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->extra().filter.get(), nullptr);
  const std::vector<FilterOperation>& operations = b->extra().filter->operations;
  ASSERT_EQ(operations.size(), 5u);
  // The shadow without a colour took the text colour.
  EXPECT_EQ(operations[0].kind, FilterOperation::kDropShadow);
  EXPECT_FALSE(operations[0].shadow.color.IsCurrentColor());
  EXPECT_EQ(operations[0].shadow.color.Resolve(0), 0xFF090807u);
  // Amounts left out: 1 for the amount functions, 0 for the hue rotation and the blur.
  struct Case {
    FilterOperation::Kind kind;
    double amount;
  } cases[] = {{FilterOperation::kGrayscale, 1},
               {FilterOperation::kHueRotate, 0},
               {FilterOperation::kOpacity, 1},
               {FilterOperation::kBlur, 0}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(operations[i + 1].kind, cases[i].kind);
    EXPECT_EQ(operations[i + 1].amount, cases[i].amount);
  }
}

TEST_F(FilterAndGridStyleFrameTest, ReferenceFiltersKeepTheElementTheyName) {
  Show(
      "<div id=a style='filter: url(#f) brightness() contrast(50%)'></div>"
      "<div id=b style='filter: url(https://elsewhere.test/f.svg#g)'></div>"
      "<div id=c style='filter: url(https://elsewhere.test/f.svg)'></div>");
  struct Case {
    const char* id;
    const char* element_id;
    bool local;
  } cases[] = {{"a", "f", true}, {"b", "g", false}, {"c", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const runtime_base::ComputedStyle* style = StyleOf(c.id);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->extra().filter.get(), nullptr);
    const FilterOperation& reference = style->extra().filter->operations[0];
    EXPECT_EQ(reference.kind, FilterOperation::kReference);
    EXPECT_EQ(reference.reference.element_id, c.element_id);
    EXPECT_EQ(reference.reference.local, c.local);
  }
  // Brightness without an amount leaves the image as it is (1), as every factor does; a
  // percentage is a hundredth.
  const std::vector<FilterOperation>& a = StyleOf("a")->extra().filter->operations;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].kind, FilterOperation::kBrightness);
  EXPECT_EQ(a[1].amount, 1);
  EXPECT_EQ(a[2].amount, 0.5);
}

TEST_F(FilterAndGridStyleFrameTest, GridFlowAndNamedLines) {
  Show(
      "<div id=r style='display:grid; grid-auto-flow: row'></div>"
      "<div id=d style='display:grid; grid-auto-flow: dense'></div>"
      "<div id=cd style='display:grid; grid-auto-flow: dense column'></div>"
      "<div id=c style='display:grid; grid-auto-flow: column'></div>"
      "<div id=n style='display:grid; grid-template-columns: [a] 1px [a b] 2px'></div>");
  struct Case {
    const char* id;
    uint8_t flow;
  } cases[] = {
      {"r", GridData::kFlowRow | GridData::kFlowSparse},     // 5
      {"d", GridData::kFlowRow | GridData::kFlowDense},      // 6
      {"cd", GridData::kFlowColumn | GridData::kFlowDense},  // 10
      {"c", GridData::kFlowColumn | GridData::kFlowSparse},  // 9
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    const runtime_base::ComputedStyle* style = StyleOf(test.id);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->extra().grid->flow, test.flow);
  }
  const runtime_base::ComputedStyle* named = StyleOf("n");
  ASSERT_NE(named, nullptr);
  const runtime_base::OrderedNamedLinesMap expected = {{0, {"a"}}, {1, {"a", "b"}}};
  EXPECT_EQ(named->extra().grid->columns.line_names, expected);
}

// The lines of each name in both directions: the track lists' names with the implicit start and
// end lines of the areas, whichever of the properties comes first, and none left of an area once
// the areas go.
TEST_F(FilterAndGridStyleFrameTest, GridAreasAddImplicitNamedLines) {
  const std::string columns = "grid-template-columns: [a y-start] 1px [a b] 2px 3px;";
  const std::string areas = "grid-template-areas: 'x x y' 'z z y';";
  Show(
      "<style>.areas { grid-template-areas: 'x x y' } #none { grid-template-areas: none }"
      "</style><div id=ca style=\"display:grid; " +
      columns + areas + "\"></div><div id=ac style=\"display:grid; " + areas + columns +
      "\"></div><div id=none class=areas style=\"display:grid; " + columns + "\"></div>");
  const runtime_base::NamedLinesMap expected_columns = {
      {"a", {0, 1}},       {"b", {1}},     {"x-start", {0}}, {"x-end", {2}},
      {"y-start", {0, 2}}, {"y-end", {3}}, {"z-start", {0}}, {"z-end", {2}}};
  const runtime_base::NamedLinesMap expected_rows = {{"x-start", {0}}, {"x-end", {1}},
                                                     {"y-start", {0}}, {"y-end", {2}},
                                                     {"z-start", {1}}, {"z-end", {2}}};
  for (const char* id : {"ca", "ac"}) {
    SCOPED_TRACE(id);
    const runtime_base::ComputedStyle* style = StyleOf(id);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->extra().grid->column_named_lines, expected_columns);
    EXPECT_EQ(style->extra().grid->row_named_lines, expected_rows);
  }
  const runtime_base::ComputedStyle* none = StyleOf("none");
  ASSERT_NE(none, nullptr);
  const runtime_base::NamedLinesMap explicit_only = {{"a", {0, 1}}, {"b", {1}}, {"y-start", {0}}};
  EXPECT_EQ(none->extra().grid->column_named_lines, explicit_only);
  EXPECT_TRUE(none->extra().grid->row_named_lines.empty());
}

// Inherited areas come with the lines they name, beside the element's own track names.
TEST_F(FilterAndGridStyleFrameTest, InheritedGridAreasNameTheirLines) {
  Show(
      "<div id=p style=\"display:grid; grid-template-areas: 'x y'\">"
      "<div id=k style='display:grid; grid-template-areas: inherit;"
      " grid-template-columns: [a] 1px 2px'></div></div>");
  const runtime_base::ComputedStyle* k = StyleOf("k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->extra().grid->areas.size(), 2u);
  EXPECT_EQ(k->extra().grid->area_columns, 2);
  EXPECT_EQ(k->extra().grid->column_named_lines,
            (runtime_base::NamedLinesMap{
                {"a", {0}}, {"x-start", {0}}, {"x-end", {1}}, {"y-start", {1}}, {"y-end", {2}}}));
}

// A track list keeps at most so many tracks (lowered here from the millions it allows): the
// tracks past it, the names of the lines after them and a repetition past them are left out.
TEST_F(FilterAndGridStyleFrameTest, GridTrackListsKeepAtMostTheTrackLimit) {
  size_t& limit = style_appliers::GridTrackSizeLimit();
  const size_t saved = limit;
  limit = 3;
  Show(
      "<div id=t style='display:grid; grid-template-columns: [a] 1px [b] 2px [c] 3px [d] 4px [e]"
      " 5px [f]; grid-template-rows: 1px 2px 3px repeat(auto-fill, 9px) [r];"
      " grid-auto-rows: 1px 2px 3px 4px 5px'></div>"
      "<div id=r style='display:grid; grid-template-columns: 1px [p] repeat(auto-fit, 1px 2px"
      " [q] 3px 4px [u]) [s] 5px'></div>");
  limit = saved;
  using runtime_base::GridTrackList;
  using runtime_base::TrackSizing;
  auto fixed = [](float px) {
    return TrackSizing::FromBreadth(
        runtime_base::TrackBreadth::Of(runtime_base::Length::Fixed(px)));
  };
  const runtime_base::ComputedStyle* t = StyleOf("t");
  ASSERT_NE(t, nullptr);
  const GridData& grid = *t->extra().grid;
  EXPECT_EQ(grid.columns.tracks, (std::vector<TrackSizing>{fixed(1), fixed(2), fixed(3)}));
  const runtime_base::OrderedNamedLinesMap names = {{0, {"a"}}, {1, {"b"}}, {2, {"c"}}, {3, {"d"}}};
  EXPECT_EQ(grid.columns.line_names, names);
  EXPECT_EQ(grid.column_named_lines,
            (runtime_base::NamedLinesMap{{"a", {0}}, {"b", {1}}, {"c", {2}}, {"d", {3}}}));
  EXPECT_EQ(grid.rows.tracks.size(), 3u);
  EXPECT_EQ(grid.rows.repeat, GridTrackList::kNoRepeat);
  EXPECT_TRUE(grid.rows.repeat_tracks.empty());
  EXPECT_TRUE(grid.rows.line_names.empty());
  EXPECT_TRUE(grid.rows.names_after_repeat.empty());
  EXPECT_EQ(grid.auto_rows, (std::vector<TrackSizing>{fixed(1), fixed(2), fixed(3)}));
  // The repetition's own tracks are held to the same limit.
  const runtime_base::ComputedStyle* r = StyleOf("r");
  ASSERT_NE(r, nullptr);
  const GridTrackList& repeated = r->extra().grid->columns;
  EXPECT_EQ(repeated.repeat, GridTrackList::kAutoFit);
  EXPECT_EQ(repeated.insertion_point, 1);
  EXPECT_EQ(repeated.repeat_tracks, (std::vector<TrackSizing>{fixed(1), fixed(2), fixed(3)}));
  EXPECT_EQ(repeated.repeat_line_names, (runtime_base::OrderedNamedLinesMap{{2, {"q"}}}));
  EXPECT_EQ(repeated.tracks, (std::vector<TrackSizing>{fixed(1), fixed(5)}));
  EXPECT_EQ(repeated.names_after_repeat, std::vector<std::string>{"s"});
}

}  // namespace
}  // namespace engine
