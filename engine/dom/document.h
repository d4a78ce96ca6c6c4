// Document: the root node of a document tree and the owner of everything that exists once per
// document: its class, its lifecycle state, its frame, its URL, origin and policies, its scope
// (the document is its own NodeScope), its style engine state, its focused, hover and root
// elements, its tree version, its live-list registry, its synchronous tree-change observers and
// element state map, and the side records made with it. It is the execution context of its
// window's script contexts.
//
//   engine::DocumentInit init = engine::DocumentInit::Create("https://a.example/", nullptr);
//   engine::Document* document = engine::Document::Create(init);   // state 1, no frame
//   document->AppendChild(document->CreateElement(engine::HtmlTagName("html")), &errors);
//   document->RunStyleAndLayoutUpdate();      // a frameless document: nothing to do
//
// Class flags (DocumentClassFlags): 0x1 HTML, 0x2 XHTML, 0x4 and 0x8 viewer kinds, 0x10 media,
// 0x20 SVG, 0x40 XML. A new document is in lifecycle state 1, no-quirks (compatibility mode 2),
// complete (ready state 2), finished parsing (parsing state 2), with the link colours (0,0,238),
// (85,26,139) and (255,0,0). Its lifecycle and the style and layout entry points are
// document_lifecycle.cc's; attaching to a frame (Initialize) and TearDown move it into and out of
// the active states 2 to 18. Named items are (element, content frame) entries by name; the frame's
// feature-use recorder will replace the counts kept here.
//
// Documents live in the node arena of their thread (main thread); a frame holds its document.
// The live-documents count is the only value here changed atomically.

#ifndef ENGINE_DOM_DOCUMENT_H_
#define ENGINE_DOM_DOCUMENT_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/binding_error_state.h"
#include "engine/dom/computed_style_forward.h"
#include "engine/dom/content_security_policy.h"
#include "engine/dom/document_lifecycle.h"
#include "engine/dom/element_state_map.h"
#include "engine/dom/execution_context.h"
#include "engine/dom/interned_string_count_set.h"
#include "engine/dom/node.h"
#include "engine/dom/node_scope.h"
#include "engine/dom/tree_change_notifier.h"
#include "engine/heap/pointer_hash_set.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class CharacterData;
class SiblingPositionCache;
class NodeIterator;

// The per-document store of compiled selector queries; the style layer defines what it holds.
class DocumentSelectorCache {
 public:
  virtual ~DocumentSelectorCache() = default;
};
class ContextFeatureCache;
class ContextFeatureSwitches;
class Comment;
class DocumentFragment;
class DocumentObserver;
class DocumentType;
class EditingRecord;
class Element;
struct FocusRequest;
class Event;
class LayoutNode;
class LiveListBase;
class AnimationFrameQueue;
class Attr;
class Touch;
class DomImplementationObject;
class LinkVisitTracker;
class LocalFrame;
class MarkupDocumentParser;
class ProcessingInstruction;
class LegacyConstructorBuilder;
class LegacyCustomElementDefinition;
class LegacyCustomElementMicrotaskQueue;
class LegacyCustomElementMicrotaskRunQueue;
class LegacyCustomElementRegistrationContext;
class QualifiedName;
class Range;
class SharedAttributeStoreCache;
class StyleEngineState;
class Text;

// Counted each time script of a framed document sets its domain.
inline constexpr uint16_t kDocumentSetDomainFeature = 739;
// Counted when script makes a processing instruction in an HTML document.
inline constexpr uint16_t kProcessingInstructionInHtmlFeature = 1825;

inline constexpr uint8_t kDocumentClassHtml = 0x1;
inline constexpr uint8_t kDocumentClassXhtml = 0x2;
inline constexpr uint8_t kDocumentClassMedia = 0x10;
inline constexpr uint8_t kDocumentClassSvg = 0x20;
inline constexpr uint8_t kDocumentClassXml = 0x40;

// Compatibility modes, ready states and parsing states.
inline constexpr int32_t kQuirksMode = 0;
inline constexpr int32_t kLimitedQuirksMode = 1;
inline constexpr int32_t kNoQuirksMode = 2;
inline constexpr int32_t kReadyStateLoading = 0;
inline constexpr int32_t kReadyStateInteractive = 1;
inline constexpr int32_t kReadyStateComplete = 2;
inline constexpr int32_t kParsingStateParsing = 0;
inline constexpr int32_t kParsingStateContentLoaded = 1;
inline constexpr int32_t kParsingStateFinished = 2;

// The legacy mutation-event listener bits of a document.
inline constexpr uint16_t kSubtreeModifiedListener = 0x1;
inline constexpr uint16_t kNodeInsertedListener = 0x2;
inline constexpr uint16_t kNodeRemovedListener = 0x4;
inline constexpr uint16_t kNodeRemovedFromDocumentListener = 0x8;
inline constexpr uint16_t kNodeInsertedIntoDocumentListener = 0x10;
inline constexpr uint16_t kCharacterDataModifiedListener = 0x20;
inline constexpr uint16_t kMutationEventListeners = 0x3F;
// The other listener-type bits: animation end, start and iteration, transition end, scroll.
inline constexpr uint16_t kAnimationEndListener = 0x40;
inline constexpr uint16_t kAnimationStartListener = 0x80;
inline constexpr uint16_t kAnimationIterationListener = 0x100;
inline constexpr uint16_t kTransitionEndListener = 0x200;
inline constexpr uint16_t kScrollListener = 0x400;
// The mutation-observer type bits of a document.
inline constexpr uint8_t kChildListObservers = 0x1;
inline constexpr uint8_t kAttributeObservers = 0x2;
inline constexpr uint8_t kCharacterDataObservers = 0x4;

// The creation record of a document.
struct DocumentInit {
  std::string url;
  // The origin: given, else a unique one.
  base::RefPtr<runtime_base::SecurityOrigin> origin;
  LocalFrame* frame = nullptr;
  // The document that gives a frameless document its browsing context.
  Document* context_document = nullptr;

  static DocumentInit Create(std::string url, LocalFrame* frame);
  // A frame with an owner adopts its URL even when it is empty; otherwise only a non-empty URL.
  bool ShouldAdoptUrl() const;
};

class Document : public ParentNode, public NodeScope, public ExecutionContext {
 public:
  static constexpr const char* kNodeClassName = "Document";
  static const WrapperTypeRecord kWrapperTypeRecord;
  // The scope's id map answers for the whole document.
  using NodeScope::GetElementById;

  // One element of a named item; `content_frame` is set for an inline frame element with a frame.
  struct NamedItem {
    WrappableObject* element = nullptr;
    LocalFrame* content_frame = nullptr;
  };

  // A plain document (class flags 0).
  static Document* Create(const DocumentInit& init);
  Document(const DocumentInit& init, uint8_t class_flags);
  // A plain document of `url` and `origin`, without a frame.
  Document(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin);
  ~Document() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;
  bool CanExecuteScripts(int32_t reason) const override;
  bool IsDocument() const override { return true; }
  // Whether the document's origin may read `url` (completed against the document's URL): the
  // same scheme, host and port, never for a unique origin.
  bool CanRequest(const RefString& url) const override;
  void CountFeature(uint16_t feature_id) override { CountFeatureUse(feature_id); }

  // The document's shutdown notifier and its observers (document_observer.h): told once at
  // teardown, before the execution context is destroyed.
  LifecycleNotifier<DocumentObserver>& shutdown_notifier() { return shutdown_notifier_; }
  void NotifyDocumentShutdown();
  // Run by the collector when the document is found dead: its shutdown and lifecycle observers
  // are left with no document, so none points into it once it is swept.
  void PreFinalize();

  // Node.
  RefString nodeName() const override;
  NodeType nodeType() const override { return kDocumentNode; }
  Node* Clone(bool deep) override;
  bool ChildTypeAllowed(NodeType type) const override;
  // Keeps the document element (the first element child).
  void ChildrenChanged(const ChildrenChangeRecord& change) override;

  // The class.
  uint8_t class_flags() const { return class_flags_; }
  bool IsHtmlDocument() const { return (class_flags_ & kDocumentClassHtml) != 0; }
  bool IsXmlDocument() const { return (class_flags_ & kDocumentClassXml) != 0; }

  // The DOM Standard's pre-insertion rules for a document parent: at most one element and one
  // document type, in their order, no text. `next` is the node an insertion goes before (null:
  // appending); `old_child` the node a replacement replaces. Failures report a hierarchy error.
  bool CanAcceptChild(Node* new_child, Node* next, Node* old_child,
                      BindingErrorState* errors) const;

  // Node factories (no name checks: for native callers; script's go through the bindings).
  Element* CreateElement(QualifiedName* name, int32_t creation_flags = 0);
  Text* CreateTextNode(const RefString& data);
  Comment* CreateComment(const RefString& data);
  DocumentFragment* CreateDocumentFragment();
  DocumentType* CreateDocumentType(const RefString& name, const RefString& public_id,
                                   const RefString& system_id);

  // The script-facing factories (document_factories.cc): each check reports one code into
  // `errors` (4 invalid character, 12 namespace, 2 hierarchy, 7 not supported) and returns null,
  // making nothing. createElement lower-cases the name in an HTML document, keeps it in an XHTML
  // one and gives the null namespace in any other.
  Element* CreateElement(const RefString& local_name, BindingErrorState* errors);
  Element* CreateElementNS(const RefString& namespace_uri, const RefString& qualified_name,
                           BindingErrorState* errors);
  // The forms with an options dictionary's is value (null: none): with customized built-ins on,
  // an HTML element made for it finds its customized definition, keeps the value and carries it
  // as its is attribute (an autonomous custom element does not).
  Element* CreateElement(const RefString& local_name, const RefString& is_value,
                         BindingErrorState* errors);
  Element* CreateElementNS(const RefString& namespace_uri, const RefString& qualified_name,
                           const RefString& is_value, BindingErrorState* errors);
  // The element factory every creation ends in: the HTML or vector-graphics classes for their
  // namespaces, a generic element for any other; the requested prefix is kept.
  Element* CreateElementForQualifiedName(QualifiedName* name, int32_t creation_flags);

  // The top layer (document_top_layer.cc): elements shown above everything else, in order. An
  // element is added once (before `before`, which must be in the layer, or last) and marked in
  // its extra data; adding and removing detach it for a reattachment in its new place.
  void AddToTopLayer(Element* element, Element* before = nullptr);
  void RemoveFromTopLayer(Element* element);
  Element* TopLayerLast() const { return top_layer_.empty() ? nullptr : top_layer_.back(); }
  const std::vector<Element*>& top_layer() const { return top_layer_; }
  ProcessingInstruction* CreateProcessingInstruction(const RefString& target, const RefString& data,
                                                     BindingErrorState* errors);
  // A text node flagged as made by editing.
  Text* CreateEditingTextNode(const RefString& data);
  // A copy of `node` owned by this document (its subtree too when `deep`).
  Node* ImportNode(Node* node, bool deep, BindingErrorState* errors);
  bool ImportChildren(Node* source, ParentNode* target, BindingErrorState* errors);
  // Moves `node` (removed from its parent first) into this document and returns it; null with
  // code 7 for a document, code 2 for a shadow root.
  Node* AdoptNode(Node* node, BindingErrorState* errors);
  // The inert document that holds template contents, made on first use (a template document is
  // its own); and, on a template document, the document that made it.
  Document* EnsureTemplateDocument();
  Document* template_host() const { return template_host_; }

  // Whether the factory made an element of a class of its own.
  bool made_by_factory() const { return made_by_factory_; }

  // Name checks of the XML productions: Name, and QName split into prefix and local name.
  static bool IsValidName(const RefString& name);
  // False with code 4 (a character) or 12 (colons) reported; the prefix is null without a colon.
  static bool ParseQualifiedName(const RefString& qualified_name, InternedString* prefix,
                                 InternedString* local_name, BindingErrorState* errors);
  // The DOM Standard's validate and extract: a counted name, or null with the error reported.
  static QualifiedName* ValidateQualifiedNameForNamespace(const RefString& namespace_uri,
                                                          const RefString& qualified_name,
                                                          BindingErrorState* errors);
  // The four namespace rules applied to an existing name.
  static bool IsQualifiedNameConsistent(const QualifiedName* name);

  // Elements the document keeps.
  Element* documentElement() const { return document_element_; }
  Element* focused_element() const { return focused_element_; }
  void set_focused_element(Element* element);
  Element* hover_element() const { return hover_element_; }
  void set_hover_element(Element* element);
  // The element being activated (the pointer's button is down on it), and the element that
  // takes the focus when the document is shown.
  Element* active_element() const { return active_element_; }
  void set_active_element(Element* element);
  Element* autofocus_element() const { return autofocus_element_; }
  void set_autofocus_element(Element* element);
  // Clears the focus (focus-change type 2) when the focused element lies inside `node`.
  void RemoveFocusedElementOfSubtree(Node* node, bool among_children_only);
  // The focus change (document_focus.cc): the old element is blurred (blur, then focusout and
  // DOMFocusOut) and the new one focused (focus, focusin, DOMFocusIn) while the page is focused;
  // false when a handler moved the focus meanwhile, or the editing rule blocked it. An element of
  // another document or one whose removal is being told is ignored (true).
  bool SetFocusedElement(Element* element, const FocusRequest& request);
  bool ClearFocusedElement();
  // Where sequential focus navigation starts without a focused element: a range over the contents
  // of the node last set (kept valid as the tree changes). Nothing without a frame; null drops it.
  void SetSequentialFocusNavigationStartingPoint(Node* node);
  // The focused element; else, from the range, the element to move from for `focus_type` (1
  // forward: the element before the range; others: the one at or after it), or null.
  Element* SequentialFocusNavigationStartingPoint(int32_t focus_type);
  void ClearFocusIfInsideRemovedSubtree(Node* node, bool among_children_only);
  // Whether the page showing the document is focused (the frame layer answers; without a frame:
  // no). Focus and blur events go out only while it is.
  bool PageIsFocused() const;
  // The shadow cascade order: 0 no roots yet, 1 legacy roots only, 2 open or closed roots seen.
  int32_t shadow_cascade_order() const { return shadow_cascade_order_; }
  void set_shadow_cascade_order(int32_t order) { shadow_cascade_order_ = order; }
  bool may_contain_legacy_roots() const { return may_contain_legacy_roots_; }
  void set_may_contain_legacy_roots() { may_contain_legacy_roots_ = true; }
  uint32_t hosts_using_features() const { return hosts_using_features_; }
  void add_hosts_using_features(uint32_t bits) { hosts_using_features_ |= bits; }

  // The lifecycle (document_lifecycle.cc).
  int32_t lifecycle_state() const { return lifecycle_state_; }
  // The frame view writes the layout and later states.
  void SetLifecycleState(int32_t state) { lifecycle_state_ = state; }
  bool IsActive() const { return IsActiveLifecycleState(lifecycle_state_); }
  void ScheduleFrameUpdate();
  void ScheduleLayoutTreeUpdateIfNeeded();
  bool NeedsStyleRecalc() const;
  bool NeedsLayoutTreeUpdate() const;
  bool NodeNeedsStyleUpdate(Node* node) const;
  void UpdateStyleForNodeIfNeeded(Node* node);
  void RunStyleUpdate();
  void RecalcStyle();
  void RunStyleAndLayoutUpdate();
  void RunStyleUpdateForPendingSheets();
  void UpdateStyleAndLayoutForNode(Node* node);
  void RunStyleAndLayoutUpdateForPendingSheets(int32_t mode);
  bool ShouldScheduleLayout() const;
  bool HaveScriptBlockingSheetsLoaded() const;
  // Attaches a constructed document to its frame (state 1 to 4).
  void Initialize();
  void DidLayout();
  // Detaches an active document (state 19, then 20).
  void TearDown();
  uint64_t frame_update_request_count() const { return frame_update_request_count_; }
  LayoutNode* layout_view() const { return layout_view_; }
  StyleEngineState* style_engine() const { return style_engine_; }
  EditingRecord* editing_record() const { return editing_record_; }
  void set_media_queries_changed() { media_queries_changed_ = true; }
  bool placeholder_styles() const { return placeholder_styles_; }
  void set_placeholder_styles(bool on) { placeholder_styles_ = on; }

  // Document state.
  int32_t compatibility_mode() const { return compatibility_mode_; }
  void SetCompatibilityMode(int32_t mode);
  bool InQuirksMode() const { return compatibility_mode_ == kQuirksMode; }
  int32_t ready_state() const { return ready_state_; }
  int32_t parsing_state() const { return parsing_state_; }

  // Parsing. The document's own parser (null when it has none), made by ImplicitOpen and
  // dropped when it is detached.
  MarkupDocumentParser* parser() const { return parser_; }
  // Makes the document's markup parser (synchronous) and starts loading: ready state loading,
  // parsing state parsing, no event.
  MarkupDocumentParser* ImplicitOpen();
  void DetachParser();
  // The ready state moves on, with its readystatechange event (none when it stays).
  void SetReadyState(int32_t state);
  // The parser reached the end: DOMContentLoaded, then the finished states.
  void FinishedParsing();
  // The one place the document dispatches the events of its own lifecycle.
  void DispatchDocumentEvent(Event* event);
  int32_t load_event_progress() const { return load_event_progress_; }
  // The load-event delay count: what still holds the load event back (style sheets loading,
  // scripts fetched). Lowering it below 0 is a fatal trap; reaching 0 tells the HTML layer.
  void IncrementLoadEventDelayCount() { ++load_event_delay_count_; }
  void DecrementLoadEventDelayCount();
  int32_t load_event_delay_count() const { return load_event_delay_count_; }
  uint32_t text_color() const { return text_color_; }
  uint32_t link_color() const { return link_color_; }
  uint32_t visited_link_color() const { return visited_link_color_; }
  uint32_t active_link_color() const { return active_link_color_; }
  double creation_time() const { return creation_time_; }
  Document* context_document() const { return context_document_; }

  // Tree bookkeeping.
  uint64_t tree_version() const { return tree_version_; }
  // The process-wide tree version moves on; this document keeps the new value.
  void IncrementTreeVersion();
  uint32_t connected_node_count() const { return connected_node_count_; }
  uint16_t listener_types() const { return listener_types_; }
  void AddListenerType(uint16_t type) { listener_types_ |= type; }
  bool HasListenerType(uint16_t type) const { return (listener_types_ & type) != 0; }
  // A listener of `type` was added in the document: sets the type's listener bit (never cleared)
  // and counts the legacy mutation event types (document_events.cc).
  void AddListenerTypeIfNeeded(const InternedString& type);
  // ORs mutation-event listener bits in, unless the context features disable mutation events.
  void AddMutationEventListenerTypeIfEnabled(uint16_t bits);
  // Work for the next animation frame (document_frame_events.cc): the queue, made on first use
  // (suspended once when the document has no frame); a task or an event for it; a scroll event
  // for `node`, queued once per frame (it bubbles only when `node` is the document); the
  // window's resize event. DispatchQueuedEventsOfOneKind dispatches the waiting change events
  // of media query lists at once.
  AnimationFrameQueue* EnsureAnimationFrameQueue();
  AnimationFrameQueue* animation_frame_queue() const { return animation_frame_queue_; }
  void EnqueueAnimationFrameTask(std::function<void()> task);
  void EnqueueAnimationFrameEvent(Event* event);
  void EnqueueScrollEventForNode(Node* node);
  void EnqueueResizeEvent();
  void DispatchQueuedEventsOfOneKind();
  // The script factories of events, touches and attribute nodes: an event of the class named
  // by `interface_name` (code 7 when none); a touch whose non-finite numbers become 0; an
  // attribute named `name` (lower-cased in an HTML document) or by namespace and qualified name
  // with the DOM Standard's checks (code 4 or 12 when refused, unless `skip_namespace_checks`).
  Event* CreateEventForScript(const RefString& interface_name, BindingErrorState* errors);
  Touch* CreateTouch(EventTarget* window, EventTarget* target, int32_t identifier, double page_x,
                     double page_y, double screen_x, double screen_y, double radius_x,
                     double radius_y, float rotation_angle, float force);
  Attr* CreateAttribute(const RefString& name, BindingErrorState* errors);
  Attr* CreateAttributeNS(const RefString& namespace_uri, const RefString& qualified_name,
                          BindingErrorState* errors, bool skip_namespace_checks = false);
  uint8_t mutation_observer_types() const { return mutation_observer_types_; }
  void AddMutationObserverTypes(uint8_t types) { mutation_observer_types_ |= types; }
  TreeChangeNotifier& tree_change_notifier() { return tree_change_notifier_; }
  ElementStateMap& element_state_map() { return element_state_map_; }
  // The sibling position cache of the selector batch under way (null outside one); installed and
  // cleared by SiblingPositionCache::Scope.
  SiblingPositionCache* sibling_position_cache() const { return sibling_position_cache_; }
  void set_sibling_position_cache(SiblingPositionCache* cache) { sibling_position_cache_ = cache; }
  // The compiled selector texts of the document's queries: made by the style layer on first use,
  // owned and destroyed by the document.
  DocumentSelectorCache* compiled_selector_cache() const { return compiled_selector_cache_.get(); }
  void set_compiled_selector_cache(std::unique_ptr<DocumentSelectorCache> cache) {
    compiled_selector_cache_ = std::move(cache);
  }
  // Visited-link state of the document's links, made on first use.
  LinkVisitTracker& link_visit_tracker();
  // The subtree of `node` moved from this document to another one.
  void DidMoveTreeToNewDocument(Node* node);
  // Character data changed: the document's live ranges are told (live_range_hooks.h).
  void DidInsertText(CharacterData* node, uint32_t offset, uint32_t length);
  void DidRemoveText(CharacterData* node, uint32_t offset, uint32_t length);
  void AdjustRangesForSplitText(Text* old_node);
  void AdjustRangesForMergedText(Text* merged_into, Node* removed, uint32_t offset);
  // The fix-ups before `node` is removed, and before all children of `container` are.
  void NodeWillBeRemoved(Node* node);
  void NodeChildrenWillBeRemoved(ParentNode* container);
  // Node iterators hear of removals before they happen (held weakly).
  void AttachNodeIterator(NodeIterator* iterator);
  void DetachNodeIterator(NodeIterator* iterator);
  // `root` moves to `new_document`: the iterators rooted at it are attached there instead.
  void MoveNodeIteratorsRootedAt(const Node* root, Document* new_document);
  uint32_t attached_node_iterator_count() const { return node_iterators_.size(); }
  SharedAttributeStoreCache* EnsureSharedAttributeStoreCache();
  // The context feature switches the document uses (the default ones until its page provides
  // its own) and its cache of their answers.
  ContextFeatureSwitches* context_feature_switches() const { return feature_switches_; }
  void set_context_feature_switches(ContextFeatureSwitches* switches);
  ContextFeatureCache* EnsureContextFeatureCache();
  SharedAttributeStoreCache* shared_attribute_store_cache() const { return store_cache_; }

  // Live ranges (held weakly), kept valid across every mutation of the tree.
  void RegisterLiveRange(Range* range);
  void UnregisterLiveRange(Range* range);
  const GcPointerHashSet<Range>& live_ranges() const { return live_ranges_; }

  // Live lists (held weakly).
  void RegisterLiveNodeList(LiveListBase* list);
  void UnregisterLiveNodeList(LiveListBase* list);
  // Tells every list of the all-lists set that attribute `name` (null: any) changed.
  void InvalidateNodeListCaches(const QualifiedName* name);
  // Whether a list of the invalidation type is registered (any type for `type` < 0).
  bool HasLiveListsOfType(int32_t type) const;
  // Whether live lists exist whose invalidation type follows a change of `name` (null: whether
  // any live list exists).
  bool ShouldInvalidateNodeListCaches(const QualifiedName* name) const;

  // The record script execution reads (landed with the frame layer's script controller).
  const std::string& url() const { return url_; }
  const runtime_base::SecurityOrigin& origin() const { return *origin_; }
  const base::RefPtr<runtime_base::SecurityOrigin>& origin_ref() const { return origin_; }
  // The markup text the document was made from (empty for a loaded one).
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  // True once script set the origin's domain.
  bool domain_was_set() const { return origin_->domain_was_set(); }
  // The domain script reads: the one it set, else the origin's host (empty for a unique origin).
  const std::string& domain() const { return origin_->domain(); }
  // Script sets the domain: `domain` is canonicalised as a host and must be the origin's host or
  // a suffix of it after a dot (an address host only itself, a single label never). A refusal
  // records a security error in `errors` and changes nothing; a document without a frame
  // changes nothing either. Afterwards the document origin observer hears of the change.
  void SetDomain(const std::string& domain, BindingErrorState* errors);
  ContentSecurityPolicy& policy() { return policy_; }
  void set_scripts_enabled(bool enabled) { scripts_enabled_ = enabled; }
  // The zero-based line of the script-capable parser, or -1 without one.
  int32_t parser_line() const { return parser_line_; }
  void set_parser_line(int32_t line) { parser_line_ = line; }
  // The frame the document is shown in, or null.
  LocalFrame* frame() const { return frame_; }
  void set_frame(LocalFrame* frame) { frame_ = frame; }
  // The master document of the markup import tree this document was loaded into, or null; a
  // document without a window of its own reaches its master's window through it (its custom
  // element registry).
  Document* imports_master() const { return imports_master_; }
  // document.implementation: the document's factory of new documents, made on first use.
  DomImplementationObject* implementation();
  void set_imports_master(Document* master);

  // Legacy custom elements: the registration context (null when the document does not use the
  // mechanism; documents made from this one share it), the run queue of deferred steps (kept by
  // a master document) and the queue of the import loader that loads this document, if any.
  const std::shared_ptr<LegacyCustomElementRegistrationContext>& legacy_registration_context()
      const {
    return legacy_registration_context_;
  }
  void set_legacy_registration_context(
      std::shared_ptr<LegacyCustomElementRegistrationContext> context);
  const std::shared_ptr<LegacyCustomElementMicrotaskRunQueue>& legacy_microtask_run_queue() const {
    return legacy_microtask_run_queue_;
  }
  void set_legacy_microtask_run_queue(std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> queue);
  LegacyCustomElementMicrotaskQueue* legacy_import_microtask_queue() const {
    return legacy_import_microtask_queue_;
  }
  void set_legacy_import_microtask_queue(LegacyCustomElementMicrotaskQueue* queue) {
    legacy_import_microtask_queue_ = queue;
  }
  // Registers a legacy custom element type and upgrades its waiting candidates in the order they
  // were recorded: the definition, or null after reporting (code 7 without a context).
  LegacyCustomElementDefinition* RegisterLegacyElement(LegacyConstructorBuilder* builder,
                                                       const RefString& type, uint32_t flags,
                                                       BindingErrorState* errors);

  // The feature-use counter: how often each feature was used by script of this document.
  void CountFeatureUse(uint16_t feature_id) { ++feature_uses_[feature_id]; }
  int32_t FeatureUseCount(uint16_t feature_id) const {
    auto found = feature_uses_.find(feature_id);
    return found != feature_uses_.end() ? found->second : 0;
  }

  // The named-item tables: named items, and extra named items (names found only by id).
  void AddNamedItem(const std::string& name, WrappableObject* element, LocalFrame* content_frame);
  void AddExtraNamedItem(const std::string& name, WrappableObject* element);
  // Removes one entry of `element` under `name` from both tables.
  void RemoveNamedItem(const std::string& name, WrappableObject* element);
  // Removes one entry of `element` from the extra named items only.
  void RemoveExtraNamedItem(const std::string& name, WrappableObject* element);
  bool HasNamedItem(const std::string& name) const { return named_items_.count(name) != 0; }
  bool HasExtraNamedItem(const std::string& name) const {
    return extra_named_items_.count(name) != 0;
  }
  // The elements of a name, named items first; empty when it has none.
  std::vector<NamedItem> NamedItemsOf(const std::string& name) const;

  // The process-wide count of live documents.
  static int64_t LiveDocumentCount();

 private:
  friend class Node;
  friend class ParentNode;

  void Construct(const DocumentInit& init);
  // The document element follows the first element child.
  void UpdateDocumentElement();
  template <typename Function>
  void ForEachLiveRange(Function&& function);
  template <typename Function>
  void ForEachNodeIterator(Function&& function);
  void ClearFocusIfNotFocusable();

  uint8_t class_flags_;
  int32_t lifecycle_state_ = kLifecycleUnderConstruction;
  bool placeholder_styles_ = false;
  bool media_queries_changed_ = false;
  int32_t pending_sheet_layout_state_ = 0;
  LocalFrame* frame_ = nullptr;
  AnimationFrameQueue* animation_frame_queue_ = nullptr;
  Document* context_document_ = nullptr;
  Document* imports_master_ = nullptr;
  DomImplementationObject* implementation_ = nullptr;
  int32_t compatibility_mode_ = kNoQuirksMode;
  bool compatibility_mode_locked_ = false;
  Element* focused_element_ = nullptr;
  Range* sequential_focus_starting_point_ = nullptr;
  Element* hover_element_ = nullptr;
  Element* active_element_ = nullptr;
  Element* autofocus_element_ = nullptr;
  Element* document_element_ = nullptr;
  uint64_t tree_version_ = 0;
  uint64_t frame_update_request_count_ = 0;
  uint16_t listener_types_ = 0;
  uint8_t mutation_observer_types_ = 0;
  uint32_t text_color_ = 0xFF000000;
  uint32_t link_color_ = 0;
  uint32_t visited_link_color_ = 0;
  uint32_t active_link_color_ = 0;
  int32_t ready_state_ = kReadyStateComplete;
  int32_t parsing_state_ = kParsingStateFinished;
  int32_t load_event_progress_ = 0;
  int32_t load_event_delay_count_ = 0;
  bool made_by_factory_ = false;
  Document* template_document_ = nullptr;
  Document* template_host_ = nullptr;
  int32_t shadow_cascade_order_ = 0;
  bool may_contain_legacy_roots_ = false;
  uint32_t hosts_using_features_ = 0;
  MarkupDocumentParser* parser_ = nullptr;
  std::vector<Element*> top_layer_;
  double creation_time_ = 0;
  uint32_t connected_node_count_ = 0;
  LayoutNode* layout_view_ = nullptr;
  StyleEngineState* style_engine_ = nullptr;
  EditingRecord* editing_record_ = nullptr;
  SharedAttributeStoreCache* store_cache_ = nullptr;
  ContextFeatureSwitches* feature_switches_ = nullptr;
  ContextFeatureCache* feature_cache_ = nullptr;
  TreeChangeNotifier tree_change_notifier_;
  LifecycleNotifier<DocumentObserver> shutdown_notifier_;
  GcPointerHashSet<Range> live_ranges_;
  GcPointerHashSet<NodeIterator> node_iterators_;
  ElementStateMap element_state_map_;
  SiblingPositionCache* sibling_position_cache_ = nullptr;
  std::unique_ptr<DocumentSelectorCache> compiled_selector_cache_;
  std::unique_ptr<LinkVisitTracker> link_visit_tracker_;
  std::shared_ptr<LegacyCustomElementRegistrationContext> legacy_registration_context_;
  std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> legacy_microtask_run_queue_;
  LegacyCustomElementMicrotaskQueue* legacy_import_microtask_queue_ = nullptr;
  // The all-lists set, then one set per invalidation type; all weak.
  GcPointerHashSet<LiveListBase> live_lists_[9];

  std::string url_;
  base::RefPtr<runtime_base::SecurityOrigin> origin_;
  std::string text_;
  ContentSecurityPolicy policy_;
  bool scripts_enabled_ = true;
  int32_t parser_line_ = -1;
  std::map<std::string, std::vector<NamedItem>> named_items_;
  std::map<std::string, std::vector<NamedItem>> extra_named_items_;
  std::map<uint16_t, int32_t> feature_uses_;
};

// The name characters of the XML Name production (by code point).
bool IsValidNameStartChar(uint32_t c);
bool IsValidNameChar(uint32_t c);

// The scope part of a document (null for null).
inline NodeScope* ScopeOf(Document* document) { return document; }

// HtmlDocument: the document class of HTML content (class flag 0x1 always set). It counts the
// names under which connected elements are the document's named items (their name attributes)
// and the ids that are (the extra named items), and tells the main world's window proxy of the
// frame when a name comes or goes. Attribute selectors compare a value case-insensitively only
// for the HTML Standard's listed attribute names without prefix or namespace.
class HtmlDocument final : public Document {
 public:
  static constexpr const char* kNodeClassName = "HTMLDocument";
  static HtmlDocument* Create(const DocumentInit& init);
  HtmlDocument(const DocumentInit& init, uint8_t class_flags = 0)
      : Document(init, class_flags | kDocumentClassHtml) {}
  Node* Clone(bool deep) override;

  // The counted names (html_document.cc).
  const InternedStringCountSet& named_item_counts() const { return named_item_counts_; }
  const InternedStringCountSet& id_named_item_counts() const { return id_named_item_counts_; }
  void AddNamedItemName(InternedStringCountSet& counts, const std::string& name);
  void RemoveNamedItemName(InternedStringCountSet& counts, const std::string& name);
  InternedStringCountSet& mutable_named_item_counts() { return named_item_counts_; }
  InternedStringCountSet& mutable_id_named_item_counts() { return id_named_item_counts_; }
  // False only for a name without prefix and namespace whose local name is one of the HTML
  // Standard's case-insensitive attributes.
  static bool IsCaseSensitiveAttribute(const QualifiedName& name);

 private:
  InternedStringCountSet named_item_counts_;
  InternedStringCountSet id_named_item_counts_;
};

// Told when an HTML document of a frame gains or loses a named item's name, so that the frame's
// main-world window proxy adds or drops the document wrapper's accessor. Installed by the frame
// layer; null: nobody listens.
using NamedItemObserver = void (*)(HtmlDocument* document, const std::string& name, bool added);
void SetNamedItemObserver(NamedItemObserver observer);

// XmlDocument: the document class of XML content; its creators give the class flags (0x40 plain
// XML, 0x42 XHTML, 0x60 SVG).
class XmlDocument final : public Document {
 public:
  static constexpr const char* kNodeClassName = "XMLDocument";
  static XmlDocument* Create(const DocumentInit& init, uint8_t class_flags = kDocumentClassXml);
  XmlDocument(const DocumentInit& init, uint8_t class_flags) : Document(init, class_flags) {}
  Node* Clone(bool deep) override;
};

// Told when script changed a framed document's origin (its domain), so that the document's
// script contexts take the origin's new security token. The frame layer installs it at start-up;
// null: nobody listens.
using DocumentOriginObserver = void (*)(Document* document);
void SetDocumentOriginObserver(DocumentOriginObserver observer);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENT_H_
