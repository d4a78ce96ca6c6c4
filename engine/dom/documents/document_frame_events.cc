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

const InternedString& ResizeType() {
  static const InternedString* type = new InternedString("resize");
  return *type;
}

// The type of the events DispatchQueuedEventsOfOneKind sends: media query lists' changes.
const InternedString& ChangeType() {
  static const InternedString* type = new InternedString("change");
  return *type;
}

double FiniteOrZero(double value) { return isfinite(value) ? value : 0; }

}  // namespace

AnimationFrameQueue* Document::EnsureAnimationFrameQueue() {
  if (animation_frame_queue_ == nullptr) {
    animation_frame_queue_ =
        MakeGarbageCollected<AnimationFrameQueue>(this, frame_ == nullptr ? 1 : 0);
    HeapWriteBarrier(this, animation_frame_queue_);
  }
  return animation_frame_queue_;
}

void Document::EnqueueAnimationFrameTask(std::function<void()> task) {
  EnsureAnimationFrameQueue()->QueueFrameTask(std::move(task));
}

void Document::EnqueueAnimationFrameEvent(Event* event) {
  EnsureAnimationFrameQueue()->EnqueueEvent(event);
}

void Document::EnqueueScrollEventForNode(Node* node) {
  const InternedString& scroll = GetEventTypeNames().scroll;
  Event* event = node->IsDocumentNode() ? CreateBubblingEvent(scroll) : CreateEvent(scroll);
  event->SetTarget(node);
  EnsureAnimationFrameQueue()->QueueEventOncePerFrame(event);
}

void Document::EnqueueResizeEvent() {
  Event* event = CreateEvent(ResizeType());
  if (EventTarget* window = DomServices::Current().html->WindowOf(*this)) event->SetTarget(window);
  EnsureAnimationFrameQueue()->QueueEventOncePerFrame(event);
}

void Document::DispatchQueuedEventsOfOneKind() {
  if (animation_frame_queue_ == nullptr) return;
  animation_frame_queue_->DispatchQueuedEvents(ChangeType());
}

Event* Document::CreateEventForScript(const RefString& interface_name, BindingErrorState* errors) {
  if (Event* event = CreateEventByInterfaceName(this, interface_name)) return event;
  RefString message;
  MakeConcatenatedString(
      CStringPart{"The provided event type ('"} + interface_name + "') is invalid.", &message);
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
  // The client point is the page point less the view's scroll offset.
  // FIXME: the page zoom divides both once touch input reaches zoomed pages.
  init.client = init.page;
  DomFrameHooks* frames = DomServices::Current().frame;
  if (FrameView* view =
          frames != nullptr && frame() != nullptr ? frames->ViewOf(frame()) : nullptr) {
    float scroll_x = 0;
    float scroll_y = 0;
    frames->ViewScrollOffset(view, &scroll_x, &scroll_y);
    init.client = {init.page.x - scroll_x, init.page.y - scroll_y};
  }
  return MakeGarbageCollected<Touch>(target, init);
}

Attr* Document::CreateAttribute(const RefString& name, BindingErrorState* errors) {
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
  if (skip_namespace_checks) {
    InternedString prefix;
    InternedString local_name;
    if (!ParseQualifiedName(qualified_name, &prefix, &local_name, errors)) return nullptr;
    InternedString ns = namespace_uri.IsEmpty() ? InternedString() : InternedString(namespace_uri);
    name = QualifiedName::Create(prefix, local_name, ns);
  } else {
    name = ValidateQualifiedNameForNamespace(namespace_uri, qualified_name, errors);
    if (name == nullptr) return nullptr;
  }
  QualifiedNameRef qualified = QualifiedNameRef::Adopt(name);
  return Attr::Create(this, qualified.get(), InternedString("").string());
}

}  // namespace engine
