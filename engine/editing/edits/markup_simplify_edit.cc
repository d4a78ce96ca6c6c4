#include "engine/editing/edits/markup_simplify_edit.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/edits/node_composite_edits.h"
#include "engine/heap/gc_allocation.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

// The style differences that show: everything but the bits for changes no one sees.
constexpr uint32_t kVisibleDifferenceMask = 0x3FFF;

// The node's computed style: its layout node's, or for an element not shown the one it keeps.
const ComputedStyle* StyleOf(const Node* node) {
  if (const LayoutNode* box = node->GetLayoutNode()) return box->style();
  if (node->IsElementNode()) return static_cast<const Element*>(node)->CurrentComputedStyle();
  return nullptr;
}

// An inline box whose style may be compared with its content's: shown, of the inline kind.
// Note: this layout has no inline that always makes its own line boxes, so that test of the
// climb never passes one over.
bool IsComparableInline(const Node* node) {
  const LayoutNode* box = node->GetLayoutNode();
  return box != nullptr && box->IsInlineBox();
}

}  // namespace

MarkupSimplifyEdit::MarkupSimplifyEdit(Node* first, Node* node_after_last)
    : CompoundEdit(first->document()), first_(first), node_after_last_(node_after_last) {}

void MarkupSimplifyEdit::Perform(EditAbortFlag* abort) {
  // 1-2. Find every removable wrapper first: the removals change the tree being walked.
  Node* root = first_->IsShadowRoot() ? nullptr : first_->parentNode();
  std::vector<Node*> list;
  for (Node* node = first_; node != nullptr && node != node_after_last_;
       node = TreeTraversal::Next(node)) {
    if (node->firstChild() != nullptr || node->IsShadowRoot()) continue;
    if (node->IsTextNode() && node->nextSibling() != nullptr) continue;
    CollectRemovableAncestors(node, root, &list);
  }
  // 3. Remove them; a chain of consecutive ancestors goes in one move.
  for (size_t i = 0; i < list.size(); ++i) {
    const int32_t handled = PruneFollowingAncestors(list, i, abort);
    if (*abort != 0) return;
    if (handled < 0) continue;
    Document* document = list[i]->document();
    if (document == nullptr || document->frame() == nullptr) {
      *abort = 1;
      return;
    }
    ApplyChild(UnwrapNodeEdit::Create(list[i], kEditabilityUnchecked), abort);
    if (*abort != 0) return;
    i += static_cast<size_t>(handled);
  }
}

void MarkupSimplifyEdit::CollectRemovableAncestors(Node* node, Node* root,
                                                   std::vector<Node*>* list) {
  Node* start = node->parentNode();
  if (start == nullptr) return;
  const ComputedStyle* start_style = StyleOf(start);
  if (start_style == nullptr || start == root) return;
  // Climb while the wrappers hold only this leaf's line; the highest inline whose style renders
  // like the leaf's parent's is the top of the chain that can go.
  Node* top = nullptr;
  for (Node* current = start; current != root;) {
    if (current->parentNode() != root && IsUnwrappableDiv(current)) list->push_back(current);
    if (current->IsShadowRoot()) break;
    current = current->parentNode();
    if (current == nullptr) break;
    if (!IsComparableInline(current)) continue;
    if (current->firstChild() != current->lastChild()) return;
    const ComputedStyle* style = StyleOf(current);
    if (style != nullptr &&
        (runtime_base::VisualStyleDifference(style, *start_style) & kVisibleDifferenceMask) == 0) {
      top = current;
    }
  }
  if (top == nullptr) return;
  for (Node* wrapper = start; wrapper != nullptr && wrapper != top && !wrapper->IsShadowRoot();
       wrapper = wrapper->parentNode()) {
    list->push_back(wrapper);
  }
}

int32_t MarkupSimplifyEdit::PruneFollowingAncestors(const std::vector<Node*>& list, size_t start,
                                                    EditAbortFlag* abort) {
  size_t past = start + 1;
  while (past < list.size() && list[past - 1]->parentNode() == list[past]) ++past;
  Node* highest = list[past - 1];
  if (highest->IsShadowRoot() || highest->parentNode() == nullptr) return -1;
  if (past == start + 1) return 0;
  // The lowest wrapper takes the place of the highest; the caller then unwraps the lowest.
  RemoveNode(list[start], abort, kEditabilityUnchecked);
  if (*abort != 0) return -1;
  InsertBefore(list[start], highest, abort, kEditabilityUnchecked);
  if (*abort != 0) return -1;
  RemoveNode(highest, abort, kEditabilityUnchecked);
  if (*abort != 0) return -1;
  return static_cast<int32_t>(past - start - 1);
}

void MarkupSimplifyEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(first_);
  tracer->TraceMember(node_after_last_);
  CompoundEdit::Trace(tracer);
}

}  // namespace engine
