// LiveRangeHooks: what the node tree tells the live ranges of a document when character data
// changes, declared here and implemented by the ranges of the editing layer: text inserted or
// removed at an offset, a text node split, two text nodes merged.
//
//   engine::SetLiveRangeHooks(&ranges);                    // at start-up
//   document->DidInsertText(text, offset, length);         // the document forwards
//
// The character-data operations call these right after the data changed and before mutation
// records are queued or legacy mutation events run, so that a listener which edits the data
// again finds the ranges already consistent with the data it sees. Without installed hooks
// nothing is told (no document has ranges yet). Main thread only.

#ifndef ENGINE_DOM_HOOKS_LIVE_RANGE_HOOKS_H_
#define ENGINE_DOM_HOOKS_LIVE_RANGE_HOOKS_H_

#include <stdint.h>

namespace engine {

class CharacterData;
class Document;
class Node;
class Text;

class LiveRangeHooks {
 public:
  virtual ~LiveRangeHooks() = default;
  virtual void DidInsertText(Document& document, CharacterData* node, uint32_t offset,
                             uint32_t length) = 0;
  virtual void DidRemoveText(Document& document, CharacterData* node, uint32_t offset,
                             uint32_t length) = 0;
  // `old_node` kept the first part; its new next sibling holds the rest.
  virtual void DidSplitText(Document& document, Text* old_node) = 0;
  // `removed`'s text now follows `merged_into`'s first `offset` characters.
  virtual void DidMergeTextNodes(Document& document, Text* merged_into, Node* removed,
                                 uint32_t offset) = 0;
};

// Installs the hooks (null: none) and returns the ones they replace.
LiveRangeHooks* SetLiveRangeHooks(LiveRangeHooks* hooks);
LiveRangeHooks* GetLiveRangeHooks();

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_LIVE_RANGE_HOOKS_H_
