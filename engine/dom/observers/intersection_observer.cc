#include "engine/dom/observers/intersection_observer.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

using runtime_base::LengthType;

// The task source of deliveries: the DOM manipulation source.
constexpr int32_t kIntersectionObserverTaskType = 1;

// A rectangle in CSS pixels.
struct PixelRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float MaxX() const { return x + width; }
  float MaxY() const { return y + height; }
};

// The border box of `element` in its document's coordinates; false without a box.
bool BorderBoxOf(Element* element, PixelRect* out) {
  LayoutNode* layout_node = element->GetLayoutNode();
  if (layout_node == nullptr) return false;
  runtime_base::SubpixelRect rect;
  if (!DomServices::Current().layout->BoxBorderRectInDocument(layout_node, &rect)) return false;
  *out = {rect.x().ToFloat(), rect.y().ToFloat(), rect.width().ToFloat(), rect.height().ToFloat()};
  return true;
}

FrameView* ViewOfDocument(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  return frame != nullptr ? DomServices::Current().frame->ViewOf(frame) : nullptr;
}

// The viewport of `document` in its client coordinates; false without a view.
bool ViewportOf(Document* document, PixelRect* out) {
  FrameView* view = ViewOfDocument(document);
  double width = 0;
  double height = 0;
  if (view == nullptr || !DomServices::Current().frame->ViewportSize(view, &width, &height)) {
    return false;
  }
  *out = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return true;
}

float MarginPixels(const Length& margin, float reference) {
  if (margin.IsPercent()) return margin.Value() * reference / 100.0f;
  if (margin.IsFixed()) return margin.Value();
  return 0;
}

// Whole pixels: each edge rounds to the nearest one, so adjacent rectangles stay adjacent.
DomRectReadOnly* SnappedRect(const PixelRect& rect) {
  double x = std::round(rect.x);
  double y = std::round(rect.y);
  return DomRectReadOnly::Create(x, y, std::round(rect.MaxX()) - x, std::round(rect.MaxY()) - y);
}

bool IsMainFrameDocument(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  if (frame == nullptr) return false;
  DomFrameHooks& frames = *DomServices::Current().frame;
  return frames.OwnerElementOf(frame) == nullptr && frames.OwnerDocumentOf(frame) == nullptr;
}

}  // namespace

// IntersectionObserverEntry ----------------------------------------------------------------------

void IntersectionObserverEntry::Trace(GcTracer* tracer) const {
  tracer->TraceMember(bounding_client_rect_);
  tracer->TraceMember(root_bounds_);
  tracer->TraceMember(intersection_rect_);
  tracer->TraceMember(target_);
}

// IntersectionObserverRegistration ---------------------------------------------------------------

IntersectionObserverRegistration::IntersectionObserverRegistration(IntersectionObserver* observer,
                                                                   Element* target)
    : observer_(observer), target_(target), flags_(kNoThresholdIndex << 1) {}

void IntersectionObserverRegistration::Trace(GcTracer* tracer) const {
  tracer->TraceMember(observer_);
  tracer->TraceWeakMember(&target_);
}

void IntersectionObserverRegistration::ComputeIntersection(double time) {
  if (target_ == nullptr || observer_ == nullptr) return;
  Element* root = observer_->root();
  PixelRect target_rect;
  PixelRect root_rect;
  bool has_target = target_->IsConnected() && BorderBoxOf(target_, &target_rect);
  // The target must lie in the root's subtree; the viewport takes any target of its document.
  bool computable = false;
  if (has_target) {
    if (root == nullptr) {
      computable = ViewportOf(target_->document(), &root_rect);
    } else {
      computable =
          root->IsConnected() && target_->IsDescendantOf(root) && BorderBoxOf(root, &root_rect);
    }
  }
  // Client coordinates: the document's rectangles less the scroll offset of its view, so that a
  // target scrolled out of the viewport stops intersecting it.
  FrameView* view = computable ? ViewOfDocument(target_->document()) : nullptr;
  if (view != nullptr) {
    float scroll_x = 0;
    float scroll_y = 0;
    DomServices::Current().frame->ViewScrollOffset(view, &scroll_x, &scroll_y);
    target_rect.x -= scroll_x;
    target_rect.y -= scroll_y;
    if (root != nullptr) {
      root_rect.x -= scroll_x;
      root_rect.y -= scroll_y;
    }
  }
  bool intersecting = false;
  PixelRect intersection;
  if (computable) {
    float top = MarginPixels(observer_->root_margin(0), root_rect.height);
    float right = MarginPixels(observer_->root_margin(1), root_rect.width);
    float bottom = MarginPixels(observer_->root_margin(2), root_rect.height);
    float left = MarginPixels(observer_->root_margin(3), root_rect.width);
    root_rect = {root_rect.x - left, root_rect.y - top, root_rect.width + left + right,
                 root_rect.height + top + bottom};
    // Edge-adjacent rectangles intersect (with no area).
    float x = std::max(target_rect.x, root_rect.x);
    float y = std::max(target_rect.y, root_rect.y);
    float max_x = std::min(target_rect.MaxX(), root_rect.MaxX());
    float max_y = std::min(target_rect.MaxY(), root_rect.MaxY());
    if (max_x >= x && max_y >= y) {
      intersecting = true;
      intersection = {x, y, max_x - x, max_y - y};
    }
  }
  float ratio = 0;
  uint32_t index = 0;
  if (intersecting) {
    if (target_rect.width <= 0 || target_rect.height <= 0) {
      ratio = kFullIntersectionRatio;
    } else {
      ratio = (intersection.width * intersection.height) / (target_rect.width * target_rect.height);
    }
    const std::vector<float>& thresholds = observer_->thresholds();
    while (index < thresholds.size() && index < kNoThresholdIndex - 1 &&
           ratio >= thresholds[index]) {
      ++index;
    }
  }
  if (index == last_threshold_index()) return;
  DomRectReadOnly* root_bounds =
      should_report_root_bounds() && computable ? SnappedRect(root_rect) : nullptr;
  auto* entry = MakeGarbageCollected<IntersectionObserverEntry>(
      time, ratio, SnappedRect(target_rect), root_bounds, SnappedRect(intersection), target_,
      intersecting);
  SetLastThresholdIndex(index);
  observer_->EnqueueEntry(entry);
}

void IntersectionObserverRegistration::Disconnect() {
  if (target_ != nullptr && observer_ != nullptr) {
    if (IntersectionNodeRecords* records = target_->IntersectionRecords()) {
      records->Remove(observer_);
    }
  }
  observer_ = nullptr;
}

void IntersectionObserverRegistration::UpdateShouldReportRootBounds() {
  bool report = observer_ != nullptr && !observer_->has_implicit_root();
  // Note: the rectangle of the main frame's viewport is shown only to targets of the main
  // frame's own document; a subframe's targets get none whatever its origin.
  if (!report && target_ != nullptr) report = IsMainFrameDocument(target_->document());
  flags_ = report ? (flags_ | 1u) : (flags_ & ~1u);
}

// IntersectionNodeRecords ------------------------------------------------------------------------

void IntersectionNodeRecords::Trace(GcTracer* tracer) const {
  TraceHashTableBacking(table_, tracer);
}

KILN_DEFINE_DECLARED_MEMBER_TRACE(IntersectionNodeRecords)

IntersectionObserverRegistration* IntersectionNodeRecords::RegistrationFor(
    IntersectionObserver* observer) const {
  auto* bucket = table_.Find(observer);
  return bucket != nullptr ? bucket->value : nullptr;
}

void IntersectionNodeRecords::Add(IntersectionObserver* observer,
                                  IntersectionObserverRegistration* registration) {
  auto [bucket, added] = table_.Add(observer, registration);
  bucket->value = registration;
  HeapWriteBarrier(this, observer);
  HeapWriteBarrier(this, registration);
}

void IntersectionNodeRecords::Remove(IntersectionObserver* observer) { table_.RemoveKey(observer); }

IntersectionNodeRecords* ElementExtraData::EnsureIntersectionRecords() {
  if (intersection_records_ == nullptr) {
    intersection_records_ = MakeGarbageCollected<IntersectionNodeRecords>();
    HeapWriteBarrier(this, intersection_records_);
  }
  return intersection_records_;
}

IntersectionNodeRecords* Element::EnsureIntersectionRecords() {
  return static_cast<ElementExtraData*>(EnsureExtraData())->EnsureIntersectionRecords();
}

IntersectionNodeRecords* Element::IntersectionRecords() const {
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->intersection_records() : nullptr;
}

// IntersectionObserver ---------------------------------------------------------------------------

void IntersectionObserver::ParseRootMargin(const RefString& text, std::vector<Length>* out,
                                           BindingErrorState& errors) {
  int32_t result = DomServices::Current().style->ParseRootMarginLengths(text, out);
  if (result == 1) {
    errors.ThrowDomException(kSyntaxErrorCode, kRootMarginUnitMessage);
  } else if (result != 0) {
    errors.ThrowDomException(kSyntaxErrorCode, kRootMarginCountMessage);
  }
}

void IntersectionObserver::ParseThresholds(const std::vector<double>& values,
                                           std::vector<float>* out, BindingErrorState& errors) {
  size_t first = out->size();
  for (double value : values) out->push_back(static_cast<float>(value));
  for (size_t i = first; i < out->size(); ++i) {
    float value = (*out)[i];
    if (isnan(value) || value < 0 || value > 1) {
      errors.ThrowSecondNativeError(kThresholdRangeMessage);
      break;
    }
  }
  std::sort(out->begin(), out->end());
}

IntersectionObserver* IntersectionObserver::Construct(IntersectionObserverCallbackHolder* delegate,
                                                      Element* root,
                                                      const std::vector<Length>& root_margin,
                                                      const std::vector<float>& thresholds) {
  auto* observer =
      MakeGarbageCollected<IntersectionObserver>(delegate, root, root_margin, thresholds);
  if (Document* document = observer->TrackingDocument()) {
    DocumentIntersectionTracker::ForDocument(document)->AddTrackedObserver(observer);
  }
  return observer;
}

IntersectionObserver::IntersectionObserver(IntersectionObserverCallbackHolder* delegate,
                                           Element* root, const std::vector<Length>& root_margin,
                                           const std::vector<float>& thresholds)
    : delegate_(delegate), root_(root), thresholds_(thresholds) {
  if (root == nullptr) flags_ |= 1;
  // The margin shorthand's order: top, right, bottom, left; a missing side copies its opposite.
  size_t count = std::min<size_t>(root_margin.size(), 4);
  if (count >= 1) {
    for (Length& side : root_margin_) side = root_margin[0];
  }
  if (count >= 2) root_margin_[1] = root_margin_[3] = root_margin[1];
  if (count >= 3) root_margin_[2] = root_margin[2];
  if (count >= 4) root_margin_[3] = root_margin[3];
}

void IntersectionObserver::Trace(GcTracer* tracer) const {
  if (delegate_ != nullptr) TraceGcElement(tracer, delegate_);
  tracer->TraceWeakMember(&root_);
  registrations_.Trace(tracer);
  TraceVectorMember(pending_, tracer);
  TraceVectorMember(delivering_, tracer);
}

Document* IntersectionObserver::TrackingDocument() const {
  if (!has_implicit_root()) return root_ != nullptr ? root_->document() : nullptr;
  return DelegateDocument();
}

Document* IntersectionObserver::DelegateDocument() const {
  ExecutionContext* context = delegate_ != nullptr ? delegate_->GetExecutionContext() : nullptr;
  return context != nullptr && context->IsDocument() ? static_cast<Document*>(context) : nullptr;
}

void IntersectionObserver::Observe(Element* target) {
  if (!HasUsableRoot() || target == nullptr || target == root_) return;
  Document* document = target->document();
  if (document == nullptr || document->frame() == nullptr) return;
  IntersectionNodeRecords* records = target->EnsureIntersectionRecords();
  if (records->RegistrationFor(this) != nullptr) return;
  auto* registration = MakeGarbageCollected<IntersectionObserverRegistration>(this, target);
  registration->UpdateShouldReportRootBounds();
  records->Add(this, registration);
  registrations_.Add(registration);
  HeapWriteBarrier(this, registration);
  // An observer that left its tracker (its root died and came back) joins it again.
  if (Document* tracking = TrackingDocument()) {
    DocumentIntersectionTracker::ForDocument(tracking)->AddTrackedObserver(this);
  }
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (FrameView* view = ViewOfDocument(document)) frames.ScheduleVisualUpdate(view);
}

void IntersectionObserver::Unobserve(Element* target) {
  if (target == nullptr) return;
  IntersectionNodeRecords* records = target->IntersectionRecords();
  IntersectionObserverRegistration* registration =
      records != nullptr ? records->RegistrationFor(this) : nullptr;
  if (registration == nullptr) return;
  registrations_.Remove(registration);
  registration->Disconnect();
}

void IntersectionObserver::Disconnect() {
  // The set is emptied first: each disconnect changes its target's records.
  GcHeapVector<IntersectionObserverRegistration*> moved;
  for (IntersectionObserverRegistration* registration : registrations_) moved.Append(registration);
  for (IntersectionObserverRegistration* registration : moved) registrations_.Remove(registration);
  for (IntersectionObserverRegistration* registration : moved) registration->Disconnect();
  moved.Clear();
  pending_.Clear();
}

void IntersectionObserver::ComputeIntersections() {
  if (!HasUsableRoot()) return;
  // A root out of its document stops the measurement until it is inserted again.
  if (root_ != nullptr && !root_->IsConnected()) return;
  ExecutionContext* context = delegate_ != nullptr ? delegate_->GetExecutionContext() : nullptr;
  if (context == nullptr || !context->IsDocument()) return;
  double now = 0;
  if (!DomServices::Current().html->WindowClockNow(*static_cast<Document*>(context), &now)) return;
  // Copied first: a registration's entry may not change the set, but a collection may shrink it.
  GcHeapVector<IntersectionObserverRegistration*> registrations;
  for (IntersectionObserverRegistration* registration : registrations_) {
    registrations.Append(registration);
  }
  for (IntersectionObserverRegistration* registration : registrations) {
    registration->ComputeIntersection(now);
  }
  registrations.Clear();
}

void IntersectionObserver::EnqueueEntry(IntersectionObserverEntry* entry) {
  pending_.Append(entry);
  HeapWriteBarrier(this, entry);
  if (Document* document = DelegateDocument()) {
    DocumentIntersectionTracker::ForDocument(document)->AddPendingObserver(this);
  }
}

void IntersectionObserver::Deliver() {
  // A delivery asked for from inside the callback waits for the next task.
  if (pending_.empty() || delegate_ == nullptr || !delivering_.empty()) return;
  // Entries queued by the callback itself wait for the next delivery.
  for (IntersectionObserverEntry* entry : pending_) delivering_.Append(entry);
  pending_.Clear();
  delegate_->Deliver(delivering_, *this);
  delivering_.Clear();
}

RefString IntersectionObserver::RootMarginText() const {
  std::string text;
  for (int side = 0; side < 4; ++side) {
    const Length& length = root_margin_[side];
    int64_t value = length.IsCalculated() ? 0 : static_cast<int64_t>(length.Value());
    if (side > 0) text += ' ';
    text += std::to_string(value);
    text += length.IsPercent() ? "%" : "px";
  }
  RefString result;
  MakeRefString(&result, text.c_str());
  return result;
}

// NativeIntersectionCallback ---------------------------------------------------------------------

NativeIntersectionCallback::NativeIntersectionCallback(Document* document, Callback callback)
    : document_(document), callback_(std::move(callback)) {}

void NativeIntersectionCallback::Trace(GcTracer* tracer) const { tracer->TraceMember(document_); }

void NativeIntersectionCallback::Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
                                         IntersectionObserver& observer) {
  if (callback_) callback_(entries, observer);
}

ExecutionContext* NativeIntersectionCallback::GetExecutionContext() const {
  if (document_ == nullptr || document_->IsContextDestroyed()) return nullptr;
  return document_;
}

// DocumentIntersectionTracker --------------------------------------------------------------------

DocumentIntersectionTracker* DocumentIntersectionTracker::ForDocument(Document* document) {
  return document->EnsureIntersectionTracker();
}

DocumentIntersectionTracker* Document::EnsureIntersectionTracker() {
  if (intersection_tracker_ == nullptr) {
    intersection_tracker_ = MakeGarbageCollected<DocumentIntersectionTracker>(this);
    HeapWriteBarrier(this, intersection_tracker_);
  }
  return intersection_tracker_;
}

KILN_DEFINE_DECLARED_MEMBER_TRACE(DocumentIntersectionTracker)

void DocumentIntersectionTracker::Trace(GcTracer* tracer) const {
  tracer->TraceWeakMember(&document_);
  tracked_.Trace(tracer);
  pending_.Trace(tracer);
  TraceVectorMember(working_, tracer);
  TraceVectorMember(delivering_, tracer);
}

void DocumentIntersectionTracker::AddTrackedObserver(IntersectionObserver* observer) {
  tracked_.Add(observer);
  HeapWriteBarrier(this, observer);
}

void DocumentIntersectionTracker::RemoveTrackedObserver(IntersectionObserver* observer) {
  tracked_.Remove(observer);
}

void DocumentIntersectionTracker::ComputeTrackedObservations() {
  for (IntersectionObserver* observer : tracked_) working_.Append(observer);
  for (IntersectionObserver* observer : working_) {
    // An observer whose root died stops for good: its registrations leave their targets.
    if (!observer->HasUsableRoot()) {
      observer->Disconnect();
      tracked_.Remove(observer);
      continue;
    }
    observer->ComputeIntersections();
  }
  working_.Clear();
}

void DocumentIntersectionTracker::AddPendingObserver(IntersectionObserver* observer) {
  pending_.Add(observer);
  HeapWriteBarrier(this, observer);
  ScheduleDelivery();
}

void DocumentIntersectionTracker::ScheduleDelivery() {
  if (delivery_scheduled_ || document_ == nullptr) return;
  delivery_scheduled_ = true;
  RefString name;
  MakeRefString(&name, "IntersectionObserver delivery");
  document_->PostTask(
      kIntersectionObserverTaskType, KILN_FROM_HERE,
      [](ExecutionContext* context) {
        auto* document = static_cast<Document*>(context);
        if (document == nullptr) return;
        if (DocumentIntersectionTracker* tracker = document->intersection_tracker()) {
          tracker->DeliverPending();
        }
      },
      name);
}

void DocumentIntersectionTracker::DeliverPending() {
  delivery_scheduled_ = false;
  if (document_ == nullptr || document_->IsContextDestroyed()) {
    for (IntersectionObserver* observer : pending_) working_.Append(observer);
    for (IntersectionObserver* observer : working_) pending_.Remove(observer);
    working_.Clear();
    return;
  }
  if (document_->IsContextPaused()) {
    delivery_deferred_ = true;
    return;
  }
  for (IntersectionObserver* observer : pending_) working_.Append(observer);
  for (IntersectionObserver* observer : working_) pending_.Remove(observer);
  // Observers that queue entries again from a callback wait for the next task.
  for (IntersectionObserver* observer : working_) delivering_.Append(observer);
  working_.Clear();
  for (IntersectionObserver* observer : delivering_) observer->Deliver();
  delivering_.Clear();
}

void Document::ContextResumed() {
  if (intersection_tracker_ != nullptr) intersection_tracker_->ContextUnpaused();
}

void DocumentIntersectionTracker::ContextUnpaused() {
  if (!delivery_deferred_) return;
  delivery_deferred_ = false;
  ScheduleDelivery();
}

}  // namespace engine
