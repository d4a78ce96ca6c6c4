// Trace output: the flush that hands the recorded events to the program as JSON pieces, and the
// metadata events written into the buffer when recording stops.
//
//   FlushTrace(BindRepeating(&Collector::Take, &collector), /*use_worker_thread=*/false);
//   // Take(piece, has_more) runs once per piece of about 100 KiB, the last time with false;
//   // joined with "," the pieces are the events of one JSON array.
//
// A flush first asks every thread with a chunk holder, on its own thread, to give its chunk back;
// once all did (or after 3 s) the buffer is swapped for a new one, so recording may start again at
// once, and the old one is converted on the flushing thread or, when asked and a process work
// scheduler exists, on one of its threads.
// A flush started on a thread without a task runner waits (at most 3 s) for the chunks on that
// thread instead of through a delayed task. Every flush has a generation: the late tasks of a
// flush that finished do nothing. Any thread may flush; the output callback runs with no trace
// lock held.

#ifndef BASE_TRACE_TRACE_FLUSH_H_
#define BASE_TRACE_TRACE_FLUSH_H_

#include <cstdint>
#include <memory>

#include "base/callback/bound_callback.h"
#include "base/callback/callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/trace/chunk_buffer.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/values/shared_bytes.h"

namespace base {

class TraceRecorder;

using TracePiece = RefPtr<const SharedStringBuffer>;
using TraceOutputCallback = Callback<void(const TracePiece& piece, bool has_more)>;

// A piece is delivered once its text is longer than this.
inline constexpr size_t kTracePieceBytes = 102400;
// How long a flush waits for the threads' chunks.
inline constexpr int64_t kFlushWaitMs = 3000;
// Between two events of a piece.
inline constexpr char kTraceEventSeparator[] = ",\n";

// Drains the buffer into JSON pieces. While recording, delivers one empty piece and a warning.
void FlushTrace(TraceOutputCallback callback, bool use_worker_thread);
// Stops recording, throws the events away and delivers one empty piece.
void DiscardTrace(TraceOutputCallback callback);

// The steps of a flush, posted to the threads that take part (public for the tasks and tests).
void HandBackThreadChunk(uint64_t generation, bool discard);
void EndFlushWait(uint64_t generation, bool discard);
void CompleteFlush(uint64_t generation, bool discard);
// Converts the buffer to JSON pieces for `callback` (nothing but the destruction without one).
void WriteChunksAsJson(std::unique_ptr<ChunkBuffer> buffer, TraceOutputCallback callback,
                       TraceArgumentFilter filter);

// Installs the predicate that filters event arguments while the argument-filter option is on.
void SetTraceArgumentFilter(TraceArgumentFilter filter);

// Queues one metadata event (phase 'M', this thread, now); it goes into the buffer when recording
// stops, last queued first.
void QueueMetadataEvent(const TraceCategory* category, const char* name, int32_t arg_count,
                        const char* const* arg_names, const uint8_t* arg_types,
                        const TraceArgumentValue* arg_values,
                        std::unique_ptr<TraceArgumentObject>* arg_objects, uint32_t flags);
// The recorder's metadata writer: the queued events, then the process and thread descriptions.
// Main lock held.
void WriteTraceMetadataEvents(TraceRecorder* recorder);

}  // namespace base

#endif  // BASE_TRACE_TRACE_FLUSH_H_
