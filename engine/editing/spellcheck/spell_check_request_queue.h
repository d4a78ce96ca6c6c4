// CheckingRequest and SpellCheckRequestQueue: a frame's line to its text checker. The queue turns
// ranges of editable text into requests, hands them one at a time to the frame's TextChecker, and
// routes the answer back: the spelling and grammar markers of the checked range are cleared and
// the spell checker turns the findings into new ones. While they wait, requests for one editing
// root replace each other, so only the newest text of a root is checked; consecutive chunks of
// one root stay in order.
//
//   SpellCheckRequestQueue* queue = SpellCheckRequestQueue::Create(frame);
//   queue->RequestChecking(PositionRange::OfNodeContents(root), /*sequence=*/0);
//   // later the checker answers the request it was given:
//   request->DidSucceed(findings);          // or request->DidCancel()
//
// Request ids run 1, 2, ... up to the largest positive value, on through the negative values up
// to -2, and then from 0 again; -1 is never an id. A request leaves the pending ring only when it
// is handed out, replaced by a newer request of its root, or dropped by a stale answer; whenever
// a request is dropped its live range leaves the document's set of live ranges. The next request
// is always handed out from a posted task, never inside the answer that finished the previous
// one. Collected; one per frame (the frame's spell checker holds it). Main thread only.

#ifndef ENGINE_EDITING_SPELLCHECK_SPELL_CHECK_REQUEST_QUEUE_H_
#define ENGINE_EDITING_SPELLCHECK_SPELL_CHECK_REQUEST_QUEUE_H_

#include <stdint.h>

#include <vector>

#include "engine/editing/positions/position_range.h"
#include "engine/editing/spellcheck/spell_check_timer.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/spellcheck/spelling_clients.h"
#include "engine/heap/pointer_ring.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class InProcessFrame;
class Range;
class SpellCheckRequestQueue;

// The id of a request the queue has not numbered yet.
inline constexpr int32_t kUnassignedRequestId = -1;
// The walker flags of a request's text: replaced elements read as U+FFFC.
inline constexpr uint16_t kCheckingRequestTextFlags = 0x20;
// The marker types an answer replaces: spelling and grammar.
inline constexpr uint32_t kCheckingResultMarkerTypes = 3;

class CheckingRequest final {
 public:
  // A request for `range`'s text, or null when the range's start container has no editing root
  // or the text is empty.
  static CheckingRequest* Create(const PositionRange& range, int32_t sequence);
  CheckingRequest(Range* checking_range, Element* root, const RefString& text, int32_t sequence);

  // What the checker calls on the request it was given, at most once between them: each unlinks
  // the request from its queue first, so a second answer does nothing.
  void DidSucceed(const std::vector<CheckingFinding>& results);
  void DidCancel();

  // The queue while the request is queued or in flight; null once it reported back or was
  // dropped.
  SpellCheckRequestQueue* requester() const { return requester_; }
  Range* checking_range() const { return checking_range_; }
  Element* root() const { return root_; }
  int32_t request_id() const { return request_id_; }
  const RefString& text() const { return text_; }
  int32_t sequence() const { return sequence_; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  friend class SpellCheckRequestQueue;

  SpellCheckRequestQueue* requester_ = nullptr;
  Range* checking_range_;
  Element* root_;
  int32_t request_id_ = kUnassignedRequestId;
  RefString text_;
  int32_t sequence_;
};

class SpellCheckRequestQueue final : public SpellCheckRequestTarget {
 public:
  static SpellCheckRequestQueue* Create(InProcessFrame* frame);
  explicit SpellCheckRequestQueue(InProcessFrame* frame);
  ~SpellCheckRequestQueue() override;

  // Creates a request for `range` (nothing, and no id used, when there is none), numbers it, and
  // sends it to the checker at once when nothing is in flight or waiting to be handed out;
  // otherwise queues it.
  void RequestChecking(const PositionRange& range, int32_t sequence) override;
  // The timer's work: the oldest pending request goes to the checker.
  void HandOutNext();
  // The common completion: a stale id clears the pending requests; the in-flight request's id
  // has its findings marked, is dropped, and the next pending one is scheduled.
  void DidCheck(int32_t request_id, const std::vector<CheckingFinding>& results);
  // A successful answer: the spelling and grammar markers of the in-flight request's range go
  // first (when its range and root are still in the document), then DidCheck.
  void DidCheckSucceed(int32_t request_id, const std::vector<CheckingFinding>& results);
  // Cancels the in-flight request, as its own DidCancel would; a later answer to it does nothing.
  void CancelInFlight() override;

  InProcessFrame* frame() const { return frame_; }
  int32_t last_assigned_id() const { return last_assigned_id_; }
  int32_t last_processed_id() const { return last_processed_id_; }
  CheckingRequest* in_flight() const { return in_flight_; }
  uint32_t pending_count() const { return pending_.size(); }
  // The pending request `index` places after the oldest; requires index < pending_count().
  CheckingRequest* pending_at(uint32_t index) const {
    return static_cast<CheckingRequest*>(pending_.at(index));
  }
  bool hand_out_scheduled() const { return hand_out_timer_.IsActive(); }
  // Where numbering continues (tests of the wrap).
  void set_last_assigned_id_for_testing(int32_t id) { last_assigned_id_ = id; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  // Queues `request`: right after its previous chunk, or in place of a waiting request of its
  // root.
  void Enqueue(CheckingRequest* request);
  // Makes `request` the in-flight one and gives it to the frame's checker.
  void HandOut(CheckingRequest* request);
  // Unlinks a request that will not report back and takes its range out of the live set.
  static void Drop(CheckingRequest* request);
  void ClearPending();

  InProcessFrame* frame_;
  int32_t last_assigned_id_ = 0;
  int32_t last_processed_id_ = 0;
  SpellCheckTimer<SpellCheckRequestQueue> hand_out_timer_;
  CheckingRequest* in_flight_ = nullptr;
  PointerRing pending_;
};

// The id after `last`: unsigned arithmetic, so the wrap past the largest positive value is
// defined; -1 is skipped.
int32_t NextCheckingRequestId(int32_t last);

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_SPELL_CHECK_REQUEST_QUEUE_H_
