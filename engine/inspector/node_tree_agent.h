// NodeTreeAgent: the NodeTree domain's agent. It hands the client 32-bit node ids (1, 2, ...,
// never reused while the agent lives), sends node records and children on request, and while
// enabled follows the page's tree changes through the engine's probes, telling the client what
// changed in ids it already holds.
//
//   engine::NodeTreeAgent agent(&examined_frames);
//   connection.AddAgent(&agent);                 // commands reach it through the dispatcher
//   engine::Node* node = nullptr;
//   if (agent.NodeForId(id, &node).IsSuccess()) ...   // what other agents use to read ids
//   int32_t id = agent.PushNodePathToTool(element);  // 0: the client cannot be given one
//
// Bindings root their nodes until they are dropped (unbind, a new tree, disable). Every edit goes
// through the agent's NodeEditor, so undoEdit and redoEdit take edits back and replay them (one
// checkpoint's group at a time); edits answer the not-enabled error while the domain is off.
// Searches keep their matches under search ids until dropped or until the bindings go. Highlights
// are drawn by the NodeHighlightClient the agent's creator installs (none: nothing is drawn).
// The edits, searches and highlights live in node_tree_agent_editing.cc, _search.cc and
// _highlight.cc. Main thread only.

#ifndef ENGINE_INSPECTOR_NODE_TREE_AGENT_H_
#define ENGINE_INSPECTOR_NODE_TREE_AGENT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <v8.h>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/inspector/node_highlight_client.h"
#include "engine/inspector/node_tree_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class BindingErrorState;
class Document;
class EditHistory;
class NodeEditor;
class Element;
class InspectedFrames;
class InProcessFrame;
class Node;
class QualifiedName;
class ScriptDebugger;

// The name the client knows a pseudo-element kind by (the style engine's kinds 1 to 15); empty
// for any other kind.
const char* PseudoKindName(int32_t kind);

// Told by the agent about documents and nodes the client loses and elements whose attributes or
// inline style changed; installed by the style agent. Every operation may be left as it is.
class NodeTreeListener {
 public:
  virtual ~NodeTreeListener() = default;
  virtual void OnDocumentAdded(Document* /*document*/) {}
  // `document` may be null: a frame owner without a local document.
  virtual void OnDocumentRemoved(Document* /*document*/) {}
  virtual void OnNodeRemoved(Node* /*node*/) {}
  virtual void OnAttributeModified(Element* /*element*/) {}
};

// The ids of one tree's nodes (the document's, or one detached tree the client was given).
struct NodeIdMap {
  std::unordered_map<const Node*, int32_t> ids;
  int32_t IdOf(const Node* node) const {
    auto found = ids.find(node);
    return found == ids.end() ? 0 : found->second;
  }
};

using NodeRecordList = std::vector<std::unique_ptr<NodeTreeNodeRecord>>;

class NodeTreeAgent final : public ProtocolAgent, public NodeTreeBackend {
 public:
  // `frames` (not null) must outlive the agent. Batched reports are posted to `runner` (the
  // thread's current one when null; none at all when there is no current one either).
  explicit NodeTreeAgent(InspectedFrames* frames, base::RefPtr<base::TaskRunner> runner = nullptr);
  ~NodeTreeAgent() override;

  // The largest id handed out; once it is used, binding refuses with an error instead of wrapping.
  static constexpr int32_t kLastNodeId = INT32_MAX - 1;

  bool IsEnabled() const;
  void EnableNow();
  Document* inspected_document() const { return inspected_document_.Get(); }
  NodeTreeListener* listener() const { return listener_; }
  void SetListener(NodeTreeListener* listener) { listener_ = listener; }
  // `client` (may be null) must outlive the agent or be replaced first.
  NodeHighlightClient* highlight_client() const { return highlight_client_; }
  void SetHighlightClient(NodeHighlightClient* client) { highlight_client_ = client; }

  // Makes `document` the inspected one; a change drops every binding and, while enabled and once
  // the document began its load event (or for none), tells the client to read the tree again.
  void SetDocument(Document* document);
  void DiscardBindings();

  // Lookups of the client's ids. Each fails with -32000 and leaves `*out` alone.
  ResponseStatus NodeForId(int32_t id, Node** out) const;
  ResponseStatus ElementForId(int32_t id, Element** out) const;
  ResponseStatus EditableNodeForId(int32_t id, Node** out) const;
  ResponseStatus EditableElementForId(int32_t id, Element** out) const;
  ResponseStatus EditableChildForId(int32_t id, Element* target, Node** out) const;
  // The id the client holds for `node` in the document's tree; 0 when it holds none.
  int32_t IdForNode(const Node* node) const { return document_map_.IdOf(node); }
  // Gives the client `node` and the path to it (children of each ancestor the client has not
  // seen expanded), returning its id; 0 when the node cannot be reached or no tree was asked for.
  int32_t PushNodePathToTool(Node* node);
  // The documents of the inspected page's local frames, root first, in tree order.
  std::vector<Document*> InspectedDocuments() const;

  // The client's view of the tree: text that is empty or white space only is never shown.
  static bool IsHiddenText(const Node* node);
  static Node* FirstVisibleChild(const Node* node);
  static Node* NextVisibleSibling(const Node* node);
  static Node* PreviousVisibleSibling(const Node* node);
  static int32_t VisibleChildCount(const Node* node);
  // The node's parent for the client: its parent (a shadow root's host); none for a document.
  static Node* ToolParent(const Node* node);

  // Records and children.
  std::unique_ptr<NodeTreeNodeRecord> BuildNodeRecord(Node* node, int32_t depth, bool pierce,
                                                      NodeIdMap* map, NodeRecordList* flat);
  std::unique_ptr<NodeRecordList> BuildChildRecords(Node* container, int32_t depth, bool pierce,
                                                    NodeIdMap* map, NodeRecordList* flat);
  static std::unique_ptr<std::vector<RefString>> ListAttributeTexts(Element* element);
  // Names (without binding) the nodes a slot shows, in assigned order, or an insertion point, in
  // distribution order; hidden text is left out.
  static std::unique_ptr<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>>
  BuildAssignedNodeRecords(Element* slot);
  static std::unique_ptr<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>>
  BuildDistributedNodeRecords(Element* insertion_point);
  // The records of the element's before and after pseudo-elements, bound in `map`; null when it
  // has neither.
  std::unique_ptr<NodeRecordList> BuildPseudoElementRecords(Element* element, NodeIdMap* map);
  // The text of the document's base address; for an empty or blank one, that of the document of
  // its frame's parent (when the parent is in this process).
  static RefString DocumentBaseText(Document* document);
  void SendChildrenOf(int32_t id, int32_t depth, bool pierce);
  // Appends those of `node` and its visible descendants down to `depth` levels (0 or 1: the node
  // alone; negative: all levels, as elsewhere in the agent) that `accept` takes (null takes none);
  // with `pierce` shadow roots are entered first.
  static void CollectNodes(Node* node, int32_t depth, bool pierce, bool (*accept)(Node*),
                           std::vector<Node*>* out);

  // Success without an error; else -32000 "<exception name>: <message>".
  static ResponseStatus StatusFromErrorState(const BindingErrorState& errors);

  // Hooks, called through the page's InstrumentingAgents while enabled.
  // A frame of the page took a new document; the root frame's replaces the inspected one.
  void OnDocumentCommitted(Document* document);
  void OnNodeInserted(Node* node);
  void OnNodeRemoving(Node* node);
  void OnAttributeChanged(Element* element, const QualifiedName* name, const RefString& value);
  void OnAttributeRemoved(Element* element, const QualifiedName* name);
  void OnCharacterDataChanged(Node* node);
  void OnInlineStyleChanged(Element* element);
  void OnShadowRootAttached(Element* host, Node* root);
  // The nodes shown at the insertion points of `host`'s shadow trees changed.
  void OnDistributionChanged(Element* host);
  void OnPseudoElementCreated(Element* pseudo);
  void OnPseudoElementDestroyed(Element* pseudo);
  // May be called at any time: while disabled the request waits for the next enable.
  void OnRevealRequested(Node* node);
  // A node was pointed at in the page: the client is told its id (pushing the path to it), only
  // while enabled.
  void OnNodeIndicated(Node* node);

  // The node shown at (x, y) of `frame`'s view, after bringing its lifecycle up to date: out of
  // built-in shadow trees unless they are included, and the element holding a text node; null
  // when the frame shows no laid-out document or nothing is there.
  static Node* NodeUnderPoint(InProcessFrame* frame, int32_t x, int32_t y,
                              bool include_built_in_shadow_trees);
  // The next attribute change reports nothing (set around the agent's own edits).
  void SuppressNextAttributeChange() { suppress_next_attribute_change_ = true; }
  // Reports the inline-style changes batched since the last report (also run by a posted task).
  void FlushStyleAttributeBatch();

  // For tests: moves the id counter.
  void SetNextIdForTesting(int32_t next) { next_id_ = next; }

  // NodeTreeBackend.
  ResponseStatus Enable() override;
  ResponseStatus Disable() override;
  ResponseStatus GetRootNode(std::optional<int32_t> depth, std::optional<bool> pierce,
                             std::unique_ptr<NodeTreeNodeRecord>* out_root) override;
  ResponseStatus ListAllNodes(std::optional<int32_t> depth, std::optional<bool> pierce,
                              std::unique_ptr<NodeRecordList>* out_nodes) override;
  ResponseStatus SendChildren(int32_t node_id, std::optional<int32_t> depth,
                              std::optional<bool> pierce) override;
  ResponseStatus ListAttributes(int32_t node_id,
                                std::unique_ptr<std::vector<RefString>>* out_attributes) override;
  // Edits through the agent's editor, undoable one checkpoint at a time.
  ResponseStatus RenameElement(int32_t node_id, const RefString& name,
                               int32_t* out_node_id) override;
  ResponseStatus SetTextValue(int32_t node_id, const RefString& value) override;
  ResponseStatus DeleteNode(int32_t node_id) override;
  ResponseStatus SetAttribute(int32_t node_id, const RefString& name,
                              const RefString& value) override;
  ResponseStatus ReplaceAttributesFromText(int32_t node_id, const RefString& text,
                                           std::optional<RefString> name) override;
  ResponseStatus DeleteAttribute(int32_t node_id, const RefString& name) override;
  ResponseStatus GetMarkup(int32_t node_id, RefString* out_markup) override;
  // Node id 0: the whole inspected document.
  ResponseStatus ReplaceWithMarkup(int32_t node_id, const RefString& markup) override;
  ResponseStatus CopyNodeInto(int32_t node_id, int32_t target_node_id,
                              std::optional<int32_t> insert_before_node_id,
                              int32_t* out_node_id) override;
  ResponseStatus MoveNodeInto(int32_t node_id, int32_t target_node_id,
                              std::optional<int32_t> insert_before_node_id,
                              int32_t* out_node_id) override;
  ResponseStatus UndoEdit() override;
  ResponseStatus RedoEdit() override;
  ResponseStatus MarkEditCheckpoint() override;
  ResponseStatus FocusElement(int32_t node_id) override;
  ResponseStatus SetFileInputPaths(int32_t node_id,
                                   std::unique_ptr<std::vector<RefString>> files) override;
  // Searches and lookups.
  ResponseStatus ListSubtreeClassNames(
      int32_t node_id, std::unique_ptr<std::vector<RefString>>* out_class_names) override;
  ResponseStatus FindFirstBySelector(int32_t node_id, const RefString& selector,
                                     int32_t* out_node_id) override;
  ResponseStatus FindAllBySelector(int32_t node_id, const RefString& selector,
                                   std::unique_ptr<std::vector<int32_t>>* out_ids) override;
  ResponseStatus StartSearch(const RefString& query,
                             std::optional<bool> include_user_agent_shadow_dom,
                             RefString* out_search_id, int32_t* out_result_count) override;
  ResponseStatus GetSearchMatches(const RefString& search_id, int32_t from_index, int32_t to_index,
                                  std::unique_ptr<std::vector<int32_t>>* out_ids) override;
  ResponseStatus DropSearch(const RefString& search_id) override;
  ResponseStatus NodeForScriptObject(const RefString& object_id, int32_t* out_node_id) override;
  ResponseStatus NodeForPath(const RefString& path, int32_t* out_node_id) override;
  ResponseStatus NodesForStableIds(std::unique_ptr<std::vector<int32_t>> stable_ids,
                                   std::unique_ptr<std::vector<int32_t>>* out_ids) override;
  ResponseStatus MarkInspectedNode(int32_t node_id) override;
  ResponseStatus ScriptObjectForNode(int32_t node_id, std::optional<RefString> object_group,
                                     RefString* out_object) override;
  ResponseStatus NodeAtPoint(int32_t x, int32_t y,
                             std::optional<bool> include_user_agent_shadow_dom,
                             int32_t* out_node_id) override;
  ResponseStatus FindLayoutBoundary(int32_t node_id, int32_t* out_node_id) override;
  // Highlights and pick mode.
  ResponseStatus SetPickMode(const RefString& mode,
                             std::unique_ptr<NodeTreeHighlightRecord> highlight_config) override;
  ResponseStatus HighlightRectangle(int32_t x, int32_t y, int32_t width, int32_t height,
                                    std::unique_ptr<NodeTreeComponentRecord> color,
                                    std::unique_ptr<NodeTreeComponentRecord> outline) override;
  ResponseStatus HighlightQuadrilateral(std::unique_ptr<std::vector<double>> numbers,
                                        std::unique_ptr<NodeTreeComponentRecord> color,
                                        std::unique_ptr<NodeTreeComponentRecord> outline) override;
  ResponseStatus HighlightNodeArea(std::unique_ptr<NodeTreeHighlightRecord> config,
                                   std::optional<int32_t> node_id, std::optional<int32_t> stable_id,
                                   std::optional<RefString> object_id) override;
  ResponseStatus ClearHighlight() override;
  ResponseStatus HighlightFrameOwner(const RefString& frame_id,
                                     std::unique_ptr<NodeTreeComponentRecord> color,
                                     std::unique_ptr<NodeTreeComponentRecord> outline) override;

  // The node a script object id names (through the script debugger).
  ResponseStatus NodeForScriptObjectId(const RefString& object_id, Node** out);
  // The node's wrapper in `context` when the context's window may reach the node's window, else
  // the null value.
  static v8::Local<v8::Value> NodeToScriptValue(v8::Local<v8::Context> context, Node* node);
  // The script debugger's record of the node as a value of its frame's main world, kept under
  // `group`; empty when there is no debugger, frame or usable context.
  RefString WrapNodeForSession(Node* node, const RefString& group);
  // The script engine's debugger of the connection (may be null: script objects are then not
  // reachable); it must outlive the agent or be replaced first.
  void SetScriptDebugger(ScriptDebugger* debugger) { script_debugger_ = debugger; }
  // The node at a path of (visible child number or shadow step, node name) pairs from the
  // inspected document; null when a step leads nowhere.
  Node* ResolveNodePath(const RefString& path) const;
  // The text search's order: a host's shadow trees (oldest first) before its children.
  static Node* SearchWalkNext(Node* node, Node* walk_root, bool include_built_in);
  ResponseStatus ConvertHighlightRecord(std::unique_ptr<NodeTreeHighlightRecord> record,
                                        std::unique_ptr<NodeHighlightStyle>* out);
  ResponseStatus SetPickModeInternal(int32_t mode, std::unique_ptr<NodeTreeHighlightRecord> record);
  void HighlightQuadInternal(std::unique_ptr<HighlightQuad> quad,
                             const NodeTreeComponentRecord* fill,
                             const NodeTreeComponentRecord* outline);
  // The node's box-model quads in its frame's viewport, after bringing layout up to date.
  ResponseStatus GetBoxGeometry(int32_t node_id,
                                std::unique_ptr<NodeTreeBoxModelRecord>* out_model) override;
  // The node's highlight with the default colours and its element info.
  ResponseStatus GetHighlightDescription(int32_t node_id,
                                         std::unique_ptr<ProtocolValue>* out_description) override;
  // The history of the edits made through the protocol.
  EditHistory* edit_history() const { return edit_history_.Get(); }
  // The same, made on first use (other agents record their edits in it too).
  EditHistory* EnsureEditHistory() {
    EnsureEditor();
    return edit_history_.Get();
  }
  NodeEditor* editor() const { return editor_.Get(); }

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override { return Disable(); }
  void Restore() override;

 private:
  // The editor and its history, made on first use.
  NodeEditor* EnsureEditor();
  // Success, with the editor made, while enabled with an inspected document; else the error.
  ResponseStatus EditingState();
  ResponseStatus FindBySelector(int32_t node_id, const RefString& selector, bool first_only,
                                std::vector<Element*>* out);
  // 0 when the counter is spent (ids_exhausted_ is then set).
  int32_t Bind(Node* node, NodeIdMap* map);
  void Unbind(Node* node, NodeIdMap* map);
  // A child frame took `document`: the client reads the element showing it again.
  void RefreshFrameOwner(Document* document);
  int32_t PushNodePath(Node* node, NodeIdMap* map);
  NodeIdMap* MapOfId(int32_t id) const;
  // The error for a command whose records could not all be given ids.
  ResponseStatus ExhaustedError() const;
  void ScheduleStyleBatch();
  // Sends through the connection's channel; nothing once detached.
  NodeTreeNotifier notifier() const { return NodeTreeNotifier(channel()); }

  InspectedFrames* frames_;
  base::RefPtr<base::TaskRunner> runner_;
  NodeTreeListener* listener_ = nullptr;
  NodeHighlightClient* highlight_client_ = nullptr;
  ScriptDebugger* script_debugger_ = nullptr;
  // The matches of each search, by search id.
  std::unordered_map<std::string, std::vector<GcRootHandle<Node>>> search_results_;
  NodeIdMap document_map_;
  std::vector<std::unique_ptr<NodeIdMap>> detached_maps_;
  std::unordered_map<int32_t, GcRootHandle<Node>> id_to_node_;
  std::unordered_map<int32_t, NodeIdMap*> id_to_map_;
  std::unordered_set<int32_t> sent_children_;
  std::unordered_map<int32_t, int32_t> reported_child_counts_;
  int32_t next_id_ = 1;
  bool ids_exhausted_ = false;
  GcRootHandle<Document> inspected_document_;
  // Elements whose inline style changed since the last report, in order of first change.
  // The content document each bound frame owner was sent with, by the owner's id: after the
  // frame takes a new document, unbinding the owner still finds the old one.
  std::unordered_map<int32_t, GcRootHandle<Document>> sent_content_documents_;
  std::vector<GcRootHandle<Element>> style_batch_;
  std::unordered_set<const Element*> style_batch_set_;
  bool style_batch_posted_ = false;
  uint32_t style_batch_generation_ = 0;
  std::shared_ptr<NodeTreeAgent*> self_;
  bool suppress_next_attribute_change_ = false;
  GcRootHandle<EditHistory> edit_history_;
  GcRootHandle<NodeEditor> editor_;
  int32_t pending_reveal_id_ = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_NODE_TREE_AGENT_H_
