// FrameTextInputSource: what the frame layer keeps of a frame's text input (the input method's
// composition), declared here and made by the editing layer, which sits above the frame layer and
// installs its source at start-up.
//
//   FrameTextInput* input = frame->text_input();
//   bool composing = input != nullptr && input->HasComposition();   // a key event's isComposing
//
// Until the editing layer installs a source, frames have no text input. Main thread only; whoever
// installs a source keeps it alive while installed.

#ifndef ENGINE_FRAME_FRAME_TEXT_INPUT_SOURCE_H_
#define ENGINE_FRAME_FRAME_TEXT_INPUT_SOURCE_H_

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class InProcessFrame;

// A frame's text input as the frame layer holds it: a collected object the installed source makes
// with the frame.
class FrameTextInput {
 public:
  virtual ~FrameTextInput() = default;
  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;
  // The frame shows `document` now: a composition in the old one is dropped without events.
  virtual void DidAttachDocument(Document* document) = 0;
  // Whether an input method's composition is in progress in the frame.
  virtual bool HasComposition() = 0;
};

class FrameTextInputSource {
 public:
  virtual ~FrameTextInputSource() = default;

  // The installed source, null when none is.
  static FrameTextInputSource* Current();
  // Installs `source` (null: none).
  static void Install(FrameTextInputSource* source);

  // The text input of a new frame (null: the frame has none).
  virtual FrameTextInput* CreateTextInput(InProcessFrame& frame) = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_TEXT_INPUT_SOURCE_H_
