/*
 * Registers tree observers and passes each kind of tree change on to them synchronously. The
 * notify methods for single changes go through ForEachObserver, which raises a flag during the
 * walk so that AddObserver and RemoveObserver can trap calls made from inside a callback. Teardown
 * takes a different path: it empties the member set first and walks a local one, and therefore
 * tolerates observers that unregister from their callback.
 */
#include "engine/dom/nodes/tree_change_notifier.h"

#include <utility>

#include "base/check/check.h"

namespace engine {

void TreeChangeNotifier::AddObserver(TreeChangeObserver* observer) {
  // Note: a change of the set while it is walked would skip or repeat observers.
  KILN_CHECK(!notifying_, "a tree-change observer registers while the tree notifies");
  observers_.Add(observer);
}

// Removal during a walk is fatal except in NotifyDocumentGone, where the walk runs over a local
// set and removing from observers_ cannot disturb it.
void TreeChangeNotifier::RemoveObserver(TreeChangeObserver* observer) {
  KILN_CHECK(!notifying_ || telling_document_gone_,
             "a tree-change observer unregisters while the tree notifies");
  observers_.RemoveKey(observer);
}

// Calls `call` with each registered observer, in bucket order. With no observers it returns before
// touching the flag, so a tree change in an unobserved document costs one size check.
template <typename Call>
void TreeChangeNotifier::ForEachObserver(Call&& call) {
  if (observers_.size() == 0) return;
  // Raised before the first callback and lowered after the last, so that registering from any
  // callback in between traps.
  notifying_ = true;
  observers_.ForEach([&](auto& bucket) { call(bucket.key); });
  notifying_ = false;
}

void TreeChangeNotifier::NotifyChildrenChanged(ParentNode* container) {
  ForEachObserver([&](TreeChangeObserver* o) { o->ChildrenChanged(container); });
}

void TreeChangeNotifier::NotifyTextNodesMerged(Text* merged_into, Node* removed,
                                               uint32_t removed_index, uint32_t offset) {
  ForEachObserver([&](TreeChangeObserver* o) {
    o->TextNodesMerged(merged_into, removed, removed_index, offset);
  });
}

void TreeChangeNotifier::NotifyNodeMovedToNewDocument(Node* node) {
  ForEachObserver([&](TreeChangeObserver* o) { o->NodeMovedToNewDocument(node); });
}

// Only the old text node is passed; an observer that needs the new one has to find it from there.
void TreeChangeNotifier::NotifyTextNodeSplit(Text* old_text) {
  ForEachObserver([&](TreeChangeObserver* o) { o->TextNodeSplit(old_text); });
}

void TreeChangeNotifier::NotifyCharacterDataUpdated(CharacterData* node, uint32_t offset,
                                                    uint32_t old_length, uint32_t new_length) {
  ForEachObserver([&](TreeChangeObserver* o) {
    o->CharacterDataUpdated(node, offset, old_length, new_length);
  });
}

void TreeChangeNotifier::NotifyChildrenWillBeRemoved(ParentNode* container) {
  ForEachObserver([&](TreeChangeObserver* o) { o->ChildrenWillBeRemoved(container); });
}

void TreeChangeNotifier::NotifyNodeWillBeRemoved(Node* node) {
  ForEachObserver([&](TreeChangeObserver* o) { o->NodeWillBeRemoved(node); });
}

// Tells each observer once and leaves the notifier empty; observer_count() is already 0 when the
// first callback runs.
void TreeChangeNotifier::NotifyDocumentGone(Document* document) {
  if (observers_.size() == 0) return;
  PointerSet<TreeChangeObserver> observers = std::move(observers_);
  // Assigns a fresh set instead of relying on the state the move left behind, because callbacks
  // may call RemoveObserver() on it.
  observers_ = PointerSet<TreeChangeObserver>();
  notifying_ = true;
  // Lifts the trap for RemoveObserver() only. AddObserver() tests notifying_ alone, so registering
  // from DocumentGone() is still fatal.
  telling_document_gone_ = true;
  observers.ForEach([&](auto& bucket) { bucket.key->DocumentGone(document); });
  telling_document_gone_ = false;
  notifying_ = false;
}

}  // namespace engine
