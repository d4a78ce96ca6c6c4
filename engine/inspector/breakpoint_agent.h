// BreakpointAgent: serves the breakpoint domain: a client asks the engine to stop script when a
// watched node or the tree below it changes, before a page callback runs for a watched event name,
// when the engine reports a watched probe event, or when a watched request address is reported.
// The agent stops script through the connection's script debugger (at once, or before the next
// statement), handing it a reason text and a JSON details object; it sends no notifications of
// its own.
//
//   engine::BreakpointAgent agent(isolate, &node_tree_agent, connection.script_debugger());
//   connection.AddAgent(&agent);
//   ... DomBreakpoint.setNodeBreakpoint {"nodeId": 5, "type": "nodeRemoval"} ...
//   engine::BreakpointAgentsWillRemoveNode(node);   // the engine's hook: script breaks there
//
// The agent is in its page's InstrumentingAgents (kind kBreakpoint) exactly while its state's
// enabled flag is true, which every set command ensures and every remove command and Disable may
// undo; the hooks reach only registered agents. Node breakpoints live in a per-node mask map
// (bits 0-15 the kinds set on the node, bit 16 a subtree watched by an ancestor) that keeps its
// nodes alive and is never persisted; listener, probe and request breakpoints live in the state,
// so a later connection restores them. Main thread only.

#ifndef ENGINE_INSPECTOR_BREAKPOINT_AGENT_H_
#define ENGINE_INSPECTOR_BREAKPOINT_AGENT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/dom_breakpoint_bindings.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace v8 {
class Isolate;
}  // namespace v8

namespace runtime_base {
struct GcRootNode;
}  // namespace runtime_base

namespace engine {

class Document;
class Element;
class InProcessFrame;
class Node;
class NodeTreeAgent;
class ScriptDebugger;
struct UserCallbackRecord;

enum class NodeBreakpointType : uint32_t {
  SubtreeChange = 0,
  NodeChange = 1,
  NodeRemoval = 2,
};

// The kind texts a client names node breakpoints by, in kind order.
inline constexpr const char* kNodeBreakpointTypeTexts[] = {"subtreeChange", "nodeChange",
                                                           "nodeRemoval"};
// The text of `type`; empty for a value outside the three kinds.
const char* NodeBreakpointTypeText(NodeBreakpointType type);
// The kind the text names (exact comparison), or the error to answer.
ResponseStatus ParseNodeBreakpointType(const RefString& text, NodeBreakpointType* out);

// The object stored under `key` in `object`; a new empty one (at the end of the key order) when
// the key is absent or holds something else.
ProtocolObject* GetOrCreateObjectMember(ProtocolObject* object, const RefString& key);

class BreakpointAgent final : public ProtocolAgent, public DomBreakpointBackend {
 public:
  // Fixed texts of the named breakpoints: the prefixes that keep listener and probe names apart,
  // the key that matches every target, the suffix of callbacks without a target, the three probe
  // names and their detail keys, and the word whose presence sends a probe message to the first
  // probe.
  static constexpr char kListenerPrefix[] = "on:";
  static constexpr char kProbePrefix[] = "probe:";
  static constexpr char kAnyTargetKey[] = "*";
  static constexpr char kUntargetedSuffix[] = ":run";
  static constexpr char kDrawingErrorProbe[] = "drawingContextError";
  static constexpr char kDrawingWarningProbe[] = "drawingContextWarning";
  static constexpr char kScriptRefusedProbe[] = "scriptRefused";
  static constexpr char kDrawingErrorDetailKey[] = "errorText";
  static constexpr char kScriptRefusedDetailKey[] = "refusingDirective";
  static constexpr char kErrorWord[] = "error";

  // The three references must outlive the agent (the debugger may be null: nothing pauses).
  BreakpointAgent(v8::Isolate* isolate, NodeTreeAgent* node_tree_agent,
                  ScriptDebugger* script_debugger);
  ~BreakpointAgent() override;

  // ProtocolAgent: registers the agent again when the restored state says it was enabled (its
  // node breakpoints are not restored).
  void Restore() override;

  // DomBreakpointBackend. The request pair is SetUrlBreakpoint and RemoveUrlBreakpoint.
  ResponseStatus SetNodeBreakpoint(int32_t node_id, const RefString& type) override;
  ResponseStatus RemoveNodeBreakpoint(int32_t node_id, const RefString& type) override;
  ResponseStatus SetListenerBreakpoint(const RefString& event_name,
                                       std::optional<RefString> target_name) override;
  ResponseStatus RemoveListenerBreakpoint(const RefString& event_name,
                                          std::optional<RefString> target_name) override;
  ResponseStatus SetProbeBreakpoint(const RefString& event_name) override;
  ResponseStatus RemoveProbeBreakpoint(const RefString& event_name) override;
  ResponseStatus SetRequestBreakpoint(const RefString& url) override;
  ResponseStatus RemoveRequestBreakpoint(const RefString& url) override;
  // Lists the listeners of the script object `object_id` names (see event_listener_listing.h).
  ResponseStatus ListEventListeners(
      const RefString& object_id, std::optional<int32_t> depth, std::optional<bool> pierce,
      std::unique_ptr<std::vector<std::unique_ptr<DomBreakpointListenerRecord>>>* out_listeners)
      override;
  ResponseStatus SetUrlBreakpoint(const RefString& url);
  ResponseStatus RemoveUrlBreakpoint(const RefString& url);
  // Unregisters the agent, forgets every node breakpoint and drops the named and request
  // breakpoints from the state.
  ResponseStatus Disable();

  // Forgets every node breakpoint; the agent stays registered.
  void ClearNodeBreakpoints();

  // Node breakpoint hooks. HasNodeBreakpoint: whether `node` is watched for `type` (by itself, or
  // for a subtree change by an ancestor); never while the node-tree agent is disabled.
  bool HasNodeBreakpoint(Node* node, NodeBreakpointType type) const;
  // Breaks at once for a change of `type` at `node` (for a subtree change: the parent receiving
  // a child when `insertion`, else the node leaving).
  void BreakOnNodeEvent(Node* node, NodeBreakpointType type, bool insertion);
  // Before `node` leaves the tree: breaks when it or its parent's subtree is watched, then forgets
  // the breakpoints of the node and its descendants.
  void WillRemoveNode(Node* node);
  void ForgetRemovedSubtree(Node* node);
  // Gives or takes the subtree bits of the kinds in `root_mask` to `node` and, below it, to every
  // node that does not own those kinds itself.
  void UpdateSubtreeBreakpoints(Node* node, uint32_t root_mask, bool set);
  // Before children are linked into `parent`: breaks when its subtree is watched.
  void WillInsertChildren(Node* parent);
  // After `node` was linked: it takes the subtree bit when its parent's subtree is watched.
  void DidInsertNode(Node* node);
  // Before an attribute of `element` changes: breaks when the element is watched for changes.
  void WillModifyAttribute(Element* element);

  // Named breakpoint hooks. WillRunCallback: before a page callback runs (an event listener with
  // its target, or a timer's or frame callback's action without one).
  void WillRunCallback(const UserCallbackRecord& report);
  void OnProbeEventWithDetail(const RefString& detail);
  void OnProbeMessage(const RefString& message);
  void OnBlockingProbeEvent(const RefString& detail);
  void OnUrl(const RefString& url);

  // The details of the named breakpoint that `name` (with `target_name`: a listener breakpoint;
  // without: a probe breakpoint) matches, or null.
  std::unique_ptr<ProtocolObject> MatchNamedBreakpoint(const RefString& name,
                                                       const std::optional<RefString>& target_name);

  // The state's named and request breakpoint objects, made empty when absent.
  ProtocolObject* NamedBreakpoints();
  ProtocolObject* UrlBreakpoints();

  bool enabled() const { return GetAgentStateBoolean(kEnabledStateKey); }
  // The node's mask (0 when it has no entry), and the number of nodes with one.
  uint32_t NodeMask(const Node* node) const;
  uint32_t NodeBreakpointCount() const { return node_breakpoints_.size(); }
  v8::Isolate* isolate() const { return isolate_; }

  static constexpr char kEnabledStateKey[] = "enabled";
  static constexpr char kNamedBreakpointsKey[] = "namedBreakpoints";
  static constexpr char kUrlBreakpointsKey[] = "urlBreakpoints";
  static constexpr char kEveryUrlKey[] = "pauseOnEveryUrl";

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override;

 private:
  using NodeMaskMap = OpenHashTable<PointerKeyTraits<Node>, uint32_t>;

  static void TraceNodes(runtime_base::GcTracer* tracer, void* agent);

  void SetEnabled(bool on);
  void EnsureEnabled();
  void DisableIfIdle();
  void PauseWithDetails(std::unique_ptr<ProtocolObject> details, bool synchronous);
  void BreakNow(const char* reason, const ProtocolObject& details);
  ResponseStatus AddNamedBreakpoint(const RefString& composed_name,
                                    const std::optional<RefString>& target_name);
  ResponseStatus RemoveNamedBreakpoint(const RefString& composed_name,
                                       const std::optional<RefString>& target_name);
  // The node the id names and the parsed kind, or the error to answer.
  ResponseStatus FindNodeAndType(int32_t node_id, const RefString& type, Node** out_node,
                                 NodeBreakpointType* out_type) const;
  void StoreMask(Node* node, uint32_t mask);

  v8::Isolate* isolate_;
  NodeTreeAgent* node_tree_agent_;
  ScriptDebugger* script_debugger_;
  NodeMaskMap node_breakpoints_;
  std::unique_ptr<DomBreakpointNotifier> notifier_;
  // The root through which the collector reaches the map's nodes.
  runtime_base::GcRootNode* root_ = nullptr;
};

// The engine's hooks: each reaches the registered breakpoint agents of the page the node (or the
// callback's context) belongs to, and does nothing for others.
void BreakpointAgentsWillRemoveNode(Node* node);
void BreakpointAgentsWillInsertChildren(Node* parent);
void BreakpointAgentsDidInsertNode(Node* node);
void BreakpointAgentsWillModifyAttribute(Element* element);
void BreakpointAgentsWillRunCallback(const UserCallbackRecord& report);
// `document` became the root frame's new one: the nodes of the last one are no longer watched.
void BreakpointAgentsForgetDocument(Document* document);
// A fetch of `url` is about to leave `frame`.
void BreakpointAgentsOnUrl(InProcessFrame* frame, const std::string& url);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_BREAKPOINT_AGENT_H_
