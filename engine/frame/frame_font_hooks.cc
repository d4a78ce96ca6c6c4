/*
 * Connects font loading to the frame of a document: one hook tells whether the frame's view needs
 * layout, the other gets font bytes through the frame's script fetcher. Installing registers both
 * and uninstalling clears them; no state is kept between calls.
 */
#include "engine/frame/frame_font_hooks.h"

#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/dom/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/local_frame.h"

namespace engine {
namespace {

bool ViewState(Document& document, bool* needs_layout) {
  LocalFrame* frame = document.frame();
  // A document may still point at a frame that now shows another one; that view's layout says
  // nothing about it. On false `needs_layout` is left unwritten, so it may be read only after
  // true.
  if (frame == nullptr || frame->document() != &document || frame->view() == nullptr) return false;
  *needs_layout = frame->view()->NeedsLayout();
  return true;
}

void FetchFont(Document& document, const std::string& url, FontFetchDone done) {
  LocalFrame* frame = document.frame();
  if (frame == nullptr || !frame->script_fetcher()) {
    // Never from inside the call: the face's load goes on from a task of its own.
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](FontFetchDone answer) { answer(false, std::string()); },
                                       std::move(done)));
    return;
  }
  frame->script_fetcher()(
      url, [done = std::move(done)](bool ok, const std::string& bytes) { done(ok, bytes); });
}

}  // namespace

void InstallFrameFontHooks() {
  static const FontFrameHooks kHooks = {.view_state = &ViewState};
  SetFontFrameHooks(&kHooks);
  SetFontResourceFetcher(&FetchFont);
}

void UninstallFrameFontHooks() {
  SetFontFrameHooks(nullptr);
  SetFontResourceFetcher(nullptr);
}

}  // namespace engine
