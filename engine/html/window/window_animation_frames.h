// The window's requestAnimationFrame and cancelAnimationFrame: scripts' frame callbacks, run by
// the document's animation-frame queue (engine/dom/scheduling/animation_frame_queue.h) at the
// page's next frame, before its style, layout and paint, each with the frame's time (the
// window's performance.now() as the frame began).
//
//   const id = requestAnimationFrame((time) => draw(time));   // in script; ids count from 1
//   cancelAnimationFrame(id);                                 // before the frame: never called
//
// Callbacks requested while a frame runs its callbacks wait for the next frame. A callback that
// throws is reported as the page's uncaught errors are, and the others still run. The callbacks
// are kept on the window's global object in its own world. Main thread.

#ifndef ENGINE_HTML_WINDOW_WINDOW_ANIMATION_FRAMES_H_
#define ENGINE_HTML_WINDOW_WINDOW_ANIMATION_FRAMES_H_

#include <v8.h>

namespace engine {

// Adds the two methods to the window's instance template.
void InstallWindowAnimationFrames(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> window);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_ANIMATION_FRAMES_H_
