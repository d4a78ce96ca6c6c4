#include "app/host/printing/page_renderers.h"

#include <fcntl.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "app/host/printing/frame_printer.h"
#include "app/host/printing/print_page_layout.h"
#include "base/process/logging.h"
#include "base/time/time_values.h"
#include "runtime_base/ipc/page_process_thread.h"

namespace app {

namespace {

constexpr int32_t kLargestCoordinate = 2147483647;

int32_t WholeAtLeastZero(double value) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(kLargestCoordinate)) return kLargestCoordinate;
  return static_cast<int32_t>(value);
}

// Points (1/72 inch) to printer dots at `dots_per_inch`, never negative.
int32_t PointsToDots(int32_t points, double dots_per_inch) {
  return WholeAtLeastZero(static_cast<double>(points) * dots_per_inch / 72.0);
}

int DuplicateDescriptor(int descriptor) { return fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

}  // namespace

HostRect ContentRectangleOf(const PageLayoutInPoints& layout) {
  HostRect rect{WholeAtLeastZero(layout.margin_left), WholeAtLeastZero(layout.margin_top),
                WholeAtLeastZero(layout.content_width), WholeAtLeastZero(layout.content_height)};
  if (rect.x > 0 && rect.width > kLargestCoordinate - rect.x)
    rect.width = kLargestCoordinate - rect.x;
  if (rect.y > 0 && rect.height > kLargestCoordinate - rect.y)
    rect.height = kLargestCoordinate - rect.y;
  return rect;
}

std::vector<int32_t> PagesToPrint(const std::vector<int32_t>& listed, int32_t page_count) {
  std::vector<int32_t> pages;
  if (listed.empty()) {
    for (int32_t page = 0; page < page_count; ++page) pages.push_back(page);
    return pages;
  }
  for (int32_t page : listed) {
    if (page >= 0 && page < page_count) pages.push_back(page);
  }
  return pages;
}

bool PrintOnePage(runtime_base::EngineFrame* frame, int32_t page_number,
                  const PrintSettings& settings, bool ignore_page_margins,
                  runtime_base::RecordedDocument* document, HostSize* page_size,
                  HostRect* content_area) {
  if (frame == nullptr || document == nullptr) return false;
  bool fit_to_page = ignore_page_margins && settings.scaling_option == 1;
  double scale = 1.0;
  PrintSettings page =
      ComputeSettingsForCss(frame, page_number, settings, ignore_page_margins, fit_to_page, &scale);
  PageLayoutInPoints layout = ComputePageLayoutInPoints(page);
  int32_t width = WholeAtLeastZero(layout.content_width + layout.margin_left + layout.margin_right);
  int32_t height =
      WholeAtLeastZero(layout.content_height + layout.margin_top + layout.margin_bottom);
  HostRect content = ContentRectangleOf(layout);
  HostSize dots{PointsToDots(width, settings.resolution),
                PointsToDots(height, settings.resolution)};
  if (page_size != nullptr) *page_size = dots;
  if (content_area != nullptr) *content_area = HostRect{0, 0, dots.width, dots.height};
  // The page is drawn at the document's own shrink for it times the fitting scale.
  double shrink = static_cast<double>(frame->GetPrintPageShrink(page_number)) * scale;
  if (!(shrink > 0)) shrink = 1.0;
  runtime_base::DocumentCanvas* canvas = document->StartPage(width, height);
  if (canvas == nullptr) return false;
  if (shrink != 1.0) canvas->Scale(static_cast<float>(shrink), static_cast<float>(shrink));
  RenderPageContent(frame, page_number, PrintPoint{}, PrintPoint{content.x, content.y}, shrink,
                    canvas);
  document->FinishPage();
  return true;
}

bool PrintPagesToDocument(FramePrinter* printer, runtime_base::EngineFrame* frame,
                          int32_t page_count, DescriptorDuplicator duplicate) {
  const PrintSettingsWithPages* job = printer->settings();
  if (job == nullptr || frame == nullptr || page_count <= 0) return false;
  std::vector<int32_t> pages = PagesToPrint(job->pages, page_count);
  if (pages.empty()) return false;
  runtime_base::RecordedDocument document;
  if (!document.Initialize()) return false;
  struct Printed {
    int32_t number;
    HostSize size;
    HostRect content;
  };
  std::vector<Printed> printed;
  for (int32_t page : pages) {
    Printed one{page, {}, {}};
    // A page the document takes no page for is left out.
    if (!PrintOnePage(frame, page, job->settings, printer->ignore_page_margins(), &document,
                      &one.size, &one.content)) {
      continue;
    }
    printed.push_back(one);
  }
  document.Finish();
  uint64_t size = document.data_size();
  if (printed.empty() || size == 0 || size > UINT32_MAX) return false;
  runtime_base::SharedMemoryRegion region;
  if (!CopyDocumentToSharedMemory(document, &region, size)) return false;
  // The first message hands over a duplicate of the memory's descriptor; when none can be made
  // the main side would get pages without their document, so nothing is sent.
  int copy = (duplicate != nullptr ? duplicate : DuplicateDescriptor)(region.descriptor());
  if (copy < 0) {
    KILN_LOG(base::kLogError) << "the printed document's memory cannot be handed over";
    return false;
  }
  PrintedPageRecord record;
  record.region = runtime_base::SharedMemoryRegion(copy, size);
  record.data_size = static_cast<uint32_t>(size);
  record.cookie = job->settings.cookie;
  record.scale = 0.0;
  for (const Printed& page : printed) {
    record.page_number = page.number;
    record.page_size = page.size;
    record.content_area = page.content;
    printer->Send(std::make_unique<PrintedPageMessage>(printer->routing_id(), record));
    // Later pages carry no memory: the main side has the document from the first.
    record.region = runtime_base::SharedMemoryRegion();
  }
  return true;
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
  if (!made.is_valid() || !made.MapAt(0, size)) return false;
  memcpy(made.memory(), document.data().data(), size);
  made.UnmapView();
  *region = std::move(made);
  return true;
}

}  // namespace app
