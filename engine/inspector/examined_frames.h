// InspectedFrames: the frames one agent inspects, a root frame and every attached frame below it
// in tree order; the protocol's frame identifiers, "process.counter" texts; and the instant trace
// event with one structured argument that agents record their activity with.
//
//   engine::InspectedFrames frames(main_frame);
//   for (InProcessFrame* frame : frames.Frames()) ...
//   engine::RefString id = engine::MakeProtocolIdentifier(7);          // "4242.7"
//   engine::RefString named = engine::ProtocolIdOfFrame(frame);         // "4242.<frame id>"
//   InProcessFrame* found = engine::ParseProtocolIdentifier(frames, named);
//   if (category->IsEnabledForScope())                  // test first: the value costs to build
//     engine::EmitInstantTraceEvent(category, "FrameShown", std::move(value));
//
// A frame's number is its id in the process's frame id registry: given on first request, never
// given to another frame, forgotten when the frame detaches.
//
// The root frame must outlive the object. Main thread only.

#ifndef ENGINE_INSPECTOR_EXAMINED_FRAMES_H_
#define ENGINE_INSPECTOR_EXAMINED_FRAMES_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/trace/recorded_event_handle.h"
#include "engine/heap/ref_string.h"

namespace base {
class TraceCategory;
class TracedValue;
}  // namespace base

namespace engine {

class InProcessFrame;

class InspectedFrames {
 public:
  explicit InspectedFrames(InProcessFrame* root) : root_(root) {}

  InProcessFrame* root() const { return root_; }
  // The root, then every attached frame below it in tree order.
  std::vector<InProcessFrame*> Frames() const;
  // The first frame, in that order, whose document's origin writes as `origin`; null when none.
  InProcessFrame* FrameWithSecurityOrigin(const RefString& origin) const;

 private:
  InProcessFrame* root_;
};

// The process number, '.', the counter, in decimal.
RefString MakeProtocolIdentifier(uint32_t counter);
// The identifier that names `frame` on the protocol: the process number and the frame's id.
RefString ProtocolIdOfFrame(const InProcessFrame* frame);
// The inspected frame whose id is the number after the first '.' (what stands before it is not
// examined); null for a null text, no '.', a text that is not a number after it, a number that
// names no frame now, or a frame that is not one of `frames`.
InProcessFrame* ParseProtocolIdentifier(const InspectedFrames& frames, const RefString& text);

// Records an instant event ('I', thread scope) of `category` named `name` (a text that outlives
// the recording) on the calling thread, now, with `data` as its one argument, "data". The
// recorder takes the value when it keeps the event; otherwise it is destroyed. The result is the
// recorder's handle, null when nothing was stored (for one, while the category is off).
base::RecordedEventHandle EmitInstantTraceEvent(const base::TraceCategory* category,
                                                const char* name,
                                                std::unique_ptr<base::TracedValue> data);
// The same for a given thread id and monotonic timestamp (microseconds).
base::RecordedEventHandle EmitInstantTraceEventAt(const base::TraceCategory* category,
                                                  const char* name,
                                                  std::unique_ptr<base::TracedValue> data,
                                                  int32_t thread_id, int64_t timestamp);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_EXAMINED_FRAMES_H_
