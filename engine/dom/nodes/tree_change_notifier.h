// TreeChangeNotifier and TreeChangeObserver: the synchronous tree-change notifications a
// document sends to the objects that hold positions in its tree (selection caches, node
// iterators and the like), at the moment the tree changes and before any other work runs.
//
//   class CaretCache : public engine::TreeChangeObserver { ... };
//   document->tree_change_notifier().AddObserver(&cache);
//   document->tree_change_notifier().NotifyNodeWillBeRemoved(node);   // each observer, once
//
// Observers are not owned; they unregister before they go. Notifications reach the observers in
// the set's bucket order, not in the order of registration. An observer that registers or
// unregisters while a notification runs would invalidate the walk: that is a fatal trap. The
// document's live ranges are no observers: the document moves them itself. Main thread only.

#ifndef ENGINE_DOM_NODES_TREE_CHANGE_NOTIFIER_H_
#define ENGINE_DOM_NODES_TREE_CHANGE_NOTIFIER_H_

#include <stdint.h>

#include "engine/heap/pointer_hash_set.h"

namespace engine {

class CharacterData;
class Document;
class Node;
class ParentNode;
class Text;

class TreeChangeObserver {
 public:
  virtual ~TreeChangeObserver() = default;
  virtual void ChildrenChanged(ParentNode* container) {}
  // `merged_into` took the text of `removed` (formerly at `removed_index`); `offset` is the
  // old length of `merged_into`.
  virtual void TextNodesMerged(Text* merged_into, Node* removed, uint32_t removed_index,
                               uint32_t offset) {}
  virtual void NodeMovedToNewDocument(Node* node) {}
  virtual void TextNodeSplit(Text* old_text) {}
  virtual void CharacterDataUpdated(CharacterData* node, uint32_t offset, uint32_t old_length,
                                    uint32_t new_length) {}
  virtual void ChildrenWillBeRemoved(ParentNode* container) {}
  virtual void NodeWillBeRemoved(Node* node) {}
  // The document is torn down: the observer was dropped from the set before it is told.
  virtual void DocumentGone(Document* document) {}
};

class TreeChangeNotifier {
 public:
  TreeChangeNotifier() = default;
  TreeChangeNotifier(const TreeChangeNotifier&) = delete;
  TreeChangeNotifier& operator=(const TreeChangeNotifier&) = delete;

  void AddObserver(TreeChangeObserver* observer);
  void RemoveObserver(TreeChangeObserver* observer);
  uint32_t observer_count() const { return observers_.size(); }

  void NotifyChildrenChanged(ParentNode* container);
  void NotifyTextNodesMerged(Text* merged_into, Node* removed, uint32_t removed_index,
                             uint32_t offset);
  void NotifyNodeMovedToNewDocument(Node* node);
  void NotifyTextNodeSplit(Text* old_text);
  void NotifyCharacterDataUpdated(CharacterData* node, uint32_t offset, uint32_t old_length,
                                  uint32_t new_length);
  void NotifyChildrenWillBeRemoved(ParentNode* container);
  void NotifyNodeWillBeRemoved(Node* node);
  // Takes every observer out of the set and tells each that `document` is gone; observers may
  // unregister meanwhile (they are out already), not register.
  void NotifyDocumentGone(Document* document);

 private:
  template <typename Call>
  void ForEachObserver(Call&& call);

  PointerSet<TreeChangeObserver> observers_;
  bool notifying_ = false;
  bool telling_document_gone_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_TREE_CHANGE_NOTIFIER_H_
