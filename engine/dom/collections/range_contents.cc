// The operations that change or copy what a range covers: deleting, extracting and cloning its
// contents (one walk with three actions), inserting a node at its start and surrounding its
// contents with a new parent.
//
// The walk handles the two boundary containers' partially covered ancestors first (shallow
// clones of them hold the covered parts when extracting or cloning), collapses the range where
// the removed contents were, and then handles the covered children of the containers' common
// ancestor. Nodes to move are collected before any of them moves, so that tree changes do not
// disturb the walk. Clones swallow their own errors; the tree changes report into the caller's
// error state.

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

bool IsCharacterDataType(int32_t type) {
  return type == Node::kTextNode || type == Node::kCdataSectionNode ||
         type == Node::kProcessingInstructionNode || type == Node::kCommentNode;
}

void ThrowNamingNode(BindingErrorState* errors, int32_t code, const char* lead, const Node* node,
                     const char* tail) {
  std::string text = std::string(lead) + RefStringToUtf8(node->nodeName()) + tail;
  RefString message;
  MakeRefStringFromUtf8(&message, text.data(), text.size());
  errors->ThrowDomException(code, message);
}

// Appends `child` to `parent`, or puts it in front of `parent`'s first child.
void PutInto(Node* parent, Node* child, bool at_end, BindingErrorState* errors) {
  if (at_end) {
    parent->AppendChild(child, errors);
  } else {
    parent->InsertBefore(child, parent->firstChild(), errors);
  }
}

}  // namespace

// Tree walks. -------------------------------------------------------------------------------------

Node* Range::ChildOfAncestorContaining(Node* node, Node* ancestor) {
  // A node is not below itself, so a boundary whose container is the common ancestor yields null
  // here. RunContentAction reads that null as "no child of the common ancestor is partially
  // covered on this side".
  if (node == ancestor) return nullptr;
  for (Node* current = node; current != nullptr; current = current->parentNode()) {
    if (current->parentNode() == ancestor) return current;
  }
  return nullptr;
}

// Turns a boundary into a child of `ancestor`. If the boundary lies in `ancestor` itself, that is
// the child right after it, or null when the offset is past the last child. If it lies deeper, it
// is the child whose subtree holds the boundary.
Node* Range::ChildAtOrAncestorBelow(Node* container, int32_t offset, Node* ancestor) {
  if (container == ancestor) {
    if (offset < 0 || !container->IsContainerNode()) return nullptr;
    return container->ChildAt(static_cast<uint32_t>(offset));
  }
  if (container->IsDescendantOf(ancestor)) return ChildOfAncestorContaining(container, ancestor);
  return nullptr;
}

// Counts in the unit that boundary offsets use for the node: children for elements, documents and
// fragments, characters for character data. RunContentAction passes it as the end of a span that
// runs to the end of the start container.
int32_t Range::ContentLength(Node* node) {
  int32_t type = node->nodeType();
  if (type == Node::kElementNode || type == Node::kDocumentNode ||
      type == Node::kDocumentFragmentNode) {
    return static_cast<int32_t>(node->CountChildren());
  }
  if (IsCharacterDataType(type)) {
    return static_cast<int32_t>(static_cast<CharacterData*>(node)->data().Length());
  }
  return 0;
}

// Content processing. -----------------------------------------------------------------------------

void Range::RunContentActionOnNodes(ContentAction action, const std::vector<Node*>& nodes,
                                    Node* old_parent, Node* new_parent, BindingErrorState* errors) {
  // A failed removal or append does not stop the loop, so later nodes are still tried. Only the
  // two parent checks return early, and they leave the remaining nodes where they are.
  for (Node* node : nodes) {
    if (action == ContentAction::kDelete) {
      if (!old_parent->IsContainerNode()) {
        errors->ThrowDomException(kNotFoundErrorCode, "The node to remove has no children.");
        return;
      }
      old_parent->RemoveChild(node, errors);
      continue;
    }
    if (new_parent == nullptr || !new_parent->IsContainerNode()) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The node to insert into cannot have children.");
      return;
    }
    if (action == ContentAction::kExtract) {
      // AppendChild takes the node out of its old parent, so extracting needs no separate
      // RemoveChild.
      new_parent->AppendChild(node, errors);
    } else {
      Node* copy = node->Clone(true);
      if (copy != nullptr) new_parent->AppendChild(copy, errors);
    }
  }
}

// Applies the action to the part [start, end) of one container. When extracting or cloning, the
// covered part lands in `fragment` if one is given, and `fragment` is returned. Without a fragment
// the part comes back in a copy of the container itself, which HandleAncestorSiblings then wraps
// in clones of the ancestors. Deleting returns null.
Node* Range::RunContentActionOnSpan(ContentAction action, DocumentFragment* fragment,
                                    Node* container, uint32_t start, uint32_t end,
                                    BindingErrorState* errors) {
  int32_t type = container->nodeType();
  if (IsCharacterDataType(type)) {
    CharacterData* data = static_cast<CharacterData*>(container);
    uint32_t length = data->data().Length();
    // Clamping `end` first and then `start` gives start <= end <= length, so the unsigned
    // subtraction `end - start` below cannot wrap around.
    if (end > length) end = length;
    if (start > end) start = end;
    Node* result = nullptr;
    if (action != ContentAction::kDelete) {
      // Trimming the copy reports here and not to the caller. Appending the copy to the fragment
      // still reports into `errors`.
      NonThrowingErrorState silent;
      CharacterData* copy = static_cast<CharacterData*>(data->Clone(true));
      if (copy != nullptr) {
        uint32_t copy_length = copy->data().Length();
        // The tail is cut before the head because cutting the head would shift `end`. For "abcdef"
        // with start 1 and end 4, the copy becomes "abcd" and then "bcd".
        if (end < copy_length) copy->DeleteData(end, copy_length - end, &silent);
        if (start != 0) copy->DeleteData(0, start, &silent);
        if (fragment != nullptr) {
          fragment->AppendChild(copy, errors);
          result = fragment;
        } else {
          result = copy;
        }
      }
    }
    // The original is cut only after the copy was taken from it. In the same example this deletes
    // 3 characters at 1 and leaves "aef". A clone leaves the original as it is.
    if (action != ContentAction::kClone) data->DeleteData(start, end - start, errors);
    return result;
  }
  if (type == Node::kElementNode || type == Node::kAttributeNode || type == Node::kDocumentNode ||
      type == Node::kDocumentTypeNode || type == Node::kDocumentFragmentNode) {
    Node* result = nullptr;
    if (action != ContentAction::kDelete) {
      // The shallow clone stands in for a partially covered container: the original stays in the
      // tree with its uncovered children, and the clone receives the covered ones.
      result = fragment != nullptr ? static_cast<Node*>(fragment) : container->Clone(false);
    }
    std::vector<Node*> children;
    uint32_t index = 0;
    // `index` follows the child's position, so start 1 and end 2 pick just the second child. An
    // `end` beyond the last child simply ends the loop early.
    for (Node* child = container->firstChild(); child != nullptr && index < end;
         child = child->nextSibling(), ++index) {
      if (index >= start) children.push_back(child);
    }
    // When deleting, `result` is null here, which is fine because RunContentActionOnNodes does not
    // look at the new parent for that action.
    RunContentActionOnNodes(action, children, container, result, errors);
    return result;
  }
  return nullptr;
}

// Climbs from a boundary container to just below `common`. At each level it processes the siblings
// on the covered side: the following ones for the start boundary, the preceding ones for the end
// boundary. When extracting or cloning, each level wraps the result so far in a shallow clone of
// the ancestor, so the return value is the outermost clone. If the container is a direct child of
// `common`, there are no levels and `cloned_container` comes back unchanged.
Node* Range::HandleAncestorSiblings(ContentAction action, Node* container, bool forward,
                                    Node* cloned_container, Node* common,
                                    BindingErrorState* errors) {
  std::vector<Node*> ancestors;
  // The walk stops below `common`, whose own children are left to the last step of
  // RunContentAction.
  for (Node* ancestor = container->parentNode(); ancestor != nullptr && ancestor != common;
       ancestor = ancestor->parentNode()) {
    ancestors.push_back(ancestor);
  }
  // The container itself is skipped because RunContentActionOnSpan has already dealt with its
  // covered part.
  Node* first_sibling = forward ? container->nextSibling() : container->previousSibling();
  for (Node* ancestor : ancestors) {
    if (action != ContentAction::kDelete) {
      Node* ancestor_copy = ancestor->Clone(false);
      if (ancestor_copy != nullptr && cloned_container != nullptr) {
        ancestor_copy->AppendChild(cloned_container, errors);
      }
      cloned_container = ancestor_copy;
    }
    // Siblings are gathered nearest first. They must be listed before the action runs, since
    // moving one changes the sibling links this loop follows.
    std::vector<Node*> siblings;
    for (Node* sibling = first_sibling; sibling != nullptr;
         sibling = forward ? sibling->nextSibling() : sibling->previousSibling()) {
      siblings.push_back(sibling);
    }
    for (Node* sibling : siblings) {
      switch (action) {
        case ContentAction::kDelete:
          // A sibling that has left this ancestor by the time its turn comes is skipped.
          if (sibling->parentNode() == ancestor) ancestor->RemoveChild(sibling, errors);
          break;
        case ContentAction::kExtract:
          // Going backward, each sibling is put in front, which restores document order. With A
          // and B before the container, B goes in first and then A in front of it, giving A, B,
          // container.
          if (cloned_container != nullptr) PutInto(cloned_container, sibling, forward, errors);
          break;
        case ContentAction::kClone:
          if (cloned_container != nullptr) {
            if (Node* copy = sibling->Clone(true)) PutInto(cloned_container, copy, forward, errors);
          }
          break;
      }
    }
    // The next level starts beside this ancestor, not at it: the ancestor is only partially
    // covered, so it stays in the tree and its clone already represents it.
    first_sibling = forward ? ancestor->nextSibling() : ancestor->previousSibling();
  }
  return cloned_container;
}

DocumentFragment* Range::RunContentAction(ContentAction action, BindingErrorState* errors) {
  DocumentFragment* fragment =
      action != ContentAction::kDelete ? owner_->CreateDocumentFragment() : nullptr;
  // Nothing is covered, so extracting and cloning return an empty fragment and deleting returns
  // null.
  if (IsCollapsed()) return fragment;

  Node* start_container = start_.container();
  Node* end_container = end_.container();
  Node* common = CommonAncestorContainer();
  if (common == nullptr) return fragment;

  // With one container there are no partially covered ancestors. The range is not collapsed
  // explicitly either: as a live range it follows the removal. Deleting 1 to 4 of "abcdef" pulls
  // the end back from 4 to 1, where the start is.
  if (start_container == end_container) {
    int32_t start_offset = start_.Offset();
    int32_t end_offset = end_.Offset();
    RunContentActionOnSpan(action, fragment, start_container, static_cast<uint32_t>(start_offset),
                           static_cast<uint32_t>(end_offset), errors);
    return fragment;
  }

  // The boundaries as they stand now: their offsets are recounted from the children before them
  // when the steps below have changed the tree.
  BoundaryPointRecord saved_start(start_container, this);
  saved_start.CopyFrom(start_);
  BoundaryPointRecord saved_end(end_container, this);
  saved_end.CopyFrom(end_);
  // At most one of these two is null, because the containers differ and cannot both be the common
  // ancestor.
  Node* partial_start = ChildOfAncestorContaining(start_container, common);
  Node* partial_end = ChildOfAncestorContaining(end_container, common);

  Node* left_contents = nullptr;
  if (start_container != common && start_container->IsDescendantOf(common)) {
    // On the start side the covered part runs from the start offset to the container's end. On the
    // end side, below, it runs from 0 to the end offset.
    Node* span = RunContentActionOnSpan(
        action, nullptr, start_container, static_cast<uint32_t>(saved_start.Offset()),
        static_cast<uint32_t>(ContentLength(start_container)), errors);
    left_contents =
        HandleAncestorSiblings(action, start_container, /*forward=*/true, span, common, errors);
  }

  Node* right_contents = nullptr;
  if (common != end_.container() &&
      (end_container == common || end_container->IsDescendantOf(common))) {
    Node* span = RunContentActionOnSpan(action, nullptr, end_container, 0,
                                        static_cast<uint32_t>(saved_end.Offset()), errors);
    right_contents =
        HandleAncestorSiblings(action, end_container, /*forward=*/false, span, common, errors);
  }

  // From here on, only children of `common` that are covered completely are left. They run from
  // `process_start` up to, but not including, `process_end`.
  Node* process_start = ChildAtOrAncestorBelow(start_container, saved_start.Offset(), common);
  if (process_start != nullptr && start_container != common) {
    // If the start lies deeper, this child holds the start and was handled above, so the covered
    // children begin after it.
    process_start = process_start->nextSibling();
  }
  // This child is excluded in both cases: it either holds the end or stands right after it. A null
  // means that the covered children run to the last one.
  Node* process_end = ChildAtOrAncestorBelow(end_container, saved_end.Offset(), common);

  if (action != ContentAction::kClone) {
    // An error of the side steps does not keep the range from collapsing where the contents
    // were; only a failure to collapse ends the operation. The collapse is one change of the
    // range.
    RangeMutationScope scope(this);
    // The range collapses right after the partially covered start child, or, when the start lies
    // in `common`, right before the partially covered end child. For `<div>x<b>yz</b>w</div>` from
    // the div's offset 0 into "yz", that is offset 1, since x is still in place. Removing x below
    // then moves the live boundary to 0.
    if (partial_start != nullptr && partial_start->parentNode() != nullptr) {
      errors->Clear();
      SetStart(partial_start->parentNode(), partial_start->NodeIndex() + 1, errors);
    } else if (partial_end != nullptr && partial_end->parentNode() == common) {
      errors->Clear();
      SetStart(common, partial_end->NodeIndex(), errors);
    }
    if (errors->HadError()) return nullptr;
    Collapse(/*to_start=*/true);
  }

  // The three parts are added in document order: the start side, the fully covered children, the
  // end side.
  if (action != ContentAction::kDelete && left_contents != nullptr) {
    fragment->AppendChild(left_contents, errors);
  }
  if (process_start != nullptr) {
    std::vector<Node*> nodes;
    for (Node* node = process_start; node != nullptr && node != process_end;
         node = node->nextSibling()) {
      nodes.push_back(node);
    }
    RunContentActionOnNodes(action, nodes, common, fragment, errors);
  }
  if (action != ContentAction::kDelete && right_contents != nullptr) {
    fragment->AppendChild(right_contents, errors);
  }
  return fragment;
}

// The script-facing operations. -------------------------------------------------------------------

void Range::DeleteContents(BindingErrorState* errors) {
  DeferredEventScope scope;
  RunContentAction(ContentAction::kDelete, errors);
}

// Looks for a document type among the covered nodes before anything changes, so a refused
// extraction leaves both tree and range untouched. Deleting and cloning do not make this check.
void Range::ValidateForRemoval(BindingErrorState* errors) {
  if (CommonAncestorContainer() == nullptr) return;
  Node* past_last = PastLastNode();
  for (Node* node = FirstNode(); node != nullptr && node != past_last;
       node = TreeTraversal::Next(node)) {
    if (node->nodeType() == Node::kDocumentTypeNode) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The range contains a document type node, which cannot be moved "
                                "into a fragment.");
      return;
    }
  }
}

DocumentFragment* Range::ExtractContents(BindingErrorState* errors) {
  ValidateForRemoval(errors);
  if (errors->HadError()) return nullptr;
  // Holds back the events raised by the tree changes until the walk is over, so listeners see the
  // finished tree and cannot change it midway.
  DeferredEventScope scope;
  return RunContentAction(ContentAction::kExtract, errors);
}

DocumentFragment* Range::CloneContents(BindingErrorState* errors) {
  return RunContentAction(ContentAction::kClone, errors);
}

void Range::InsertNode(Node* node, BindingErrorState* errors) {
  if (node == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return;
  }
  // A text node is split at the start, so the inserted node ends up in the text's parent. That is
  // why the child type checks below ask `parent` and not the start container.
  Node* start_container = start_.container();
  Node* parent = start_container;
  if (start_container->IsTextNode()) {
    parent = start_container->parentNode();
    if (parent == nullptr) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The range starts in a text node that has no parent.");
      return;
    }
  }
  uint32_t count = 1;
  // A fragment is replaced by its children on insertion, so each child is checked instead. A
  // shadow root counts as a single node here and is refused further down if it gets past this
  // check.
  if (!node->IsDocumentFragment() || node->IsShadowRoot()) {
    if (!parent->ChildTypeAllowed(node->nodeType())) {
      ThrowNamingNode(errors, kHierarchyRequestErrorCode, "A node of type '", node,
                      "' cannot be inserted where the range starts.");
      return;
    }
  } else {
    count = 0;
    for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (!parent->ChildTypeAllowed(child->nodeType())) {
        ThrowNamingNode(errors, kHierarchyRequestErrorCode, "A node of type '", child,
                        "' cannot be inserted where the range starts.");
        return;
      }
      ++count;
    }
  }
  // Starts at the start container itself, so that node and each of its ancestors are refused.
  // Inserting one of them would put a node inside itself.
  for (Node* ancestor = start_container; ancestor != nullptr; ancestor = ancestor->parentNode()) {
    if (ancestor == node) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The node to insert holds the start of the range.");
      return;
    }
  }
  int32_t type = node->nodeType();
  if (type == Node::kAttributeNode || type == Node::kDocumentNode) {
    ThrowNamingNode(errors, kInvalidNodeTypeErrorCode, "The node to insert ('", node,
                    "') cannot be inserted into a tree.");
    return;
  }
  if (node->IsShadowRoot()) {
    errors->ThrowDomException(kInvalidNodeTypeErrorCode, "A shadow root cannot be inserted.");
    return;
  }

  DeferredEventScope scope;
  // Both values must be read before the insertion: splitting or inserting moves the boundaries,
  // and inserting a fragment empties it, after which `lastChild()` would no longer find the last
  // inserted node.
  bool collapsed = IsCollapsed();
  Node* last = node->IsDocumentFragment() ? node->lastChild() : node;
  if (start_container->IsTextNode()) {
    Text* second_half = static_cast<Text*>(start_container)
                            ->SplitText(static_cast<uint32_t>(start_.Offset()), errors);
    if (errors->HadError() || second_half == nullptr) return;
    ParentNode* second_parent = second_half->parentNode();
    if (second_parent == nullptr) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The split text node no longer has a parent.");
      return;
    }
    second_parent->InsertBefore(node, second_half, errors);
    // A range that was not collapsed keeps the end that the split gave it. With "abcd" covered
    // from 1 to 3, the end moves into the second half "bcd" at offset 2.
    if (errors->HadError() || !collapsed) return;
    // The end goes right after the inserted nodes, before the second half.
    second_parent = second_half->parentNode();
    if (second_parent == nullptr) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The split text node no longer has a parent.");
      return;
    }
    RangeMutationScope range_scope(this);
    end_.SetToChild(second_parent, second_half->previousSibling(), -1);
    return;
  }

  // Only a node that is not a fragment can match, as a fragment's last child still has the
  // fragment as its parent. The tree stays as it is. With the start at offset 1 right after the
  // node, the start becomes 0 and the end stays at 1, so the range now covers the node.
  if (last != nullptr && last == start_.child_before()) {
    // The node already stands at the start: the start moves in front of it.
    RangeMutationScope range_scope(this);
    Node* before = node->previousSibling();
    start_.SetToChild(start_container, before, before != nullptr ? -1 : 0);
    return;
  }
  Node* reference = start_container->ChildAt(static_cast<uint32_t>(start_.Offset()));
  // If the node already stands right after the start, it is in place and no insertion is needed.
  if (node != reference) {
    if (!start_container->IsContainerNode()) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The range starts in a node that cannot have children.");
      return;
    }
    start_container->InsertBefore(node, reference, errors);
    if (errors->HadError()) return;
  }
  // An empty fragment inserts nothing, so the end stays put. Otherwise the end is tied to the last
  // inserted node and not computed from the old offset. Moving the b of `<p><b></b>x<i></i></p>`
  // to offset 2 leaves it at index 1, so the end is 2, where the old offset plus one would give 3.
  if (collapsed && count != 0 && last != nullptr && last->parentNode() == start_container) {
    RangeMutationScope range_scope(this);
    end_.SetToChild(start_container, last, -1);
  }
}

void Range::SurroundContents(Node* new_parent, BindingErrorState* errors) {
  if (new_parent == nullptr) {
    errors->ThrowTypeError("The node given is null.");
    return;
  }
  Node* start_node = start_.container();
  // Text nodes count as their parent, since splitting text at a boundary is allowed. Boundaries in
  // two different text nodes of one element therefore pass, while boundaries in two different
  // elements are refused.
  if (start_node->nodeType() == Node::kTextNode) start_node = start_node->parentNode();
  Node* end_node = end_.container();
  if (end_node->nodeType() == Node::kTextNode) end_node = end_node->parentNode();
  if (start_node != end_node) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "The range partially selects a node that is not text.");
    return;
  }
  // These types are refused before the extraction, so the tree is still unchanged when the error
  // is raised.
  int32_t type = new_parent->nodeType();
  if (type == Node::kAttributeNode || type == Node::kDocumentNode ||
      type == Node::kDocumentTypeNode || type == Node::kDocumentFragmentNode) {
    ThrowNamingNode(errors, kInvalidNodeTypeErrorCode, "The new parent ('", new_parent,
                    "') cannot wrap the contents of a range.");
    return;
  }

  DeferredEventScope scope;
  DocumentFragment* fragment = ExtractContents(errors);
  // Used as a sequence that any error ends, including one from ExtractContents. Each pass removes
  // one old child of the new parent; once it is empty, the last pass does the insertion and breaks
  // out.
  while (!errors->HadError()) {
    if (Node* child = new_parent->firstChild()) {
      new_parent->RemoveChild(child, errors);
      continue;
    }
    // The extraction left the range collapsed where the contents were, so the new parent goes in
    // there and is filled afterwards. For "abcd" covered from 1 to 3, the text is "ad" by now.
    // InsertNode splits it into "a" and "d" around the new parent, which then receives "bc".
    InsertNode(new_parent, errors);
    if (!errors->HadError() && fragment != nullptr) new_parent->AppendChild(fragment, errors);
    if (!errors->HadError()) SelectNode(new_parent, errors);
    break;
  }
}

}  // namespace engine
