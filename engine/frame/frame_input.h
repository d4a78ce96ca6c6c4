// FrameInput: a frame's input side as the frame itself sees it. Input handling
// (engine/frame/input) sits above the frames it serves; its FrameEventHandler implements this
// and installs the maker every new in-process frame gets its handler from.
//
//   if (FrameInput* input = frame->input()) input->ScheduleCursorRefresh();
//
// A frame made while no maker is installed (a program that links no input handling) has none,
// and what the frame would ask of it is left undone. Main thread only.

#ifndef ENGINE_FRAME_FRAME_INPUT_H_
#define ENGINE_FRAME_FRAME_INPUT_H_

#include <stdint.h>

#include <memory>

#include "engine/layout/hit_test_result.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InProcessFrame;

class FrameInput {
 public:
  virtual ~FrameInput() = default;

  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;
  // Back to the state of a new frame (before and after a view is replaced, and at detach).
  virtual void Clear() = 0;
  // Chooses the cursor again after a short delay, unless that is already pending.
  virtual void ScheduleCursorRefresh() = 0;
  // The contents moved under a still mouse: a synthetic move brings hover up to date.
  virtual void ScheduleSyntheticMouseMove() = 0;
  // Whether the mouse has a known position over the frame.
  virtual bool KnowsMousePosition() const = 0;
  // The frame's hit test at `point` of its content (layout units) with `request_flags`.
  virtual HitTestResult HitTestAtContentPoint(const SubpixelPair& point,
                                              uint32_t request_flags) = 0;
};

using FrameInputMaker = std::unique_ptr<FrameInput> (*)(InProcessFrame& frame);

// The input side of a new frame from the installed maker; null when none is installed.
std::unique_ptr<FrameInput> MakeFrameInput(InProcessFrame& frame);
// Installs `maker` (null: none).
void InstallFrameInputMaker(FrameInputMaker maker);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_INPUT_H_
