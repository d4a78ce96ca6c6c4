#include "app/host/printing/page_renderers.h"

#include <string.h>

#include "app/host/printing/frame_printer.h"
#include "app/host/printing/print_page_layout.h"
#include "base/time/time_values.h"
#include "runtime_base/ipc/page_process_thread.h"

namespace app {

bool PrintOnePage(runtime_base::EngineFrame* frame, int32_t page_number,
                  const PrintSettings& settings, bool ignore_page_margins,
                  runtime_base::RecordedDocument* document) {
  if (frame == nullptr || document == nullptr) return false;
  bool fit_to_page = ignore_page_margins && settings.scaling_option == 1;
  double scale = 1.0;
  PrintSettings page =
      ComputeSettingsForCss(frame, page_number, settings, ignore_page_margins, fit_to_page, &scale);
  PageLayoutInPoints layout = ComputePageLayoutInPoints(page);
  double width = layout.content_width + layout.margin_left + layout.margin_right;
  double height = layout.content_height + layout.margin_top + layout.margin_bottom;
  runtime_base::DocumentCanvas* canvas = document->StartPage(width, height);
  if (canvas == nullptr) return false;
  if (scale > 0 && scale != 1.0)
    canvas->Scale(static_cast<float>(scale), static_cast<float>(scale));
  PrintPoint content_origin{static_cast<int32_t>(layout.margin_left),
                            static_cast<int32_t>(layout.margin_top)};
  RenderPageContent(frame, page_number, PrintPoint{}, content_origin, scale > 0 ? scale : 1.0,
                    canvas);
  document->FinishPage();
  return true;
}

bool PrintPagesNative(FramePrinter* printer, runtime_base::EngineFrame* frame, int32_t page_count) {
  const PrintSettingsWithPages* job = printer->settings();
  if (job == nullptr || frame == nullptr || page_count <= 0) return false;
  runtime_base::RecordedDocument document;
  if (!document.Initialize()) return false;
  bool any = false;
  for (int32_t page : job->pages) {
    if (page < 0 || page >= page_count) continue;
    any = true;
    if (!PrintOnePage(frame, page, job->settings, printer->ignore_page_margins(), &document)) {
      return false;
    }
  }
  if (!any) {
    for (int32_t page = 0; page < page_count; ++page) {
      if (!PrintOnePage(frame, page, job->settings, printer->ignore_page_margins(), &document)) {
        return false;
      }
    }
  }
  document.Finish();
  return document.page_count() > 0;
}

bool RenderDocumentPage(FramePrinter* printer, int32_t page_number, const PrintSettings& settings) {
  PrintDocumentContext* context = printer->document_context();
  if (context->prepared_frame() == nullptr || context->document() == nullptr) return false;
  // Pages after the document was sent render into a document of their own, which the main side
  // does not get: it already has what it asked for first.
  runtime_base::RecordedDocument separate;
  runtime_base::RecordedDocument* target = context->document();
  if (target->finished()) {
    if (!separate.Initialize()) return false;
    target = &separate;
  }
  base::MonotonicTime started = base::MonotonicTime::Now();
  bool printed = PrintOnePage(context->prepared_frame()->frame(), page_number, settings,
                              printer->ignore_page_margins(), target);
  context->RenderedPage(base::MonotonicTime::Now() - started);
  return printed;
}

bool CopyDocumentToSharedMemory(const runtime_base::RecordedDocument& document,
                                runtime_base::SharedMemoryRegion* region, uint64_t size) {
  if (size == 0 || size != document.data_size()) return false;
  runtime_base::PageProcessThread* thread = runtime_base::PageProcessThread::Get();
  runtime_base::SharedMemoryRegion made = thread != nullptr
                                              ? thread->AllocateSharedMemory(size)
                                              : runtime_base::SharedMemoryRegion::Create(size);
  if (!made.is_valid()) return false;
  void* address = made.Map(/*writable=*/true);
  if (address == nullptr) return false;
  memcpy(address, document.data().data(), size);
  runtime_base::SharedMemoryRegion::Unmap(address, size);
  *region = std::move(made);
  return true;
}

}  // namespace app
