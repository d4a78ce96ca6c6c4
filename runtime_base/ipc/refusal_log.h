// RefusalLog: one log line for the first of a run of refused messages, a count for the rest. A
// peer that sends what is refused again and again (a flood of messages for a frame it does not
// own) costs a line at the first refusal and one with the count when the log is flushed, not a
// line per message, which would take the log, and the thread that writes it, with the flood.
//
//   runtime_base::RefusalLog refusals;
//   if (refusals.Note()) KILN_LOG(base::kLogError) << ... << "; refused (later ones are counted)";
//   ...
//   refusals.Flush("page process 42");   // "page process 42: 17 more messages were refused"
//
// Any thread: the count is atomic; the caller serialises Flush with itself.

#ifndef RUNTIME_BASE_IPC_REFUSAL_LOG_H_
#define RUNTIME_BASE_IPC_REFUSAL_LOG_H_

#include <stdint.h>

#include <atomic>
#include <string_view>

namespace runtime_base {

class RefusalLog {
 public:
  // Counts a refusal; true for the first since the last flush, which the caller logs in full.
  [[nodiscard]] bool Note() { return count_.fetch_add(1, std::memory_order_relaxed) == 0; }
  // Logs one error line with how many refusals followed the first, when any did, and starts over.
  void Flush(std::string_view who);
  // The refusals since the last flush.
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> count_{0};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_REFUSAL_LOG_H_
