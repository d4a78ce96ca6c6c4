#include "engine/frame/page/frame_style_sheets.h"

#include <functional>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/css/rules/style_sheet_resource.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {
namespace {

class FrameStyleSheetFetcher final : public StyleSheetFetcher {
 public:
  StyleSheetResource* FetchStyleSheetResource(Document& document,
                                              const StyleSheetRequest& request) override {
    InProcessFrame* frame = FrameOf(document);
    if (frame == nullptr || !request.url.is_valid()) return nullptr;
    // A document's second request for a sheet it asked for already, in the same way, takes the
    // first one's resource (pending or loaded) and with it the parse that resource keeps, when
    // the requests allow it. A request with integrity metadata always fetches: its check is of
    // bytes of its own.
    const bool shareable = request.may_share &&
                           (request.integrity.IsNull() || request.integrity.IsEmpty()) &&
                           document.imports_master() == nullptr;
    const std::string key = request.url.text() + '\n' +
                            std::to_string(static_cast<int>(request.cors_mode)) + '\n' +
                            (request.charset.IsNull() ? std::string() : Utf8Of(request.charset));
    if (shareable) {
      InProcessFrame::SharedSheetResources& shared = frame->sheet_resources_for(&document);
      auto found = shared.find(key);
      if (found != shared.end() && !found->second->IsError()) return found->second;
    }
    auto* resource = MakeGarbageCollected<StyleSheetResource>(request.url, request.url_text);
    resource->MarkPending();
    if (shareable) frame->ShareSheetResource(&document, key, resource);
    // The fetch keeps the resource until it answers; the frame's fetcher answers on a task of
    // its own, never inside this call. The bytes are decoded by the charset the response names
    // (or a byte-order mark, or the sheet's own @charset rule), else by the request's.
    bool keep_body = !request.integrity.IsNull() && !request.integrity.IsEmpty();
    if (keep_body) resource->set_integrity(request.integrity);
    auto finish = [resource = GcRootHandle<StyleSheetResource>(resource), keep_body,
                   fallback = request.charset](bool ok, const std::string& bytes,
                                               runtime_base::FetchResponseType type,
                                               const FetchedResponseFacts& facts) {
      StyleSheetResource* sheet = resource.Get();
      RefString used;
      RefString text = DecodeStyleSheetBytes(bytes, facts.charset, fallback, &used);
      sheet->set_charset(used);
      sheet->set_response_type(type);
      if (keep_body) sheet->set_body(bytes);
      sheet->Finish(ok ? StyleSheetResource::kLoaded : StyleSheetResource::kLoadError, text);
    };
    if (!request.deferred) {
      Fetch(*frame, request.url.text(), request.cors_mode, std::move(finish));
      return resource;
    }
    // A deferred sheet's fetch starts on a later task, after the requests the current one
    // makes (the rest of the markup the parser has at hand); the document may be gone by then.
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce(
                            [](GcWeakRootHandle<Document> document, std::string url,
                               runtime_base::FetchCorsMode mode, ResponseDone finish) {
                              InProcessFrame* frame =
                                  document.Get() != nullptr ? FrameOf(*document.Get()) : nullptr;
                              if (frame == nullptr) {
                                return finish(false, std::string(),
                                              runtime_base::FetchResponseType::kOpaque,
                                              FetchedResponseFacts());
                              }
                              Fetch(*frame, url, mode, std::move(finish));
                            },
                            GcWeakRootHandle<Document>(&document), request.url.text(),
                            request.cors_mode, ResponseDone(std::move(finish))));
    return resource;
  }
  bool HasLoader(Document& document) override { return FrameOf(document) != nullptr; }

 private:
  using ResponseDone = std::function<void(bool, const std::string&, runtime_base::FetchResponseType,
                                          const FetchedResponseFacts&)>;

  // Through the frame's fetcher that knows the response's charset when it has one.
  static void Fetch(InProcessFrame& frame, const std::string& url, runtime_base::FetchCorsMode mode,
                    ResponseDone finish) {
    if (frame.resource_response_fetcher()) {
      frame.resource_response_fetcher()(url, mode, std::move(finish));
      return;
    }
    frame.script_response_fetcher()(
        url, mode,
        [finish = std::move(finish)](bool ok, const std::string& bytes,
                                     runtime_base::FetchResponseType type) {
          finish(ok, bytes, type, FetchedResponseFacts());
        });
  }

  static std::string Utf8Of(const RefString& text) {
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i] & 0x7F);
    return out;
  }

  // The frame whose fetcher serves `document`: its current document's frame, with a fetcher. An
  // imported document has no frame: it loads through the frame of the document that imported
  // it.
  static InProcessFrame* FrameOf(Document& document) {
    Document& loading =
        document.imports_master() != nullptr ? *document.imports_master() : document;
    InProcessFrame* frame = loading.frame();
    if (frame == nullptr || frame->document() != &loading) return nullptr;
    if (!frame->script_response_fetcher()) return nullptr;
    return frame;
  }
};

FrameStyleSheetFetcher& StyleSheets() {
  static FrameStyleSheetFetcher* fetcher = new FrameStyleSheetFetcher;
  return *fetcher;
}

}  // namespace

void InstallFrameStyleSheets() {
  // A fetcher installed already (a test's) stays.
  if (GetStyleSheetFetcher() == nullptr) SetStyleSheetFetcher(&StyleSheets());
}

void UninstallFrameStyleSheets() {
  if (GetStyleSheetFetcher() == &StyleSheets()) SetStyleSheetFetcher(nullptr);
}

}  // namespace engine
