/*
 * Implements the document node: construction, tracing, the rules for its children, node factories,
 * and the state it shares with its frame, parser and scripts. Both constructors end in Construct,
 * which calls the style and editing hooks of DomServices, so those must be installed before a
 * document is made. Child changes flow through ChildrenChanged into the cached document element.
 * The end of a parse flows through FinishedParsing, which fires DOMContentLoaded and then hands
 * over to the HTML layer. Setters of collected members pair the store with a write barrier, and
 * Trace visits those members.
 */
#include "engine/dom/nodes/document.h"
#include "engine/bindings/support/wrapper_type_record.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/document_completion_step.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/live_range_hooks.h"
#include "engine/dom/names/document_locale.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/context_feature_switches.h"
#include "engine/dom/nodes/document_font_text_cache.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_observer.h"
#include "engine/dom/nodes/document_parser.h"
#include "engine/dom/nodes/document_style_sheet_record.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_concatenation.h"
#include "runtime_base/trace/instance_counters.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/url_host.h"

namespace engine {

// Members whose classes higher folders define, each with its trace: the focus starting point (a
// range), the frame-task queue and the factory of document.implementation.
KILN_DECLARE_DECLARED_MEMBER_TRACE(Range);
KILN_DECLARE_DECLARED_MEMBER_TRACE(AnimationFrameQueue);
KILN_DECLARE_DECLARED_MEMBER_TRACE(DomImplementationObject);

namespace {

// One observer for the whole process, null until SetDocumentOriginObserver installs it, so it is
// tested before each call.
DocumentOriginObserver g_origin_observer = nullptr;

// Packs the channels as 0xAARRGGBB with alpha fixed at 0xFF. Each channel must lie in 0 to 255,
// since a larger value would spill into the channel above it. The link colour (0, 0, 238) gives
// 0xFF0000EE.
uint32_t OpaqueColor(uint32_t red, uint32_t green, uint32_t blue) {
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// The host form of script's domain text, or empty when it is none.
std::string CanonicalDomain(const std::string& text) {
  // Text that would end the host part of a URL, or carry a port or user, is no host.
  if (text.empty() || text.find_first_of(":/?#@\\[] \t\r\n") != std::string::npos) return {};
  // Building a whole URL around the text leaves the host rules to the URL parser. The tests that
  // follow make sure that nothing of the text ended up outside the host.
  runtime_base::ParsedUrl url("https://" + text + "/");
  if (!url.is_valid() || url.path() != "/" || !url.port().empty()) return {};
  return url.host();
}

// Removes one entry of `element` from the table's entries of `name`; true when there was one.
template <typename Table>
bool Erase(Table& table, const InternedString& name, WrappableObject* element) {
  // The tables are keyed by the interned name's record. A list that becomes empty leaves the table
  // with its key, so a name without entries has no bucket, and `found` must not be used after that
  // removal.
  auto* found = table.Find(name.record());
  if (found == nullptr) return false;
  bool erased = found->value.Remove(element);
  if (found->value.empty()) table.Remove(found);
  return erased;
}

RefString FixedText(const char* text) { return InternedString(text).string(); }

// The node-type check's refusal: the node may not be inserted into a document.
bool RefuseType(const Node* node, BindingErrorState* errors) {
  RefString message;
  MakeConcatenatedString(
      CStringPart{"A document cannot hold a node of the name '"} + node->nodeName() + "'.",
      &message);
  errors->ThrowDomException(kHierarchyRequestErrorCode, message);
  return false;
}

// The search includes `start` itself, so a caller that wants only what follows a node passes its
// next sibling. A null start gives false.
bool IsDoctypeAfter(const Node* start) {
  for (const Node* node = start; node != nullptr; node = node->nextSibling()) {
    if (node->nodeType() == Node::kDocumentTypeNode) return true;
  }
  return false;
}

// The walk stops before `end`, which is not looked at itself. A null `end` means that the whole
// sibling list is searched.
bool IsElementBefore(const Node* end, const Node* first) {
  for (const Node* node = first; node != nullptr && node != end; node = node->nextSibling()) {
    if (node->IsElementNode()) return true;
  }
  return false;
}

}  // namespace

// DocumentInit. -----------------------------------------------------------------------------------

DocumentInit DocumentInit::Create(std::string url, InProcessFrame* frame) {
  DocumentInit init;
  init.url = std::move(url);
  init.frame = frame;
  return init;
}

bool DocumentInit::ShouldAdoptUrl() const {
  // A frame with an owner document settles the answer even when the url is empty; otherwise only a
  // non-empty url counts.
  if (frame != nullptr && DomServices::Current().frame->OwnerDocumentOf(frame) != nullptr) {
    return true;
  }
  return !url.empty();
}

namespace {

double MonotonicMilliseconds() {
  return static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e3;
}

// The category of the page's timeline events.
constexpr char kTimelineTraceCategory[] = "kiln.timeline";

double MonotonicSeconds() { return MonotonicMilliseconds() / 1e3; }

// An instant event on the timeline marks the end of parsing of a framed document, with the
// frame it belongs to.
void TraceContentLoaded(const InProcessFrame* frame) {
  // The category is looked up once, but its enabled state is read on every call, so tracing that
  // is switched on later still takes effect.
  static const base::TraceCategory* category = base::GetCategoryEnabled(kTimelineTraceCategory);
  if (!category->IsEnabled()) return;
  auto data = std::make_unique<base::TracedValue>();
  // On a 64-bit platform the longest text is "0x", 16 hex digits and the terminator, 19 bytes, so
  // 32 are enough.
  char buffer[32];
  snprintf(buffer, sizeof(buffer), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(frame));
  std::string frame_id(buffer);
  data->SetString("frame", base::StringSpan(frame_id));
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  // The four arrays run in parallel with one entry each. The type says object, the payload travels
  // in `objects`, and the value slot just holds 0.
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  base::GetTraceRecorder()->AddTraceEventNow('I', category, "DocumentContentLoaded", nullptr, 0, 1,
                                             names, types, values, objects, 0);
}

}  // namespace

// Construction. -----------------------------------------------------------------------------------

Document* Document::Create(const DocumentInit& init) {
  // The under-construction mark set here is cleared in Construct, so a constructor that did not go
  // through Construct would leave collection held off.
  return MakeNodeUnderConstruction<Document>(init, 0);
}

HtmlDocument* HtmlDocument::Create(const DocumentInit& init) {
  return MakeNodeUnderConstruction<HtmlDocument>(init);
}

XmlDocument* XmlDocument::Create(const DocumentInit& init, uint8_t class_flags) {
  // The XML flag is added whatever the caller passes, so 0 or the XHTML flag alone still makes an
  // XML document.
  return MakeNodeUnderConstruction<XmlDocument>(init, class_flags | kDocumentClassXml);
}

Document::Document(const DocumentInit& init, uint8_t class_flags)
    : ParentNode(nullptr, kDocumentConstructionFlags),
      NodeScope(this, this, nullptr),
      class_flags_(class_flags) {
  Construct(init);
}

// Goes through the same Construct as the other constructor by way of a local init, so both kinds
// of document are set up in the same order. Fields of init not set here keep their defaults.
Document::Document(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin)
    : ParentNode(nullptr, kDocumentConstructionFlags),
      NodeScope(this, this, nullptr),
      class_flags_(0) {
  DocumentInit init;
  init.url = std::move(url);
  init.origin = std::move(origin);
  Construct(init);
}

void Document::Construct(const DocumentInit& init) {
  // The document is its own scope.
  set_scope(this);
  // Collection was held off from the allocation until here.
  ClearObjectUnderConstruction(this);
  frame_ = init.frame;
  context_document_ = init.context_document;
  url_ = init.url;
  base_url_ = runtime_base::ParsedUrl(url_);
  InitSecurityContext(init);
  InitDnsPrefetch();
  // The shared cell holds the document's address. A task can keep the cell itself alive, and after
  // the destructor has cleared its content the task finds null in it rather than a dangling
  // pointer.
  alive_ = std::make_shared<Document*>(this);
  // The runner is given as a function to call, not as a runner fixed now. Both lambdas hold a raw
  // `this`, so a bound timer must not outlive the document; the same goes for the timers below.
  load_event_delay_timer_.Bind(
      [this] { LoadEventDelayTimerFired(); },
      [this] { return DomServices::Current().html->TaskRunnerFor(*this, 2); });
  page_client_notification_timer_.Bind(
      [this] { PageClientNotificationTimerFired(); },
      [this] { return DomServices::Current().html->TaskRunnerFor(*this, 2); });
  layout_timer_.Bind([this] { LayoutTimerFired(); },
                     [this] { return DomServices::Current().html->TaskRunnerFor(*this, 2); });
  focus_clearing_timer_.Bind(
      [this] { ClearFocusIfNotFocusable(); },
      [this] { return DomServices::Current().html->TaskRunnerFor(*this, 2); });
  cross_thread_console_ = std::make_shared<CrossThreadConsole>();
  UpdateCrossThreadConsoleRunner();
  // The tree version moves on for every new document.
  tree_version_ = ++TreeVersionCounter();
  link_color_ = OpaqueColor(0, 0, 238);
  visited_link_color_ = OpaqueColor(85, 26, 139);
  active_link_color_ = OpaqueColor(255, 0, 0);
  // Kept in seconds of the monotonic clock, so 2,500,000 microseconds become 2.5. It is good for
  // measuring intervals, not for telling the time of day.
  creation_time_ = static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
  feature_switches_ = ContextFeatureSwitches::Default();
  DomServices& services = DomServices::Current();
  editing_record_ = services.editing->CreateEditingRecord(*this);
  // FIXME: the other timers, the pending animations and the resource fetcher join the document
  // with those subsystems (the animation timeline is made on first request).
  runtime_base::RaiseInstanceCounter(runtime_base::kDocumentInstances);
  // The state moves to constructed before the style engine state is created, so that hook receives
  // a document whose frame, URL and security context are already in place.
  lifecycle_state_ = kLifecycleConstructed;
  style_engine_ = services.style->CreateStyleEngineState(*this);
  RegisterPreFinalizer(this);
}

namespace {
Document::AnimationTimelineFactory g_animation_timeline_factory = nullptr;
}  // namespace

void Document::SetAnimationTimelineFactory(AnimationTimelineFactory factory) {
  g_animation_timeline_factory = factory;
}

namespace {
Document::FontTextCacheFactory g_font_text_cache_factory = nullptr;
}  // namespace

void Document::SetFontTextCacheFactory(FontTextCacheFactory factory) {
  g_font_text_cache_factory = factory;
}

DocumentFontTextCache* Document::FontTextCache() {
  // While no factory is installed, nothing is stored and null is returned, so a later call tries
  // again. Once a cache exists, a change of factory does not affect this document.
  if (font_text_cache_ == nullptr && g_font_text_cache_factory != nullptr) {
    font_text_cache_ = g_font_text_cache_factory(*this);
    // The barrier tells a marker that may have visited this document already about the new
    // pointer. Without it the cache could be collected while the document still refers to it.
    HeapWriteBarrier(this, font_text_cache_);
  }
  return font_text_cache_;
}

WrappableObject* Document::EnsureAnimationTimeline() {
  // Made on first request in the same way as the font text cache, so callers must be ready for
  // null while no factory has been set.
  if (animation_timeline_ == nullptr && g_animation_timeline_factory != nullptr) {
    animation_timeline_ = g_animation_timeline_factory(*this);
    HeapWriteBarrier(this, animation_timeline_);
  }
  return animation_timeline_;
}

Document::~Document() {
  // Posted tasks that outlive the document run without a context.
  if (alive_ != nullptr) *alive_ = nullptr;
  ClearRecalcStyles();
  // Balances the raise in Construct. LiveDocumentCount reads this counter, so a document counts as
  // live until its destructor runs, not just until it becomes unreachable.
  runtime_base::LowerInstanceCounter(runtime_base::kDocumentInstances);
}

bool Document::CanRequest(const RefString& url) const {
  // Without an origin, or with an opaque one, no URL can match, so the conversion is skipped.
  // Otherwise the text is turned into UTF-8, resolved against the document's own URL (not
  // base_url_), and its scheme, host and port are compared with the origin's.
  if (origin_ref() == nullptr || origin().IsUnique()) return false;
  std::string text;
  text.reserve(url.Length());
  for (uint32_t i = 0; i < url.Length(); ++i) {
    uint32_t c = url[i];
    // A high surrogate followed by a low one forms a single code point, and the extra step of `i`
    // passes over the second half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < url.Length() && url[i + 1] >= 0xDC00 &&
        url[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (url[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form, so the replacement character takes its
      // place.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Four bytes carry 3, 6, 6 and 6 bits: U+1F600 becomes F0 9F 98 80.
      text.push_back(static_cast<char>(0xF0 | (c >> 18)));
      text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  runtime_base::ParsedUrl completed = runtime_base::ParsedUrl(url_).Resolve(text);
  if (!completed.is_valid()) return false;
  base::RefPtr<runtime_base::SecurityOrigin> target =
      runtime_base::SecurityOrigin::ForUrl(completed);
  return !target->IsUnique() && target->IsSameSchemeHostPort(origin());
}

int64_t Document::LiveDocumentCount() {
  return runtime_base::ReadInstanceCounter(runtime_base::kDocumentInstances);
}

void Document::set_imports_master(Document* master) {
  imports_master_ = master;
  HeapWriteBarrier(this, master);
}

void Document::Trace(GcTracer* tracer) const {
  // A collected object kept in a new field has to be visited in this method too; otherwise it can
  // be collected while the document still points to it.
  TraceScope(tracer);
  tracer->TraceMember(imports_master_);
  TraceDeclaredMember(tracer, implementation_);
  // The elements the document remembers stay alive while it does, in the tree or not.
  tracer->TraceMember(autofocus_element_);
  tracer->TraceMember(focused_element_);
  TraceDeclaredMember(tracer, sequential_focus_starting_point_);
  tracer->TraceMember(hover_element_);
  tracer->TraceMember(target_element_);
  tracer->TraceMember(active_element_);
  tracer->TraceMember(document_element_);
  // The title element and the doctype (document_properties.cc).
  tracer->TraceMember(title_element_);
  tracer->TraceMember(doctype_);
  tracer->TraceMember(store_cache_);
  tracer->TraceMember(feature_switches_);
  tracer->TraceMember(feature_cache_);
  tracer->TraceMember(parser_);
  for (const Element* element : top_layer_) tracer->TraceMember(element);
  TraceDeclaredMember(tracer, animation_frame_queue_);
  TraceDeclaredMember(tracer, resize_observer_registry_);
  TraceDeclaredMember(tracer, intersection_tracker_);
  user_action_state_map_.Trace(tracer);
  TraceLiveCollections(tracer);
  shutdown_notifier_.Trace(tracer);
  tracer->TraceMember(template_document_);
  tracer->TraceMember(template_host_);
  TraceDeclaredMember(tracer, legacy_registration_context_.get());
  TraceDeclaredMember(tracer, legacy_microtask_run_queue_.get());
  TraceContext(tracer);
  if (security_state_.policy()->delivered() != nullptr)
    security_state_.policy()->delivered()->MarkAndTrace(tracer);
  DomServices& services = DomServices::Current();
  // These records are made by the service hooks, which therefore also trace them. Collection is
  // possible again from early in Construct, before either record exists, hence the null tests.
  if (style_engine_ != nullptr) services.style->TraceStyleEngineState(style_engine_, tracer);
  if (editing_record_ != nullptr) services.editing->TraceEditingRecord(editing_record_, tracer);
  tracer->TraceMember(animation_timeline_);
  TraceGcElement(tracer, font_text_cache_);
  // An entry keeps its element alive for as long as it stays in a table. The content frame stored
  // beside the element is not traced here.
  for (const auto* table : {&named_items_, &extra_named_items_}) {
    table->ForEach([tracer](const auto& bucket) {
      bucket.value.ForEach([tracer](const NamedItem& item) { tracer->TraceMember(item.element); });
    });
  }
  // The context document is held weakly (cleared when it dies); the frame holds the document,
  // not the other way round.
  tracer->TraceWeakMember(&context_document_);
  ParentNode::Trace(tracer);
}

RefString Document::nodeName() const { return FixedText("#document"); }

Node* Document::Clone(bool deep) {
  DocumentInit init;
  // Only the URL goes into init, so the clone is not given this document's frame or context
  // document.
  init.url = url_;
  Document* clone;
  if (IsXmlDocument()) {
    clone = XmlDocument::Create(init, (class_flags_ & kDocumentClassXhtml) != 0
                                          ? kDocumentClassXml | kDocumentClassXhtml
                                          : kDocumentClassXml);
  } else {
    clone = Create(init);
  }
  if (!clone->compatibility_mode_locked_) clone->SetCompatibilityMode(compatibility_mode_);
  clone->SetEncodingData(encoding_data_);
  clone->security_state_.SetOriginAndPolicySelf(security_state_.origin_ref());
  clone->set_explicit_mime_type(ContentType());
  // The children come last, so they are cloned into a document that already has its mode,
  // encoding, origin and MIME type.
  if (deep) CloneChildNodes(clone);
  return clone;
}

Node* HtmlDocument::Clone(bool deep) { return Document::Clone(deep); }
Node* XmlDocument::Clone(bool deep) { return Document::Clone(deep); }

void Document::SetCompatibilityMode(int32_t mode) {
  // A locked mode stays as it is. An unchanged mode returns early as well, which keeps the
  // compiled selectors.
  if (compatibility_mode_locked_ || mode == compatibility_mode_) return;
  compatibility_mode_ = mode;
  // Compiled selectors were parsed for the old mode.
  compiled_selector_cache_.reset();
}

// Child rules. ------------------------------------------------------------------------------------

bool Document::ChildTypeAllowed(NodeType type) const {
  // Elements and doctypes are limited to one each, so their answer depends on the children already
  // present: an empty document allows an element, one that holds an element does not. Order is not
  // looked at here; CanAcceptChild checks it.
  switch (type) {
    case kElementNode:
    case kDocumentTypeNode:
      for (Node* child = first_child(); child != nullptr; child = child->nextSibling()) {
        if (child->nodeType() == type) return false;
      }
      return true;
    case kProcessingInstructionNode:
    case kCommentNode:
      return true;
    case kAttributeNode:
    case kTextNode:
    case kCdataSectionNode:
    case kDocumentNode:
    case kDocumentFragmentNode:
      return false;
  }
  // Reached only by a value outside the enumeration. Having no default label lets the compiler
  // point out a type that is added later and not handled above.
  return false;
}

// Decides whether `new_child`, or each child of a fragment, may go before `next` or take the place
// of `old_child`. It works out how many elements and doctypes the document would hold afterwards,
// then looks at their order. Nothing is inserted here, and each refusal leaves an exception in
// `errors`.
bool Document::CanAcceptChild(Node* new_child, Node* next, Node* old_child,
                              BindingErrorState* errors) const {
  // Swapping a node for one of the same type changes neither the counts nor the order, so nothing
  // else needs checking.
  if (old_child != nullptr && old_child->nodeType() == new_child->nodeType()) return true;
  int32_t elements = 0;
  int32_t doctypes = 0;
  for (Node* child = first_child(); child != nullptr; child = child->nextSibling()) {
    // The replaced child will be gone, so it does not count. If a document holds a doctype and an
    // element and the doctype is to be replaced by another element, the count is 1 + 1 = 2 and the
    // change is refused.
    if (child == old_child) continue;
    if (child->nodeType() == kElementNode) ++elements;
    if (child->nodeType() == kDocumentTypeNode) ++doctypes;
  }
  bool inserts_element = false;
  bool inserts_doctype = false;
  // Counts one inserted node; false for a type a document never takes.
  auto count = [&](const Node* node) {
    switch (node->nodeType()) {
      case kElementNode:
        ++elements;
        inserts_element = true;
        return true;
      case kDocumentTypeNode:
        ++doctypes;
        inserts_doctype = true;
        return true;
      case kProcessingInstructionNode:
      case kCommentNode:
        return true;
      case kAttributeNode:
      case kTextNode:
      case kCdataSectionNode:
      case kDocumentNode:
      case kDocumentFragmentNode:
        return false;
    }
    return false;
  };
  if (!new_child->IsDocumentFragment()) {
    Node::NodeType type = new_child->nodeType();
    // Comments and processing instructions may stand anywhere in a document, so neither the counts
    // nor the position matters for them.
    if (type == kProcessingInstructionNode || type == kCommentNode) return true;
    if (!count(new_child)) return RefuseType(new_child, errors);
  } else {
    for (Node* child = new_child->firstChild(); child != nullptr; child = child->nextSibling()) {
      // One child of a forbidden type, such as a text node, refuses the whole fragment before any
      // of it is moved.
      if (!count(child)) return RefuseType(new_child, errors);
    }
  }
  if (elements > 1) {
    errors->ThrowDomException(kHierarchyRequestErrorCode, "A document can hold only one element.");
    return false;
  }
  if (doctypes > 1) {
    errors->ThrowDomException(kHierarchyRequestErrorCode, "A document can hold only one doctype.");
    return false;
  }
  // Note: the standard's position rule, which keeps the document type before the element: the
  // child the new nodes take the place of (the replaced one, or the one they go before).
  Node* place = old_child != nullptr ? old_child : next;
  if (inserts_element && place != nullptr &&
      (place->nodeType() == kDocumentTypeNode ||
       IsDoctypeAfter(place == old_child ? place->nextSibling() : place))) {
    errors->ThrowDomException(kHierarchyRequestErrorCode,
                              "The document element may not come before the document type.");
    return false;
  }
  if (inserts_doctype) {
    // Without a place the doctype would go to the end, so the element count alone decides.
    // Otherwise the children in front of the place are searched: with an element followed by a
    // comment, a doctype may not go before that comment.
    bool element_before = place != nullptr ? IsElementBefore(place, first_child()) : elements > 0;
    if (element_before) {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The document type may not come after the document element.");
      return false;
    }
  }
  return true;
}

void Document::ChildrenChanged(const ChildrenChangeRecord& change) {
  ParentNode::ChildrenChanged(change);
  // Runs after the base class and reads the child list as it now stands instead of the change
  // record, so insertion, removal and replacement need no separate handling.
  UpdateDocumentElement();
}

void Document::UpdateDocumentElement() {
  Element* element = nullptr;
  for (Node* child = first_child(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) {
      element = static_cast<Element*>(child);
      break;
    }
  }
  // Both flags compare with the old element, so they must be computed before the member is
  // overwritten. Replacing one element by another sets only `changed`, and so does removing the
  // element.
  bool became_available = document_element_ == nullptr && element != nullptr;
  bool changed = element != document_element_;
  document_element_ = element;
  HeapWriteBarrier(this, element);
  // Preloads the parser held back until there was a document element go out now.
  if (became_available && parser_ != nullptr) parser_->DocumentElementAvailable();
  // Outside HTML the root's class decides how the document is shown: the frame hears of a new one.
  if (changed && element != nullptr && !IsHtmlDocument()) NotifyFrameViewOfChange();
}

// Factories. --------------------------------------------------------------------------------------

Element* Document::CreateElement(QualifiedName* name, int32_t creation_flags) {
  const DomNames& names = GetDomNames();
  DomServices& services = DomServices::Current();
  // The HTML hook is asked first and may return null. Then an unprefixed slot gets its own class,
  // and any other name, a prefixed slot included, becomes a plain HtmlElement.
  if (name->namespace_uri() == names.html_namespace) {
    if (Element* made = services.html->CreateHtmlElement(name, *this, creation_flags)) return made;
    if (name->local_name() == names.slot_tag && name->prefix().string().IsEmpty()) {
      return CreateSlotElement(*this);
    }
    return MakeNode<HtmlElement>(name, this);
  }
  if (name->namespace_uri() == names.svg_namespace) {
    if (Element* made = services.html->CreateSvgElement(name, *this, creation_flags)) return made;
    return MakeNode<SvgElement>(name, this);
  }
  // Names of other namespaces, or of none, do not go to the hooks, so creation_flags has no effect
  // on them.
  return Element::Create(name, this);
}

Text* Document::CreateTextNode(const RefString& data) { return Text::Create(this, data); }

Comment* Document::CreateComment(const RefString& data) { return Comment::Create(this, data); }

DocumentFragment* Document::CreateDocumentFragment() { return DocumentFragment::Create(this); }

DocumentType* Document::CreateDocumentType(const RefString& name, const RefString& public_id,
                                           const RefString& system_id) {
  return MakeNode<DocumentType>(this, name, public_id, system_id);
}

// Elements the document keeps. --------------------------------------------------------------------

void Document::set_focused_element(Element* element) {
  // This setter and the similar ones below only record the pointer and tell the collector. They
  // neither move focus nor send events.
  focused_element_ = element;
  HeapWriteBarrier(this, element);
}

void Document::set_hover_element(Element* element) {
  hover_element_ = element;
  HeapWriteBarrier(this, element);
}

void Document::set_active_element(Element* element) {
  active_element_ = element;
  HeapWriteBarrier(this, element);
}

void Document::set_autofocus_element(Element* element) {
  autofocus_element_ = element;
  HeapWriteBarrier(this, element);
}

void Document::SetAutofocusElement(Element* element) {
  // Null withdraws a waiting candidate but leaves has_autofocused_ as it is. Once one element has
  // been accepted, later ones are ignored here, even if the first never received focus.
  if (element == nullptr) {
    set_autofocus_element(nullptr);
    return;
  }
  if (has_autofocused_) return;
  has_autofocused_ = true;
  set_autofocus_element(element);
  // The DOM manipulation task source (0); the task reaches the document only while it lives.
  PostTask(
      0, KILN_FROM_HERE,
      [](ExecutionContext* context) {
        if (context == nullptr || !context->IsDocument()) return;
        auto* document = static_cast<Document*>(context);
        Element* candidate = document->autofocus_element();
        // The candidate is taken out before the checks, so it is dropped even when it turns out
        // not to be focusable any more and the document does not keep it alive.
        document->set_autofocus_element(nullptr);
        // The task runs later than the request. Meanwhile the element may have left the tree or
        // moved to another document, or something else may have taken focus, which is not to be
        // taken away again.
        if (candidate == nullptr || !candidate->IsConnected() ||
            candidate->document() != document || document->focused_element() != nullptr) {
          return;
        }
        candidate->Focus();
      },
      RefString());
}

void Document::RemoveFocusedElementOfSubtree(Node* node, bool among_children_only) {
  ClearFocusIfInsideRemovedSubtree(node, among_children_only);
}

void Document::DetachParser() {
  if (parser_ == nullptr) return;
  // A parser cut off before it finished leaves the parse without a stop time.
  if (parsing_state_ == kParsingStateParsing && parser_timing_ != nullptr) {
    parser_timing_->MarkParserDetached();
  }
  // The member is cleared before Detach runs, so a nested call to DetachParser returns at the null
  // test above instead of detaching twice.
  DocumentParser* parser = parser_;
  parser_ = nullptr;
  parser->Detach();
}

void Document::SetReadyState(int32_t state) {
  // Setting the current state again marks no time and fires no event.
  if (state == ready_state_) return;
  // The marks of the two later states come first: a listener of the change sees them set.
  if (state == kReadyStateInteractive) timing_marks_.MarkDomInteractive();
  if (state == kReadyStateComplete) timing_marks_.MarkDomComplete();
  // The new state is stored before the dispatch, so a readystatechange listener that reads it gets
  // the new value.
  ready_state_ = state;
  // The string is made on first use and never freed, so no destructor runs for it when the process
  // exits.
  static const RefString* const kType = new RefString(InternedString("readystatechange").string());
  DispatchDocumentEvent(Event::CreateWithCurrentTime(*kType, false, false));
}

void Document::FinishedParsing() {
  // The state is content-loaded just while the handlers run and finished afterwards. As it is no
  // longer the parsing state, a handler that causes DetachParser to run does not get the parse
  // recorded as cut off.
  parsing_state_ = kParsingStateContentLoaded;
  ParserTimingRecord& timing = EnsureParserTimingRecord();
  timing.MarkParserStop(MonotonicSeconds());
  // A time already recorded (by an earlier parse) is kept.
  timing_marks_.MarkContentLoadedStart();
  static const RefString* const kType = new RefString(InternedString("DOMContentLoaded").string());
  DispatchDocumentEvent(Event::CreateWithCurrentTime(*kType, true, false));
  timing_marks_.MarkContentLoadedEnd();
  parsing_state_ = kParsingStateFinished;
  // Promise reactions the content-loaded handlers queued run before anything else follows
  // (never while script is forbidden; a script that ended the parse itself keeps its own until
  // it returns, as the engine runs none under a running script).
  if (v8::Isolate* isolate = MainEngineInstance()) PerformMicrotaskCheckpoint(isolate);
  // The frame is tested after the handlers and promise reactions have run, so the steps below are
  // skipped if one of them took the frame away. The two HTML hooks at the end run with or without
  // a frame.
  if (frame_ != nullptr) {
    // A document of a real load (not the frame's first) has its styles brought up to date.
    if (DomServices::Current().frame->LoaderState(frame_) >= 2) RunStyleUpdate();
    // With all its content there, a document whose sheets arrived earlier may start rendering.
    BeginLifecycleUpdatesIfRenderingReady();
    TraceContentLoaded(frame_);
    DomServices::Current().probes->DomContentLoadedEventFired(frame_);
  }
  // What the parser fetched ahead and no element took is not needed any more.
  DomServices::Current().html->ClearPreloads(*this);
  // The HTML layer completes the document once nothing delays its load, and fires the window's
  // load event.
  DomServices::Current().html->DocumentFinishedParsing(*this);
}

ParserTimingRecord& Document::EnsureParserTimingRecord() {
  if (parser_timing_ == nullptr) parser_timing_ = std::make_unique<ParserTimingRecord>(this);
  return *parser_timing_;
}

// Without an HTML layer a document is complete once it finished parsing
// (engine/dom/hooks/document_completion_step.h).
[[maybe_unused]] const bool kDocumentCompletionStepGiven = [] {
  // Registered by the initialiser of a constant, so linking this code in is enough and no start-up
  // call is needed. The step goes through SetReadyState and therefore fires readystatechange.
  SetDocumentCompletionStep(
      [](Document& document) { document.SetReadyState(kReadyStateComplete); });
  return true;
}();

void ReportDocumentCallbackException(ExecutionContext* owner, v8::Isolate* isolate,
                                     const v8::TryCatch& try_catch) {
  // With no owner, an owner that is not a document, or no HTML hooks, the exception is not
  // reported from here.
  if (owner == nullptr || !owner->IsDocument()) return;
  if (DomHtmlHooks* html = DomServices::Current().html) {
    html->ReportCallbackException(*static_cast<Document*>(owner), isolate, try_catch);
  }
}

void Document::DispatchDocumentEvent(Event* event) {
  // The one place the document's lifecycle events leave: dispatched at once, trusted.
  (void)DispatchTrustedEvent(event);
}

SharedAttributeStoreCache* Document::EnsureSharedAttributeStoreCache() {
  if (store_cache_ == nullptr) {
    store_cache_ = MakeGarbageCollected<SharedAttributeStoreCache>();
    HeapWriteBarrier(this, store_cache_);
  }
  return store_cache_;
}

void Document::set_context_feature_switches(ContextFeatureSwitches* switches) {
  feature_switches_ = switches;
  HeapWriteBarrier(this, switches);
}

ContextFeatureCache* Document::EnsureContextFeatureCache() {
  if (feature_cache_ == nullptr) {
    feature_cache_ = MakeGarbageCollected<ContextFeatureCache>();
    HeapWriteBarrier(this, feature_cache_);
  }
  return feature_cache_;
}

// The record script execution reads. --------------------------------------------------------------

void Document::SetDomain(const std::string& domain, BindingErrorState* errors) {
  // Counted before any check, so refused attempts are counted as well.
  if (frame_ != nullptr) CountFeatureUse(kDocumentSetDomainFeature);
  // The order of the checks decides which message script sees. A sandboxed document can also have
  // an opaque origin, and testing the sandbox first names the real cause.
  if (IsSandboxed(kSandboxDocumentDomain)) {
    errors->ThrowSecurityError(
        "document.domain cannot be set: the document is sandboxed without 'allow-same-origin'.",
        "document.domain cannot be set: the document is sandboxed without 'allow-same-origin'.");
    return;
  }
  if (origin().IsUnique()) {
    errors->ThrowSecurityError("document.domain cannot be set in a document of an opaque origin.",
                               "document.domain cannot be set in a document of an opaque origin.");
    return;
  }
  std::string canonical = CanonicalDomain(domain);
  if (canonical.empty()) {
    std::string message = "The domain '" + domain + "' is not a domain that can be set.";
    errors->ThrowSecurityError(message.c_str(), message.c_str());
    return;
  }
  // The current domain (the host until script set one) is what may be relaxed further.
  const std::string& host = origin().domain();
  // For the host a.example.com, example.com matches from index 2 and host[1] is a dot, so it is a
  // suffix; ample.com matches from index 4 but host[3] is 'x', so it is not. The strict size test
  // comes first and keeps the index from wrapping below zero. IP addresses have no parent domains
  // and must match whole.
  bool suffix = !runtime_base::IsIpAddressHost(host) && host.size() > canonical.size() &&
                host.compare(host.size() - canonical.size(), canonical.size(), canonical) == 0 &&
                host[host.size() - canonical.size() - 1] == '.';
  if (canonical != host && !suffix) {
    std::string message = "'" + canonical + "' is not a suffix of '" + host + "'.";
    errors->ThrowSecurityError(message.c_str(), message.c_str());
    return;
  }
  // A name without a dot, such as com, is refused as a relaxation, but the current domain may be
  // set again: localhost stays allowed on localhost.
  if (canonical != host && canonical.find('.') == std::string::npos) {
    std::string message = "'" + canonical + "' is a top-level domain.";
    errors->ThrowSecurityError(message.c_str(), message.c_str());
    return;
  }
  // Without a frame a valid domain is accepted silently: no exception is thrown and the origin
  // stays unchanged.
  if (frame_ == nullptr) return;
  security_state_.security_origin()->SetDomainFromDom(std::move(canonical));
  // Answers cached for the old domain are computed again.
  EnsureContextFeatureCache()->Revalidate(*this);
  // Called last, so the observer finds the new domain and the renewed feature answers in place.
  if (g_origin_observer != nullptr) g_origin_observer(this);
}

void Document::AddNamedItem(const InternedString& name, WrappableObject* element,
                            InProcessFrame* content_frame) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  // Add finds the list of this name or makes one, so elements that share a name are kept together
  // in one list.
  named_items_.Add(name.record()).first->value.Append({element, content_frame});
  // HTML documents also count their names. The count goes up with each entry added and down with
  // each one erased, so both must change together.
  if (IsHtmlDocument()) {
    auto* html = static_cast<HtmlDocument*>(this);
    html->AddNamedItemName(html->mutable_named_item_counts(), name);
  }
}

void Document::AddExtraNamedItem(const InternedString& name, WrappableObject* element) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  extra_named_items_.Add(name.record()).first->value.Append({element, nullptr});
  if (IsHtmlDocument()) {
    auto* html = static_cast<HtmlDocument*>(this);
    html->AddNamedItemName(html->mutable_id_named_item_counts(), name);
  }
}

void Document::RemoveNamedItem(const InternedString& name, WrappableObject* element) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  // Both tables are tried, so an element entered in each loses one entry from each. The erasing
  // comes before the class test because documents of other kinds fill the tables too. A count is
  // lowered only if its table really gave up an entry.
  bool named = Erase(named_items_, name, element);
  bool extra = Erase(extra_named_items_, name, element);
  if (!IsHtmlDocument()) return;
  auto* html = static_cast<HtmlDocument*>(this);
  if (named) html->RemoveNamedItemName(html->mutable_named_item_counts(), name);
  if (extra) html->RemoveNamedItemName(html->mutable_id_named_item_counts(), name);
}

void Document::RemoveExtraNamedItem(const InternedString& name, WrappableObject* element) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  // Only the extra table is touched, so an entry made by AddNamedItem for the same element stays.
  // Erase must remain the first operand, since it has to run for non-HTML documents as well.
  if (Erase(extra_named_items_, name, element) && IsHtmlDocument()) {
    auto* html = static_cast<HtmlDocument*>(this);
    html->RemoveNamedItemName(html->mutable_id_named_item_counts(), name);
  }
}

bool Document::NamedItemList::Remove(WrappableObject* element) {
  // The first entry lies in the object itself and the rest in more_. An empty list still has a
  // blank first_, which must not be compared with the element.
  if (count_ == 0) return false;
  if (first_.element == element) {
    // The next entry, if any, becomes the first.
    if (!more_.empty()) {
      // Order is kept: with A first and B, C in more_, removing A leaves B first, C in more_ and a
      // count of 2.
      first_ = more_.front();
      more_.erase(more_.begin());
    } else {
      first_ = NamedItem();
    }
    --count_;
    return true;
  }
  for (auto item = more_.begin(); item != more_.end(); ++item) {
    if (item->element == element) {
      more_.erase(item);
      --count_;
      // At most one entry goes per call, so an element entered twice under a name has to be
      // removed twice.
      return true;
    }
  }
  return false;
}

std::vector<Document::NamedItem> Document::NamedItemsOf(const InternedString& name) const {
  std::vector<NamedItem> items;
  if (name.IsNull()) return items;
  // The result is a copy, so it stays valid when the tables change. Named entries come before
  // extra ones, and an element present in both tables appears twice. A null or unknown name gives
  // an empty list.
  for (const auto* table : {&named_items_, &extra_named_items_}) {
    if (const auto* found = table->Find(name.record())) {
      found->value.ForEach([&items](const NamedItem& item) { items.push_back(item); });
    }
  }
  return items;
}

void Document::DidUpdateSecurityOrigin() {
  // Documents without a frame are not announced, which matches SetDomain, where the call to the
  // observer is reached only with a frame.
  if (frame_ != nullptr && g_origin_observer != nullptr) g_origin_observer(this);
}

// Replaces the observer set before; passing null turns the notifications off.
void SetDocumentOriginObserver(DocumentOriginObserver observer) { g_origin_observer = observer; }

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord Document::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  nullptr, nullptr, nullptr, nullptr, "Document",
    kWrapperClassIdNode << 1};

}  // namespace engine
