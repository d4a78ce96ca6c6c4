// Node and ParentNode: the record every node of the document tree begins with, and its extension
// for nodes that own children (elements, document fragments, shadow roots, documents).
//
//   engine::Element* div = document->CreateElement("div", &errors);
//   document->body()->AppendChild(div, &errors);           // the DOM Standard's appendChild
//   for (engine::Node* child = div->firstChild(); child; child = child->nextSibling()) ...
//   if (node->IsElementNode()) ...                          // kinds are flag tests (node_flags.h)
//
// A node carries its place in the tree (parent, siblings, scope), one word of NodeFlags and one
// data word: while kNodeHasExtraData is clear the word is the node's NodeLayoutData (at first
// the shared EmptyNodeData), afterwards its NodeExtraData (ElementExtraData for elements), which
// then holds the layout data. The parent field of a shadow root holds its host, while its parent
// node (parentNode()) is null. A node's scope is the NodeScope of its document, or of the shadow
// root whose tree holds it; a node made without a document has none.
//
// Nodes live on the collected heap (the node arena, node_allocation.h) of the thread that made
// them and are used on that thread only. A node must have lost its layout node before it dies
// (a fatal trap otherwise). Every store of a collected pointer into a node or a node-side record
// is followed by HeapWriteBarrier. The child-list operations, their checks and the order of their
// notifications are parent_node.cc's; the script interface is node_bindings.cc's.

#ifndef ENGINE_DOM_NODES_NODE_H_
#define ENGINE_DOM_NODES_NODE_H_

#include <stdint.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/events/event_target.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/trace/instance_counters.h"

namespace engine {

class BindingErrorState;
class Document;
struct NodeOrText;
class Element;
class ElementExtraData;
class LayoutNode;
class NodeExtraData;
class NodeScope;
class ElementCollection;
class LiveListBase;
class MutationObserver;
class MutationObserverRegistration;
class NodeSequence;
class ParentNode;
class StaticNodeList;
class QualifiedName;
class ShadowRoot;
class StaticNodeList;
struct ChildrenChangeRecord;

// The observers interested in one mutation, in the order found, each with the old-value
// options (0x20, 0x40) it asked for.
using MutationObserverInterests = std::vector<std::pair<MutationObserver*, uint32_t>>;

// The layout side of a node: its LayoutNode, or null. Allocated on the operating system's heap
// the first time a node gets a layout node, and freed with the node.
struct NodeLayoutData {
  LayoutNode* layout_node = nullptr;
};
namespace internal {
extern NodeLayoutData g_empty_node_data;
}  // namespace internal

// The one shared record without a layout node that every node starts with.
// Optimization: inline, as every node's constructor and destructor ask.
inline NodeLayoutData* EmptyNodeData() { return &internal::g_empty_node_data; }

// The number of nodes alive in the process (the live-instance counter of nodes).
uint32_t LiveNodeCount();

// The argument of layout attachment and detachment.
struct LayoutAttachContext {
  const void* style = nullptr;
  bool performing_reattach = false;
  bool clear_invalidation = false;
};

// The nodes one step of a layout attach or detach hands on to, with the context each is walked
// with, in the order they are walked (see Node::AttachLayoutTree).
struct LayoutWalkItem {
  Node* node;
  LayoutAttachContext context;
};
using LayoutWalkList = std::vector<LayoutWalkItem>;

class Node : public EventTarget {
 public:
  // DOM Standard node types.
  enum NodeType : int32_t {
    kElementNode = 1,
    kAttributeNode = 2,
    kTextNode = 3,
    kCdataSectionNode = 4,
    kProcessingInstructionNode = 7,
    kCommentNode = 8,
    kDocumentNode = 9,
    kDocumentTypeNode = 10,
    kDocumentFragmentNode = 11,
  };

  static WrapperTypeRecord kWrapperTypeRecord;

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // The node part's destruction: frees a private layout record (which must hold no layout node).
  ~Node() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // Parent, siblings, the extra data and the scope's owner.
  void Trace(GcTracer* tracer) const override;
  Node* ToNode() override { return this; }

  // The node as an event target (node_event_target.cc). Its execution context is its document;
  // its listener store lives in a process-wide map, flagged by kNodeHasEventTargetData; adding a
  // listener tells the document which types are listened for; dispatching runs the event path.
  ExecutionContext* GetExecutionContext() const override;
  EventListenerStore* GetListenerStore() const override;
  EventListenerStore* EnsureListenerStore() override;
  void AddedEventListener(const InternedString& type, const RegisteredListener& entry) override;
  void RemovedEventListener(const InternedString& type, const RegisteredListener& entry) override;
  // Dispatches now, along the node's event path.
  DispatchResult DispatchEventInternal(Event* event) override;
  // Marks the event trusted and dispatches it, or queues it while a deferred-event scope is open:
  // the road of the events the tree makes itself (the legacy mutation events).
  void DispatchScopedEvent(Event* event);
  // The dispatcher's per-node step: runs the node's listeners for the event's phase (none for
  // mouse events at a disabled form control).
  virtual void HandleLocalEvents(Event* event);
  // Around a dispatch at this node: the value the first gives is handed to the second.
  virtual void* PreDispatchEventHandler(Event* event) { return nullptr; }
  virtual void PostDispatchEventHandler(Event* event, void* pre_dispatch_value) {}
  // Default handling of an event that reached this node, right before and as it runs. The base
  // handles nothing: element classes extend it (and call it).
  virtual void WillCallDefaultEventHandler(Event* event) {}
  virtual void DefaultEventHandler(Event* event);
  // Whether an event path for `event` ends at this node.
  virtual bool EndsEventPathFor(const Event& event) const { return false; }
  // The engine's own dispatches at the node (node_event_dispatch.cc). The activation event after
  // a click: a bubbling, cancelable UI event with `detail` whose underlying event is `underlying`
  // (unless already on its chain), composed as that one is; answers 1 when a listener canceled
  // it, 2 when a default handler handled it, else 0.
  int32_t DispatchDOMActivateEvent(int32_t detail, Event* underlying);
  // A mouse event of `type` from the platform, carrying the canvas hit region `region` (null:
  // none); answers its dispatch result. The pointer event that goes before it is the frame's
  // pointer handling's. A node inert for interaction (node_inertness.h) gets none, and the
  // answer is "not canceled".
  DispatchResult DispatchMouseEvent(const struct PlatformMouseEvent& input,
                                    const InternedString& type, int32_t detail,
                                    Node* related_target, const RefString& region = RefString());
  // A bubbling input event, scoped.
  void DispatchInputEvent();
  // Whether input handling must tell the node of mouse moves, clicks or touches: listeners for
  // those types (never for a disabled form control).
  bool WillRespondToMouseMoveEvents() const;
  // Element classes with clicks of their own (buttons, labels) answer for themselves too.
  virtual bool WillRespondToMouseClickEvents() const;
  bool WillRespondToTouchEvents() const;
  // Mutation-observer registrations (node_mutation_observers.cc). Registering an observer that
  // already observes the node gives its registration the new options and filter; the document
  // learns the mutation types observed.
  MutationObserverRegistration* RegisterMutationObserver(MutationObserver* observer,
                                                         uint32_t options,
                                                         std::vector<InternedString> filter);
  void UnregisterMutationObserver(MutationObserverRegistration* registration);
  void RegisterTransientMutationObserver(MutationObserverRegistration* registration);
  void UnregisterTransientMutationObserver(MutationObserverRegistration* registration);
  // Adds to `interests` every observer a mutation of `type` at this node (of attribute `name`,
  // null when unknown) concerns: the node's registrations, then its ancestors' up to and
  // including a shadow root.
  void GetRegisteredMutationObserversOfType(MutationObserverInterests* interests, uint32_t type,
                                            const QualifiedName* name);
  // The node leaves its parent: the subtree registrations of its ancestors keep observing it.
  void NotifyMutationObserversNodeWillDetach();
  // `document` learns the mutation types the node's own and transient registrations observe.
  void AddObservedMutationTypesTo(Document* document) const;
  // Drops the node's listeners; the recursive form does so for the subtree with script
  // forbidden.
  void RemoveAllEventListeners();
  void RemoveAllEventListenersRecursively();
  // A node moving from `old_document` to `new_document` leaves the old page's handler registry
  // when the pages differ.
  void LeaveOldPageRegistry(Document* old_document, Document* new_document);

  // Flags.
  uint32_t node_flags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(uint32_t flag) { flags_ |= flag; }
  void ClearFlag(uint32_t flag) { flags_ &= ~flag; }
  bool IsTextNode() const { return HasFlag(kNodeIsText); }
  bool IsContainerNode() const { return HasFlag(kNodeIsContainer); }
  bool IsElementNode() const { return HasFlag(kNodeIsElement); }
  bool IsHtmlElement() const { return HasFlag(kNodeIsHtmlElement); }
  bool IsSecondKindElement() const { return HasFlag(kNodeIsSecondKindElement); }
  bool IsDocumentFragment() const { return HasFlag(kNodeIsDocumentFragment); }
  bool IsConnected() const { return HasFlag(kNodeIsConnected); }
  bool IsInShadowTree() const { return HasFlag(kNodeIsInShadowTree); }
  bool IsInTreeScope() const { return HasFlag(kNodeIsConnected | kNodeIsInShadowTree); }
  // A fragment that roots its own scope.
  bool IsShadowRoot() const {
    return IsDocumentFragment() && scope_ != nullptr && scope_->root_node() == this;
  }
  // The node that is its own scope's root and no fragment.
  bool IsDocumentNode() const {
    return !IsDocumentFragment() && scope_ != nullptr && scope_->root_node() == this;
  }
  uint32_t StyleChangeType() const { return flags_ & kNodeStyleChangeMask; }

  // Tree.
  // The parent field: the parent node, or a shadow root's host.
  Node* ParentOrShadowHostNode() const { return parent_; }
  // The DOM parent: null for a shadow root.
  inline ParentNode* parentNode() const;
  Element* parentElement() const;
  Node* previousSibling() const { return previous_; }
  Node* nextSibling() const { return next_; }
  // Null unless the node is a container.
  inline Node* firstChild() const;
  inline Node* lastChild() const;
  bool hasChildren() const { return firstChild() != nullptr; }
  // The scope of the node (null for a node made without a document).
  NodeScope* scope() const { return scope_; }
  // The document of the node's scope, or null.
  Document* document() const { return scope_ != nullptr ? scope_->document() : nullptr; }
  // The topmost node reached through parent nodes (a shadow tree's root for its nodes).
  Node* TreeRoot() const;
  // The nearest HTML `canvas` element among this node and its ancestors in its own tree: the walk
  // ends with null at a shadow root (a shadow root itself has none) or at the top. Canvas fallback
  // content takes focus as that canvas does.
  Element* NearestAncestorWithTag() const;
  // Whether this node is a proper descendant of `other` in its tree (shadow roots not crossed).
  bool IsDescendantOf(const Node* other) const;
  // Whether `node` is this node or a descendant of it, crossing from shadow roots to hosts.
  bool IsShadowIncludingInclusiveAncestorOf(const Node* node) const;
  // Whether `node` is met on the walk from this node upward through parent fields (shadow roots
  // step to their hosts).
  bool ContainsIncludingHostElements(const Node* node) const;
  // Connected and in an active document.
  bool InActiveDocument() const;

  // Tree relations (node_relations.cc).
  // DOM contains: false for null, true for the node itself, else whether `other` lies below it.
  bool Contains(const Node* other) const;
  // DOM compareDocumentPosition: 1 disconnected, 2 preceding, 4 following, 8 contains, 16
  // contained by, 32 implementation specific. Nodes of different trees (or scopes) give 35 or 37
  // by address, the same answer in both directions while both live; an attribute sorts after its
  // owner element and before the owner's children.
  uint16_t CompareDocumentPosition(const Node* other) const;
  // DOM getRootNode: `composed` climbs from shadow roots to their hosts.
  Node* GetRootNode(bool composed) const;
  // The number of previous siblings.
  uint32_t NodeIndex() const;
  // The host of the shadow tree holding the node, and that tree's root (null outside one).
  Element* OwnerShadowHost() const;
  ShadowRoot* ContainingShadowRoot() const;
  // The parent element; the host when the parent is a shadow root; else null.
  Element* ParentElementOrShadowHost() const;
  // The scope's document; null for a document.
  Document* OwnerDocument() const;
  bool IsInOpenOrClosedShadowTree() const;
  bool IsInBuiltInOrLegacyShadowTree() const;
  // Whether the node is a child of a host whose shown shadow root (the first root that is not a
  // legacy one, else the youngest) is an author root (open or closed), or a built-in or legacy
  // one. Both false for shadow roots and for children of elements without shadow roots.
  bool IsChildOfAuthorShadowHost() const;
  bool IsChildOfLegacyShadowHost() const;
  // The slot of its host's open or closed shadow tree that this host child is assigned to, or
  // null (the shadow folder's shadow_slot_table.cc, through shadow_tree_hooks.h).
  Element* SlotAssignedTo() const;
  // The DOM Standard's slot-change signalling for this node, after it was inserted or before it
  // is removed: a host child signals the slot it is assigned to; a child of a slot of an open or
  // closed tree that shows its fallback content signals that slot. Kind 0 signals (queues a
  // slotchange event), kind 1 only follows a change on (the shadow folder's slot_element.cc,
  // through shadow_tree_hooks.h).
  void CheckSlotChange(int32_t kind);
  // A slot in an open or closed shadow tree, or an active insertion point: shown through what is
  // assigned or distributed to it, so it takes no place of its own in the flat tree; nor do
  // shadow roots (flat_tree.cc).
  bool IsActiveSlotOrInsertionPoint() const;
  bool CanParticipateInFlatTree() const;
  // The style the node inherits from: none for an active slot or insertion point; otherwise the
  // current computed style of its flat-tree parent element (a shadow root's child: its host),
  // none without one. The document element's parent is the document, whose own style the
  // resolver roots itself: `has_parent` says whether a parent that gives a style exists (true
  // with a null style for the document element).
  ComputedStyle* ParentComputedStyle(bool* has_parent = nullptr) const;
  // The nearest link on the flat-tree inclusive ancestor chain (a `link` element of the document's
  // head is no event parent), or null (flat_tree.cc).
  Node* EnclosingLinkEventParentOrSelf() const;
  // Whether the node lies in a closed (or built-in) shadow tree that `other` does not see into.
  bool IsClosedShadowHiddenFrom(const Node* other) const;
  // DOM isEqualNode and lookupNamespaceURI (the empty prefix is taken as null).
  bool IsEqualNode(const Node* other) const;
  RefString LookupNamespaceUri(const RefString& prefix) const;
  // DOM textContent: character data its data, an attribute its value, a document and other
  // leaves the null string, else the text of every text node below in tree order (with one line
  // feed per line-break element when `convert_line_breaks`).
  RefString TextContent(bool convert_line_breaks = false) const;
  // DOM textContent setter: an element or fragment gets one text node (none for the empty text);
  // character data and attributes take the value; documents and document types ignore it.
  void SetTextContent(const RefString& text);
  // DOM normalize: empty text nodes go, adjacent text nodes merge.
  void Normalize();
  // The link flag (0x100).
  void SetIsLink(bool on) { on ? SetFlag(kNodeIsLink) : ClearFlag(kNodeIsLink); }

  // Names and values as the DOM Standard gives them.
  virtual RefString nodeName() const = 0;
  // The name debug texts show (the node name unless a class says otherwise).
  virtual RefString DebugNodeName() const { return nodeName(); }
  virtual RefString nodeValue() const { return RefString(); }
  virtual void SetNodeValue(const RefString&) {}
  virtual NodeType nodeType() const = 0;
  // A copy of the node (with its subtree when `deep`); null for nodes that cannot be cloned.
  virtual Node* Clone(bool deep) = 0;
  // 0 none, 3 before, 4 after.
  virtual int32_t PseudoElementKind() const { return 0; }
  virtual bool IsAttributeNode() const { return false; }
  virtual bool IsCharacterDataNode() const { return false; }
  virtual bool IsFrameOwnerElement() const { return false; }
  // Whether a child of `type` may be inserted (a container's own rule).
  virtual bool ChildTypeAllowed(NodeType type) const { return false; }
  // Builds the layout of this node and of the nodes below it that are marked for a reattach
  // (this node itself always), in tree order; DetachLayoutTree takes the layout of the node and
  // its whole subtree down, children before their parents. Both walk with a stack of their own,
  // so a tree of any depth takes no native stack in proportion to its depth: each class gives
  // only its per-node steps below.
  void AttachLayoutTree(const LayoutAttachContext& context);
  void DetachLayoutTree(const LayoutAttachContext& context);
  // The per-node steps of those walks. AttachLayoutNode makes what the node has before its
  // children (its own layout node) and lists the nodes to attach below it, each attached when
  // its turn comes only if it is still marked for a reattach; FinishLayoutAttachment runs once
  // they are done. DetachLayoutNode gives up what goes before the children and lists the nodes to
  // detach below it; FinishLayoutDetachment runs after them (the node's own layout node goes
  // there, after its children's). An override calls its base class's step where it did before.
  virtual void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {}
  virtual void FinishLayoutAttachment(const LayoutAttachContext& context);
  virtual void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {}
  virtual void FinishLayoutDetachment(const LayoutAttachContext& context);
  // Told after the node (or an ancestor) was linked below `insertion_point`; 1 asks for
  // DidNotifySubtreeInsertions once the whole insertion is done.
  virtual int32_t InsertedInto(ParentNode* insertion_point);
  virtual void DidNotifySubtreeInsertions() {}
  // Told after the node (or an ancestor) was unlinked from below `insertion_point`.
  virtual void RemovedFrom(ParentNode* insertion_point);
  virtual void ChildrenChanged(const ChildrenChangeRecord& change) {}
  // Whether the node is the inert contents fragment of a template, and that template.
  virtual bool IsTemplateContent() const { return false; }
  virtual Element* TemplateContentOwner() const { return nullptr; }
  virtual bool IsDisabledFormControl() const { return false; }
  // Editability by style (node_editability.cc). The nearest inclusive DOM ancestor that is an HTML
  // element or the document and has a layout node decides by its user-modify value (read-write or
  // plaintext-only: editable); nothing is editable in a document outside lifecycle states 2 to 18,
  // in a pseudo-element, or where the walk reaches a shadow root or the top undecided.
  bool IsEditableByStyle() const;
  // The same, where only read-write (not plaintext-only) counts.
  bool IsRichlyEditableByStyle() const;
  // An editable element that roots its editable region: its DOM parent is missing, no element, or
  // not editable, or it is the document's body.
  bool IsEditingHost() const;
  // The highest editable element reached from the node through editable DOM parents, not above
  // the document's body or a shadow root; null when the node is not editable.
  Element* EditingRoot() const;
  // The DOM Standard length: data length of character data, child count of a container, else 0.
  uint32_t OffsetLength() const;
  // The child count of a container, 0 for any other node.
  uint32_t CountChildren() const;
  // The child at `index`, or null.
  Node* ChildAt(uint32_t index) const;
  // The node itself when it is an element, else its nearest ancestor element through DOM parents.
  Element* SelfOrParentElement() const;
  // The largest offset editing uses inside the node: the data length of character data, the child
  // count of a container with children, else 1 for a node atomic for editing and 0 otherwise.
  int32_t MaxEditingOffset() const;
  virtual bool HasCustomStyleForLayout() const { return false; }
  // Told before and after the node moves from one document to another (adoption).
  virtual void WillMoveToNewDocument(Document* old_document, Document* new_document) {}
  // The base tells the new document which event types the node listens for; overrides call it.
  virtual void DidMoveToNewDocument(Document* old_document);

  // The script-facing child-list operations: on a container they run ParentNode's, on any other
  // node they report a hierarchy error and return null.
  Node* InsertBefore(Node* new_child, Node* reference_child, BindingErrorState* errors);
  Node* AppendChild(Node* new_child, BindingErrorState* errors);
  Node* ReplaceChild(Node* new_child, Node* old_child, BindingErrorState* errors);
  Node* RemoveChild(Node* old_child, BindingErrorState* errors);
  // The conveniences that take nodes and texts (nodes_or_texts.h): inserted before or after this
  // node, in its place, or as this container's first or last children; Remove takes the node out
  // of its parent. Without a parent the sibling forms do nothing.
  void Before(const std::vector<NodeOrText>& items, BindingErrorState* errors);
  void After(const std::vector<NodeOrText>& items, BindingErrorState* errors);
  void ReplaceWith(const std::vector<NodeOrText>& items, BindingErrorState* errors);
  void Remove(BindingErrorState* errors);
  void Prepend(const std::vector<NodeOrText>& items, BindingErrorState* errors);
  void Append(const std::vector<NodeOrText>& items, BindingErrorState* errors);

  // Extra data, made on first need (element extra data for an element) and kept for the node's
  // life.
  NodeExtraData* EnsureExtraData();
  // Tells the collector of a new extra-data record stored in the node, so an incremental marking
  // under way traces it.
  void RegisterExtraDataWithCollector(NodeExtraData* record);
  // Optimization: inline, as the insertion and style paths ask it of every node they touch.
  NodeExtraData* ExtraData() const {
    return HasFlag(kNodeHasExtraData) ? static_cast<NodeExtraData*>(data_) : nullptr;
  }
  // The layout data (the extra data's first field once it exists).
  NodeLayoutData* LayoutData() const {
    return HasFlag(kNodeHasExtraData) ? ExtraLayoutData() : static_cast<NodeLayoutData*>(data_);
  }
  LayoutNode* GetLayoutNode() const { return LayoutData()->layout_node; }
  // Stores a layout node: a private record is made the first time a non-null one is stored;
  // storing null into a node that still shares EmptyNodeData changes nothing.
  void SetLayoutNode(LayoutNode* layout_node);

  // Geometry from the layout tree (node_geometry.cc), read as the last layout left it: nothing
  // here updates style or layout. The layout node when it is a box (a block-level or atomic
  // box), and when it is a box model (a box or an inline box); null otherwise.
  LayoutNode* GetLayoutBox() const;
  LayoutNode* GetLayoutBoxModel() const;
  // The layout node's bounding box in the document's coordinates, in whole pixels; empty
  // without a layout node.
  runtime_base::SubpixelRect AbsoluteBoundingBox() const;
  // The upper-left corner of the first box or line the node's layout subtree shows, and the
  // lower-right corner of the last; false when there is none. Without any box below it, the
  // first corner falls back to the left edge of the document's layout view.
  bool GetFirstBoxCorner(FloatPoint* point) const;
  bool GetLastBoxCorner(FloatPoint* point) const;
  // The rectangle from the first corner to the last (either stands for the other when only one
  // is found); never of negative size, empty when the corners are not numbers.
  runtime_base::SubpixelRect BoundingBoxFromFirstAndLastBoxes() const;

  // Debug texts for traces and inspection: the node name with the element's id or classes, and
  // a one-line description (name, text, id/class/style, editable and focus marks).
  std::string DebugName() const;
  std::ostream& PrintToStream(std::ostream& stream) const;

  // Style and distribution marks on the way to the document, each followed by the schedule check
  // (a frame update when the document is active and needs one).
  void MarkAncestorsChildNeedsStyleRecalc();
  // The same walk for the mark of a pending style invalidation below
  // (kNodeChildNeedsStyleInvalidation), with script forbidden while it runs.
  void MarkAncestorsChildNeedsStyleInvalidation();
  // Raises the node's style change to `change` (kNodeLocalStyleChange, kNodeSubtreeStyleChange or
  // kNodeReattachStyleChange; a lower change never lowers it) and, for a node that had none,
  // marks the ancestors. Nothing outside an active document. `reason` names the cause and goes to
  // the invalidation trace when that is on.
  void MarkForStyleRecalc(uint32_t change, const StyleChangeReason& reason);
  // After this node's children changed (`kind`: 0 the parser finished them, 1 `changed` was
  // inserted, 2 removed, between `before` and `after`): invalidates the siblings whose style
  // depends on their position, as the restyle flags of this node's extra data say.
  void CheckForSiblingStyleChanges(int32_t kind, Element* changed, Node* before, Node* after);
  void MarkAncestorsForDistribution();
  // Brings the distribution of the node's whole tree up to date: from the outermost root, every
  // host marked as needing it distributes its shadow content, descending through nodes marked
  // 0x10000 and their shadow roots (shadow_tree_hooks.cc; RecalcDistribution in the shadow
  // folder's element_shadow.cc).
  void UpdateDistribution();
  void RecalcDistribution();
  // Detaches the layout and marks for reattachment (nothing when already marked, disconnected or
  // in an inactive document).
  void DetachAndMarkForReattach();

  // Wrapper tracing (what a wrapper of this node keeps reachable): parent, siblings, then the
  // children of a container; a shadow root also the sheets of its tree's style sheet list.
  void TraceWrappers(class WrapperEdgeVisitor* visitor) const;

  // Node lists (parent_node_collections.cc). The node's children as a live list, the same object
  // every time (for a node that cannot have children, an always-empty list).
  NodeSequence* ChildNodes();
  // The insertion points the node is shown at, innermost first, up to the first that lies in a
  // built-in or closed shadow tree (which stays hidden); a fixed list (element_shadow_v0.cc).
  StaticNodeList* GetDestinationInsertionPoints();
  // The steps an event path takes from this node through the legacy insertion points that show
  // it, appended to `out` in path order: each insertion point, an active shadow insertion point
  // (the first of its tree) after the older root it shows. Nothing when no legacy insertion point
  // shows the node (the shadow folder's element_shadow_v0.cc, through shadow_tree_hooks.h).
  void CollectLegacyEventPathSteps(std::vector<Node*>* out) const;
  // An attribute `name` of `owner` changed (name null: the children of this node changed): drops
  // what the live lists of the document and of this node and its ancestors found, when lists
  // that follow such a change exist.
  void InvalidateNodeListCachesInAncestors(const QualifiedName* name, Element* owner);

 protected:
  // Optimization: inline, so that the constructors of the node classes take it in.
  Node(NodeScope* scope, uint32_t flags) : flags_(flags), scope_(scope), data_(EmptyNodeData()) {
    runtime_base::RaiseInstanceCounter(runtime_base::kNodeInstances);
  }

  // The node-level insertion and removal hooks (connected flag, connected-node count, shadow
  // flag, distribution marks).
  void OnInsertedIntoTree(ParentNode* insertion_point);
  void OnRemovedFromTree(ParentNode* insertion_point);
  void set_scope(NodeScope* scope) { scope_ = scope; }
  void set_parent_field(Node* parent);

 private:
  friend class ParentNode;
  friend class ScopeAdopter;
  friend class NodeScope;
  friend class Document;

  // The shared part of the schedule check of the marking operations.
  void ScheduleUpdateAfterMarking();
  // The layout data of a node with extra data.
  NodeLayoutData* ExtraLayoutData() const;

  uint32_t flags_;
  Node* parent_ = nullptr;
  NodeScope* scope_;
  Node* previous_ = nullptr;
  Node* next_ = nullptr;
  // NodeLayoutData* or NodeExtraData*, by kNodeHasExtraData.
  void* data_;
};

// A node that owns a child list.
class ParentNode : public Node {
 public:
  void Trace(GcTracer* tracer) const override;
  // The container's own fields (first and last child), then the node's.
  void TraceParentNodeFields(GcTracer* tracer) const;
  // The same, for the subclasses that trace their children after fields of their own.
  void CollectChildrenGuarded(GcTracer* tracer) const { TraceParentNodeFields(tracer); }

  Node* first_child() const { return first_child_; }
  Node* last_child() const { return last_child_; }
  uint32_t CountChildren() const;

  // The DOM Standard child-list operations; failures are reported into `errors` with the code of
  // the failure (kHierarchyRequestErrorCode, kNotFoundErrorCode) and change nothing.
  Node* InsertBefore(Node* new_child, Node* reference_child, BindingErrorState* errors);
  Node* AppendChild(Node* new_child, BindingErrorState* errors);
  Node* ReplaceChild(Node* new_child, Node* old_child, BindingErrorState* errors);
  Node* RemoveChild(Node* old_child, BindingErrorState* errors);
  // Removes every child; flag 0 dispatches the subtree-modified event at the end.
  void RemoveChildren(int32_t flag = 0);
  // textContent = text on a container: the children replaced by one text node (none for the
  // empty text) as one child-list change; nothing when that one node is there already.
  void ReplaceChildrenWithTextNode(const RefString& text);

  // The markup parser's variants: no error state, invalid requests are ignored, no legacy events.
  void ParserAppendChild(Node* new_child);
  void ParserInsertBefore(Node* new_child, Node* next_child);
  void ParserRemoveChild(Node* old_child);
  void ParserTakeAllChildrenFrom(ParentNode* other);
  // Appends a deep clone of every child to `target`, stopping at the first failure.
  void CloneChildNodes(ParentNode* target);
  void CloneChildrenInto(ParentNode* target) { CloneChildNodes(target); }

  // The base of the children-changed operation, which every override calls first.
  void ChildrenChanged(const ChildrenChangeRecord& change) override;

  // Collections of the elements below (parent_node_collections.cc), each cached on the node so
  // that asking twice gives the same live object. getElementsByTagName's: an HTML collection in
  // an HTML document, else one by qualified name text.
  ElementCollection* GetElementsByTagName(const InternedString& qualified_name);
  // By namespace (the null or empty string: no namespace; "*" any) and local name.
  ElementCollection* GetElementsByTagNameNs(const InternedString& namespace_uri,
                                            const InternedString& local_name);
  // The collection of `type` keyed by `name` (the null name for types that take none): types 20
  // (class names), 21 and 22 (tag names) and 23 (name list) are the DOM's own; the others come
  // from the creator their element classes registered (SetCollectionCreator).
  LiveListBase* EnsureCachedCollection(uint32_t type, const InternedString& name);
  LiveListBase* EnsureCachedCollectionOfType(uint32_t type);
  // The first element below with `id`: from the scope's id map when this node is in a tree
  // scope and the element found lies below it, else by a walk of the elements below.
  Element* GetElementById(const InternedString& id) const;
  // Selector queries over the elements below (parent_node_queries.cc): the first match, and
  // every match in tree order as a static list. An empty or invalid selector text records a
  // SyntaxError in `errors` and returns null.
  Element* QuerySelector(const RefString& selectors, BindingErrorState* errors);
  StaticNodeList* QuerySelectorAll(const RefString& selectors, BindingErrorState* errors);
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void FinishLayoutAttachment(const LayoutAttachContext& context) override;
  void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void FinishLayoutDetachment(const LayoutAttachContext& context) override;

  // The child types elements and fragments take: elements, text, comments, processing
  // instructions and CDATA sections.
  static bool IsOrdinaryChildType(NodeType type);

  // The pre-insertion validity steps of the DOM Standard: `next` is the node the new child goes
  // before (null when appending), `old_child` the node it replaces (null when inserting).
  bool CheckAcceptChild(Node* new_child, Node* next, Node* old_child,
                        BindingErrorState* errors) const;
  bool EnsurePreInsertionValidity(Node* new_child, Node* next, Node* old_child,
                                  BindingErrorState* errors) const;

 protected:
  ParentNode(NodeScope* scope, uint32_t flags) : Node(scope, flags) {}

 private:
  friend class ScopeAdopter;
  friend class Document;

  bool IsChildTypeAllowed(const Node* child) const;
  bool ContainsConsideringHostElements(const Node* new_child) const;
  bool CheckParserAcceptChild(Node* new_child) const;
  // Collects the nodes an insertion links: a fragment's children (emptying it) or the node
  // itself (removed from its old parent first).
  template <typename Vector>
  bool CollectChildrenAndRemoveFromOldParent(Node* new_child, Vector* nodes,
                                             BindingErrorState* errors);
  template <typename Vector>
  bool CollectAndCheckNewChildren(Node* next, Node* old_child, Node* new_child, Vector* nodes,
                                  BindingErrorState* errors);
  // Links `nodes` before `reference` (null: appends), with the notifications in their order.
  template <typename Vector>
  void InsertNodes(const Vector& nodes, Node* reference);
  void InsertBeforeCommon(Node* reference, Node* new_child);
  void AppendChildCommon(Node* new_child);
  void WillRemoveChild(Node* child);
  template <typename Vector>
  void WillRemoveChildren(Vector* children);
  void RemoveBetween(Node* previous, Node* next, Node* child);
  template <typename Vector>
  void NotifyNodeInsertedInternal(Node* root, Vector* targets);
  void NotifyNodeInserted(Node* root);
  void NotifyNodeRemoved(Node* root);

  Node* first_child_ = nullptr;
  Node* last_child_ = nullptr;
};

inline ParentNode* Node::parentNode() const {
  return IsShadowRoot() ? nullptr : static_cast<ParentNode*>(parent_);
}

inline Node* Node::firstChild() const {
  return IsContainerNode() ? static_cast<const ParentNode*>(this)->first_child() : nullptr;
}
inline Node* Node::lastChild() const {
  return IsContainerNode() ? static_cast<const ParentNode*>(this)->last_child() : nullptr;
}

// What children-changed is told.
struct ChildrenChangeRecord {
  enum Type : int32_t {
    kElementInserted = 0,
    kNonElementInserted = 1,
    kElementRemoved = 2,
    kNonElementRemoved = 3,
    kAllChildrenRemoved = 4,
    kTextChanged = 5,
  };
  enum Source : int32_t { kFromScript = 0, kFromParser = 1 };
  Type type = kAllChildrenRemoved;
  Node* changed_node = nullptr;
  Node* sibling_before = nullptr;
  Node* sibling_after = nullptr;
  Source source = kFromScript;

  bool IsInsertion() const { return type == kElementInserted || type == kNonElementInserted; }
};

// The process-wide counters of tree mutation (main thread, plain integers).
// Raised around every unlinking; when the outermost suspension ends, the pending view
// reparenting is flushed.
class ViewUpdateSuspendScope {
 public:
  ViewUpdateSuspendScope();
  ~ViewUpdateSuspendScope();
  ViewUpdateSuspendScope(const ViewUpdateSuspendScope&) = delete;
  ViewUpdateSuspendScope& operator=(const ViewUpdateSuspendScope&) = delete;
  static int32_t Count();
};

namespace internal {
extern uint64_t g_tree_version;
}  // namespace internal

// The tree version counter: bumped by every mutation; each document keeps its last value.
inline uint64_t& TreeVersionCounter() { return internal::g_tree_version; }

// The lowest common ancestor of `a` and `b` under `parent` (null when they have none).
Node* CommonAncestorByParentFunction(Node* a, Node* b, Node* (*parent)(const Node*));

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_H_
