// PrintDocumentContext: the state of one request to render a frame into a recorded document: the
// prepared frame it renders from, the document so far, which pages to render in which order and
// after how many the document is sent, and the rendering's timing, recorded in four histograms.
// DivideDuration: a duration divided by a count, saturating.
//
//   context.Initialize(frame);                                   // state 1
//   if (!context.CreateDocument(std::move(prepared), pages)) ... // state 2, pages ordered
//   while (context.HasPagesLeft()) {
//     int32_t page = context.TakeNextPage();
//     ... render, then context.RenderedPage(took);
//   }
//
// Part of a FramePrinter (app/host/printing/frame_printer.h), which drives it; page side's main
// thread. The context owns its prepared frame and document.

#ifndef APP_HOST_PRINTING_PRINT_DOCUMENT_CONTEXT_H_
#define APP_HOST_PRINTING_PRINT_DOCUMENT_CONTEXT_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "app/host/printing/prepared_print_frame.h"
#include "base/time/time_values.h"
#include "runtime_base/ui/recorded_document.h"

namespace app {

// The histograms of document rendering (samples in whole milliseconds).
inline constexpr char kPageRenderTimeHistogram[] = "Printing.Document.PageRenderMs";
inline constexpr char kDocumentRenderTimeHistogram[] = "Printing.Document.RenderTime";
inline constexpr char kDocumentTotalTimeHistogram[] = "Printing.Document.RenderAndFinishTime";
inline constexpr char kDocumentTimePerPageHistogram[] =
    "Printing.Document.RenderAndFinishTimePerPageAvg";

// The errors a document request records.
enum PrintDocumentError : int32_t {
  kDocumentErrorNone = 0,
  kDocumentErrorEmptyJobSettings = 1,
  kDocumentErrorNoDocumentData = 2,
  kDocumentErrorZeroPages = 4,
  kDocumentErrorInvalidSettings = 7,
};

// d / n truncated toward zero. When n is 0 or the quotient overflows: the largest duration when
// d is negative with n zero or d is not negative with n non-zero, else its negation.
base::Duration DivideDuration(base::Duration d, int64_t n);

// Whole milliseconds of a duration for a histogram; the largest duration stays the largest.
int32_t DurationMilliseconds(base::Duration d);

class PrintDocumentContext {
 public:
  enum State : int32_t { kUnused = 0, kInitialized = 1, kRendering = 2, kAllPagesRendered = 3 };

  PrintDocumentContext() = default;
  PrintDocumentContext(const PrintDocumentContext&) = delete;
  PrintDocumentContext& operator=(const PrintDocumentContext&) = delete;
  ~PrintDocumentContext() = default;

  // A request starts for `frame` (may be null).
  void Initialize(runtime_base::EngineFrame* frame);

  // Takes over the prepared frame, starts it printing, makes the document and orders the pages:
  // the requested ones (sorted, unique, within the page count) first, then the rest. False (error
  // 4) when the frame has no pages.
  bool CreateDocument(std::unique_ptr<PreparedPrintFrame> prepared,
                      const std::vector<int32_t>& pages);

  bool HasPagesLeft() const { return next_page_index_ < static_cast<int32_t>(pages_.size()); }
  // The next page to render; advances the index.
  int32_t TakeNextPage() { return pages_[static_cast<size_t>(next_page_index_++)]; }
  // True once as many pages were rendered as the document must hold before it is sent.
  bool IsReadyToFinalize() const { return ready_page_count_ == next_page_index_; }

  // One page took `render_time`.
  void RenderedPage(base::Duration render_time);
  // Finishes the document and records the document's times.
  void FinalizeReadyDocument();
  // Forgets the prepared frame, the document and the page list; no error.
  void Clear();

  const FrameReference& source_frame() const { return source_frame_; }
  runtime_base::EngineNode* source_node() const { return source_node_; }
  PreparedPrintFrame* prepared_frame() const { return prepared_frame_.get(); }
  runtime_base::RecordedDocument* document() const { return document_.get(); }
  int32_t total_page_count() const { return total_page_count_; }
  const std::vector<int32_t>& pages_to_render() const { return pages_; }
  int32_t ready_page_count() const { return ready_page_count_; }
  base::Duration render_time() const { return render_time_; }
  int32_t error() const { return error_; }
  void set_error(int32_t error) { error_ = error; }
  State state() const { return state_; }
  void set_state(State state) { state_ = state; }

 private:
  FrameReference source_frame_;
  runtime_base::EngineNode* source_node_ = nullptr;
  std::unique_ptr<PreparedPrintFrame> prepared_frame_;
  std::unique_ptr<runtime_base::RecordedDocument> document_;
  int32_t total_page_count_ = 0;
  int32_t next_page_index_ = 0;
  std::vector<int32_t> pages_;
  int32_t ready_page_count_ = 0;
  base::Duration render_time_;
  base::MonotonicTime start_time_;
  int32_t error_ = kDocumentErrorNone;
  State state_ = kUnused;
};

}  // namespace app

#endif  // APP_HOST_PRINTING_PRINT_DOCUMENT_CONTEXT_H_
