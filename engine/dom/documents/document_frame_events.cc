// The document's work for the next animation frame (queued scroll and resize events and tasks)
// and its script factories of events, touches and attribute nodes.

#include <math.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_factory.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/plain_event_factories.h"
#include "engine/dom/events/touch_list.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

// Allocated on first use and never deleted, so the reference stays valid even while statics are
// destroyed at exit.
const InternedString& ResizeType() {
  static const InternedString* type = new InternedString("resize");
  return *type;
}

// The type of the events DispatchQueuedEventsOfOneKind sends: media query lists' changes.
const InternedString& ChangeType() {
  static const InternedString* type = new InternedString("change");
  return *type;
}

// Maps NaN and both infinities to 0; an infinity isn't clamped to some largest value. Float
// arguments widen to double on the way in, which changes no value.
double FiniteOrZero(double value) { return isfinite(value) ? value : 0; }

}  // namespace

// The suspension count is settled once, when the queue is made. Later calls return the same queue
// without looking at the page again, so a queue begun at 1 services no frame until Resume is
// called on it.
AnimationFrameQueue* Document::EnsureAnimationFrameQueue() {
  if (animation_frame_queue_ == nullptr) {
    // Without a page to produce frames the queue starts suspended.
    bool has_page = frame_ != nullptr && DomServices::Current().frame->HasPage(frame_);
    animation_frame_queue_ = MakeGarbageCollected<AnimationFrameQueue>(this, has_page ? 0 : 1);
    // Reports the new reference from document to queue to the collector; a store it isn't told of
    // could leave the queue looking unreachable.
    HeapWriteBarrier(this, animation_frame_queue_);
  }
  return animation_frame_queue_;
}

void Document::EnqueueAnimationFrameTask(std::function<void()> task) {
  EnsureAnimationFrameQueue()->QueueFrameTask(std::move(task));
}

// The target is the caller's to set, as nothing here does it. The event also doesn't go through
// QueueEventOncePerFrame, unlike the scroll and resize events below.
void Document::EnqueueAnimationFrameEvent(Event* event) {
  EnsureAnimationFrameQueue()->EnqueueEvent(event);
}

void Document::EnqueueScrollEventForNode(Node* node) {
  const InternedString& scroll = GetEventTypeNames().scroll;
  Event* event = node->IsDocumentNode() ? CreateBubblingEvent(scroll) : CreateEvent(scroll);
  // Set before queueing, because the queue keeps one waiting event per target: two scrolls of one
  // element before a frame give one event.
  event->SetTarget(node);
  EnsureAnimationFrameQueue()->QueueEventOncePerFrame(event);
}

void Document::EnqueueResizeEvent() {
  Event* event = CreateEvent(ResizeType());
  if (EventTarget* window = DomServices::Current().html->WindowOf(*this)) event->SetTarget(window);
  EnsureAnimationFrameQueue()->QueueEventOncePerFrame(event);
}

void Document::QueueViewportResizeEvent() {
  EventTarget* viewport = DomServices::Current().html->VisualViewportOf(*this);
  // Leaves before EnsureAnimationFrameQueue, so a document without a visual viewport doesn't get a
  // queue made for nothing.
  if (viewport == nullptr) return;
  Event* event = CreateEvent(ResizeType());
  event->SetTarget(viewport);
  EnsureAnimationFrameQueue()->QueueEventOncePerFrame(event);
}

// Has the same type as the document's own scroll event but another target, so the two aren't
// merged and both can wait for one frame. This one doesn't bubble.
void Document::QueueViewportScrollEvent() {
  EventTarget* viewport = DomServices::Current().html->VisualViewportOf(*this);
  if (viewport == nullptr) return;
  Event* event = CreateEvent(GetEventTypeNames().scroll);
  event->SetTarget(viewport);
  EnsureAnimationFrameQueue()->QueueEventOncePerFrame(event);
}

// Runs ahead of the frame and leaves scroll events, resize events and tasks waiting. It reads the
// member directly because a queue that was never made can hold nothing to send.
void Document::DispatchQueuedEventsOfOneKind() {
  if (animation_frame_queue_ == nullptr) return;
  // Change events go before the listeners here; a serviced frame tells the listeners first.
  animation_frame_queue_->DispatchQueuedEvents(ChangeType());
  animation_frame_queue_->NotifyMediaQueryListeners();
}

Event* Document::CreateEventForScript(const RefString& interface_name, BindingErrorState* errors) {
  // Null means the name is unknown or its interface is switched off, as TouchEvent can be. Both
  // end in the same error; "NoSuchEvent" gives "There is no event interface named 'NoSuchEvent'."
  if (Event* event = CreateEventByInterfaceName(this, interface_name)) return event;
  RefString message;
  MakeConcatenatedString(CStringPart{"There is no event interface named '"} + interface_name + "'.",
                         &message);
  errors->ThrowDomException(kNotSupportedErrorCode, message);
  return nullptr;
}

Touch* Document::CreateTouch(EventTarget* window, EventTarget* target, int32_t identifier,
                             double page_x, double page_y, double screen_x, double screen_y,
                             double radius_x, double radius_y, float rotation_angle, float force) {
  Touch::Init init;
  init.identifier = identifier;
  init.page = {static_cast<float>(FiniteOrZero(page_x)), static_cast<float>(FiniteOrZero(page_y))};
  init.screen = {static_cast<float>(FiniteOrZero(screen_x)),
                 static_cast<float>(FiniteOrZero(screen_y))};
  init.radius = {static_cast<float>(FiniteOrZero(radius_x)),
                 static_cast<float>(FiniteOrZero(radius_y))};
  init.rotation_angle = static_cast<float>(FiniteOrZero(rotation_angle));
  init.force = static_cast<float>(FiniteOrZero(force));
  // Tested after the clean-up of the numbers, so a NaN radius doesn't count as a detail.
  if (init.radius.x != 0 || init.radius.y != 0 || init.rotation_angle != 0 || init.force != 0) {
    CountFeatureUse(kTouchContactDetailsFeature);
  }
  // The frame of the given window when it is one of this process, else the document's.
  InProcessFrame* frame = frame_;
  // A window whose context isn't a document leaves this document's frame in place. One whose
  // document has no frame sets the frame to null, and the scroll and zoom steps are then skipped.
  if (window != nullptr && window->IsWindow()) {
    ExecutionContext* context = window->GetExecutionContext();
    if (context != nullptr && context->IsDocument())
      frame = static_cast<Document*>(context)->frame();
  }
  // The client point is the page point less the view's scroll offset (both in CSS pixels); the
  // absolute location is the page point in the frame's zoomed pixels.
  init.client = init.page;
  float zoom = 1;
  DomFrameHooks* frame_hooks = DomServices::Current().frame;
  if (frame != nullptr && frame_hooks != nullptr) {
    DomFrameHooks& frames = *frame_hooks;
    if (FrameView* view = frames.ViewOf(frame)) {
      float scroll_x = 0;
      float scroll_y = 0;
      frames.ViewScrollOffset(view, &scroll_x, &scroll_y);
      init.client = {init.page.x - scroll_x, init.page.y - scroll_y};
    }
    float device_scale = 1;
    // The negated test also catches NaN, which "zoom <= 0" would let through. The reset matters on
    // failure too, since the call was handed zoom to write to. device_scale is fetched along with
    // it but not used.
    if (!frames.PageScaleFactors(frame, &device_scale, &zoom) || !(zoom > 0)) zoom = 1;
  }
  // Scaled from the page point, not the client point, so scrolling doesn't change it: page x 40 at
  // zoom 1.5 gives 60.
  init.absolute_location = {runtime_base::SubpixelLength::FromFloat(init.page.x * zoom),
                            runtime_base::SubpixelLength::FromFloat(init.page.y * zoom)};
  return MakeGarbageCollected<Touch>(target, init);
}

Attr* Document::CreateAttribute(const RefString& name, BindingErrorState* errors) {
  // Lower-cased before parsing, so "ABC" becomes "abc" in an HTML document and stays as it is in
  // others.
  RefString text = IsHtmlDocument() ? AsciiLowerCase(name) : name;
  InternedString prefix;
  InternedString local_name;
  if (!ParseQualifiedName(text, &prefix, &local_name, errors)) return nullptr;
  QualifiedNameRef qualified =
      QualifiedNameRef::Adopt(QualifiedName::Create(prefix, local_name, InternedString()));
  return Attr::Create(this, qualified.get(), InternedString("").string());
}

Attr* Document::CreateAttributeNS(const RefString& namespace_uri, const RefString& qualified_name,
                                  BindingErrorState* errors, bool skip_namespace_checks) {
  QualifiedName* name = nullptr;
  // Skipping the checks still parses the name, so bad syntax is refused; what goes untested is
  // whether prefix and namespace fit each other.
  if (skip_namespace_checks) {
    InternedString prefix;
    InternedString local_name;
    if (!ParseQualifiedName(qualified_name, &prefix, &local_name, errors)) return nullptr;
    // An empty namespace is stored as the null one, so both spellings of "no namespace" give equal
    // names.
    InternedString ns = namespace_uri.IsEmpty() ? InternedString() : InternedString(namespace_uri);
    name = QualifiedName::Create(prefix, local_name, ns);
  } else {
    name = ValidateQualifiedNameForNamespace(namespace_uri, qualified_name, errors);
    if (name == nullptr) return nullptr;
  }
  // Takes over the reference either branch obtained, so it is released on return in one place.
  QualifiedNameRef qualified = QualifiedNameRef::Adopt(name);
  return Attr::Create(this, qualified.get(), InternedString("").string());
}

}  // namespace engine
