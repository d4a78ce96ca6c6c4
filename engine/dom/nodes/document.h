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

#ifndef ENGINE_DOM_NODES_DOCUMENT_H_
#define ENGINE_DOM_NODES_DOCUMENT_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/document_encoding_data.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/icon_url.h"
#include "engine/dom/names/interned_string_count_set.h"
#include "engine/dom/names/viewport_description.h"
#include "engine/dom/nodes/content_security_policy.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/dom/nodes/document_timing_marks.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/origin_feature_bits.h"
#include "engine/dom/nodes/security_state.h"
#include "engine/dom/nodes/tree_change_notifier.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/pointer_hash_set.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class CharacterData;
class DocumentFontTextCache;
class SiblingPositionCache;
class NodeIterator;

// The per-document store of compiled selector queries; the style layer defines what it holds.
class DocumentSelectorCache {
 public:
  virtual ~DocumentSelectorCache() = default;
};
// The per-document record of form-control states (what back and forward navigation restores);
// the HTML layer defines what it holds.
class DocumentFormState {
 public:
  virtual ~DocumentFormState() = default;
};
class ContextFeatureCache;
class ContextFeatureSwitches;
class Comment;
class CustomElementRegistry;
class DocumentFragment;
class DocumentObserver;
class DocumentParser;
class DocumentLocale;
class DocumentStyleSheetRecord;
class DocumentType;
class EditingRecord;
class Element;
class ElementCollection;
struct FocusRequest;
class Event;
class LayoutNode;
class LiveListBase;
class AnimationFrameQueue;
class Attr;
class Touch;
class DomImplementationObject;
class LinkVisitTracker;
class ResizeObserverRegistry;
class DocumentIntersectionTracker;
// The observer registries and the legacy custom-element records are their folders' classes; those
// folders define their traces.
KILN_DECLARE_DECLARED_MEMBER_TRACE(ResizeObserverRegistry);
KILN_DECLARE_DECLARED_MEMBER_TRACE(DocumentIntersectionTracker);
class FrameView;
class InProcessFrame;
class MarkupDocumentParser;
class NodeObserverCache;
class ParserTimingRecord;
class ProcessingInstruction;
class LegacyConstructorBuilder;
class LegacyCustomElementDefinition;
class LegacyElementTaskQueue;
class LegacyCustomElementMicrotaskRunQueue;
class LegacyCustomElementRegistrationContext;
KILN_DECLARE_DECLARED_OWNED_MEMBER_TRACE(LegacyCustomElementMicrotaskRunQueue);
KILN_DECLARE_DECLARED_OWNED_MEMBER_TRACE(LegacyCustomElementRegistrationContext);
class QualifiedName;
class Range;
class SharedAttributeStoreCache;
class StyleEngineState;
class Text;

// Sandbox flags of a document's security context.
inline constexpr uint32_t kSandboxOrigin = 0x4;
inline constexpr uint32_t kSandboxScripts = 0x10;
inline constexpr uint32_t kSandboxPropagatesToPopups = 0x40;
inline constexpr uint32_t kSandboxAutomaticFeatures = 0x80;
inline constexpr uint32_t kSandboxDocumentDomain = 0x200;
inline constexpr uint32_t kSandboxPopups = 0x800;
inline constexpr uint32_t kSandboxModals = 0x1000;
// Address spaces.
inline constexpr int32_t kAddressSpaceLocal = 0;
inline constexpr int32_t kAddressSpacePrivate = 1;
inline constexpr int32_t kAddressSpacePublic = 2;
// Kinds of refresh instruction: a meta element's; any other value is the response header's.
inline constexpr int32_t kRefreshFromMetaElement = 1;
inline constexpr int32_t kRefreshFromHeader = 2;
// Counted when a resolved URL had tabs or newlines removed: in an HTTP-family document, also
// with a '<' in the text, and in any other document.
inline constexpr uint16_t kUrlWithNewlinesFeature = 1768;
inline constexpr uint16_t kUrlWithNewlinesAndLessThanFeature = 1770;
inline constexpr uint16_t kUrlWithNewlinesNonHttpFeature = 1771;
// Counted by the secure-context test: secure, not secure, and the same for sandboxed documents.
inline constexpr uint16_t kSecureContextFeature = 1441;
inline constexpr uint16_t kInsecureContextFeature = 1442;
inline constexpr uint16_t kSecureContextSandboxedFeature = 1443;
inline constexpr uint16_t kInsecureContextSandboxedFeature = 1444;

// Counted each time script of a framed document sets its domain.
inline constexpr uint16_t kDocumentSetDomainFeature = 739;
// Counted when script makes a processing instruction in an HTML document.
inline constexpr uint16_t kProcessingInstructionInHtmlFeature = 1825;
// Counted when the body's overflow does not reach the viewport (the root's does).
inline constexpr uint16_t kBodyOverflowNotPropagatedFeature = 1128;
// Counted on each document.write (a discouraged use).
inline constexpr uint16_t kDocumentWriteFeature = 2001;
// Counted when script makes a touch with a contact radius, rotation angle or force.
inline constexpr uint16_t kTouchContactDetailsFeature = 1612;

// Page visibility states.
inline constexpr int32_t kPageVisibilityVisible = 0;
inline constexpr int32_t kPageVisibilityHidden = 1;
// Counted by the base element's processing (document_base_url.cc): a base element seen in a
// document under a content policy, each processing, an origin that may not request the base
// URL, a scheme refused as a base, and base targets holding a line break or a less-than sign;
// and switching design mode on.
inline constexpr uint16_t kBaseElementUnderPolicyFeature = 70;
inline constexpr uint16_t kBaseElementProcessedFeature = 1758;
inline constexpr uint16_t kBaseUrlNotRequestableFeature = 1759;
inline constexpr uint16_t kBaseUrlSchemeRefusedFeature = 1760;
inline constexpr uint16_t kBaseTargetWithLineBreakFeature = 1761;
inline constexpr uint16_t kBaseTargetWithLessThanFeature = 1762;
inline constexpr uint16_t kDesignModeOnFeature = 1129;

// Document metadata (document_metadata.cc): the page-settings bit that lets legacy viewport
// sources count, the reasons a frame's load is deferred (ordered: a later one includes the
// earlier) and the histogram each newly reached reason is sampled into.
inline constexpr uint32_t kLegacyViewportSourcesSetting = 0x8;
inline constexpr int32_t kMaxDeferredLoadReason = 7;
inline constexpr char kDeferredLoadReasonHistogram[] = "Kiln.Frames.DeferredLoadReason";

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
// Where the document's parsing is: parsing, dispatching DOMContentLoaded, finished.
enum ParsingState : int32_t {
  kParsingStateParsing = 0,
  kParsingStateContentLoaded = 1,
  kParsingStateFinished = 2,
};
// How far the document's load and unload events went, in the order they run.
enum LoadEventProgress : int32_t {
  kLoadEventNotRun = 0,
  kLoadEventInProgress = 1,
  kLoadEventCompleted = 2,
  kBeforeUnloadInProgress = 3,
  kBeforeUnloadCompleted = 4,
  kPageHideInProgress = 5,
  kUnloadVisibilityChangeInProgress = 6,
  kUnloadInProgress = 7,
  kUnloadCompleted = 8,
};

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
// The request flags of a hit test that the hover and active chains follow.
inline constexpr uint32_t kHoverRequestReadOnly = 0x2;
inline constexpr uint32_t kHoverRequestActive = 0x4;
inline constexpr uint32_t kHoverRequestMove = 0x8;
inline constexpr uint32_t kHoverRequestTouch = 0x80;
inline constexpr uint8_t kAttributeObservers = 0x2;
inline constexpr uint8_t kCharacterDataObservers = 0x4;

// The creation record of a document.
struct DocumentInit {
  std::string url;
  // The origin: given, else a unique one.
  base::RefPtr<runtime_base::SecurityOrigin> origin;
  InProcessFrame* frame = nullptr;
  // The document that gives a frameless document its browsing context.
  Document* context_document = nullptr;

  // The security context's inputs (document_security.cc): the document whose origin and cookie
  // URL an inheriting document (a frame showing its parent's content) shares; the document whose
  // base URL a srcdoc document takes; the effective sandbox flags of the frame's loader; whether
  // the loader treats the URL as srcdoc content; the insecure request policy; the host hashes
  // whose insecure navigations are upgraded; whether the document came from a reserved address
  // range.
  Document* owner_document = nullptr;
  Document* parent_document = nullptr;
  uint32_t sandbox_flags = 0;
  bool treat_as_srcdoc = false;
  uint8_t insecure_request_policy = 0;
  std::vector<uint32_t> insecure_navigations_to_upgrade;
  bool hosted_in_reserved_ip_range = false;

  static DocumentInit Create(std::string url, InProcessFrame* frame);
  // A frame with an owner adopts its URL even when it is empty; otherwise only a non-empty URL.
  bool ShouldAdoptUrl() const;
};

class Document;

// A document's security state: sandboxing that replaces its origin is announced to the document.
class DocumentSecurityState final : public SecurityState {
 public:
  // Starts with a cleared policy and no origin (the document sets one up as it is made).
  explicit DocumentSecurityState(Document* document);

 private:
  void DidReplaceOriginBySandbox() override;

  Document* const document_;
};

class Document : public ParentNode, public NodeScope, public ExecutionContext {
 public:
  static constexpr const char* kNodeClassName = "Document";
  static WrapperTypeRecord kWrapperTypeRecord;
  // The scope's id map answers for the whole document.
  using NodeScope::GetElementById;

  // One element of a named item; `content_frame` is set for an inline frame element with a frame.
  struct NamedItem {
    WrappableObject* element = nullptr;
    InProcessFrame* content_frame = nullptr;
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
  void ContextResumed() override;
  // Whether the document's origin may read `url` (completed against the document's URL): the
  // same scheme, host and port, never for a unique origin.
  bool CanRequest(const RefString& url) const override;
  void CountFeature(uint16_t feature_id) override { CountFeatureUse(feature_id); }
  // Counted on the page of the document's frame (nothing without one).
  void CountDeprecation(uint16_t feature_id) override;

  // The document's shutdown notifier and its observers (document_observer.h): told once at
  // teardown, before the execution context is destroyed.
  WeakObserverNotifier<DocumentObserver>& shutdown_notifier() { return shutdown_notifier_; }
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

  // Script's editing commands (document_commands.cc), run through the editing layer's command
  // table. Both raise InvalidStateError and answer false in a document that is neither HTML nor
  // XHTML. ExecCommand runs the command `name` with `value` on the frame's selection, holding
  // event dispatches back until it returns; a call made while another is running (from one of
  // its event handlers) only warns on the console and answers false. `show_interface` is not
  // used. QueryCommandEnabled answers whether script could run the command now.
  [[nodiscard]] bool ExecCommand(const RefString& name, bool show_interface, const RefString& value,
                                 BindingErrorState& errors);
  [[nodiscard]] bool QueryCommandEnabled(const RefString& name, BindingErrorState& errors);
  bool exec_command_running() const { return exec_command_running_; }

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
  Document* EnsureTemplateContentDocument() { return EnsureTemplateDocument(); }
  Document* template_host() const { return template_host_; }

  // Whether the factory made an element of a class of its own.
  bool made_by_factory() const { return made_by_factory_; }

  // Name checks of the XML productions (document_name_checks.cc): Name, and QName split into
  // prefix and local name.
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
  // The element the document's URL fragment names (:target matches it), or null. Changing it
  // restyles the old and the new target with their siblings and descendants.
  Element* target_element() const { return target_element_; }
  void SetTargetElement(Element* element);
  // The element being activated (the pointer's button is down on it), and the element that
  // takes the focus when the document is shown.
  Element* active_element() const { return active_element_; }
  void set_active_element(Element* element);
  Element* autofocus_element() const { return autofocus_element_; }
  void set_autofocus_element(Element* element);
  // The element that asked for the focus on load: null clears it. The first element asked for
  // is kept (later ones change nothing, even after a clear) and takes the focus on a later task,
  // unless it left the document or something else has the focus by then.
  void SetAutofocusElement(Element* element);
  // The hover and active chains (document_hover.cc), kept in step with the element under the
  // pointer by the frame's mouse hit tests. The request flags are those of the hit test: 0x2
  // read-only, 0x4 a button is down, 0x8 a move, 0x80 touch. The active chain (the element
  // pressed and its flat-tree ancestors, marked in the state map) is set when a button goes down
  // and frozen until it goes up; while it is, a move hovers only elements of that chain. An
  // element of another document (a child frame's) is handed to that document first; this one
  // then goes on with that document's owner element.
  void UpdateHoverActiveState(uint32_t request_flags, Element* inner_element);
  // The element that takes the hover for `element`: the element itself or its nearest
  // flat-tree ancestor that has a box, or that stands for its boxless display-contents content.
  static Element* HoverTargetFor(Element* element);
  // The frame owner element of this document's frame in its local parent, or null
  // (element_full_screen.cc).
  Element* LocalOwnerElement() const;

  // The caret position under a point of the frame's content (document_caret.cc): a collapsed
  // range at the position of the node hit, lifted out of shadow trees to a node of the document's
  // own tree; null without a layout view or when nothing is hit.
  Range* CaretRangeFromPoint(double x, double y);

  // Client geometry (document_geometry.cc): box geometry in the layout's document coordinates
  // turned into client coordinates for scripts. The view's scroll offset, floored to whole
  // pixels, is taken off each point; then, where `layout_node`'s style is zoomed, each point is
  // divided by its effective zoom. Without a frame or view only the zoom applies.
  void AdjustQuadsForScrollAndZoom(std::vector<FloatQuad>* quads, LayoutNode* layout_node) const;
  void AdjustRectForScrollAndZoom(FloatRect* rect, LayoutNode* layout_node) const;
  // CSS pixels to device pixels: the page's device scale factor times the frame's page zoom;
  // 1 without a frame, 0 for a frame cut from its page.
  float DevicePixelRatio() const;
  // Clears the focus (focus-change type 2) when the focused element lies inside `node`.
  void RemoveFocusedElementOfSubtree(Node* node, bool among_children_only);
  // The focus change (document_focus.cc): the old element is blurred (blur, then focusout and
  // DOMFocusOut) and the new one focused (focus, focusin, DOMFocusIn) while the page is focused;
  // false when a handler moved the focus meanwhile, or the editing rule blocked it. An element of
  // another document or one whose removal is being told is ignored (true).
  bool SetFocusedElement(Element* element, const FocusRequest& request);
  // Where events without a target of their own go (key events): the focused element, else the
  // body of an HTML document, else the document element (possibly none).
  Node* KeyboardEventTarget() const;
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
  // The features of the per-site usage reports this document used (origin_feature_bits.h).
  OriginFeatureBits& origin_feature_bits() { return origin_feature_bits_; }
  const OriginFeatureBits& origin_feature_bits() const { return origin_feature_bits_; }

  // The lifecycle (document_lifecycle.cc).
  int32_t lifecycle_state() const { return lifecycle_state_; }
  // The frame view writes the layout and later states. A change while the lifecycle transition
  // lock is raised traps.
  void SetLifecycleState(int32_t state) { TransitionLifecycleTo(state); }
  // The lifecycle transition lock: a count that editing raises while it walks text or makes
  // display positions from layout, so that nothing it calls can start a style or layout update
  // under it. While it is above 0 the lifecycle state must not change (a change traps). Raised
  // and lowered in pairs, best through a LifecycleTransitionLock.
  void RaiseLifecycleTransitionLock() { ++lifecycle_transition_lock_; }
  void LowerLifecycleTransitionLock();
  int32_t lifecycle_transition_lock() const { return lifecycle_transition_lock_; }
  bool IsLifecycleTransitionLocked() const { return lifecycle_transition_lock_ > 0; }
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
  // The document's animation timeline, made on first request by the factory the animation layer
  // installs (null without one). Opaque here: the animation layer knows its type.
  WrappableObject* EnsureAnimationTimeline();
  WrappableObject* animation_timeline() const { return animation_timeline_; }
  using AnimationTimelineFactory = WrappableObject* (*)(Document& document);
  static void SetAnimationTimelineFactory(AnimationTimelineFactory factory);
  // Brings the timeline's outdated animations up to date before styles are read or resolved, so
  // that what they sample is marked before the recalculation, not during it. The animation
  // engine installs the updater (element_animation.cc keeps it).
  using AnimationTimingUpdater = void (*)(Document& document);
  static void SetAnimationTimingUpdater(AnimationTimingUpdater updater);
  void UpdateAnimationTiming();
  // The document's cache of font texts, made on first request by the factory the layer that owns
  // it installs (null without one), and kept for the document's life.
  DocumentFontTextCache* FontTextCache();
  DocumentFontTextCache* font_text_cache() const { return font_text_cache_; }
  using FontTextCacheFactory = DocumentFontTextCache* (*)(Document& document);
  static void SetFontTextCacheFactory(FontTextCacheFactory factory);
  void set_media_queries_changed() { media_queries_changed_ = true; }
  // Media values (document_media_queries.cc): the viewport or a device value changed. The
  // style of the scopes whose sheets depend on media queries is recalculated; the document's
  // media query lists evaluate again at once, or with the next style update when one is due.
  void MediaQueryAffectingValueChanged();
  bool media_queries_changed() const { return media_queries_changed_; }
  bool placeholder_styles() const { return placeholder_styles_; }
  void set_placeholder_styles(bool on) { placeholder_styles_ = on; }
  // Pending sheets (document_pending_sheets.cc). When the last pending or script-blocking sheet
  // goes, placeholder styles are dropped and a layout that waited for sheets (state 1) may
  // paint (state 2). The scripts that waited for the sheets then run in a task of their own (a
  // later post replaces an earlier one), and a scroll to the URL fragment that waited happens.
  void StyleResolverMayHaveChanged();
  bool HaveImportsLoaded() const;
  void DidLoadAllImports();
  void DidRemoveAllPendingSheets();
  void DidLoadAllScriptBlockingResources();
  int32_t pending_sheet_layout_state() const { return pending_sheet_layout_state_; }
  bool scripts_waiting_task_pending() const { return scripts_waiting_task_pending_; }
  void set_scroll_to_fragment(bool on) { scroll_to_fragment_ = on; }
  // The rendering-start gate: the sheets that hold rendering back have arrived (or are ignored)
  // and the imports have loaded; with the in-body-sheets switch on, only the sheets that block
  // rendering count, else every sheet that blocks scripts. An active document whose resources
  // have loaded lets its view begin lifecycle updates; the end of parsing and the arrival of the
  // last blocking sheet ask.
  bool HaveRenderBlockingResourcesLoaded() const;
  void BeginLifecycleUpdatesIfRenderingReady();
  // The record the document's own style text (its elements' style attributes) is parsed under,
  // made on first use with the base URL; a change of the base URL makes a new one.
  const DocumentStyleSheetRecord& EnsureDocumentStyleSheetRecord();
  const DocumentStyleSheetRecord* document_style_sheet_record() const {
    return style_sheet_record_.get();
  }

  // Document state.
  int32_t compatibility_mode() const { return compatibility_mode_; }
  // Sets the mode unless it is locked; a change empties the compiled selector cache.
  void SetCompatibilityMode(int32_t mode);
  // Keeps the mode as it is from now on (documents whose mode their class decides).
  void LockCompatibilityMode() { compatibility_mode_locked_ = true; }
  bool compatibility_mode_locked() const { return compatibility_mode_locked_; }
  bool InQuirksMode() const { return compatibility_mode_ == kQuirksMode; }
  int32_t ready_state() const { return ready_state_; }
  int32_t parsing_state() const { return parsing_state_; }

  // Parsing. The document's own parser (null when it has none), made by ImplicitOpen and
  // dropped when it is detached; held as a DocumentParser, answered as the markup parser
  // (markup_document_parser.cc): null when the document has none or its parser is the XML one.
  MarkupDocumentParser* parser() const;
  // The parser the document holds, of whichever class.
  DocumentParser* document_parser() const { return parser_; }
  // Makes the document's markup parser (synchronous) and starts loading: ready state loading,
  // parsing state parsing, no event (a loaded document is new: nobody heard its earlier state)
  // (document_write.cc).
  MarkupDocumentParser* ImplicitOpen();
  void DetachParser();
  // The ready state moves on, with its readystatechange event (none when it stays).
  void SetReadyState(int32_t state);
  // The parser reached the end: DOMContentLoaded, then the finished states.
  void FinishedParsing();
  // The one place the document dispatches the events of its own lifecycle.
  void DispatchDocumentEvent(Event* event);
  int32_t load_event_progress() const { return load_event_progress_; }

  // Opening, writing and closing the document, and leaving it (document_write.cc). Parser
  // synchronisation policies: 0 the page's choice, 1 synchronous.
  // The parser of the document's class: the markup parser for HTML, the XML parser (with the
  // frame's view) for any other document.
  DocumentParser* CreateParser();
  // Reopens the document for new content: the old parser is dropped, every child removed, the
  // mode reset to no-quirks unless locked, and the ready state back to loading (with its event
  // when it changes).
  DocumentParser* ImplicitOpen(int32_t policy);
  // The parser is dropped; the document is finished and complete.
  void DetachParserAndComplete();
  // document.open (`entry` is the document of the calling script, null for native callers): code
  // 9 for imports, non-HTML documents and while markup insertion is refused; a security error
  // for an entry document of another origin.
  void Open(Document* entry, BindingErrorState* errors);
  void OpenSteps();
  // Replaces the content with `text`, parsed at once.
  void SetContent(const RefString& text);
  // document.close: the same checks as Open, then Close.
  void CloseForBinding(BindingErrorState* errors);
  // Finishes a parser that script made (and that is not running a script); nothing otherwise.
  void Close();
  // The end of a load: the parser is dropped and the load event runs (progress 1, then 2).
  void ImplicitClose();
  // document.write: the text goes in at the parser's insertion point, opening the document first
  // when there is none. Writes nested deeper than 21 are ignored until the nesting unwinds.
  void Write(const RefString& text, Document* entry, BindingErrorState* errors);
  void WriteText(const RefString& text, Document* entry, BindingErrorState* errors);
  void WriteLine(const RefString& text, Document* entry, BindingErrorState* errors);
  void WriteStrings(const std::vector<RefString>& texts, Document* entry,
                    BindingErrorState* errors);
  void WriteLineStrings(const std::vector<RefString>& texts, Document* entry,
                        BindingErrorState* errors);
  // Asks whether the navigation away may proceed: the before-unload event at the window, then,
  // when a handler asked for it, `confirm` (the page's question to the user, given the is-reload
  // flag; null: no question can be asked, so the navigation proceeds). `did_ask` is set once
  // the user was asked in this navigation; a second request is refused.
  bool DispatchBeforeUnloadEvent(const std::function<bool(bool is_reload)>& confirm, bool is_reload,
                                 bool* did_ask);
  // Page-hide, visibility change and unload at the window; the progress ends at 8. With
  // `dispatch_at_window`, the window's events go through it (a window that reports the document
  // as their target) in place of a plain dispatch at the window.
  void DispatchUnloadEvents(const std::function<void(Event*)>& dispatch_at_window = nullptr);
  // 1 before-unload, 2 page-hide, 3 visibility change, 4 unload under way; 0 otherwise.
  int32_t PageDismissalType() const;
  // Runs the parser's scripts that waited for style sheets once nothing blocks them.
  void ExecuteScriptsWaitingForResources();
  int32_t write_nesting_depth() const { return write_nesting_depth_; }
  bool write_recursion_exceeded() const { return write_recursion_exceeded_; }
  int32_t parser_sync_policy() const { return parser_sync_policy_; }
  // Set for documents of a page whose settings ask for synchronous parsing whenever the page's
  // choice (policy 0) is asked for: an implicit open then parses synchronously.
  bool PageSupplementFlag() const { return page_supplement_flag_; }
  void SetPageSupplementFlag(bool set) { page_supplement_flag_ = set; }
  bool well_formed() const { return well_formed_; }
  // While positive, writes without an insertion point are ignored (with a warning) instead of
  // reopening the document; while the other is positive, open, write and close report code 9.
  void IncrementIgnoreDestructiveWriteCount() { ++ignore_destructive_write_count_; }
  void DecrementIgnoreDestructiveWriteCount() { --ignore_destructive_write_count_; }
  void IncrementThrowOnDynamicMarkupInsertionCount() { ++throw_on_dynamic_markup_insertion_count_; }
  void DecrementThrowOnDynamicMarkupInsertionCount() { --throw_on_dynamic_markup_insertion_count_; }
  // Warnings of ignored writes (the console takes them once the document has one).
  uint32_t ignored_write_warnings() const { return ignored_write_warnings_; }
  // The load-event delay count: what still holds the load event back (style sheets loading,
  // scripts fetched). Lowering it below 0 is a fatal trap; reaching 0 tells the HTML layer.
  void IncrementLoadEventDelayCount() { ++load_event_delay_count_; }
  void DecrementLoadEventDelayCount();
  int32_t load_event_delay_count() const { return load_event_delay_count_; }
  // The default text colour: the body-like element's colour once it is styled.
  uint32_t text_color() const { return text_color_; }
  void SetTextColor(uint32_t color) { text_color_ = color; }
  uint32_t link_color() const { return link_color_; }
  uint32_t visited_link_color() const { return visited_link_color_; }
  uint32_t active_link_color() const { return active_link_color_; }
  // The body's link, vlink and alink attributes set these (opaque ARGB).
  void SetLinkColor(uint32_t color) { link_color_ = color; }
  void SetVisitedLinkColor(uint32_t color) { visited_link_color_ = color; }
  void SetActiveLinkColor(uint32_t color) { active_link_color_ = color; }
  double creation_time() const { return creation_time_; }
  Document* context_document() const { return context_document_; }

  // The derived elements and texts scripts read (document_properties.cc).
  // The body: the first body or frameset child of the HTML root element; null otherwise.
  Element* Body() const;
  // The first body child of the HTML root element, and its first head child.
  Element* FirstBodyElement() const;
  Element* HeadElement() const;
  // document.body = element: code 2 for null, without a root element, and for an element that
  // is neither body nor frameset; the current body is replaced, or the new one appended.
  void SetBody(Element* body, BindingErrorState* errors);
  // The element that scrolls the viewport: the root element, or in quirks mode the body unless
  // the body can scroll itself (then none).
  Element* ScrollingElement();
  Element* ScrollingElementForBinding();
  // The title: whitespace runs collapsed to one space and trimmed at both ends.
  static RefString CanonicalizeTitle(const RefString& raw);
  // The title text (the title element's, kept current).
  const RefString& title();
  // document.title = text: the title element's text, making one in the head (or as the vector
  // graphics root's first child) when there is none.
  void SetTitle(const RefString& text);
  // A new raw title: stored with its canonical form; the frame hears of a changed title.
  void UpdateTitle(const RefString& raw);
  // A title element joined the document, or left it.
  void SetTitleElement(Element* element);
  // The same, as a title element's tree and child-list hooks call it.
  void UpdateTitleElement(Element* element) { SetTitleElement(element); }
  void RemoveTitleElement(Element* element);
  Element* title_element() const { return title_element_; }
  // The MIME type the document's class implies, and the content type scripts read.
  RefString SuggestedMimeType() const;
  RefString ContentType() const;
  void set_explicit_mime_type(const RefString& type) { explicit_mime_type_ = type; }
  // Only the version the document started with is accepted (code 7 otherwise).
  void SetXmlVersion(const RefString& version, BindingErrorState* errors);
  const RefString& xml_version() const;
  // The XML declaration the document's source began with, written back by the XML form of the
  // markup serializer: its encoding text (empty for none) and standalone state (0 unset, 1 yes,
  // 2 no).
  void RecordXmlDeclaration(const RefString& encoding, int32_t standalone) {
    has_xml_declaration_ = true;
    xml_encoding_ = encoding;
    xml_standalone_ = standalone;
  }
  bool has_xml_declaration() const { return has_xml_declaration_; }
  const RefString& xml_encoding() const { return xml_encoding_; }
  int32_t xml_standalone() const { return xml_standalone_; }
  void SetContentLanguage(const RefString& language);
  const RefString& content_language() const { return content_language_; }
  // The doctype node; a public identifier of the mobile markup family marks a mobile document.
  void SetDoctype(DocumentType* doctype);
  DocumentType* doctype() const { return doctype_; }
  bool is_mobile_document() const { return is_mobile_document_; }
  // "loading", "interactive" or "complete".
  RefString ReadyStateText() const;
  bool IsReadyStateComplete() const { return ready_state_ == kReadyStateComplete; }
  // 0 visible, 1 hidden: hidden without a frame and once the unload's visibility step began.
  int32_t PageVisibilityState() const;
  // The visibility changed: its event at the document.
  void DidChangeVisibilityState();
  // Lower-cased in an HTML document.
  RefString AdjustNameCase(const RefString& name) const;

  // The viewport's share of the root's and body's styles (document_root_style.cc).
  // During a style recalculation (`change` 5: forced), the viewport (the layout view's style)
  // takes its writing mode and direction from the body (else the root), its background from the
  // root, or from the body of an HTML root without a background of its own, and its overflow
  // from the viewport-defining element, visible becoming auto. Unchanged values leave the view's
  // style as it is.
  void PropagateStyleToViewport(int32_t change);
  // The body when it exists and the HTML root's horizontal overflow is visible; else the root.
  Element* ViewportDefiningElement(const ComputedStyle* root_style) const;
  // A visible background colour (alpha not 0) or a background layer with an image.
  static bool HasBackground(const ComputedStyle& style);
  // How often the propagation replaced the view's style.
  uint32_t viewport_style_updates() const { return viewport_style_updates_; }

  // Style queries of elements outside the recalculation (document_style_queries.cc).
  // The style of `element` resolved afresh against the sheets the document has now, as though
  // none were pending: inheriting from its parent's computed style (none for an active slot or
  // insertion point, the originating element's for a pseudo-element). A new reference the caller
  // releases; null when the resolver gives none.
  ComputedStyle* StyleForElementIgnoringPendingSheets(Element& element);
  // The root element's style changed from `old_root` (null: it had none) to `new_root`: when
  // styles of the document use root font units and the root was reattached or its font changed,
  // the resolver's styles that depend on the root font are dropped and true is returned (every
  // element below the root must then be restyled).
  bool RootFontChangeNeedsRestyle(const ComputedStyle* old_root, const ComputedStyle* new_root,
                                  bool reattach);

  // Printed pages (document_page_styles.cc). The style of page `page_index` (0 the first): a new
  // reference the caller releases, or null without a style layer.
  ComputedStyle* StyleForPage(int32_t page_index);
  // Whether the page's box is drawn (its visibility is not hidden).
  bool IsPageBoxVisible(int32_t page_index);
  // The page setup's size in pixels and margins, changed where the page's style asks: its
  // orientation turns the size, an explicit size replaces it, and a margin the style gives
  // (resolved against the new width) replaces the one passed in.
  void PageSizeAndMargins(int32_t page_index, double* width, double* height, int32_t* margin_top,
                          int32_t* margin_right, int32_t* margin_bottom, int32_t* margin_left);

  // Styles computed during one style recalculation, by element (document_page_styles.cc). The
  // table holds a reference to each style; storing for an element that has one replaces it.
  // RecalcStyle empties the table at its end.
  void StoreRecalcStyle(Element& element, ComputedStyle* style);
  // The style stored for `element` in this recalculation (borrowed), or null.
  ComputedStyle* StoredRecalcStyle(const Element& element) const;
  void ClearRecalcStyles();

  // The frame tree's shared records and the context operations (document_frame_links.cc).
  // The outermost document reached through local frame owners (this one without a frame).
  Document* TopDocument();
  // The top document's node observer cache (null without a layout view there); the second form
  // makes it on first use when the page's settings enable it.
  NodeObserverCache* ExistingNodeObserverCache();
  NodeObserverCache* GetNodeObserverCache();
  // Disposes of the top document's node observer cache, so that it is made anew on next use.
  void ClearNodeObserverCache();
  // Tells the frame and its view that the document changed.
  void NotifyFrameViewOfChange();
  // Removes the node-level listeners and the window's.
  void RemoveAllEventListeners();
  // The user-agent text (null without a frame).
  RefString UserAgent() const;
  // The window, or that of the import tree's master document.
  EventTarget* WindowForImports();
  // The custom element registry of that window (made on first request), or null.
  CustomElementRegistry* WindowRegistryForImports();
  // What the context's code means by a URL text: the text resolved as ResolveUrl does.
  runtime_base::ParsedUrl CompleteUrlForContext(const RefString& text) override;
  // The window's script timers and the window itself (null without a window).
  ScriptTimerRegistry* Timers() override;
  EventTarget* ExecutingWindow() override;
  // An error event no handler took: its message (the default text when it has none) goes to the
  // frame's console as a script error at the place the error arose. Nothing without a frame.
  void ExceptionThrown(ErrorEvent* event) override;
  // The view of the document's frame, or null.
  FrameView* View() const;

  // Tree bookkeeping.
  uint64_t tree_version() const { return tree_version_; }
  // The process-wide tree version moves on; this document keeps the new value.
  void IncrementTreeVersion() { tree_version_ = ++TreeVersionCounter(); }
  uint32_t connected_node_count() const { return connected_node_count_; }
  // The transition mode: 0 after construction; in modes 1 and 2 style changes start, cancel and
  // finish no transitions.
  int32_t transition_mode() const { return transition_mode_; }
  void set_transition_mode(int32_t mode) { transition_mode_ = mode; }
  uint16_t listener_types() const { return listener_types_; }
  void AddListenerType(uint16_t type) { listener_types_ |= type; }
  bool HasListenerType(uint16_t type) const { return (listener_types_ & type) != 0; }
  // A listener of `type` was added in the document: sets the type's listener bit (never cleared)
  // and counts the legacy mutation event types (document_events.cc).
  void AddListenerTypeIfNeeded(const InternedString& type);
  // ORs mutation-event listener bits in, unless the context features disable mutation events.
  void AddMutationEventListenerTypeIfEnabled(uint16_t bits);
  // Work for the next animation frame (document_frame_events.cc): the queue, made on first use
  // (suspended once when the document has no frame or its frame no page); a task or an event for
  // it; a scroll event for `node`, queued once per frame (it bubbles only when `node` is the
  // document); the window's resize event; the document's own scroll event; the resize and scroll
  // events of the window's visual viewport (none without a window). DispatchQueuedEventsOfOneKind
  // dispatches the waiting change events of media query lists at once, then notifies the waiting
  // media query listeners.
  AnimationFrameQueue* EnsureAnimationFrameQueue();
  AnimationFrameQueue* animation_frame_queue() const { return animation_frame_queue_; }
  void EnqueueAnimationFrameTask(std::function<void()> task);
  void EnqueueAnimationFrameEvent(Event* event);
  void EnqueueScrollEventForNode(Node* node);
  void EnqueueResizeEvent();
  void QueueScrollEvent() { EnqueueScrollEventForNode(this); }
  void QueueViewportResizeEvent();
  void QueueViewportScrollEvent();
  void DispatchQueuedEventsOfOneKind();
  // The script factories of events, touches and attribute nodes: an event of the class named
  // by `interface_name` (code 7 when none); a touch whose non-finite numbers become 0, whose
  // client point is its page point less the scroll offset of the view of the window's frame (the
  // document's frame when the window is none of this process) and whose absolute location is its
  // page point in that frame's zoomed pixels; an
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
  UserActionStateMap& user_action_state_map() { return user_action_state_map_; }
  // The sibling position cache of the selector batch under way (null outside one); installed and
  // cleared by SiblingPositionCache::Scope.
  SiblingPositionCache* sibling_position_cache() const { return sibling_position_cache_; }
  void set_sibling_position_cache(SiblingPositionCache* cache) { sibling_position_cache_ = cache; }
  // The compiled selector texts of the document's queries: made by the style layer on first use,
  // owned and destroyed by the document.
  DocumentSelectorCache* compiled_selector_cache() const { return compiled_selector_cache_.get(); }
  // The form-control state record, null until the HTML layer makes it; it lives as long as the
  // document.
  DocumentFormState* form_state() const { return form_state_.get(); }
  void set_form_state(std::unique_ptr<DocumentFormState> state) { form_state_ = std::move(state); }
  void set_compiled_selector_cache(std::unique_ptr<DocumentSelectorCache> cache) {
    compiled_selector_cache_ = std::move(cache);
  }
  // Visited-link state of the document's links, made on first use (link_visit_tracker.cc).
  LinkVisitTracker& link_visit_tracker();
  // The document's resize observers, null until the first is made; Ensure makes the registry.
  ResizeObserverRegistry* resize_observer_registry() const { return resize_observer_registry_; }
  ResizeObserverRegistry* EnsureResizeObserverRegistry();
  // The document's intersection observers, null until the first is tracked here.
  DocumentIntersectionTracker* intersection_tracker() const { return intersection_tracker_; }
  DocumentIntersectionTracker* EnsureIntersectionTracker();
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
  // Optimization: inline, as every tree change asks and most documents never had a list.
  bool HasLiveListsOfType(int32_t type) const {
    return had_live_lists_ && HasRegisteredLiveListsOfType(type);
  }
  // Whether live lists exist whose invalidation type follows a change of `name` (null: whether
  // any live list exists).
  bool ShouldInvalidateNodeListCaches(const QualifiedName* name) const;

  // The document URL and the base URL (document_base_url.cc). The base URL is the first base
  // element's href when it has one, else the override, else the document URL; one that does not
  // parse becomes the empty URL. SetUrl takes the blank URL for an empty one and does nothing for
  // the same text. ProcessBaseElement runs whenever a base element comes, goes or changes its
  // href or target: the first href (trimmed of HTML whitespace, resolved against the document
  // URL; empty when blank) and the first target in tree order win; a scheme that may not serve
  // as a base (data, javascript) is refused and keeps the previous base.
  void SetUrl(const std::string& url);
  void ProcessBaseElement();
  void SetBaseUrlOverride(const std::string& url);
  // The first base element's target, or the null string.
  const RefString& base_target() const { return base_target_; }
  // Design mode: "on" and "off", matched ignoring ASCII case, switch it; other values keep it.
  // A change restyles the whole document.
  void SetDesignMode(const RefString& value);
  bool InDesignMode() const { return design_mode_; }

  // The record script execution reads (landed with the frame layer's script controller).
  const std::string& url() const { return url_; }
  const runtime_base::SecurityOrigin& origin() const { return *security_state_.security_origin(); }
  const base::RefPtr<runtime_base::SecurityOrigin>& origin_ref() const {
    return security_state_.security_origin();
  }
  // The markup text the document was made from (empty for a loaded one).
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  // True once script set the origin's domain.
  bool domain_was_set() const { return origin().domain_was_set(); }
  // The domain script reads: the one it set, else the origin's host (empty for a unique origin).
  const std::string& domain() const { return origin().domain(); }
  // Script sets the domain: `domain` is canonicalised as a host and must be the origin's host or
  // a suffix of it after a dot (an address host only itself, a single label never). A refusal
  // records a security error in `errors` and changes nothing; a document without a frame
  // changes nothing either. Afterwards the document origin observer hears of the change.
  void SetDomain(const std::string& domain, BindingErrorState* errors);
  DocumentPolicies& policy() { return *security_state_.policy(); }
  void set_scripts_enabled(bool enabled) { scripts_enabled_ = enabled; }
  // The zero-based line of the script-capable parser, or -1 without one.
  int32_t parser_line() const { return parser_line_; }
  void set_parser_line(int32_t line) { parser_line_ = line; }
  // The frame the document is shown in, or null.
  InProcessFrame* frame() const { return frame_; }
  void set_frame(InProcessFrame* frame);
  // The master document of the markup import tree this document was loaded into, or null; a
  // document without a window of its own reaches its master's window through it (its custom
  // element registry).
  Document* imports_master() const { return imports_master_; }
  // document.implementation: the document's factory of new documents, made on first use
  // (dom_implementation.cc).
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
  LegacyElementTaskQueue* legacy_import_microtask_queue() const {
    return legacy_import_microtask_queue_;
  }
  void set_legacy_import_microtask_queue(LegacyElementTaskQueue* queue) {
    legacy_import_microtask_queue_ = queue;
  }
  // Registers a legacy custom element type and upgrades its waiting candidates in the order they
  // were recorded: the definition, or null after reporting (code 7 without a context).
  LegacyCustomElementDefinition* RegisterLegacyElement(LegacyConstructorBuilder* builder,
                                                       const RefString& type, uint32_t flags,
                                                       BindingErrorState* errors);

  // The feature-use counter: how often each feature was used by script of this document; the
  // page of the document's frame counts its first use in the page load too.
  void CountFeatureUse(uint16_t feature_id) {
    ++feature_uses_[feature_id];
    CountFeatureOnPage(feature_id);
  }
  void CountFeatureOnPage(uint16_t feature_id);
  // Style property use, counted only on the page of the document's frame (once per page load):
  // a declaration of `property` (alias bit included) parsed in `parser_mode`, and a property that
  // a keyframes rule animates. Nothing without a frame.
  void CountPropertyUseOnPage(int32_t parser_mode, uint32_t property);
  // Counts `feature_id` on the page only while the document's frame is cross-origin to its top
  // frame (nothing without a frame).
  void CountFeatureIfCrossOriginToTop(uint16_t feature_id);
  void CountAnimatedPropertyUseOnPage(uint32_t property);
  int32_t FeatureUseCount(uint16_t feature_id) const {
    auto found = feature_uses_.find(feature_id);
    return found != feature_uses_.end() ? found->second : 0;
  }

  // The named-item tables: named items, and extra named items (names found only by id), keyed by
  // the interned name. The forms taking UTF-8 text intern it first.
  void AddNamedItem(const InternedString& name, WrappableObject* element,
                    InProcessFrame* content_frame);
  void AddExtraNamedItem(const InternedString& name, WrappableObject* element);
  // Removes one entry of `element` under `name` from both tables.
  void RemoveNamedItem(const InternedString& name, WrappableObject* element);
  // Removes one entry of `element` from the extra named items only.
  void RemoveExtraNamedItem(const InternedString& name, WrappableObject* element);
  bool HasNamedItem(const InternedString& name) const {
    return !name.IsNull() && named_items_.Contains(name.record());
  }
  bool HasExtraNamedItem(const InternedString& name) const {
    return !name.IsNull() && extra_named_items_.Contains(name.record());
  }
  // The elements of a name, named items first; empty when it has none.
  std::vector<NamedItem> NamedItemsOf(const InternedString& name) const;
  void AddNamedItem(const std::string& name, WrappableObject* element,
                    InProcessFrame* content_frame) {
    AddNamedItem(InternedStringOfUtf8(name), element, content_frame);
  }
  void AddExtraNamedItem(const std::string& name, WrappableObject* element) {
    AddExtraNamedItem(InternedStringOfUtf8(name), element);
  }
  void RemoveNamedItem(const std::string& name, WrappableObject* element) {
    RemoveNamedItem(InternedStringOfUtf8(name), element);
  }
  void RemoveExtraNamedItem(const std::string& name, WrappableObject* element) {
    RemoveExtraNamedItem(InternedStringOfUtf8(name), element);
  }
  bool HasNamedItem(const std::string& name) const {
    return HasNamedItem(InternedStringOfUtf8(name));
  }
  bool HasExtraNamedItem(const std::string& name) const {
    return HasExtraNamedItem(InternedStringOfUtf8(name));
  }
  std::vector<NamedItem> NamedItemsOf(const std::string& name) const {
    return NamedItemsOf(InternedStringOfUtf8(name));
  }

  // URLs, referrers and declared links (document_urls.cc). The base URL is the document URL
  // until a base element or an override changes it (UpdateBaseUrl). Relative URLs resolve against
  // it; an empty or blank-page base in a frame whose parent document is local resolves against
  // the parent's base instead. A null text gives the empty URL.
  const runtime_base::ParsedUrl& base_url() const { return base_url_; }
  const runtime_base::ParsedUrl& base_url_override() const { return base_url_override_; }
  const runtime_base::ParsedUrl& base_element_url() const { return base_element_url_; }
  void set_base_element_url(runtime_base::ParsedUrl url) { base_element_url_ = std::move(url); }
  // The base URL follows the base element's URL, else the override, else the document URL; one
  // that does not parse is the empty URL (document_base_url.cc).
  void UpdateBaseUrl();
  runtime_base::ParsedUrl ResolveUrl(const RefString& text);
  runtime_base::ParsedUrl CompleteUrlWithOverride(const RefString& text,
                                                  const runtime_base::ParsedUrl& base) const;
  const runtime_base::ParsedUrl& BaseUrlForCompletion(const runtime_base::ParsedUrl& base) const;
  // The document of the frame's local parent frame, or null.
  Document* ParentDocument() const;
  // The topmost document reached through local parents (this one without a parent).
  Document* LocalTopDocument();
  // The referrer text requests of this document send: null for a unique origin; a srcdoc
  // document sends its nearest non-srcdoc ancestor's URL. Fragment and credentials are dropped.
  RefString OutgoingReferrer() const;
  // The referrer field of the request that loaded the document (null without a loader showing
  // this document).
  RefString Referrer() const;
  // The last-modification time as "MM/DD/YYYY hh:mm:ss" in local time: the response's
  // Last-Modified field when it reads as a date, else now.
  RefString LastModified() const;
  // The URL cookies of this document are first-party for: the top document's URL, or the unique
  // URL when a frame on the way up is of another site; the unique URL without a frame.
  runtime_base::ParsedUrl SiteForCookies() const;
  // A refresh instruction ("5; url=next.html") of a meta element (kind 1) or of the response
  // header (any other kind): a redirect scheduled through the frame. Ignored without a frame, in
  // a source viewer, for content that does not read, for script URLs, and in a document whose
  // sandbox blocks automatic features (both kinds), each refusal with a console message.
  void ProcessRefresh(const RefString& content, int32_t kind);
  bool is_srcdoc_document() const { return is_srcdoc_document_; }
  bool is_source_viewer() const { return is_source_viewer_; }
  void set_is_source_viewer(bool viewer) { is_source_viewer_ = viewer; }
  // The cookie URL: what cookie reads and writes of the document use (empty: none).
  const runtime_base::ParsedUrl& cookie_url() const { return cookie_url_; }
  void set_cookie_url(runtime_base::ParsedUrl url) { cookie_url_ = std::move(url); }

  // Declared links of the head (document_icon_links.cc). The icons whose kind has a bit in
  // `kind_mask`: the last favicon (1) declared, or the site's default favicon of an HTTP(S)
  // document when it declares none and the mask asks for favicons, then the last icon of kinds 2
  // and 4, then the icons that later ones of their kind replaced, the latest first. A link
  // without an href offers nothing.
  std::vector<IconUrl> IconUrls(int32_t kind_mask);
  // The first link of the head that declares a manifest, or null.
  Element* ManifestLink();

  // The security context (document_security.cc): set up from the creation record, then changed
  // only by sandbox enforcement, a new origin and script's domain. Sandbox flags only grow. The
  // origin, policy and sandbox flags are the document's security state's.
  const SecurityState& security_state() const { return security_state_; }
  uint32_t sandbox_flags() const { return security_state_.sandbox_flags(); }
  // A level the embedder gives the document (0 when it gave none); the window's modal dialogs
  // count their use per level.
  int32_t host_level() const { return host_level_; }
  void set_host_level(int32_t level) { host_level_ = level; }
  bool IsSandboxed(uint32_t mask) const { return (sandbox_flags() & mask) != 0; }
  // The flags gain `mask`; a sandboxed origin (0x4) replaces a tuple origin by a unique one that
  // keeps its trustworthiness.
  void EnforceSandboxFlags(uint32_t mask);
  // The document takes `origin` (its policies' 'self' with it).
  void SetSecurityOrigin(base::RefPtr<runtime_base::SecurityOrigin> origin);
  // The policies the document enforces: `policy`'s (none when null), and, for a framed document
  // of an empty or local-scheme URL (about, data, blob, filesystem), its parent's as well.
  void InitContentSecurityPolicy(const DocumentPolicies* policy);
  // The origin changed: the frame's script contexts take its new security token.
  void DidUpdateSecurityOrigin();
  int32_t address_space() const { return address_space_; }
  uint8_t insecure_request_policy() const { return insecure_request_policy_; }
  void SetInsecureRequestPolicy(uint8_t policy) { insecure_request_policy_ = policy; }
  // The hashes of hosts whose insecure navigations are upgraded (0 and -1 are never stored).
  void AddInsecureNavigationToUpgrade(uint32_t host_hash);
  bool ShouldUpgradeInsecureNavigationTo(uint32_t host_hash) const;
  // Whether the origin may read resources of `url`'s origin (the origins' access test).
  bool CanAccessOriginOf(const runtime_base::ParsedUrl& url) const;
  // The secure-context test: a trustworthy origin whose ancestors' origins are all trustworthy
  // (any `kind` other than 0 skips the ancestors); IsSecureContext counts the answer.
  bool ComputeSecureContext(int32_t kind) const;
  bool IsSecureContext(int32_t kind);
  bool IsSecureContextWithMessage(std::string* message, int32_t kind);
  // Whether an inline event handler of `node` (its code made at `context_url`, `context_line`)
  // may be made: the content policies allow it (unless script of an isolated world with a policy
  // of its own asks), a frame runs it and its context document may run script; a node of
  // another document needs that document's leave too.
  bool AllowInlineEventHandler(Node* node, const std::string& context_url, int32_t context_line);
  // document.cookie: null (with a security error for a unique origin) when the document may not
  // read cookies; writing in those cases stores nothing.
  RefString Cookie(BindingErrorState* errors) const;
  void SetCookie(const RefString& value, BindingErrorState* errors);
  // Name-resolution prefetching: on for plain-HTTP documents whose parent allows it; a control
  // value other than "on" turns it off for good.
  void InitDnsPrefetch();
  void ParseDnsPrefetchControl(const RefString& value);
  bool dns_prefetch_enabled() const { return dns_prefetch_enabled_; }

  // End of parsing, document timers, tasks and console messages (document_tasks.cc).
  // The marks of the loading steps (seconds of the monotonic clock, 0 while unset); the
  // content-loaded times are two of them.
  DocumentTimingMarks& timing_marks() { return timing_marks_; }
  const DocumentTimingMarks& timing_marks() const { return timing_marks_; }
  double content_loaded_start() const { return timing_marks_.content_loaded_start(); }
  double content_loaded_end() const { return timing_marks_.content_loaded_end(); }
  // The zero-delay timer after which the frame checks whether loading completed: started once
  // while it is pending, only with a frame.
  void StartZeroDelayTimer();
  DocumentTimer& load_event_delay_timer() { return load_event_delay_timer_; }
  // Runs `task` on the document's task runner for `type`, with the document's execution context
  // (null when the document died before it ran).
  void PostTask(int32_t type, const base::CodeLocation& location,
                std::function<void(ExecutionContext*)> task, const RefString& task_name) override;
  // The document's tasks wait (the parser's scheduled work, the scripts its runner holds and the
  // animation frame's callbacks too), and resume.
  void TasksWerePaused() override;
  void TasksWereUnpaused() override;
  // A message for the frame's console: dropped without a frame; a message without a location
  // gets the document URL and the parser's line (none inside document.write). Messages from
  // other threads are posted to the main thread first.
  void AddConsoleMessage(ConsoleMessage message);
  // The parser's start and stop times (made on first use; ParserTimingRecord::ForDocument).
  ParserTimingRecord& EnsureParserTimingRecord();
  // The nesting depth of document.write calls under way (kept by the write steps).
  void set_write_nesting_depth(int32_t depth) { write_nesting_depth_ = depth; }

  // Document metadata and style-side notices (document_metadata.cc).
  // The viewport descriptions: the document's own (its style rules or viewport meta element)
  // and the legacy one (older markup sources). The legacy one is in effect only when the page's
  // settings allow legacy sources and its kind ranks above the own one's; a main frame's page
  // client hears the effective description whenever one of them changes.
  const ViewportDescription& viewport_description() const { return viewport_description_; }
  const ViewportDescription& legacy_viewport_description() const {
    return legacy_viewport_description_;
  }
  void SetViewportDescription(const ViewportDescription& description);
  void SetLegacyViewportDescription(const ViewportDescription& description);
  ViewportDescription EffectiveViewportDescription() const;
  // Tells the page client of a main frame the effective description.
  void UpdateViewportDescription();
  // The encoding the document's bytes were decoded with. A change away from Latin-1 decodes a
  // text-only title again whose characters are all Latin-1 (it was read before the real
  // encoding was known); a change of text ordering restyles the document.
  const DocumentEncodingData& encoding_data() const { return encoding_data_; }
  void SetEncodingData(const DocumentEncodingData& data);
  bool visually_ordered() const { return visually_ordered_; }
  // The colour of the first theme-color meta element whose content is a colour (alpha, red,
  // green, blue bytes); 0 without one.
  uint32_t ThemeColor();
  // The locale form controls of language `tag` format their values in: the application's for an
  // empty tag or while language-aware form controls are off, else one per tag, made on first use.
  const DocumentLocale& CachedLocale(const RefString& tag);
  // The viewport changed: media query lists hear of it at the next animation frame, and styles
  // that use viewport units are resolved again. Style resolution sets the flag when a rule of
  // the document uses viewport units.
  void ViewportDependentStylesChanged();
  bool has_viewport_units() const { return has_viewport_units_; }
  void set_has_viewport_units() { has_viewport_units_ = true; }
  // Style resolution gave an element of the document an app region (drag or no-drag): the
  // window's draggable areas follow the document's boxes from then on.
  bool has_app_regions() const { return has_app_regions_; }
  void set_has_app_regions() { has_app_regions_ = true; }
  // The owner element of the document's frame is about to change what it asks of the document:
  // its display (the root is laid out again), its margins (the body's marginwidth and
  // marginheight follow) and its scrolling mode (the view's scrollbars follow).
  void WillChangeFrameOwnerProperties(int32_t margin_width, int32_t margin_height,
                                      int32_t scrolling_mode, bool display_none);
  // The referrer policy requests of the document use: the context's, except that a framed
  // srcdoc document under the default policy (1) takes its parent document's.
  int32_t ReferrerPolicy() const;
  // Why the frame's load was deferred: each reason above the one recorded, up to `reason`, is
  // sampled once, after the frame's loader committed its first real load.
  void RecordDeferredLoadReason(int32_t reason);
  int32_t deferred_load_reason() const { return deferred_load_reason_; }
  // The page client's notice and the layout timer (document_page_timers.cc). Once parsing
  // finished, a framed document of a page may ask for one notice to the page client, given
  // on a later task (asking again while one is pending asks nothing more); the layout timer's
  // task brings style and layout up to date.
  void SchedulePageClientNotification();
  // A form, or a form control without a form owner, joined the document, or a control took a
  // connected owner: the page client hears that the document's forms changed
  // (SchedulePageClientNotification).
  void DidAssociateFormControl();
  DocumentTimer& page_client_notification_timer() { return page_client_notification_timer_; }
  DocumentTimer& layout_timer() { return layout_timer_; }
  // The focus-clearing timer: started by a style update that left the focused element unable to
  // take focus; its task (ClearFocusIfNotFocusable) blurs the element if it still cannot.
  DocumentTimer& focus_clearing_timer() { return focus_clearing_timer_; }

  // Small tree reads (document_tree_reads.cc). The first element child of `node` (null for a
  // node that holds no children); the first vector-graphics svg element child; the live
  // collection of every element below `node` (the document.all kind), the same object each time.
  static Element* FirstElementChild(const Node& node);
  static Element* FirstChildElementOfKind(const Node& node);
  static ElementCollection* EnsureCollectionOfType7(ParentNode& node);

  // The process-wide count of live documents.
  static int64_t LiveDocumentCount();

 private:
  friend class DocumentSecurityState;
  friend class Node;
  friend class ParentNode;

  void Construct(const DocumentInit& init);
  // The document element follows the first element child.
  void UpdateDocumentElement();
  // The live ranges, node iterators and live lists (document_live_collections.cc), each held
  // weakly.
  template <typename Function>
  void ForEachLiveRange(Function&& function);
  template <typename Function>
  void ForEachNodeIterator(Function&& function);
  void TraceLiveCollections(GcTracer* tracer) const;
  void ClearFocusIfNotFocusable();

  // Every lifecycle change goes through here (document_lifecycle.cc): it traps while the
  // transition lock is raised.
  void TransitionLifecycleTo(int32_t state);

  uint8_t class_flags_;
  int32_t lifecycle_state_ = kLifecycleUnderConstruction;
  int32_t lifecycle_transition_lock_ = 0;
  bool placeholder_styles_ = false;
  bool media_queries_changed_ = false;
  int32_t pending_sheet_layout_state_ = 0;
  uint64_t scripts_waiting_task_ = 0;
  bool scripts_waiting_task_pending_ = false;
  bool scroll_to_fragment_ = false;
  // The record of the document's own style text (document_pending_sheets.cc).
  std::unique_ptr<DocumentStyleSheetRecord> style_sheet_record_;
  std::unique_ptr<ParserTimingRecord> parser_timing_;
  InProcessFrame* frame_ = nullptr;
  AnimationFrameQueue* animation_frame_queue_ = nullptr;
  Document* context_document_ = nullptr;
  Document* imports_master_ = nullptr;
  DomImplementationObject* implementation_ = nullptr;
  int32_t compatibility_mode_ = kNoQuirksMode;
  bool compatibility_mode_locked_ = false;
  Element* focused_element_ = nullptr;
  Range* sequential_focus_starting_point_ = nullptr;
  Element* hover_element_ = nullptr;
  Element* target_element_ = nullptr;
  Element* active_element_ = nullptr;
  Element* autofocus_element_ = nullptr;
  // An element was made the autofocus element once (SetAutofocusElement).
  bool has_autofocused_ = false;
  Element* document_element_ = nullptr;
  uint64_t tree_version_ = 0;
  uint64_t frame_update_request_count_ = 0;
  uint16_t listener_types_ = 0;
  int32_t transition_mode_ = 0;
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
  OriginFeatureBits origin_feature_bits_;
  DocumentParser* parser_ = nullptr;
  std::vector<Element*> top_layer_;
  double creation_time_ = 0;
  uint32_t connected_node_count_ = 0;
  LayoutNode* layout_view_ = nullptr;
  StyleEngineState* style_engine_ = nullptr;
  EditingRecord* editing_record_ = nullptr;
  WrappableObject* animation_timeline_ = nullptr;
  DocumentFontTextCache* font_text_cache_ = nullptr;
  SharedAttributeStoreCache* store_cache_ = nullptr;
  ContextFeatureSwitches* feature_switches_ = nullptr;
  ContextFeatureCache* feature_cache_ = nullptr;
  TreeChangeNotifier tree_change_notifier_;
  WeakObserverNotifier<DocumentObserver> shutdown_notifier_;
  GcPointerHashSet<Range> live_ranges_;
  GcPointerHashSet<NodeIterator> node_iterators_;
  UserActionStateMap user_action_state_map_;
  SiblingPositionCache* sibling_position_cache_ = nullptr;
  std::unique_ptr<DocumentSelectorCache> compiled_selector_cache_;
  std::unique_ptr<DocumentFormState> form_state_;
  // The tracker's class is the rendering folder's, which defines how it is deleted.
  struct LinkVisitTrackerDeleter {
    void operator()(LinkVisitTracker* tracker) const;
  };
  std::unique_ptr<LinkVisitTracker, LinkVisitTrackerDeleter> link_visit_tracker_;
  ResizeObserverRegistry* resize_observer_registry_ = nullptr;
  DocumentIntersectionTracker* intersection_tracker_ = nullptr;
  std::shared_ptr<LegacyCustomElementRegistrationContext> legacy_registration_context_;
  std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> legacy_microtask_run_queue_;
  LegacyElementTaskQueue* legacy_import_microtask_queue_ = nullptr;
  // The all-lists set, then one set per invalidation type; all weak.
  GcPointerHashSet<LiveListBase> live_lists_[9];
  // Whether a live list was ever registered: until one is, a tree change has no sets to look at.
  bool had_live_lists_ = false;
  // HasLiveListsOfType once a list was registered: looks at the sets.
  bool HasRegisteredLiveListsOfType(int32_t type) const;

  std::string url_;
  // The base target and design mode (the base URL and what it is computed from are with the
  // security context's fields below).
  RefString base_target_;
  bool design_mode_ = false;
  // Origin, policies and sandbox flags (document_security.cc).
  DocumentSecurityState security_state_{this};
  // Set while sandbox flags are enforced on a trusted tuple origin.
  bool keep_trust_when_sandboxed_ = false;
  std::string text_;
  bool scripts_enabled_ = true;
  int32_t parser_line_ = -1;
  // The elements of one name, in the order they were added. Optimization: most names have one
  // element, which is kept inline without a vector of its own; the others follow in a vector. The
  // list is moved bytewise when its table grows.
  class NamedItemList {
   public:
    void Append(const NamedItem& item) {
      if (count_ == 0) {
        first_ = item;
      } else {
        more_.push_back(item);
      }
      ++count_;
    }
    // Removes the first entry of `element`; true when there was one.
    bool Remove(WrappableObject* element);
    bool empty() const { return count_ == 0; }
    template <typename Visit>
    void ForEach(Visit visit) const {
      if (count_ == 0) return;
      visit(first_);
      for (const NamedItem& item : more_) visit(item);
    }

   private:
    NamedItem first_;
    std::vector<NamedItem> more_;
    uint32_t count_ = 0;
  };
  using NamedItemTable = InternedStringHashMap<NamedItemList>;
  NamedItemTable named_items_;
  NamedItemTable extra_named_items_;
  std::map<uint16_t, int32_t> feature_uses_;

  // URLs and the security context (document_urls.cc, document_security.cc).
  void InitSecurityContext(const DocumentInit& init);
  // The security state made the origin opaque for a sandbox.
  void DidReplaceOriginBySandbox();
  void LoadEventDelayTimerFired();
  runtime_base::ParsedUrl base_url_;
  runtime_base::ParsedUrl base_url_override_;
  runtime_base::ParsedUrl base_element_url_;
  runtime_base::ParsedUrl cookie_url_;
  bool is_srcdoc_document_ = false;
  bool is_source_viewer_ = false;
  int32_t host_level_ = 0;
  int32_t address_space_ = kAddressSpacePublic;
  uint8_t insecure_request_policy_ = 0;
  std::vector<uint32_t> insecure_navigations_to_upgrade_;
  bool dns_prefetch_enabled_ = false;
  bool dns_prefetch_explicitly_disabled_ = false;

  // End of parsing, timers and tasks (document_tasks.cc).
  DocumentTimingMarks timing_marks_{this};
  DocumentTimer load_event_delay_timer_;
  // Tasks posted by the document hold it through this: they get no context once it is gone.
  std::shared_ptr<Document*> alive_;

  // Console messages from other threads (document_tasks.cc): the runner they are posted to,
  // the window's while the document is framed (else none: they are dropped), set on the main
  // thread and read from any thread.
  struct CrossThreadConsole {
    std::mutex lock;
    base::RefPtr<base::TaskRunner> runner;
  };
  void UpdateCrossThreadConsoleRunner();
  static void PostConsoleMessageToMainThread(const std::weak_ptr<Document*>& document,
                                             int32_t source, int32_t level,
                                             const std::string& text);
  std::shared_ptr<CrossThreadConsole> cross_thread_console_;

  // The page client's notice and the layout timer (document_page_timers.cc).
  void PageClientNotificationTimerFired();
  void LayoutTimerFired();
  DocumentTimer page_client_notification_timer_;
  DocumentTimer layout_timer_;
  DocumentTimer focus_clearing_timer_;
  // Derived elements and texts (document_properties.cc).
  Element* FirstTitleElementInTreeOrder() const;
  Element* title_element_ = nullptr;
  RefString raw_title_;
  RefString title_;
  RefString explicit_mime_type_;
  RefString content_language_;
  RefString xml_encoding_;
  int32_t xml_standalone_ = 0;
  bool has_xml_declaration_ = false;
  DocumentType* doctype_ = nullptr;
  bool is_mobile_document_ = false;

  // The node observer cache of a top document (document_frame_links.cc).
  std::unique_ptr<NodeObserverCache> node_observer_cache_;

  // The viewport's style (document_root_style.cc).
  uint32_t viewport_style_updates_ = 0;

  // The styles stored during the current recalculation (document_page_styles.cc).
  std::map<const Element*, ComputedStyle*> recalc_styles_;

  // Document metadata (document_metadata.cc).
  ViewportDescription viewport_description_;
  ViewportDescription legacy_viewport_description_;
  DocumentEncodingData encoding_data_;
  bool visually_ordered_ = false;
  bool has_viewport_units_ = false;
  bool has_app_regions_ = false;
  int32_t deferred_load_reason_ = 0;
  std::map<std::string, std::unique_ptr<DocumentLocale>> locale_cache_;

  // Opening, writing and closing (document_write.cc).
  bool DynamicMarkupInsertionRefused(BindingErrorState* errors) const;
  int32_t ignore_destructive_write_count_ = 0;
  int32_t throw_on_dynamic_markup_insertion_count_ = 0;
  int32_t write_nesting_depth_ = 0;
  // Set while ExecCommand runs a command.
  bool exec_command_running_ = false;
  bool write_recursion_exceeded_ = false;
  int32_t parser_sync_policy_ = 0;
  bool page_supplement_flag_ = false;
  bool well_formed_ = false;
  int32_t ignore_opens_during_unload_count_ = 0;
  uint32_t ignored_write_warnings_ = 0;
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
class HtmlDocument : public Document {
 public:
  static constexpr const char* kNodeClassName = "HTMLDocument";
  static HtmlDocument* Create(const DocumentInit& init);
  HtmlDocument(const DocumentInit& init, uint8_t class_flags = 0)
      : Document(init, class_flags | kDocumentClassHtml) {}
  Node* Clone(bool deep) override;

  // The counted names (html_document.cc).
  const InternedStringCountSet& named_item_counts() const { return named_item_counts_; }
  const InternedStringCountSet& id_named_item_counts() const { return id_named_item_counts_; }
  void AddNamedItemName(InternedStringCountSet& counts, const InternedString& name);
  void RemoveNamedItemName(InternedStringCountSet& counts, const InternedString& name);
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

// Raises a document's lifecycle transition lock for its scope and lowers it on every way out.
//
//   LifecycleTransitionLock lock(node->GetDocument());
//   ... walk text, ask layout for positions: no style or layout update may start here ...
class LifecycleTransitionLock {
 public:
  explicit LifecycleTransitionLock(Document& document) : document_(document) {
    document_.RaiseLifecycleTransitionLock();
  }
  ~LifecycleTransitionLock() { document_.LowerLifecycleTransitionLock(); }
  LifecycleTransitionLock(const LifecycleTransitionLock&) = delete;
  LifecycleTransitionLock& operator=(const LifecycleTransitionLock&) = delete;

 private:
  Document& document_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_H_
