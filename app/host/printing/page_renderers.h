// The page side's page renderers: drawing one page of a prepared frame into a recorded document,
// printing a job's pages, rendering one page of a document request, and copying a finished
// document into shared memory for the main side.
//
//   runtime_base::RecordedDocument document;
//   document.Initialize();
//   app::PrintOnePage(frame, 0, settings, /*ignore_page_margins=*/false, &document);
//   document.Finish();
//   runtime_base::SharedMemoryRegion region;
//   app::CopyDocumentToSharedMemory(document, &region, document.data_size());
//
// Page layout goes through ComputeSettingsForCss, ComputePageLayoutInPoints and RenderPageContent
// (app/host/printing/print_page_layout.h). The rendering is a stand-in until the printing work
// that sends each printed page to the main side and paints through gfx2d/ replaces it:
// PrintPagesNative renders the job's pages but sends no message per printed page. Page side's
// main thread.

#ifndef APP_HOST_PRINTING_PAGE_RENDERERS_H_
#define APP_HOST_PRINTING_PAGE_RENDERERS_H_

#include <stdint.h>

#include "app/messages/host_message_kinds.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/ui/recorded_document.h"

namespace app {

class FramePrinter;

// Lays out page `page_number` of `frame` with `settings` and draws it as a new page of
// `document`; false when the document takes no page.
bool PrintOnePage(runtime_base::EngineFrame* frame, int32_t page_number,
                  const PrintSettings& settings, bool ignore_page_margins,
                  runtime_base::RecordedDocument* document);

// Prints the pages of the printer's job (its page list, or every page when it names none) from
// `frame`, which holds `page_count` pages; false when a page fails.
bool PrintPagesNative(FramePrinter* printer, runtime_base::EngineFrame* frame, int32_t page_count);

// Renders page `page_number` of the printer's document request into the request's document and
// reports the time it took (into a document of its own once the request's document was
// finished); false when there is no document or the page fails.
bool RenderDocumentPage(FramePrinter* printer, int32_t page_number, const PrintSettings& settings);

// A new shared-memory region of `size` bytes holding the document's data; false when the region
// cannot be made or the size does not match the data.
bool CopyDocumentToSharedMemory(const runtime_base::RecordedDocument& document,
                                runtime_base::SharedMemoryRegion* region, uint64_t size);

}  // namespace app

#endif  // APP_HOST_PRINTING_PAGE_RENDERERS_H_
