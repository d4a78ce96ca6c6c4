#include "engine/layout/grid_layout_box.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/css/computed/style_flags.h"
#include "engine/layout/flex_grid_alignment.h"
#include "engine/layout/flex_layout_box.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_grid_data.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::GridData;
using runtime_base::GridLinePlacement;
using runtime_base::GridTrackList;
using runtime_base::Length;
using runtime_base::LengthType;
using runtime_base::NamedLinesMap;
using runtime_base::SubpixelPair;
using runtime_base::TrackBreadth;
using runtime_base::TrackSizing;

constexpr int kColumns = 0;
constexpr int kRows = 1;
constexpr int64_t kMaxSpan = kGridMaxEndLine - kGridMinStartLine;

SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

bool IsItem(const LayoutNode& node) { return node.IsBox() && !node.IsOutOfFlowPositioned(); }

// A breadth that resolves without looking at the items: a length, or a percentage of a definite
// size.
bool FixedBreadth(const TrackBreadth& breadth, SubpixelLength available, SubpixelLength* out) {
  if (breadth.is_flex) return false;
  const Length& length = breadth.length;
  if (length.IsFixed()) {
    *out = Max0(SubpixelLength::FromFloat(length.Value()));
    return true;
  }
  if ((length.IsPercent() || length.IsCalculated()) && !available.IsIndefinite()) {
    *out = Max0(runtime_base::ResolveLength(length, available));
    return true;
  }
  return false;
}

// The min and max sizing functions of a track size.
const TrackBreadth& MinBreadth(const TrackSizing& size) { return size.min; }
TrackBreadth MaxBreadth(const TrackSizing& size) {
  if (size.kind == TrackSizing::kMinMax) return size.max;
  if (size.kind == TrackSizing::kFitContent)
    return TrackBreadth::Of(Length(LengthType::kMaxContent));
  return size.min;
}

// The size an automatic repetition counts for a track: its max sizing function when fixed,
// else its min one; 0 when neither is.
SubpixelLength RepeatTrackSize(const TrackSizing& size, SubpixelLength available) {
  SubpixelLength value;
  if (FixedBreadth(MaxBreadth(size), available, &value)) {
    SubpixelLength min;
    if (FixedBreadth(MinBreadth(size), available, &min)) value = std::max(value, min);
    return value;
  }
  if (FixedBreadth(MinBreadth(size), available, &value)) return value;
  return SubpixelLength();
}

// One axis of the grid: every track, implicit ones too, and what the sizing made of them.
struct AxisTracks {
  std::vector<TrackSizing> sizes;
  std::vector<SubpixelLength> base;
  std::vector<SubpixelLength> limit;
  std::vector<bool> collapsed;
  std::vector<SubpixelLength> position;  // each track's start, from the content edge
  int64_t explicit_start = 0;            // the index of the first explicit track
  int64_t explicit_count = 0;
  int64_t repeat_start = 0;  // among the explicit tracks
  int64_t repeat_count = 0;
  int64_t repeat_insertion_line = 0;  // where the repetition stands among the listed tracks
  bool auto_fit = false;
  SubpixelLength gap;
};

// The explicit tracks of `list` with its automatic repetition filled into `available` (or
// repeated once when it is indefinite), at most kMaxExplicitGridTracks of them.
void ExpandExplicitTracks(const GridTrackList& list, SubpixelLength available, SubpixelLength gap,
                          AxisTracks* axis) {
  std::vector<TrackSizing>& out = axis->sizes;
  out.clear();
  const int64_t listed = static_cast<int64_t>(list.tracks.size());
  const int64_t insertion = std::clamp<int64_t>(list.insertion_point, 0, listed);
  int64_t repetitions = 0;
  const int64_t per_repetition = static_cast<int64_t>(list.repeat_tracks.size());
  if (list.repeat != GridTrackList::kNoRepeat && per_repetition > 0) {
    repetitions = 1;
    if (!available.IsIndefinite()) {
      // The room the other tracks leave, and what one repetition takes of it.
      double other = 0;
      for (const TrackSizing& size : list.tracks) {
        other += RepeatTrackSize(size, available).ToFloat() + gap.ToFloat();
      }
      double one = 0;
      for (const TrackSizing& size : list.repeat_tracks) {
        one += RepeatTrackSize(size, available).ToFloat() + gap.ToFloat();
      }
      const double room = available.ToFloat() - other + gap.ToFloat();
      if (one > 0 && room > 0) {
        repetitions = std::max<int64_t>(1, static_cast<int64_t>(room / one));
      }
    }
    const int64_t most = std::max<int64_t>(1, (kMaxExplicitGridTracks - listed) / per_repetition);
    repetitions = std::min(repetitions, most);
  }
  for (int64_t i = 0; i < insertion && static_cast<int64_t>(out.size()) < kMaxExplicitGridTracks;
       ++i) {
    out.push_back(list.tracks[i]);
  }
  axis->repeat_start = static_cast<int64_t>(out.size());
  for (int64_t r = 0; r < repetitions; ++r) {
    for (const TrackSizing& size : list.repeat_tracks) {
      if (static_cast<int64_t>(out.size()) >= kMaxExplicitGridTracks) break;
      out.push_back(size);
    }
  }
  axis->repeat_count = static_cast<int64_t>(out.size()) - axis->repeat_start;
  axis->repeat_insertion_line = insertion;
  axis->auto_fit = list.repeat == GridTrackList::kAutoFit;
  for (int64_t i = insertion;
       i < listed && static_cast<int64_t>(out.size()) < kMaxExplicitGridTracks; ++i) {
    out.push_back(list.tracks[i]);
  }
}

// The names of one axis's lines: those of the track list and the named areas, and the track
// list itself for the names inside and right after its automatic repetition.
struct AxisNames {
  const NamedLinesMap& names;
  const GridTrackList& list;
};

AxisNames NamesOf(const GridData& grid, int which) {
  return which == kColumns ? AxisNames{grid.column_named_lines, grid.columns}
                           : AxisNames{grid.row_named_lines, grid.rows};
}

// The lines (indices from the explicit grid's first line, ascending) named `name`: the explicit
// names shifted past an automatic repetition, and the names of every repetition's lines.
std::vector<int64_t> LinesNamed(const AxisNames& names, const std::string& name,
                                const AxisTracks& axis) {
  std::vector<int64_t> lines;
  auto found = names.names.find(name);
  if (found != names.names.end()) {
    for (int64_t line : found->second) {
      if (axis.repeat_count > 0 && line > axis.repeat_insertion_line) line += axis.repeat_count;
      lines.push_back(line);
    }
  }
  const GridTrackList& list = names.list;
  const int64_t period = static_cast<int64_t>(list.repeat_tracks.size());
  if (axis.repeat_count == 0 || period == 0) return lines;
  const int64_t first = axis.repeat_insertion_line;
  const size_t before = lines.size();
  for (const auto& [index, line_names] : list.repeat_line_names) {
    if (index < 0 || index > period ||
        std::find(line_names.begin(), line_names.end(), name) == line_names.end()) {
      continue;
    }
    // Each repetition's lines carry the names; the repeated tracks may end mid-repetition at
    // the track bound.
    for (int64_t offset = 0; offset < axis.repeat_count && offset + index <= axis.repeat_count;
         offset += period) {
      lines.push_back(first + offset + index);
    }
  }
  const std::vector<std::string>& after = list.names_after_repeat;
  if (std::find(after.begin(), after.end(), name) != after.end()) {
    lines.push_back(first + axis.repeat_count);
  }
  if (lines.size() != before) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  }
  return lines;
}

// The `nth` line named `name` (counted from the end for a negative `nth`); lines past the
// explicit grid all carry every name.
int64_t NamedLine(const AxisNames& names, const std::string& name, int64_t nth,
                  const AxisTracks& axis) {
  const std::vector<int64_t> lines = LinesNamed(names, name, axis);
  const int64_t count = static_cast<int64_t>(lines.size());
  if (nth > 0) return nth <= count ? lines[nth - 1] : axis.explicit_count + (nth - count);
  const int64_t back = -nth;
  return back <= count ? lines[count - back] : -(back - count);
}

// One side of a placement as a line index, or false when it gives none (auto or a span).
bool PlacementLine(const GridLinePlacement& placement, bool start_side, const AxisNames& names,
                   const AxisTracks& axis, int64_t* line) {
  const int64_t explicit_count = axis.explicit_count;
  switch (placement.kind) {
    case GridLinePlacement::kAuto:
    case GridLinePlacement::kSpan:
      return false;
    case GridLinePlacement::kLine: {
      const int64_t n = std::clamp<int64_t>(placement.integer, -kMaxSpan, kMaxSpan);
      if (n == 0) return false;
      if (!placement.name.empty()) {
        *line = NamedLine(names, placement.name, n, axis);
      } else {
        *line = n > 0 ? n - 1 : explicit_count + 1 + n;
      }
      return true;
    }
    case GridLinePlacement::kName: {
      const std::string suffixed = placement.name + (start_side ? "-start" : "-end");
      std::vector<int64_t> lines = LinesNamed(names, suffixed, axis);
      if (lines.empty()) lines = LinesNamed(names, placement.name, axis);
      *line = lines.empty() ? explicit_count + 1 : lines.front();
      return true;
    }
  }
  return false;
}

// The span an auto-placed item takes: a span of named lines counts as a span of 1.
int64_t SpanOf(const GridLinePlacement& placement) {
  return placement.kind == GridLinePlacement::kSpan && placement.name.empty()
             ? std::clamp<int64_t>(placement.integer, 1, kMaxSpan)
             : 1;
}

// The line a span (`span`, of kind kSpan or auto) reaches from definite line `from`, forward
// (towards the end) or back. A span of lines named N counts that many lines of the name; when
// the grid has too few of them, the implicit lines past the explicit grid on that side count as
// named.
int64_t SpanLine(const GridLinePlacement& span, const AxisNames& names, const AxisTracks& axis,
                 int64_t from, bool forward) {
  const bool named = span.kind == GridLinePlacement::kSpan && !span.name.empty();
  if (!named) return forward ? from + SpanOf(span) : from - SpanOf(span);
  const int64_t n = std::clamp<int64_t>(span.integer, 1, kMaxSpan);
  const std::vector<int64_t> lines = LinesNamed(names, span.name, axis);
  int64_t found = 0;
  if (forward) {
    for (auto it = std::upper_bound(lines.begin(), lines.end(), from); it != lines.end(); ++it) {
      if (++found == n) return *it;
    }
    return std::max(from, axis.explicit_count) + (n - found);
  }
  auto it = std::lower_bound(lines.begin(), lines.end(), from);
  while (it != lines.begin()) {
    --it;
    if (++found == n) return *it;
  }
  return std::min<int64_t>(from, 0) - (n - found);
}

// The side of a static-position rectangle (0 start, 1 centre, 2 end) a self-alignment puts an
// out-of-flow box at; stretch, baseline and the start positions keep it at the start.
uint8_t StaticAlignmentSide(FlexSelfAlignment alignment) {
  switch (alignment) {
    case FlexSelfAlignment::kCenter:
      return 1;
    case FlexSelfAlignment::kEnd:
    case FlexSelfAlignment::kFlexEnd:
    case FlexSelfAlignment::kLastBaseline:
      return 2;
    case FlexSelfAlignment::kStretch:
    case FlexSelfAlignment::kFlexStart:
    case FlexSelfAlignment::kStart:
    case FlexSelfAlignment::kBaseline:
      break;
  }
  return 0;
}

// The lines (matrix indices, 0 to the track count) an out-of-flow child's placement gives it
// along `axis`, -1 for a side that is auto: so is a line the grid does not have, and a span
// against an auto side.
void OutOfFlowLines(const GridLinePlacement& start_placement,
                    const GridLinePlacement& end_placement, const AxisNames& names,
                    const AxisTracks& axis, int64_t* start, int64_t* end) {
  int64_t start_line = 0;
  int64_t end_line = 0;
  bool has_start = PlacementLine(start_placement, true, names, axis, &start_line);
  bool has_end = PlacementLine(end_placement, false, names, axis, &end_line);
  if (has_start && has_end) {
    if (end_line < start_line) std::swap(start_line, end_line);
    // The same line twice: the end side is dropped.
    if (end_line == start_line) has_end = false;
  } else if (has_start && end_placement.kind == GridLinePlacement::kSpan) {
    end_line = SpanLine(end_placement, names, axis, start_line, /*forward=*/true);
    has_end = true;
  } else if (has_end && start_placement.kind == GridLinePlacement::kSpan) {
    start_line = SpanLine(start_placement, names, axis, end_line, /*forward=*/false);
    has_start = true;
  }
  const int64_t count = static_cast<int64_t>(axis.base.size());
  auto to_matrix = [&](bool has, int64_t line) {
    if (!has) return int64_t{-1};
    const int64_t index = line + axis.explicit_start;
    return index >= 0 && index <= count ? index : int64_t{-1};
  };
  *start = to_matrix(has_start, start_line);
  *end = to_matrix(has_end, end_line);
}

// Where line `line` of `axis` stands from the content edge: the start of the track after it
// (`as_start`), else the end of the track before it.
SubpixelLength LinePosition(const AxisTracks& axis, int64_t line, bool as_start) {
  const int64_t count = static_cast<int64_t>(axis.base.size());
  if (count == 0) return SubpixelLength();
  auto track_end = [&](int64_t t) {
    return axis.position[static_cast<size_t>(t)] + axis.base[static_cast<size_t>(t)];
  };
  if (as_start)
    return line < count ? axis.position[static_cast<size_t>(line)] : track_end(count - 1);
  return line > 0 ? track_end(line - 1) : axis.position[0];
}

}  // namespace

struct GridLayoutBox::Item {
  BoxLayoutNode* box = nullptr;
  // Per axis (kColumns, kRows): whether the lines are definite, the start line, the span.
  bool definite[2] = {false, false};
  int64_t start[2] = {0, 0};
  int64_t span[2] = {1, 1};
  // The min-content and max-content contributions along each axis, with margins.
  SubpixelLength min_contribution[2];
  SubpixelLength max_contribution[2];
  FlexSelfAlignment justify = FlexSelfAlignment::kStretch;
  FlexSelfAlignment align = FlexSelfAlignment::kStretch;
  // For an item aligned by a baseline: its baseline below its margin box's top, and how far it
  // moves from its area's start (first baseline) or end (last) to share its row's baseline.
  SubpixelLength ascent;
  SubpixelLength baseline_shim;
};

struct GridLayoutBox::Axis : AxisTracks {};

GridLayoutBox::GridLayoutBox(Node* node)
    : BlockFlowBox(node), placement_(std::make_unique<GridPlacementState>(this)) {}

GridLayoutBox::~GridLayoutBox() = default;

void GridLayoutBox::AddChild(LayoutNode* child, LayoutNode* before) {
  placement_->SetNeedsItemsPlacement(true);
  const bool inline_level =
      child->IsInlineLevel() && !child->IsFloating() && !child->IsOutOfFlowPositioned();
  if (inline_level && ChildrenInline() && (before == nullptr || before->Parent() == this)) {
    BlockContainerBox* wrapper = MakeAnonymousWrapper(*this, kDisplayBlock);
    BlockFlowBox::AddChild(wrapper, before);
    wrapper->AddChild(child);
    return;
  }
  BlockFlowBox::AddChild(child, before);
}

LayoutNode* GridLayoutBox::RemoveChild(LayoutNode* child) {
  // The matrix points at the child: it is dropped before the child goes.
  placement_->SetNeedsItemsPlacement(true);
  LayoutNode* removed = BlockFlowBox::RemoveChild(child);
  FlexLayoutBox::WrapInlineContent(this);
  return removed;
}

int32_t GridLayoutBox::FirstLineBaselineOffset() const {
  if (HoldsInlineContent(*this)) return BlockFlowBox::FirstLineBaselineOffset();
  return first_baseline_;
}

int32_t GridLayoutBox::DefaultChildSelfAlignment(const LayoutNode& child) const {
  const bool replaced =
      child.IsBox() && static_cast<const BoxLayoutNode&>(child).ShouldSizeAsReplaced();
  return replaced ? 6 : 2;
}

int32_t GridLayoutBox::InlineLevelBaseline(LineDirection direction) const {
  if (HoldsInlineContent(*this)) return BlockFlowBox::InlineLevelBaseline(direction);
  return first_baseline_;
}

namespace {

// Sizes the tracks of `axis` for `items` (their spans along `which`) in `available` (indefinite:
// at their max-content sizes). `stretch_auto` grows the auto tracks into what is left.
template <typename ItemT>
void SizeTracks(AxisTracks* axis, std::vector<ItemT>* items, int which, SubpixelLength available,
                bool stretch_auto) {
  const size_t count = axis->sizes.size();
  const SubpixelLength infinite = SubpixelLength::Max();
  axis->base.assign(count, SubpixelLength());
  axis->limit.assign(count, infinite);
  std::vector<bool> flexible(count, false);
  for (size_t i = 0; i < count; ++i) {
    const TrackSizing& size = axis->sizes[i];
    SubpixelLength value;
    if (FixedBreadth(MinBreadth(size), available, &value)) axis->base[i] = value;
    const TrackBreadth max = MaxBreadth(size);
    flexible[i] = max.is_flex;
    if (FixedBreadth(max, available, &value)) axis->limit[i] = std::max(value, axis->base[i]);
  }
  auto is_intrinsic_min = [&](size_t i) {
    SubpixelLength unused;
    return !FixedBreadth(MinBreadth(axis->sizes[i]), available, &unused);
  };
  auto is_intrinsic_max = [&](size_t i) {
    SubpixelLength unused;
    return !flexible[i] && !FixedBreadth(MaxBreadth(axis->sizes[i]), available, &unused);
  };
  auto gaps_in = [&](int64_t span) {
    return TimesCount(axis->gap, std::max<int64_t>(0, span - 1));
  };

  // Items spanning one track, then wider items by their spans; items crossing a flexible track
  // only raise those tracks' minimums.
  std::vector<size_t> order(items->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return (*items)[a].span[which] < (*items)[b].span[which];
  });
  for (size_t index : order) {
    const ItemT& item = (*items)[index];
    const size_t start = static_cast<size_t>(item.start[which]);
    const size_t end = std::min(count, start + static_cast<size_t>(item.span[which]));
    if (start >= end) continue;
    const SubpixelLength min_c = item.min_contribution[which];
    const SubpixelLength max_c = item.max_contribution[which];
    bool crosses_flexible = false;
    for (size_t t = start; t < end; ++t) crosses_flexible |= flexible[t];
    if (end - start == 1) {
      const size_t t = start;
      const TrackBreadth& min = MinBreadth(axis->sizes[t]);
      if (is_intrinsic_min(t)) {
        const bool max_content = min.length.type() == LengthType::kMaxContent;
        axis->base[t] = std::max(axis->base[t], max_content ? max_c : min_c);
      }
      if (is_intrinsic_max(t)) {
        const TrackSizing& size = axis->sizes[t];
        const TrackBreadth max = MaxBreadth(size);
        SubpixelLength want = max.length.type() == LengthType::kMinContent ? min_c : max_c;
        if (size.kind == TrackSizing::kFitContent) {
          SubpixelLength cap;
          if (FixedBreadth(TrackBreadth::Of(size.fit_content), available, &cap)) {
            want = std::min(want, std::max(cap, min_c));
          }
        }
        axis->limit[t] = axis->limit[t] == infinite ? want : std::max(axis->limit[t], want);
      }
      continue;
    }
    // Wider items: what their contributions need beyond the spanned tracks goes equally to
    // the spanned intrinsic ones.
    std::vector<size_t> targets;
    for (size_t t = start; t < end; ++t) {
      if (crosses_flexible ? flexible[t] && is_intrinsic_min(t) : is_intrinsic_min(t)) {
        targets.push_back(t);
      }
    }
    SubpixelLength spanned = gaps_in(static_cast<int64_t>(end - start));
    for (size_t t = start; t < end; ++t) spanned = spanned + axis->base[t];
    if (!targets.empty() && min_c > spanned) {
      const SubpixelLength share =
          SubpixelLength::FromRaw((min_c - spanned).Raw() / static_cast<int32_t>(targets.size()));
      for (size_t t : targets) axis->base[t] = axis->base[t] + share;
    }
    if (crosses_flexible) continue;
    std::vector<size_t> limit_targets;
    SubpixelLength limits = gaps_in(static_cast<int64_t>(end - start));
    for (size_t t = start; t < end; ++t) {
      limits = limits + (axis->limit[t] == infinite ? axis->base[t] : axis->limit[t]);
      if (is_intrinsic_max(t)) limit_targets.push_back(t);
    }
    if (!limit_targets.empty() && max_c > limits) {
      const SubpixelLength share = SubpixelLength::FromRaw(
          (max_c - limits).Raw() / static_cast<int32_t>(limit_targets.size()));
      for (size_t t : limit_targets) {
        const SubpixelLength from = axis->limit[t] == infinite ? axis->base[t] : axis->limit[t];
        axis->limit[t] = from + share;
      }
    }
  }
  for (size_t t = 0; t < count; ++t) {
    if (axis->collapsed[t]) {
      axis->base[t] = axis->limit[t] = SubpixelLength();
      flexible[t] = false;
      continue;
    }
    if (flexible[t]) continue;
    if (axis->limit[t] == infinite || axis->limit[t] < axis->base[t])
      axis->limit[t] = axis->base[t];
  }

  SubpixelLength gaps;
  {
    int64_t shown = 0;
    for (size_t t = 0; t < count; ++t) shown += axis->collapsed[t] ? 0 : 1;
    gaps = gaps_in(shown);
  }
  // Growing the tracks: into the free space up to their limits, or (indefinite) to them.
  if (available.IsIndefinite()) {
    for (size_t t = 0; t < count; ++t) {
      if (!flexible[t]) axis->base[t] = axis->limit[t];
    }
  } else {
    SubpixelLength used = gaps;
    for (size_t t = 0; t < count; ++t) used = used + axis->base[t];
    SubpixelLength free = available - used;
    // Equal shares, each track taking no more than its limit, until the space or the tracks
    // with room run out.
    for (int round = 0; round < 64 && free > SubpixelLength(); ++round) {
      int32_t growable = 0;
      for (size_t t = 0; t < count; ++t) {
        if (!flexible[t] && axis->base[t] < axis->limit[t]) ++growable;
      }
      if (growable == 0) break;
      const SubpixelLength share =
          std::max(SubpixelLength::FromRaw(1), SubpixelLength::FromRaw(free.Raw() / growable));
      for (size_t t = 0; t < count && free > SubpixelLength(); ++t) {
        if (flexible[t] || axis->base[t] >= axis->limit[t]) continue;
        const SubpixelLength grow = std::min({share, axis->limit[t] - axis->base[t], free});
        axis->base[t] = axis->base[t] + grow;
        free = free - grow;
      }
    }
  }

  // Flexible tracks share what is left by their factors; a track whose minimum is more than its
  // share keeps its minimum and leaves the sharing.
  bool any_flexible = false;
  for (size_t t = 0; t < count; ++t) any_flexible |= flexible[t];
  if (any_flexible) {
    double fraction = 0;
    if (!available.IsIndefinite()) {
      std::vector<bool> inflexible(count, false);
      for (int round = 0; round < 64; ++round) {
        double leftover = available.ToFloat() - gaps.ToFloat();
        double factors = 0;
        for (size_t t = 0; t < count; ++t) {
          if (flexible[t] && !inflexible[t]) {
            factors += axis->sizes[t].kind == TrackSizing::kMinMax ? axis->sizes[t].max.flex
                                                                   : axis->sizes[t].min.flex;
          } else {
            leftover -= axis->base[t].ToFloat();
          }
        }
        fraction = std::max(0.0, leftover) / std::max(1.0, factors);
        bool changed = false;
        for (size_t t = 0; t < count; ++t) {
          if (!flexible[t] || inflexible[t]) continue;
          const double factor = MaxBreadth(axis->sizes[t]).flex;
          if (axis->base[t].ToFloat() > fraction * factor) {
            inflexible[t] = true;
            changed = true;
          }
        }
        if (!changed) break;
      }
    } else {
      // At max-content: the largest size per unit of factor the tracks and their items ask for.
      for (size_t t = 0; t < count; ++t) {
        if (!flexible[t]) continue;
        const double factor = MaxBreadth(axis->sizes[t]).flex;
        fraction = std::max(fraction, axis->base[t].ToFloat() / std::max(1.0, factor));
      }
      for (const ItemT& item : *items) {
        const size_t start = static_cast<size_t>(item.start[which]);
        const size_t end = std::min(count, start + static_cast<size_t>(item.span[which]));
        double factors = 0;
        double fixed = 0;
        for (size_t t = start; t < end; ++t) {
          if (flexible[t]) {
            factors += MaxBreadth(axis->sizes[t]).flex;
          } else {
            fixed += axis->base[t].ToFloat();
          }
        }
        if (factors <= 0) continue;
        const double need = item.max_contribution[which].ToFloat() - fixed -
                            gaps_in(static_cast<int64_t>(end - start)).ToFloat();
        fraction = std::max(fraction, need / std::max(1.0, factors));
      }
    }
    for (size_t t = 0; t < count; ++t) {
      if (!flexible[t]) continue;
      const double factor = MaxBreadth(axis->sizes[t]).flex;
      axis->base[t] = std::max(axis->base[t], SubpixelLength::FromDouble(fraction * factor));
    }
  } else if (stretch_auto && !available.IsIndefinite()) {
    // Auto tracks stretch into the free space that is left.
    SubpixelLength used = gaps;
    int32_t stretchable = 0;
    for (size_t t = 0; t < count; ++t) {
      used = used + axis->base[t];
      const TrackBreadth max = MaxBreadth(axis->sizes[t]);
      if (!axis->collapsed[t] && !max.is_flex && max.length.IsAuto()) ++stretchable;
    }
    const SubpixelLength free = available - used;
    if (free > SubpixelLength() && stretchable > 0) {
      const SubpixelLength share = SubpixelLength::FromRaw(free.Raw() / stretchable);
      for (size_t t = 0; t < count; ++t) {
        const TrackBreadth max = MaxBreadth(axis->sizes[t]);
        if (!axis->collapsed[t] && !max.is_flex && max.length.IsAuto()) {
          axis->base[t] = axis->base[t] + share;
        }
      }
    }
  }
}

// The track sizes of `axis` with `list`'s implicit tracks around the explicit ones.
void FillImplicitTracks(const std::vector<TrackSizing>& auto_sizes, int64_t before, int64_t total,
                        AxisTracks* axis) {
  std::vector<TrackSizing> explicit_sizes = std::move(axis->sizes);
  axis->sizes.clear();
  axis->sizes.reserve(static_cast<size_t>(total));
  const int64_t pattern = std::max<int64_t>(1, static_cast<int64_t>(auto_sizes.size()));
  auto implicit = [&](int64_t k) -> TrackSizing {
    if (auto_sizes.empty()) return TrackSizing();
    const int64_t index = ((k % pattern) + pattern) % pattern;
    return auto_sizes[static_cast<size_t>(index)];
  };
  for (int64_t i = 0; i < total; ++i) {
    const int64_t explicit_index = i - before;
    if (explicit_index >= 0 && explicit_index < static_cast<int64_t>(explicit_sizes.size())) {
      axis->sizes.push_back(explicit_sizes[static_cast<size_t>(explicit_index)]);
    } else if (explicit_index < 0) {
      // Before the explicit grid the pattern runs backwards from its last size.
      axis->sizes.push_back(implicit(explicit_index));
    } else {
      axis->sizes.push_back(implicit(explicit_index - static_cast<int64_t>(explicit_sizes.size())));
    }
  }
  axis->explicit_start = before;
}

}  // namespace

SubpixelPair GridLayoutBox::ContentIntrinsicWidths() {
  if (HoldsInlineContent(*this)) return BlockFlowBox::ContentIntrinsicWidths();
  // The columns' sizes with the items' contributions: min-content from the base sizes, max-content
  // from the tracks grown to their limits. The placement is not kept.
  const GridData& grid = *style()->extra().grid;
  AxisTracks columns;
  // The intrinsic widths are worked out with no width to take a percentage gap of.
  columns.gap = FlexGapOf(*this, /*along_rows=*/true, SubpixelLength::Indefinite());
  ExpandExplicitTracks(grid.columns, SubpixelLength::Indefinite(), columns.gap, &columns);
  columns.explicit_count =
      std::max<int64_t>(static_cast<int64_t>(columns.sizes.size()),
                        std::min<int64_t>(grid.area_columns, kMaxExplicitGridTracks));
  struct Contribution {
    int64_t start[2] = {0, 0};
    int64_t span[2] = {1, 1};
    SubpixelLength min_contribution[2];
    SubpixelLength max_contribution[2];
  };
  std::vector<Contribution> items;
  int64_t lowest = 0;
  int64_t highest = columns.explicit_count;
  int64_t cursor = 0;
  const bool by_columns = (grid.flow & GridData::kFlowColumn) != 0;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (!IsItem(*node)) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    if (box->style() == nullptr) continue;
    const GridData& own = *box->style()->extra().grid;
    Contribution item;
    int64_t start = 0;
    int64_t end = 0;
    const AxisNames names = NamesOf(grid, kColumns);
    const bool has_start = PlacementLine(own.column_start, true, names, columns, &start);
    const bool has_end = PlacementLine(own.column_end, false, names, columns, &end);
    if (has_start && has_end) {
      item.start[kColumns] = std::min(start, end);
      item.span[kColumns] = std::max<int64_t>(1, std::abs(end - start));
    } else if (has_start) {
      item.start[kColumns] = start;
      item.span[kColumns] = std::max<int64_t>(
          1, SpanLine(own.column_end, names, columns, start, /*forward=*/true) - start);
    } else if (has_end) {
      item.start[kColumns] = SpanLine(own.column_start, names, columns, end, /*forward=*/false);
      item.span[kColumns] = std::max<int64_t>(1, end - item.start[kColumns]);
    } else {
      // Auto-placed: side by side along a row flow, stacked along a column flow.
      item.span[kColumns] = own.column_start.kind == GridLinePlacement::kSpan
                                ? SpanOf(own.column_start)
                                : SpanOf(own.column_end);
      const int64_t columns_available = std::max<int64_t>(1, columns.explicit_count);
      if (by_columns) {
        item.start[kColumns] = 0;
      } else {
        if (cursor + item.span[kColumns] > columns_available) cursor = 0;
        item.start[kColumns] = cursor;
        cursor += item.span[kColumns];
      }
    }
    item.start[kColumns] =
        std::clamp<int64_t>(item.start[kColumns], kGridMinStartLine, kGridMaxStartLine);
    const SubpixelLength margins = InlineMarginsOf(*box, *this, SubpixelLength());
    const SubpixelPair widths = PreferredWidthsOf(*box);
    item.min_contribution[kColumns] = widths.first + margins;
    item.max_contribution[kColumns] = widths.second + margins;
    lowest = std::min(lowest, item.start[kColumns]);
    highest = std::max(highest, item.start[kColumns] + item.span[kColumns]);
    items.push_back(item);
  }
  for (Contribution& item : items) item.start[kColumns] -= lowest;
  FillImplicitTracks(grid.auto_columns, -lowest, highest - lowest, &columns);
  columns.collapsed.assign(columns.sizes.size(), false);
  AxisTracks min_columns = columns;
  SizeTracks(&columns, &items, kColumns, SubpixelLength::Indefinite(), false);
  SubpixelLength max_sum =
      TimesCount(columns.gap, std::max<int64_t>(0, static_cast<int64_t>(columns.sizes.size()) - 1));
  SubpixelLength min_sum = max_sum;
  for (size_t t = 0; t < columns.sizes.size(); ++t) max_sum = max_sum + columns.base[t];
  // The min-content sizes: the contributions at their minimum.
  for (Contribution& item : items)
    item.max_contribution[kColumns] = item.min_contribution[kColumns];
  SizeTracks(&min_columns, &items, kColumns, SubpixelLength::Indefinite(), false);
  for (size_t t = 0; t < min_columns.sizes.size(); ++t) min_sum = min_sum + min_columns.base[t];
  return {min_sum, std::max(min_sum, max_sum)};
}

void GridLayoutBox::LayOutContent(bool relayout_children) {
  if (HoldsInlineContent(*this)) {
    BlockFlowBox::LayOutContent(relayout_children);
    has_tracks_ = false;
    return;
  }
  LayOutGrid(relayout_children);
}

void GridLayoutBox::LayOutGrid(bool relayout_children) {
  const ComputedStyle& own = *style();
  const GridData& grid = *own.extra().grid;
  const SubpixelLength before = BorderAndPaddingBefore();
  const SubpixelLength after = BorderAndPaddingAfter() + BlockDirectionScrollbar();
  const SubpixelLength content_left = BorderAndPaddingLogicalLeft();
  const SubpixelLength content_width = Max0(ContentLogicalWidth());
  const bool ltr = IsLeftToRight();
  SetLogicalHeight(before);
  ResetPaginationState();
  first_baseline_ = -1;

  SubpixelLength definite_height = SubpixelLength::Indefinite();
  if (rare_data() != nullptr && !rare_data()->override_content_logical_height.IsIndefinite()) {
    definite_height = rare_data()->override_content_logical_height;
  } else {
    const SubpixelLength height =
        ContentHeightForLength(kMainSize, StyleLogicalHeight(), SubpixelLength::Indefinite());
    if (!height.IsIndefinite()) {
      definite_height = ClampContentHeightByMinMax(height, SubpixelLength::Indefinite());
    }
  }

  // --- The explicit grid ---
  AxisTracks axes[2];
  axes[kColumns].gap = FlexGapOf(*this, /*along_rows=*/true, content_width);
  axes[kRows].gap = FlexGapOf(*this, /*along_rows=*/false, definite_height);
  ExpandExplicitTracks(grid.columns, content_width, axes[kColumns].gap, &axes[kColumns]);
  // Rows repeat into a definite height, or into the max-height that bounds an auto one.
  SubpixelLength row_room = definite_height;
  if (row_room.IsIndefinite() && !StyleLogicalMaxHeight().IsNone()) {
    row_room =
        ContentHeightForLength(kMaxSize, StyleLogicalMaxHeight(), SubpixelLength::Indefinite());
  }
  ExpandExplicitTracks(grid.rows, row_room, axes[kRows].gap, &axes[kRows]);
  axes[kColumns].explicit_count =
      std::max<int64_t>(static_cast<int64_t>(axes[kColumns].sizes.size()),
                        std::min<int64_t>(grid.area_columns, kMaxExplicitGridTracks));
  axes[kRows].explicit_count =
      std::max<int64_t>(static_cast<int64_t>(axes[kRows].sizes.size()),
                        std::min<int64_t>(grid.area_rows, kMaxExplicitGridTracks));
  auto_repeat_columns_ = axes[kColumns].repeat_count;
  auto_repeat_rows_ = axes[kRows].repeat_count;

  // --- The items and their definite lines ---
  std::vector<Item> items;
  std::vector<BoxLayoutNode*> out_of_flow;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (!node->IsBox()) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    if (box->IsOutOfFlowPositioned()) {
      out_of_flow.push_back(box);
      continue;
    }
    if (box->style() == nullptr) continue;
    Item item;
    item.box = box;
    const GridData& placement = *box->style()->extra().grid;
    const GridLinePlacement* starts[2] = {&placement.column_start, &placement.row_start};
    const GridLinePlacement* ends[2] = {&placement.column_end, &placement.row_end};
    for (int which = 0; which < 2; ++which) {
      int64_t start = 0;
      int64_t end = 0;
      const AxisNames names = NamesOf(grid, which);
      const bool has_start = PlacementLine(*starts[which], true, names, axes[which], &start);
      const bool has_end = PlacementLine(*ends[which], false, names, axes[which], &end);
      if (has_start && has_end) {
        if (end < start) std::swap(start, end);
        if (end == start) end = start + 1;
        item.definite[which] = true;
        item.start[which] = start;
        item.span[which] = end - start;
      } else if (has_start) {
        item.definite[which] = true;
        item.start[which] = start;
        item.span[which] = std::max<int64_t>(
            1, SpanLine(*ends[which], names, axes[which], start, /*forward=*/true) - start);
      } else if (has_end) {
        item.definite[which] = true;
        item.start[which] = SpanLine(*starts[which], names, axes[which], end, /*forward=*/false);
        item.span[which] = std::max<int64_t>(1, end - item.start[which]);
      } else {
        item.span[which] = starts[which]->kind == GridLinePlacement::kSpan ? SpanOf(*starts[which])
                                                                           : SpanOf(*ends[which]);
      }
      // Lines stay within the placement bounds.
      item.span[which] = std::clamp<int64_t>(item.span[which], 1, kMaxSpan);
      if (item.definite[which]) {
        const int64_t end_line = std::clamp<int64_t>(item.start[which] + item.span[which],
                                                     kGridMinEndLine, kGridMaxEndLine);
        item.start[which] =
            std::clamp<int64_t>(item.start[which], kGridMinStartLine, kGridMaxStartLine);
        item.span[which] = std::max<int64_t>(1, end_line - item.start[which]);
      }
    }
    item.justify = ResolvedJustifySelfAlignment(*box, *this);
    item.align = ResolvedFlexSelfAlignment(*box, *this);
    items.push_back(item);
  }

  // Implicit tracks before the explicit grid shift every line so that the matrix starts at 0.
  int64_t lowest[2] = {0, 0};
  int64_t highest[2] = {axes[kColumns].explicit_count, axes[kRows].explicit_count};
  for (const Item& item : items) {
    for (int which = 0; which < 2; ++which) {
      if (item.definite[which]) {
        lowest[which] = std::min(lowest[which], item.start[which]);
        highest[which] = std::max(highest[which], item.start[which] + item.span[which]);
      }
    }
  }
  for (Item& item : items) {
    for (int which = 0; which < 2; ++which) {
      if (item.definite[which]) item.start[which] -= lowest[which];
    }
  }
  int64_t extent[2] = {highest[kColumns] - lowest[kColumns], highest[kRows] - lowest[kRows]};

  // --- Auto-placement through the placement state ---
  const bool by_columns = (grid.flow & GridData::kFlowColumn) != 0;
  const bool dense = (grid.flow & GridData::kFlowDense) != 0;
  // `across`: the axis an auto-placed item moves along within a row (or column) of the flow;
  // `along`: the one the flow grows in.
  const int across = by_columns ? kRows : kColumns;
  const int along = by_columns ? kColumns : kRows;
  for (const Item& item : items) {
    if (!item.definite[across]) extent[across] = std::max(extent[across], item.span[across]);
  }
  extent[across] = std::max<int64_t>(extent[across], 1);
  // The matrix stays within its cell bound: the tracks across the flow are at most kMaxSpan
  // (items locked to a row may add tracks up to it), the tracks along it what the cells leave;
  // items past the bounds share the last tracks.
  bool widens = false;
  for (const Item& item : items) widens |= item.definite[along] && !item.definite[across];
  const int64_t across_bound = widens ? kMaxSpan : std::min(extent[across], kMaxSpan);
  const int64_t max_along = std::max<int64_t>(
      1, static_cast<int64_t>(kMaxGridCells) / std::max<int64_t>(1, across_bound));
  for (Item& item : items) {
    item.span[across] = std::min(item.span[across], across_bound);
    item.span[along] = std::min(item.span[along], max_along);
    if (item.definite[across]) {
      item.start[across] = std::min(item.start[across], across_bound - item.span[across]);
    }
  }
  extent[across] = std::min(extent[across], across_bound);
  extent[along] = std::min(extent[along], max_along);
  GridPlacementState& state = *placement_;
  state.SetNeedsItemsPlacement(true);
  auto rows_columns = [&](const int64_t start[2], const int64_t span[2], int64_t* row,
                          int64_t* column, int64_t* row_span, int64_t* column_span) {
    *row = start[kRows];
    *column = start[kColumns];
    *row_span = span[kRows];
    *column_span = span[kColumns];
  };
  auto free_at = [&](const int64_t start[2], const int64_t span[2]) {
    int64_t row, column, row_span, column_span;
    rows_columns(start, span, &row, &column, &row_span, &column_span);
    GridIterator cells(state.grid(), GridTrackDirection::kRows, static_cast<uint64_t>(row),
                       static_cast<uint64_t>(column));
    return cells.CheckEmptyCells(static_cast<uint64_t>(row_span),
                                 static_cast<uint64_t>(column_span));
  };
  auto insert = [&](Item& item) {
    item.start[along] =
        std::min(item.start[along], std::max<int64_t>(0, max_along - item.span[along]));
    GridArea area;
    area.columns = GridSpan{static_cast<int32_t>(item.start[kColumns]),
                            static_cast<int32_t>(item.start[kColumns] + item.span[kColumns]), true};
    area.rows = GridSpan{static_cast<int32_t>(item.start[kRows]),
                         static_cast<int32_t>(item.start[kRows] + item.span[kRows]), true};
    state.Insert(item.box, area);
    extent[kColumns] = std::max(extent[kColumns], item.start[kColumns] + item.span[kColumns]);
    extent[kRows] = std::max(extent[kRows], item.start[kRows] + item.span[kRows]);
  };
  // 1. Items with both lines definite.
  for (Item& item : items) {
    if (item.definite[kColumns] && item.definite[kRows]) insert(item);
  }
  // 2. Items locked to a row (a column in the column flow): after what this step placed there,
  //    or from its start when dense.
  {
    std::unordered_map<int64_t, int64_t> cursors;
    for (Item& item : items) {
      if (!item.definite[along] || item.definite[across]) continue;
      int64_t& cursor = cursors[item.start[along]];
      int64_t position = dense ? 0 : cursor;
      item.start[across] = position;
      while (position + item.span[across] <= extent[across]) {
        item.start[across] = position;
        if (free_at(item.start, item.span)) break;
        ++position;
      }
      if (position + item.span[across] > extent[across]) {
        // No room in the extent: the item widens the grid, up to its bound.
        item.start[across] =
            std::min(std::max<int64_t>(extent[across], position), across_bound - item.span[across]);
      }
      item.definite[across] = true;
      insert(item);
      cursor = item.start[across] + item.span[across];
    }
  }
  // 3. The rest by the cursor, which only moves forward unless dense packing starts it over
  //    from the first empty cell.
  {
    int64_t cursor[2] = {0, 0};
    int64_t first_empty[2] = {0, 0};
    for (Item& item : items) {
      if (item.definite[kColumns] && item.definite[kRows]) continue;
      if (dense) {
        // The first cell not taken bounds where any item can go.
        while (first_empty[along] < extent[along] || first_empty[along] == 0) {
          const int64_t one[2] = {1, 1};
          if (first_empty[across] >= extent[across]) {
            first_empty[across] = 0;
            ++first_empty[along];
            if (first_empty[along] >= max_along) break;
            continue;
          }
          if (free_at(first_empty, one)) break;
          ++first_empty[across];
        }
        cursor[along] = first_empty[along];
        cursor[across] = first_empty[across];
      }
      if (item.definite[across]) {
        // Locked to a column (a row in the column flow).
        if (!dense && item.start[across] < cursor[across]) ++cursor[along];
        cursor[across] = item.start[across];
        int64_t start[2];
        start[across] = item.start[across];
        start[along] = dense ? first_empty[along] : cursor[along];
        while (start[along] < max_along && !free_at(start, item.span)) ++start[along];
        item.start[along] = start[along];
      } else {
        int64_t start[2] = {cursor[0], cursor[1]};
        while (true) {
          if (start[across] + item.span[across] > extent[across]) {
            start[across] = 0;
            ++start[along];
            if (start[along] + item.span[along] > max_along) break;
            continue;
          }
          if (start[along] + item.span[along] > max_along || free_at(start, item.span)) break;
          ++start[across];
        }
        item.start[across] =
            std::min(start[across], std::max<int64_t>(0, extent[across] - item.span[across]));
        item.start[along] = start[along];
      }
      item.definite[kColumns] = item.definite[kRows] = true;
      insert(item);
      cursor[along] = item.start[along];
      cursor[across] = item.start[across] + item.span[across];
    }
  }
  state.SetNeedsItemsPlacement(false);

  // --- The tracks of both axes, implicit ones around the explicit grid ---
  FillImplicitTracks(grid.auto_columns, -lowest[kColumns], extent[kColumns], &axes[kColumns]);
  FillImplicitTracks(grid.auto_rows, -lowest[kRows], extent[kRows], &axes[kRows]);
  for (int which = 0; which < 2; ++which) {
    AxisTracks& axis = axes[which];
    axis.collapsed.assign(axis.sizes.size(), false);
    if (!axis.auto_fit || axis.repeat_count == 0) continue;
    // Repeated tracks that hold no item collapse when the repetition fits them.
    std::vector<bool> used(axis.sizes.size(), false);
    for (const Item& item : items) {
      for (int64_t t = item.start[which]; t < item.start[which] + item.span[which]; ++t) {
        if (t >= 0 && t < static_cast<int64_t>(used.size())) used[static_cast<size_t>(t)] = true;
      }
    }
    for (int64_t t = 0; t < axis.repeat_count; ++t) {
      const int64_t index = axis.explicit_start + axis.repeat_start + t;
      if (index >= 0 && index < static_cast<int64_t>(used.size()) &&
          !used[static_cast<size_t>(index)]) {
        axis.collapsed[static_cast<size_t>(index)] = true;
      }
    }
  }

  // --- Column sizes, from the items' widths ---
  for (Item& item : items) {
    const SubpixelLength margins = InlineMarginsOf(*item.box, *this, content_width);
    const SubpixelPair widths = PreferredWidthsOf(*item.box);
    item.min_contribution[kColumns] = widths.first + margins;
    item.max_contribution[kColumns] = widths.second + margins;
  }
  const ContentDistribution justify_content = JustifyContentOf(own);
  const ContentDistribution align_content = AlignContentOf(own);
  SizeTracks(&axes[kColumns], &items, kColumns, content_width, justify_content.IsStretch());

  auto span_size = [&](const AxisTracks& axis, int64_t start, int64_t span) {
    SubpixelLength size;
    int64_t shown = 0;
    for (int64_t t = start; t < start + span && t < static_cast<int64_t>(axis.base.size()); ++t) {
      size = size + axis.base[static_cast<size_t>(t)];
      shown += axis.collapsed[static_cast<size_t>(t)] ? 0 : 1;
    }
    return size + TimesCount(axis.gap, std::max<int64_t>(0, shown - 1));
  };

  // --- Each item laid out at its area's width; its height is its row contribution ---
  const uint32_t mode = WritingModeOf();
  for (Item& item : items) {
    BoxLayoutNode* box = item.box;
    const ComputedStyle& item_style = *box->style();
    const SubpixelLength area =
        span_size(axes[kColumns], item.start[kColumns], item.span[kColumns]);
    const Length(&margins)[4] = item_style.box().margins;
    const Length& start = runtime_base::LengthQuadStart(margins, mode, ltr);
    const Length& end = runtime_base::LengthQuadEnd(margins, mode, ltr);
    const SubpixelLength margin_sum = runtime_base::LengthMinimumValue(start, content_width) +
                                      runtime_base::LengthMinimumValue(end, content_width);
    const SubpixelLength room = Max0(area - margin_sum);
    const Length& width = box->StyleLogicalWidth();
    SubpixelLength used;
    if (!width.IsAuto()) {
      used = box->ResolveLogicalWidthFor(kMainSize, width, area, this);
    } else if (item.justify == FlexSelfAlignment::kStretch && !start.IsAuto() && !end.IsAuto()) {
      used = room;
    } else {
      used = ShrinkToFit({item.min_contribution[kColumns] - margin_sum,
                          item.max_contribution[kColumns] - margin_sum},
                         room);
    }
    used = box->ClampLogicalWidthByMinMax(used, area, this);
    BoxExtraData& extra = box->EnsureRareData();
    const SubpixelLength content = Max0(used - box->BorderAndPaddingLogicalWidth());
    if (extra.override_content_logical_width != content) {
      extra.override_content_logical_width = content;
      box->SetFlagA(LayoutNode::kNeedsSelfLayout);
    }
    const bool stretches =
        item.align == FlexSelfAlignment::kStretch && box->StyleLogicalHeight().IsAuto();
    if (!stretches && !extra.override_content_logical_height.IsIndefinite()) {
      extra.override_content_logical_height = SubpixelLength::Indefinite();
      box->SetFlagA(LayoutNode::kNeedsSelfLayout);
    }
    // The item's height before stretching is its row contribution.
    const SubpixelLength natural = natural_heights_.NaturalHeight(box, relayout_children);
    const SubpixelLength outer = natural + box->MarginBefore() + box->MarginAfter();
    item.min_contribution[kRows] = item.max_contribution[kRows] = outer;
  }

  // --- Baseline sharing: the items of a row aligned by their first baselines (those whose
  //     areas start in it) share one, as do those aligned by their last baselines (whose areas
  //     end in it); each moves by what it lacks of the group's reach, and its row grows for it ---
  {
    std::unordered_map<int64_t, SubpixelLength> first_ascent;
    std::unordered_map<int64_t, SubpixelLength> last_descent;
    auto is_baseline = [](const Item& item) {
      return item.align == FlexSelfAlignment::kBaseline ||
             item.align == FlexSelfAlignment::kLastBaseline;
    };
    auto group_row = [](const Item& item) {
      return item.align == FlexSelfAlignment::kLastBaseline
                 ? item.start[kRows] + item.span[kRows] - 1
                 : item.start[kRows];
    };
    for (Item& item : items) {
      if (!is_baseline(item)) continue;
      const bool last = item.align == FlexSelfAlignment::kLastBaseline;
      item.ascent = item.box->MarginBefore() + ItemBaselineOffset(*item.box, last);
      const SubpixelLength outer = item.max_contribution[kRows];
      SubpixelLength& reach = last ? last_descent[group_row(item)] : first_ascent[group_row(item)];
      reach = std::max(reach, last ? outer - item.ascent : item.ascent);
    }
    for (Item& item : items) {
      if (!is_baseline(item)) continue;
      const SubpixelLength outer = item.max_contribution[kRows];
      item.baseline_shim = item.align == FlexSelfAlignment::kLastBaseline
                               ? last_descent[group_row(item)] - (outer - item.ascent)
                               : first_ascent[group_row(item)] - item.ascent;
      item.min_contribution[kRows] = item.max_contribution[kRows] = outer + item.baseline_shim;
    }
  }

  // --- Row sizes ---
  SizeTracks(&axes[kRows], &items, kRows, definite_height, align_content.IsStretch());

  // --- Where the tracks go: content distribution of the free space ---
  for (int which = 0; which < 2; ++which) {
    AxisTracks& axis = axes[which];
    const SubpixelLength available = which == kColumns ? content_width : definite_height;
    const size_t count = axis.base.size();
    int64_t shown = 0;
    SubpixelLength used;
    for (size_t t = 0; t < count; ++t) {
      used = used + axis.base[t];
      shown += axis.collapsed[t] ? 0 : 1;
    }
    used = used + TimesCount(axis.gap, std::max<int64_t>(0, shown - 1));
    SubpixelLength offset;
    SubpixelLength between;
    if (!available.IsIndefinite()) {
      const ContentDistribution& distribution = which == kColumns ? justify_content : align_content;
      DistributeContent(distribution, available - used,
                        static_cast<int32_t>(std::max<int64_t>(shown, 1)), true, false, &offset,
                        &between);
    }
    axis.position.assign(count, SubpixelLength());
    SubpixelLength position = offset;
    bool first = true;
    for (size_t t = 0; t < count; ++t) {
      if (!axis.collapsed[t] && !first) position = position + axis.gap + between;
      axis.position[t] = position;
      position = position + axis.base[t];
      if (!axis.collapsed[t]) first = false;
    }
  }
  SubpixelLength rows_extent;
  {
    const AxisTracks& rows = axes[kRows];
    if (!rows.base.empty()) rows_extent = rows.position.back() + rows.base.back();
  }
  const SubpixelLength content_height =
      definite_height.IsIndefinite()
          ? ClampContentHeightByMinMax(rows_extent, SubpixelLength::Indefinite())
          : definite_height;

  // --- Each item in its area: stretched, or aligned by justify-self and align-self ---
  const AxisTracks& columns = axes[kColumns];
  const AxisTracks& rows = axes[kRows];
  const Item* baseline_item = nullptr;
  for (Item& item : items) {
    BoxLayoutNode* box = item.box;
    const ComputedStyle& item_style = *box->style();
    const size_t column = static_cast<size_t>(item.start[kColumns]);
    const size_t row = static_cast<size_t>(item.start[kRows]);
    if (column >= columns.base.size() || row >= rows.base.size()) continue;
    const SubpixelLength area_width = span_size(columns, item.start[kColumns], item.span[kColumns]);
    const SubpixelLength area_height = span_size(rows, item.start[kRows], item.span[kRows]);
    const Length(&margins)[4] = item_style.box().margins;
    const Length& before_margin = runtime_base::LengthQuadBefore(margins, mode);
    const Length& after_margin = runtime_base::LengthQuadAfter(margins, mode);
    if (item.align == FlexSelfAlignment::kStretch && box->StyleLogicalHeight().IsAuto() &&
        !before_margin.IsAuto() && !after_margin.IsAuto()) {
      const SubpixelLength content = box->ClampContentHeightByMinMax(
          Max0(area_height - box->MarginBefore() - box->MarginAfter() -
               box->BorderAndPaddingLogicalHeight()),
          SubpixelLength::Indefinite());
      BoxExtraData& extra = box->EnsureRareData();
      if (extra.override_content_logical_height != content) {
        // Percentages inside the item resolve against the height given: it lays out again.
        const bool same = !box->NeedsLayout() &&
                          box->LogicalHeight() == content + box->BorderAndPaddingLogicalHeight() &&
                          !HoldsPercentHeightBoxes(*box);
        extra.override_content_logical_height = content;
        if (!same) box->SetFlagA(LayoutNode::kNeedsSelfLayout);
      }
      if (box->NeedsLayout()) {
        ComputeChildBlockMargins(box);
        box->Layout();
      }
    }
    // Along the rows.
    const SubpixelLength outer_width =
        box->LogicalWidth() + InlineMarginsOf(*box, *this, content_width);
    const SubpixelLength free_x = area_width - outer_width;
    const Length& start_margin = runtime_base::LengthQuadStart(margins, mode, ltr);
    const Length& end_margin = runtime_base::LengthQuadEnd(margins, mode, ltr);
    SubpixelLength x;
    if (start_margin.IsAuto() && end_margin.IsAuto()) {
      x = Max0(free_x).Half();
    } else if (start_margin.IsAuto()) {
      x = Max0(free_x);
    } else if (!end_margin.IsAuto()) {
      switch (item.justify) {
        case FlexSelfAlignment::kCenter:
          x = free_x.Half();
          break;
        case FlexSelfAlignment::kEnd:
        case FlexSelfAlignment::kFlexEnd:
          x = free_x;
          break;
        default:
          break;
      }
    }
    x = x + runtime_base::LengthMinimumValue(start_margin, content_width);
    const SubpixelLength inline_start = columns.position[column] + x;
    const SubpixelLength left =
        ltr ? inline_start : content_width - inline_start - box->LogicalWidth();
    // Across the rows.
    const SubpixelLength outer_height =
        box->LogicalHeight() + box->MarginBefore() + box->MarginAfter();
    const SubpixelLength free_y = area_height - outer_height;
    SubpixelLength y;
    if (before_margin.IsAuto() && after_margin.IsAuto()) {
      y = Max0(free_y).Half();
    } else if (before_margin.IsAuto()) {
      y = Max0(free_y);
    } else if (!after_margin.IsAuto()) {
      switch (item.align) {
        case FlexSelfAlignment::kCenter:
          y = free_y.Half();
          break;
        case FlexSelfAlignment::kEnd:
        case FlexSelfAlignment::kFlexEnd:
          y = free_y;
          break;
        case FlexSelfAlignment::kBaseline:
          y = item.baseline_shim;
          break;
        case FlexSelfAlignment::kLastBaseline:
          y = free_y - item.baseline_shim;
          break;
        default:
          break;
      }
    }
    box->SetLogicalLeft(content_left + left);
    box->SetLogicalTop(before + rows.position[row] + y + box->MarginBefore());
    // The grid's first baseline: that of its first row's items, one aligned by its first
    // baseline before the others, else the first in the row.
    const auto first_baseline = [](const Item& i) {
      return i.align == FlexSelfAlignment::kBaseline;
    };
    if (baseline_item == nullptr || item.start[kRows] < baseline_item->start[kRows] ||
        (item.start[kRows] == baseline_item->start[kRows] &&
         (first_baseline(item) != first_baseline(*baseline_item)
              ? first_baseline(item)
              : item.start[kColumns] < baseline_item->start[kColumns]))) {
      baseline_item = &item;
    }
  }
  if (baseline_item != nullptr) {
    BoxLayoutNode* box = baseline_item->box;
    int32_t baseline = box->IsBlockContainer()
                           ? static_cast<BlockContainerBox*>(box)->FirstLineBaselineOffset()
                           : -1;
    if (baseline < 0) baseline = box->LogicalHeight().Raw() / 64;
    first_baseline_ = (box->LogicalTop() + SubpixelLength::FromInt(baseline)).Raw() / 64;
  }

  // Out-of-flow children sit as the sole item of an area that is the content box would: aligned
  // in it by their justify-self and align-self.
  for (BoxLayoutNode* box : out_of_flow) {
    const uint8_t inline_side = StaticAlignmentSide(ResolvedJustifySelfAlignment(*box, *this));
    const uint8_t block_side = StaticAlignmentSide(ResolvedFlexSelfAlignment(*box, *this));
    RegisterAlignedOutOfFlowChild(box, {{content_left, before}, {content_width, content_height}},
                                  ltr ? inline_side : static_cast<uint8_t>(2 - inline_side),
                                  block_side);
  }

  std::vector<BoxLayoutNode*> live;
  live.reserve(items.size());
  for (const Item& item : items) live.push_back(item.box);
  natural_heights_.Trim(live);

  used_columns_.assign(columns.base.begin(), columns.base.end());
  used_rows_.assign(rows.base.begin(), rows.base.end());
  for (int which = 0; which < 2; ++which) {
    if (laid_out_axes_[which] == nullptr) laid_out_axes_[which] = std::make_unique<Axis>();
    static_cast<AxisTracks&>(*laid_out_axes_[which]) = std::move(axes[which]);
  }
  has_tracks_ = true;
  SetLogicalHeight(before + content_height + after);
}

bool GridLayoutBox::OutOfFlowContainingArea(const BoxLayoutNode& box,
                                            runtime_base::SubpixelRect* area) const {
  if (!has_tracks_ || box.Parent() != this || box.style() == nullptr || style() == nullptr ||
      !box.IsOutOfFlowPositioned() || laid_out_axes_[kColumns] == nullptr) {
    return false;
  }
  const GridData& grid = *style()->extra().grid;
  const GridData& placement = *box.style()->extra().grid;
  const bool ltr = IsLeftToRight();
  const SubpixelLength client_width = ClientWidth();
  const SubpixelLength client_height = ClientHeight();
  // Each axis from the padding box's start edge: an auto side is that edge, a line sits past
  // the padding.
  auto extent = [&](int which, SubpixelLength padding_start, SubpixelLength padding_extent,
                    SubpixelLength* from, SubpixelLength* to) {
    const AxisTracks& axis = *laid_out_axes_[which];
    const bool columns = which == kColumns;
    int64_t start = -1;
    int64_t end = -1;
    OutOfFlowLines(columns ? placement.column_start : placement.row_start,
                   columns ? placement.column_end : placement.row_end, NamesOf(grid, which), axis,
                   &start, &end);
    *from = start < 0 ? SubpixelLength() : padding_start + LinePosition(axis, start, true);
    *to = end < 0 ? padding_extent : padding_start + LinePosition(axis, end, false);
    if (*to < *from) *to = *from;
  };
  SubpixelLength inline_from;
  SubpixelLength inline_to;
  extent(kColumns, ltr ? PaddingLeft() : PaddingRight(), client_width, &inline_from, &inline_to);
  SubpixelLength top;
  SubpixelLength bottom;
  extent(kRows, PaddingTop(), client_height, &top, &bottom);
  const SubpixelLength left = ltr ? inline_from : client_width - inline_to;
  *area = {{left, top}, {inline_to - inline_from, bottom - top}};
  return true;
}

}  // namespace engine
