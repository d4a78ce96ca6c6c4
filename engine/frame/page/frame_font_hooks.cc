/*
 * Connects the font code to frames through two hooks: a query for whether a document's view needs
 * layout, and a fetcher of font files. Both start from a Document and go through its frame, so a
 * document without a frame gets no layout answer and no font. Installing registers pointers to
 * static objects that are not destroyed; uninstalling only clears those pointers.
 */
#include "engine/frame/page/frame_font_hooks.h"

#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/css/values/font_resource.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

bool ViewState(Document& document, bool* needs_layout) {
  InProcessFrame* frame = document.frame();
  // A document whose frame now shows another one is refused too. False leaves `needs_layout`
  // unwritten, so the caller must test the result before reading it.
  if (frame == nullptr || frame->document() != &document || frame->view() == nullptr) return false;
  *needs_layout = frame->view()->NeedsLayout();
  return true;
}

// Font files of style source values, through the script fetcher of the document's frame; the
// resource finishes when the bytes arrive.
class FrameFontFileFetcher final : public FontFileFetcher {
 public:
  FontResource* FetchFont(Document& document, const FontFileRequest& request) override {
    InProcessFrame* frame = document.frame();
    if (frame == nullptr || !frame->script_fetcher()) return nullptr;
    auto* resource = MakeGarbageCollected<FontResource>(request.url);
    resource->MarkPending();
    // The resource is marked pending before this call, so a fetcher that answers at once finishes
    // a pending resource. The root handle keeps it alive until then, as the collector does not
    // trace a callback's captures.
    frame->script_fetcher()(
        request.url, [resource = GcRootHandle<FontResource>(resource)](
                         bool ok, const std::string& bytes) { resource.Get()->Finish(ok, bytes); });
    return resource;
  }
};

FrameFontFileFetcher& FontFiles() {
  static FrameFontFileFetcher* fetcher = new FrameFontFileFetcher;
  return *fetcher;
}

}  // namespace

void InstallFrameFontHooks() {
  static const FontFrameHooks kHooks = {.view_state = &ViewState};
  SetFontFrameHooks(&kHooks);
  SetFontFileFetcher(&FontFiles());
}

void UninstallFrameFontHooks() {
  SetFontFrameHooks(nullptr);
  SetFontFileFetcher(nullptr);
}

}  // namespace engine
