// The node-tree agent's searches and lookups: the text search over the inspected documents, the
// selector queries, class names, paths, stable ids, screen points and layout boundaries. Each
// node found goes to the client through PushNodePathToTool, so the client can place it.

#include <atomic>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/rules/compiled_selector_cache.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/path_query/path_evaluation.h"
#include "engine/dom/path_query/path_syntax.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/cross_origin_access.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_object.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/script_debugger.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/hit_test_result.h"
#include "engine/layout/layout_hit_testing.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// The path step tokens that are not child numbers: the shadow root a page made (not a built-in
// one), and the youngest shadow root of any kind.
constexpr char kShadowStep[] = "shadow";
constexpr char kYoungestShadowStep[] = "youngest-shadow";

// What a point test asks for: read only (no hover), a move, content of child frames allowed.
constexpr uint32_t kPointRequestFlags = 0x10A;

// Search texts are typed freely, while HTML node names are upper case: every comparison of the
// search ignores ASCII letter case.
char16_t FoldUnit(char16_t unit) {
  return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

std::u16string Folded(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(FoldUnit(text[i]));
  return units;
}

bool Contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

bool StartsWith(const std::u16string& text, const std::u16string& part) {
  return text.size() >= part.size() && text.compare(0, part.size(), part) == 0;
}

bool EndsWith(const std::u16string& text, const std::u16string& part) {
  return text.size() >= part.size() &&
         text.compare(text.size() - part.size(), part.size(), part) == 0;
}

// The next node after `node` in flat-tree pre-order, staying inside `root`.
Node* FlatTreeNextWithin(const Node* node, const Node* root) {
  if (Node* child = FlatTreeFirstChild(node)) return child;
  for (const Node* current = node; current != nullptr && current != root;
       current = FlatTreeParent(current)) {
    if (Node* next = FlatTreeSibling(current, kFlatTreeNext)) return next;
  }
  return nullptr;
}

void AddClassNames(const Element* element, std::vector<RefString>* names,
                   std::unordered_set<std::u16string>* seen) {
  for (const AttributeEntry& entry : element->StoredAttributeEntries()) {
    if (!entry.name->prefix().string().IsEmpty() ||
        entry.name->local_name() != InternedString("class")) {
      continue;
    }
    const RefString& value = entry.value;
    std::u16string token;
    auto flush = [&]() {
      if (!token.empty() && seen->insert(token).second) {
        names->push_back(MakeRefString16(token.data(), static_cast<uint32_t>(token.size())));
      }
      token.clear();
    };
    for (uint32_t i = 0; i < value.Length(); ++i) {
      char16_t unit = value[i];
      if (unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\f') {
        flush();
      } else {
        token.push_back(unit);
      }
    }
    flush();
  }
}

// The matches of a search in the order first found, each once.
class OrderedNodeSet {
 public:
  void Add(Node* node) {
    if (node != nullptr && seen_.insert(node).second) nodes_.push_back(node);
  }
  const std::vector<Node*>& nodes() const { return nodes_; }

 private:
  std::vector<Node*> nodes_;
  std::unordered_set<const Node*> seen_;
};

// The query as a path expression over `document`, its nodes in document order (an attribute
// stands for its element). A query that is no path expression, or whose value is no node-set,
// adds nothing.
void AddPathExpressionMatches(Document* document, const RefString& query, OrderedNodeSet* out) {
  std::u16string text;
  text.reserve(query.Length());
  for (uint32_t i = 0; i < query.Length(); ++i) text.push_back(query[i]);
  NonThrowingErrorState errors;
  std::unique_ptr<PathExpressionNode> tree = ParsePathExpression(text, nullptr, &errors);
  if (tree == nullptr || errors.HadError()) return;
  PathValue value;
  if (!EvaluatePathTree(*tree, document, &value, &errors) || errors.HadError()) return;
  if (value.type != PathValue::Type::kNodeSet) return;
  value.EnsureDocumentOrder();
  for (Node* node : value.nodes) {
    if (node->nodeType() == Node::kAttributeNode) {
      out->Add(static_cast<Attr*>(node)->owner_element());
    } else {
      out->Add(node);
    }
  }
}

// What the script debugger keeps as the inspected node: its stable id, so that a node that is
// gone answers null instead of being kept alive.
class InspectedNodeHandle final : public InspectableObject {
 public:
  explicit InspectedNodeHandle(int32_t stable_id) : stable_id_(stable_id) {}
  v8::Local<v8::Value> ValueIn(v8::Local<v8::Context> context) override {
    Node* node = stable_id_ > 0 ? NodeIdRegistry::Get().NodeForId(static_cast<uint32_t>(stable_id_))
                                : nullptr;
    if (node == nullptr) return v8::Null(context->GetIsolate());
    return NodeTreeAgent::NodeToScriptValue(context, node);
  }

 private:
  int32_t stable_id_;
};

std::atomic<uint32_t> g_search_counter{0};

bool IsRelayoutBoundary(const LayoutNode* layout) {
  // A box laid out on its own whose size and overflow keep its layout from its ancestors: it
  // clips what it holds and its width and height are fixed lengths.
  if (layout->IsLayoutView() || !layout->IsBox() || !layout->IsLayoutRootCandidate()) return false;
  const auto* box = static_cast<const BoxLayoutNode*>(layout);
  return box->style() != nullptr && box->ClipsOverflow() && box->StyleLogicalWidth().IsFixed() &&
         box->StyleLogicalHeight().IsFixed();
}

}  // namespace

ResponseStatus NodeTreeAgent::ListSubtreeClassNames(
    int32_t node_id, std::unique_ptr<std::vector<RefString>>* out_class_names) {
  Node* root = nullptr;
  if (!NodeForId(node_id, &root).IsSuccess() ||
      (!root->IsElementNode() && !root->IsDocumentNode() && !root->IsDocumentFragment())) {
    return ResponseStatus::ServerError(kNoClassRootMessage);
  }
  auto names = std::make_unique<std::vector<RefString>>();
  std::unordered_set<std::u16string> seen;
  for (Node* node = root; node != nullptr; node = FlatTreeNextWithin(node, root)) {
    if (node->IsElementNode()) AddClassNames(static_cast<Element*>(node), names.get(), &seen);
  }
  *out_class_names = std::move(names);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::FindBySelector(int32_t node_id, const RefString& selector,
                                             bool first_only, std::vector<Element*>* out) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  if (!node->IsContainerNode()) return ResponseStatus::ServerError(kNotAContainerMessage);
  Document* document = node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
  if (document == nullptr) return ResponseStatus::ServerError(kNotAContainerMessage);
  NonThrowingErrorState errors;
  CompiledSelectorQuery* query = CompiledSelectorCache::FindOrParse(
      CompiledSelectorCache::EnsureFor(*document), InternedString(selector), *document, &errors);
  if (query == nullptr || errors.HadError()) {
    return ResponseStatus::ServerError(kInvalidSelectorMessage);
  }
  if (first_only) {
    if (Element* found = query->QueryFirst(*node)) out->push_back(found);
    return status;
  }
  BufferVector<Element*> found;
  query->QueryAll(*node, &found);
  for (Element* element : found) out->push_back(element);
  return status;
}

ResponseStatus NodeTreeAgent::FindFirstBySelector(int32_t node_id, const RefString& selector,
                                                  int32_t* out_node_id) {
  *out_node_id = 0;
  std::vector<Element*> found;
  ResponseStatus status = FindBySelector(node_id, selector, true, &found);
  if (!status.IsSuccess()) return status;
  if (!found.empty()) *out_node_id = PushNodePathToTool(found[0]);
  return status;
}

ResponseStatus NodeTreeAgent::FindAllBySelector(int32_t node_id, const RefString& selector,
                                                std::unique_ptr<std::vector<int32_t>>* out_ids) {
  std::vector<Element*> found;
  ResponseStatus status = FindBySelector(node_id, selector, false, &found);
  if (!status.IsSuccess()) return status;
  // Roots of their own: pushing paths may run no script, but the list is read once.
  std::vector<GcRootHandle<Element>> held(found.begin(), found.end());
  auto ids = std::make_unique<std::vector<int32_t>>();
  for (const GcRootHandle<Element>& element : held)
    ids->push_back(PushNodePathToTool(element.Get()));
  *out_ids = std::move(ids);
  return status;
}

Node* NodeTreeAgent::SearchWalkNext(Node* node, Node* walk_root, bool include_built_in) {
  if (node->IsElementNode()) {
    ElementShadow* shadow = static_cast<Element*>(node)->Shadow();
    ShadowRoot* oldest = shadow != nullptr ? shadow->OldestShadowRoot() : nullptr;
    if (oldest != nullptr && (include_built_in || oldest->kind() != kShadowRootBuiltIn)) {
      return oldest;
    }
  }
  if (node->IsContainerNode() && node->firstChild() != nullptr) return node->firstChild();
  Node* current = node;
  while (current != nullptr && current != walk_root) {
    if (current->IsShadowRoot()) {
      ShadowRoot* root = static_cast<ShadowRoot*>(current);
      if (root->kind() == kShadowRootLegacy && root->younger_shadow_root() != nullptr) {
        return root->younger_shadow_root();
      }
      Element* host = root->host();
      if (host == nullptr) return nullptr;
      // The host's own children follow its shadow trees.
      if (host->firstChild() != nullptr) return host->firstChild();
      current = host;
      continue;
    }
    if (current->nextSibling() != nullptr) return current->nextSibling();
    current = current->ParentOrShadowHostNode();
  }
  return nullptr;
}

ResponseStatus NodeTreeAgent::StartSearch(const RefString& query,
                                          std::optional<bool> include_user_agent_shadow_dom,
                                          RefString* out_search_id, int32_t* out_result_count) {
  const bool include_built_in = include_user_agent_shadow_dom.value_or(false);
  const std::u16string q = Folded(query);
  const bool starts_tag = !q.empty() && q.front() == u'<';
  const bool ends_tag = !q.empty() && q.back() == u'>';
  const bool starts_quote = !q.empty() && q.front() == u'"';
  const bool ends_quote = q.size() > (starts_quote ? 1u : 0u) && q.back() == u'"';
  const bool exact_value = starts_quote && ends_quote;
  std::u16string tag = q;
  if (starts_tag) tag.erase(0, 1);
  if (ends_tag && !tag.empty()) tag.pop_back();
  std::u16string value_text = q;
  if (starts_quote) value_text.erase(0, 1);
  if (ends_quote && !value_text.empty()) value_text.pop_back();

  OrderedNodeSet matches;
  const std::vector<Document*> documents = InspectedDocuments();
  for (Document* document : documents) {
    Element* document_element = document->documentElement();
    if (document_element == nullptr) continue;
    for (Node* node = document_element; node != nullptr;
         node = SearchWalkNext(node, document_element, include_built_in)) {
      switch (node->nodeType()) {
        case Node::kElementNode: {
          const std::u16string name = Folded(node->nodeName());
          bool name_match = starts_tag && ends_tag ? name == tag
                            : starts_tag           ? StartsWith(name, tag)
                            : ends_tag             ? EndsWith(name, tag)
                                                   : Contains(name, tag);
          if (name_match) {
            matches.Add(node);
            break;
          }
          for (const AttributeEntry& entry : static_cast<Element*>(node)->AttributeEntries()) {
            const std::u16string value = Folded(entry.value);
            if (Contains(Folded(entry.name->local_name().string()), q) ||
                (exact_value ? value == value_text : Contains(value, value_text))) {
              matches.Add(node);
              break;
            }
          }
          break;
        }
        case Node::kTextNode:
        case Node::kCdataSectionNode:
        case Node::kCommentNode:
          if (Contains(Folded(node->nodeValue()), q)) matches.Add(node);
          break;
        default:
          break;
      }
    }
  }
  for (Document* document : documents) AddPathExpressionMatches(document, query, &matches);
  for (Document* document : documents) {
    NonThrowingErrorState errors;
    CompiledSelectorQuery* compiled = CompiledSelectorCache::FindOrParse(
        CompiledSelectorCache::EnsureFor(*document), InternedString(query), *document, &errors);
    if (compiled == nullptr || errors.HadError()) continue;
    BufferVector<Element*> found;
    compiled->QueryAll(*document, &found);
    for (Element* element : found) matches.Add(element);
  }

  const uint32_t number = g_search_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  RefString search_id = MakeProtocolIdentifier(number);
  std::vector<GcRootHandle<Node>>& stored = search_results_[RefStringToUtf8(search_id)];
  stored.assign(matches.nodes().begin(), matches.nodes().end());
  *out_search_id = search_id;
  *out_result_count = static_cast<int32_t>(stored.size());
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::GetSearchMatches(const RefString& search_id, int32_t from_index,
                                               int32_t to_index,
                                               std::unique_ptr<std::vector<int32_t>>* out_ids) {
  auto found = search_results_.find(RefStringToUtf8(search_id));
  if (found == search_results_.end()) return ResponseStatus::ServerError(kUnknownSearchMessage);
  // A copy: pushing paths may drop the search (a new tree discards every binding).
  const std::vector<GcRootHandle<Node>> nodes = found->second;
  if (from_index < 0 || from_index >= to_index || static_cast<size_t>(to_index) > nodes.size()) {
    return ResponseStatus::ServerError(kInvalidRangeMessage);
  }
  auto ids = std::make_unique<std::vector<int32_t>>();
  for (int32_t i = from_index; i < to_index; ++i) {
    ids->push_back(PushNodePathToTool(nodes[static_cast<size_t>(i)].Get()));
  }
  *out_ids = std::move(ids);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::DropSearch(const RefString& search_id) {
  search_results_.erase(RefStringToUtf8(search_id));
  return ResponseStatus::Success();
}

v8::Local<v8::Value> NodeTreeAgent::NodeToScriptValue(v8::Local<v8::Context> context, Node* node) {
  v8::Isolate* isolate = context->GetIsolate();
  // Only a context whose window may reach the node's document's window gets the node.
  auto* accessing = static_cast<WindowObject*>(WindowObjectOfContext(context));
  Document* document = node->document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  WindowObject* target = frame != nullptr ? frame->window() : nullptr;
  if (accessing == nullptr || target == nullptr || !AllowAccessToWindow(accessing, target)) {
    return v8::Null(isolate);
  }
  return WrapNative(node, context->Global(), isolate);
}

RefString NodeTreeAgent::WrapNodeForSession(Node* node, const RefString& group) {
  if (script_debugger_ == nullptr) return RefString();
  Document* document = node->document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  if (frame == nullptr) return RefString();
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handles(isolate);
  WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
  if (proxy == nullptr || !proxy->InitializeIfNeeded()) return RefString();
  ScriptContextState* state = proxy->script_context();
  if (state == nullptr || !state->IsUsable()) return RefString();
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope in_context(context);
  return script_debugger_->WrapObject(context, NodeToScriptValue(context, node), group);
}

ResponseStatus NodeTreeAgent::NodeForScriptObjectId(const RefString& object_id, Node** out) {
  if (script_debugger_ == nullptr) return ResponseStatus::ServerError(kNoScriptObjectsMessage);
  v8::Isolate* isolate = frames_->root()->isolate();
  v8::HandleScope handles(isolate);
  RefString error;
  v8::Local<v8::Value> value;
  v8::Local<v8::Context> context;
  if (!script_debugger_->UnwrapObject(object_id, &error, &value, &context)) {
    return ResponseStatus::ServerError(error);
  }
  if (value.IsEmpty() ||
      !EngineInstanceData::From(isolate)->HasInstance(&Node::kWrapperTypeRecord, value)) {
    return ResponseStatus::ServerError(kObjectNotANodeMessage);
  }
  Node* node = static_cast<Node*>(NativeOfWrapper(value.As<v8::Object>()));
  if (node == nullptr) return ResponseStatus::ServerError(kNodeNotAvailableMessage);
  *out = node;
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::NodeForScriptObject(const RefString& object_id,
                                                  int32_t* out_node_id) {
  Node* node = nullptr;
  ResponseStatus status = NodeForScriptObjectId(object_id, &node);
  if (!status.IsSuccess()) return status;
  *out_node_id = PushNodePathToTool(node);
  return status;
}

ResponseStatus NodeTreeAgent::MarkInspectedNode(int32_t node_id) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  if (script_debugger_ == nullptr) return ResponseStatus::ServerError(kNoScriptObjectsMessage);
  script_debugger_->SetInspectedObject(std::make_unique<InspectedNodeHandle>(
      static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node))));
  return status;
}

ResponseStatus NodeTreeAgent::ScriptObjectForNode(int32_t node_id,
                                                  std::optional<RefString> object_group,
                                                  RefString* out_object) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return ResponseStatus::ServerError(kResolveNoNodeMessage);
  RefString record = WrapNodeForSession(node, object_group.value_or(RefString()));
  if (record.IsEmpty()) return ResponseStatus::ServerError(kWrapFailedMessage);
  *out_object = record;
  return status;
}

Node* NodeTreeAgent::ResolveNodePath(const RefString& path) const {
  Node* current = inspected_document_.Get();
  if (current == nullptr) return nullptr;
  // The parts between commas, taken in pairs (step, node name); a last unpaired part is ignored.
  std::vector<RefString> parts;
  std::u16string part;
  for (uint32_t i = 0; i <= path.Length(); ++i) {
    if (i == path.Length() || path[i] == u',') {
      parts.push_back(MakeRefString16(part.data(), static_cast<uint32_t>(part.size())));
      part.clear();
    } else {
      part.push_back(path[i]);
    }
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    const RefString& step = parts[i];
    bool is_number = step.Length() > 0 && step.Length() <= 9;
    int32_t n = 0;
    for (uint32_t k = 0; is_number && k < step.Length(); ++k) {
      if (step[k] < u'0' || step[k] > u'9') {
        is_number = false;
      } else {
        n = n * 10 + (step[k] - u'0');
      }
    }
    if (is_number) {
      if (n >= VisibleChildCount(current)) return nullptr;
      Node* child = FirstVisibleChild(current);
      for (int32_t k = 0; k < n; ++k) child = NextVisibleSibling(child);
      current = child;
    } else {
      if (!current->IsElementNode()) return nullptr;
      Element* element = static_cast<Element*>(current);
      const std::string token = RefStringToUtf8(step);
      if (token == kShadowStep) {
        current = element->ShadowRootExceptBuiltIn();
      } else if (token == kYoungestShadowStep) {
        ElementShadow* shadow = element->Shadow();
        current = shadow != nullptr ? shadow->YoungestShadowRoot() : nullptr;
      } else {
        return nullptr;
      }
      if (current == nullptr) return nullptr;
    }
    if (!(current->nodeName() == parts[i + 1])) return nullptr;
  }
  return current;
}

ResponseStatus NodeTreeAgent::NodeForPath(const RefString& path, int32_t* out_node_id) {
  Node* node = ResolveNodePath(path);
  if (node == nullptr) return ResponseStatus::ServerError(kPathNotFoundMessage);
  *out_node_id = PushNodePathToTool(node);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::NodesForStableIds(std::unique_ptr<std::vector<int32_t>> stable_ids,
                                                std::unique_ptr<std::vector<int32_t>>* out_ids) {
  auto ids = std::make_unique<std::vector<int32_t>>();
  const std::vector<InProcessFrame*> frames = frames_->Frames();
  if (stable_ids != nullptr) {
    for (int32_t stable_id : *stable_ids) {
      Node* node = stable_id > 0 ? NodeIdRegistry::Get().NodeForId(static_cast<uint32_t>(stable_id))
                                 : nullptr;
      Document* document = node == nullptr ? nullptr : node->document();
      InProcessFrame* frame = document == nullptr ? nullptr : document->frame();
      // Only nodes of the inspected page's frames: another page's nodes are not this client's.
      bool inspected = false;
      for (InProcessFrame* candidate : frames) inspected = inspected || candidate == frame;
      ids->push_back(inspected ? PushNodePathToTool(node) : 0);
    }
  }
  *out_ids = std::move(ids);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::NodeAtPoint(int32_t x, int32_t y,
                                          std::optional<bool> include_user_agent_shadow_dom,
                                          int32_t* out_node_id) {
  if (!inspected_document_ || document_map_.IdOf(inspected_document_.Get()) == 0) {
    std::unique_ptr<NodeTreeNodeRecord> dropped;
    ResponseStatus status = GetRootNode(std::nullopt, std::nullopt, &dropped);
    if (!status.IsSuccess()) return status;
  }
  InProcessFrame* frame = inspected_document_->frame();
  Node* node = NodeUnderPoint(frame, x, y, include_user_agent_shadow_dom.value_or(false));
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeAtPointMessage);
  *out_node_id = PushNodePathToTool(node);
  return ResponseStatus::Success();
}

Node* NodeTreeAgent::NodeUnderPoint(InProcessFrame* frame, int32_t x, int32_t y,
                                    bool include_built_in_shadow_trees) {
  Document* shown = frame != nullptr ? frame->document() : nullptr;
  if (shown == nullptr) return nullptr;
  InProcessFrame* root = frame->LocalRoot();
  if (root != nullptr && root->view() != nullptr) {
    root->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  }
  if (shown->layout_view() == nullptr) return nullptr;
  HitTestResult result(HitTestPoint::FromLayoutPoint(runtime_base::SubpixelPair::FromInt(x, y)),
                       kPointRequestFlags);
  HitTestLayoutView(*static_cast<LayoutView*>(shown->layout_view()), result);
  Node* node = result.inner_node();
  if (!include_built_in_shadow_trees) {
    // Out of built-in shadow trees, to the elements that host them.
    while (node != nullptr && node->IsInShadowTree()) {
      ShadowRoot* shadow_root = node->ContainingShadowRoot();
      if (shadow_root == nullptr || shadow_root->kind() != kShadowRootBuiltIn) break;
      node = shadow_root->host();
    }
  }
  while (node != nullptr && node->IsTextNode()) node = node->ParentOrShadowHostNode();
  return node;
}

ResponseStatus NodeTreeAgent::FindLayoutBoundary(int32_t node_id, int32_t* out_node_id) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  // Layout brought up to date first, so the boxes climbed are the ones shown.
  Document* document = node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
  if (document != nullptr) document->UpdateStyleAndLayoutForNode(node);
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr) return ResponseStatus::ServerError(kNoLayoutObjectMessage);
  Node* answer = nullptr;
  bool found = false;
  for (LayoutNode* current = layout; current != nullptr; current = current->Parent()) {
    if (IsDocumentElementBox(*current) || IsRelayoutBoundary(current)) {
      answer = current->GeneratingNode();
      found = true;
      break;
    }
  }
  if (!found) answer = node->IsDocumentNode() ? nullptr : node->document();
  *out_node_id = answer == nullptr ? 0 : PushNodePathToTool(answer);
  return status;
}

}  // namespace engine
