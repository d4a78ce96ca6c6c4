// The frame layer's side of the node tree's frame hooks: each frame's view is the FrameView that
// shows its document, and what the node tree asks of a view goes to that view. A document whose
// frame has a view thus recalculates its style and lays out again when its nodes change, asks
// its page for an animation frame, and sees its view's layout size in its media queries.
//
//   engine::InstallFrameDomHooks();                 // start-up, main thread
//   engine::FrameView view(frame, frame->document());
//   element->SetAttributeByName(...);               // the view's page client hears of it
//   view.RunFullLifecycle();                        // restyled, laid out and painted again
//
// A child frame's owner is the frame element it was made for (its owner element, whose
// attributes give the owner properties and whose allow attribute its feature policy); the title
// reaches the page frame's client; a frame has its page, shown, until it detaches. There is no
// frame tree of embedded views and no hover tracking yet: the hover, embedded-view, detach and
// settings questions answer as a frame without them would. Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_DOM_HOOKS_H_
#define ENGINE_FRAME_PAGE_FRAME_DOM_HOOKS_H_

#include "engine/dom/hooks/dom_frame_hooks.h"

namespace engine {

// The hooks (one per thread).
DomFrameHooks* GetFrameDomHooks();
// Installs them into the calling thread's node-tree services, or puts the inert ones back.
void InstallFrameDomHooks();
void UninstallFrameDomHooks();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_DOM_HOOKS_H_
