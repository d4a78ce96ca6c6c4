// Page conversion: what the utility process's document conversion asks of the document
// renderer: the page count of a PDF document, and one output page per converted page.
//
//   int32_t pages = runtime_base::CountPdfPages(bytes);           // 0: not a document it reads
//   bool done = runtime_base::WriteBlankPdfPage(fd, 612, 792);      // a one-page PDF on fd
//
// A stand-in for the document renderer: it reads the page count of the document's page tree (the
// largest /Count of a /Type /Pages dictionary) and writes blank pages of the asked size. The
// renderer that lays out and draws each page of the document replaces it. Plain functions; any
// thread.

#ifndef RUNTIME_BASE_UI_PAGE_CONVERSION_H_
#define RUNTIME_BASE_UI_PAGE_CONVERSION_H_

#include <stdint.h>

#include <string_view>

namespace runtime_base {

// The number of pages of the PDF document `bytes`; 0 when it has no page tree (or is not a PDF).
int32_t CountPdfPages(std::string_view bytes);

// Writes a PDF document of one blank page of `width` by `height` points to `descriptor` (from its
// current position); false when a size is not positive or the write fails.
bool WriteBlankPdfPage(int descriptor, double width, double height);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_PAGE_CONVERSION_H_
