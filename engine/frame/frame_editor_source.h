// FrameEditing: a frame's editor as the frame layer holds it (the editing layer's FrameEditor),
// declared here and made by the source the editing layer installs at start-up, beside the
// frame's selection (frame_selection_hooks.h).
//
//   FrameEditing* editing = frame->editing();   // null when no source was installed
//
// The frame makes its editor once, right after its selection, and tells it when it shows a new
// document; the default action of a textInput event reaches the editor through it. Main thread
// only; whoever installs a source keeps it alive while installed.

#ifndef ENGINE_FRAME_FRAME_EDITOR_SOURCE_H_
#define ENGINE_FRAME_FRAME_EDITOR_SOURCE_H_

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class InProcessFrame;
class TextEvent;

// The collected editor object of one frame.
class FrameEditing {
 public:
  virtual ~FrameEditing() = default;
  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;
  // The frame shows `document` now: edits of the old document are forgotten.
  virtual void DidAttachDocument(Document* document) = 0;
  // The default handling of a textInput event at the frame's document: inserts what it carries
  // at the selection; true when the event's default action is done (it is then marked handled).
  virtual bool HandleTextEvent(TextEvent* event) = 0;
};

class FrameEditorSource {
 public:
  virtual ~FrameEditorSource() = default;

  // The installed source; null when none is (frames are then made without an editor).
  static FrameEditorSource* Current();
  // Installs `source` (null: none again).
  static void Install(FrameEditorSource* source);

  // The editor of a new frame (its selection already exists); null: the frame has none.
  virtual FrameEditing* CreateEditor(InProcessFrame& frame) = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_EDITOR_SOURCE_H_
