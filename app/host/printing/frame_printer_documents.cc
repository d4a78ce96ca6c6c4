// The document requests of FramePrinter: render the frame into a recorded document and hand it
// to the main side in shared memory.

#include <limits>
#include <memory>
#include <utility>

#include "app/host/printing/frame_printer.h"
#include "app/host/printing/page_renderers.h"
#include "base/callback/bind.h"
#include "base/process/logging.h"

namespace app {

// Keeps the frame and its settings in document_context_ and settings_, then leaves the rendering
// to the callback of PrepareFrameForDocument, which may run at once or after a selection copy has
// loaded.
void FramePrinter::OnDocumentRequest(const base::ValueDictionary& job_settings) {
  if (nesting_level_ > 1) return;
  document_context_.Initialize(printed_frame());
  runtime_base::EngineFrame* frame = document_context_.source_frame().GetFrame();
  if (frame == nullptr) {
    DidFinishPrinting(kPrintDocumentFailed);
    return;
  }
  if (UpdatePrintSettings(frame, document_context_.source_node(), job_settings)) {
    // The flag stays true after a document was sent, so it is lowered here for the new one.
    document_ready_ = false;
    PrepareFrameForDocument();
    return;
  }
  // A cancelled request also ends here, as kPrintInvalidSettings, but it put no settings of its
  // own in force.
  DidFinishPrinting(document_context_.error() == kDocumentErrorEmptyJobSettings
                        ? kPrintDocumentFailed
                        : kPrintInvalidSettings);
}

bool FramePrinter::UpdatePrintSettings(runtime_base::EngineFrame* frame,
                                       runtime_base::EngineNode* node,
                                       const base::ValueDictionary& job_settings) {
  if (job_settings.empty()) {
    document_context_.set_error(kDocumentErrorEmptyJobSettings);
    return false;
  }
  // `job` points to the caller's dictionary or to the clone, so the caller's settings are never
  // changed; `changed` keeps the clone alive until the end.
  const base::ValueDictionary* job = &job_settings;
  std::unique_ptr<base::ValueDictionary> changed;
  if (IsPrintingNodeOrPlugin(frame, node)) {
    // A node or a paged plugin prints at its own size, with the device's margins.
    changed = job_settings.Clone();
    changed->StoreBooleanForKey(kJobForcedFlagKey, false);
    changed->StoreIntegerForKey(kJobMarginKindKey, 1);
    job = changed.get();
  }

  PrintSettingsWithPages settings;
  bool cancelled = false;
  Send(std::make_unique<DocumentPrintSettingsMessage>(routing_id(), cookie(), *job, &settings,
                                                      &cancelled));
  if (cancelled) {
    // Holds only until DidFinishPrinting, which turns the notice on again.
    failure_notice_ = false;
    return false;
  }
  int32_t request_number = 0;
  // When the job has no such key, the number from the main side's reply stands.
  if (job->LookupIntegerForKey(kJobRequestNumberKey, &request_number)) {
    settings.settings.request_number = request_number;
  }
  settings.settings.document_flag = true;
  UpdatePageMarginsRule(*job);
  settings.settings.scaling_option = 2;
  // Goes before the validity check so that a failure report can still carry the cookie and the
  // request number of this job.
  SetPrintSettings(settings);
  if (IsValidPrintSettings(settings.settings)) return true;
  document_context_.set_error(kDocumentErrorInvalidSettings);
  return false;
}

void FramePrinter::PrepareFrameForDocument() {
  reset_pending_ = false;
  if (settings_ == nullptr) {
    DidFinishPrinting(kPrintDocumentFailed);
    return;
  }
  // A selection copy still loading is prepared again once it has loaded.
  if (prepared_frame_ != nullptr && prepared_frame_->IsLoadingSelection()) {
    // The copy that is loading is left to finish; its callback sees the flag and prepares the
    // frame anew with the settings then in force.
    reset_pending_ = true;
    return;
  }
  prepared_frame_ = std::make_unique<PreparedPrintFrame>(
      settings_->settings, document_context_.source_frame().GetFrame(),
      document_context_.source_node(), ignore_page_margins_);
  prepared_frame_->CopySelectionIfNeeded(
      engine_preferences(),
      base::BindOnce(&FramePrinter::OnFramePreparedForDocument, weak_links_.GetWeakLink()));
}

void FramePrinter::OnFramePreparedForDocument() {
  if (reset_pending_) {
    PrepareFrameForDocument();
    return;
  }
  // Both outcomes end the job here, so settings_ is null once the document has been sent.
  DidFinishPrinting(CreateDocument() ? kPrintOk : kPrintDocumentFailed);
}

bool FramePrinter::CreateDocument() {
  if (settings_ == nullptr) return false;
  // The prepared frame moves into the context, which leaves prepared_frame_ null during rendering.
  if (!document_context_.CreateDocument(std::move(prepared_frame_), settings_->pages)) return false;
  // The document is sent as soon as the requested pages are done, and the remaining pages render
  // afterwards. With pages 2 and 5 named out of 6, it goes after two pages and 0, 1, 3 and 4
  // follow. With no pages named, it goes after the last.
  while (true) {
    if (!document_context_.HasPagesLeft()) {
      document_context_.set_state(PrintDocumentContext::kInitialized);
      document_context_.Clear();
      return true;
    }
    int32_t page = document_context_.TakeNextPage();
    if (!RenderDocumentPage(this, page, settings_->settings)) return false;
    if (!document_context_.HasPagesLeft()) {
      document_context_.set_state(PrintDocumentContext::kAllPagesRendered);
      document_context_.prepared_frame()->FinishPrinting();
    }
    if (document_context_.IsReadyToFinalize() && !FinalizeDocument()) return false;
  }
}

bool FramePrinter::FinalizeDocument() {
  document_context_.FinalizeReadyDocument();
  runtime_base::RecordedDocument* document = document_context_.document();
  uint64_t size = document->data_size();
  runtime_base::SharedMemoryRegion region;
  // The record holds the size as an int32_t, so 2147483647 bytes is the most that can be
  // described. The copy is made only once the size has passed.
  if (size == 0 || size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      !CopyDocumentToSharedMemory(*document, &region, size)) {
    document_context_.set_error(kDocumentErrorNoDocumentData);
    return false;
  }
  PrintedDocumentRecord record;
  record.region = std::move(region);
  record.data_size = static_cast<int32_t>(size);
  record.cookie = cookie();
  // Counts the pages of the whole frame, which can be more than the document holds when only some
  // were requested.
  record.expected_page_count = document_context_.total_page_count();
  record.modifiable = !IsPrintingNodeOrPlugin(document_context_.source_frame().GetFrame(),
                                              document_context_.source_node());
  record.request_number = settings_->settings.request_number;
  document_ready_ = true;
  Send(std::make_unique<DocumentReadyMessage>(routing_id(), record));
  return true;
}

}  // namespace app
