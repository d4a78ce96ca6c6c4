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
// (app/host/printing/print_page_layout.h). PrintPagesToDocument renders a job's pages into one
// document, copies it into shared memory and sends one PrintedPageMessage per page; only the first
// carries the memory. Page side's main thread.

#ifndef APP_HOST_PRINTING_PAGE_RENDERERS_H_
#define APP_HOST_PRINTING_PAGE_RENDERERS_H_

#include <stdint.h>

#include <vector>

#include "app/host/printing/print_page_layout.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/ui/recorded_document.h"

namespace app {

class FramePrinter;

// Lays out page `page_number` of `frame` with `settings` and draws it as a new page of
// `document`; false when the document takes no page. `page_size` and `content_area` (either may
// be null) get the page's size in printer dots and (0, 0, that size).
bool PrintOnePage(runtime_base::EngineFrame* frame, int32_t page_number,
                  const PrintSettings& settings, bool ignore_page_margins,
                  runtime_base::RecordedDocument* document, HostSize* page_size = nullptr,
                  HostRect* content_area = nullptr);

// The content rectangle of a page layout in points: the margins' integer parts as its origin and
// the content size's as its size, cut so that origin plus size stays within 32 bits and never
// negative.
HostRect ContentRectangleOf(const PageLayoutInPoints& layout);

// The pages of a job to print from a frame of `page_count` pages: every page when `listed` is
// empty, else the listed ones within the count, in list order.
std::vector<int32_t> PagesToPrint(const std::vector<int32_t>& listed, int32_t page_count);

// Makes a duplicate of a descriptor for the message that hands the document over; -1 on failure.
using DescriptorDuplicator = int (*)(int descriptor);

// Prints the pages of the printer's job from `frame`, which holds `page_count` pages, into one
// document and sends it to the main side, one PrintedPageMessage per page. False, with nothing
// sent, when no page is valid, the document is empty or cannot be copied into shared memory, or
// its memory cannot be duplicated for the message.
bool PrintPagesToDocument(FramePrinter* printer, runtime_base::EngineFrame* frame,
                          int32_t page_count, DescriptorDuplicator duplicate = nullptr);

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
