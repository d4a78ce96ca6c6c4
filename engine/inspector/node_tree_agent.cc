/*
 * Mirrors the inspected document to a client as node records with integer ids and keeps that
 * mirror current through notifications. BuildNodeRecord and BuildChildRecords walk the tree and
 * give out ids through Bind, while sent_children_ and reported_child_counts_ remember what the
 * client has been told. The change handlers consult that memory to choose between a full report, a
 * new child count and silence, and Unbind follows the same links to take ids back. document_map_
 * serves the inspected document; trees outside it get maps of their own. Replacing the document or
 * requesting the root again discards the bindings, after which older ids no longer resolve.
 */
#include "engine/inspector/node_tree_agent.h"

#include <utility>

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/dom/shadow/shadow_slot_table.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/gc_allocation.h"
#include "engine/inspector/box_geometry.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/node_editor.h"
#include "engine/inspector/node_highlight.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "nodeTree";
constexpr char kEnabledKey[] = "enabled";

// Node values longer than this are cut and end in kCutSuffix.
constexpr uint32_t kMaxNodeValueLength = 10000;
constexpr char16_t kCutSuffix = u'\u2026';

// The five units HTML counts as white space. A no-break space is not among them, so text made of
// it stays visible to the client.
bool IsSpaceUnit(char16_t unit) {
  return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\f';
}

RefString CutNodeValue(const RefString& value) {
  // A value of exactly 10000 units passes whole. One of 10001 keeps its first 10000 and gains the
  // suffix, so a cut value is always 10001 units long.
  if (value.Length() <= kMaxNodeValueLength) return value;
  std::u16string units;
  units.reserve(kMaxNodeValueLength + 1);
  for (uint32_t i = 0; i < kMaxNodeValueLength; ++i) units.push_back(value[i]);
  units.push_back(kCutSuffix);
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

const char* ShadowKindName(int32_t kind) {
  if (kind == kShadowRootBuiltIn) return "user-agent";
  if (kind == kShadowRootClosed) return "closed";
  // Every remaining kind lands here, the legacy one included.
  return "open";
}

// The host's shadow roots the client sees: the first, and younger ones while each is legacy.
std::vector<ShadowRoot*> ShadowRootsOf(const Element* element) {
  std::vector<ShadowRoot*> roots;
  for (ShadowRoot* root = element->FirstShadowRoot(); root != nullptr;
       root = root->younger_shadow_root()) {
    roots.push_back(root);
    // The test comes after the push, so the first root that is not legacy is still listed and ends
    // the walk: legacy, legacy, open gives three roots.
    if (root->kind() != kShadowRootLegacy) break;
  }
  return roots;
}

RefString Utf8Text(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

// The element, document or fragment at or above `node`.
Node* InclusiveContainerOf(Node* node) {
  // A text node resolves to the element around it. The climb can run off the top of a tree, so
  // null is a possible answer even for a node that is not null.
  while (node != nullptr && !node->IsElementNode() && !node->IsDocumentNode() &&
         !node->IsDocumentFragment()) {
    node = node->ParentOrShadowHostNode();
  }
  return node;
}

// The in-process frame shown by a frame owner element, or null (not an owner, no frame, or a
// frame of another process).
InProcessFrame* LocalContentFrameOf(Node* node) {
  if (!node->IsElementNode() || !node->IsFrameOwnerElement()) return nullptr;
  Frame* frame = static_cast<FrameOwnerElement*>(node)->ContentFrame();
  if (frame == nullptr || !frame->IsInProcess()) return nullptr;
  return static_cast<InProcessFrame*>(frame);
}

// Finds the element a pseudo-element belongs to: its recorded parent first, then its tree parent,
// with a shadow root exchanged for its host. Null means no owner element; callers treat that like
// an owner the client does not know.
Element* PseudoOwnerOf(Element* pseudo) {
  Node* parent = static_cast<PseudoElement*>(pseudo)->parent_element_of_pseudo();
  if (parent == nullptr) parent = pseudo->ParentOrShadowHostNode();
  if (parent != nullptr && parent->IsShadowRoot())
    parent = static_cast<ShadowRoot*>(parent)->host();
  if (parent == nullptr || !parent->IsElementNode()) return nullptr;
  return static_cast<Element*>(parent);
}

}  // namespace

const char* PseudoKindName(int32_t kind) {
  // The style engine's kinds 1 to 15, in order.
  static constexpr const char* kNames[] = {
      "first-line",       "first-letter",     "before",           "after",
      "backdrop",         "selection",        "own-rules",        "scrollbar",
      "scrollbar-thumb",  "scrollbar-button", "scrollbar-track",  "scrollbar-track-piece",
      "scrollbar-corner", "resizer",          "input-list-button"};
  // The kinds start at 1 and the table at 0, so kind 3 reads kNames[2], "before". Anything outside
  // the table gives an empty name instead of an out-of-range read.
  if (kind < 1 || kind > 15) return "";
  return kNames[kind - 1];
}

// Uses the runner passed in, else the current thread's, else none; without one, inline-style
// changes are collected but no report is posted. self_ is a shared cell holding the agent's
// address, and posted tasks keep only a weak pointer to it.
NodeTreeAgent::NodeTreeAgent(InspectedFrames* frames, base::RefPtr<base::TaskRunner> runner)
    : ProtocolAgent(AgentKind::kNodeTree, kStateKey),
      frames_(frames),
      runner_(runner != nullptr              ? std::move(runner)
              : base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner()
                                             : nullptr),
      self_(std::make_shared<NodeTreeAgent*>(this)) {}

// A posted style report reaches the agent only through the shared cell. Blanking it first means
// that a task which still gets hold of the cell finds null and returns.
NodeTreeAgent::~NodeTreeAgent() {
  *self_ = nullptr;
  if (instrumenting_agents() != nullptr) instrumenting_agents()->RemoveAgent(kind(), this);
}

void NodeTreeAgent::WireDomain(ProtocolRouter* router) { WireNodeTreeDispatcher(router, this); }

void NodeTreeAgent::Restore() {
  // The enabled flag is kept in the agent's state, so a restored agent that was on runs the full
  // enable step again and picks up the current root document. Node ids are not restored.
  if (IsEnabled()) EnableNow();
}

bool NodeTreeAgent::IsEnabled() const { return GetAgentStateBoolean(kEnabledKey); }

void NodeTreeAgent::EnableNow() {
  MarkEnabled(kEnabledKey);
  inspected_document_ = frames_->root()->document();
  // OnRevealRequested parks one id here while the domain is off. It is sent once, and 0 means
  // nothing is waiting.
  if (pending_reveal_id_ != 0) {
    notifier().RevealRequested(pending_reveal_id_);
    pending_reveal_id_ = 0;
  }
}

ResponseStatus NodeTreeAgent::Enable() {
  // Enabling twice succeeds and leaves existing bindings alone; running EnableNow again is not
  // needed.
  if (!IsEnabled()) EnableNow();
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::Disable() {
  // Unlike Enable, a repeated Disable is an error.
  if (!IsEnabled()) return ResponseStatus::ServerError(kDomainNotEnabledMessage);
  MarkDisabled(kEnabledKey);
  SetPickModeInternal(0, nullptr);
  if (inspected_document_) {
    // Besides dropping the ids, this stops a style report that was posted while the domain was
    // still on.
    DiscardBindings();
    inspected_document_ = nullptr;
  }
  return ResponseStatus::Success();
}

void NodeTreeAgent::SetDocument(Document* document) {
  // Setting the same document again must not cost the client its ids.
  if (document == inspected_document_.Get()) return;
  DiscardBindings();
  inspected_document_ = document;
  // A null document is announced as well, so that the client drops its tree. A document whose
  // load-event progress is still 0 is taken over without a notice.
  if (IsEnabled() && (document == nullptr || document->load_event_progress() != 0)) {
    notifier().DocumentUpdated();
  }
}

// Forgets everything the client has been told. next_id_ is deliberately not reset: numbering goes
// on upwards, so an id the client still holds from the old tree finds nothing rather than a
// different node.
void NodeTreeAgent::DiscardBindings() {
  document_map_.ids.clear();
  id_to_node_.clear();
  id_to_map_.clear();
  // id_to_map_ holds plain pointers to these maps, so the two have to be emptied together.
  detached_maps_.clear();
  sent_children_.clear();
  reported_child_counts_.clear();
  sent_content_documents_.clear();
  search_results_.clear();
  // The posted batch report is stopped; its elements wait for the next inline-style change.
  ++style_batch_generation_;
  // The stopped task returns on the generation mismatch without touching this flag. Were it left
  // set, ScheduleStyleBatch would never post again.
  style_batch_posted_ = false;
}

int32_t NodeTreeAgent::Bind(Node* node, NodeIdMap* map) {
  // Binding is idempotent within a map, so walks may meet a node twice. The same node can hold a
  // different id in another map.
  int32_t existing = map->IdOf(node);
  if (existing != 0) return existing;
  // Ids are never reused while the agent lives, so a spent counter refuses rather than wrapping
  // into ids the client already holds.
  if (next_id_ > kLastNodeId || next_id_ < 1) {
    // Record building carries on with id 0 after this. Callers check the flag, or the record's id,
    // before anything reaches the client.
    ids_exhausted_ = true;
    return 0;
  }
  // Three tables describe one binding: node to id, id to node and id to map. Unbind erases the
  // same three.
  int32_t id = next_id_++;
  map->ids[node] = id;
  id_to_node_[id] = node;
  id_to_map_[id] = map;
  return id;
}

// Takes back the id of a node and of what was reported beneath it: a frame's document, shadow
// roots, the two generated-content elements and the children. A node without an id ends the
// recursion at once, so calling this for something never reported does nothing.
void NodeTreeAgent::Unbind(Node* node, NodeIdMap* map) {
  int32_t id = map->IdOf(node);
  if (id == 0) return;
  id_to_node_.erase(id);
  id_to_map_.erase(id);
  if (node->IsElementNode() && node->IsFrameOwnerElement()) {
    InProcessFrame* content = LocalContentFrameOf(node);
    Document* document = content != nullptr ? content->document() : nullptr;
    if (listener_ != nullptr) listener_->OnDocumentRemoved(document);
    if (document != nullptr) Unbind(document, map);
    // The frame may show another document by now than the one in the record the client holds. The
    // remembered one is unbound too, or its ids would stay alive after its owner is gone.
    if (auto sent = sent_content_documents_.find(id); sent != sent_content_documents_.end()) {
      Document* old_document = sent->second.Get();
      // The document is copied out and the entry erased before recursing, because the nested calls
      // can erase entries from this same table.
      sent_content_documents_.erase(sent);
      if (old_document != nullptr && old_document != document) Unbind(old_document, map);
    }
  }
  if (node->IsElementNode()) {
    Element* element = static_cast<Element*>(node);
    for (ShadowRoot* root : ShadowRootsOf(element)) Unbind(root, map);
    if (node->ExtraData() != nullptr) {
      if (Node* before = element->GetPseudoElement(kPseudoKindBefore)) Unbind(before, map);
      if (Node* after = element->GetPseudoElement(kPseudoKindAfter)) Unbind(after, map);
    }
  }
  map->ids.erase(node);
  if (listener_ != nullptr) listener_->OnNodeRemoved(node);
  // Children are walked only if they were reported. Erasing the mark also means that a later
  // binding of this node starts with its children unsent.
  if (sent_children_.erase(id) != 0) {
    for (Node* child = FirstVisibleChild(node); child != nullptr;
         child = NextVisibleSibling(child)) {
      Unbind(child, map);
    }
  }
  // Counts are recorded for the main map alone, matching BuildNodeRecord.
  if (map == &document_map_) reported_child_counts_.erase(id);
}

// The map is borrowed: a detached one lives only until the next DiscardBindings.
NodeIdMap* NodeTreeAgent::MapOfId(int32_t id) const {
  auto found = id_to_map_.find(id);
  return found == id_to_map_.end() ? nullptr : found->second;
}

ResponseStatus NodeTreeAgent::ExhaustedError() const {
  return ResponseStatus::ServerError(kNodeIdsExhaustedMessage);
}

// Makes a node known to the client by reporting children level by level from its nearest bound
// ancestor. If html is bound and a span under body and div is wanted, the chain is div, body,
// html; html's children are sent first, which binds body, then body's, then div's, which binds the
// span. Gives 0 until the document itself has been bound.
int32_t NodeTreeAgent::PushNodePath(Node* node, NodeIdMap* map) {
  if (!inspected_document_ || document_map_.IdOf(inspected_document_.Get()) == 0) return 0;
  int32_t id = map->IdOf(node);
  if (id != 0) return id;
  std::vector<Node*> chain;
  Node* ancestor = ToolParent(node);
  while (ancestor != nullptr && map->IdOf(ancestor) == 0) {
    chain.push_back(ancestor);
    ancestor = ToolParent(ancestor);
  }
  // No bound ancestor: the node hangs in a tree this map does not cover.
  if (ancestor == nullptr) return 0;
  chain.push_back(ancestor);
  // Top down is essential. Each step looks up an id that the step before it has just assigned.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    SendChildrenOf(map->IdOf(*it), 1, false);
  }
  // Still 0 when the child walk skipped the node, as it does for white-space text, or when ids ran
  // out.
  return map->IdOf(node);
}

// Falls back to a separate map when the node cannot be reached from the inspected document. The
// top of its tree is sent as a child of id 0, and the path is then pushed down inside that map.
int32_t NodeTreeAgent::PushNodePathToTool(Node* node) {
  if (!inspected_document_) return 0;
  int32_t id = PushNodePath(node, &document_map_);
  if (id != 0) return id;
  Node* top = node;
  while (Node* parent = ToolParent(top)) top = parent;
  // Each map is allocated on its own, so the pointers kept in id_to_map_ stay valid while the
  // vector grows.
  detached_maps_.push_back(std::make_unique<NodeIdMap>());
  NodeIdMap* map = detached_maps_.back().get();
  auto nodes = std::make_unique<NodeRecordList>();
  nodes->push_back(BuildNodeRecord(top, 0, false, map, nullptr));
  // Returns before the notice goes out, so the client is not handed a root with id 0.
  if (ids_exhausted_) return 0;
  notifier().SetChildren(0, std::move(nodes));
  return PushNodePath(node, map);
}

std::vector<Document*> NodeTreeAgent::InspectedDocuments() const {
  std::vector<Document*> documents;
  if (!inspected_document_) return documents;
  for (InProcessFrame* frame : frames_->Frames()) {
    if (frame->document() != nullptr) documents.push_back(frame->document());
  }
  return documents;
}

ResponseStatus NodeTreeAgent::NodeForId(int32_t id, Node** out) const {
  // Id 0 stands for no node throughout this class and is rejected without a lookup. An entry whose
  // handle has become empty is treated like an unknown id.
  auto found = id == 0 ? id_to_node_.end() : id_to_node_.find(id);
  if (found == id_to_node_.end() || !found->second) {
    return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  }
  *out = found->second.Get();
  return ResponseStatus::Success();
}

// As in the other lookups here, the out parameter is written only on success.
ResponseStatus NodeTreeAgent::ElementForId(int32_t id, Element** out) const {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(id, &node);
  if (!status.IsSuccess()) return status;
  if (!node->IsElementNode()) return ResponseStatus::ServerError(kNotAnElementMessage);
  *out = static_cast<Element*>(node);
  return status;
}

// Refuses shadow roots, anything inside a built-in shadow tree, and pseudo-elements. Nodes inside
// other shadow trees, closed ones included, may be edited.
ResponseStatus NodeTreeAgent::EditableNodeForId(int32_t id, Node** out) const {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(id, &node);
  if (!status.IsSuccess()) return status;
  if (node->IsInShadowTree()) {
    if (node->IsShadowRoot()) return ResponseStatus::ServerError(kShadowRootNotEditableMessage);
    ShadowRoot* root = node->ContainingShadowRoot();
    if (root != nullptr && root->kind() == kShadowRootBuiltIn) {
      return ResponseStatus::ServerError(kBuiltInShadowTreeNotEditableMessage);
    }
  }
  if (node->PseudoElementKind() != 0) {
    return ResponseStatus::ServerError(kPseudoElementNotEditableMessage);
  }
  *out = node;
  return status;
}

// Applies the same limits as EditableNodeForId except the one on shadow roots, which ElementForId
// has already turned away as not being elements.
ResponseStatus NodeTreeAgent::EditableElementForId(int32_t id, Element** out) const {
  Element* element = nullptr;
  ResponseStatus status = ElementForId(id, &element);
  if (!status.IsSuccess()) return status;
  ShadowRoot* root = element->IsInShadowTree() ? element->ContainingShadowRoot() : nullptr;
  if (root != nullptr && root->kind() == kShadowRootBuiltIn) {
    return ResponseStatus::ServerError(kBuiltInShadowTreeNotEditableMessage);
  }
  if (element->PseudoElementKind() != 0) {
    return ResponseStatus::ServerError(kPseudoElementNotEditableMessage);
  }
  *out = element;
  return status;
}

ResponseStatus NodeTreeAgent::EditableChildForId(int32_t id, Element* target, Node** out) const {
  Node* node = nullptr;
  ResponseStatus status = EditableNodeForId(id, &node);
  if (!status.IsSuccess()) return status;
  // A shadow root's upward link leads to its host, which is not a parent in the sense meant here,
  // so the root counts as having none.
  Node* parent = node->IsShadowRoot() ? nullptr : node->ParentOrShadowHostNode();
  if (parent != target) {
    return ResponseStatus::ServerError(kNotAChildOfTargetMessage);
  }
  *out = node;
  return status;
}

// Text that is empty or only white space. The child and sibling walks below pass over it, which
// keeps child lists, child counts and previous-sibling ids in step with one another.
bool NodeTreeAgent::IsHiddenText(const Node* node) {
  if (node == nullptr || node->nodeType() != Node::kTextNode) return false;
  const RefString& data = static_cast<const CharacterData*>(node)->data();
  for (uint32_t i = 0; i < data.Length(); ++i) {
    if (!IsSpaceUnit(data[i])) return false;
  }
  return true;
}

Node* NodeTreeAgent::FirstVisibleChild(const Node* node) {
  Node* child = node->firstChild();
  while (child != nullptr && IsHiddenText(child)) child = child->nextSibling();
  return child;
}

Node* NodeTreeAgent::NextVisibleSibling(const Node* node) {
  Node* sibling = node->nextSibling();
  while (sibling != nullptr && IsHiddenText(sibling)) sibling = sibling->nextSibling();
  return sibling;
}

Node* NodeTreeAgent::PreviousVisibleSibling(const Node* node) {
  Node* sibling = node->previousSibling();
  while (sibling != nullptr && IsHiddenText(sibling)) sibling = sibling->previousSibling();
  return sibling;
}

int32_t NodeTreeAgent::VisibleChildCount(const Node* node) {
  int32_t count = 0;
  for (Node* child = FirstVisibleChild(node); child != nullptr; child = NextVisibleSibling(child)) {
    ++count;
  }
  return count;
}

Node* NodeTreeAgent::ToolParent(const Node* node) {
  // A frame's document hangs under the element showing it, when that element is in this process.
  // Note: imported documents would hang under the link that loaded them once link imports exist.
  if (node->IsDocumentNode()) return static_cast<const Document*>(node)->LocalOwnerElement();
  // From a shadow root this goes to the host, so a climb through ToolParent leaves shadow trees as
  // well as frames.
  return node->ParentOrShadowHostNode();
}

ResponseStatus NodeTreeAgent::StatusFromErrorState(const BindingErrorState& errors) {
  return StatusFromEditErrorState(errors);
}

// Collects accepted nodes with each node ahead of its frame document, shadow roots and children.
// Depth 1 covers the node alone and 2 adds one level. A negative depth keeps falling and never
// meets the stop range, so it covers the whole subtree. With no `accept`, nothing is collected.
void NodeTreeAgent::CollectNodes(Node* node, int32_t depth, bool pierce, bool (*accept)(Node*),
                                 std::vector<Node*>* out) {
  if (accept != nullptr && accept(node)) out->push_back(node);
  if (depth >= 0 && depth < 2) return;
  --depth;
  if (pierce && node->IsElementNode()) {
    if (InProcessFrame* content = LocalContentFrameOf(node)) {
      if (Document* document = content->document()) {
        CollectNodes(document, depth, pierce, accept, out);
      }
    }
    for (ShadowRoot* root : ShadowRootsOf(static_cast<Element*>(node))) {
      CollectNodes(root, depth, pierce, accept, out);
    }
  }
  for (Node* child = FirstVisibleChild(node); child != nullptr; child = NextVisibleSibling(child)) {
    CollectNodes(child, depth, pierce, accept, out);
  }
}

// Records.

std::unique_ptr<std::vector<RefString>> NodeTreeAgent::ListAttributeTexts(Element* element) {
  auto texts = std::make_unique<std::vector<RefString>>();
  for (const AttributeEntry& entry : element->AttributeEntries()) {
    // Names and values alternate in one flat list, so an element with two attributes yields four
    // texts.
    texts->push_back(entry.name->ToString());
    texts->push_back(entry.value);
  }
  return texts;
}

namespace {

std::unique_ptr<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>> StableNodeRecords(
    const std::vector<Node*>& nodes) {
  auto records = std::make_unique<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>>();
  for (Node* node : nodes) {
    // Hidden text is left out here too, although these nodes come from slot and insertion-point
    // lists and not from a child walk.
    if (NodeTreeAgent::IsHiddenText(node)) continue;
    auto record = std::make_unique<NodeTreeStableNodeRecord>();
    record->node_type = node->nodeType();
    record->node_name = node->nodeName();
    // Only the registry's id is given. The nodes are not bound, so listing them makes none of them
    // known to the client.
    record->backend_node_id = static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node));
    records->push_back(std::move(record));
  }
  return records;
}

}  // namespace

std::unique_ptr<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>>
NodeTreeAgent::BuildAssignedNodeRecords(Element* slot) {
  ShadowRoot* root = slot->IsInShadowTree() ? slot->ContainingShadowRoot() : nullptr;
  SlotElement* element = SlotElement::From(slot);
  // A slot outside a shadow tree, or in one without a slot table, answers an empty list and not
  // null.
  if (root == nullptr || root->slot_table() == nullptr || element == nullptr) {
    return StableNodeRecords({});
  }
  return StableNodeRecords(element->assigned_nodes());
}

std::unique_ptr<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>>
NodeTreeAgent::BuildDistributedNodeRecords(Element* insertion_point) {
  InsertionPoint* point = InsertionPoint::From(insertion_point);
  if (point == nullptr) return StableNodeRecords({});
  return StableNodeRecords(point->distributed_nodes().nodes());
}

std::unique_ptr<NodeRecordList> NodeTreeAgent::BuildPseudoElementRecords(Element* element,
                                                                         NodeIdMap* map) {
  Element* before = element->GetPseudoElement(kPseudoKindBefore);
  Element* after = element->GetPseudoElement(kPseudoKindAfter);
  // Null rather than an empty list: BuildNodeRecord tests the result to decide whether the element
  // has special children.
  if (before == nullptr && after == nullptr) return nullptr;
  auto records = std::make_unique<NodeRecordList>();
  for (Element* pseudo : {before, after}) {
    if (pseudo != nullptr) records->push_back(BuildNodeRecord(pseudo, 0, false, map, nullptr));
  }
  return records;
}

// A blank document takes its parent frame's base, so an about:blank frame inside a page reports
// the page's address. Only one level is climbed, and without a parent document the own text
// stands.
RefString NodeTreeAgent::DocumentBaseText(Document* document) {
  const std::string& own = document->base_url().text();
  if (!own.empty() && own != "about:blank") return Utf8Text(own);
  InProcessFrame* frame = document->frame();
  InProcessFrame* parent = frame != nullptr ? frame->parent() : nullptr;
  Document* parent_document = parent != nullptr ? parent->document() : nullptr;
  return Utf8Text(parent_document != nullptr ? parent_document->base_url().text() : own);
}

// Binds the node and describes it. `depth` is the number of child levels still to include: it
// drops by one per level and only 0 stops it, so -1 yields the whole subtree. Given `flat`, child
// records at every level go into that one list instead of being nested, while frame documents,
// shadow roots and pseudo-elements stay inside their owner's record.
std::unique_ptr<NodeTreeNodeRecord> NodeTreeAgent::BuildNodeRecord(Node* node, int32_t depth,
                                                                   bool pierce, NodeIdMap* map,
                                                                   NodeRecordList* flat) {
  auto record = std::make_unique<NodeTreeNodeRecord>();
  // This is 0 once ids have run out. The tests for a non-zero id further down keep 0 from becoming
  // a key in the bookkeeping tables.
  record->node_id = Bind(node, map);
  record->backend_node_id = static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node));
  Node::NodeType type = node->nodeType();
  record->node_type = type;
  record->node_name = node->nodeName();
  if (type == Node::kTextNode || type == Node::kCdataSectionNode || type == Node::kCommentNode) {
    record->node_value = CutNodeValue(node->nodeValue());
  }
  if (node->IsSecondKindElement()) record->is_svg = true;
  bool special_children = false;
  if (node->IsElementNode()) {
    Element* element = static_cast<Element*>(node);
    record->local_name = element->localName().string();
    record->attributes = ListAttributeTexts(element);
    if (InProcessFrame* content = LocalContentFrameOf(element)) {
      record->frame_id = ProtocolIdOfFrame(content);
      if (Document* document = content->document()) {
        // Without `pierce` the frame's document gets depth 0 whatever the caller asked for; shadow
        // roots below follow the same rule.
        record->content_document = BuildNodeRecord(document, pierce ? depth : 0, pierce, map, flat);
        // Remembered because the frame may load another document later, and Unbind must then still
        // find the one that was reported.
        if (record->node_id != 0) sent_content_documents_[record->node_id] = document;
      }
    }
    // An element directly under a document, such as html, carries the id of the frame showing that
    // document. For such an element this replaces a frame id set above.
    Node* parent = element->ParentOrShadowHostNode();
    if (parent != nullptr && parent->IsDocumentNode()) {
      InProcessFrame* frame = static_cast<Document*>(parent)->frame();
      if (frame != nullptr) {
        record->frame_id = ProtocolIdOfFrame(frame);
      }
    }
    std::vector<ShadowRoot*> roots = ShadowRootsOf(element);
    if (!roots.empty()) {
      record->shadow_roots = std::make_unique<NodeRecordList>();
      for (ShadowRoot* root : roots) {
        record->shadow_roots->push_back(
            BuildNodeRecord(root, pierce ? depth : 0, pierce, map, flat));
      }
      special_children = true;
    }
    if (int32_t kind = element->PseudoElementKind(); kind != 0) {
      record->pseudo_type = MakeProtocolText(PseudoKindName(kind));
    } else if ((record->pseudo_elements = BuildPseudoElementRecords(element, map))) {
      special_children = true;
    }
    if (element->HasFlag(kNodeIsInsertionPoint)) {
      record->distributed_nodes = BuildDistributedNodeRecords(element);
      special_children = true;
    } else if (element->IsHtmlElement() && element->localName().string().EqualsCString("slot")) {
      record->distributed_nodes = BuildAssignedNodeRecords(element);
      special_children = true;
    }
  } else if (type == Node::kDocumentNode) {
    Document* document = static_cast<Document*>(node);
    record->document_url = Utf8Text(document->url());
    record->base_url = DocumentBaseText(document);
    record->xml_version = MakeProtocolText("");
  } else if (type == Node::kDocumentTypeNode) {
    DocumentType* doctype = static_cast<DocumentType*>(node);
    record->public_id = doctype->public_id();
    record->system_id = doctype->system_id();
  } else if (type == Node::kAttributeNode) {
    Attr* attr = static_cast<Attr*>(node);
    record->local_name = attr->name()->local_name().string();
    record->name = attr->name()->ToString();
    record->value = attr->Value();
  }
  if (node->IsShadowRoot()) {
    record->shadow_root_type =
        MakeProtocolText(ShadowKindName(static_cast<ShadowRoot*>(node)->kind()));
  }
  if (node->IsContainerNode()) {
    int32_t count = VisibleChildCount(node);
    record->child_node_count = count;
    // OnNodeInserted and OnNodeRemoving adjust these counts, and they work on the main map alone.
    if (map == &document_map_ && record->node_id != 0) {
      reported_child_counts_[record->node_id] = count;
    }
    // Once the client gets shadow roots, pseudo-elements or distributed nodes for an element, it
    // also gets the ordinary children, even at depth 0. They are then marked as sent, so later
    // insertions arrive as nodes and not as counts.
    int32_t d = special_children && depth == 0 ? 1 : depth;
    std::unique_ptr<NodeRecordList> children = BuildChildRecords(node, d, pierce, map, flat);
    // An empty list means the node was looked into and has no children to show; a missing one
    // means the children were not sent.
    if (!children->empty() || d != 0) record->children = std::move(children);
  }
  return record;
}

std::unique_ptr<NodeRecordList> NodeTreeAgent::BuildChildRecords(Node* container, int32_t depth,
                                                                 bool pierce, NodeIdMap* map,
                                                                 NodeRecordList* flat) {
  auto children = std::make_unique<NodeRecordList>();
  // In flat mode `children` stays empty and is returned that way.
  NodeRecordList* out = flat != nullptr ? flat : children.get();
  if (depth != 0) {
    int32_t parent_id = Bind(container, map);
    if (parent_id == 0) return children;
    // From here on, changes under this container are reported child by child.
    sent_children_.insert(parent_id);
    for (Node* child = FirstVisibleChild(container); child != nullptr;
         child = NextVisibleSibling(child)) {
      std::unique_ptr<NodeTreeNodeRecord> record =
          BuildNodeRecord(child, depth - 1, pierce, map, flat);
      record->parent_id = parent_id;
      // The recursive call has already added the child's own descendants, so a flat list runs from
      // the bottom up: the texts of a p, then the p, then body. parent_id lets the client rebuild
      // the tree.
      out->push_back(std::move(record));
    }
    return children;
  }
  // At depth 0 an only child that is text is sent anyway, so the client can show "<b>hi</b>"
  // without a second request. The container then counts as having its children sent, which is
  // accurate because there is no other child.
  Node* only = container->firstChild();
  if (only != nullptr && only->IsTextNode() && only->nextSibling() == nullptr) {
    std::unique_ptr<NodeTreeNodeRecord> record = BuildNodeRecord(only, 0, pierce, map, flat);
    int32_t parent_id = map->IdOf(container);
    record->parent_id = parent_id;
    out->push_back(std::move(record));
    if (parent_id != 0) sent_children_.insert(parent_id);
  }
  return children;
}

// Sends one SetChildren notice, or none if the id is unknown, the node is not an element, document
// or fragment, or its children are already out.
void NodeTreeAgent::SendChildrenOf(int32_t id, int32_t depth, bool pierce) {
  Node* node = nullptr;
  if (id == 0 || !NodeForId(id, &node).IsSuccess()) return;
  if (!node->IsElementNode() && !node->IsDocumentNode() && !node->IsDocumentFragment()) return;
  NodeIdMap* map = MapOfId(id);
  if (sent_children_.count(id) != 0) {
    if (depth < 2) return;
    // The client already holds this level, so only the levels below are filled in: depth 3 on a
    // reported node asks each visible child for depth 2.
    for (Node* child = FirstVisibleChild(node); child != nullptr;
         child = NextVisibleSibling(child)) {
      SendChildrenOf(map->IdOf(child), depth - 1, pierce);
    }
    return;
  }
  std::unique_ptr<NodeRecordList> children = BuildChildRecords(node, depth, pierce, map, nullptr);
  notifier().SetChildren(id, std::move(children));
}

ResponseStatus NodeTreeAgent::GetRootNode(std::optional<int32_t> depth, std::optional<bool> pierce,
                                          std::unique_ptr<NodeTreeNodeRecord>* out_root) {
  // Asking for the root turns the domain on by itself, whereas ListAllNodes answers an error while
  // it is off.
  if (!IsEnabled()) EnableNow();
  if (!inspected_document_) return ResponseStatus::ServerError(kNoDocumentMessage);
  // Each call starts a new tree; ids from earlier answers stop resolving.
  DiscardBindings();
  // By default the document arrives with its children and grandchildren.
  int32_t d = depth.value_or(2);
  std::unique_ptr<NodeTreeNodeRecord> root = BuildNodeRecord(
      inspected_document_.Get(), d, pierce.value_or(false), &document_map_, nullptr);
  if (ids_exhausted_) {
    // Part of the tree was bound before the ids ran out. Those bindings are dropped, as the client
    // never receives the record.
    DiscardBindings();
    return ExhaustedError();
  }
  *out_root = std::move(root);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::ListAllNodes(std::optional<int32_t> depth, std::optional<bool> pierce,
                                           std::unique_ptr<NodeRecordList>* out_nodes) {
  if (!IsEnabled()) return ResponseStatus::ServerError(kDomainNotEnabledMessage);
  if (!inspected_document_) return ResponseStatus::ServerError(kNoDocumentMessage);
  DiscardBindings();
  auto nodes = std::make_unique<NodeRecordList>();
  std::unique_ptr<NodeTreeNodeRecord> root =
      BuildNodeRecord(inspected_document_.Get(), depth.value_or(-1), pierce.value_or(false),
                      &document_map_, nodes.get());
  if (ids_exhausted_) {
    DiscardBindings();
    return ExhaustedError();
  }
  // The root comes last, after all the descendants gathered in the list.
  nodes->push_back(std::move(root));
  *out_nodes = std::move(nodes);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::SendChildren(int32_t node_id, std::optional<int32_t> depth,
                                           std::optional<bool> pierce) {
  int32_t d = depth.value_or(1);
  // Accepts -1 for the whole subtree and anything from 1 up; 0 and -2 are errors.
  if (d == 0 || d < -1) {
    return ResponseStatus::ServerError(kDepthOutOfRangeMessage);
  }
  // The children travel in SetChildren notices sent during this call; the answer itself carries
  // only the status.
  SendChildrenOf(node_id, d, pierce.value_or(false));
  if (ids_exhausted_) return ExhaustedError();
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::ListAttributes(
    int32_t node_id, std::unique_ptr<std::vector<RefString>>* out_attributes) {
  Element* element = nullptr;
  ResponseStatus status = ElementForId(node_id, &element);
  if (!status.IsSuccess()) return status;
  *out_attributes = ListAttributeTexts(element);
  return status;
}

// Edits.

NodeEditor* NodeTreeAgent::EnsureEditor() {
  // Made on first use. The history comes first because the editor is constructed with it, and the
  // agent keeps both.
  if (editor_.Get() == nullptr) {
    edit_history_ = MakeGarbageCollected<EditHistory>();
    editor_ = MakeGarbageCollected<NodeEditor>(edit_history_.Get());
  }
  return editor_.Get();
}

ResponseStatus NodeTreeAgent::GetBoxGeometry(int32_t node_id,
                                             std::unique_ptr<NodeTreeBoxModelRecord>* out_model) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  // Geometry is read from the last layout, so style and layout are brought up to date first;
  // otherwise a node changed since then would be measured at its old place.
  if (Document* document = node->document()) document->UpdateStyleAndLayoutForNode(node);
  if (!BuildBoxGeometry(node, out_model)) {
    return ResponseStatus::ServerError(kNoBoxGeometryMessage);
  }
  return status;
}

ResponseStatus NodeTreeAgent::GetHighlightDescription(
    int32_t node_id, std::unique_ptr<ProtocolValue>* out_description) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  // BuildNodeHighlight leaves updating layout to its caller, and this is where it happens.
  if (Document* document = node->document()) document->UpdateStyleAndLayoutForNode(node);
  *out_description = BuildNodeHighlight(node, DefaultHighlightSettings(), true).ToProtocolObject();
  return status;
}

// Change tracking.

void NodeTreeAgent::OnDocumentCommitted(Document* document) {
  if (listener_ != nullptr) listener_->OnDocumentAdded(document);
  // A commit in a subframe replaces only the owner element's entry; the remaining ids of the page
  // stay valid.
  if (document->frame() != frames_->root()) {
    RefreshFrameOwner(document);
    return;
  }
  if (document == inspected_document_.Get()) return;
  DiscardBindings();
  inspected_document_ = document;
  // The client's ids are gone with the old tree: it is told to read the new one. (The document's
  // load-event progress is not kept yet, so waiting for it would leave the client's tree stale.)
  if (IsEnabled()) notifier().DocumentUpdated();
}

void NodeTreeAgent::OnNodeInserted(Node* node) {
  if (IsHiddenText(node)) return;
  // A node that still has an id is treated as new: the old ids under it are taken back before any
  // are assigned.
  Unbind(node, &document_map_);
  // Shadow roots are reported by OnShadowRootAttached instead.
  if (node->IsShadowRoot()) return;
  Node* parent = node->ParentOrShadowHostNode();
  int32_t parent_id = parent == nullptr ? 0 : document_map_.IdOf(parent);
  if (parent_id == 0) return;
  if (sent_children_.count(parent_id) != 0) {
    Node* previous = PreviousVisibleSibling(node);
    // 0 tells the client that the node has no known visible sibling before it, as for a first
    // child.
    int32_t previous_id = previous == nullptr ? 0 : document_map_.IdOf(previous);
    std::unique_ptr<NodeTreeNodeRecord> record =
        BuildNodeRecord(node, 0, false, &document_map_, nullptr);
    if (record->node_id == 0) return;
    notifier().ChildInserted(parent_id, previous_id, std::move(record));
    return;
  }
  // The parent is known but its children are not, so the client learns only that 3 became 4, and
  // the new node gets no id.
  int32_t count = reported_child_counts_[parent_id] + 1;
  reported_child_counts_[parent_id] = count;
  notifier().ChildCountChanged(parent_id, count);
}

// Has to run while the node is still attached, since the parent is found through the node itself.
void NodeTreeAgent::OnNodeRemoving(Node* node) {
  if (IsHiddenText(node)) return;
  Node* parent = node->IsShadowRoot() ? nullptr : node->ParentOrShadowHostNode();
  int32_t parent_id = parent == nullptr ? 0 : document_map_.IdOf(parent);
  if (parent_id == 0) return;
  if (sent_children_.count(parent_id) != 0) {
    notifier().ChildRemoved(parent_id, document_map_.IdOf(node));
  } else {
    int32_t count = reported_child_counts_[parent_id] - 1;
    reported_child_counts_[parent_id] = count;
    notifier().ChildCountChanged(parent_id, count);
  }
  // Comes last because the removal notice above needs the id that this erases.
  Unbind(node, &document_map_);
}

void NodeTreeAgent::OnAttributeChanged(Element* element, const QualifiedName* name,
                                       const RefString& value) {
  // A one-shot switch: the next attribute change is swallowed whichever element it concerns, and
  // the one after it is reported again. Removals do not consult it.
  if (suppress_next_attribute_change_) {
    suppress_next_attribute_change_ = false;
    return;
  }
  int32_t id = document_map_.IdOf(element);
  // Without an id the client has never seen this element, so there is nothing to correct on its
  // side.
  if (id == 0) return;
  if (listener_ != nullptr) listener_->OnAttributeModified(element);
  notifier().AttributeChanged(id, name->ToString(), value);
}

void NodeTreeAgent::OnAttributeRemoved(Element* element, const QualifiedName* name) {
  int32_t id = document_map_.IdOf(element);
  if (id == 0) return;
  if (listener_ != nullptr) listener_->OnAttributeModified(element);
  notifier().AttributeRemoved(id, name->ToString());
}

void NodeTreeAgent::OnCharacterDataChanged(Node* node) {
  int32_t id = document_map_.IdOf(node);
  if (id == 0) return;
  // Cut the same way as in node records, so the client sees one form of a long text.
  notifier().TextChanged(id, CutNodeValue(node->nodeValue()));
}

void NodeTreeAgent::OnInlineStyleChanged(Element* element) {
  // The set keeps an element that changes many times to a single entry, and the vector keeps the
  // order of first change.
  if (style_batch_set_.insert(element).second) style_batch_.push_back(element);
  ScheduleStyleBatch();
}

void NodeTreeAgent::ScheduleStyleBatch() {
  // One outstanding task covers all changes made before it runs.
  if (style_batch_posted_ || runner_ == nullptr) return;
  style_batch_posted_ = true;
  runner_->PostTask(KILN_FROM_HERE,
                    base::BindOnce(
                        [](std::weak_ptr<NodeTreeAgent*> weak, uint32_t generation) {
                          std::shared_ptr<NodeTreeAgent*> self = weak.lock();
                          // A report stopped by a new tree or a disable is not sent.
                          if (self == nullptr || *self == nullptr ||
                              (*self)->style_batch_generation_ != generation) {
                            return;
                          }
                          (*self)->FlushStyleAttributeBatch();
                        },
                        std::weak_ptr<NodeTreeAgent*>(self_), style_batch_generation_));
}

void NodeTreeAgent::FlushStyleAttributeBatch() {
  // Lowered before the listener runs, so that a style change made during the report can post a new
  // batch.
  style_batch_posted_ = false;
  // The elements are moved into a local list and the members emptied, so changes recorded during
  // the loop join the next batch and do not disturb this one.
  std::vector<GcRootHandle<Element>> elements = std::move(style_batch_);
  style_batch_.clear();
  style_batch_set_.clear();
  auto ids = std::make_unique<std::vector<int32_t>>();
  for (const GcRootHandle<Element>& element : elements) {
    int32_t id = document_map_.IdOf(element.Get());
    // Elements removed since their change, or never reported, have no id and drop out.
    if (id == 0) continue;
    if (listener_ != nullptr) listener_->OnAttributeModified(element.Get());
    ids->push_back(id);
  }
  notifier().InlineStylesInvalidated(std::move(ids));
}

void NodeTreeAgent::OnShadowRootAttached(Element* host, Node* root) {
  if (host->IsDocumentNode() || host->document() == nullptr) return;
  int32_t host_id = document_map_.IdOf(host);
  if (host_id == 0) return;
  // The host's children go out first, in keeping with BuildNodeRecord, where an element shown with
  // shadow roots also shows its children. If they were sent before, this does nothing.
  SendChildrenOf(host_id, 1, false);
  std::unique_ptr<NodeTreeNodeRecord> record =
      BuildNodeRecord(root, 0, false, &document_map_, nullptr);
  if (record->node_id == 0) return;
  notifier().ShadowRootAdded(host_id, std::move(record));
}

void NodeTreeAgent::OnDistributionChanged(Element* host) {
  // For a host the client does not know, the insertion points are not examined at all.
  if (document_map_.IdOf(host) == 0) return;
  ElementShadow* shadow = host->Shadow();
  if (shadow == nullptr) return;
  // The host's roots from the oldest, on through younger ones while the current one is legacy.
  for (ShadowRoot* root = shadow->OldestShadowRoot(); root != nullptr;
       root = root->kind() == kShadowRootLegacy ? root->younger_shadow_root() : nullptr) {
    // A copy: a report may run code that changes the tree.
    std::vector<Node*> points = root->DescendantInsertionPoints();
    for (Node* point : points) {
      int32_t id = document_map_.IdOf(point);
      // Points the client has not been shown are skipped.
      if (id == 0 || !point->IsElementNode()) continue;
      notifier().DistributionChanged(id, BuildDistributedNodeRecords(static_cast<Element*>(point)));
    }
  }
}

void NodeTreeAgent::OnPseudoElementCreated(Element* pseudo) {
  Element* owner = PseudoOwnerOf(pseudo);
  int32_t owner_id = owner == nullptr ? 0 : document_map_.IdOf(owner);
  if (owner_id == 0) return;
  // As with a new shadow root, the owner's ordinary children are reported before the special one.
  SendChildrenOf(owner_id, 1, false);
  std::unique_ptr<NodeTreeNodeRecord> record =
      BuildNodeRecord(pseudo, 0, false, &document_map_, nullptr);
  if (record->node_id == 0) return;
  notifier().PseudoElementAdded(owner_id, std::move(record));
}

void NodeTreeAgent::OnPseudoElementDestroyed(Element* pseudo) {
  int32_t id = document_map_.IdOf(pseudo);
  if (id == 0) return;
  Element* owner = PseudoOwnerOf(pseudo);
  int32_t owner_id = owner == nullptr ? 0 : document_map_.IdOf(owner);
  // Both ids are held in locals by now, because this erases the pseudo-element's own from the
  // tables.
  Unbind(pseudo, &document_map_);
  notifier().PseudoElementRemoved(owner_id, id);
}

void NodeTreeAgent::RefreshFrameOwner(Document* document) {
  // The client holds the owner with the frame's old document inside it: the owner is removed
  // and inserted again under a new id, with a record of the new document.
  Element* owner = document->LocalOwnerElement();
  // A document with no owner element in this process has no entry in the tree to replace.
  if (owner == nullptr) return;
  int32_t owner_id = document_map_.IdOf(owner);
  if (owner_id == 0) return;
  Node* parent = ToolParent(owner);
  int32_t parent_id = parent == nullptr ? 0 : document_map_.IdOf(parent);
  notifier().ChildRemoved(parent_id, owner_id);
  // This also releases the frame's earlier document, which Unbind finds in
  // sent_content_documents_. The record built next binds the owner afresh and carries the current
  // document at depth 0.
  Unbind(owner, &document_map_);
  std::unique_ptr<NodeTreeNodeRecord> record =
      BuildNodeRecord(owner, 0, false, &document_map_, nullptr);
  Node* previous = PreviousVisibleSibling(owner);
  int32_t previous_id = previous == nullptr ? 0 : document_map_.IdOf(previous);
  notifier().ChildInserted(parent_id, previous_id, std::move(record));
}

void NodeTreeAgent::OnNodeIndicated(Node* node) {
  // Without a channel, or with the domain off, nobody would receive the notice and no ids should
  // be assigned for it.
  if (channel() == nullptr || !IsEnabled()) return;
  Node* target = InclusiveContainerOf(node);
  if (target == nullptr) return;
  // Pushing the path may send several SetChildren notices first, so the client can place the id
  // when it arrives.
  notifier().NodeIndicated(PushNodePathToTool(target));
}

void NodeTreeAgent::OnRevealRequested(Node* node) {
  Node* target = InclusiveContainerOf(node);
  if (target == nullptr) return;
  // The registry's id needs no binding, so a request can be noted even while the domain is off.
  int32_t stable_id = static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(target));
  if (channel() != nullptr && IsEnabled()) {
    notifier().RevealRequested(stable_id);
  } else {
    // There is room for one request: a later one replaces it, and EnableNow delivers what is left.
    pending_reveal_id_ = stable_id;
  }
}

}  // namespace engine
