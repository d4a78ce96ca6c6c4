/*
 * Turns ranges of editable text into numbered requests and keeps one of them in flight with the
 * frame's text checker. A request goes out at once when the line is free and otherwise waits in
 * the pending ring, where a newer request can take the place of one with the same root. An answer
 * travels from the checker's completion to the request and on to DidCheck, which has the findings
 * marked, drops the request and starts the timer for the next one. The in-flight pointer and the
 * timer together tell whether the line is busy.
 */
#include "engine/editing/spellcheck/spell_check_request_queue.h"

#include <memory>
#include <utility>

#include "base/tasks/task_runner_handle.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// The container a range's start lies in: the anchor, its parent for places before or after it,
// none for an invalid anchor.
Node* StartContainerOf(const Position& start) {
  if (start.IsInvalid()) return nullptr;
  return start.ContainerNode();
}

// What the frame's text checker answers into: the request, kept alive until it answered.
class QueueCompletion final : public TextCheckingCompletion {
 public:
  explicit QueueCompletion(CheckingRequest* request) : request_(request) {}
  void DidSucceed(const std::vector<CheckingFinding>& findings) override {
    if (CheckingRequest* request = request_.Get()) request->DidSucceed(findings);
    request_ = nullptr;
  }
  void DidCancel() override {
    if (CheckingRequest* request = request_.Get()) request->DidCancel();
    request_ = nullptr;
  }

 private:
  // The completion is not a collected object, so it needs a rooting handle to keep the request
  // alive. Clearing it after the answer frees the request even if the checker holds on to the
  // completion.
  GcRootHandle<CheckingRequest> request_;
};

}  // namespace

// A detached frame is treated like no frame, and so is a scheduler without a fourth queue: both
// fall back to the thread's current runner.
base::RefPtr<base::TaskRunner> SpellCheckTimerRunner(InProcessFrame* frame) {
  if (frame != nullptr && !frame->is_detached()) {
    if (base::RefPtr<base::TaskRunner> runner = frame->scheduler().FourthQueue()) return runner;
  }
  if (base::HasCurrentTaskRunner()) return base::GetCurrentTaskRunner();
  return nullptr;
}

int32_t NextCheckingRequestId(int32_t last) {
  // Unsigned: the step past the largest positive value wraps to the most negative one.
  uint32_t next = static_cast<uint32_t>(last) + 1u;
  // 2147483647 steps to -2147483648 and numbering climbs from there. After -2 the sum is
  // 0xFFFFFFFF, which would read as -1, the mark of an unnumbered request, so 0 is used.
  if (next == 0xFFFFFFFFu) next = 0;
  return static_cast<int32_t>(next);
}

// --- CheckingRequest ---

CheckingRequest* CheckingRequest::Create(const PositionRange& range, int32_t sequence) {
  Node* container = StartContainerOf(range.start);
  if (container == nullptr || container->EditingRoot() == nullptr) return nullptr;
  RefString text = PlainTextOfRange(range, RangeTextWalkerFlags(kCheckingRequestTextFlags));
  if (text.IsEmpty()) return nullptr;
  // From here on a live range exists, so a failure further down has to detach it before answering
  // null.
  Range* live = range.ToRange();
  if (live == nullptr) return nullptr;
  Node* live_start = live->start().container();
  Element* root = live_start != nullptr ? live_start->EditingRoot() : nullptr;
  if (root == nullptr) {
    live->Detach();
    return nullptr;
  }
  return MakeGarbageCollected<CheckingRequest>(live, root, text, sequence);
}

CheckingRequest::CheckingRequest(Range* checking_range, Element* root, const RefString& text,
                                 int32_t sequence)
    : checking_range_(checking_range), root_(root), text_(text), sequence_(sequence) {}

// An answer that arrives after Drop or CancelInFlight finds no requester and ends here, so it
// cannot reach the stale-answer branch of DidCheck and empty the ring.
void CheckingRequest::DidSucceed(const std::vector<CheckingFinding>& results) {
  SpellCheckRequestQueue* queue = requester_;
  if (queue == nullptr) return;
  requester_ = nullptr;
  queue->DidCheckSucceed(request_id_, results);
}

void CheckingRequest::DidCancel() {
  SpellCheckRequestQueue* queue = requester_;
  if (queue == nullptr) return;
  requester_ = nullptr;
  // Cancelling counts as finishing without findings. The old markers stay, unlike after a
  // successful empty answer, because their removal sits in DidCheckSucceed.
  queue->DidCheck(request_id_, {});
}

void CheckingRequest::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(requester_);
  tracer->TraceMember(checking_range_);
  tracer->TraceMember(root_);
}

// --- SpellCheckRequestQueue ---

SpellCheckRequestQueue* SpellCheckRequestQueue::Create(InProcessFrame* frame) {
  return MakeGarbageCollected<SpellCheckRequestQueue>(frame);
}

SpellCheckRequestQueue::SpellCheckRequestQueue(InProcessFrame* frame)
    : frame_(frame), hand_out_timer_(this, &SpellCheckRequestQueue::HandOutNext) {}

SpellCheckRequestQueue::~SpellCheckRequestQueue() = default;

void SpellCheckRequestQueue::RequestChecking(const PositionRange& range, int32_t sequence) {
  CheckingRequest* request = CheckingRequest::Create(range, sequence);
  if (request == nullptr) return;
  last_assigned_id_ = NextCheckingRequestId(last_assigned_id_);
  request->request_id_ = last_assigned_id_;
  request->requester_ = this;
  // An active timer means older requests are waiting although nothing is in flight. Sending this
  // one directly would let it overtake them.
  if (hand_out_timer_.IsActive() || in_flight_ != nullptr) {
    Enqueue(request);
    return;
  }
  HandOut(request);
}

// Compares the new request with the newest waiting one. If chunk 0 of a root waits there and chunk
// 1 arrives, chunk 1 is appended; without this test it would push chunk 0 out and that text would
// go unchecked.
void SpellCheckRequestQueue::Enqueue(CheckingRequest* request) {
  bool follows_previous_chunk = false;
  if (!pending_.empty()) {
    auto* newest = static_cast<CheckingRequest*>(pending_.at(pending_.size() - 1));
    follows_previous_chunk =
        newest->root_ == request->root_ && request->sequence_ == newest->sequence_ + 1;
  }
  if (!follows_previous_chunk) {
    // A waiting request of the same root is out of date: the newer one replaces it.
    for (uint32_t i = 0; i < pending_.size(); ++i) {
      auto* waiting = static_cast<CheckingRequest*>(pending_.at(i));
      if (waiting->root_ != request->root_) continue;
      uint32_t slot = 0;
      if (pending_.Find(waiting, &slot)) pending_.EraseAt(slot);
      Drop(waiting);
      break;
    }
  }
  pending_.PushBack(request);
}

void SpellCheckRequestQueue::HandOutNext() {
  if (pending_.empty()) return;
  HandOut(static_cast<CheckingRequest*>(pending_.PopFront()));
}

void SpellCheckRequestQueue::HandOut(CheckingRequest* request) {
  // Set before the checker is called, because an answer given inside that call, like the cancel
  // below, is matched against in_flight_ by id.
  in_flight_ = request;
  TextChecker* checker = TextCheckerOf(frame_);
  // Note: without a checker nothing will answer, so the request is cancelled here; the queue
  // then moves on to what waits.
  if (checker == nullptr) {
    request->DidCancel();
    return;
  }
  checker->RequestCheckingOfString(request->text_, std::make_unique<QueueCompletion>(request));
}

void SpellCheckRequestQueue::DidCheckSucceed(int32_t request_id,
                                             const std::vector<CheckingFinding>& results) {
  // The old markers go even when there are no findings, so corrected text loses them. The removal
  // has to precede DidCheck, which adds the new markers to the same range.
  if (frame_ != nullptr) {
    if (Document* document = frame_->document()) document->RunStyleAndLayoutUpdate();
  }
  if (in_flight_ != nullptr && request_id == in_flight_->request_id_) {
    Range* range = in_flight_->checking_range_;
    Node* start_container = range->start().container();
    if (start_container != nullptr && start_container->IsConnected() &&
        in_flight_->root_->IsConnected()) {
      Document* document = start_container->document();
      if (DocumentMarkers* markers = document ? DocumentMarkers::Of(*document) : nullptr) {
        markers->RemoveMarkersInRange(PositionRange::FromRange(range), kCheckingResultMarkerTypes);
      }
    }
  }
  DidCheck(request_id, results);
}

void SpellCheckRequestQueue::DidCheck(int32_t request_id,
                                      const std::vector<CheckingFinding>& results) {
  if (in_flight_ == nullptr || request_id != in_flight_->request_id_) {
    // A stale answer: whatever waits was requested against text that has moved on since.
    ClearPending();
    return;
  }
  // The request stays in flight while its results are marked, so a request made during the marking
  // is queued rather than handed out.
  CheckingRequest* done = in_flight_;
  if (!results.empty() && frame_ != nullptr) {
    if (SpellChecker* checker = SpellChecker::Of(*frame_)) {
      checker->MarkResults(PositionRange::FromRange(done->checking_range_), done->root_,
                           done->text_, results);
    }
  }
  last_processed_id_ = request_id;
  // The marking may have dropped or replaced the in-flight request meanwhile.
  if (in_flight_ == done) in_flight_ = nullptr;
  // Dropped after the marking, which still reads the live range that Drop detaches.
  Drop(done);
  if (!pending_.empty()) hand_out_timer_.StartOneShot(frame_, base::Duration(), KILN_FROM_HERE);
}

// Uses the request's own completion path: its id matches, so DidCheck drops it and starts the
// timer if others wait.
void SpellCheckRequestQueue::CancelInFlight() {
  CheckingRequest* request = in_flight_;
  if (request == nullptr) return;
  request->DidCancel();
}

// A live range is adjusted at DOM changes for as long as it is attached, so one left behind would
// go on costing time.
void SpellCheckRequestQueue::Drop(CheckingRequest* request) {
  request->requester_ = nullptr;
  if (request->checking_range_ != nullptr) request->checking_range_->Detach();
}

void SpellCheckRequestQueue::ClearPending() {
  while (!pending_.empty()) Drop(static_cast<CheckingRequest*>(pending_.PopFront()));
}

// The ring hands out pointers that need a cast, so its entries are traced here one by one; a
// waiting request may have no other holder.
void SpellCheckRequestQueue::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(frame_);
  tracer->TraceMember(in_flight_);
  for (uint32_t i = 0; i < pending_.size(); ++i) tracer->TraceMember(pending_at(i));
}

}  // namespace engine
