#include "engine/layout/block_container_box.h"

#include <algorithm>

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/html_names.h"
#include "engine/layout/flex_layout_box.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/subpixel_division.h"
#include "runtime_base/layout/native_theme.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

// Inline-level, floating and out-of-flow children may share an anonymous block.
bool GoesWithInlines(const LayoutNode& node) {
  return node.IsInlineLevel() || node.IsFloating() || node.IsOutOfFlowPositioned();
}

void MarkForRelayoutAfterSplit(LayoutNode* box) {
  box->MarkNeedsLayoutInNewPlace(layout_reason::kAnonymousBlockChange);
}

}  // namespace

BlockContainerBox::BlockContainerBox(Node* node) : BoxLayoutNode(node) {}

BlockContainerBox::~BlockContainerBox() {
  ForgetOutOfFlowSet();
  ForgetPercentHeightSet();
}

void BlockContainerBox::AddChild(LayoutNode* child, LayoutNode* before) {
  if (before != nullptr && before->Parent() != this) {
    InsertChildBeforeNested(child, before);
    return;
  }
  if (GoesWithInlines(*child)) {
    LayoutNode* after = before != nullptr ? before->PreviousSibling() : LastChild();
    if (after != nullptr && after->IsAnonymousBlock()) {
      after->AddChild(child, nullptr);
      return;
    }
    if (child->IsInlineLevel()) {
      BlockContainerBox* wrapper = MakeAnonymousWrapper(*this, kDisplayBlock);
      LayoutNode::AddChild(wrapper, before);
      wrapper->AddChild(child, nullptr);
      return;
    }
  }
  LayoutNode::AddChild(child, before);
}

void BlockContainerBox::InsertChildBeforeNested(LayoutNode* child, LayoutNode* descendant) {
  LayoutNode* top = descendant;
  while (top != nullptr && top->Parent() != this) top = top->Parent();
  KILN_CHECK(top != nullptr, "a layout node is inserted before a node outside its parent");
  KILN_CHECK(top->IsAnonymous(),
             "a layout node is inserted inside a child that is not an anonymous box");
  LayoutNode* descendant_parent = descendant->Parent();
  if (top->IsAnonymousBlock() || top->IsOfKind(20) || top->IsOfKind(21)) {
    if (GoesWithInlines(*child) || descendant_parent->FirstChild() != descendant) {
      descendant_parent->AddChild(child, descendant);
    } else {
      AddChild(child, descendant_parent);
    }
    return;
  }
  if (IsTableInternalBox(*child)) {
    top->AddChild(child, descendant);
    return;
  }
  // Other content never goes inside an anonymous table: it goes before it.
  if (top->IsOfKind(kLayoutKindTable)) {
    AddChild(child, top);
    return;
  }
  LayoutNode* before = SplitAnonymousWrappersAt(descendant);
  if (before->Parent() != this) before = top;
  AddChild(child, before);
}

LayoutNode* BlockContainerBox::SplitAnonymousWrappersAt(LayoutNode* descendant) {
  bool split = false;
  BlockContainerBox* branch_top = nullptr;
  LayoutNode* node = descendant;
  while (node->Parent() != this) {
    LayoutNode* parent = node->Parent();
    if (parent->IsAnonymous() && parent->FirstChild() != node && parent->IsBlockContainer()) {
      auto* wrapper = static_cast<BlockContainerBox*>(parent);
      BlockContainerBox* post = wrapper->CreateAnonymousBoxLike(*this);
      post->SetChildrenInline(wrapper->ChildrenInline());
      LayoutNode* grandparent = parent->Parent();
      MarkForRelayoutAfterSplit(grandparent);
      grandparent->ChildListInsert(post, parent->NextSibling());
      wrapper->MoveChildrenFrom(node, post, nullptr);
      MarkForRelayoutAfterSplit(parent);
      MarkForRelayoutAfterSplit(post);
      split = true;
      branch_top = post;
      node = post;
    } else {
      node = parent;
    }
  }
  if (split) {
    // The moved boxes may be registered with a wrapper they no longer sit in as the base of their
    // percentage heights; the next layout registers them again where they are now.
    branch_top->UnregisterPercentHeightSubtree();
    MarkForRelayoutAfterSplit(this);
  }
  return node;
}

void BlockContainerBox::DissolveAnonymousChild(LayoutNode* child) {
  KILN_CHECK(child->Parent() == this && child->IsAnonymous(),
             "only an anonymous child of this block is dissolved");
  LayoutNode* before = child->NextSibling();
  while (LayoutNode* grandchild = child->FirstChild()) {
    child->ChildListRemove(grandchild);
    ChildListInsert(grandchild, before);
  }
  ChildListRemove(child);
  MarkNeedsLayout(layout_reason::kAnonymousBlockChange);
  LayoutNode::Destroy(child);
}

void BlockContainerBox::MoveChildrenToBlock(BlockContainerBox* target, LayoutNode* before) {
  if (FirstChild() != nullptr) MoveChildrenTo(target, FirstChild(), nullptr, before);
}

void BlockContainerBox::MoveChildrenFrom(LayoutNode* start, BlockContainerBox* target,
                                         LayoutNode* before) {
  MoveChildrenTo(target, start, nullptr, before);
}

void BlockContainerBox::MoveChildrenTo(BlockContainerBox* target, LayoutNode* start,
                                       LayoutNode* end, LayoutNode* before) {
  KILN_CHECK(start->Parent() == this, "children move from a node of another parent");
  KILN_CHECK(end == nullptr || end->Parent() == this, "children move up to a node of this parent");
  for (LayoutNode* child = start; child != nullptr && child != end;) {
    LayoutNode* next = child->NextSibling();
    ChildListRemove(child);
    target->ChildListInsert(child, before);
    child->MarkNeedsLayoutInNewPlace(layout_reason::kChildrenMoved);
    child = next;
  }
  MarkNeedsLayout(layout_reason::kChildrenMoved);
}

BlockContainerBox* BlockContainerBox::MakeAnonymousWrapper(const LayoutNode& parent,
                                                           uint32_t display) {
  // A flex wrapper is a flex container of display flex; any other is a block.
  const bool flex = display == kDisplayFlex || display == kDisplayInlineFlex;
  uint32_t new_display = flex ? kDisplayFlex : kDisplayBlock;
  BlockFlowBox* box = flex ? FlexLayoutBox::CreateAnonymous(parent.GetDocument(), false)
                           : BlockFlowBox::CreateAnonymous(parent.GetDocument());
  ComputedStyle* style =
      parent.style() != nullptr ? CreateInheritingStyle(*parent.style()) : CreateInitialStyle();
  // The one non-inherited field an anonymous box takes from its parent (second word bits 3-5).
  if (parent.style() != nullptr) style->SetBits(1, 3, 3, parent.style()->Bits(1, 3, 3));
  SetDisplayKind(style, new_display);
  box->SetStyle(style);
  ComputedStyle::Release(style);
  return box;
}

BlockContainerBox* BlockContainerBox::CreateAnonymousBoxLike(const LayoutNode& parent) const {
  return MakeAnonymousWrapper(parent, Display());
}

namespace {

// The pseudo kind of first lines, and the pseudo rule bit that says a style has rules for it.
constexpr int32_t kFirstLineKind = 1;

bool HasFirstLineRules(const LayoutNode& node) {
  const ComputedStyle* style = node.style();
  return style != nullptr && (style->extra().pseudo_rule_kinds & (1u << kFirstLineKind)) != 0;
}

// Whether `node` lays out its first line as a block does, so that its ::first-line style
// reaches into its first child: a block flow of display block, list-item, inline-block,
// table-cell, table-caption or flow-root, or a box of kind 18.
bool PassesFirstLineToFirstChild(const LayoutNode& node) {
  if (node.IsOfKind(18)) return true;
  if (!node.IsBlockFlow()) return false;
  const uint32_t display = node.Display();
  // Display values 1, 2, 3, 12, 13 and 21.
  return display <= 21 && ((0x20300Eu >> display) & 1u) != 0;
}

}  // namespace

bool BeginsParentsFirstLine(const LayoutNode& block) {
  if (block.HasFlagA(LayoutNode::kAtomicInlineLevel) || block.IsFloating() ||
      block.IsOutOfFlowPositioned()) {
    return false;
  }
  const LayoutNode* parent = block.Parent();
  return parent != nullptr && PassesFirstLineToFirstChild(*parent) &&
         parent->FirstChild() == &block;
}

const LayoutNode* BlockContainerBox::FirstLineStyleSource() const {
  const LayoutNode* block = this;
  // Each step goes one level up, so the walk ends at the root at the latest.
  while (!HasFirstLineRules(*block)) {
    if (!BeginsParentsFirstLine(*block)) return nullptr;
    block = block->Parent();
  }
  return block;
}

bool IsTableInternalBox(const LayoutNode& node) {
  return node.IsOfKind(kLayoutKindTableCell) || node.IsOfKind(9) ||
         node.IsOfKind(kLayoutKindTableCaption) || node.IsOfKind(kLayoutKindTableRow) ||
         node.IsOfKind(kLayoutKindTableSection);
}

}  // namespace engine

namespace engine {

bool IsDocumentElementBox(const LayoutNode& node) {
  Node* dom = node.GetNode();
  return dom != nullptr && dom->document() != nullptr && dom == dom->document()->documentElement();
}

bool IsBodyElementBox(const LayoutNode& node) {
  Node* dom = node.GetNode();
  return dom != nullptr && dom->IsElementNode() &&
         static_cast<Element*>(dom)->HasHtmlTagName(GetHtmlNames().body_tag->local_name());
}

void BlockContainerBox::KeepContentEdgesForPass() {
  content_edges_.known = false;
  content_edges_.logical_width = LogicalWidth();
  content_edges_.left = BorderAndPaddingLogicalLeft();
  content_edges_.width = ContentLogicalWidth();
  content_edges_.sides_known = false;
  content_edges_.known = true;
}

void BlockContainerBox::ReadContentEdgeSides() const {
  content_edges_.start = BorderStart() + PaddingStart();
  // The width the content's start side is measured from: a scrollbar on the left lies inside it.
  content_edges_.border_box_width =
      content_edges_.width + BorderAndPaddingLogicalWidth() + LeftScrollbarRoom();
  content_edges_.sides_known = true;
}

bool BlockContainerBox::EstablishesFormattingContext() const {
  if (IsInlineLevel() && HasFlagA(kAtomicInlineLevel)) return true;
  if (IsFloating() || IsOutOfFlowPositioned() || ClipsOverflow()) return true;
  LayoutNode* parent = Parent();
  if (parent != nullptr && parent->IsFlexibleBox() && !IsInlineLevel()) return true;
  if (style() != nullptr) {
    const runtime_base::ColumnData& columns = *style()->extra().columns;
    // Bit 0: column width auto; bit 1: column count auto.
    if ((columns.flags & 3) != 3) return true;
  }
  if (IsFragmentationFlow() || IsOfKind(kLayoutKindTableCell) || IsOfKind(kLayoutKindTable) ||
      IsOfKind(kLayoutKindTableCaption) || IsOfKind(2)) {
    return true;
  }
  if (parent != nullptr && parent->HasFlagA(kHorizontalWritingMode) != IsHorizontal()) return true;
  if (IsDocumentElementBox(*this)) return true;
  if (parent != nullptr && parent->IsOfKind(kLayoutKindGridContainer)) return true;
  if (style() != nullptr && HasPaintOrLayoutContainment(*style())) return true;
  return IsOfKind(61) || Display() == kDisplayFlowRoot;
}

namespace {

// The height the viewport root offers to percentages: the frame view's, less the root's own
// margins, borders and padding.
SubpixelLength ViewportPercentBaseHeight(const BlockContainerBox& view) {
  return view.AvailableLogicalHeightFor(Length::Auto(), kExcludeMarginBorderPadding);
}

}  // namespace

SubpixelLength BlockContainerBox::PercentHeightBase() const {
  // A flex item's flexed or stretched size, where its container holds it definite.
  // Optimization: only a flexible box's children ask what kind of box their parent is.
  const LayoutNode* parent = Parent();
  const bool in_flexible_box =
      parent != nullptr && (parent->IsFlexibleBox() || parent->IsLegacyFlexibleBox());
  // Optimization: a block in the flow of an ordinary parent, with an auto height and no sizes
  // given by its container (most blocks), offers no height to percentages whatever the steps
  // below find; it is answered before the quirks-mode look at the document.
  if (parent != nullptr && !in_flexible_box && rare_data() == nullptr && !IsOutOfFlowPositioned() &&
      style() != nullptr && StyleLogicalHeight().IsAuto() && !IsLayoutView()) {
    return SubpixelLength::Indefinite();
  }
  if (SkipContainingBlockForPercentHeight(*this)) return SubpixelLength::Indefinite();
  if (const auto* flex = in_flexible_box ? dynamic_cast<const FlexLayoutBox*>(parent) : nullptr) {
    const SubpixelLength item_height = flex->ItemHeightForPercentage(*this);
    if (!item_height.IsIndefinite()) return item_height;
  }
  if (rare_data() != nullptr && Parent() != nullptr &&
      Parent()->IsOfKind(kLayoutKindGridContainer) &&
      !rare_data()->override_content_logical_height.IsIndefinite()) {
    return rare_data()->override_content_logical_height;
  }
  if (IsLayoutView()) return ViewportPercentBaseHeight(*this);
  if (style() == nullptr) return SubpixelLength::Indefinite();
  const Length& height = StyleLogicalHeight();
  // An out-of-flow block with a height, or with both block-direction insets, has a definite
  // height whatever its content: the one its own height computation gives.
  const runtime_base::BoxData& box = style()->box();
  const bool out_of_flow_definite =
      IsOutOfFlowPositioned() &&
      (!height.IsAuto() || (!box.insets[runtime_base::kTopSide].IsAuto() &&
                            !box.insets[runtime_base::kBottomSide].IsAuto()));
  SubpixelLength content;
  if (height.IsFixed()) {
    content = ContentLogicalHeightForBoxSizing(height.Value());
  } else if (out_of_flow_definite) {
    LogicalExtentValues values;
    ComputeLogicalHeight(LogicalHeight(), SubpixelLength(), &values);
    return std::max(SubpixelLength(),
                    values.extent - BorderAndPaddingLogicalHeight() - BlockDirectionScrollbar());
  } else if (runtime_base::IsPercentOrCalculated(height)) {
    SubpixelLength resolved = PercentageLogicalHeight(height);
    if (resolved.IsIndefinite()) return resolved;
    content = ContentLogicalHeightForBoxSizing(resolved.ToFloat());
  } else {
    return SubpixelLength::Indefinite();
  }
  return std::max(SubpixelLength(), ClampContentHeightByMinMax(content - BlockDirectionScrollbar(),
                                                               SubpixelLength::Indefinite()));
}

bool BlockContainerBox::UpdateLogicalWidthReportingChange() {
  SubpixelLength old_width = LogicalWidth();
  UpdateLogicalWidth();
  bool changed = LogicalWidth() != old_width;
  return TakeWidthAvailabilityChange() || changed;
}

bool BlockContainerBox::TakeWidthAvailabilityChange() {
  bool changed = width_availability_changed_;
  width_availability_changed_ = false;
  if (changed || !UsesBorderBoxSizing()) return changed;
  // A border-box block's content width follows its containing block's width even when its own
  // border box comes out the same (a percentage width less fixed borders and padding moves its
  // content box); its preferred widths are computed again on every relayout, as the children's
  // are. The pass state around this block's width update is the one of the block laying it out;
  // a state of this block's own is skipped.
  const Document* document = GetDocument();
  const LayoutNode* root = document != nullptr ? document->layout_view() : nullptr;
  const LayoutPassState* state =
      root != nullptr && root->IsLayoutView()
          ? static_cast<const LayoutView*>(root)->current_layout_pass_state()
          : nullptr;
  while (state != nullptr && state->box == this) state = state->previous;
  return state != nullptr && state->logical_width_changed;
}

bool BlockContainerBox::SimplifiedLayoutPass() {
  if (HasFlagA(kNeedsSelfLayout | kNormalChildNeedsLayout)) return false;
  if (!HasFlagA(kNeedsPositionedMovementLayout | kPositionedChildNeedsLayout |
                kNeedsSimplifiedNormalFlowLayout)) {
    return false;
  }
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsOutOfFlowPositioned() && child->IsBox() && child->NeedsLayout() &&
        OutOfFlowContainerOf(static_cast<BoxLayoutNode*>(child)) == nullptr) {
      return false;
    }
  }
  const bool moved = HasFlagA(kNeedsPositionedMovementLayout);
  const bool positioned_child = HasFlagA(kPositionedChildNeedsLayout);
  // A block that moved keeps its size only when its width and height come out the same at the
  // new place (or nothing depends on its height).
  if (moved && !TryMoveOnlyLayout()) return false;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsBox() && !child->IsOutOfFlowPositioned() && child->NeedsLayout()) {
      static_cast<BoxLayoutNode*>(child)->Layout();
    }
  }
  // Fixed-position boxes placed against this block may follow an ancestor that moved in the
  // pass, so a block that can hold them looks at its set even when no box in it was marked.
  if (moved || positioned_child || CanContainFixedPositionBoxes()) {
    OutOfFlowPassMode mode = kLayOutOnlyMarkedOutOfFlow;
    if (moved) {
      mode = kLayOutAllAfterMove;
    } else if (positioned_child || !CanContainFixedPositionBoxes()) {
      mode = kLayOutChangedOutOfFlow;
    }
    LayOutOutOfFlowDescendants(false, mode);
  }
  ComputeBoxOverflow(ClientAreaLogicalBottom(), /*recompute_floats=*/true);
  SetFlagA(kSelfNeedsOverflowRecalc, false);
  if (ClipsOverflow()) UpdateScrollableAreaAfterLayout();
  MarkLaidOut();
  return true;
}

bool BlockContainerBox::TryMoveOnlyLayout() {
  LogicalExtentValues inline_values;
  InlineExtentAtLogicalTop(LogicalTop(), &inline_values);
  if (inline_values.extent != LogicalWidth()) return false;
  if (inline_values.position != LogicalLeft() && !NeedsLayout()) MarkForPaintInvalidation();
  SetLogicalWidth(inline_values.extent);
  SetLogicalLeft(inline_values.position);
  runtime_base::SetOutsetsLogicalStart(geometry().margins, WritingModeOf(), IsLeftToRight(),
                                       inline_values.margin_start);
  runtime_base::SetOutsetsLogicalEnd(geometry().margins, WritingModeOf(), IsLeftToRight(),
                                     inline_values.margin_end);
  // The height from the content laid out before, clamped as a new layout would clamp it.
  const SubpixelLength saved_intrinsic_height = geometry().intrinsic_content_logical_height;
  geometry().intrinsic_content_logical_height = ContentLogicalHeight();
  const SubpixelLength old_height = LogicalHeight();
  LogicalExtentValues block_values;
  ComputeLogicalHeight(old_height, LogicalTop(), &block_values);
  if (block_values.extent != old_height && (IsFlexibleBox() || HasPercentHeightDescendants())) {
    geometry().intrinsic_content_logical_height = saved_intrinsic_height;
    return false;
  }
  SetLogicalHeight(block_values.extent);
  SetLogicalTop(block_values.position);
  runtime_base::SetOutsetsLogicalBefore(geometry().margins, WritingModeOf(),
                                        block_values.margin_start);
  runtime_base::SetOutsetsLogicalAfter(geometry().margins, WritingModeOf(),
                                       block_values.margin_end);
  return true;
}

bool BlockContainerBox::CanContainFixedPositionBoxes() const {
  return IsLayoutView() || HasFlagA(kCanContainFixedPosition);
}

void BlockContainerBox::PrepareChildDirtyBits(bool relayout_children, BoxLayoutNode* child) {
  if (child->IsOutOfFlowPositioned()) return;
  // A child whose height depends on this block's, or (in quirks mode) on the viewport's.
  bool relative_height = child->HasPercentLikeLogicalHeight() ||
                         (child->IsAnonymous() && HasPercentLikeLogicalHeight()) ||
                         child->FillsViewport();
  bool mark = relayout_children || (relative_height && !IsLayoutView()) ||
              (height_availability_changed_ && UsesBorderBoxSizing() && IsHorizontal() &&
               !child->IsHorizontal());
  if (!mark) return;
  child->SetFlagA(kNormalChildNeedsLayout | kPreferredWidthsDirty);
}

// --- Line height and baselines ---

namespace {

// Whole pixels of a length, rounded, saturating at the largest value.
int32_t RoundedPixels(SubpixelLength length) {
  const int64_t raw = int64_t{length.Raw()} + 32;
  return static_cast<int32_t>(std::min<int64_t>(raw >> 6, INT32_MAX));
}

// Whether `box` lies across the lines of its parent the same way (no writing-mode root).
bool SameOrientationAsParent(const BoxLayoutNode& box) {
  const LayoutNode* parent = box.Parent();
  return parent != nullptr && parent->IsBox() &&
         static_cast<const BoxLayoutNode*>(parent)->IsHorizontal() == box.IsHorizontal();
}

}  // namespace

SubpixelLength BoxLayoutNode::LineHeightForLine(bool first_line, LineDirection direction,
                                                LineQueryMode mode) const {
  if (!HasFlagA(kAtomicInlineLevel)) return SubpixelLength();
  const runtime_base::BoxOutsets& margins = geometry().margins;
  if (direction == kHorizontalLines) return margins.top + FrameRect().height() + margins.bottom;
  return margins.right + FrameRect().width() + margins.left;
}

int32_t BoxLayoutNode::BaselineForLine(FontBaselineType baseline_type, bool first_line,
                                       LineDirection direction, LineQueryMode mode) const {
  if (!HasFlagA(kAtomicInlineLevel)) return 0;
  const int32_t extent = RoundedPixels(LineHeightForLine(first_line, direction, mode));
  return baseline_type == kIdeographicBaseline ? extent - extent / 2 : extent;
}

SubpixelLength BlockContainerBox::LineHeightForLine(bool first_line, LineDirection direction,
                                                    LineQueryMode mode) const {
  if (HasFlagA(kAtomicInlineLevel) && mode == kPositionOnContainingLine) {
    return BoxLayoutNode::LineHeightForLine(first_line, direction, mode);
  }
  const ComputedStyle* line_style = first_line ? FirstLineStyle() : style();
  if (line_style == nullptr) return SubpixelLength();
  std::shared_ptr<const runtime_base::Font> font = runtime_base::FontForStyle(*line_style);
  if (font == nullptr) return SubpixelLength();
  return SubpixelLength::FromInt(runtime_base::LineHeightFor(*line_style, font->metrics()).Round());
}

int32_t BlockContainerBox::BaselineForLine(FontBaselineType baseline_type, bool first_line,
                                           LineDirection direction, LineQueryMode mode) const {
  if (IsInlineLevel() && mode == kPositionOnContainingLine) {
    // Check boxes and radio buttons sit on the line where the theme says.
    if (style() != nullptr) {
      const uint32_t appearance = runtime_base::ThemeAppearanceOf(*style());
      if (appearance == runtime_base::kAppearanceCheckbox ||
          appearance == runtime_base::kAppearanceRadio) {
        const bool horizontal = direction == kHorizontalLines;
        const int32_t extent =
            RoundedPixels(horizontal ? FrameRect().height() : FrameRect().width());
        return runtime_base::NativeTheme::Get().ControlBaseline(appearance, extent) +
               LeadingMarginAcrossLine(direction);
      }
    }
    const int32_t baseline = SameOrientationAsParent(*this) ? InlineLevelBaseline(direction) : -1;
    if (baseline == -1) {
      return BoxLayoutNode::BaselineForLine(baseline_type, first_line, direction, mode);
    }
    return baseline + LeadingMarginAcrossLine(direction);
  }
  const ComputedStyle* line_style = first_line ? FirstLineStyle() : style();
  if (line_style == nullptr) return -1;
  std::shared_ptr<const runtime_base::Font> font = runtime_base::FontForStyle(*line_style);
  if (font == nullptr) return -1;
  const runtime_base::FontMetrics& metrics = font->metrics();
  const SubpixelLength line_height = LineHeightForLine(first_line, direction, mode);
  const SubpixelLength ascent = SubpixelLength::FromInt(metrics.AscentFor(baseline_type));
  const SubpixelLength height = SubpixelLength::FromInt(metrics.Height());
  return (ascent + DivideSubpixelLength(line_height - height, 2)).Raw() / 64;
}

int32_t BlockContainerBox::InlineLevelBaseline(LineDirection direction) const {
  const bool horizontal = direction == kHorizontalLines;
  // overflow-x (word 1 bits 25-27) other than visible, or layout containment (contain bit 0):
  // the bottom margin edge.
  if (style() != nullptr &&
      (style()->Bits(1, 25, 3) != 0 || (style()->extra().contain & 1u) != 0)) {
    const runtime_base::BoxOutsets& margins = geometry().margins;
    return horizontal ? (FrameRect().height() + margins.bottom).Raw() / 64
                      : (FrameRect().width() + margins.left).Raw() / 64;
  }
  if (!SameOrientationAsParent(*this)) return -1;
  bool saw_in_flow_child = false;
  for (const LayoutNode* child = LastChild(); child != nullptr; child = child->PreviousSibling()) {
    if (!child->IsBox() || child->IsFloating() || child->IsOutOfFlowPositioned()) continue;
    saw_in_flow_child = true;
    if (!child->IsBlockContainer()) continue;
    const auto& block = static_cast<const BlockContainerBox&>(*child);
    const int32_t baseline = block.InlineLevelBaseline(direction);
    if (baseline != -1) {
      return (block.LogicalTop() + SubpixelLength::FromInt(baseline)).Raw() / 64;
    }
  }
  if (saw_in_flow_child || !KeepsLineWhenEmpty()) return -1;
  return EmptyLineBaseline(*this, direction);
}

bool BlockContainerBox::KeepsLineWhenEmpty() const {
  // An empty editing host keeps a line for the caret to sit on, as does the shadow root of an
  // input; anonymous blocks never do. Editability is the style's, so a host made editable by
  // -webkit-user-modify keeps its line as a contenteditable one does.
  if (IsAnonymous()) return false;
  const Node* node = GetNode();
  if (node == nullptr) return false;
  if (node->IsElementNode()) return node->IsEditingHost();
  if (node->IsShadowRoot()) {
    const Element* host = node->OwnerShadowHost();
    return host != nullptr && host->HasHtmlTagName(GetDomNames().input_tag);
  }
  return false;
}

SubpixelLength BlockContainerBox::ReplacedLineHeightFloor(bool first_line,
                                                          SubpixelLength replaced_height) const {
  // Quirks and limited-quirks modes let a line of nothing but an image be as tall as the image.
  const Document* document = GetDocument();
  const bool quirks = document != nullptr && document->compatibility_mode() != kNoQuirksMode;
  if (quirks && replaced_height != SubpixelLength()) return replaced_height;
  const LineDirection direction = IsHorizontal() ? kHorizontalLines : kVerticalLines;
  return std::max(replaced_height,
                  LineHeightForLine(first_line, direction, kPositionOfInteriorLineBoxes));
}

int32_t BlockContainerBox::FirstLineBaselineOffset() const {
  // A block whose lines run across its parent's has no first baseline to give it, except to a
  // grid container, which aligns its items by their own baselines.
  const LayoutNode* parent = Parent();
  const bool grid_item = parent != nullptr && parent->IsOfKind(kLayoutKindGridContainer);
  if (!SameOrientationAsParent(*this) && !grid_item) return -1;
  for (const LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsBox() || child->IsFloating() || child->IsOutOfFlowPositioned()) continue;
    if (!child->IsBlockContainer()) continue;
    const auto& block = static_cast<const BlockContainerBox&>(*child);
    const int32_t baseline = block.FirstLineBaselineOffset();
    if (baseline != -1) {
      return (block.LogicalTop() + SubpixelLength::FromInt(baseline)).Raw() / 64;
    }
  }
  return -1;
}

int32_t BlockContainerBox::LeadingMarginAcrossLine(LineDirection direction) const {
  const runtime_base::BoxOutsets& margins = geometry().margins;
  return (direction == kHorizontalLines ? margins.top : margins.right).Raw() / 64;
}

int32_t EmptyLineBaseline(const BlockContainerBox& block, BoxLayoutNode::LineDirection direction) {
  if (block.style() == nullptr) return -1;
  std::shared_ptr<const runtime_base::Font> font = runtime_base::FontForStyle(*block.style());
  if (font == nullptr) return -1;
  const runtime_base::FontMetrics& metrics = font->metrics();
  const SubpixelLength line_height =
      block.LineHeightForLine(true, direction, BoxLayoutNode::kPositionOfInteriorLineBoxes);
  const SubpixelLength before = direction == BoxLayoutNode::kHorizontalLines
                                    ? block.BorderTop() + block.PaddingTop()
                                    : block.BorderRight() + block.PaddingRight();
  // Half the leading lies above the text.
  return (SubpixelLength::FromInt(metrics.ascent) +
          DivideSubpixelLength(line_height - SubpixelLength::FromInt(metrics.Height()), 2) + before)
             .Raw() /
         64;
}

SubpixelLength BlockContainerBox::SelectionGapLeftEdge(const BlockContainerBox& root_block,
                                                       SubpixelLength position) const {
  const BlockContainerBox* cb = ContainingBlock();
  if (this == &root_block || cb == nullptr) return BorderAndPaddingLogicalLeft();
  return cb->SelectionGapLeftEdge(root_block, position + LogicalTop());
}

SubpixelLength BlockContainerBox::SelectionGapRightEdge(const BlockContainerBox& root_block,
                                                        SubpixelLength position) const {
  const BlockContainerBox* cb = ContainingBlock();
  if (this == &root_block || cb == nullptr) return ContentRightEdge();
  return cb->SelectionGapRightEdge(root_block, position + LogicalTop());
}

}  // namespace engine
