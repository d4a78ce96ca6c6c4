// The frame layer's side of the HTML layer's hooks: the window, main-world context, script
// running and script fetching of the frame that shows a document, and the start-up that installs
// them together with the mutation observers' and custom elements' node-tree hooks, the HTML
// element classes, the style hooks, the parser's script hook and the event hooks (a frame's
// window ends the event path of its document's nodes; slow scroll-blocking listeners and
// non-passive listeners go to the violation monitor of the document's frame).
//
//   engine::InstallFrameHtmlHooks();                     // start-up, main thread
//   frame->set_script_fetcher([](const std::string& url, engine::ScriptFetchCallback done) {...});
//   frame->LoadHtml("https://a.example/", origin, "<p>hi<script>...</script>");
//
// A frame without a script fetcher fails every fetch (on a task). Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_HTML_HOOKS_H_
#define ENGINE_FRAME_PAGE_FRAME_HTML_HOOKS_H_

#include "engine/html/html_frame_hooks.h"

namespace engine {

// The hooks (one per thread).
HtmlFrameHooks* GetFrameHtmlHooks();
// Installs the frame's HTML hooks, the mutation observers' and custom elements' node-tree hooks
// (changes queue mutation records and custom-element reactions), the element classes, the style
// layer's hooks (documents get their style engine state and their elements' styles), the layout
// layer's hooks (documents and elements get their layout trees), the frame layer's node-tree hooks
// (documents shown in a view restyle, lay out and ask for frames through it), the parser's script
// hook, the event hooks and the violation-monitor lookup (a frame's is its local root's) for the
// calling thread.
void InstallFrameHtmlHooks();
// Removes them again (tests), all but the mutation observers' and custom elements' hooks: they
// hold no state, and the documents torn down after this still drop their pending records and
// queue their elements' reactions.
void UninstallFrameHtmlHooks();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_HTML_HOOKS_H_
