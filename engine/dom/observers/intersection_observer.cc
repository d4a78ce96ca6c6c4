/*
 * Measures observed elements against a root and hands threshold crossings to a delegate in a later
 * task. A document's tracker walks its observers, each observer walks its registrations, and a
 * registration queues an entry when its threshold index has changed. A queued entry marks its
 * observer as pending in the tracker of the delegate's document, whose posted task then delivers.
 * Observing links the observer's registration set, the target's records and a tracker's set, which
 * must stay in step. Roots, targets and tracked observers are held weakly, so a collection can
 * null or drop them between calls.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/observers/intersection_observer.h"

#include "engine/dom/observers/intersection_rects.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/trace/trace_scope.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

using runtime_base::LengthType;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

// The trace category of the measurements.
constexpr char kIntersectionTraceCategory[] = "kiln.engine";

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

// Whole pixels: each edge rounds to the nearest one, so adjacent rectangles stay adjacent.
DomRectReadOnly* SnappedRect(const PixelRect& rect) {
  // The width comes from the rounded edges, not from rounding the width itself. With x 10.4 and
  // width 5.3, the edges 10.4 and 15.7 become 10 and 16, so the width is 6, and a neighbour that
  // starts at 15.7 also starts at 16.
  double x = std::round(rect.x);
  double y = std::round(rect.y);
  return DomRectReadOnly::Create(x, y, std::round(rect.MaxX()) - x, std::round(rect.MaxY()) - y);
}

DomFrameHooks& Frames() { return *DomServices::Current().frame; }

// Null for a null document or one without a frame, so callers test the view before using it.
FrameView* ViewOfDocument(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  return frame != nullptr ? Frames().ViewOf(frame) : nullptr;
}

// A frame counts as the main one when the hooks report neither an owner element nor an owner
// document for it. A document without a frame does not qualify.
bool IsMainFrameDocument(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  if (frame == nullptr) return false;
  return Frames().OwnerElementOf(frame) == nullptr && Frames().OwnerDocumentOf(frame) == nullptr;
}

PixelRect ToPixels(const SubpixelRect& rect) {
  return {rect.x().ToFloat(), rect.y().ToFloat(), rect.width().ToFloat(), rect.height().ToFloat()};
}

}  // namespace

// IntersectionObserverEntry ----------------------------------------------------------------------

void IntersectionObserverEntry::Trace(GcTracer* tracer) const {
  // The target is traced strongly here, unlike in a registration: an entry that is still reachable
  // keeps its target alive.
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
  // Either end may be gone: Disconnect nulls observer_, and a collection may null target_. The
  // observer walks a copied list, so a registration dropped during that walk can still get here.
  if (target_ == nullptr || observer_ == nullptr) return;
  // The viewport of the top frame grows by the margin only where the target's document may see
  // that viewport; an element root always does.
  std::vector<Length> margin;
  if (!observer_->has_implicit_root() || should_report_root_bounds()) {
    margin.assign(observer_->root_margins(), observer_->root_margins() + 4);
  }
  IntersectionRects rects(observer_->root(), target_, margin, should_report_root_bounds());
  rects.Run();
  const bool intersecting = rects.does_intersect();
  const PixelRect target_rect = ToPixels(rects.target_rect());
  const PixelRect intersection = ToPixels(rects.intersection_rect());
  float ratio = 0;
  uint32_t index = 0;
  if (intersecting) {
    // A target without area would divide by zero below. Once it intersects, it counts as fully
    // visible and so reaches thresholds up to 1.
    if (target_rect.width <= 0 || target_rect.height <= 0) {
      ratio = kFullIntersectionRatio;
    } else {
      // A 100 by 50 target with 50 by 50 of it visible gives 2500 / 5000 = 0.5.
      ratio = (intersection.width * intersection.height) / (target_rect.width * target_rect.height);
    }
    // The thresholds crossed: every leading one the ratio reaches (a NaN ratio reaches none).
    const std::vector<float>& thresholds = observer_->thresholds();
    // The loop stops at the first threshold not reached, so the list must be ascending. With
    // thresholds 0, 0.5 and 1, a ratio of 0.5 gives index 2. The cap keeps results below
    // kNoThresholdIndex, which must stay distinct from a real index.
    while (index < thresholds.size() && index < kNoThresholdIndex - 1 &&
           ratio >= thresholds[index]) {
      ++index;
    }
  }
  // Movement between two thresholds is silent: with 0, 0.5 and 1, going from 0.6 to 0.7 stays at
  // index 2. The initial index matches no result, so a first measurement queues an entry even for
  // a target that does not intersect, whose index is 0.
  if (index == last_threshold_index()) return;
  // Not computable: the entry reports all-zero rectangles and no root.
  DomRectReadOnly* root_bounds = rects.can_compute() && rects.report_root_bounds()
                                     ? SnappedRect(ToPixels(rects.root_rect()))
                                     : nullptr;
  // Snapping happens only now, after the ratio was taken from the unsnapped rectangles, so
  // rounding to whole pixels cannot move a target across a threshold.
  auto* entry = MakeGarbageCollected<IntersectionObserverEntry>(
      time, ratio, SnappedRect(target_rect), root_bounds,
      SnappedRect(intersecting ? intersection : PixelRect{}), target_, intersecting);
  SetLastThresholdIndex(index);
  observer_->EnqueueEntry(entry);
}

// Undoes the target's side of the link. Unobserve and the observer's own Disconnect take the
// registration out of the observer's set before calling this.
void IntersectionObserverRegistration::Disconnect() {
  if (target_ != nullptr && observer_ != nullptr) {
    // The records are keyed by observer, so this removal has to come before observer_ is nulled.
    if (IntersectionNodeRecords* records = target_->IntersectionRecords()) {
      records->Remove(observer_);
    }
  }
  observer_ = nullptr;
}

// The answer depends on the document and frame the target has at this moment, so Observe asks for
// it once and ActivateObservers asks again.
void IntersectionObserverRegistration::UpdateShouldReportRootBounds() {
  bool report = observer_ != nullptr && !observer_->has_implicit_root();
  // The viewport of the top frame is shown to the targets of documents that may reach the top
  // frame's: its own, and those of subframes of its origin.
  if (!report && target_ != nullptr) {
    Document* document = target_->document();
    InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
    report = frame != nullptr && (IsMainFrameDocument(document) ||
                                  !DomServices::Current().frame->IsCrossOriginToTop(frame));
  }
  // Bit 0 holds the answer and bits 1 to 30 the threshold index, which this write must preserve.
  // Index 2 with reporting on is stored as 5; turning reporting off gives 4.
  flags_ = report ? (flags_ | 1u) : (flags_ & ~1u);
}

// IntersectionNodeRecords ------------------------------------------------------------------------

void IntersectionNodeRecords::Trace(GcTracer* tracer) const {
  TraceHashTableBacking(table_, tracer);
  root_of_.Trace(tracer);
}

IntersectionObserverRegistration* IntersectionNodeRecords::RegistrationFor(
    IntersectionObserver* observer) const {
  auto* bucket = table_.Find(observer);
  return bucket != nullptr ? bucket->value : nullptr;
}

void IntersectionNodeRecords::Add(IntersectionObserver* observer,
                                  IntersectionObserverRegistration* registration) {
  auto [bucket, added] = table_.Add(observer, registration);
  // Written even when the observer already had a bucket, so the latest registration wins in both
  // cases.
  bucket->value = registration;
  // Key and value are both heap pointers newly stored under this object, so each gets a barrier.
  // Without it, a collector that had already marked this object could miss them.
  HeapWriteBarrier(this, observer);
  HeapWriteBarrier(this, registration);
}

void IntersectionNodeRecords::Remove(IntersectionObserver* observer) { table_.RemoveKey(observer); }

void IntersectionNodeRecords::AddRootObserver(IntersectionObserver* observer) {
  root_of_.Add(observer);
  HeapWriteBarrier(this, observer);
}

// TrackingDocument is asked afresh, so observers of a root that moved join the tracker of its new
// document. The last step concerns the element as a target, not as a root.
void IntersectionNodeRecords::ActivateObservers(Element*) {
  // Copied first: joining a tracker may make it, which collects nothing but grows tables.
  GcHeapVector<IntersectionObserver*> rooted;
  for (IntersectionObserver* observer : root_of_) rooted.Append(observer);
  for (IntersectionObserver* observer : rooted) {
    if (Document* document = observer->TrackingDocument()) {
      DocumentIntersectionTracker::ForDocument(document)->AddTrackedObserver(observer);
    }
  }
  rooted.Clear();
  table_.ForEach([](auto& bucket) { bucket.value->UpdateShouldReportRootBounds(); });
}

void IntersectionNodeRecords::DeactivateObservers(Element* node) {
  // Returning here also keeps ForDocument from making a tracker on behalf of an element that is no
  // observer's root.
  if (root_of_.size() == 0) return;
  // This must still be the document being left, since its tracker is the one searched.
  Document* document = node->document();
  if (document == nullptr) return;
  DocumentIntersectionTracker::ForDocument(document)->RemoveTrackedObserversForRoot(node);
}

IntersectionNodeRecords* ElementExtraData::EnsureIntersectionRecords() {
  if (intersection_records_ == nullptr) {
    intersection_records_ = MakeGarbageCollected<IntersectionNodeRecords>();
    HeapWriteBarrier(this, intersection_records_);
  }
  return intersection_records_;
}

// Makes the records when they are missing, so it suits callers about to store something. Lookups
// go through IntersectionRecords, which answers null instead.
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
  // A result of 1 selects the unit message and any other non-zero result the count message, so a
  // new failure code from the hook would be reported as too many lengths.
  int32_t result = DomServices::Current().style->ParseRootMarginLengths(text, out);
  if (result == 1) {
    errors.ThrowDomException(kSyntaxErrorCode, kRootMarginUnitMessage);
  } else if (result != 0) {
    errors.ThrowDomException(kSyntaxErrorCode, kRootMarginCountMessage);
  }
}

void IntersectionObserver::ParseThresholds(const std::vector<double>& values,
                                           std::vector<float>* out, BindingErrorState& errors) {
  // Marks where the new values begin: `out` may already hold some, and those are not checked
  // again.
  size_t first = out->size();
  // Narrowing comes before the range check, so the check sees the float that is kept: 1.00000001
  // becomes 1 and passes.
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
  // The root keeps a record of its observers, so its removal and insertion stop and resume them.
  if (root != nullptr) root->EnsureIntersectionRecords()->AddRootObserver(observer);
  // Without a document the observer starts untracked; Observe tries again to join a tracker.
  if (Document* document = observer->TrackingDocument()) {
    DocumentIntersectionTracker::ForDocument(document)->AddTrackedObserver(observer);
  }
  return observer;
}

IntersectionObserver::IntersectionObserver(IntersectionObserverCallbackHolder* delegate,
                                           Element* root, const std::vector<Length>& root_margin,
                                           const std::vector<float>& thresholds)
    : delegate_(delegate), root_(root), thresholds_(thresholds) {
  // Records the kind of root for good. root_ is weak and may turn null later, so the pointer alone
  // could not tell a viewport root from an explicit root that died.
  if (root == nullptr) flags_ |= 1;
  // The margin shorthand's order: top, right, bottom, left; a missing side copies its opposite.
  size_t count = std::min<size_t>(root_margin.size(), 4);
  // Each step overwrites part of the one before. Lengths 1, 2, 3 first set all sides to 1, then
  // right and left to 2, then bottom to 3, giving 1 2 3 2. With no lengths the zero defaults stay.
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

// Measurement follows an explicit root, while delivery follows the delegate, so the two may go
// through the trackers of different documents.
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
  // Observing a target twice keeps the first registration and its threshold index, so the second
  // call does not cause another initial entry.
  if (records->RegistrationFor(this) != nullptr) return;
  auto* registration = MakeGarbageCollected<IntersectionObserverRegistration>(this, target);
  // Must be settled before the first measurement, which reads it to choose the margin and whether
  // to report the root's bounds.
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

// Entries already queued for the target stay in pending_ and are still delivered; Disconnect is
// what drops them.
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
  // delivering_ is left alone, because a callback may disconnect its own observer while it is
  // still reading that list.
  pending_.Clear();
}

void IntersectionObserver::ComputeIntersections() {
  if (!HasUsableRoot()) return;
  // A root out of its document stops the measurement until it is inserted again.
  if (root_ != nullptr && !root_->IsConnected()) return;
  ExecutionContext* context = delegate_ != nullptr ? delegate_->GetExecutionContext() : nullptr;
  if (context == nullptr || !context->IsDocument()) return;
  double now = 0;
  // One clock reading stamps the whole pass, so its entries carry equal times. When there is no
  // reading, the pass is skipped and the threshold indexes stay as they were, which leaves a
  // change to be found by a later pass.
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

// When the delegate's document is gone, the entry stays queued here but no delivery task is
// requested.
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
  // Cleared before the callback runs: EnqueueEntry appends to this list, so clearing it afterwards
  // would lose entries queued in the meantime.
  pending_.Clear();
  delegate_->Deliver(delivering_, *this);
  // Also reopens Deliver, which takes a non-empty delivering_ as the sign of a delivery in
  // progress.
  delivering_.Clear();
}

// Lengths of 10 pixels and 5 percent, given as two values, read back as "10px 5% 10px 5%". The
// cast drops a fraction toward zero, and a calculated length is written with the value 0.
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
  // Calling an empty std::function would throw, so a delegate made without a function ignores its
  // deliveries.
  if (callback_) callback_(entries, observer);
}

ExecutionContext* NativeIntersectionCallback::GetExecutionContext() const {
  // A destroyed context counts as gone even while the document object is still alive. Its
  // observers then stop measuring and request no further delivery.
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

void DocumentIntersectionTracker::Trace(GcTracer* tracer) const {
  // document_ can turn null at a collection, which is why ScheduleDelivery and DeliverPending test
  // it.
  tracer->TraceWeakMember(&document_);
  tracked_.Trace(tracer);
  pending_.Trace(tracer);
  TraceVectorMember(working_, tracer);
  TraceVectorMember(delivering_, tracer);
}

void DocumentIntersectionTracker::AddTrackedObserver(IntersectionObserver* observer) {
  // Construct, Observe and ActivateObservers may each add the same observer; as this is a set, the
  // observer is still measured once per pass.
  tracked_.Add(observer);
  HeapWriteBarrier(this, observer);
}

void DocumentIntersectionTracker::RemoveTrackedObserver(IntersectionObserver* observer) {
  tracked_.Remove(observer);
}

void DocumentIntersectionTracker::RemoveTrackedObserversForRoot(Element* node) {
  // Collected first: the set cannot change while it is walked.
  for (IntersectionObserver* observer : tracked_) {
    if (!observer->has_implicit_root() && observer->root() == node) working_.Append(observer);
  }
  for (IntersectionObserver* observer : working_) tracked_.Remove(observer);
  // working_ is scratch space shared by several methods. Each leaves it empty, or the next would
  // act on leftover observers.
  working_.Clear();
}

void DocumentIntersectionTracker::ComputeTrackedObservations() {
  KILN_TRACE_SCOPE(kIntersectionTraceCategory, "DocumentIntersectionTracker::ComputeIntersections");
  // The walk uses a traced copy, since tracked_ holds its observers weakly and the loop below
  // removes some of them from it.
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
  // Requests made before the task runs share it: three observers that queue entries in one pass
  // post a single task.
  if (delivery_scheduled_ || document_ == nullptr) return;
  delivery_scheduled_ = true;
  RefString name;
  MakeRefString(&name, "IntersectionObserver delivery");
  document_->PostTask(
      kIntersectionObserverTaskType, KILN_FROM_HERE,
      [](ExecutionContext* context) {
        // The task captures nothing and finds the tracker again through its context, so it carries
        // no heap pointer of its own.
        auto* document = static_cast<Document*>(context);
        if (document == nullptr) return;
        if (DocumentIntersectionTracker* tracker = document->intersection_tracker()) {
          tracker->DeliverPending();
        }
      },
      name);
}

void DocumentIntersectionTracker::DeliverPending() {
  // Cleared first, because this task is used up whichever branch follows. If it stayed set,
  // ScheduleDelivery would refuse later requests.
  delivery_scheduled_ = false;
  if (document_ == nullptr || document_->IsContextDestroyed()) {
    // No callback runs for a document that is gone, but pending_ holds its observers strongly and
    // has to be emptied, or it would keep them alive as long as the tracker.
    for (IntersectionObserver* observer : pending_) working_.Append(observer);
    for (IntersectionObserver* observer : working_) pending_.Remove(observer);
    working_.Clear();
    return;
  }
  if (document_->IsContextPaused()) {
    // pending_ stays as it is, and this flag is what makes ContextUnpaused post a new task for it.
    delivery_deferred_ = true;
    return;
  }
  for (IntersectionObserver* observer : pending_) working_.Append(observer);
  for (IntersectionObserver* observer : working_) pending_.Remove(observer);
  // Observers that queue entries again from a callback wait for the next task.
  for (IntersectionObserver* observer : working_) delivering_.Append(observer);
  // Emptied before any callback runs: a callback may remove a root element, and
  // RemoveTrackedObserversForRoot fills and clears this same vector.
  working_.Clear();
  for (IntersectionObserver* observer : delivering_) observer->Deliver();
  delivering_.Clear();
}

void DocumentIntersectionTracker::ContextUnpaused() {
  if (!delivery_deferred_) return;
  // Reset before the new task is posted. If the document is paused again by the time that task
  // runs, DeliverPending sets it once more.
  delivery_deferred_ = false;
  ScheduleDelivery();
}

// The wrapper type records of the classes defined here; their bindings fill in the operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord IntersectionObserver::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "IntersectionObserver", kWrapperClassIdOther << 1};
// constinit gives the record its values before any dynamic initializer runs, so operations filled
// in during startup are not overwritten.
constinit WrapperTypeRecord IntersectionObserverEntry::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "IntersectionObserverEntry", kWrapperClassIdOther << 1};

// A resumed context lets its document's observers deliver again through this
// (engine/dom/nodes/document_hooks.h).
[[maybe_unused]] const bool kIntersectionDocumentHooksFilledIn = [] {
  // The lambda is called for its effect during static initialization; the constant it initializes
  // only provides the place to run it.
  SetDocumentHooks({.context_resumed = [](Document& document) {
    document.intersection_tracker()->ContextUnpaused();
  }});
  return true;
}();

}  // namespace engine
