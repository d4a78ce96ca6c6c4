/*
 * Creates the boxes of a table and keeps their tree well formed as children come and go. A stray
 * part is first put into an anonymous table; from there each container's AddChild takes the child,
 * hands it to the part that holds the insertion point, or wraps it in an anonymous part one level
 * down, whose own AddChild repeats the choice. Tables, row groups and rows mark the table's grid
 * for rebuilding on these changes, finding the table by walking up their parents. Cells and
 * columns also answer the questions about spans, padding, height and borders that table layout and
 * painting depend on.
 */
#include "engine/layout/table_boxes.h"

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"

namespace engine {
namespace {

// These numbers are given to SetDisplayKind and matched against an element's display in
// NewTableBoxFor and IsGroup, so they must agree with the values the computed style stores.
constexpr uint32_t kDisplayRowGroup = 6;
constexpr uint32_t kDisplayHeaderGroup = 7;
constexpr uint32_t kDisplayFooterGroup = 8;
constexpr uint32_t kDisplayRow = 9;
constexpr uint32_t kDisplayColumnGroup = 10;
constexpr uint32_t kDisplayColumn = 11;
constexpr uint32_t kDisplayCell = 12;
constexpr uint32_t kDisplayCaption = 13;

// A style for an anonymous table part of `display`, inheriting from `parent`'s.
ComputedStyle* AnonymousStyle(const LayoutNode& parent, uint32_t display) {
  // The style comes back with a reference the caller has to release, as MakeAnonymous does. A
  // parent without a style gives a part with initial values.
  ComputedStyle* style =
      parent.style() != nullptr ? CreateInheritingStyle(*parent.style()) : CreateInitialStyle();
  SetDisplayKind(style, display);
  return style;
}

template <typename Box>
Box* MakeAnonymous(const LayoutNode& parent, uint32_t display) {
  // Without a node the box has nothing to take its document from, so the parent's is set before
  // the style is applied.
  auto* box = new Box(nullptr);
  box->SetAnonymousDocument(parent.GetDocument());
  ComputedStyle* style = AnonymousStyle(parent, display);
  box->SetStyle(style);
  // Gives up the reference from AnonymousStyle, and only after SetStyle has been handed the style;
  // releasing it sooner could free the style first.
  ComputedStyle::Release(style);
  return box;
}

bool IsSection(const LayoutNode& node) { return node.IsOfKind(kLayoutKindTableSection); }
bool IsRow(const LayoutNode& node) { return node.IsOfKind(kLayoutKindTableRow); }
bool IsCell(const LayoutNode& node) { return node.IsOfKind(kLayoutKindTableCell); }
bool IsCaption(const LayoutNode& node) { return node.IsOfKind(kLayoutKindTableCaption); }
bool IsColumn(const LayoutNode& node) { return node.IsOfKind(kLayoutKindTableColumn); }

// The child of `parent` that `before` sits in (`before` itself when it is a child), or null.
LayoutNode* ChildHolding(const LayoutNode* parent, LayoutNode* before) {
  while (before != nullptr && before->Parent() != parent) before = before->Parent();
  return before;
}

// Where a new child goes among `parent`'s children: the anonymous child of kind `wanted` right
// before the insertion point when there is one (the child joins it), else null (a new wrapper
// goes before `before`).
LayoutNode* AnonymousWrapperBefore(LayoutNode* parent, LayoutNode* before,
                                   bool (*wanted)(const LayoutNode&)) {
  // With no insertion point the child goes last, so the last child is the candidate. Looking no
  // further back than the direct neighbour keeps document order.
  LayoutNode* previous = before != nullptr ? before->PreviousSibling() : parent->LastChild();
  if (previous != nullptr && previous->IsAnonymous() && wanted(*previous)) return previous;
  return nullptr;
}

// A non-negative integer attribute of `element` (leading spaces and a plus sign allowed, digits
// up to the first other character); false when missing or not a number.
bool ParseSpanAttribute(const Node* node, const InternedString& name, uint32_t* value) {
  // Anonymous boxes have no element, so their spans fall back to the caller's default.
  if (node == nullptr || !node->IsElementNode()) return false;
  auto* element = const_cast<Element*>(static_cast<const Element*>(node));
  RefString text = element->GetAttributeByName(name.string());
  if (text.IsNull()) return false;
  uint32_t i = 0;
  const uint32_t length = text.Length();
  while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                        text[i] == '\f')) {
    ++i;
  }
  if (i < length && text[i] == '+') ++i;
  // An empty value, a lone plus sign or "-3" stops here with `*value` untouched; "+12px" goes on
  // and gives 12.
  if (i >= length || text[i] < '0' || text[i] > '9') return false;
  uint64_t result = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at 2^30 after each digit keeps the next multiplication far inside 64 bits and the
    // final cast lossless, however long the digit string is.
    result = std::min<uint64_t>(result * 10 + (text[i] - '0'), 1u << 30);
  }
  *value = static_cast<uint32_t>(result);
  return true;
}

SubpixelLength Max0Length(SubpixelLength length) { return std::max(SubpixelLength(), length); }

}  // namespace

bool IsTablePart(const LayoutNode& node) {
  return node.IsOfKind(kLayoutKindTable) || IsSection(node) || IsRow(node) || IsCell(node) ||
         IsCaption(node) || IsColumn(node);
}

// Several displays share one box type, so the box alone doesn't tell a header group from a footer
// group; the difference stays in the style's display.
LayoutNode* NewTableBoxFor(Element& element, uint32_t display) {
  switch (display) {
    case kDisplayTable:
    case kDisplayInlineTable:
      return new TableBox(&element);
    case kDisplayRowGroup:
    case kDisplayHeaderGroup:
    case kDisplayFooterGroup:
      return new TableSectionBox(&element);
    case kDisplayRow:
      return new TableRowBox(&element);
    case kDisplayColumnGroup:
    case kDisplayColumn:
      return new TableColumnBox(&element);
    case kDisplayCell:
      return new TableCellBox(&element);
    case kDisplayCaption:
      return new TableCaptionBox(&element);
    default:
      return nullptr;
  }
}

bool AddTablePartToParent(LayoutNode* parent, LayoutNode* box, LayoutNode* before) {
  if (!IsTablePart(*box) || box->IsOfKind(kLayoutKindTable)) return false;
  // Table parts inside table parts find their place through their parent's AddChild.
  if (parent->IsOfKind(kLayoutKindTable) || IsSection(*parent) || IsRow(*parent)) return false;
  // Cells and captions are not among the parents turned away here, so a row put straight into a
  // cell gets an anonymous table of its own inside that cell.
  if (IsColumn(*parent) && IsColumn(*box)) return false;
  // Anything else gets an anonymous table: the one right before the insertion point when there
  // is one, else a new one (inline-table under an inline box).
  LayoutNode* child_before = ChildHolding(parent, before);
  LayoutNode* previous =
      child_before != nullptr ? child_before->PreviousSibling() : parent->LastChild();
  if (previous != nullptr && previous->IsAnonymous() && previous->IsOfKind(kLayoutKindTable)) {
    previous->AddChild(box, nullptr);
    return true;
  }
  // Inserting inside an anonymous table (before one of its parts) goes into it.
  if (child_before != nullptr && child_before->IsAnonymous() &&
      child_before->IsOfKind(kLayoutKindTable)) {
    // When `before` is the anonymous table itself, the box goes ahead of the table's first child.
    // Otherwise `before` lies deeper, and the table's AddChild finds the part that holds it.
    child_before->AddChild(box, before == child_before ? child_before->FirstChild() : before);
    return true;
  }
  TableBox* table = TableBox::CreateAnonymous(*parent, parent->IsInlineBox());
  parent->AddChild(table, child_before);
  // The remaining levels are filled in by the nested AddChild calls: for a cell, the table makes a
  // row group, the group makes a row, and the row takes the cell.
  table->AddChild(box, nullptr);
  return true;
}

// --- TableBox ---

TableBox::TableBox(Node* node) : BlockFlowBox(node) { SetChildrenInline(false); }

TableBox::~TableBox() = default;

TableBox* TableBox::CreateAnonymous(const LayoutNode& parent, bool inline_level) {
  return MakeAnonymous<TableBox>(parent, inline_level ? kDisplayInlineTable : kDisplayTable);
}

void TableBox::AddChild(LayoutNode* child, LayoutNode* before) {
  SetChildrenInline(false);
  // Marked before the child is placed, so the early returns below leave the grid dirty too.
  MarkSectionsForRecalc();
  if (before != nullptr && before->Parent() != this) {
    // Before a part inside one of the table's children: rows and cells go into that child when
    // it takes them; anything else goes before it.
    LayoutNode* holder = ChildHolding(this, before);
    if (holder != nullptr && IsSection(*holder) && !IsSection(*child) && !IsCaption(*child) &&
        !IsColumn(*child)) {
      // `before` is passed on unchanged, since the row group has to search for it again among its
      // own children.
      holder->AddChild(child, before);
      return;
    }
    // If `before` isn't inside this table at all, the holder is null and the child is appended.
    before = holder;
  }
  if (IsSection(*child) || IsCaption(*child) || IsColumn(*child)) {
    LayoutNode::AddChild(child, before);
    return;
  }
  // Rows, cells and any other content go into an anonymous row group.
  LayoutNode* wrapper = AnonymousWrapperBefore(this, before, IsSection);
  if (wrapper == nullptr) {
    wrapper = TableSectionBox::CreateAnonymous(*this);
    LayoutNode::AddChild(wrapper, before);
  }
  // The wrapper ends right at the insertion point, so appending keeps the order. Two cells added
  // to a table one after the other thus share one row group and one row.
  wrapper->AddChild(child, nullptr);
}

// The grid keeps plain pointers to rows and cells, so it must be rebuilt after a removal before
// those pointers are followed again.
LayoutNode* TableBox::RemoveChild(LayoutNode* child) {
  MarkSectionsForRecalc();
  return LayoutNode::RemoveChild(child);
}

// Both steps are needed: the flag has the grid rebuilt, and the layout request makes sure a layout
// comes to do it.
void TableBox::MarkSectionsForRecalc() {
  grid_dirty_ = true;
  MarkNeedsLayout(layout_reason::kChildrenMoved);
}

// --- TableSectionBox ---

TableSectionBox::TableSectionBox(Node* node) : BlockFlowBox(node) { SetChildrenInline(false); }

TableSectionBox* TableSectionBox::CreateAnonymous(const LayoutNode& parent) {
  return MakeAnonymous<TableSectionBox>(parent, kDisplayRowGroup);
}

// Null while the group is detached or sits under something other than a table, so callers must
// check.
TableBox* TableSectionBox::Table() const {
  LayoutNode* parent = Parent();
  return parent != nullptr && parent->IsOfKind(kLayoutKindTable) ? static_cast<TableBox*>(parent)
                                                                  : nullptr;
}

void TableSectionBox::AddChild(LayoutNode* child, LayoutNode* before) {
  SetChildrenInline(false);
  // A group that isn't in a table yet has no grid to mark; the table marks its own when the group
  // is added to it.
  if (TableBox* table = Table()) table->MarkSectionsForRecalc();
  if (before != nullptr && before->Parent() != this) {
    LayoutNode* holder = ChildHolding(this, before);
    // Any row will do here, anonymous or not, because a row can wrap whatever it is given in a
    // cell.
    if (holder != nullptr && IsRow(*holder) && !IsRow(*child)) {
      holder->AddChild(child, before);
      return;
    }
    before = holder;
  }
  if (IsRow(*child)) {
    LayoutNode::AddChild(child, before);
    return;
  }
  LayoutNode* wrapper = AnonymousWrapperBefore(this, before, IsRow);
  if (wrapper == nullptr) {
    wrapper = TableRowBox::CreateAnonymous(*this);
    LayoutNode::AddChild(wrapper, before);
  }
  wrapper->AddChild(child, nullptr);
}

LayoutNode* TableSectionBox::RemoveChild(LayoutNode* child) {
  if (TableBox* table = Table()) table->MarkSectionsForRecalc();
  return LayoutNode::RemoveChild(child);
}

void TableSectionBox::Layout() {
  // The table places its row groups; laid out alone, a group lays out the cells that need it at
  // the widths they have.
  for (LayoutNode* row = FirstChild(); row != nullptr; row = row->NextSibling()) {
    if (row->IsBox()) static_cast<BoxLayoutNode*>(row)->Layout();
  }
  MarkLaidOut();
}

// --- TableRowBox ---

TableRowBox::TableRowBox(Node* node) : BlockFlowBox(node) { SetChildrenInline(false); }

TableRowBox* TableRowBox::CreateAnonymous(const LayoutNode& parent) {
  return MakeAnonymous<TableRowBox>(parent, kDisplayRow);
}

// Goes up through the row group, and a missing or unexpected parent at either level gives null.
// TableCellBox::Table adds one more step in the same way.
TableBox* TableRowBox::Table() const {
  LayoutNode* parent = Parent();
  return parent != nullptr && IsSection(*parent) ? static_cast<TableSectionBox*>(parent)->Table()
                                                 : nullptr;
}

void TableRowBox::AddChild(LayoutNode* child, LayoutNode* before) {
  SetChildrenInline(false);
  if (TableBox* table = Table()) table->MarkSectionsForRecalc();
  if (before != nullptr && before->Parent() != this) {
    LayoutNode* holder = ChildHolding(this, before);
    // Only an anonymous cell takes in loose content. A cell made for an element holds that
    // element's content, so the child goes into an anonymous cell before it instead.
    if (holder != nullptr && holder->IsAnonymous() && IsCell(*holder) && !IsCell(*child)) {
      holder->AddChild(child, before);
      return;
    }
    before = holder;
  }
  if (IsCell(*child)) {
    LayoutNode::AddChild(child, before);
    return;
  }
  LayoutNode* wrapper = AnonymousWrapperBefore(this, before, IsCell);
  if (wrapper == nullptr) {
    wrapper = TableCellBox::CreateAnonymous(*this);
    LayoutNode::AddChild(wrapper, before);
  }
  wrapper->AddChild(child, nullptr);
}

LayoutNode* TableRowBox::RemoveChild(LayoutNode* child) {
  if (TableBox* table = Table()) table->MarkSectionsForRecalc();
  return LayoutNode::RemoveChild(child);
}

// Runs each cell's own layout but sets no positions or sizes here.
void TableRowBox::Layout() {
  for (LayoutNode* cell = FirstChild(); cell != nullptr; cell = cell->NextSibling()) {
    if (cell->IsBox()) static_cast<BoxLayoutNode*>(cell)->Layout();
  }
  MarkLaidOut();
}

// --- TableCellBox ---

TableCellBox::TableCellBox(Node* node) : BlockFlowBox(node) {}

TableCellBox* TableCellBox::CreateAnonymous(const LayoutNode& parent) {
  return MakeAnonymous<TableCellBox>(parent, kDisplayCell);
}

TableBox* TableCellBox::Table() const {
  LayoutNode* parent = Parent();
  return parent != nullptr && IsRow(*parent) ? static_cast<TableRowBox*>(parent)->Table()
                                             : nullptr;
}

uint32_t TableCellBox::ColSpan() const {
  static const InternedString kColspan("colspan");
  uint32_t span = 1;
  if (!ParseSpanAttribute(GetNode(), kColspan, &span)) return 1;
  // A span of 0 becomes 1 and 5000 becomes 1000.
  return std::clamp<uint32_t>(span, 1, kMaxLayoutColSpan);
}

uint32_t TableCellBox::RowSpan() const {
  static const InternedString kRowspan("rowspan");
  uint32_t span = 1;
  if (!ParseSpanAttribute(GetNode(), kRowspan, &span)) return 1;
  // No lower bound here, because 0 has a meaning of its own for rows; 70000 becomes 65534.
  return std::min<uint32_t>(span, kMaxLayoutRowSpan);
}

// Reporting the alignment room as padding shifts the content without changing its style: a top
// padding of 2 with 5 of room reads as 7. The four overrides must stay in step.
SubpixelLength TableCellBox::PaddingTop() const {
  return BlockFlowBox::PaddingTop() + intrinsic_before_;
}
SubpixelLength TableCellBox::PaddingBottom() const {
  return BlockFlowBox::PaddingBottom() + intrinsic_after_;
}
SubpixelLength TableCellBox::PaddingBefore() const {
  return BlockFlowBox::PaddingBefore() + intrinsic_before_;
}
SubpixelLength TableCellBox::PaddingAfter() const {
  return BlockFlowBox::PaddingAfter() + intrinsic_after_;
}

void TableCellBox::ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                                        LogicalExtentValues* values) const {
  BlockFlowBox::ComputeLogicalHeight(logical_height, logical_top, values);
  // The content height passed in is the floor: if the base class answers 50 for 80 of content, the
  // cell is still 80 tall.
  values->extent = std::max(values->extent, logical_height);
  // Margins don't apply to table cells, so whatever the base class worked out is dropped.
  values->margin_start = values->margin_end = SubpixelLength();
}

SubpixelLength TableCellBox::StyleHeight() const {
  if (style() == nullptr || !StyleLogicalHeight().IsFixed()) return SubpixelLength();
  // A border-box height smaller than its border and padding would leave negative content, say -6;
  // raising that to 0 makes the answer the border and padding alone.
  return Max0Length(ContentLogicalHeightForBoxSizing(StyleLogicalHeight().Value())) +
         BorderAndStylePaddingLogicalHeight();
}

SubpixelLength TableCellBox::BaselineBelowTop() const {
  const int32_t baseline = FirstLineBaselineOffset();
  // A negative offset means there is no line to align to, which leads to the fallback below.
  if (baseline >= 0) return SubpixelLength::FromInt(baseline);
  // PaddingAfter is the override above, so the room the table added below the content is left out
  // as well.
  return LogicalHeight() - BorderAfter() - PaddingAfter();
}

bool TableCellBox::IsEmpty() const {
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    // Any in-flow child counts as content, whatever its size.
    if (!child->IsOutOfFlowPositioned()) return false;
  }
  return true;
}

bool TableCellBox::HidesOwnDecorations() const {
  if (style() == nullptr || style()->Bits(3, 6, 1) != 1 || !IsEmpty()) return false;
  TableBox* table = Table();
  // A cell outside a table is treated as in the separated model. In the collapsing model an empty
  // cell keeps its background.
  return table == nullptr || !table->CollapsesBorders();
}

bool TableCellBox::ReplacesOwnBorders(std::vector<runtime_base::BorderStretch>*) const {
  TableBox* table = Table();
  // The stretches argument is left unfilled, since the table paints these borders; a cell without
  // a table keeps drawing its own.
  return table != nullptr && table->CollapsesBorders();
}

// --- TableColumnBox ---

TableColumnBox::TableColumnBox(Node* node) : BlockFlowBox(node) { SetChildrenInline(false); }

// Columns and groups share one box type and one kind number, so the display is what tells them
// apart.
bool TableColumnBox::IsGroup() const { return Display() == kDisplayColumnGroup; }

bool TableColumnBox::CanHaveChildren() const { return IsGroup(); }

void TableColumnBox::AddChild(LayoutNode* child, LayoutNode* before) {
  // A group holds its columns as they come.
  LayoutNode::AddChild(child, before);
}

void TableColumnBox::Layout() {
  // Nothing is measured: the walk clears the layout flags on this box and its descendants, and
  // passing `this` keeps it inside the subtree.
  for (LayoutNode* node = this; node != nullptr; node = node->NextInPreOrder(this)) {
    node->SetFlagA(kNeedsLayoutMask | kLayoutRequestFlag, false);
  }
}

uint32_t TableColumnBox::Span() const {
  static const InternedString kSpan("span");
  uint32_t span = 1;
  if (!ParseSpanAttribute(GetNode(), kSpan, &span)) return 1;
  // Unlike a row span, 0 has no special meaning here and counts as 1.
  return std::clamp<uint32_t>(span, 1, kMaxLayoutColSpan);
}

}  // namespace engine
