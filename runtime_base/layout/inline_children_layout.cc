#include "runtime_base/layout/inline_children_layout.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime_base/heap/process_memory_bound.h"
#include "runtime_base/layout/box_decoration_break.h"
#include "runtime_base/layout/directional_run.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/plain_word_breaks.h"
#include "runtime_base/layout/shaped_text.h"
#include "runtime_base/layout/text_style.h"

namespace runtime_base {
namespace {

// The style `node` lays out with on the line being built: its first-line style on a block's first
// line (when the block asks for first-line styles), else its own.
const ComputedStyle* LineStyleOf(const LayoutNodeBase& node, bool first_line) {
  return first_line ? node.FirstLineStyle() : node.style();
}

// How far a box reaches above and below the baseline: its font's ascent and descent, each grown
// by half the leading that its line height leaves.
struct VerticalExtent {
  SubpixelLength above;
  SubpixelLength below;
};

VerticalExtent ExtentFor(const ComputedStyle& style, const FontMetrics& metrics) {
  const SubpixelLength ascent = SubpixelLength::FromInt(metrics.ascent);
  const SubpixelLength content = SubpixelLength::FromInt(metrics.ascent + metrics.descent);
  const SubpixelLength line_height = LineHeightFor(style, metrics);
  const SubpixelLength above = ascent + (line_height - content).Half();
  return {above, line_height - above};
}

// A text's extent with room for its emphasis marks: they stand outside the font's ascent (under
// their position: its descent), half the font's size tall, so a line whose leading leaves less
// room than that grows to hold them.
VerticalExtent WithEmphasisRoom(VerticalExtent extent, const ComputedStyle& style,
                                const Font& font) {
  const InheritedExtraData& data = style.inherited_extra();
  if (data.emphasis_mark == 0 || (data.emphasis_mark == 7 && data.emphasis_string.empty())) {
    return extent;
  }
  const SubpixelLength room = SubpixelLength::FromFloat(font.description().size / 2);
  const FontMetrics& metrics = font.metrics();
  if (((data.bits_b >> 27) & 1u) != 0) {
    extent.below = std::max(extent.below, SubpixelLength::FromInt(metrics.descent) + room);
  } else {
    extent.above = std::max(extent.above, SubpixelLength::FromInt(metrics.ascent) + room);
  }
  return extent;
}

// One text layout node's part of the block's text.
struct TextItem {
  LayoutNodeBase* node = nullptr;
  std::shared_ptr<const Font> font;
  WhiteSpace white_space = WhiteSpace::kNormal;
  int32_t start = 0;  // in the block's text
  int32_t length = 0;
  VerticalExtent extent;
  // A forced break (a line-break node): one newline in the block's text.
  bool line_break = false;
  // An atomic inline-level box: one object character as wide as its margin box.
  bool atomic = false;
  SubpixelLength atomic_width;
  // The narrowest it may be, when the block's intrinsic widths are measured.
  SubpixelLength atomic_min_width;
  SubpixelLength atomic_baseline;  // from its margin box's top
  // An atomic box aligned with the line's top or bottom edge (vertical-align top or bottom): it
  // takes no part in the baseline-aligned extent, and the line grows only to hold its height.
  enum class LineEdge : uint8_t { kNone, kTop, kBottom };
  LineEdge line_edge = LineEdge::kNone;
  // A block-level box inside an inline box (one atomic item, with a forced break on each side):
  // its line holds it alone, as tall as its margin box, outside the inline boxes around it.
  bool block = false;
  // How far vertical-align raises the item's baseline above the line's (negative: lowers it).
  SubpixelLength raise;
  // For a layout that keeps its shaped runs: how many of the text's kept runs, at the front of
  // its list, it took a copy of and left in place.
  size_t kept_in_place = 0;
};

// vertical-align kinds (word 1 bits 21-24).
enum : uint32_t {
  kAlignBaseline = 0,
  kAlignMiddle = 1,
  kAlignSub = 2,
  kAlignSuper = 3,
  kAlignTextTop = 4,
  kAlignTextBottom = 5,
  kAlignTop = 6,
  kAlignBottom = 7,
  kAlignLength = 9,
};

// How far `node` (an inline box or an atomic one) raises its baseline above its parent's with its
// vertical-align, against the parent's font: sub and super by a fifth and a third of the
// parent's size, a length by itself and a percentage of the box's line height. Middle, text-top
// and text-bottom place `extent` (the reach about its own baseline of what is aligned) against
// the parent's x-height or its font's ascent and descent; they count only for the `innermost`
// box of a chain, which is the one they align. Top and bottom, which need the whole line, align
// with the baseline. Nothing for text and for boxes without styles.
SubpixelLength AlignmentRaise(const LayoutNodeBase& node, const VerticalExtent& extent,
                              bool innermost, bool first_line) {
  const ComputedStyle* style = LineStyleOf(node, first_line);
  const LayoutNodeBase* parent = node.parent();
  const ComputedStyle* parent_style =
      parent != nullptr ? LineStyleOf(*parent, first_line) : nullptr;
  if (style == nullptr || parent_style == nullptr || node.IsTextNode()) return SubpixelLength();
  const uint32_t kind = style->Bits(1, 21, 4);
  const float parent_size = parent_style->FontSize();
  switch (kind) {
    case kAlignSub:
      return -SubpixelLength::FromFloat(parent_size / 5);
    case kAlignSuper:
      return SubpixelLength::FromFloat(parent_size / 3);
    case kAlignLength: {
      const Length& length = style->size().vertical_align;
      if (length.IsFixed()) return SubpixelLength::FromFloat(length.Value());
      if (length.IsPercent()) {
        if (std::shared_ptr<const Font> font = FontForStyle(*style)) {
          return SubpixelLength::FromFloat(LineHeightFor(*style, font->metrics()).ToFloat() *
                                           length.Value() / 100);
        }
      }
      return SubpixelLength();
    }
    case kAlignMiddle:
    case kAlignTextTop:
    case kAlignTextBottom: {
      if (!innermost) return SubpixelLength();
      std::shared_ptr<const Font> font = FontForStyle(*parent_style);
      if (font == nullptr) return SubpixelLength();
      const FontMetrics& metrics = font->metrics();
      if (kind == kAlignMiddle) {
        const float x_height = metrics.x_height > 0 ? metrics.x_height : parent_size / 2;
        return SubpixelLength::FromFloat(x_height / 2) - (extent.above - extent.below).Half();
      }
      if (kind == kAlignTextTop) return SubpixelLength::FromInt(metrics.ascent) - extent.above;
      return extent.below - SubpixelLength::FromInt(metrics.descent);
    }
    default:
      return SubpixelLength();
  }
}

// Whether AlignmentRaise counts `node` at all (a chain's innermost box is the first it counts).
bool TakesAlignment(const LayoutNodeBase& node) {
  return node.style() != nullptr && node.parent() != nullptr && node.parent()->style() != nullptr &&
         !node.IsTextNode();
}

// How far the boxes from `node` up to `block` (exclusive) raise a baseline with their
// vertical-align, `extent` being the reach of what is aligned about its own baseline.
SubpixelLength RaiseFor(const LayoutNodeBase* node, const LayoutNodeBase& block,
                        const VerticalExtent& extent, bool first_line) {
  SubpixelLength raise;
  bool innermost = true;
  for (const LayoutNodeBase* n = node; n != nullptr && n != &block; n = n->parent()) {
    if (!TakesAlignment(*n)) continue;
    raise += AlignmentRaise(*n, extent, innermost, first_line);
    innermost = false;
  }
  return raise;
}

// What an inline box brings to each line it has a part on, the same on all of them: how far its
// own font, with the box's line height, reaches about its baseline (the line grows to hold it),
// how far its baseline sits above the line's, and how far its border box reaches above and below
// that baseline (its font's ascent and descent, grown by its top and bottom borders and padding).
struct InlineBoxMetrics {
  VerticalExtent extent;
  bool has_font = false;
  SubpixelLength raise;
  // What the box and the boxes around it add to the raise of a box inside it that is not the
  // innermost of its chain.
  SubpixelLength outer_raise;
  SubpixelLength above;
  SubpixelLength below;
};

// How far a line reaches about its baseline as content joins it: the baseline-aligned content
// (from the line's strut on), and the tallest atomic boxes aligned with its top and with its
// bottom, which go in once the rest has its height.
struct LineReach {
  // A line holding nothing yet: its strut.
  static LineReach From(const VerticalExtent& strut) {
    LineReach reach;
    reach.extent = strut;
    return reach;
  }

  VerticalExtent extent;
  SubpixelLength top_aligned;
  SubpixelLength bottom_aligned;

  void Count(const TextItem& item, const VerticalExtent& e) {
    if (item.line_edge != TextItem::LineEdge::kNone) {
      SubpixelLength& tallest =
          item.line_edge == TextItem::LineEdge::kTop ? top_aligned : bottom_aligned;
      tallest = std::max(tallest, e.above + e.below);
      return;
    }
    extent.above = std::max(extent.above, e.above + item.raise);
    extent.below = std::max(extent.below, e.below - item.raise);
  }
  void CountBox(const InlineBoxMetrics& metrics) {
    if (!metrics.has_font) return;
    extent.above = std::max(extent.above, metrics.extent.above + metrics.raise);
    extent.below = std::max(extent.below, metrics.extent.below - metrics.raise);
  }
  // The line's extent with the boxes at its edges in: it grows as little as holds them,
  // downwards for a box at its top and upwards for one at its bottom.
  VerticalExtent Settled() const {
    VerticalExtent settled = extent;
    if (top_aligned > settled.above + settled.below) settled.below = top_aligned - settled.above;
    if (bottom_aligned > settled.above + settled.below) {
      settled.above = bottom_aligned - settled.below;
    }
    return settled;
  }
  SubpixelLength Height() const {
    const VerticalExtent settled = Settled();
    return settled.above + settled.below;
  }
};

// A float or an out-of-flow box among the inline content, at its offset in the block's text.
struct OutOfFlowItem {
  LayoutNodeBase* node = nullptr;
  int32_t offset = 0;
  bool floating = false;
  SubpixelLength width;  // a float's margin box
};

// Where an inline box starts or ends in the block's text, with the room its margin, border and
// padding on that side take on the line (a negative margin takes room back).
struct EdgeMark {
  LayoutNodeBase* box = nullptr;
  int32_t offset = 0;  // in the block's text
  // The box's start edge (else its end edge), and the box's direction: its start edge is its
  // left one from left to right, its right one from right to left.
  bool start = false;
  bool rtl = false;
  // Whether the edge goes with the text after its offset (else with the text before it). At one
  // offset, the end edges before the first start edge close what came before; from that start
  // edge on, the edges open (or are) what follows. At the end of the text all go with what
  // came before.
  bool forward = false;
  // The box clones its decorations: every piece of it on a line holds both edges.
  bool clone = false;
  SubpixelLength margin;
  SubpixelLength border_padding;
  SubpixelLength width() const { return margin + border_padding; }
};

// The start and end edges (indices into the builder's edge list) of a box that clones its
// decorations.
struct ClonedBoxEdges {
  size_t start = 0;
  size_t end = 0;
};

// Whether `node` is an inline box whose edges take room on the lines: inline-level, not atomic
// (not a box), not text and not a line break.
bool HasInlineBoxEdges(const LayoutNodeBase& node) {
  return node.IsInlineLevel() && !node.IsBox() && !node.IsTextNode() && !node.IsLineBreak() &&
         node.style() != nullptr;
}

// The part of one shaped run a line shows, in the block's text.
struct ShapedStretch;
struct LineSlice {
  const ShapedStretch* run = nullptr;
  int32_t start = 0;
  int32_t end = 0;
};

// One thing a line shows, in the order the bidi algorithm sorts: a slice, or the stand-in (of no
// width) of an inline box that has edges on the line and shows nothing else there (an empty span,
// a box whose only text on the line hangs at its end), with the level it is sorted at.
struct LineUnit {
  int32_t slice = -1;
  const LayoutNodeBase* empty_box = nullptr;
  uint8_t level = 0;
};

// One inline box on the line being laid out: the edges the line holds of it, and its parts.
struct BoxOnLine {
  const EdgeMark* start = nullptr;
  const EdgeMark* end = nullptr;
  bool shows_content = false;
  bool has_stand_in = false;
  // Its place among the parts open while parts are made (-1: none open).
  int32_t open_at = -1;
  // Its left-most and right-most parts.
  int32_t leftmost = -1;
  int32_t rightmost = -1;
};

// One part of an inline box on the line: a stretch of units inside it, next to each other from
// left to right. It grows as what it holds is placed.
struct LinePart {
  const LayoutNodeBase* box = nullptr;
  int32_t depth = 0;
  // Its border box, and all it holds with its margins.
  SubpixelLength left = SubpixelLength::Max();
  SubpixelLength right = SubpixelLength::Min();
  SubpixelLength reach_left = SubpixelLength::Max();
  SubpixelLength reach_right = SubpixelLength::Min();
  bool first = false;
  bool last = false;

  void Hold(SubpixelLength a, SubpixelLength b) {
    reach_left = std::min({reach_left, a, b});
    reach_right = std::max({reach_right, a, b});
  }
  void Border(SubpixelLength a, SubpixelLength b) {
    left = std::min({left, a, b});
    right = std::max({right, a, b});
    Hold(a, b);
  }
  // The part of the box around this one holds all of this one.
  void GiveTo(LinePart* outer) const {
    outer->Border(std::min(left, reach_left), std::max(right, reach_right));
  }
};

// The walk over a line's parts from the left: a part opens, a unit is placed, a part closes.
struct PartEvent {
  enum Kind : uint8_t { kOpen, kUnit, kClose };
  Kind kind;
  int32_t index;  // of the part, or of the unit
};

// A directional run shaped once.
struct ShapedStretch {
  int32_t item = 0;
  int32_t start = 0;  // in the block's text
  int32_t end = 0;
  int32_t node_start = 0;  // in the node's collapsed text
  uint8_t level = 0;
  // Its glyphs and widths, when they are those of a run its text keeps, which stays kept: read
  // there in place (the text's kept list does not move while the block is laid out), and never
  // taken.
  const ShapedText* kept = nullptr;
  ShapedText shaped;
  // What the stretch is shaped as: its kept run's, or its own.
  const ShapedText& shaped_run() const { return kept != nullptr ? *kept : shaped; }
  // The face the stretch is shaped with (its item's, or a fallback face for characters that one
  // lacks) and how far the stretch reaches about the baseline with it.
  std::shared_ptr<const Font> font;
  VerticalExtent extent;
};

// How far text-align moves a line of `line_width` from the start of `block`'s content box, on a
// line that may fill `available`.
SubpixelLength AlignmentShift(const LayoutNodeBase& block, SubpixelLength line_width,
                              SubpixelLength available) {
  const ComputedStyle* style = block.style();
  if (style == nullptr) return SubpixelLength();
  // text-align, word 1 bits 17-20: left, right, center, justify, the three older forms of the
  // first three, start, end. Justified lines sit at the start (spaces are not stretched).
  const uint32_t align = style->Bits(1, 17, 4);
  const bool rtl = style->IsRightToLeft();
  enum { kLeft, kRight, kCenter } side = rtl ? kRight : kLeft;
  switch (align) {
    case 0:
    case 4:
      side = kLeft;
      break;
    case 1:
    case 5:
      side = kRight;
      break;
    case 2:
    case 6:
      side = kCenter;
      break;
    case 8:
      side = rtl ? kLeft : kRight;
      break;
    default:
      break;
  }
  const SubpixelLength room = available - line_width;
  // A line wider than the block overflows at its end: it keeps to the start side.
  if (room <= SubpixelLength()) return rtl ? room : SubpixelLength();
  if (side == kRight) return room;
  if (side == kCenter) return room.Half();
  return SubpixelLength();
}

// What a block's lines were made from when they are one line holding all of the block's own text
// (every child of the block is text), fitted without a break opportunity. Laying the block out
// again makes the same line whenever none of it changed: the same children with the same styles
// and texts, none of them marked for layout since, the block's style, the line's place,
// no float beside it, and a line room still wide enough for the text's widest prefix that aligns
// the line where it was. Such a layout keeps the line as it stands. The styles are held, so an
// address never stands for a later style.
class OneLineRecord final : public LineLayoutRecord {
 public:
  ~OneLineRecord() override { Reset(); }

  void Reset() {
    for (const Child& child : children_) ComputedStyle::Release(child.style);
    children_.clear();
    ComputedStyle::Release(block_style_);
    block_style_ = nullptr;
  }
  // Records `block`, whose children must all be text with styles and records; false (and nothing
  // recorded) otherwise.
  bool Take(const LayoutNodeBase& block, const InlineLayoutInput& input) {
    Reset();
    for (const LayoutNodeBase* child = block.first_child(); child != nullptr;
         child = child->next_sibling()) {
      if (!child->IsTextNode() || child->IsLineBreak() || child->style() == nullptr ||
          child->layout_text() == nullptr) {
        Reset();
        return false;
      }
      child->style()->Retain();
      children_.push_back({child, child->style(), child->layout_text()->data_changes()});
    }
    block_style_ = block.style();
    block_style_->Retain();
    content_top_ = input.content_top;
    content_start_ = input.content_start;
    first_line_indent_ = input.first_line_indent;
    indent_hanging_ = input.indent_hanging;
    return true;
  }
  // Whether `block` and `input` are still what the line was made from, but for the line's width.
  bool Matches(const LayoutNodeBase& block, const InlineLayoutInput& input) const {
    if (block.style() != block_style_ || input.content_top != content_top_ ||
        input.content_start != content_start_ || input.first_line_indent != first_line_indent_ ||
        input.indent_hanging != indent_hanging_) {
      return false;
    }
    const LayoutNodeBase* child = block.first_child();
    for (const Child& recorded : children_) {
      if (child != recorded.node || child->NeedsLayout() || child->style() != recorded.style ||
          child->layout_text()->data_changes() != recorded.data_changes) {
        return false;
      }
      child = child->next_sibling();
    }
    return child == nullptr;
  }

  // The narrowest line room the text still fits on unbroken, and the height the room was asked
  // for with it.
  SubpixelLength needed;
  SubpixelLength fit_height;
  // How far text-align moved the line.
  SubpixelLength shift;

 private:
  struct Child {
    const LayoutNodeBase* node;
    ComputedStyle* style;
    uint32_t data_changes;
  };
  std::vector<Child> children_;
  ComputedStyle* block_style_ = nullptr;
  SubpixelLength content_top_;
  SubpixelLength content_start_;
  SubpixelLength first_line_indent_;
  bool indent_hanging_ = false;
};

// The room the first line of a block laid out with `input` may fill, without floats beside it.
SubpixelLength FirstLineRoom(const InlineLayoutInput& input) {
  const SubpixelLength width = input.line_width_available;
  return std::max(SubpixelLength(),
                  input.indent_hanging ? width : width - input.first_line_indent);
}

// Whether nothing narrows the lines of a block laid out with `input` at its content top, over
// either height (most often the same one).
bool NoFloatBesideFirstLine(const InlineLayoutInput& input, SubpixelLength height,
                            SubpixelLength other_height) {
  if (input.line_offsets == nullptr) return true;
  for (const SubpixelLength h : {height, other_height}) {
    const LineOffsets::Room room = input.line_offsets->RoomAt(input.content_top, h);
    if (room.start != input.content_start || room.width != input.line_width_available) {
      return false;
    }
    if (other_height == height) break;
  }
  return true;
}

// Keeps `block`'s lines as they stand when they are one line that laying the block out with
// `input` would make again (OneLineRecord), and tells what that layout would have: false when
// they must be laid out.
bool KeepsOneLine(LayoutNodeBase& block, const InlineLayoutInput& input,
                  InlineLayoutResult* result) {
  if (input.first_line_style || input.pagination != nullptr) return false;
  LineBoxSequence* lines = block.line_boxes();
  if (lines == nullptr || lines->lines().size() != 1) return false;
  const auto* record = static_cast<const OneLineRecord*>(lines->layout_record());
  if (record == nullptr || !record->Matches(block, input)) return false;
  const RootLineBox& line = lines->lines().front();
  const SubpixelLength room = FirstLineRoom(input);
  if (room < record->needed ||
      AlignmentShift(block, line.rect.width(), room) != record->shift ||
      !NoFloatBesideFirstLine(input, record->fit_height, line.rect.height())) {
    return false;
  }
  result->height = line.rect.height();
  result->line_count = 1;
  return true;
}

// Characters that take the face of the character before them: marks, joiners, variation
// selectors, tags and emoji modifiers, so that a cluster is never split between faces.
bool JoinsPreviousCharacter(UChar32 c) {
  if (c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
      (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0xE0020 && c <= 0xE007F)) {
    return true;
  }
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Objects of one costly kind kept per thread for reuse: a taker holds one while it runs and gives
// it back at the end; what is left is closed when the thread ends.
template <typename T, void (*Close)(T*)>
class ThreadObjectPool {
 public:
  // A kept object, or null when none is free.
  static T* Take() {
    std::vector<T*>& free = Free().objects;
    if (free.empty()) return nullptr;
    T* object = free.back();
    free.pop_back();
    return object;
  }
  static void Give(T* object) { Free().objects.push_back(object); }

 private:
  struct Objects {
    std::vector<T*> objects;
    ~Objects() {
      for (T* object : objects) Close(object);
    }
  };
  static Objects& Free() {
    thread_local Objects free;
    return free;
  }
};

// A line-break iterator pointed at one text, taken from a pool kept per thread. Opening an
// iterator loads and converts its break rules, which costs far more than breaking a block's few
// words, so each thread opens iterators once and points them at one text after another (setting
// the text resets all of an iterator's state, so the breaks found are those of a new one).
// Layouts nest (an inline-block's lines are laid out while its parent's are being fitted), so
// every builder holds an iterator of its own while it runs and gives it back at the end.
// Optimization: a text of plain words (HasOnlyPlainWords) takes no iterator: its breaks are
// found by NextPlainWordBreak, which answers what the iterator would.
class PooledLineBreaks {
 public:
  explicit PooledLineBreaks(std::u16string_view text) {
    if (HasOnlyPlainWords(text)) {
      plain_ = true;
      return;
    }
    breaks_ = Pool::Take();
    if (breaks_ == nullptr) {
      breaks_ = ubrk_open(UBRK_LINE, "", nullptr, 0, &status_);
      if (U_FAILURE(status_) && breaks_ != nullptr) {
        ubrk_close(breaks_);
        breaks_ = nullptr;
      }
    }
    if (breaks_ == nullptr) {
      if (U_SUCCESS(status_)) status_ = U_MEMORY_ALLOCATION_ERROR;
      return;
    }
    ubrk_setText(breaks_, text.data(), static_cast<int32_t>(text.size()), &status_);
  }
  ~PooledLineBreaks() {
    // Note: the iterator still points at the text, which may go away; nothing reads it before
    // the next holder sets its own.
    if (breaks_ != nullptr) Pool::Give(breaks_);
  }
  PooledLineBreaks(const PooledLineBreaks&) = delete;
  PooledLineBreaks& operator=(const PooledLineBreaks&) = delete;

  UBreakIterator* get() const { return breaks_; }
  // Whether the iterator was made and took the text; without one, the text has no soft breaks.
  bool usable() const { return breaks_ != nullptr && U_SUCCESS(status_); }
  // Whether the text is plain words, whose breaks NextPlainWordBreak finds (no iterator is held).
  bool plain() const { return plain_; }

 private:
  using Pool = ThreadObjectPool<UBreakIterator, ubrk_close>;
  bool plain_ = false;
  UBreakIterator* breaks_ = nullptr;
  UErrorCode status_ = U_ZERO_ERROR;
};

// A bidi paragraph object taken from a pool kept per thread, for the same reason: opening one
// per block costs its allocations every time, and setting a paragraph resets all it held.
class PooledBidi {
 public:
  // Holds none (get() is null) unless `needed`.
  explicit PooledBidi(bool needed) {
    if (!needed) return;
    bidi_ = Pool::Take();
    if (bidi_ == nullptr) bidi_ = ubidi_open();
  }
  ~PooledBidi() {
    if (bidi_ != nullptr) Pool::Give(bidi_);
  }
  PooledBidi(const PooledBidi&) = delete;
  PooledBidi& operator=(const PooledBidi&) = delete;

  // Null when none could be made.
  UBiDi* get() const { return bidi_; }

 private:
  using Pool = ThreadObjectPool<UBiDi, ubidi_close>;
  UBiDi* bidi_ = nullptr;
};

// What a text of the block gives the bidi resolution: one of its runs and that run's explicit
// embedding level.
struct WalkedRun {
  int32_t item;
  int32_t start;  // in the node's collapsed text
  int32_t stop;
  uint8_t level;
};

// The working lists a line builder fills for each line it makes (and once for its runs), kept
// from block to block so a line costs no allocations once the lists have grown. Each list is
// cleared where it is filled; none holds anything from one use to the next.
struct LineScratch {
  std::vector<WalkedRun> walked;
  std::vector<UBiDiLevel> explicit_levels;
  std::vector<LineSlice> slices;
  std::unordered_map<const LayoutNodeBase*, BoxOnLine> boxes;
  std::vector<const EdgeMark*> edges;
  std::vector<LineUnit> units;
  std::vector<UBiDiLevel> levels;
  std::vector<int32_t> order;
  std::vector<LinePart> parts;
  std::vector<PartEvent> events;
  std::vector<int32_t> stack;
  std::vector<const LayoutNodeBase*> missing;
  std::vector<std::pair<const TextItem*, SubpixelLength>> atomics;
  std::vector<SubpixelLength> slice_left;
  std::vector<int32_t> open;
  // The block's text and lists, which a builder empties when it starts (LineBuilder's text_,
  // items_, runs_ and small_caps_).
  std::u16string text;
  std::vector<TextItem> items;
  std::vector<ShapedStretch> runs;
  std::vector<bool> small_caps;
  // The lists of lines a block held until its lines were laid out again, emptied but keeping their
  // room, for the lines made next (SpareLists). The painted blobs, fonts and nodes the old boxes
  // held are let go when the lists are kept; only the storage is.
  std::vector<RootLineBox> line_list;
  std::vector<std::vector<TextBox>> text_box_lists;
  std::vector<std::vector<InlineBoxFragment>> part_lists;
  std::vector<std::vector<ShapedGlyph>> glyph_lists;
  std::vector<std::vector<SubpixelLength>> edge_lists;
};

// Keeps the storage of a block's old lines for the lines laid out after them, so that a block laid
// out again with much the same lines allocates nothing for them. What is kept is bounded: a few
// hundred lists, none longer than a long line's.
class SpareLists {
 public:
  explicit SpareLists(LineScratch& scratch) : scratch_(scratch) {}

  // Gives `lines`' storage to the spares; `lines` ends empty.
  void Keep(std::vector<RootLineBox>* lines) {
    for (RootLineBox& line : *lines) {
      for (TextBox& box : line.text_boxes) {
        Put(&box.glyphs, &scratch_.glyph_lists);
        Put(&box.character_edges, &scratch_.edge_lists);
      }
      Put(&line.text_boxes, &scratch_.text_box_lists);
      Put(&line.inline_boxes, &scratch_.part_lists);
    }
    lines->clear();
    if (lines->capacity() > scratch_.line_list.capacity() && lines->capacity() <= kLongest)
      lines->swap(scratch_.line_list);
  }
  // An empty list of lines, with room when a block's lines were kept before.
  std::vector<RootLineBox> TakeLineList() { return std::move(scratch_.line_list); }
  // A line as a new one is, its lists taken from the spares.
  RootLineBox TakeLine() {
    RootLineBox line;
    Take(&line.text_boxes, &scratch_.text_box_lists);
    Take(&line.inline_boxes, &scratch_.part_lists);
    return line;
  }
  // A text box as a new one is, its lists taken from the spares.
  TextBox TakeTextBox() {
    TextBox box;
    Take(&box.glyphs, &scratch_.glyph_lists);
    Take(&box.character_edges, &scratch_.edge_lists);
    return box;
  }

 private:
  static constexpr size_t kMostKept = 512;
  static constexpr size_t kLongest = 1024;

  template <typename T>
  static void Put(std::vector<T>* list, std::vector<std::vector<T>>* spares) {
    if (list->capacity() == 0 || list->capacity() > kLongest || spares->size() >= kMostKept) return;
    list->clear();
    spares->push_back(std::move(*list));
  }
  template <typename T>
  static void Take(std::vector<T>* list, std::vector<std::vector<T>>* spares) {
    if (spares->empty()) return;
    *list = std::move(spares->back());
    spares->pop_back();
  }

  LineScratch& scratch_;
};

// Lends a line builder the scratch of its nesting depth on this thread: an inline block laid
// out from inside a line gets a builder, and so a scratch, of its own. Builders live on the
// stack, so they end in the reverse order of their start and a depth is never lent twice.
class ScratchLease {
 public:
  ScratchLease() {
    Pool& pool = ThreadPool();
    if (pool.depth == pool.by_depth.size())
      pool.by_depth.push_back(std::make_unique<LineScratch>());
    scratch_ = pool.by_depth[pool.depth++].get();
  }
  ~ScratchLease() { --ThreadPool().depth; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;

  LineScratch& get() const { return *scratch_; }

 private:
  struct Pool {
    std::vector<std::unique_ptr<LineScratch>> by_depth;
    size_t depth = 0;
  };
  static Pool& ThreadPool() {
    thread_local Pool pool;
    return pool;
  }

  LineScratch* scratch_;
};

class LineBuilder {
 public:
  LineBuilder(LayoutNodeBase& block, const InlineLayoutInput& input)
      : block_(block), input_(input) {
    // A huge text's room is not kept for the blocks after it.
    constexpr size_t kLongestKeptText = size_t{1} << 16;
    if (text_.capacity() > kLongestKeptText) std::u16string().swap(text_);
    text_.clear();
    items_.clear();
    runs_.clear();
    small_caps_.clear();
    lines_ = spares_.TakeLineList();
    lines_.clear();
  }
  // The lines still held (a block's old lines, or lines of a builder that stored none) leave their
  // storage to the next builder at this depth.
  ~LineBuilder() { spares_.Keep(&lines_); }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  InlineLayoutResult Run(LineBoxSequence* lines);
  InlineIntrinsicWidths Measure();

 private:
  // The next break opportunity after `from` in the block's text, and whether a line must end
  // there.
  int32_t FollowingBreak(const PooledLineBreaks& breaks, int32_t from, bool* hard) const;
  void CollectText();
  void AddLineBreak(LayoutNodeBase* node);
  void TransformText(const ComputedStyle& style, int32_t start, int32_t length);
  // The font small capitals of `font` show in: its description at 70% of the size.
  std::shared_ptr<const Font> SmallCapsFont(const std::shared_ptr<const Font>& font);
  // Shapes [start, stop) of an item's text at one level, one stretch per face that draws it.
  void ShapeByFace(int32_t item_index, std::u16string_view text, int32_t start, int32_t stop,
                   uint8_t level);
  bool AddAtomicInline(LayoutNodeBase* node);
  // A block-level box inside an inline box: a line of its own between forced breaks.
  void AddBlockInInline(LayoutNodeBase* node);
  // Records where inline box `node` starts (`start`) or ends in the text; on its start, what
  // the box brings to the lines it is on.
  void AddEdge(LayoutNodeBase* node, bool start);
  void AddBoxMetrics(const LayoutNodeBase& node);
  // How far what is aligned as `node` (innermost: text aligns as its parent), reaching `extent`
  // about its own baseline, is raised above the line's baseline by the boxes from `node` up to the
  // block. The boxes met so far know their share, so deep nesting costs nothing more per item.
  SubpixelLength RaiseOf(const LayoutNodeBase* node, const VerticalExtent& extent) const;
  // What the boxes from `node` up add to the raise of a box inside them.
  SubpixelLength OuterRaise(const LayoutNodeBase* node) const;
  // Decides which side of its offset each edge goes with, once the whole text is known, and
  // whether the edges after the text's last forced break make a line of their own.
  void SettleEdges();
  // Pairs the start and end edges of the boxes that clone their decorations.
  void PairClonedEdges();
  // The room the edges that go with [start, end) of the block's text take.
  SubpixelLength EdgesWidth(int32_t start, int32_t end) const;
  // The room a line [start, end) of the block's text gives, beyond EdgesWidth, to the edges
  // of the boxes cloning their decorations that it holds a piece of but not that edge of.
  SubpixelLength ClonedEdgesWidth(int32_t start, int32_t end) const;
  // Whether the edge goes with the line [start, end) of the block's text. A line of no text (a
  // block whose content is only inline boxes' edges, or those after its last forced break) holds
  // the edges that go forward from its offset.
  static bool EdgeOnLine(const EdgeMark& edge, int32_t start, int32_t end) {
    return (edge.offset > start && edge.offset < end) || (edge.offset == start && edge.forward) ||
           (edge.offset == end && !edge.forward && start < end);
  }
  void AddOutOfFlow(LayoutNodeBase* node);
  // The floats and out-of-flow boxes met on the line being built. A float at a break
  // opportunity (`at_break`) needs room beside the line's content before it; one inside an
  // unbreakable piece needs room beside the whole piece, which cannot leave the line without
  // it. `before` is the width of the line before the piece, `piece` the piece's own.
  void PlaceFloatsAt(int32_t offset, bool line_has_content, SubpixelLength before,
                     SubpixelLength piece);
  void TakeOutOfFlowInside(int32_t start, int32_t stop, bool include_stop, bool line_has_content,
                           SubpixelLength before, SubpixelLength piece);
  // Those still unmet once every line is laid out: below the last line, at the content's start.
  void PlaceOutOfFlowAfterLines();
  void MakeRuns();
  // Hands the runs a measure shaped to their texts' records, for the line layout after it; the
  // layout drops those it did not take (and, for a block that keeps its runs, keeps a copy of
  // each it made).
  void KeepShapedRuns(bool copy = false);
  void DropKeptRuns();
  // Shapes the runs of a left-to-right block whose texts are its own children and hold only
  // left-to-right characters, numbers and neutrals; false (nothing shaped) for any other block.
  bool ShapeLeftToRightChildren();
  // Whether the whole text makes one line that no break opportunity is needed for: it has no
  // forced break, nothing that changes the room as the line fills, and no prefix of it is wider
  // than the line. When it does, `needed` is the narrowest line it would still fit so (its widest
  // prefix) and `height` the height the line's room was asked for.
  bool FitsOnOneLine(SubpixelLength* needed, SubpixelLength* height) const;
  // Leaves with the block's lines what they were made from, when they are one unbroken line of
  // the block's own text (OneLineRecord), for the next layout to keep them when it can.
  void RecordOneLine(LineBoxSequence* lines, SubpixelLength needed, SubpixelLength height) const;
  // The advance of the text in [start, end) of the block's text.
  SubpixelLength TextWidth(int32_t start, int32_t end) const;
  // Makes room in the line list for about as many lines as the text from `start` fills, so that
  // a block of a few lines grows the list once.
  void ReserveLines(int32_t start);
  // The room a piece of the line that ends at break opportunity `end` takes when the spaces
  // from `content_end` on hang: its text up to them and every edge that goes with it. Hanging
  // spaces take no room at the end of a line, but an inline box ending after them still has its
  // end edge there, right after the content.
  SubpixelLength ContentWidth(int32_t start, int32_t content_end, int32_t end) const {
    return TextWidth(start, content_end) + EdgesWidth(start, end);
  }
  const TextItem& ItemAt(int32_t offset) const;
  bool CanWrapAt(int32_t offset) const;
  bool Hangs(int32_t offset) const;
  // The text box that shows [start, end) of the block's text (a part of `run`) from `x`. With
  // `owner` (the run itself, when the box shows all of it and no other box will show any of it)
  // the box takes the run's glyphs instead of copying them.
  TextBox MakeTextBox(const ShapedStretch* run, int32_t start, int32_t end, SubpixelLength x,
                      SubpixelLength line_baseline, ShapedStretch* owner) const;
  // Makes the line of [start, end) of the block's text, whose content ends at `content_end`
  // (the spaces after it hang).
  void EmitLine(int32_t start, int32_t content_end, int32_t end);
  // The units of the line, in logical order, and the boxes with edges on it.
  // Fills `units` (cleared first); `edges` is working room.
  void ArrangeUnits(const std::vector<LineSlice>& slices, int32_t start, int32_t content_end,
                    int32_t end, std::unordered_map<const LayoutNodeBase*, BoxOnLine>* boxes,
                    std::vector<const EdgeMark*>* edges, std::vector<LineUnit>* units) const;
  // The parts of the boxes on the line, the units being in visual order `order`, and the walk
  // over them from the left.
  // Fills `parts` and `events` (cleared first) with the scratch's stack and missing lists as
  // working room.
  void MakeParts(const std::vector<LineSlice>& slices, const std::vector<LineUnit>& units,
                 const std::vector<int32_t>& order,
                 std::unordered_map<const LayoutNodeBase*, BoxOnLine>* boxes,
                 std::vector<LinePart>* parts, std::vector<PartEvent>* events) const;
  const InlineBoxMetrics& MetricsOf(const LayoutNodeBase& box) const;
  // The width the next line may fill and where it starts: the first line is indented, and
  // floats beside the line narrow it.
  SubpixelLength LineWidth() const { return LineWidthIn(RoomHere()); }
  SubpixelLength LineWidthFor(SubpixelLength height) const { return LineWidthIn(RoomFor(height)); }
  SubpixelLength LineWidthIn(const LineOffsets::Room& room) const {
    const SubpixelLength width = room.width;
    return std::max(SubpixelLength(), IndentsNextLine() ? width - input_.first_line_indent : width);
  }
  SubpixelLength LineStartIn(const LineOffsets::Room& room) const {
    const bool rtl = block_.style() != nullptr && block_.style()->IsRightToLeft();
    const SubpixelLength start = room.start;
    return IndentsNextLine() && !rtl ? start + input_.first_line_indent : start;
  }
  // Whether the text indent applies to the next line: the first line and, with each-line, every
  // line after a forced break; hanging indents all the other lines instead.
  bool IndentsNextLine() const {
    const bool starts_paragraph =
        lines_.empty() || (input_.indent_each_line && after_forced_break_);
    return starts_paragraph != input_.indent_hanging;
  }
  // The room of the line being fitted, as tall as what it holds so far.
  LineOffsets::Room RoomHere() const { return RoomFor(line_reach_.Height()); }
  // The room of a line at y_ that is `height` tall: every float beside any part of it narrows it.
  LineOffsets::Room RoomFor(SubpixelLength height) const {
    if (input_.line_offsets == nullptr) {
      return {input_.content_start, input_.line_width_available};
    }
    return input_.line_offsets->RoomAt(y_, height);
  }
  // `reach` with the content of [start, end) of the block's text counted in: its runs and the
  // inline boxes around them, and the boxes whose edges go with it, as the line that holds it
  // counts them.
  LineReach ReachWith(LineReach reach, int32_t start, int32_t end) const;

  LayoutNodeBase& block_;
  const InlineLayoutInput& input_;
  ScratchLease lease_;
  LineScratch& scratch_ = lease_.get();
  // Mutable: the const steps that make text boxes take their lists from it.
  mutable SpareLists spares_{scratch_};
  // Atomic boxes are asked for their intrinsic widths instead of being laid out.
  bool measuring_ = false;

 public:
  void set_measuring() { measuring_ = true; }
  // Lays out (or measures) only the first line, with the nodes' first-line styles, and stops
  // after it; stopped_at() then says where the rest begins (-1: it ended the content).
  void set_first_line_only() { first_line_ = true; }
  int32_t stopped_at() const { return stopped_at_; }
  // Lays out the lines after `first`'s first line (or all of them, when the two do not see the
  // same text), starting below it.
  void set_resume_after(LineBuilder* first) { resume_from_ = first; }

 private:
  const ComputedStyle* StyleOf(const LayoutNodeBase& node) const {
    return LineStyleOf(node, first_line_);
  }
  // Takes over `first`'s first line when both builders collected the same text: the lines,
  // where the next goes, and the floats and out-of-flow boxes already met. Returns the offset
  // the rest starts from (0 when the texts differ and every line is laid out here).
  int32_t TakeFirstLine(LineBuilder& first);

  bool first_line_ = false;
  int32_t stopped_at_ = -1;
  LineBuilder* resume_from_ = nullptr;

 private:
  std::u16string& text_ = scratch_.text;
  // Per unit of text_: shown as a smaller capital (small-caps); shorter than text_ when the
  // units after its end are not. Kept in the scratch of the
  // builder's depth, as are text_, items_ and runs_, so that a block costs no allocation for them
  // once they have grown.
  std::vector<bool>& small_caps_ = scratch_.small_caps;
  std::map<const Font*, std::shared_ptr<const Font>> small_caps_fonts_;
  std::vector<TextItem>& items_ = scratch_.items;
  // The inline boxes' edges, in the order the text meets them.
  std::vector<EdgeMark> edges_;
  // The boxes among them that clone their decorations, in the order their start edges come
  // (paired once the text is collected).
  std::vector<ClonedBoxEdges> cloned_boxes_;
  std::unordered_map<const LayoutNodeBase*, InlineBoxMetrics> box_metrics_;
  // The edges after the text's last forced break (all of them, in a block without text) make
  // one more line.
  bool line_after_last_break_ = false;
  std::vector<ShapedStretch>& runs_ = scratch_.runs;
  VerticalExtent strut_;
  // How far the line being fitted reaches with what it holds so far.
  LineReach line_reach_;
  // The block's style on the lines being built and its font, which strut_ was found with.
  void UseBlockFont();
  const ComputedStyle* block_font_style_ = nullptr;
  std::shared_ptr<const Font> block_font_;
  SubpixelLength y_;
  std::vector<RootLineBox> lines_;
  // The last line made ended at a forced break.
  bool after_forced_break_ = false;
  std::vector<OutOfFlowItem> out_of_flow_;
  size_t next_out_of_flow_ = 0;
  // Out-of-flow boxes on the line being built, by their offset; floats that go below it.
  std::vector<std::pair<LayoutNodeBase*, int32_t>> line_out_of_flow_;
  std::vector<LayoutNodeBase*> floats_below_line_;
};

void LineBuilder::CollectText() {
  // Leading white space at the start of the block collapses away.
  bool after_collapsible_space = true;
  bool end_of_inline = false;
  // The walk reports each inline box when it enters it and again when it leaves it, so that the
  // box's edges are met where its content starts and ends.
  for (LayoutNodeBase* node = InlineWalkerInit(&block_, nullptr); node != nullptr;
       node = NextInlineNode(&block_, node, nullptr, true, &end_of_inline)) {
    if (HasInlineBoxEdges(*node)) {
      AddEdge(node, !end_of_inline);
      continue;
    }
    if (node->IsLineBreak()) {
      if (end_of_inline) continue;
      AddLineBreak(node);
      // Spaces at the start of the next line collapse away.
      after_collapsible_space = true;
      continue;
    }
    if (node->IsBox() && (node->IsFloating() || node->IsOutOfFlowPositioned())) {
      AddOutOfFlow(node);
      continue;
    }
    if (node->HasFlagA(LayoutNodeBase::kAtomicInlineLevel) && node->IsBox()) {
      if (AddAtomicInline(node)) after_collapsible_space = false;
      continue;
    }
    if (node->IsBox() && !node->IsInlineLevel()) {
      AddBlockInInline(node);
      // Spaces at the start of the line after the block collapse away.
      after_collapsible_space = true;
      continue;
    }
    LayoutTextRecord* record = node->layout_text();
    if (record == nullptr || node->style() == nullptr || StyleOf(*node) == nullptr) continue;
    const ComputedStyle& style = *StyleOf(*node);
    // White space is the node's own on every line, so that both styles collapse the text alike
    // and offsets agree between the first line and the rest.
    const WhiteSpace white_space = WhiteSpaceOf(*node->style());
    record->Collapse(white_space, after_collapsible_space);
    const std::u16string& collapsed = record->collapsed().text();
    if (collapsed.empty()) continue;
    after_collapsible_space = record->collapsed().ends_with_collapsible_space();
    // A text of the block's own style (text inherits it unless a rule styles the text's own
    // box) takes the font and extent the block's strut was found with.
    const bool block_style = &style == block_font_style_;
    std::shared_ptr<const Font> font = block_style ? block_font_ : FontForStyle(style);
    // Without any installed font the text takes no room: layout never fails on it.
    if (font == nullptr) continue;
    TextItem item;
    item.node = node;
    item.white_space = white_space;
    item.start = static_cast<int32_t>(text_.size());
    item.length = static_cast<int32_t>(collapsed.size());
    item.extent =
        WithEmphasisRoom(block_style ? strut_ : ExtentFor(style, font->metrics()), style, *font);
    item.raise = RaiseOf(node->parent(), item.extent);
    item.font = std::move(font);
    text_ += collapsed;
    TransformText(style, item.start, item.length);
    // The node's text as it is shown, for those that read the text a page shows.
    record->SetShownCollapsedText(std::u16string_view(text_).substr(item.start, item.length));
    items_.push_back(std::move(item));
  }
}

void LineBuilder::TransformText(const ComputedStyle& style, int32_t start, int32_t length) {
  // text-transform (word 2 bits 21-22: capitalize, uppercase, lowercase, none) maps each
  // character to one of the same length, so offsets stay those of the collapsed text.
  const uint32_t transform = style.Bits(2, 21, 2);
  // font-variant-caps (the font's bits 6-8): small-caps shows lowercase letters as smaller
  // capitals.
  const bool small_caps = ((style.FontDescription().bits_a >> 6) & 7) == 1;
  if (transform == 3 && !small_caps) return;
  // Units past the list's end are not small capitals: it grows only to hold those that are.
  if (small_caps) small_caps_.resize(text_.size(), false);
  for (int32_t i = start; i < start + length;) {
    UChar32 c = text_[i];
    int32_t units = 1;
    if (U16_IS_LEAD(c) && i + 1 < start + length && U16_IS_TRAIL(text_[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(c, text_[i + 1]);
      units = 2;
    }
    UChar32 mapped = c;
    if (transform == 1) {
      mapped = u_toupper(c);
    } else if (transform == 2) {
      mapped = u_tolower(c);
    } else if (transform == 0) {
      // A letter after anything but a letter, a digit or an apostrophe starts a word.
      UChar32 before = 0;
      if (i > 0) {
        int32_t at = i;
        U16_PREV(text_.data(), 0, at, before);
      }
      if (i == 0 || !(u_isalnum(before) || before == u'\'' || before == 0x2019)) {
        mapped = u_totitle(c);
      }
    }
    if (small_caps && u_islower(mapped) && u_toupper(mapped) != mapped) {
      mapped = u_toupper(mapped);
      for (int32_t k = 0; k < units; ++k) small_caps_[i + k] = true;
    }
    if (mapped != c && U16_LENGTH(mapped) == units) {
      if (units == 1) {
        text_[i] = static_cast<char16_t>(mapped);
      } else {
        text_[i] = U16_LEAD(mapped);
        text_[i + 1] = U16_TRAIL(mapped);
      }
    }
    i += units;
  }
}

void LineBuilder::AddLineBreak(LayoutNodeBase* node) {
  const ComputedStyle* style = StyleOf(*node);
  if (style == nullptr) return;
  std::shared_ptr<const Font> font = FontForStyle(*style);
  if (font == nullptr) return;
  TextItem item;
  item.node = node;
  item.white_space = WhiteSpace::kPreLine;
  item.start = static_cast<int32_t>(text_.size());
  item.length = 1;
  item.extent = ExtentFor(*style, font->metrics());
  item.font = std::move(font);
  item.line_break = true;
  text_ += u'\n';
  items_.push_back(std::move(item));
}

bool LineBuilder::AddAtomicInline(LayoutNodeBase* node) {
  if (input_.atomic_inlines == nullptr) return false;
  AtomicInlineLayout::Metrics metrics;
  SubpixelLength min_width;
  if (measuring_) {
    const SubpixelPair widths = input_.atomic_inlines->IntrinsicWidths(*node);
    min_width = widths.first;
    metrics.width = widths.second;
  } else {
    metrics = input_.atomic_inlines->LayOut(*node);
    min_width = metrics.width;
  }
  TextItem item;
  item.node = node;
  // Wrapping around the box follows the text it sits in.
  const LayoutNodeBase* parent = node->parent();
  const ComputedStyle* around =
      parent != nullptr && parent->style() != nullptr ? parent->style() : node->style();
  item.white_space = around != nullptr ? WhiteSpaceOf(*around) : WhiteSpace::kNormal;
  item.start = static_cast<int32_t>(text_.size());
  item.length = 1;
  item.extent = {metrics.baseline, metrics.height - metrics.baseline};
  item.raise = RaiseOf(node, item.extent);
  item.atomic = true;
  item.atomic_width = metrics.width;
  item.atomic_min_width = min_width;
  item.atomic_baseline = metrics.baseline;
  if (const ComputedStyle* style = StyleOf(*node)) {
    const uint32_t kind = style->Bits(1, 21, 4);
    if (kind == kAlignTop) item.line_edge = TextItem::LineEdge::kTop;
    if (kind == kAlignBottom) item.line_edge = TextItem::LineEdge::kBottom;
  }
  text_ += u'\uFFFC';
  items_.push_back(std::move(item));
  return true;
}

void LineBuilder::AddBlockInInline(LayoutNodeBase* node) {
  if (input_.atomic_inlines == nullptr) return;
  // The inline content before the block ends its line, as the content after it starts one.
  if (!text_.empty() && text_.back() != u'\n') AddLineBreak(node);
  AtomicInlineLayout::Metrics metrics;
  SubpixelLength min_width;
  if (measuring_) {
    const SubpixelPair widths = input_.atomic_inlines->IntrinsicWidths(*node);
    min_width = widths.first;
    metrics.width = widths.second;
  } else {
    metrics = input_.atomic_inlines->LayOutBlock(*node);
    min_width = metrics.width;
  }
  TextItem item;
  item.node = node;
  item.start = static_cast<int32_t>(text_.size());
  item.length = 1;
  // All of it above the baseline, which is its margin box's bottom: the line is as tall as it.
  item.extent = {metrics.height, SubpixelLength()};
  item.atomic = true;
  item.block = true;
  item.atomic_width = metrics.width;
  item.atomic_min_width = min_width;
  item.atomic_baseline = metrics.height;
  text_ += u'\uFFFC';
  items_.push_back(std::move(item));
  AddLineBreak(node);
}

void LineBuilder::AddEdge(LayoutNodeBase* node, bool start) {
  const ComputedStyle& style = StyleOf(*node) != nullptr ? *StyleOf(*node) : *node->style();
  EdgeMark edge;
  edge.box = node;
  edge.offset = static_cast<int32_t>(text_.size());
  edge.start = start;
  edge.rtl = style.IsRightToLeft();
  edge.clone = ClonesBoxDecorations(style);
  // The start edge is the left one from left to right; the end edge the other.
  const int side = start != edge.rtl ? kLeftSide : kRightSide;
  // Percentages resolve against the block's content width, as a block's own margins and padding
  // do against their containing block's.
  const SubpixelLength base = input_.line_width_available;
  edge.margin = LengthMinimumValue(style.box().margins[side], base);
  edge.border_padding =
      SubpixelLength::FromFloat(style.box().edges.edges[side].UsedWidth()) +
      std::max(SubpixelLength(), LengthMinimumValue(style.box().paddings[side], base));
  edges_.push_back(edge);
  if (start) AddBoxMetrics(*node);
}

void LineBuilder::AddBoxMetrics(const LayoutNodeBase& node) {
  const ComputedStyle& style = StyleOf(node) != nullptr ? *StyleOf(node) : *node.style();
  InlineBoxMetrics metrics;
  SubpixelLength ascent;
  SubpixelLength descent;
  if (std::shared_ptr<const Font> font = FontForStyle(style)) {
    metrics.has_font = true;
    metrics.extent = ExtentFor(style, font->metrics());
    ascent = SubpixelLength::FromInt(font->metrics().ascent);
    descent = SubpixelLength::FromInt(font->metrics().descent);
  }
  metrics.raise = RaiseOf(&node, metrics.extent);
  metrics.outer_raise =
      (TakesAlignment(node) ? AlignmentRaise(node, VerticalExtent(), false, first_line_)
                            : SubpixelLength()) +
      OuterRaise(node.parent());
  // Its top and bottom borders and padding reach above and below its content area without
  // taking room on the line.
  const SubpixelLength base = input_.line_width_available;
  auto outset = [&](int side) {
    return SubpixelLength::FromFloat(style.box().edges.edges[side].UsedWidth()) +
           std::max(SubpixelLength(), LengthMinimumValue(style.box().paddings[side], base));
  };
  metrics.above = ascent + outset(kTopSide);
  metrics.below = descent + outset(kBottomSide);
  box_metrics_[&node] = metrics;
}

SubpixelLength LineBuilder::OuterRaise(const LayoutNodeBase* node) const {
  SubpixelLength raise;
  for (const LayoutNodeBase* n = node; n != nullptr && n != &block_; n = n->parent()) {
    auto known = box_metrics_.find(n);
    if (known != box_metrics_.end()) return raise + known->second.outer_raise;
    if (TakesAlignment(*n)) raise += AlignmentRaise(*n, VerticalExtent(), false, first_line_);
  }
  return raise;
}

SubpixelLength LineBuilder::RaiseOf(const LayoutNodeBase* node,
                                    const VerticalExtent& extent) const {
  if (node == nullptr || node == &block_) return SubpixelLength();
  if (!TakesAlignment(*node)) return RaiseFor(node, block_, extent, first_line_);
  return AlignmentRaise(*node, extent, true, first_line_) + OuterRaise(node->parent());
}

void LineBuilder::SettleEdges() {
  const int32_t length = static_cast<int32_t>(text_.size());
  // An inline box whose margin, border or padding on its start or end side is not zero makes
  // the line it is on exist, even with nothing else there: the edges after the text's last
  // forced break (or all of them, in a block without text) then make a line of their own.
  // Otherwise they go with the text before them.
  bool after_last_break = length == 0 || text_.back() == u'\n';
  bool makes_line = false;
  for (size_t i = 0; i < edges_.size();) {
    const int32_t offset = edges_[i].offset;
    bool opened = false;
    for (; i < edges_.size() && edges_[i].offset == offset; ++i) {
      opened = opened || edges_[i].start;
      edges_[i].forward = opened;
      if (offset == length && opened) {
        makes_line = makes_line || edges_[i].margin != SubpixelLength() ||
                     edges_[i].border_padding != SubpixelLength();
      }
    }
  }
  line_after_last_break_ = after_last_break && makes_line;
  PairClonedEdges();
  if (line_after_last_break_) return;
  for (auto edge = edges_.rbegin(); edge != edges_.rend() && edge->offset == length; ++edge) {
    edge->forward = false;
  }
}

void LineBuilder::PairClonedEdges() {
  cloned_boxes_.clear();
  std::unordered_map<const LayoutNodeBase*, size_t> open;
  for (size_t i = 0; i < edges_.size(); ++i) {
    const EdgeMark& edge = edges_[i];
    if (!edge.clone) continue;
    if (edge.start) {
      open[edge.box] = cloned_boxes_.size();
      cloned_boxes_.push_back({i, i});
      continue;
    }
    auto found = open.find(edge.box);
    if (found == open.end()) continue;
    cloned_boxes_[found->second].end = i;
    open.erase(found);
  }
  // Note: a box whose end edge never came (none should) keeps its start edge as both ends and
  // so adds nothing at the breaks.
}

SubpixelLength LineBuilder::ClonedEdgesWidth(int32_t start, int32_t end) const {
  SubpixelLength width;
  if (start >= end) return width;
  for (const ClonedBoxEdges& box : cloned_boxes_) {
    const EdgeMark& opening = edges_[box.start];
    const EdgeMark& closing = edges_[box.end];
    // Ordered by their start edges: the rest start after the line.
    if (opening.offset >= end) break;
    if (box.start == box.end || closing.offset <= start) continue;
    if (!EdgeOnLine(opening, start, end)) width += opening.width();
    if (!EdgeOnLine(closing, start, end)) width += closing.width();
  }
  return width;
}

SubpixelLength LineBuilder::EdgesWidth(int32_t start, int32_t end) const {
  SubpixelLength width;
  auto it =
      std::lower_bound(edges_.begin(), edges_.end(), start,
                       [](const EdgeMark& edge, int32_t offset) { return edge.offset < offset; });
  for (; it != edges_.end() && it->offset <= end; ++it) {
    if (EdgeOnLine(*it, start, end)) width += it->width();
  }
  return width;
}

void LineBuilder::AddOutOfFlow(LayoutNodeBase* node) {
  if (measuring_ || input_.out_of_flow == nullptr) return;
  OutOfFlowItem item;
  item.node = node;
  item.offset = static_cast<int32_t>(text_.size());
  item.floating = node->IsFloating();
  if (item.floating) item.width = input_.out_of_flow->LayOutFloat(*node);
  out_of_flow_.push_back(item);
}

void LineBuilder::PlaceFloatsAt(int32_t offset, bool line_has_content, SubpixelLength before,
                                SubpixelLength piece) {
  while (next_out_of_flow_ < out_of_flow_.size() &&
         out_of_flow_[next_out_of_flow_].offset == offset &&
         out_of_flow_[next_out_of_flow_].floating) {
    const OutOfFlowItem& item = out_of_flow_[next_out_of_flow_++];
    // On this line when the line is still empty or the float fits beside its content; it
    // narrows what follows on the line, and the content already there moves aside. Once one
    // waits below the line, those after it wait too: a float goes no higher than one before it.
    if (floats_below_line_.empty() &&
        (!line_has_content || before + piece + item.width <= LineWidth())) {
      input_.out_of_flow->PlaceFloat(*item.node, y_);
    } else {
      floats_below_line_.push_back(item.node);
    }
  }
}

void LineBuilder::TakeOutOfFlowInside(int32_t start, int32_t stop, bool include_stop,
                                      bool line_has_content, SubpixelLength before,
                                      SubpixelLength piece) {
  while (next_out_of_flow_ < out_of_flow_.size()) {
    const OutOfFlowItem& item = out_of_flow_[next_out_of_flow_];
    if (item.offset < start || item.offset > stop || (item.offset == stop && !include_stop)) {
      return;
    }
    if (item.floating) {
      PlaceFloatsAt(item.offset, line_has_content, before, piece);
      continue;
    }
    line_out_of_flow_.emplace_back(item.node, item.offset);
    ++next_out_of_flow_;
  }
}

void LineBuilder::PlaceOutOfFlowAfterLines() {
  for (LayoutNodeBase* node : floats_below_line_) input_.out_of_flow->PlaceFloat(*node, y_);
  floats_below_line_.clear();
  const bool rtl = block_.style() != nullptr && block_.style()->IsRightToLeft();
  for (; next_out_of_flow_ < out_of_flow_.size(); ++next_out_of_flow_) {
    const OutOfFlowItem& item = out_of_flow_[next_out_of_flow_];
    if (item.floating) {
      input_.out_of_flow->PlaceFloat(*item.node, y_);
    } else {
      const SubpixelLength x =
          rtl ? input_.content_start + input_.line_width_available : input_.content_start;
      input_.out_of_flow->SetStaticPosition(*item.node, {x, y_});
    }
  }
}

// Whether `text`, at the explicit levels `levels` (one per unit), resolves to level 0 throughout
// in a left-to-right paragraph without the bidi algorithm: every explicit level is 0 (no
// embedding, no override) and no unit is U+0590 or above, so that the text holds only
// left-to-right characters, European numbers and neutrals, which rule W7 and rules N1 and N2
// all resolve to the paragraph's direction.
bool IsLeftToRightOnly(std::u16string_view text, const std::vector<UBiDiLevel>& levels) {
  char16_t highest = 0;
  for (const char16_t unit : text) highest = std::max(highest, unit);
  if (highest >= 0x0590) return false;
  UBiDiLevel any = 0;
  for (const UBiDiLevel level : levels) any |= level;
  return any == 0;
}

// The first strong direction class of `text` (numbers count), or ON when it has none.
uint8_t FirstStrongDirection(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    UChar32 c = text[i];
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(c, text[++i]);
    }
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT:
        return kDirectionL;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        return kDirectionR;
      case U_EUROPEAN_NUMBER:
        return kDirectionEN;
      case U_ARABIC_NUMBER:
        return kDirectionAN;
      default:
        break;
    }
  }
  return kDirectionON;
}

void LineBuilder::MakeRuns() {
  // The walk gives each text its runs and explicit embedding level; ICU's bidi algorithm then
  // resolves the level of every character within them, and each stretch of one level is shaped
  // once.
  // Optimization: in a left-to-right block whose texts are all its own children (no inline box
  // opens an embedding or an override around any) and hold no unit from U+0590 up, every
  // explicit level is the paragraph's, 0, and so is every resolved one (see IsLeftToRightOnly):
  // each text is shaped whole at level 0, in the pieces the walk below would cut it into.
  if (ShapeLeftToRightChildren()) return;
  std::vector<WalkedRun>& walked = scratch_.walked;
  walked.clear();
  std::vector<UBiDiLevel>& explicit_levels = scratch_.explicit_levels;
  explicit_levels.assign(text_.size(), 0);
  DirectionalRunResolver resolver(&block_);
  const UBiDiLevel paragraph_level = static_cast<UBiDiLevel>(resolver.context()->level());
  bool end_of_inline = false;
  size_t next_item = 0;
  for (LayoutNodeBase* node = InlineWalkerInit(&block_, &resolver); node != nullptr;
       node = NextInlineNode(&block_, node, &resolver, false, &end_of_inline)) {
    if (next_item >= items_.size()) break;
    if (items_[next_item].node != node) continue;
    const TextItem& item = items_[next_item];
    if (item.line_break || item.atomic) {
      UBiDiLevel level = static_cast<UBiDiLevel>(resolver.context()->level());
      // A block inside an inline box brings the forced breaks around it as items of its own.
      while (next_item < items_.size() && items_[next_item].node == node) {
        explicit_levels[items_[next_item].start] = level;
        walked.push_back({static_cast<int32_t>(next_item), 0, 1, level});
        ++next_item;
      }
      continue;
    }
    const std::u16string& text = node->layout_text()->collapsed().text();
    resolver.CommitExplicitEmbedding();
    resolver.set_current_direction(FirstStrongDirection(text));
    UBiDiLevel level = static_cast<UBiDiLevel>(resolver.context()->level());
    if (resolver.context()->override()) level |= UBIDI_LEVEL_OVERRIDE;
    std::fill(explicit_levels.begin() + item.start,
              explicit_levels.begin() + item.start + item.length, level);
    resolver.AppendRunsForNode(node, 0, item.length);
    for (DirectionalRun* run = resolver.first_run(); run != nullptr; run = run->next) {
      walked.push_back({static_cast<int32_t>(next_item), run->start, run->stop, run->level});
    }
    resolver.ClearRuns();
    ++next_item;
  }

  const UBiDiLevel* levels = nullptr;
  UErrorCode status = U_ZERO_ERROR;
  // Optimization: in a left-to-right paragraph whose text has no explicit level above 0 and no
  // unit from U+0590 up (below it no character is right to left, an Arabic number or a
  // directional formatting character), the algorithm resolves every character to level 0, which
  // are the explicit levels themselves.
  if (paragraph_level == 0 && IsLeftToRightOnly(text_, explicit_levels)) {
    levels = explicit_levels.data();
  }
  const PooledBidi pooled_bidi(levels == nullptr);
  UBiDi* bidi = pooled_bidi.get();
  if (bidi != nullptr && !text_.empty()) {
    ubidi_setPara(bidi, text_.data(), static_cast<int32_t>(text_.size()), paragraph_level,
                  explicit_levels.data(), &status);
    if (U_SUCCESS(status)) levels = ubidi_getLevels(bidi, &status);
    if (U_FAILURE(status)) levels = nullptr;
  }
  for (const WalkedRun& run : walked) {
    const TextItem& item = items_[run.item];
    // The block's text: the node's collapsed text as text-transform shows it.
    const std::u16string_view text =
        item.line_break ? std::u16string_view(u"\n")
        : item.atomic   ? std::u16string_view(u"\uFFFC")
                        : std::u16string_view(text_).substr(item.start, item.length);
    int32_t start = run.start;
    while (start < run.stop) {
      // Without resolved levels (ICU failed) the run keeps the level it was made with.
      const UBiDiLevel level = levels != nullptr ? levels[item.start + start] : run.level;
      int32_t stop = start + 1;
      while (stop < run.stop && levels != nullptr && levels[item.start + stop] == level) ++stop;
      if (levels == nullptr) stop = run.stop;
      ShapeByFace(run.item, text, start, stop, level);
      start = stop;
    }
  }
}

bool LineBuilder::ShapeLeftToRightChildren() {
  if (block_.style() != nullptr && block_.style()->IsRightToLeft()) return false;
  for (const TextItem& item : items_) {
    if (item.node->parent() != &block_) return false;
  }
  char16_t highest = 0;
  for (const char16_t unit : text_) highest = std::max(highest, unit);
  if (highest >= 0x0590) return false;
  for (size_t index = 0; index < items_.size(); ++index) {
    const TextItem& item = items_[index];
    const std::u16string_view text =
        item.line_break ? std::u16string_view(u"\n")
        : item.atomic   ? std::u16string_view(u"\uFFFC")
                        : std::u16string_view(text_).substr(item.start, item.length);
    // The walk cuts a text into runs of at most kMaxRunLength units.
    for (int32_t start = 0; start < item.length; start += kMaxRunLength) {
      ShapeByFace(static_cast<int32_t>(index), text, start,
                  std::min(item.length, start + kMaxRunLength), 0);
    }
  }
  return true;
}

void LineBuilder::ShapeByFace(int32_t item_index, std::u16string_view text, int32_t start,
                              int32_t stop, uint8_t level) {
  TextItem& item = items_[item_index];
  auto add = [&](int32_t from, int32_t to, std::shared_ptr<const Font> font) {
    ShapedStretch slice;
    slice.item = item_index;
    slice.start = item.start + from;
    slice.end = item.start + to;
    slice.node_start = from;
    slice.level = level;
    if (item.atomic) {
      slice.shaped = ShapedText::Object(item.atomic_width);
    } else {
      const std::u16string_view piece = text.substr(from, to - from);
      const bool right_to_left = (level & 1) != 0;
      const FontSelectionSpec& spec = StyleOf(*item.node)->FontDescription();
      // A measure of the block just before shaped the same piece: its run is taken as it is.
      bool kept = false;
      if (LayoutTextRecord* record = item.node->layout_text(); record != nullptr) {
        std::vector<KeptShapedRun>& runs = record->kept_runs();
        for (size_t i = item.kept_in_place; i < runs.size(); ++i) {
          KeptShapedRun& run = runs[i];
          if (run.font != font || run.right_to_left != right_to_left ||
              run.letter_spacing != spec.letter_spacing || run.word_spacing != spec.word_spacing ||
              run.text != piece) {
            continue;
          }
          if (input_.keep_shaped_runs && !measuring_) {
            // The block keeps its runs after this layout: the kept one stays (moved to the
            // front, past the others still to be found, where nothing moves it again) and the
            // stretch reads it there.
            if (i != item.kept_in_place) std::swap(runs[i], runs[item.kept_in_place]);
            slice.kept = &runs[item.kept_in_place].shaped;
            ++item.kept_in_place;
          } else {
            slice.shaped = std::move(run.shaped);
            if (i + 1 != runs.size()) runs[i] = std::move(runs.back());
            runs.pop_back();
          }
          kept = true;
          break;
        }
      }
      if (!kept) {
        slice.shaped = ShapedText::Shape(*font, piece, right_to_left);
        if (spec.letter_spacing != 0 || spec.word_spacing != 0) {
          slice.shaped.AddSpacing(piece, SubpixelLength::FromFloat(spec.letter_spacing),
                                  SubpixelLength::FromFloat(spec.word_spacing));
        }
      }
    }
    slice.extent = font == item.font || StyleOf(*item.node) == nullptr
                       ? item.extent
                       : WithEmphasisRoom(ExtentFor(*StyleOf(*item.node), font->metrics()),
                                          *StyleOf(*item.node), *font);
    slice.font = std::move(font);
    runs_.push_back(std::move(slice));
    // Glyphs and line boxes are many small blocks of the system's heap, several times the text
    // they lay out: their growth is told to the memory bound, which reads the resident size after
    // every step of it, so that a page laying out a huge text ends at its bound.
    // A run holds a glyph and an offset for each unit, about.
    NoteProcessMemoryGrowth(kLineLayoutName, static_cast<uint64_t>(to - from) *
                                                 (sizeof(ShapedGlyph) + sizeof(int64_t)));
  };
  if (item.atomic || item.line_break || StyleOf(*item.node) == nullptr) {
    add(start, stop, item.font);
    return;
  }
  // Runs of one face: each character takes the item's face when it has the character, else the
  // face the style's families or the system fall back to.
  const ComputedStyle& style = *StyleOf(*item.node);
  std::shared_ptr<const Font> current;
  int32_t segment_start = start;
  for (int32_t i = start; i < stop;) {
    UChar32 c = text[i];
    int32_t next = i + 1;
    if (U16_IS_LEAD(c) && next < stop && U16_IS_TRAIL(text[next])) {
      c = U16_GET_SUPPLEMENTARY(c, text[next]);
      ++next;
    }
    const bool small = small_caps_.size() > static_cast<size_t>(item.start + i) &&
                       small_caps_[static_cast<size_t>(item.start + i)];
    // A space keeps the face in use when that face has it, so words of one face stay one run.
    // Optimization: a character the item's own face has, met while that face is in use, keeps
    // it without asking for fallback (which answers the item's face for such a character).
    if (!small && current != nullptr &&
        ((current == item.font && current->HasGlyphFor(static_cast<uint32_t>(c))) ||
         JoinsPreviousCharacter(c) || (u_isUWhiteSpace(c) && current->HasGlyphFor(c)))) {
      i = next;
      continue;
    }
    std::shared_ptr<const Font> font =
        small ? FontForCharacter(style, SmallCapsFont(item.font), static_cast<uint32_t>(c))
              : FontForCharacter(style, item.font, static_cast<uint32_t>(c));
    if (current != nullptr && font != current) {
      add(segment_start, i, std::move(current));
      segment_start = i;
    }
    current = std::move(font);
    i = next;
  }
  if (current == nullptr) current = item.font;
  add(segment_start, stop, std::move(current));
}

std::shared_ptr<const Font> LineBuilder::SmallCapsFont(const std::shared_ptr<const Font>& font) {
  auto found = small_caps_fonts_.find(font.get());
  if (found != small_caps_fonts_.end()) return found->second;
  FontDescription description = font->description();
  description.size *= 0.7f;
  std::shared_ptr<const Font> small = Font::ForDescription(description);
  if (small == nullptr) small = font;
  small_caps_fonts_.emplace(font.get(), small);
  return small;
}

SubpixelLength LineBuilder::TextWidth(int32_t start, int32_t end) const {
  SubpixelLength width;
  auto it =
      std::upper_bound(runs_.begin(), runs_.end(), start,
                       [](int32_t offset, const ShapedStretch& run) { return offset < run.end; });
  for (; it != runs_.end() && it->start < end; ++it) {
    width += it->shaped_run().WidthOf(std::max(start, it->start) - it->start,
                                      std::min(end, it->end) - it->start);
  }
  return width;
}

void LineBuilder::ReserveLines(int32_t start) {
  // The text's width over the line's, and one line more for what breaking leaves at the ends of
  // lines; a very long text's list grows as its lines come.
  constexpr int64_t kMostReservedLines = 64;
  const SubpixelLength room = LineWidth();
  if (room <= SubpixelLength()) return;
  const int64_t text_width =
      std::max<int64_t>(0, TextWidth(start, static_cast<int32_t>(text_.size())).Raw());
  const int64_t estimate = std::min(kMostReservedLines, text_width / room.Raw() + 2);
  lines_.reserve(lines_.size() + static_cast<size_t>(estimate));
}

const TextItem& LineBuilder::ItemAt(int32_t offset) const {
  auto it = std::upper_bound(items_.begin(), items_.end(), offset,
                             [](int32_t o, const TextItem& item) { return o < item.start; });
  return *(it == items_.begin() ? it : it - 1);
}

bool LineBuilder::CanWrapAt(int32_t offset) const {
  // A soft wrap belongs to the text before it.
  const WhiteSpace ws = ItemAt(offset - 1).white_space;
  return ws != WhiteSpace::kPre && ws != WhiteSpace::kNoWrap;
}

bool LineBuilder::Hangs(int32_t offset) const {
  if (text_[offset] != u' ' && text_[offset] != u'\t') return false;
  // Collapsible spaces hang at the end of a line, and so do kept ones that may wrap.
  return ItemAt(offset).white_space != WhiteSpace::kPre;
}

int32_t LineBuilder::TakeFirstLine(LineBuilder& first) {
  if (first.stopped_at_ < 0 || first.text_.size() != text_.size() ||
      first.out_of_flow_.size() != out_of_flow_.size() || first.lines_.size() != 1) {
    return 0;
  }
  y_ = first.y_;
  after_forced_break_ = first.after_forced_break_;
  lines_ = std::move(first.lines_);
  next_out_of_flow_ = first.next_out_of_flow_;
  return first.stopped_at_;
}

void LineBuilder::UseBlockFont() {
  const ComputedStyle* block_style = StyleOf(block_);
  if (block_style == nullptr) return;
  block_font_style_ = block_style;
  block_font_ = FontForStyle(*block_style);
  if (block_font_ != nullptr) strut_ = ExtentFor(*block_style, block_font_->metrics());
}

InlineLayoutResult LineBuilder::Run(LineBoxSequence* lines) {
  UseBlockFont();
  y_ = input_.content_top;
  line_reach_ = LineReach::From(strut_);
  CollectText();
  SettleEdges();
  MakeRuns();
  DropKeptRuns();
  if (input_.keep_shaped_runs) KeepShapedRuns(/*copy=*/true);
  const int32_t length = static_cast<int32_t>(text_.size());
  const int32_t start = resume_from_ != nullptr ? TakeFirstLine(*resume_from_) : 0;
  SubpixelLength one_line_needed;
  SubpixelLength one_line_height;
  bool one_line = false;
  if (length > start && start == 0 && !first_line_ &&
      FitsOnOneLine(&one_line_needed, &one_line_height)) {
    // What the greedy fitting below would make of it: one line ending at the text's end, its
    // content ending before the spaces there that hang.
    int32_t content_end = length;
    while (content_end > 0 && Hangs(content_end - 1)) --content_end;
    EmitLine(0, content_end, length);
    after_forced_break_ = false;
    one_line = true;
  } else if (length > start) {
    ReserveLines(start);
    const PooledLineBreaks breaks(text_);
    int32_t line_start = start;
    int32_t line_content_end = start;  // without the spaces that hang
    SubpixelLength line_width;         // up to the last opportunity, spaces included
    bool line_has_content = false;
    int32_t position = start;
    while (position < length) {
      auto following = [&](int32_t from, bool* hard) { return FollowingBreak(breaks, from, hard); };
      bool hard = false;
      int32_t next = following(position, &hard);
      // Text that may not wrap joins the segment after it.
      while (!hard && next < length && !CanWrapAt(next)) next = following(next, &hard);
      int32_t end = next;
      if (hard && text_[end - 1] == u'\n') --end;  // a kept newline shows nothing
      int32_t content_end = end;
      while (content_end > position && Hangs(content_end - 1)) --content_end;
      const SubpixelLength content_width = ContentWidth(position, content_end, next);
      // Floats met at this break opportunity go beside the line's content so far when they
      // fit, before the piece after them is fitted to what they leave.
      if (input_.out_of_flow != nullptr) {
        PlaceFloatsAt(position, line_has_content,
                      line_has_content ? ContentWidth(line_start, line_content_end, position)
                                       : SubpixelLength(),
                      SubpixelLength());
      }
      // The piece fits when the line with it fits the room beside the floats over the whole
      // height the line takes with it: a taller piece may meet floats further down.
      LineReach reach =
          input_.line_offsets != nullptr ? ReachWith(line_reach_, position, next) : line_reach_;
      if (line_has_content && line_width + content_width + ClonedEdgesWidth(line_start, next) >
                                  LineWidthFor(reach.Height())) {
        EmitLine(line_start, line_content_end, position);
        after_forced_break_ = false;
        if (first_line_) {
          stopped_at_ = position;
          break;
        }
        line_start = position;
        line_width = SubpixelLength();
        line_has_content = false;
        line_reach_ = LineReach::From(strut_);
        if (input_.line_offsets != nullptr) reach = ReachWith(line_reach_, position, next);
      }
      // A line whose first word does not fit beside floats goes down past them until it fits
      // or the floats end; a step that does not move down ends the search.
      // (A block inside an inline box lies over the floats: only lines go beside them.)
      while (!line_has_content && input_.line_offsets != nullptr && !ItemAt(position).block &&
             content_width + ClonedEdgesWidth(position, next) > LineWidthFor(reach.Height()) &&
             RoomFor(reach.Height()).width < input_.line_width_available) {
        const SubpixelLength next = input_.line_offsets->NextWiderRoomBelow(y_);
        if (next <= y_) break;
        y_ = next;
      }
      line_reach_ = reach;
      // What is met inside the piece (and at the very end of the text, unless a forced break
      // ends it) belongs to the line the piece is on; an out-of-flow box at a break opportunity
      // goes with the piece after it.
      if (input_.out_of_flow != nullptr) {
        TakeOutOfFlowInside(position, next, next >= length && !hard, true, line_width,
                            content_width);
      }
      line_width += TextWidth(position, end) + EdgesWidth(position, next);
      // A segment of spaces only keeps the content end of the words before it.
      if (content_end > position || !line_has_content) line_content_end = content_end;
      if (end > position) line_has_content = true;
      position = next;
      if (hard || position >= length) {
        EmitLine(line_start, line_content_end, position);
        after_forced_break_ = hard;
        if (first_line_) {
          stopped_at_ = position;
          break;
        }
        line_start = position;
        line_width = SubpixelLength();
        line_has_content = false;
        line_reach_ = LineReach::From(strut_);
      }
    }
  }
  // The first line alone: the rest is laid out with the nodes' own styles.
  if (stopped_at_ >= 0) {
    InlineLayoutResult result;
    result.height = y_ - input_.content_top;
    result.line_count = static_cast<int32_t>(lines_.size());
    return result;
  }
  // Inline boxes whose edges take room make a line even where no text is: in a block without
  // text, or after the text's last forced break.
  if (line_after_last_break_) {
    if (input_.out_of_flow != nullptr) {
      TakeOutOfFlowInside(length, length, true, false, SubpixelLength(),
                          EdgesWidth(length, length));
    }
    EmitLine(length, length, length);
  }
  if (input_.out_of_flow != nullptr) PlaceOutOfFlowAfterLines();
  InlineLayoutResult result;
  result.height = y_ - input_.content_top;
  result.line_count = static_cast<int32_t>(lines_.size());
  // The block's old lines come back here, and their storage goes to the spares when the builder
  // ends.
  if (lines != nullptr) {
    std::unique_ptr<LineLayoutRecord> old_record = lines->TakeLayoutRecord();
    std::swap(lines->mutable_lines(), lines_);
    if (one_line) {
      lines->set_layout_record(std::move(old_record));
      RecordOneLine(lines, one_line_needed, one_line_height);
    }
  }
  return result;
}

void LineBuilder::RecordOneLine(LineBoxSequence* lines, SubpixelLength needed,
                                SubpixelLength height) const {
  std::unique_ptr<LineLayoutRecord> kept = lines->TakeLayoutRecord();
  // Only a whole layout without pages, of a block whose text is all its own, laid out before
  // (one that keeps its runs): a block laid out once records nothing.
  if (!input_.keep_shaped_runs || input_.pagination != nullptr || input_.first_line_style || resume_from_ != nullptr ||
      measuring_ || block_.style() == nullptr || lines->lines().size() != 1) {
    return;
  }
  for (const TextItem& item : items_) {
    if (item.atomic || item.line_break || item.block) return;
  }
  const RootLineBox& line = lines->lines().front();
  if (!NoFloatBesideFirstLine(input_, height, line.rect.height())) return;
  // The record of the lines before is filled again in place.
  std::unique_ptr<OneLineRecord> record(static_cast<OneLineRecord*>(kept.release()));
  if (record == nullptr) record = std::make_unique<OneLineRecord>();
  if (!record->Take(block_, input_)) return;
  record->needed = needed;
  record->fit_height = height;
  record->shift = AlignmentShift(block_, line.rect.width(), FirstLineRoom(input_));
  lines->set_layout_record(std::move(record));
}

LineReach LineBuilder::ReachWith(LineReach reach, int32_t start, int32_t end) const {
  auto run =
      std::upper_bound(runs_.begin(), runs_.end(), start,
                       [](int32_t offset, const ShapedStretch& r) { return offset < r.end; });
  for (; run != runs_.end() && run->start < end; ++run) {
    const TextItem& item = items_[run->item];
    reach.Count(item, run->extent);
    for (const LayoutNodeBase* n = item.node->parent();
         n != nullptr && n != &block_ && HasInlineBoxEdges(*n); n = n->parent()) {
      reach.CountBox(MetricsOf(*n));
    }
  }
  auto edge = std::lower_bound(edges_.begin(), edges_.end(), start,
                               [](const EdgeMark& e, int32_t offset) { return e.offset < offset; });
  for (; edge != edges_.end() && edge->offset <= end; ++edge) {
    if (EdgeOnLine(*edge, start, end)) reach.CountBox(MetricsOf(*edge->box));
  }
  return reach;
}

bool LineBuilder::FitsOnOneLine(SubpixelLength* needed, SubpixelLength* height) const {
  // Inline box edges (negative margins among them), floats and out-of-flow boxes change what a
  // line may hold as it is filled, and forced breaks end lines: those take the fitting loop.
  if (!edges_.empty() || !out_of_flow_.empty()) return false;
  for (const char16_t unit : text_) {
    if ((unit < 0x20 && unit != u'\t') || unit == 0x85 || unit == 0x2028 || unit == 0x2029) {
      return false;
    }
  }
  // The loop breaks before a piece when the line up to the piece's content end would be wider
  // than the line: no prefix of the text may be (advances may be negative, with letter-spacing).
  *height = input_.line_offsets != nullptr
                ? ReachWith(LineReach::From(strut_), 0, static_cast<int32_t>(text_.size())).Height()
                : line_reach_.Height();
  const SubpixelLength line_width =
      input_.line_offsets != nullptr ? LineWidthFor(*height) : LineWidth();
  SubpixelLength before;
  SubpixelLength widest;
  for (const ShapedStretch& run : runs_) {
    const SubpixelLength prefix = before + run.shaped_run().WidestPrefix();
    if (prefix > line_width) return false;
    widest = std::max(widest, prefix);
    before += run.shaped_run().Width();
  }
  *needed = widest;
  return true;
}

int32_t LineBuilder::FollowingBreak(const PooledLineBreaks& breaks, int32_t from,
                                    bool* hard) const {
  // Plain words hold no newline and break only softly.
  if (breaks.plain()) {
    *hard = false;
    return NextPlainWordBreak(text_, from);
  }
  const int32_t length = static_cast<int32_t>(text_.size());
  const bool usable = breaks.usable();
  int32_t next = usable ? ubrk_following(breaks.get(), from) : length;
  if (next == UBRK_DONE || next <= from || next > length) next = length;
  const int32_t rule = usable && next < length ? ubrk_getRuleStatus(breaks.get()) : 0;
  *hard = text_[next - 1] == u'\n' || (rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT);
  return next;
}

void LineBuilder::KeepShapedRuns(bool copy) {
  // Only short pieces are kept, a few per text: the texts of table cells and other small
  // blocks, which are measured and then laid out; a long text's glyphs are not held twice.
  constexpr int32_t kLongestKept = 64;
  constexpr size_t kMostKeptPerText = 8;
  for (ShapedStretch& run : runs_) {
    const TextItem& item = items_[run.item];
    if (item.atomic || item.line_break || run.end - run.start > kLongestKept ||
        run.kept != nullptr) {
      continue;
    }
    LayoutTextRecord* record = item.node->layout_text();
    const ComputedStyle* style = StyleOf(*item.node);
    if (record == nullptr || style == nullptr || run.font == nullptr ||
        record->kept_runs().size() >= kMostKeptPerText) {
      continue;
    }
    const FontSelectionSpec& spec = style->FontDescription();
    // A list whose runs this layout reads in place takes room for its most at once, so that
    // they stay where they are.
    if (item.kept_in_place > 0) record->kept_runs().reserve(kMostKeptPerText);
    record->kept_runs().push_back(
        {run.font,
         std::u16string(std::u16string_view(text_).substr(run.start, run.end - run.start)),
         (run.level & 1) != 0, spec.letter_spacing, spec.word_spacing,
         copy ? run.shaped : std::move(run.shaped)});
    if (copy) {
      NoteProcessMemoryGrowth(kLineLayoutName, static_cast<uint64_t>(run.end - run.start) *
                                                   (sizeof(ShapedGlyph) + sizeof(int64_t)));
    }
  }
}

void LineBuilder::DropKeptRuns() {
  for (const TextItem& item : items_) {
    if (item.atomic || item.line_break) continue;
    if (LayoutTextRecord* record = item.node->layout_text(); record != nullptr) {
      // Those left in place for a layout that keeps its runs are at the front.
      std::vector<KeptShapedRun>& runs = record->kept_runs();
      const size_t kept = std::min(item.kept_in_place, runs.size());
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
    }
  }
}

InlineIntrinsicWidths LineBuilder::Measure() {
  // Whatever way the measure ends, its runs are kept for the layout after it.
  struct KeepRuns {
    LineBuilder* builder;
    ~KeepRuns() { builder->KeepShapedRuns(); }
  } keep{this};
  InlineIntrinsicWidths widths;
  // Texts of the block's own style take its font without looking it up again, as in Run.
  UseBlockFont();
  CollectText();
  SettleEdges();
  MakeRuns();
  const int32_t length = static_cast<int32_t>(text_.size());
  if (length == 0) {
    // Only edges: one line of them, when they make one.
    if (line_after_last_break_) {
      widths.min = widths.max = std::max(SubpixelLength(), EdgesWidth(0, 0));
    }
    return widths;
  }
  const PooledLineBreaks breaks(text_);
  // The width of the current forced line up to the last opportunity, spaces included.
  SubpixelLength line_width;
  int32_t position = resume_from_ != nullptr && resume_from_->stopped_at_ >= 0 &&
                             resume_from_->text_.size() == text_.size()
                         ? resume_from_->stopped_at_
                         : 0;
  int32_t line_start = position;
  while (position < length) {
    bool hard = false;
    int32_t next = FollowingBreak(breaks, position, &hard);
    while (!hard && next < length && !CanWrapAt(next)) {
      next = FollowingBreak(breaks, next, &hard);
    }
    int32_t end = next;
    if (hard && text_[end - 1] == u'\n') --end;
    int32_t content_end = end;
    while (content_end > position && Hangs(content_end - 1)) --content_end;
    // An atomic box may be narrower than it is laid out: its own minimum counts.
    const SubpixelLength content = ContentWidth(position, content_end, next);
    SubpixelLength piece = content;
    for (int32_t i = position; i < content_end; ++i) {
      const TextItem& item = ItemAt(i);
      if (item.atomic) piece = piece - item.atomic_width + item.atomic_min_width;
    }
    widths.min = std::max(widths.min, piece + ClonedEdgesWidth(position, next));
    widths.max = std::max(widths.max, line_width + content + ClonedEdgesWidth(line_start, next));
    line_width += TextWidth(position, end) + EdgesWidth(position, next);
    if (hard) line_width = SubpixelLength();
    position = next;
    if (hard) line_start = position;
    // Only the first forced line takes first-line styles.
    if (hard && first_line_) {
      stopped_at_ = position;
      break;
    }
  }
  if (stopped_at_ >= 0) return widths;
  // The line the edges after the last forced break make.
  if (line_after_last_break_) {
    widths.min = std::max(widths.min, EdgesWidth(length, length));
    widths.max = std::max(widths.max, EdgesWidth(length, length));
  }
  return widths;
}

TextBox LineBuilder::MakeTextBox(const ShapedStretch* run, int32_t start, int32_t end,
                                 SubpixelLength x, SubpixelLength line_baseline,
                                 ShapedStretch* owner) const {
  const TextItem& item = items_[run->item];
  TextBox box = spares_.TakeTextBox();
  box.node = item.node;
  box.start = run->node_start + (start - run->start);
  box.length = static_cast<uint16_t>(end - start);
  box.bidi_level = run->level;
  box.font = run->font;
  const int32_t local_start = start - run->start;
  const int32_t local_end = end - run->start;
  const ShapedText& shaped = run->shaped_run();
  const SubpixelLength width = shaped.WidthOf(local_start, local_end);
  const FontMetrics& metrics = run->font->metrics();
  box.baseline = line_baseline - item.raise;
  box.rect = {{x, box.baseline - SubpixelLength::FromInt(metrics.ascent)},
              {width, SubpixelLength::FromInt(metrics.ascent + metrics.descent)}};
  // The glyphs are counted first, so the box's list is allocated once.
  auto in_box = [&](const ShapedGlyph& glyph) {
    const int32_t cluster = static_cast<int32_t>(glyph.cluster);
    return cluster >= local_start && cluster < local_end;
  };
  const std::vector<ShapedGlyph>& glyphs = shaped.glyphs();
  const size_t count = static_cast<size_t>(std::count_if(glyphs.begin(), glyphs.end(), in_box));
  if (owner != nullptr && count == glyphs.size()) {
    box.glyphs = owner->shaped.TakeGlyphs();
  } else {
    box.glyphs.reserve(count);
    for (const ShapedGlyph& glyph : glyphs) {
      if (in_box(glyph)) box.glyphs.push_back(glyph);
    }
  }
  box.character_edges.reserve(static_cast<size_t>(local_end - local_start) + 1);
  shaped.AppendEdges(local_start, local_end, &box.character_edges);
  return box;
}

void LineBuilder::EmitLine(int32_t start, int32_t content_end, int32_t end) {
  RootLineBox line = spares_.TakeLine();
  line.first_line_style = first_line_;
  // The slices of runs on the line, in logical order.
  std::vector<LineSlice>& slices = scratch_.slices;
  slices.clear();
  auto first =
      std::upper_bound(runs_.begin(), runs_.end(), start,
                       [](int32_t offset, const ShapedStretch& run) { return offset < run.end; });
  for (auto run = first; run != runs_.end() && run->start < content_end; ++run) {
    const int32_t a = std::max(start, run->start);
    const int32_t b = std::min(content_end, run->end);
    if (a < b) slices.push_back({&*run, a, b});
  }
  // Optimization: a block whose content met no inline box with edges (every one the walk
  // enters has some, zero-sized or not) has no parts on its lines: a line's units are its
  // slices, and the walk over its parts is its units in visual order. The box list is then
  // neither filled nor read.
  // A block inside inline boxes makes a line of its own, on which those boxes have no part.
  const bool block_line = slices.size() == 1 && items_[slices[0].run->item].block;
  const bool without_boxes = edges_.empty() || block_line;
  std::unordered_map<const LayoutNodeBase*, BoxOnLine>& boxes = scratch_.boxes;
  if (block_line) boxes.clear();
  std::vector<LineUnit>& units = scratch_.units;
  if (without_boxes) {
    units.clear();
    for (size_t i = 0; i < slices.size(); ++i) {
      units.push_back({static_cast<int32_t>(i), nullptr, slices[i].run->level});
    }
  } else {
    boxes.clear();
    ArrangeUnits(slices, start, content_end, end, &boxes, &scratch_.edges, &units);
  }
  // A box that clones its decorations holds both its edges on every line it shows content on.
  for (const ClonedBoxEdges& cloned : cloned_boxes_) {
    const EdgeMark& opening = edges_[cloned.start];
    if (opening.offset >= end) break;
    auto found = boxes.find(opening.box);
    if (cloned.start == cloned.end || found == boxes.end() || !found->second.shows_content) {
      continue;
    }
    if (found->second.start == nullptr) found->second.start = &opening;
    if (found->second.end == nullptr) found->second.end = &edges_[cloned.end];
  }
  // Visual order by level.
  std::vector<UBiDiLevel>& levels = scratch_.levels;
  levels.clear();
  for (const LineUnit& unit : units) levels.push_back(unit.level);
  std::vector<int32_t>& order = scratch_.order;
  order.assign(units.size(), 0);
  // Units all at level 0 keep their logical order.
  if (std::all_of(levels.begin(), levels.end(), [](UBiDiLevel level) { return level == 0; })) {
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  } else {
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
  }
  std::vector<LinePart>& parts = scratch_.parts;
  std::vector<PartEvent>& events = scratch_.events;
  if (without_boxes) {
    parts.clear();
    events.clear();
    for (const int32_t u : order) events.push_back({PartEvent::kUnit, u});
  } else {
    MakeParts(slices, units, order, &boxes, &parts, &events);
  }

  // The line is tall enough for its text and atomic boxes and for the inline boxes it has parts
  // of, each about its own baseline. A block's line is as tall as the block alone.
  LineReach reach = LineReach::From(block_line ? VerticalExtent{} : strut_);
  for (const LineSlice& slice : slices) reach.Count(items_[slice.run->item], slice.run->extent);
  for (const LinePart& part : parts) reach.CountBox(MetricsOf(*part.box));
  const VerticalExtent extent = reach.Settled();
  SubpixelLength top = y_;
  if (input_.pagination != nullptr) {
    top += input_.pagination->StrutBeforeLine(static_cast<int32_t>(lines_.size()) + 1, top,
                                              extent.above + extent.below);
  }
  line.baseline = top + extent.above;

  // From the left: each part's left edge where the part opens, what it holds, its right edge
  // where it closes. A part holds its box's left edge when it is the box's left-most part and
  // the line holds that edge (the start edge from left to right, the end edge from right to
  // left), and the right edge likewise.
  // The line's room: y_ stays where the line goes until the line is made.
  const LineOffsets::Room line_room = RoomFor(extent.above + extent.below);
  const SubpixelLength line_start = block_line ? input_.content_start : LineStartIn(line_room);
  SubpixelLength x = line_start;
  // The atomic boxes on the line and where their margin boxes start.
  std::vector<std::pair<const TextItem*, SubpixelLength>>& atomics = scratch_.atomics;
  atomics.clear();
  // Where each slice starts on the line, before alignment.
  std::vector<SubpixelLength>& slice_left = scratch_.slice_left;
  slice_left.assign(slices.size(), SubpixelLength());
  std::vector<int32_t>& open = scratch_.open;
  open.clear();
  line.text_boxes.reserve(slices.size());
  auto side_edge = [&](const LinePart& part, bool left) -> const EdgeMark* {
    const BoxOnLine& box = boxes.at(part.box);
    const bool rtl = part.box->style()->IsRightToLeft();
    return left != rtl ? box.start : box.end;
  };
  for (const PartEvent& event : events) {
    if (event.kind == PartEvent::kOpen) {
      LinePart& part = parts[event.index];
      const EdgeMark* edge = side_edge(part, true);
      if (edge != nullptr && boxes.at(part.box).leftmost == event.index) {
        // The margin lies outside the border box, on its left.
        const SubpixelLength border = x + edge->margin;
        part.Hold(x, border);
        part.Border(border, x + edge->width());
        x += edge->width();
        // A cloned edge away from its place in the text is room, not the box's own edge.
        if (EdgeOnLine(*edge, start, end)) (edge->start ? part.first : part.last) = true;
      }
      open.push_back(event.index);
      continue;
    }
    if (event.kind == PartEvent::kClose) {
      LinePart& part = parts[event.index];
      const EdgeMark* edge = side_edge(part, false);
      if (edge != nullptr && boxes.at(part.box).rightmost == event.index) {
        const SubpixelLength border = x + edge->border_padding;
        part.Border(x, border);
        part.Hold(border, x + edge->width());
        x += edge->width();
        if (EdgeOnLine(*edge, start, end)) (edge->start ? part.first : part.last) = true;
      }
      open.pop_back();
      // The box around it holds all of it, margins included.
      if (!open.empty()) part.GiveTo(&parts[open.back()]);
      continue;
    }
    const LineUnit& unit = units[event.index];
    const SubpixelLength unit_left = x;
    if (unit.slice >= 0) {
      const LineSlice& slice = slices[unit.slice];
      const TextItem& item = items_[slice.run->item];
      slice_left[unit.slice] = x;
      if (item.atomic) {
        atomics.emplace_back(&item, x);
        x += item.atomic_width;
      } else {
        // A run shown whole on this line is on no other: its box takes its glyphs, unless its
        // text keeps them.
        ShapedStretch* owner = slice.start == slice.run->start && slice.end == slice.run->end &&
                                       slice.run->kept == nullptr
                                   ? &runs_[static_cast<size_t>(slice.run - runs_.data())]
                                   : nullptr;
        line.text_boxes.push_back(
            MakeTextBox(slice.run, slice.start, slice.end, x, line.baseline, owner));
        // A box holds a glyph and a character edge for each unit, about.
        NoteProcessMemoryGrowth(
            kLineLayoutName, sizeof(TextBox) + static_cast<uint64_t>(slice.end - slice.start) *
                                                   (sizeof(ShapedGlyph) + sizeof(SubpixelLength)));
        x += line.text_boxes.back().rect.width();
      }
    }
    if (!open.empty()) parts[open.back()].Border(unit_left, x);
  }
  const SubpixelLength height = extent.above + extent.below;
  // Negative margins may pull the line's end back past its start: it is then empty.
  const SubpixelLength width = std::max(SubpixelLength(), x - line_start);
  // text-align places lines' content, not blocks.
  const SubpixelLength shift =
      block_line ? SubpixelLength() : AlignmentShift(block_, width, LineWidthIn(line_room));
  if (shift != SubpixelLength()) {
    for (TextBox& box : line.text_boxes) box.rect.location.first += shift;
  }
  line.rect = {{line_start + shift, top}, {width, height}};
  if (block_line) line.block_box = items_[slices[0].run->item].node;
  line.inline_boxes.reserve(parts.size());
  for (const LinePart& part : parts) {
    const InlineBoxMetrics& metrics = MetricsOf(*part.box);
    const SubpixelLength baseline = line.baseline - metrics.raise;
    InlineBoxFragment fragment;
    fragment.node = part.box;
    fragment.rect = {
        {part.left + shift, baseline - metrics.above},
        {std::max(SubpixelLength(), part.right - part.left), metrics.above + metrics.below}};
    fragment.depth = part.depth;
    fragment.first = part.first;
    fragment.last = part.last;
    line.inline_boxes.push_back(fragment);
  }
  for (const auto& [item, left] : atomics) {
    SubpixelLength y = line.baseline - item->raise - item->atomic_baseline;
    if (item->line_edge == TextItem::LineEdge::kTop) y = top;
    if (item->line_edge == TextItem::LineEdge::kBottom) {
      y = top + height - (item->extent.above + item->extent.below);
    }
    input_.atomic_inlines->Place(*item->node, {left + shift, y});
  }
  // Where a box of no width at `offset` of the text sits: at the visual end of what comes
  // logically before it on the line, or at the visual start of the line's first slice when
  // nothing does (the right side of a right-to-left slice).
  auto point_at = [&](int32_t offset) {
    if (slices.empty()) return line_start;
    size_t index = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
      if (slices[i].start < offset) index = i;
    }
    const LineSlice& slice = slices[index];
    const ShapedStretch& run = *slice.run;
    const TextItem& item = items_[run.item];
    const int32_t at = std::clamp(offset, slice.start, slice.end);
    SubpixelLength full = item.atomic_width;
    SubpixelLength before = at == slice.end ? full : SubpixelLength();
    if (!item.atomic) {
      full = run.shaped_run().WidthOf(slice.start - run.start, slice.end - run.start);
      before = run.shaped_run().WidthOf(slice.start - run.start, at - run.start);
    }
    return (run.level & 1) != 0 ? slice_left[index] + full - before : slice_left[index] + before;
  };
  for (const auto& [node, offset] : line_out_of_flow_) {
    input_.out_of_flow->SetStaticPosition(*node, {point_at(offset) + shift, top});
  }
  line_out_of_flow_.clear();
  y_ = top + height;
  lines_.push_back(std::move(line));
  // Floats that did not fit beside the line go below it, before the next line is fitted.
  for (LayoutNodeBase* node : floats_below_line_) input_.out_of_flow->PlaceFloat(*node, y_);
  floats_below_line_.clear();
}

void LineBuilder::ArrangeUnits(const std::vector<LineSlice>& slices, int32_t start,
                               int32_t content_end, int32_t end,
                               std::unordered_map<const LayoutNodeBase*, BoxOnLine>* boxes,
                               std::vector<const EdgeMark*>* edge_list,
                               std::vector<LineUnit>* unit_list) const {
  // The edges the line holds, by box.
  std::vector<const EdgeMark*>& edges = *edge_list;
  edges.clear();
  auto first_edge =
      std::lower_bound(edges_.begin(), edges_.end(), start,
                       [](const EdgeMark& edge, int32_t offset) { return edge.offset < offset; });
  for (auto edge = first_edge; edge != edges_.end() && edge->offset <= end; ++edge) {
    if (!EdgeOnLine(*edge, start, end)) continue;
    BoxOnLine& box = (*boxes)[edge->box];
    (edge->start ? box.start : box.end) = &*edge;
    edges.push_back(&*edge);
  }
  // The boxes that show text or atomic boxes here. A box's content is its parents' too, so the
  // walk up stops at the first box known to show some.
  for (const LineSlice& slice : slices) {
    for (const LayoutNodeBase* n = items_[slice.run->item].node->parent();
         n != nullptr && n != &block_ && HasInlineBoxEdges(*n); n = n->parent()) {
      BoxOnLine& box = (*boxes)[n];
      if (box.shows_content) break;
      box.shows_content = true;
    }
  }
  // The slices in logical order, with a stand-in for each box that has edges here and shows
  // nothing else where its first edge here is: before the first slice at or after its offset
  // when the edge goes with the text after it and that text is on the line, else after the
  // last slice before its offset. A stand-in takes the level of the slice it goes with.
  const uint8_t base_level = block_.style() != nullptr && block_.style()->IsRightToLeft() ? 1 : 0;
  std::vector<LineUnit>& units = *unit_list;
  units.clear();
  size_t next_slice = 0;
  auto add_slices_before = [&](size_t stop) {
    for (; next_slice < stop; ++next_slice) {
      units.push_back({static_cast<int32_t>(next_slice), nullptr, slices[next_slice].run->level});
    }
  };
  for (const EdgeMark* edge : edges) {
    BoxOnLine& box = boxes->at(edge->box);
    if (box.shows_content || box.has_stand_in) continue;
    box.has_stand_in = true;
    size_t at = static_cast<size_t>(
        std::partition_point(slices.begin(), slices.end(),
                             [&](const LineSlice& s) { return s.end <= edge->offset; }) -
        slices.begin());
    uint8_t level = base_level;
    if (!slices.empty()) level = slices[at > 0 ? at - 1 : 0].run->level;
    if (edge->forward && edge->offset < content_end) {
      const auto after = std::partition_point(
          slices.begin(), slices.end(), [&](const LineSlice& s) { return s.start < edge->offset; });
      if (after != slices.end()) {
        at = static_cast<size_t>(after - slices.begin());
        level = after->run->level;
      }
    }
    add_slices_before(at);
    units.push_back({-1, edge->box, level});
  }
  add_slices_before(slices.size());
}

void LineBuilder::MakeParts(const std::vector<LineSlice>& slices,
                            const std::vector<LineUnit>& units, const std::vector<int32_t>& order,
                            std::unordered_map<const LayoutNodeBase*, BoxOnLine>* boxes,
                            std::vector<LinePart>* parts,
                            std::vector<PartEvent>* event_list) const {
  // Walking the units from the left, the parts open at any point are the boxes around the
  // current unit, outermost first; a unit in other boxes closes the parts of those it is not in
  // and opens parts for those it is in. The walk up from a unit stops at the first box with a
  // part open, so a line costs the parts it makes, however deep its boxes are nested.
  parts->clear();
  std::vector<PartEvent>& events = *event_list;
  events.clear();
  std::vector<int32_t>& stack = scratch_.stack;
  stack.clear();
  std::vector<const LayoutNodeBase*>& missing = scratch_.missing;
  auto close_to = [&](size_t keep) {
    while (stack.size() > keep) {
      const int32_t index = stack.back();
      stack.pop_back();
      boxes->at((*parts)[index].box).open_at = -1;
      events.push_back({PartEvent::kClose, index});
    }
  };
  for (int32_t u : order) {
    const LineUnit& unit = units[u];
    const LayoutNodeBase* inner = unit.empty_box != nullptr
                                      ? unit.empty_box
                                      : items_[slices[unit.slice].run->item].node->parent();
    missing.clear();
    size_t keep = 0;
    for (const LayoutNodeBase* n = inner; n != nullptr && n != &block_ && HasInlineBoxEdges(*n);
         n = n->parent()) {
      const BoxOnLine& box = (*boxes)[n];
      if (box.open_at >= 0) {
        keep = static_cast<size_t>(box.open_at) + 1;
        break;
      }
      missing.push_back(n);
    }
    close_to(keep);
    for (size_t k = missing.size(); k-- > 0;) {
      const int32_t index = static_cast<int32_t>(parts->size());
      LinePart part;
      part.box = missing[k];
      part.depth = static_cast<int32_t>(stack.size()) + 1;
      parts->push_back(part);
      BoxOnLine& box = boxes->at(missing[k]);
      box.open_at = static_cast<int32_t>(stack.size());
      if (box.leftmost < 0) box.leftmost = index;
      box.rightmost = index;
      stack.push_back(index);
      events.push_back({PartEvent::kOpen, index});
    }
    events.push_back({PartEvent::kUnit, u});
  }
  close_to(0);
}

const InlineBoxMetrics& LineBuilder::MetricsOf(const LayoutNodeBase& box) const {
  static const InlineBoxMetrics kNone;
  auto found = box_metrics_.find(&box);
  return found != box_metrics_.end() ? found->second : kNone;
}

// Lays out each atomic box once for both builders of a block whose first line has styles of
// its own: the second is answered from what the first measured.
class AtomicInlinesLaidOutOnce final : public AtomicInlineLayout {
 public:
  explicit AtomicInlinesLaidOutOnce(AtomicInlineLayout* inner) : inner_(inner) {}
  Metrics LayOut(LayoutNodeBase& box) override {
    auto found = metrics_.find(&box);
    if (found != metrics_.end()) return found->second;
    return metrics_.emplace(&box, inner_->LayOut(box)).first->second;
  }
  Metrics LayOutBlock(LayoutNodeBase& box) override {
    auto found = metrics_.find(&box);
    if (found != metrics_.end()) return found->second;
    return metrics_.emplace(&box, inner_->LayOutBlock(box)).first->second;
  }
  void Place(LayoutNodeBase& box, SubpixelPair location) override { inner_->Place(box, location); }
  SubpixelPair IntrinsicWidths(LayoutNodeBase& box) override {
    auto found = widths_.find(&box);
    if (found != widths_.end()) return found->second;
    return widths_.emplace(&box, inner_->IntrinsicWidths(box)).first->second;
  }

 private:
  AtomicInlineLayout* inner_;
  std::unordered_map<const LayoutNodeBase*, Metrics> metrics_;
  std::unordered_map<const LayoutNodeBase*, SubpixelPair> widths_;
};

// The same for floats: each is laid out once, placed by the builder whose line meets it.
class FloatsLaidOutOnce final : public InlineOutOfFlowLayout {
 public:
  explicit FloatsLaidOutOnce(InlineOutOfFlowLayout* inner) : inner_(inner) {}
  SubpixelLength LayOutFloat(LayoutNodeBase& box) override {
    auto found = widths_.find(&box);
    if (found != widths_.end()) return found->second;
    return widths_.emplace(&box, inner_->LayOutFloat(box)).first->second;
  }
  void PlaceFloat(LayoutNodeBase& box, SubpixelLength top) override {
    inner_->PlaceFloat(box, top);
  }
  void SetStaticPosition(LayoutNodeBase& box, SubpixelPair position) override {
    inner_->SetStaticPosition(box, position);
  }

 private:
  InlineOutOfFlowLayout* inner_;
  std::unordered_map<const LayoutNodeBase*, SubpixelLength> widths_;
};

}  // namespace

InlineLayoutResult InlineChildrenLayout(LayoutNodeBase& block, const InlineLayoutInput& input) {
  // Optimization: a block whose one line of text would come out the same keeps it.
  if (InlineLayoutResult kept; KeepsOneLine(block, input, &kept)) return kept;
  if (!input.first_line_style) {
    LineBuilder builder(block, input);
    return builder.Run(block.line_boxes());
  }
  // The first line is fitted with first-line styles by a builder of its own; a second builder
  // over the same text takes that line over and lays out the rest with the nodes' own styles.
  // FIXME: the first builder asks every node of the block for its first-line style, not only
  // those its line reaches; a long paragraph of many inline boxes resolves a style for each.
  InlineLayoutInput once = input;
  std::unique_ptr<AtomicInlinesLaidOutOnce> atomics;
  std::unique_ptr<FloatsLaidOutOnce> floats;
  if (input.atomic_inlines != nullptr) {
    atomics = std::make_unique<AtomicInlinesLaidOutOnce>(input.atomic_inlines);
    once.atomic_inlines = atomics.get();
  }
  if (input.out_of_flow != nullptr) {
    floats = std::make_unique<FloatsLaidOutOnce>(input.out_of_flow);
    once.out_of_flow = floats.get();
  }
  LineBuilder first(block, once);
  first.set_first_line_only();
  const InlineLayoutResult first_result = first.Run(block.line_boxes());
  if (first.stopped_at() < 0) return first_result;
  LineBuilder rest(block, once);
  rest.set_resume_after(&first);
  return rest.Run(block.line_boxes());
}

InlineIntrinsicWidths InlineContentIntrinsicWidths(LayoutNodeBase& block,
                                                   AtomicInlineLayout* atomic_inlines,
                                                   bool first_line_style) {
  InlineLayoutInput input;
  std::unique_ptr<AtomicInlinesLaidOutOnce> atomics;
  if (first_line_style && atomic_inlines != nullptr) {
    atomics = std::make_unique<AtomicInlinesLaidOutOnce>(atomic_inlines);
    atomic_inlines = atomics.get();
  }
  input.atomic_inlines = atomic_inlines;
  if (!first_line_style) {
    LineBuilder builder(block, input);
    builder.set_measuring();
    return builder.Measure();
  }
  LineBuilder first(block, input);
  first.set_measuring();
  first.set_first_line_only();
  const InlineIntrinsicWidths first_widths = first.Measure();
  if (first.stopped_at() < 0) return first_widths;
  LineBuilder rest(block, input);
  rest.set_measuring();
  rest.set_resume_after(&first);
  InlineIntrinsicWidths widths = rest.Measure();
  widths.min = std::max(widths.min, first_widths.min);
  widths.max = std::max(widths.max, first_widths.max);
  return widths;
}

}  // namespace runtime_base
