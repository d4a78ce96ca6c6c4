// InspectedFrames: the frames one agent inspects, a root frame and every attached frame below it
// in tree order; and the protocol's frame identifiers, "process.counter" texts.
//
//   engine::InspectedFrames frames(main_frame);
//   for (InProcessFrame* frame : frames.Frames()) ...
//   engine::RefString id = engine::MakeProtocolIdentifier(7);          // "4242.7"
//   engine::RefString named = engine::ProtocolIdOfFrame(frame);         // "4242.<frame id>"
//   InProcessFrame* found = engine::ParseProtocolIdentifier(frames, named);
//
// A frame's number is its id in the process's frame id registry: given on first request, never
// given to another frame, forgotten when the frame detaches.
//
// The root frame must outlive the object. Main thread only.

#ifndef ENGINE_INSPECTOR_EXAMINED_FRAMES_H_
#define ENGINE_INSPECTOR_EXAMINED_FRAMES_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"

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

}  // namespace engine

#endif  // ENGINE_INSPECTOR_EXAMINED_FRAMES_H_
