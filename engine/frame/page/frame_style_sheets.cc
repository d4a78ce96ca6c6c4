#include "engine/frame/page/frame_style_sheets.h"

#include <string>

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
    auto* resource = MakeGarbageCollected<StyleSheetResource>(request.url, request.url_text);
    resource->MarkPending();
    // The fetch keeps the resource until it answers; the frame's fetcher answers on a task of
    // its own, never inside this call.
    // FIXME: the frame's fetcher hands on no response headers, so the response's charset and
    // MIME type are not known here: every sheet is read as UTF-8, whatever its type.
    bool keep_body = !request.integrity.IsNull() && !request.integrity.IsEmpty();
    if (keep_body) resource->set_integrity(request.integrity);
    frame->script_response_fetcher()(
        request.url.text(), request.cors_mode,
        [resource = GcRootHandle<StyleSheetResource>(resource), keep_body](
            bool ok, const std::string& bytes, runtime_base::FetchResponseType type) {
          RefString text;
          MakeRefStringFromUtf8(&text, bytes.data(), bytes.size());
          StyleSheetResource* sheet = resource.Get();
          sheet->set_response_type(type);
          if (keep_body) sheet->set_body(bytes);
          sheet->Finish(ok ? StyleSheetResource::kLoaded : StyleSheetResource::kLoadError, text);
        });
    return resource;
  }
  bool HasLoader(Document& document) override { return FrameOf(document) != nullptr; }

 private:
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
