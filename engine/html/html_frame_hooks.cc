#include "engine/html/html_frame_hooks.h"

#include <utility>

#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

thread_local HtmlFrameHooks* g_hooks = nullptr;

}  // namespace

HtmlFrameHooks* GetHtmlFrameHooks() { return g_hooks; }

void SetHtmlFrameHooks(HtmlFrameHooks* hooks) { g_hooks = hooks; }

WindowObject* WindowOfDocument(const Document& document) {
  return g_hooks != nullptr ? g_hooks->WindowOf(document) : nullptr;
}

void PostTaskForDocument(const Document& document, int32_t type, base::BoundCallback task) {
  if (WindowObject* window = WindowOfDocument(document)) {
    window->PostTask(type, std::move(task));
    return;
  }
  if (base::HasCurrentTaskRunner()) {
    (void)base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, std::move(task));
    return;
  }
  task.RunOnce();
}

}  // namespace engine
