/*
 * Keeps a layout tree's links consistent as nodes are inserted, removed and restyled, and leaves
 * the marks by which later layout, overflow and paint walks find their work from the root.
 * Insertion and removal edit the sibling list and move a per-thread version, so answers cached
 * about ancestors can be told stale. The marking walks climb parent links and stop at an ancestor
 * that already has the mark, relying on the ancestors above it being marked too. A style change
 * runs in three steps: the "before" hook while the old style is still set, SetStyleReference, then
 * the "after" hook with the difference.
 */
#include "runtime_base/layout/layout_node_base.h"

#include <vector>

#include "runtime_base/layout/layout_node_side_table.h"

#include "base/check/check.h"
#include "runtime_base/style/style_difference.h"

namespace runtime_base {

LayoutNodeBase::LayoutNodeBase(void* node_slot) : node_slot_(node_slot) {
  // Matches what SetStyleReference gives for a null style: a node without a style counts as
  // horizontal.
  flags_a_ = kHorizontalWritingMode;
}

LayoutNodeBase::~LayoutNodeBase() {
  KILN_CHECK(parent_ == nullptr && first_child_ == nullptr,
             "a layout node is deleted while still linked into its tree");
  if (style_ != nullptr) ComputedStyle::Release(style_);
  // An inspection tool's entry goes with the node, never to a node made later at its address.
  UntrackLayoutNode(*this);
}

void LayoutNodeBase::SetStyleReference(ComputedStyle* style) {
  if (style == style_) return;
  // The new style is retained before the old one is released, so it survives even if only the old
  // style kept it alive.
  if (style != nullptr) style->Retain();
  if (style_ != nullptr) ComputedStyle::Release(style_);
  style_ = style;
  SetFlagA(kHorizontalWritingMode, style == nullptr || style->IsHorizontalWritingMode());
}

void LayoutNodeBase::SetAnonymousDocument(void* document) {
  node_slot_ = document;
  SetFlagA(kAnonymous);
}

namespace {
// One counter serves every tree on the thread, so a change in one tree also outdates answers
// cached for another.
thread_local uint64_t g_child_list_version = 0;
}  // namespace

uint64_t LayoutNodeBase::ChildListVersion() { return g_child_list_version; }

void LayoutNodeBase::ChildListInsert(LayoutNodeBase* child, LayoutNodeBase* before) {
  ++g_child_list_version;
  // Only the child's own links must be clear; it may bring children, so a whole subtree can be
  // inserted at once.
  KILN_CHECK(child != nullptr && child->parent_ == nullptr && child->next_ == nullptr &&
                 child->previous_ == nullptr,
             "a layout node is inserted while linked elsewhere");
  KILN_CHECK(before == nullptr || before->parent_ == this,
             "a layout node is inserted before a node of another parent");
  child->parent_ = this;
  // A node inside a fragmentation context knows it, with everything below it; a subtree that
  // already agrees is left as it is.
  const bool inside = HasFlagA(kInsideFragmentationFlow) || StartsFragmentationContext();
  // Only the child's flag is compared, which stands for its subtree because earlier insertions
  // kept the two in agreement.
  if (child->HasFlagA(kInsideFragmentationFlow) != inside) {
    std::vector<LayoutNodeBase*> pending{child};
    while (!pending.empty()) {
      LayoutNodeBase* node = pending.back();
      pending.pop_back();
      node->SetFlagA(kInsideFragmentationFlow, inside);
      // Everything below a node that starts a context of its own is inside that one already.
      if (node->StartsFragmentationContext()) continue;
      for (LayoutNodeBase* c = node->first_child_; c != nullptr; c = c->next_) pending.push_back(c);
    }
  }
  if (before == nullptr) {
    child->previous_ = last_child_;
    if (last_child_ != nullptr)
      last_child_->next_ = child;
    else
      first_child_ = child;
    last_child_ = child;
  } else {
    // Inserting B before C in the list A, C sets B's links to C and A, then A's next and C's
    // previous to B. The previous link of `before` is overwritten last because the steps above it
    // still read it.
    child->next_ = before;
    child->previous_ = before->previous_;
    if (before->previous_ != nullptr)
      before->previous_->next_ = child;
    else
      first_child_ = child;
    before->previous_ = child;
  }
  // A node moved with overflow marks on it (or below it) stays reachable from the root.
  if (child->NeedsOverflowRecalc()) MarkAncestorsForOverflowRecalc(child);
}

void LayoutNodeBase::ChildListRemove(LayoutNodeBase* child) {
  ++g_child_list_version;
  KILN_CHECK(child != nullptr && child->parent_ == this,
             "a layout node is removed from a parent it does not have");
  if (child->previous_ != nullptr)
    child->previous_->next_ = child->next_;
  else
    first_child_ = child->next_;
  if (child->next_ != nullptr)
    child->next_->previous_ = child->previous_;
  else
    last_child_ = child->previous_;
  // Cleared links let the node be inserted again or deleted. Its fragmentation flag and marks stay
  // as they were; the next insertion settles the flag against the new parent.
  child->parent_ = child->previous_ = child->next_ = nullptr;
}

LayoutNodeBase* LayoutNodeBase::NextInPreOrder(const LayoutNodeBase* stay_within) const {
  if (first_child_ != nullptr) return first_child_;
  return NextInPreOrderAfterChildren(stay_within);
}

LayoutNodeBase* LayoutNodeBase::NextInPreOrderAfterChildren(
    const LayoutNodeBase* stay_within) const {
  // Climbs until a node has a next sibling. If R holds A and B, and A holds A1, then A1 leads to
  // B, but with `stay_within` A the climb stops at A and gives null.
  for (const LayoutNodeBase* node = this; node != nullptr && node != stay_within;
       node = node->parent_) {
    if (node->next_ != nullptr) return node->next_;
  }
  return nullptr;
}

LayoutNodeBase* LayoutNodeBase::PreviousInPreOrder() const {
  if (previous_ == nullptr) return parent_;
  // The node just before in pre-order is the deepest last descendant of the previous sibling, or
  // that sibling itself if it is childless.
  LayoutNodeBase* node = previous_;
  while (node->last_child_ != nullptr) node = node->last_child_;
  return node;
}

bool LayoutNodeBase::IsDescendantOf(const LayoutNodeBase* ancestor) const {
  // Starts at the node itself, so a node counts as its own descendant; a null ancestor gives
  // false.
  for (const LayoutNodeBase* node = this; node != nullptr; node = node->parent_) {
    if (node == ancestor) return true;
  }
  return false;
}

LayoutNodeBase* LayoutNodeBase::Root() {
  LayoutNodeBase* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return node;
}

uint32_t LayoutNodeBase::ChildCount() const {
  uint32_t count = 0;
  for (const LayoutNodeBase* child = first_child_; child != nullptr; child = child->next_) ++count;
  return count;
}

void LayoutNodeBase::MarkAncestorsForLayout() {
  // The bit describes the child the walk comes from, so it is chosen again at each level. For text
  // in an out-of-flow box P inside block B, P gets the normal-child bit and B the positioned-child
  // bit. An ancestor holding only the other bit does not stop the walk.
  uint32_t bit = IsOutOfFlowPositioned() ? kPositionedChildNeedsLayout : kNormalChildNeedsLayout;
  for (LayoutNodeBase* node = parent_; node != nullptr; node = node->parent_) {
    if (node->HasFlagA(bit)) return;
    node->SetFlagA(bit);
    bit = node->IsOutOfFlowPositioned() ? kPositionedChildNeedsLayout : kNormalChildNeedsLayout;
  }
}

void LayoutNodeBase::MarkOverflowRecalcAfterStyleChange() {
  SetFlagA(kSelfNeedsOverflowRecalc);
  MarkAncestorsForOverflowRecalc(this);
}

void LayoutNodeBase::MarkAncestorsForOverflowRecalc(LayoutNodeBase* node) {
  // Marks are cleared from the root down, so an ancestor already marked has its own marked.
  for (LayoutNodeBase* n = node->parent_; n != nullptr; n = n->parent_) {
    if (n->HasFlagA(kChildNeedsOverflowRecalc)) return;
    n->SetFlagA(kChildNeedsOverflowRecalc);
  }
}

void LayoutNodeBase::MarkPaintInvalidationPath() {
  for (LayoutNodeBase* n = parent_; n != nullptr && !n->descendant_needs_paint_check_;
       n = n->parent_) {
    n->descendant_needs_paint_check_ = true;
  }
}

void LayoutNodeBase::RequestPaintInvalidationWithoutGeometryChange(uint32_t reason) {
  // Zero means no reason is set. The field has five bits, so reasons must stay within 1 to 31; 32
  // would be stored as 0.
  if (full_paint_invalidation_reason() == 0) SetFullPaintInvalidationReason(reason);
  MarkForPaintCheck();
}

void BoxModelBeforeStyleChange(LayoutNodeBase& node, uint32_t difference,
                               const ComputedStyle* new_style) {
  if (node.style() != nullptr && StyleDifferenceNeedsPaintInvalidation(difference)) {
    node.MarkForPaintCheck();
  }
}

void BoxModelAfterStyleChange(LayoutNodeBase& node, uint32_t difference,
                              const ComputedStyle* old_style) {
  if (StyleDifferenceNeedsFullLayout(difference)) {
    const bool was_marked = node.SelfNeedsLayout();
    node.SetFlagA(LayoutNodeBase::kNeedsSelfLayout | LayoutNodeBase::kPreferredWidthsDirty);
    // A node marked while it had no parent has not marked any ancestors, and insertion does not
    // pass layout marks up, so an already marked node climbs again once it has a parent.
    if (!was_marked || node.parent() != nullptr) node.MarkAncestorsForLayout();
  } else if (StyleDifferenceNeedsPositionedMovementOnly(difference)) {
    node.SetFlagA(LayoutNodeBase::kNeedsPositionedMovementLayout);
    node.MarkAncestorsForLayout();
  }
  // Tested apart from the layout branches, since one change can ask for both. A reason already
  // recorded, such as 3 for a flow change, is kept over this one.
  if (StyleDifferenceNeedsPaintInvalidation(difference)) {
    node.RequestPaintInvalidationWithoutGeometryChange(kPaintInvalidationForStyleChange);
  }
}

}  // namespace runtime_base
