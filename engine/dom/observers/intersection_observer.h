// IntersectionObserver: tells a callback when observed elements cross one of its thresholds of
// visibility against a root: an element, or (implicit root) the viewport of the target's
// document. IntersectionObserverRegistration is one (observer, target) pair with the index of the
// last threshold crossed; IntersectionObserverEntry is one crossing as the callback sees it;
// IntersectionNodeRecords is an element's registrations by observer; DocumentIntersectionTracker
// is a document's observers to measure after each frame update and those with entries waiting.
//
//   std::vector<float> thresholds;
//   IntersectionObserver::ParseThresholds({0.5, 0, 1}, &thresholds, errors);   // sorted: 0 0.5 1
//   std::vector<Length> margin;
//   IntersectionObserver::ParseRootMargin(text, &margin, errors);
//   if (!errors.HadException()) {
//     auto* observer = IntersectionObserver::Construct(delegate, root, margin, thresholds);
//     observer->Observe(target);   // the next frame update measures it and queues one entry
//   }
//
// Ownership: a target holds its registrations (and through them their observers) in its extra
// data; an observer holds its registrations and its waiting entries; a registration holds its
// target weakly, so observing never keeps a target alive, and the root is held weakly too. The
// tracker holds the observers it measures weakly and those with waiting entries strongly.
// Rectangles are in CSS pixels of the target's document. Main thread only.

#ifndef ENGINE_DOM_OBSERVERS_INTERSECTION_OBSERVER_H_
#define ENGINE_DOM_OBSERVERS_INTERSECTION_OBSERVER_H_

#include <stdint.h>

#include <functional>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/linked_hash_set.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/style/style_length.h"

namespace engine {

class BindingErrorState;
class Document;
class Element;
class ExecutionContext;
class IntersectionObserver;
class IntersectionObserverEntry;

using runtime_base::Length;

// What receives an observer's entries: the script callback, or native code.
class IntersectionObserverCallbackHolder : public GcMixin {
 public:
  // Called with the entries of one delivery, in the order they were queued.
  virtual void Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
                       IntersectionObserver& observer) = 0;
  // The context (a document) the observer belongs to; null once it is gone.
  virtual ExecutionContext* GetExecutionContext() const = 0;

 protected:
  ~IntersectionObserverCallbackHolder() = default;
};

class IntersectionObserverEntry final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  IntersectionObserverEntry(double time, double ratio, DomRectReadOnly* bounding_client_rect,
                            DomRectReadOnly* root_bounds, DomRectReadOnly* intersection_rect,
                            Element* target, bool is_intersecting)
      : time_(time),
        ratio_(ratio),
        bounding_client_rect_(bounding_client_rect),
        root_bounds_(root_bounds),
        intersection_rect_(intersection_rect),
        target_(target),
        is_intersecting_(is_intersecting) {}
  void Trace(GcTracer* tracer) const override;

  double time() const { return time_; }
  double intersection_ratio() const { return ratio_; }
  DomRectReadOnly* bounding_client_rect() const { return bounding_client_rect_; }
  // Null unless the observer may see the root's rectangle.
  DomRectReadOnly* root_bounds() const { return root_bounds_; }
  DomRectReadOnly* intersection_rect() const { return intersection_rect_; }
  Element* target() const { return target_; }
  bool is_intersecting() const { return is_intersecting_; }

 private:
  double time_;
  double ratio_;
  DomRectReadOnly* bounding_client_rect_;
  DomRectReadOnly* root_bounds_;
  DomRectReadOnly* intersection_rect_;
  Element* target_;
  bool is_intersecting_;
};

class IntersectionObserverRegistration final {
 public:
  // The threshold index that means "nothing reported yet": the first measurement always differs.
  static constexpr uint32_t kNoThresholdIndex = (1u << 30) - 1;
  // The ratio of a target without area that intersects.
  static constexpr float kFullIntersectionRatio = 1.0f;

  IntersectionObserverRegistration(IntersectionObserver* observer, Element* target);
  void Trace(GcTracer* tracer) const;

  // Measures the target against the observer's root and queues an entry stamped `time` when the
  // threshold index changed since the last measurement.
  void ComputeIntersection(double time);
  // Leaves the target's records and forgets the observer.
  void Disconnect();
  // Whether entries carry the root's rectangle: always for an explicit root; for the viewport,
  // when the target's document is the main frame's.
  void UpdateShouldReportRootBounds();

  IntersectionObserver* observer() const { return observer_; }
  Element* target() const { return target_; }
  bool should_report_root_bounds() const { return (flags_ & 1) != 0; }
  uint32_t last_threshold_index() const { return (flags_ >> 1) & kNoThresholdIndex; }

 private:
  void SetLastThresholdIndex(uint32_t index) {
    flags_ = (flags_ & 0x80000001u) | ((index & kNoThresholdIndex) << 1);
  }

  IntersectionObserver* observer_;
  Element* target_;
  uint32_t flags_;
};

// An element's intersection records (kept in its extra data): its registrations as a target, by
// observer (traced strongly), and the observers whose explicit root it is (held weakly).
class IntersectionNodeRecords final {
 public:
  void Trace(GcTracer* tracer) const;
  IntersectionObserverRegistration* RegistrationFor(IntersectionObserver* observer) const;
  void Add(IntersectionObserver* observer, IntersectionObserverRegistration* registration);
  void Remove(IntersectionObserver* observer);
  uint32_t size() const { return table_.size(); }

  // `observer` has the element as its explicit root.
  void AddRootObserver(IntersectionObserver* observer);
  uint32_t root_observer_count() const { return static_cast<uint32_t>(root_of_.size()); }

  // The element `node` (whose records these are) was inserted into its document: the observers
  // rooted at it are measured again, and its registrations ask again whether they may report
  // the root's rectangle.
  void ActivateObservers(Element* node);
  // `node` left its document: the observers rooted at it stop being measured until it is
  // inserted again.
  void DeactivateObservers(Element* node);

 private:
  GcOpenHashTable<PointerKeyTraits<IntersectionObserver>, IntersectionObserverRegistration*> table_;
  WeakLinkedHashSet<IntersectionObserver> root_of_;
};

class IntersectionObserver final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The error messages of the init dictionary's members.
  static constexpr char kRootMarginUnitMessage[] =
      "rootMargin must be specified in pixels or percent.";
  static constexpr char kRootMarginCountMessage[] = "rootMargin must have at most four lengths.";
  static constexpr char kThresholdRangeMessage[] =
      "Threshold values must be numbers between 0 and 1";

  // Appends the lengths of a root-margin text (percentages and whole pixels, floored) to `out`;
  // a SyntaxError on `errors` for any other token or a fifth length.
  static void ParseRootMargin(const RefString& text, std::vector<Length>* out,
                              BindingErrorState& errors);
  // Appends `values` as floats and sorts them; one RangeError for the first value that is NaN or
  // outside [0, 1] (the values are still sorted).
  static void ParseThresholds(const std::vector<double>& values, std::vector<float>* out,
                              BindingErrorState& errors);
  // A new observer; `root` null for the viewport. The margin takes 0 to 4 lengths in the order
  // of the margin shorthand. Joins the tracker of the delegate's document (implicit root) or of
  // the root's document.
  static IntersectionObserver* Construct(IntersectionObserverCallbackHolder* delegate,
                                         Element* root, const std::vector<Length>& root_margin,
                                         const std::vector<float>& thresholds);
  IntersectionObserver(IntersectionObserverCallbackHolder* delegate, Element* root,
                       const std::vector<Length>& root_margin,
                       const std::vector<float>& thresholds);
  void Trace(GcTracer* tracer) const override;

  // Starts observing `target`; nothing for a null target, the root itself, a target without
  // frame, an observer whose root died, or a target observed already.
  void Observe(Element* target);
  void Unobserve(Element* target);
  // Every registration leaves its target and the waiting entries are dropped.
  void Disconnect();
  // Measures every registration, in the order observed, stamped with the window's clock.
  void ComputeIntersections();
  // Appends `entry` and marks the observer as waiting in the tracker of the delegate's document,
  // which posts its delivery: the callback runs as a task of its own document, held while that
  // document's tasks are paused, whichever document the root lies in.
  void EnqueueEntry(IntersectionObserverEntry* entry);
  // Hands the waiting entries to the delegate; nothing when none wait.
  void Deliver();
  // "top right bottom left", each a whole number and "px" or "%".
  RefString RootMarginText() const;

  Element* root() const { return root_; }
  bool has_implicit_root() const { return (flags_ & 1) != 0; }
  // Whether the root can be measured against: the viewport, or an explicit root still alive.
  bool HasUsableRoot() const { return has_implicit_root() || root_ != nullptr; }
  const Length& root_margin(int side) const { return root_margin_[side]; }
  // The four sides of the margin: top, right, bottom, left.
  const Length* root_margins() const { return root_margin_; }
  const std::vector<float>& thresholds() const { return thresholds_; }
  IntersectionObserverCallbackHolder* delegate() const { return delegate_; }
  uint32_t registration_count() const { return static_cast<uint32_t>(registrations_.size()); }
  uint32_t pending_count() const { return pending_.size(); }
  // The document whose tracker measures this observer (null once it is gone).
  Document* TrackingDocument() const;
  // The document the delegate belongs to (null once it is gone).
  Document* DelegateDocument() const;

 private:
  IntersectionObserverCallbackHolder* delegate_;
  Element* root_;
  LinkedHashSet<IntersectionObserverRegistration> registrations_;
  GcHeapVector<IntersectionObserverEntry*> pending_;
  // The entries of a running delivery, traced while the delegate runs.
  GcHeapVector<IntersectionObserverEntry*> delivering_;
  std::vector<float> thresholds_;
  Length root_margin_[4] = {
      Length(0, runtime_base::LengthType::kFixed), Length(0, runtime_base::LengthType::kFixed),
      Length(0, runtime_base::LengthType::kFixed), Length(0, runtime_base::LengthType::kFixed)};
  uint32_t flags_ = 0;
};

// The delegate of observers made by engine code: runs a function with each delivery.
class NativeIntersectionCallback final : public IntersectionObserverCallbackHolder {
  KILN_GC_MIXIN(NativeIntersectionCallback)

 public:
  using Callback =
      std::function<void(const GcHeapVector<IntersectionObserverEntry*>&, IntersectionObserver&)>;
  NativeIntersectionCallback(Document* document, Callback callback);
  void Trace(GcTracer* tracer) const;
  void Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
               IntersectionObserver& observer) override;
  ExecutionContext* GetExecutionContext() const override;

 private:
  Document* document_;
  Callback callback_;
};

// A document's intersection observers: measured after each frame update, delivered in a task.
class DocumentIntersectionTracker final {
 public:
  // The document's tracker, made on first use.
  static DocumentIntersectionTracker* ForDocument(Document* document);
  explicit DocumentIntersectionTracker(Document* document) : document_(document) {}
  void Trace(GcTracer* tracer) const;

  void AddTrackedObserver(IntersectionObserver* observer);
  void RemoveTrackedObserver(IntersectionObserver* observer);
  // Every tracked observer whose explicit root is `node` stops being measured.
  void RemoveTrackedObserversForRoot(Element* node);
  bool IsTracked(IntersectionObserver* observer) const { return tracked_.Contains(observer); }
  // Measures every tracked observer; one with entries waiting joins the pending set and the
  // delivery task is posted (once until it runs).
  void ComputeTrackedObservations();
  void AddPendingObserver(IntersectionObserver* observer);
  void ScheduleDelivery();
  // The posted task: each pending observer delivers, in the order it began waiting. While the
  // document's tasks are paused the delivery waits for ContextUnpaused.
  void DeliverPending();
  void ContextUnpaused();

  uint32_t tracked_count() const { return static_cast<uint32_t>(tracked_.size()); }
  uint32_t pending_count() const { return static_cast<uint32_t>(pending_.size()); }
  bool delivery_scheduled() const { return delivery_scheduled_; }
  bool delivery_deferred() const { return delivery_deferred_; }

 private:
  Document* document_;
  WeakLinkedHashSet<IntersectionObserver> tracked_;
  LinkedHashSet<IntersectionObserver> pending_;
  // The observers of a running measurement, and of a running delivery.
  GcHeapVector<IntersectionObserver*> working_;
  GcHeapVector<IntersectionObserver*> delivering_;
  bool delivery_scheduled_ = false;
  bool delivery_deferred_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_INTERSECTION_OBSERVER_H_
