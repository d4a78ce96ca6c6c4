// The operations of text nodes across their adjacent text siblings (split, whole text, replace
// whole text, normalisation's merge) and the layout text's update after a data change.

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

bool IsTextOrCdata(const Node* node) {
  return node != nullptr &&
         (node->nodeType() == Node::kTextNode || node->nodeType() == Node::kCdataSectionNode);
}

// The next node of a post-order walk after `node`: the deepest first descendant of its next
// sibling, else its parent (null at a scope root).
Node* NextInPostOrder(Node* node) {
  Node* next = node->nextSibling();
  if (next == nullptr) return node->parentNode();
  while (Node* child = next->firstChild()) next = child;
  return next;
}

void RemoveQuietly(Node* node) {
  ParentNode* parent = node->parentNode();
  if (parent == nullptr) return;
  // Errors of these removals change nothing and are dropped.
  BindingErrorState ignored;
  parent->RemoveChild(node, &ignored);
}

}  // namespace

Text* Text::SplitText(uint32_t offset, BindingErrorState* errors) {
  uint32_t unused = 0;
  if (!ValidateOffsetAndCount(offset, 0, length(), &unused, errors)) return nullptr;
  // The mutation events of the insertion and the data change go out once the split is whole.
  DeferredEventScope hold_events;
  BindingErrorState substring_errors;
  Text* new_node = CloneWithData(SubstringData(offset, length() - offset, &substring_errors));
  // Note: the new node is inserted before this one is truncated, so that a failed insertion
  // loses no text.
  ParentNode* parent = parentNode();
  if (parent != nullptr) {
    parent->InsertBefore(new_node, nextSibling(), errors);
    if (errors->code() != kNoError) return nullptr;
  }
  RefString old_data = data();
  StoreData(SubstringData(0, offset, &substring_errors));
  UpdateLayoutNodeText(0, old_data.Length());
  Document* document = this->document();
  if (parent != nullptr && document != nullptr) {
    document->AdjustRangesForSplitText(this);
    document->tree_change_notifier().NotifyTextNodeSplit(this);
  } else if (document != nullptr) {
    // Without a parent no range follows the text into a new node: boundaries past the split
    // point go back to it, as for any removed text, so no offset exceeds the shortened data.
    document->DidRemoveText(this, offset, old_data.Length() - offset);
  }
  if (document != nullptr) document->IncrementTreeVersion();
  DidModifyData(old_data, MutationSource::kScript);
  return new_node;
}

RefString Text::WholeText() const {
  const Node* first = this;
  while (IsTextOrCdata(first->previousSibling())) first = first->previousSibling();
  const Node* last = this;
  while (IsTextOrCdata(last->nextSibling())) last = last->nextSibling();
  uint64_t total = 0;
  for (const Node* node = first;; node = node->nextSibling()) {
    total += static_cast<const CharacterData*>(node)->length();
    KILN_CHECK(total <= UINT32_MAX, "whole text longer than 2^32 - 1 units");
    if (node == last) break;
  }
  // The first non-empty piece is adopted without a copy; later ones are appended.
  StringAccumulator accumulator;
  for (const Node* node = first;; node = node->nextSibling()) {
    const RefString& data = static_cast<const CharacterData*>(node)->data();
    if (!data.IsEmpty()) accumulator.AppendSpan(RefStringSpan::FromRefString(data));
    if (node == last) break;
  }
  RefString whole;
  accumulator.ToString(&whole);
  return whole;
}

Text* Text::ReplaceWholeText(const RefString& content) {
  Node* first = this;
  while (IsTextOrCdata(first->previousSibling())) first = first->previousSibling();
  Node* last = this;
  while (IsTextOrCdata(last->nextSibling())) last = last->nextSibling();
  ParentNode* parent = parentNode();
  // The rest of the run goes, while it still is text under the same parent.
  for (Node* node = first; node != nullptr && node != this;) {
    Node* next = node->nextSibling();
    if (!IsTextOrCdata(node) || node->parentNode() != parent) break;
    RemoveQuietly(node);
    node = next;
  }
  if (last != this) {
    for (Node* node = nextSibling(); node != nullptr;) {
      Node* next = node->nextSibling();
      bool at_end = node == last;
      if (!IsTextOrCdata(node) || node->parentNode() != parent) break;
      RemoveQuietly(node);
      if (at_end) break;
      node = next;
    }
  }
  if (content.IsEmpty()) {
    if (parent != nullptr && parentNode() == parent) RemoveQuietly(this);
    return nullptr;
  }
  SetData(content);
  return this;
}

Node* Text::MergeFollowingTextSiblings() {
  if (length() == 0) {
    Node* next = NextInPostOrder(this);
    RemoveQuietly(this);
    return next;
  }
  Document* document = this->document();
  while (Node* sibling_node = nextSibling()) {
    if (sibling_node->nodeType() != kTextNode) break;
    auto* sibling = static_cast<Text*>(sibling_node);
    if (sibling->length() == 0) {
      RemoveQuietly(sibling);
      continue;
    }
    uint32_t offset = length();
    RefString old_data = data();
    StringAccumulator merged;
    merged.AppendSpan(RefStringSpan::FromRefString(old_data));
    merged.AppendSpan(RefStringSpan::FromRefString(sibling->data()));
    RefString merged_data;
    merged.ToString(&merged_data);
    StoreData(merged_data);
    UpdateLayoutNodeText(offset, 0);
    if (document != nullptr) {
      document->AdjustRangesForMergedText(this, sibling, offset);
      document->tree_change_notifier().NotifyTextNodesMerged(this, sibling,
                                                             sibling->NodeIndex(), offset);
    }
    // The sibling's layout text follows its emptying and restoring before it goes.
    RefString sibling_data = sibling->data();
    sibling->StoreData(RefString());
    sibling->UpdateLayoutNodeText(0, sibling_data.Length());
    sibling->StoreData(sibling_data);
    sibling->UpdateLayoutNodeText(0, 0);
    if (document != nullptr) document->IncrementTreeVersion();
    DidModifyData(old_data, MutationSource::kScript);
    RemoveQuietly(sibling);
  }
  return NextInPostOrder(this);
}

void Text::UpdateLayoutNodeText(uint32_t offset, uint32_t length) {
  if (!IsConnected() || !InActiveDocument()) return;
  // The layout node takes the new data while the text still needs one where it stands (or while
  // a slot distribution is pending, which reattaches what it moves anyway). Otherwise the node is
  // attached again, so that white space that turned into text gets a layout node and text that
  // turned into collapsible white space loses it.
  DomLayoutHooks& layout = *DomServices::Current().layout;
  LayoutNode* layout_node = GetLayoutNode();
  Document* document = this->document();
  bool distribution_pending = document != nullptr && document->HasFlag(kNodeChildNeedsDistribution);
  if (layout_node != nullptr && (distribution_pending || layout.TextStillNeedsLayoutNode(*this))) {
    layout.TextLayoutNodeDataChanged(layout_node, *this);
    return;
  }
  DetachAndMarkForReattach();
}

void Text::AttachLayoutNode(const LayoutAttachContext&, LayoutWalkList*) {
  if (GetLayoutNode() == nullptr) {
    if (LayoutNode* layout_node = DomServices::Current().layout->CreateTextLayoutNode(*this)) {
      SetLayoutNode(layout_node);
    }
  }
}

}  // namespace engine
