// HtmlEditingHooks: what the text controls ask of the editing layer, declared here and implemented
// by the editing layer at start-up: positions in the node tree, the frame's selection owner (the
// visible selection with its cache, which the controls read and set), the editing-behaviour
// setting of a document's frame, and the frame's spell checker.
//
//   if (editing_hooks::SelectionOwner* owner = editing_hooks::SelectionOwnerOf(*document)) {
//     owner->SetSelectionIfChanged(record, editing_hooks::kTextControlSelectionOptions);
//   }
//
// The editing layer installs the hooks at start-up with the frames' selection owners (its
// TextControlSelectionLink turns these records into its own positions and selection ends). Without
// hooks (tests of the HTML layer alone) a document has no selection owner, its editing-behaviour
// setting is 0, and the controls answer from their own cached selection; such tests may install
// a recording owner. Main thread only.

#ifndef ENGINE_HTML_HTML_EDITING_HOOKS_H_
#define ENGINE_HTML_HTML_EDITING_HOOKS_H_

#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class Document;
class Element;
class Node;

namespace editing_hooks {

// How a position is anchored: at an offset inside the anchor node (a character offset in a text
// node, a child index in a container), just before or after the anchor node, or after the last
// child of the anchor node.
inline constexpr int32_t kOffsetInAnchor = 0;
inline constexpr int32_t kBeforeAnchor = 1;
inline constexpr int32_t kAfterAnchor = 2;
inline constexpr int32_t kAfterChildren = 3;

// A position in the node tree; null without an anchor node.
struct Position {
  Node* anchor = nullptr;
  int32_t offset = 0;
  int32_t anchor_kind = kOffsetInAnchor;

  static Position InNode(Node* node, int32_t offset) { return {node, offset, kOffsetInAnchor}; }
  static Position BeforeNode(Node* node) { return {node, 0, kBeforeAnchor}; }
  static Position AfterNode(Node* node) { return {node, 0, kAfterAnchor}; }
  static Position AfterChildrenOf(Node* node) { return {node, 0, kAfterChildren}; }

  bool IsNull() const { return anchor == nullptr; }
  // The node the position lies in: the anchor, or for a position before or after it the anchor's
  // parent.
  Node* ContainerNode() const;
  // The offset in the container node (a child index for positions before or after a node).
  int32_t OffsetInContainer() const;
  // The node just before the position in its container (null at its start).
  Node* NodeBefore() const;
  // Equal when both are null, or they name the same node with the same anchor kind and, for
  // kOffsetInAnchor, the same offset.
  bool operator==(const Position& other) const;
};

// Affinities of a selection's ends.
inline constexpr int32_t kAffinityUpstream = 0;
inline constexpr int32_t kAffinityDownstream = 1;

// The selection record a text control hands the selection owner: base and extent, the affinity,
// and whether the selection is directional. Empty when the base is null.
struct SelectionRecord {
  Position base;
  Position extent;
  int32_t affinity = kAffinityDownstream;
  bool directional = false;

  bool IsEmpty() const { return base.IsNull(); }
};

// The options a text control sets its selection with: an open typing run is closed, the typing
// style dropped, the focus kept where it is, and the change is not the user's (so it is not
// revealed and no user-triggered events follow).
inline constexpr uint32_t kTextControlSelectionOptions = 14;

// Granularities and types of the cached visible selection.
inline constexpr int32_t kCharacterGranularity = 0;
inline constexpr int32_t kNoSelection = 0;
inline constexpr int32_t kCaretSelection = 1;
inline constexpr int32_t kRangeSelection = 2;

// A frame's selection owner, as the text controls use it.
class SelectionOwner {
 public:
  virtual ~SelectionOwner() = default;
  // Sets the selection unless it already equals `selection`; whether it was set.
  virtual bool SetSelectionIfChanged(const SelectionRecord& selection, uint32_t options) = 0;
  // Finishes a change made by SetSelectionIfChanged.
  virtual void DidChangeSelection(uint32_t options) = 0;
  // The granularity and type of the cached selection, without an update.
  virtual int32_t Granularity() = 0;
  virtual int32_t SelectionType() = 0;
  virtual bool IsDirectional() = 0;
  // The selection's base, start and end positions as set, without any update.
  virtual Position Base() = 0;
  virtual Position Start() = 0;
  virtual Position End() = 0;
  // Brings the cache up to date after a style and layout update; then the visible selection's
  // start and end.
  virtual void Refresh() = 0;
  virtual Position VisibleStart() = 0;
  virtual Position VisibleEnd() = 0;
  // Whether the selection is a range that holds the place under `contents_point` (in the
  // frame's document coordinates); a caret or no selection holds nothing.
  virtual bool ContainsPoint(IntPoint contents_point) { return false; }
};

// A frame's spell checker, as the text controls tell it of their text. Nothing in the engine
// checks spelling yet: without one (SpellCheckControllerOf answers null) the notices go nowhere;
// tests install a recording controller through their hooks.
class SpellCheckController {
 public:
  virtual ~SpellCheckController() = default;
  // The text of `control` changed as a whole (a text area's value set or reset): it is to be
  // checked again.
  virtual void ElementNotification(Element& control) = 0;
  // The user left the text field `field` (it lost the focus): its editing ended.
  virtual void DidEndEditingOnTextField(Element& field) = 0;
};

class HtmlEditingHooks {
 public:
  virtual ~HtmlEditingHooks() = default;
  // The spell checker of the frame that shows `document`; null without one (the base).
  virtual SpellCheckController* SpellCheckControllerOf(Document& document) { return nullptr; }
  // The selection owner of the frame that shows `document`; null without one.
  virtual SelectionOwner* SelectionOwnerOf(Document& document) = 0;
  // The editing-behaviour setting of the document's frame (0 without a frame).
  virtual int32_t EditingBehavior(Document& document) = 0;
};

HtmlEditingHooks* GetHtmlEditingHooks();
// Installs `hooks` for the calling thread (null removes them); returns the hooks before.
HtmlEditingHooks* SetHtmlEditingHooks(HtmlEditingHooks* hooks);

// The answers of the installed hooks, neutral without them.
SelectionOwner* SelectionOwnerOf(Document& document);
int32_t EditingBehaviorOf(Document& document);
SpellCheckController* SpellCheckControllerOf(Document& document);

}  // namespace editing_hooks
}  // namespace engine

#endif  // ENGINE_HTML_HTML_EDITING_HOOKS_H_
