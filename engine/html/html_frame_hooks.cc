/*
 * Holds the thread's frame hooks and supplies default fetches for hooks that implement only
 * FetchScript. The defaults form a chain: a plain script request becomes a resource fetch, that
 * becomes a typed script fetch, and that ends in FetchScript, with each callback adding what the
 * level below cannot tell. Since the steps are virtual calls, an override at one level also serves
 * the levels above it.
 */
#include "engine/html/html_frame_hooks.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// A raw pointer that is not owned; it is per thread, so hooks installed on one thread are not seen
// from another.
thread_local HtmlFrameHooks* g_hooks = nullptr;

}  // namespace

HtmlFrameHooks* GetHtmlFrameHooks() { return g_hooks; }

void HtmlFrameHooks::FetchScriptResponse(Document& document, const std::string& url,
                                         runtime_base::FetchCorsMode mode,
                                         ScriptResponseCallback done) {
  // Settled from the requested URL before the fetch starts, because FetchScript's callback reports
  // only success and text.
  const runtime_base::FetchResponseType type =
      runtime_base::IsSameOriginResource(document.origin(), runtime_base::ParsedUrl(url))
          ? runtime_base::FetchResponseType::kBasic
          : runtime_base::FetchResponseType::kOpaque;
  FetchScript(document, url, [done = std::move(done), type](bool ok, const std::string& text) {
    done(ok, text, type);
  });
}

void HtmlFrameHooks::FetchResourceResponse(Document& document, const std::string& url,
                                           runtime_base::FetchCorsMode mode,
                                           ResourceResponseCallback done) {
  FetchScriptResponse(document, url, mode,
                      [done = std::move(done)](bool ok, const std::string& bytes,
                                               runtime_base::FetchResponseType type) {
                        // Default facts mean status 0, no charset and no header fields.
                        done(ok, bytes, type, FetchedResponseFacts());
                      });
}

void HtmlFrameHooks::FetchScriptRequest(Document& document, const ScriptFetchRequest& request,
                                        ResourceResponseCallback done) {
  // A GET with a single header field is already not plain, nor is a request with an empty but
  // present body.
  if (request.IsPlain())
    return FetchResourceResponse(document, request.url, request.mode, std::move(done));
  // Nothing here sends more than a plain request: it fails, later, as a fetch does.
  PostTaskForDocument(document, kDomManipulationTaskType,
                      base::BindOnce(
                          [](ResourceResponseCallback done) {
                            done(false, {}, runtime_base::FetchResponseType::kOpaque,
                                 FetchedResponseFacts());
                          },
                          std::move(done)));
}

void SetHtmlFrameHooks(HtmlFrameHooks* hooks) { g_hooks = hooks; }

WindowObject* WindowOfDocument(const Document& document) {
  return g_hooks != nullptr ? g_hooks->WindowOf(document) : nullptr;
}

// `type` matters only when a window takes the task; the thread's runner is not told it.
void PostTaskForDocument(const Document& document, int32_t type, base::BoundCallback task) {
  if (WindowObject* window = WindowOfDocument(document)) {
    window->PostTask(type, std::move(task));
    return;
  }
  if (base::HasCurrentTaskRunner()) {
    (void)base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, std::move(task));
    return;
  }
  // The task finishes before this call returns, so a caller must be ready for its effects at once.
  task.RunOnce();
}

}  // namespace engine
