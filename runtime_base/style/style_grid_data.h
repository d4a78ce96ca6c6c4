// GridData: the grid container and grid item values of a computed style: the explicit track
// lists of rows and columns with their named lines and automatic repetition, the sizes of
// implicit tracks, the auto-placement flow, the named areas and the four line placements.
//
//   TrackSizing fixed = TrackSizing::FromBreadth(TrackBreadth::Of(Length::Fixed(100)));
//   TrackSizing flexible = TrackSizing::FromBreadth(TrackBreadth::Flex(1));
//   data->columns.tracks = {fixed, flexible};
//   data->columns.line_names[1] = {"middle"};    // the line between the two tracks
//
// Lengths are stored zoomed, like every other length of a style. Line indices count from 0, the
// line before the first track. Shared between styles like the other groups.

#ifndef RUNTIME_BASE_STYLE_STYLE_GRID_DATA_H_
#define RUNTIME_BASE_STYLE_STYLE_GRID_DATA_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {

// One side of a track size: a length or a flexible factor (fr).
struct TrackBreadth {
  Length length = Length::Auto();
  double flex = 0;
  bool is_flex = false;

  static TrackBreadth Of(const Length& length) { return {length, 0, false}; }
  static TrackBreadth Flex(double factor) { return {Length::Auto(), factor, true}; }
  bool operator==(const TrackBreadth& other) const = default;
};

// A track's size: one breadth, a minimum and a maximum breadth, or a fit-content limit. The
// flags say which sides are auto or an intrinsic keyword; UpdateFlags() recomputes them after
// every construction, and a copy carries them as they are.
struct TrackSizing {
  enum Kind : int32_t { kBreadth = 0, kMinMax = 1, kFitContent = 2 };
  enum Flag : uint8_t {
    kMinAuto = 1 << 0,
    kMaxAuto = 1 << 1,
    kMinMaxContent = 1 << 2,
    kMinMinContent = 1 << 3,
    kMaxMaxContent = 1 << 4,
    kMaxMinContent = 1 << 5,
    kMinKeywordSized = 1 << 6,
    kMaxKeywordSized = 1 << 7,
  };
  Kind kind = kBreadth;
  TrackBreadth min;  // the breadth itself for kBreadth
  TrackBreadth max;
  Length fit_content = Length::Fixed(0);
  uint8_t flags = kMinAuto | kMaxAuto | kMinKeywordSized | kMaxKeywordSized;

  // A single breadth (kBreadth: min and max are the breadth), or a fit-content limit
  // (kFitContent: min and max are auto, the breadth's length the limit).
  static TrackSizing FromBreadth(const TrackBreadth& breadth, Kind kind = kBreadth) {
    TrackSizing size;
    size.kind = kind;
    if (kind == kFitContent) {
      size.fit_content = breadth.length;
    } else {
      size.min = breadth;
      size.max = breadth;
    }
    size.UpdateFlags();
    return size;
  }
  static TrackSizing FromMinMax(const TrackBreadth& min, const TrackBreadth& max) {
    TrackSizing size;
    size.kind = kMinMax;
    size.min = min;
    size.max = max;
    size.UpdateFlags();
    return size;
  }
  static TrackSizing FitContent(const Length& limit) {
    return FromBreadth(TrackBreadth::Of(limit), kFitContent);
  }

  void UpdateFlags() {
    auto length_is = [](const TrackBreadth& breadth, LengthType type) {
      return !breadth.is_flex && breadth.length.type() == type;
    };
    uint8_t result = 0;
    if (length_is(min, LengthType::kAuto)) result |= kMinAuto;
    if (length_is(max, LengthType::kAuto)) result |= kMaxAuto;
    if (length_is(min, LengthType::kMaxContent)) result |= kMinMaxContent;
    if (length_is(min, LengthType::kMinContent)) result |= kMinMinContent;
    if (length_is(max, LengthType::kMaxContent)) result |= kMaxMaxContent;
    if (length_is(max, LengthType::kMinContent)) result |= kMaxMinContent;
    if ((result & (kMinAuto | kMinMaxContent | kMinMinContent)) != 0 || kind == kFitContent) {
      result |= kMinKeywordSized;
    }
    if ((result & (kMaxAuto | kMaxMaxContent | kMaxMinContent)) != 0 || kind == kFitContent) {
      result |= kMaxKeywordSized;
    }
    flags = result;
  }
  bool operator==(const TrackSizing& other) const = default;
};

// Names of grid lines by line index.
using OrderedNamedLinesMap = std::map<int64_t, std::vector<std::string>>;

// Line indices by line name, each list ascending: the explicit names of a track list with the
// implicit "<area>-start" and "<area>-end" names of the named areas.
using NamedLinesMap = std::map<std::string, std::vector<int64_t>>;

// The most entries a vector of track sizes holds; tracks past it are not kept.
inline constexpr size_t kMaxGridTrackSizes = 24403176;

// The explicit tracks of one axis. An automatic repetition, when there is one, stands between
// tracks[insertion_point - 1] and tracks[insertion_point]; its own lines are numbered from 0.
struct GridTrackList {
  enum Repeat : int32_t { kNoRepeat = 0, kAutoFill = 1, kAutoFit = 2 };
  std::vector<TrackSizing> tracks;
  OrderedNamedLinesMap line_names;
  Repeat repeat = kNoRepeat;
  std::vector<TrackSizing> repeat_tracks;
  OrderedNamedLinesMap repeat_line_names;
  int64_t insertion_point = 0;
  // Names given right after the repetition, on the line that ends it.
  std::vector<std::string> names_after_repeat;

  bool empty() const { return tracks.empty() && repeat_tracks.empty(); }
  bool operator==(const GridTrackList& other) const = default;
};

// Where an item starts or ends: automatically, at a line number, spanning a number of tracks, or
// at a named line or area.
struct GridLinePlacement {
  enum Kind : int32_t { kAuto = 0, kLine = 1, kSpan = 2, kName = 3 };
  Kind kind = kAuto;
  int32_t integer = 0;
  std::string name;  // may accompany kLine and kSpan
  bool operator==(const GridLinePlacement& other) const = default;
};

// One named area: the lines it covers, [start, end) on each axis (columns are direction 0, rows
// direction 1).
struct GridArea {
  std::string name;
  int32_t column_start = 0;
  int32_t column_end = 0;
  int32_t row_start = 0;
  int32_t row_end = 0;
  bool operator==(const GridArea& other) const = default;
};

// The named areas by name: one entry per name, kept in name order so that equal tables compare
// equal.
using NamedAreaMap = std::vector<GridArea>;

class GridData : public StyleDataGroup<GridData> {
 public:
  // The auto-placement flow: bit 0 sparse, bit 1 dense, bit 2 by rows, bit 3 by columns.
  static constexpr uint8_t kFlowSparse = 1;
  static constexpr uint8_t kFlowDense = 2;
  static constexpr uint8_t kFlowRow = 4;
  static constexpr uint8_t kFlowColumn = 8;

  GridTrackList rows;
  GridTrackList columns;
  std::vector<TrackSizing> auto_rows = {TrackSizing()};
  std::vector<TrackSizing> auto_columns = {TrackSizing()};
  uint8_t flow = kFlowRow | kFlowSparse;
  NamedAreaMap areas;
  int64_t area_rows = 0;
  int64_t area_columns = 0;
  // The lines of each name among the columns (direction 0) and the rows (direction 1), built
  // from the track lists' names and the areas.
  NamedLinesMap column_named_lines;
  NamedLinesMap row_named_lines;
  GridLinePlacement row_start;
  GridLinePlacement row_end;
  GridLinePlacement column_start;
  GridLinePlacement column_end;
  // The gap between rows of grid tracks and between flex lines of a row container, in pixels
  // (the gap between columns is the column gap of the multi-column values); 0 for normal.
  float row_gap = 0;
  // A percentage row gap, of the container's content height where that is definite (0 where it
  // is not); negative for none.
  float row_gap_percent = -1;

  bool operator==(const GridData& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_GRID_DATA_H_
