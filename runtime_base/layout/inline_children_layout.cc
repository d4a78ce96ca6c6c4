#include "runtime_base/layout/inline_children_layout.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime_base/layout/directional_run.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/shaped_text.h"
#include "runtime_base/layout/text_style.h"

namespace runtime_base {
namespace {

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
  // How far vertical-align raises the item's baseline above the line's (negative: lowers it).
  SubpixelLength raise;
};

// vertical-align kinds (word 1 bits 21-24).
enum : uint32_t {
  kAlignBaseline = 0,
  kAlignMiddle = 1,
  kAlignSub = 2,
  kAlignSuper = 3,
  kAlignTextTop = 4,
  kAlignTextBottom = 5,
  kAlignLength = 9,
};

// How far the boxes from `node` up to `block` (exclusive) raise a baseline with their
// vertical-align, each against its parent's font: sub and super by a fifth and a third of the
// parent's size, a length by itself and a percentage of the box's line height; middle, text-top
// and text-bottom place `extent` (the item's reach about its own baseline) against the parent's
// x-height or its font's ascent and descent. Top and bottom, which need the whole line, align
// with the baseline.
SubpixelLength RaiseFor(const LayoutNodeBase* node, const LayoutNodeBase& block,
                        const VerticalExtent& extent) {
  SubpixelLength raise;
  bool innermost = true;
  for (const LayoutNodeBase* n = node; n != nullptr && n != &block; n = n->parent()) {
    const ComputedStyle* style = n->style();
    const LayoutNodeBase* parent = n->parent();
    const ComputedStyle* parent_style = parent != nullptr ? parent->style() : nullptr;
    if (style == nullptr || parent_style == nullptr || n->IsTextNode()) continue;
    const uint32_t kind = style->Bits(1, 21, 4);
    const float parent_size = parent_style->FontSize();
    switch (kind) {
      case kAlignSub:
        raise -= SubpixelLength::FromFloat(parent_size / 5);
        break;
      case kAlignSuper:
        raise += SubpixelLength::FromFloat(parent_size / 3);
        break;
      case kAlignLength: {
        const Length& length = style->size().vertical_align;
        if (length.IsFixed()) {
          raise += SubpixelLength::FromFloat(length.Value());
        } else if (length.IsPercent()) {
          if (std::shared_ptr<const Font> font = FontForStyle(*style)) {
            raise += SubpixelLength::FromFloat(LineHeightFor(*style, font->metrics()).ToFloat() *
                                               length.Value() / 100);
          }
        }
        break;
      }
      case kAlignMiddle:
      case kAlignTextTop:
      case kAlignTextBottom: {
        if (!innermost) break;
        std::shared_ptr<const Font> font = FontForStyle(*parent_style);
        if (font == nullptr) break;
        const FontMetrics& metrics = font->metrics();
        if (kind == kAlignMiddle) {
          const float x_height = metrics.x_height > 0 ? metrics.x_height : parent_size / 2;
          raise += SubpixelLength::FromFloat(x_height / 2) - (extent.above - extent.below).Half();
        } else if (kind == kAlignTextTop) {
          raise += SubpixelLength::FromInt(metrics.ascent) - extent.above;
        } else {
          raise += extent.below - SubpixelLength::FromInt(metrics.descent);
        }
        break;
      }
      default:
        break;
    }
    innermost = false;
  }
  return raise;
}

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
  SubpixelLength margin;
  SubpixelLength border_padding;
  SubpixelLength width() const { return margin + border_padding; }
};

// Whether `node` is an inline box whose edges take room on the lines: inline-level, not atomic
// (not a box), not text and not a line break.
bool HasInlineBoxEdges(const LayoutNodeBase& node) {
  return node.IsInlineLevel() && !node.IsBox() && !node.IsTextNode() && !node.IsLineBreak() &&
         node.style() != nullptr;
}

// The pieces of the inline boxes on the line being laid out, in the order the line meets them
// (outer boxes before the boxes inside them), each growing as what it holds is placed.
class LineFragments {
 public:
  struct Span {
    const LayoutNodeBase* node = nullptr;
    int32_t depth = 0;
    SubpixelLength left;
    SubpixelLength right;
    // The reach of the text under the box (when it has any).
    bool has_text = false;
    SubpixelLength top;
    SubpixelLength bottom;
    bool first = false;
    bool last = false;
  };

  explicit LineFragments(const LayoutNodeBase& block) : block_(block) {}

  const std::vector<Span>& spans() const { return spans_; }

  // Content from `left` to `right` inside `inner` (an inline box or the block): every inline
  // box from `inner` up holds it, and reaches down the text's rectangle when it is `text`.
  // A box's piece always holds the pieces of the boxes inside it, so the walk up ends at the
  // first piece that holds this content already: lines inside boxes nested many thousand deep
  // cost what they add, not the depth each time.
  void Cover(const LayoutNodeBase* inner, SubpixelLength left, SubpixelLength right,
             const SubpixelRect* text) {
    for (const LayoutNodeBase* n = inner; n != nullptr && n != &block_ && HasInlineBoxEdges(*n);
         n = n->parent()) {
      Span& span = EnsureSpan(n);
      bool grew = left < span.left || right > span.right;
      Extend(&span, left, right);
      if (text != nullptr) {
        if (!span.has_text) {
          span.has_text = true;
          span.top = text->y();
          span.bottom = text->MaxY();
          grew = true;
        } else if (text->y() < span.top || text->MaxY() > span.bottom) {
          span.top = std::min(span.top, text->y());
          span.bottom = std::max(span.bottom, text->MaxY());
          grew = true;
        }
      }
      if (!grew) break;
    }
  }

  // One edge of a box placed at `x`: the boxes around the box hold all of it, margin included;
  // the box itself reaches from its border edge through its border and padding, on the left of
  // its content when `left_of_content` (the margin lies outside, on the left), else on the right.
  void AddEdge(const EdgeMark& edge, SubpixelLength x, bool left_of_content) {
    const SubpixelLength end = x + edge.width();
    Cover(edge.box->parent(), std::min(x, end), std::max(x, end), nullptr);
    const SubpixelLength border = left_of_content ? x + edge.margin : x + edge.border_padding;
    const SubpixelLength content = left_of_content ? end : x;
    Span& span = EnsureSpan(edge.box);
    Extend(&span, std::min(border, content), std::max(border, content));
    (edge.start ? span.first : span.last) = true;
  }

 private:
  // The piece of `node` (an inline box with edges) on this line, made when the line first
  // meets it, after the pieces of the boxes around it: its depth is one more than its parent's
  // (1 directly in the block).
  Span& EnsureSpan(const LayoutNodeBase* node) {
    auto found = index_.find(node);
    if (found != index_.end()) return spans_[found->second];
    missing_.clear();
    int32_t depth = 0;
    for (const LayoutNodeBase* n = node; n != nullptr && n != &block_ && HasInlineBoxEdges(*n);
         n = n->parent()) {
      auto known = index_.find(n);
      if (known != index_.end()) {
        depth = spans_[known->second].depth;
        break;
      }
      missing_.push_back(n);
    }
    // Outermost first, as the line meets them.
    for (size_t k = missing_.size(); k-- > 0;) {
      Span span;
      span.node = missing_[k];
      span.depth = ++depth;
      span.left = SubpixelLength::Max();
      span.right = SubpixelLength::Min();
      index_.emplace(missing_[k], spans_.size());
      spans_.push_back(span);
    }
    return spans_[index_.find(node)->second];
  }
  static void Extend(Span* span, SubpixelLength left, SubpixelLength right) {
    span->left = std::min(span->left, left);
    span->right = std::max(span->right, right);
  }

  const LayoutNodeBase& block_;
  std::vector<Span> spans_;
  std::unordered_map<const LayoutNodeBase*, size_t> index_;
  std::vector<const LayoutNodeBase*> missing_;
};

// A directional run shaped once.
struct ShapedStretch {
  int32_t item = 0;
  int32_t start = 0;  // in the block's text
  int32_t end = 0;
  int32_t node_start = 0;  // in the node's collapsed text
  uint8_t level = 0;
  ShapedText shaped;
  // The face the stretch is shaped with (its item's, or a fallback face for characters that one
  // lacks) and how far the stretch reaches about the baseline with it.
  std::shared_ptr<const Font> font;
  VerticalExtent extent;
};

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

class LineBuilder {
 public:
  LineBuilder(LayoutNodeBase& block, const InlineLayoutInput& input)
      : block_(block), input_(input) {}

  InlineLayoutResult Run(LineBoxSequence* lines);
  InlineIntrinsicWidths Measure();

 private:
  // The next break opportunity after `from` in the block's text, and whether a line must end
  // there.
  int32_t FollowingBreak(UBreakIterator* breaks, bool usable, int32_t from, bool* hard) const;
  void CollectText();
  void AddLineBreak(LayoutNodeBase* node);
  void TransformText(const ComputedStyle& style, int32_t start, int32_t length);
  // The font small capitals of `font` show in: its description at 70% of the size.
  std::shared_ptr<const Font> SmallCapsFont(const std::shared_ptr<const Font>& font);
  // Shapes [start, stop) of an item's text at one level, one stretch per face that draws it.
  void ShapeByFace(int32_t item_index, std::u16string_view text, int32_t start, int32_t stop,
                   uint8_t level);
  bool AddAtomicInline(LayoutNodeBase* node);
  // Records where inline box `node` starts (`start`) or ends in the text.
  void AddEdge(LayoutNodeBase* node, bool start);
  // Decides which side of its offset each edge goes with, once the whole text is known.
  void SettleEdges();
  // The room the edges that go with [start, end) of the block's text take.
  SubpixelLength EdgesWidth(int32_t start, int32_t end) const;
  // Whether the edge goes with the line [start, end) of the block's text.
  static bool EdgeOnLine(const EdgeMark& edge, int32_t start, int32_t end) {
    return (edge.offset > start && edge.offset < end) || (edge.offset == start && edge.forward) ||
           (edge.offset == end && !edge.forward);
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
  // The advance of [start, end) of the block's text.
  SubpixelLength WidthOf(int32_t start, int32_t end) const;
  const TextItem& ItemAt(int32_t offset) const;
  bool CanWrapAt(int32_t offset) const;
  bool Hangs(int32_t offset) const;
  // The text box that shows [start, end) of the block's text (a part of `run`) from `x`.
  TextBox MakeTextBox(const ShapedStretch* run, int32_t start, int32_t end, SubpixelLength x,
                      SubpixelLength line_baseline) const;
  // What the line keeps of an inline box's piece, moved by the line's alignment `shift`.
  InlineBoxFragment FragmentFor(const LineFragments::Span& span, SubpixelLength line_baseline,
                                SubpixelLength shift) const;
  // Makes the line of [start, end) of the block's text, whose content ends at `content_end`
  // (the spaces after it hang).
  void EmitLine(int32_t start, int32_t content_end, int32_t end);
  // The width the next line may fill and where it starts: the first line is indented, and
  // floats beside the line narrow it.
  SubpixelLength LineWidth() const {
    const SubpixelLength width = RoomHere().width;
    return std::max(SubpixelLength(), lines_.empty() ? width - input_.first_line_indent : width);
  }
  SubpixelLength LineStart() const {
    const bool rtl = block_.style() != nullptr && block_.style()->IsRightToLeft();
    const SubpixelLength start = RoomHere().start;
    return lines_.empty() && !rtl ? start + input_.first_line_indent : start;
  }
  LineOffsets::Room RoomHere() const {
    if (input_.line_offsets == nullptr) {
      return {input_.content_start, input_.line_width_available};
    }
    return input_.line_offsets->RoomAt(y_, strut_.above + strut_.below);
  }
  // How far text-align moves a line of `line_width` from the start of the content box.
  SubpixelLength AlignmentShift(SubpixelLength line_width) const;

  LayoutNodeBase& block_;
  const InlineLayoutInput& input_;
  // Atomic boxes are asked for their intrinsic widths instead of being laid out.
  bool measuring_ = false;

 public:
  void set_measuring() { measuring_ = true; }

 private:
  std::u16string text_;
  // Per unit of text_: shown as a smaller capital (small-caps).
  std::vector<bool> small_caps_;
  std::map<const Font*, std::shared_ptr<const Font>> small_caps_fonts_;
  std::vector<TextItem> items_;
  // The inline boxes' edges, in the order the text meets them.
  std::vector<EdgeMark> edges_;
  std::vector<ShapedStretch> runs_;
  VerticalExtent strut_;
  SubpixelLength y_;
  std::vector<RootLineBox> lines_;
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
    LayoutTextRecord* record = node->layout_text();
    if (record == nullptr || node->style() == nullptr) continue;
    const ComputedStyle& style = *node->style();
    const WhiteSpace white_space = WhiteSpaceOf(style);
    record->Collapse(white_space, after_collapsible_space);
    const std::u16string& collapsed = record->collapsed().text();
    if (collapsed.empty()) continue;
    after_collapsible_space = record->collapsed().ends_with_collapsible_space();
    std::shared_ptr<const Font> font = FontForStyle(style);
    // Without any installed font the text takes no room: layout never fails on it.
    if (font == nullptr) continue;
    TextItem item;
    item.node = node;
    item.white_space = white_space;
    item.start = static_cast<int32_t>(text_.size());
    item.length = static_cast<int32_t>(collapsed.size());
    item.extent = ExtentFor(style, font->metrics());
    item.raise = RaiseFor(node->parent(), block_, item.extent);
    item.font = std::move(font);
    text_ += collapsed;
    TransformText(style, item.start, item.length);
    items_.push_back(std::move(item));
  }
}

void LineBuilder::TransformText(const ComputedStyle& style, int32_t start, int32_t length) {
  small_caps_.resize(text_.size(), false);
  // text-transform (word 2 bits 21-22: capitalize, uppercase, lowercase, none) maps each
  // character to one of the same length, so offsets stay those of the collapsed text.
  const uint32_t transform = style.Bits(2, 21, 2);
  // font-variant-caps (the font's bits 6-8): small-caps shows lowercase letters as smaller
  // capitals.
  const bool small_caps = ((style.FontDescription().bits_a >> 6) & 7) == 1;
  if (transform == 3 && !small_caps) return;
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
  if (node->style() == nullptr) return;
  std::shared_ptr<const Font> font = FontForStyle(*node->style());
  if (font == nullptr) return;
  TextItem item;
  item.node = node;
  item.white_space = WhiteSpace::kPreLine;
  item.start = static_cast<int32_t>(text_.size());
  item.length = 1;
  item.extent = ExtentFor(*node->style(), font->metrics());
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
  item.raise = RaiseFor(node, block_, item.extent);
  item.atomic = true;
  item.atomic_width = metrics.width;
  item.atomic_min_width = min_width;
  item.atomic_baseline = metrics.baseline;
  text_ += u'\uFFFC';
  items_.push_back(std::move(item));
  return true;
}

void LineBuilder::AddEdge(LayoutNodeBase* node, bool start) {
  const ComputedStyle& style = *node->style();
  EdgeMark edge;
  edge.box = node;
  edge.offset = static_cast<int32_t>(text_.size());
  edge.start = start;
  edge.rtl = style.IsRightToLeft();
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
}

void LineBuilder::SettleEdges() {
  const int32_t length = static_cast<int32_t>(text_.size());
  for (size_t i = 0; i < edges_.size();) {
    const int32_t offset = edges_[i].offset;
    bool opened = false;
    for (; i < edges_.size() && edges_[i].offset == offset; ++i) {
      opened = opened || edges_[i].start;
      edges_[i].forward = opened && offset < length;
    }
  }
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
    // narrows what follows on the line, and the content already there moves aside.
    if (!line_has_content || before + piece + item.width <= LineWidth()) {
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
  struct WalkedRun {
    int32_t item;
    int32_t start;  // in the node's collapsed text
    int32_t stop;
    uint8_t level;
  };
  std::vector<WalkedRun> walked;
  std::vector<UBiDiLevel> explicit_levels(text_.size(), 0);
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
      explicit_levels[item.start] = level;
      walked.push_back({static_cast<int32_t>(next_item), 0, 1, level});
      ++next_item;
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
  UBiDi* bidi = ubidi_open();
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
  if (bidi != nullptr) ubidi_close(bidi);
}

void LineBuilder::ShapeByFace(int32_t item_index, std::u16string_view text, int32_t start,
                              int32_t stop, uint8_t level) {
  const TextItem& item = items_[item_index];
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
      slice.shaped = ShapedText::Shape(*font, text.substr(from, to - from), (level & 1) != 0);
      const FontSelectionSpec& spec = item.node->style()->FontDescription();
      if (spec.letter_spacing != 0 || spec.word_spacing != 0) {
        slice.shaped.AddSpacing(text.substr(from, to - from),
                                SubpixelLength::FromFloat(spec.letter_spacing),
                                SubpixelLength::FromFloat(spec.word_spacing));
      }
    }
    slice.extent = font == item.font || item.node->style() == nullptr
                       ? item.extent
                       : ExtentFor(*item.node->style(), font->metrics());
    slice.font = std::move(font);
    runs_.push_back(std::move(slice));
  };
  if (item.atomic || item.line_break || item.node->style() == nullptr) {
    add(start, stop, item.font);
    return;
  }
  // Runs of one face: each character takes the item's face when it has the character, else the
  // face the style's families or the system fall back to.
  const ComputedStyle& style = *item.node->style();
  std::shared_ptr<const Font> current;
  int32_t segment_start = start;
  for (int32_t i = start; i < stop;) {
    UChar32 c = text[i];
    int32_t next = i + 1;
    if (U16_IS_LEAD(c) && next < stop && U16_IS_TRAIL(text[next])) {
      c = U16_GET_SUPPLEMENTARY(c, text[next]);
      ++next;
    }
    std::shared_ptr<const Font> font;
    const bool small = small_caps_.size() > static_cast<size_t>(item.start + i) &&
                       small_caps_[static_cast<size_t>(item.start + i)];
    // A space keeps the face in use when that face has it, so words of one face stay one run.
    if (small) {
      font = FontForCharacter(style, SmallCapsFont(item.font), static_cast<uint32_t>(c));
    } else if (current != nullptr &&
               (JoinsPreviousCharacter(c) || (u_isUWhiteSpace(c) && current->HasGlyphFor(c)))) {
      font = current;
    } else {
      font = FontForCharacter(style, item.font, static_cast<uint32_t>(c));
    }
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

SubpixelLength LineBuilder::WidthOf(int32_t start, int32_t end) const {
  SubpixelLength width;
  auto it =
      std::upper_bound(runs_.begin(), runs_.end(), start,
                       [](int32_t offset, const ShapedStretch& run) { return offset < run.end; });
  for (; it != runs_.end() && it->start < end; ++it) {
    width += it->shaped.WidthOf(std::max(start, it->start) - it->start,
                                std::min(end, it->end) - it->start);
  }
  return width + EdgesWidth(start, end);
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

InlineLayoutResult LineBuilder::Run(LineBoxSequence* lines) {
  const ComputedStyle* block_style = block_.style();
  if (block_style != nullptr) {
    if (std::shared_ptr<const Font> font = FontForStyle(*block_style)) {
      strut_ = ExtentFor(*block_style, font->metrics());
    }
  }
  y_ = input_.content_top;
  CollectText();
  SettleEdges();
  MakeRuns();
  const int32_t length = static_cast<int32_t>(text_.size());
  if (length > 0) {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* breaks = ubrk_open(UBRK_LINE, "", text_.data(), length, &status);
    int32_t line_start = 0;
    int32_t line_content_end = 0;  // without the spaces that hang
    SubpixelLength line_width;     // up to the last opportunity, spaces included
    bool line_has_content = false;
    int32_t position = 0;
    while (position < length) {
      auto following = [&](int32_t from, bool* hard) {
        return FollowingBreak(breaks, U_SUCCESS(status), from, hard);
      };
      bool hard = false;
      int32_t next = following(position, &hard);
      // Text that may not wrap joins the segment after it.
      while (!hard && next < length && !CanWrapAt(next)) next = following(next, &hard);
      int32_t end = next;
      if (hard && text_[end - 1] == u'\n') --end;  // a kept newline shows nothing
      int32_t content_end = end;
      while (content_end > position && Hangs(content_end - 1)) --content_end;
      const SubpixelLength content_width = WidthOf(position, content_end);
      // Floats met at this break opportunity go beside the line's content so far when they
      // fit, before the piece after them is fitted to what they leave.
      if (input_.out_of_flow != nullptr) {
        PlaceFloatsAt(position, line_has_content,
                      line_has_content ? WidthOf(line_start, line_content_end) : SubpixelLength(),
                      SubpixelLength());
      }
      if (line_has_content && line_width + content_width > LineWidth()) {
        EmitLine(line_start, line_content_end, position);
        line_start = position;
        line_width = SubpixelLength();
        line_has_content = false;
      }
      // A line whose first word does not fit beside floats goes down past them until it fits
      // or the floats end; a step that does not move down ends the search.
      while (!line_has_content && input_.line_offsets != nullptr && content_width > LineWidth() &&
             RoomHere().width < input_.line_width_available) {
        const SubpixelLength next = input_.line_offsets->NextWiderRoomBelow(y_);
        if (next <= y_) break;
        y_ = next;
      }
      // What is met inside the piece (and at the very end of the text, unless a forced break
      // ends it) belongs to the line the piece is on; an out-of-flow box at a break opportunity
      // goes with the piece after it.
      if (input_.out_of_flow != nullptr) {
        TakeOutOfFlowInside(position, next, next >= length && !hard, true, line_width,
                            content_width);
      }
      line_width += WidthOf(position, end);
      // A segment of spaces only keeps the content end of the words before it.
      if (content_end > position || !line_has_content) line_content_end = content_end;
      if (end > position) line_has_content = true;
      position = next;
      if (hard || position >= length) {
        EmitLine(line_start, line_content_end, position);
        line_start = position;
        line_width = SubpixelLength();
        line_has_content = false;
      }
    }
    if (breaks != nullptr) ubrk_close(breaks);
  }
  if (input_.out_of_flow != nullptr) PlaceOutOfFlowAfterLines();
  InlineLayoutResult result;
  result.height = y_ - input_.content_top;
  result.line_count = static_cast<int32_t>(lines_.size());
  if (lines != nullptr) lines->mutable_lines() = std::move(lines_);
  return result;
}

int32_t LineBuilder::FollowingBreak(UBreakIterator* breaks, bool usable, int32_t from,
                                    bool* hard) const {
  const int32_t length = static_cast<int32_t>(text_.size());
  int32_t next = usable ? ubrk_following(breaks, from) : length;
  if (next == UBRK_DONE || next <= from || next > length) next = length;
  const int32_t rule = usable && next < length ? ubrk_getRuleStatus(breaks) : 0;
  *hard = text_[next - 1] == u'\n' || (rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT);
  return next;
}

InlineIntrinsicWidths LineBuilder::Measure() {
  InlineIntrinsicWidths widths;
  CollectText();
  SettleEdges();
  MakeRuns();
  const int32_t length = static_cast<int32_t>(text_.size());
  if (length == 0) return widths;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* breaks = ubrk_open(UBRK_LINE, "", text_.data(), length, &status);
  // The width of the current forced line up to the last opportunity, spaces included.
  SubpixelLength line_width;
  int32_t position = 0;
  while (position < length) {
    bool hard = false;
    int32_t next = FollowingBreak(breaks, U_SUCCESS(status), position, &hard);
    while (!hard && next < length && !CanWrapAt(next)) {
      next = FollowingBreak(breaks, U_SUCCESS(status), next, &hard);
    }
    int32_t end = next;
    if (hard && text_[end - 1] == u'\n') --end;
    int32_t content_end = end;
    while (content_end > position && Hangs(content_end - 1)) --content_end;
    // An atomic box may be narrower than it is laid out: its own minimum counts.
    SubpixelLength piece = WidthOf(position, content_end);
    for (int32_t i = position; i < content_end; ++i) {
      const TextItem& item = ItemAt(i);
      if (item.atomic) piece = piece - item.atomic_width + item.atomic_min_width;
    }
    widths.min = std::max(widths.min, piece);
    widths.max = std::max(widths.max, line_width + WidthOf(position, content_end));
    line_width += WidthOf(position, end);
    if (hard) line_width = SubpixelLength();
    position = next;
  }
  if (breaks != nullptr) ubrk_close(breaks);
  return widths;
}

SubpixelLength LineBuilder::AlignmentShift(SubpixelLength line_width) const {
  const ComputedStyle* style = block_.style();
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
  const SubpixelLength room = LineWidth() - line_width;
  // A line wider than the block overflows at its end: it keeps to the start side.
  if (room <= SubpixelLength()) return rtl ? room : SubpixelLength();
  if (side == kRight) return room;
  if (side == kCenter) return room.Half();
  return SubpixelLength();
}

TextBox LineBuilder::MakeTextBox(const ShapedStretch* run, int32_t start, int32_t end,
                                 SubpixelLength x, SubpixelLength line_baseline) const {
  const TextItem& item = items_[run->item];
  TextBox box;
  box.node = item.node;
  box.start = run->node_start + (start - run->start);
  box.length = static_cast<uint16_t>(end - start);
  box.bidi_level = run->level;
  box.font = run->font;
  const int32_t local_start = start - run->start;
  const int32_t local_end = end - run->start;
  const SubpixelLength width = run->shaped.WidthOf(local_start, local_end);
  const FontMetrics& metrics = run->font->metrics();
  box.baseline = line_baseline - item.raise;
  box.rect = {{x, box.baseline - SubpixelLength::FromInt(metrics.ascent)},
              {width, SubpixelLength::FromInt(metrics.ascent + metrics.descent)}};
  for (const ShapedGlyph& glyph : run->shaped.glyphs()) {
    const int32_t cluster = static_cast<int32_t>(glyph.cluster);
    if (cluster >= local_start && cluster < local_end) box.glyphs.push_back(glyph);
  }
  box.character_edges.reserve(static_cast<size_t>(local_end - local_start) + 1);
  for (int32_t i = local_start; i <= local_end; ++i) {
    box.character_edges.push_back(run->shaped.WidthOf(local_start, i));
  }
  return box;
}

InlineBoxFragment LineBuilder::FragmentFor(const LineFragments::Span& span,
                                           SubpixelLength line_baseline,
                                           SubpixelLength shift) const {
  const ComputedStyle& style = *span.node->style();
  SubpixelLength top = span.top;
  SubpixelLength bottom = span.bottom;
  if (!span.has_text) {
    // With no text under it on the line, the piece is as tall as its own font's ascent and
    // descent about its baseline.
    top = bottom = line_baseline;
    if (std::shared_ptr<const Font> font = FontForStyle(style)) {
      const FontMetrics& metrics = font->metrics();
      const SubpixelLength baseline =
          line_baseline - RaiseFor(span.node, block_, ExtentFor(style, metrics));
      top = baseline - SubpixelLength::FromInt(metrics.ascent);
      bottom = baseline + SubpixelLength::FromInt(metrics.descent);
    }
  }
  // Its top and bottom borders and padding reach above and below the text without taking room
  // on the line.
  const SubpixelLength base = input_.line_width_available;
  auto outset = [&](int side) {
    return SubpixelLength::FromFloat(style.box().edges.edges[side].UsedWidth()) +
           std::max(SubpixelLength(), LengthMinimumValue(style.box().paddings[side], base));
  };
  top -= outset(kTopSide);
  bottom += outset(kBottomSide);
  InlineBoxFragment fragment;
  fragment.node = span.node;
  fragment.rect = {{span.left + shift, top}, {span.right - span.left, bottom - top}};
  fragment.depth = span.depth;
  fragment.first = span.first;
  fragment.last = span.last;
  return fragment;
}

void LineBuilder::EmitLine(int32_t start, int32_t content_end, int32_t end) {
  RootLineBox line;
  // The slices of runs on the line, in logical order.
  struct Slice {
    const ShapedStretch* run;
    int32_t start;
    int32_t end;
  };
  std::vector<Slice> slices;
  auto first =
      std::upper_bound(runs_.begin(), runs_.end(), start,
                       [](int32_t offset, const ShapedStretch& run) { return offset < run.end; });
  for (auto run = first; run != runs_.end() && run->start < content_end; ++run) {
    const int32_t a = std::max(start, run->start);
    const int32_t b = std::min(content_end, run->end);
    if (a < b) slices.push_back({&*run, a, b});
  }
  VerticalExtent extent = strut_;
  for (const Slice& slice : slices) {
    const VerticalExtent& e = slice.run->extent;
    const SubpixelLength raise = items_[slice.run->item].raise;
    extent.above = std::max(extent.above, e.above + raise);
    extent.below = std::max(extent.below, e.below - raise);
  }
  SubpixelLength top = y_;
  if (input_.pagination != nullptr) {
    top += input_.pagination->StrutBeforeLine(static_cast<int32_t>(lines_.size()) + 1, top,
                                              extent.above + extent.below);
  }
  line.baseline = top + extent.above;

  // Visual order by level.
  std::vector<UBiDiLevel> levels;
  for (const Slice& slice : slices) levels.push_back(slice.run->level);
  std::vector<int32_t> order(slices.size());
  if (!slices.empty()) {
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
  }
  // The inline boxes' edges on the line, each beside the slice it goes with: before the first
  // slice at or after its offset when it goes with the text after it and that text is on the
  // line, else after the last slice before its offset. A line without slices (only a forced
  // break) holds its edges on their own.
  std::vector<std::vector<const EdgeMark*>> leading(slices.size());
  std::vector<std::vector<const EdgeMark*>> trailing(slices.size());
  std::vector<const EdgeMark*> loose;
  auto first_edge =
      std::lower_bound(edges_.begin(), edges_.end(), start,
                       [](const EdgeMark& edge, int32_t offset) { return edge.offset < offset; });
  for (auto edge = first_edge; edge != edges_.end() && edge->offset <= end; ++edge) {
    if (!EdgeOnLine(*edge, start, end)) continue;
    if (slices.empty()) {
      loose.push_back(&*edge);
      continue;
    }
    if (edge->forward && edge->offset < content_end) {
      const auto after = std::partition_point(
          slices.begin(), slices.end(), [&](const Slice& s) { return s.start < edge->offset; });
      if (after != slices.end()) {
        leading[after - slices.begin()].push_back(&*edge);
        continue;
      }
    }
    const auto before = std::partition_point(slices.begin(), slices.end(),
                                             [&](const Slice& s) { return s.end <= edge->offset; });
    if (before == slices.begin()) {
      leading.front().push_back(&*edge);
    } else {
      trailing[before - slices.begin() - 1].push_back(&*edge);
    }
  }

  const SubpixelLength line_start = LineStart();
  SubpixelLength x = line_start;
  LineFragments fragments(block_);
  // An edge takes its room where the line has got to. It lies on the left of its box's content
  // when it is the start edge of a left-to-right box or the end edge of a right-to-left one.
  auto place_edge = [&](const EdgeMark* edge) {
    fragments.AddEdge(*edge, x, edge->start != edge->rtl);
    x += edge->width();
  };
  for (const EdgeMark* edge : loose) place_edge(edge);
  // The atomic boxes on the line and where their margin boxes start.
  std::vector<std::pair<const TextItem*, SubpixelLength>> atomics;
  // Where each slice starts on the line, before alignment.
  std::vector<SubpixelLength> slice_left(slices.size());
  for (int32_t index : order) {
    const Slice& slice = slices[index];
    const ShapedStretch& run = *slice.run;
    const TextItem& item = items_[run.item];
    // On the slice's left: the end edges of the right-to-left boxes that close after it (the
    // outermost furthest out), then the start edges of the left-to-right boxes that open before
    // it (the outermost first).
    const std::vector<const EdgeMark*>& opening = leading[index];
    const std::vector<const EdgeMark*>& closing = trailing[index];
    for (auto edge = closing.rbegin(); edge != closing.rend(); ++edge) {
      if ((*edge)->rtl) place_edge(*edge);
    }
    for (const EdgeMark* edge : opening) {
      if (!edge->rtl) place_edge(edge);
    }
    slice_left[index] = x;
    if (item.atomic) {
      atomics.emplace_back(&item, x);
      fragments.Cover(item.node->parent(), x, x + item.atomic_width, nullptr);
      x += item.atomic_width;
    } else {
      line.text_boxes.push_back(MakeTextBox(slice.run, slice.start, slice.end, x, line.baseline));
      const TextBox& box = line.text_boxes.back();
      fragments.Cover(item.node->parent(), box.rect.x(), box.rect.MaxX(), &box.rect);
      x += box.rect.width();
    }
    // On its right, mirrored: the left-to-right boxes that close, the right-to-left ones that
    // open.
    for (const EdgeMark* edge : closing) {
      if (!edge->rtl) place_edge(edge);
    }
    for (auto edge = opening.rbegin(); edge != opening.rend(); ++edge) {
      if ((*edge)->rtl) place_edge(*edge);
    }
  }
  const SubpixelLength height = extent.above + extent.below;
  const SubpixelLength width = x - line_start;
  const SubpixelLength shift = AlignmentShift(width);
  if (shift != SubpixelLength()) {
    for (TextBox& box : line.text_boxes) box.rect.location.first += shift;
  }
  line.rect = {{line_start + shift, top}, {width, height}};
  for (const LineFragments::Span& span : fragments.spans()) {
    line.inline_boxes.push_back(FragmentFor(span, line.baseline, shift));
  }
  for (const auto& [item, left] : atomics) {
    input_.atomic_inlines->Place(
        *item->node, {left + shift, line.baseline - item->raise - item->atomic_baseline});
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
    const Slice& slice = slices[index];
    const ShapedStretch& run = *slice.run;
    const TextItem& item = items_[run.item];
    const int32_t at = std::clamp(offset, slice.start, slice.end);
    SubpixelLength full = item.atomic_width;
    SubpixelLength before = at == slice.end ? full : SubpixelLength();
    if (!item.atomic) {
      full = run.shaped.WidthOf(slice.start - run.start, slice.end - run.start);
      before = run.shaped.WidthOf(slice.start - run.start, at - run.start);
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

}  // namespace

InlineLayoutResult InlineChildrenLayout(LayoutNodeBase& block, const InlineLayoutInput& input) {
  LineBuilder builder(block, input);
  return builder.Run(block.line_boxes());
}

InlineIntrinsicWidths InlineContentIntrinsicWidths(LayoutNodeBase& block,
                                                   AtomicInlineLayout* atomic_inlines) {
  InlineLayoutInput input;
  input.atomic_inlines = atomic_inlines;
  LineBuilder builder(block, input);
  builder.set_measuring();
  return builder.Measure();
}

}  // namespace runtime_base
