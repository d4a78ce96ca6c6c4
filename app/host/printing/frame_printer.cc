/*
 * Runs ordinary print jobs from the incoming request to the last page, and keeps the map from a
 * page frame to its printer. A job gets printer settings, counts pages on a temporary layout, asks
 * the user unless it is silent, then prepares the frame and sends its pages from a callback. The
 * steps share settings_, prepared_frame_ and failure_notice_, and settings must be in force before
 * a frame is prepared. DidFinishPrinting reports a job's end and clears that state, except after
 * invalid printer settings, where Print clears it itself.
 */
#include "app/host/printing/frame_printer.h"

#include <limits>
#include <utility>

#include "app/host/printing/page_renderers.h"
#include "app/host/printing/print_page_layout.h"
#include "app/messages/page_side_message_helpers.h"
#include "base/callback/bind.h"
#include "base/memory/lazy_instance.h"
#include "base/process/logging.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

using PrinterMap = std::map<runtime_base::PageFrame*, FramePrinter*>;
// The map does not own its printers: a printer's constructor adds the entry and its destructor
// removes it.
constinit base::LazyInstance<PrinterMap, base::LazyExit::kDestroyAtExit> g_printers;

// Raises the printer's nesting level while one message is handled.
class NestingScope {
 public:
  // Paired with the destructor, so each return from OnMessageReceived restores the level,
  // whichever case was taken.
  explicit NestingScope(int32_t* level) : level_(level) { ++*level_; }
  ~NestingScope() { --*level_; }

 private:
  int32_t* level_;
};

}  // namespace

PrinterMap* FramePrinterRegistry::Map() { return g_printers.Get(); }

FramePrinter* FramePrinterRegistry::Find(runtime_base::PageFrame* frame) {
  PrinterMap* map = Map();
  auto it = map->find(frame);
  return it != map->end() ? it->second : nullptr;
}

FramePrinter::FramePrinter(runtime_base::PageFrame* frame) : FrameObserver(frame) {
  (*FramePrinterRegistry::Map())[frame] = this;
}

FramePrinter::~FramePrinter() {
  // Comes first so that a preparation callback still pending cannot reach a printer whose state is
  // being torn down.
  weak_links_.Invalidate();
  document_context_.Clear();
  settings_.reset();
  prepared_frame_.reset();
  FramePrinterRegistry::Map()->erase(frame());
}

// The result tells whether the type belongs to the printer, not whether the job succeeded: a
// message with unreadable fields still counts as handled.
bool FramePrinter::OnMessageReceived(const runtime_base::HostMessage& message) {
  NestingScope nesting(&nesting_level_);
  switch (message.type()) {
    case PrintFrameMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(PrintFrameMessage, message, this, &FramePrinter::OnPrintFrame);
      return true;
    case PrintJobFinishedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(PrintJobFinishedMessage, message, this,
                                 &FramePrinter::OnPrintingDone);
      return true;
    case RenderDocumentMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RenderDocumentMessage, message, this,
                                 &FramePrinter::OnDocumentRequest);
      return true;
    default:
      return false;
  }
}

void FramePrinter::OnScriptPrint() { Print(printed_frame(), nullptr, false, false, u""); }

void FramePrinter::OnPrintFrame(bool silent, bool view_flag, const std::u16string& device_name) {
  // The level is 1 for an outermost message. It reaches 2 when this request arrives while another
  // message is still being handled, for example during a waiting request.
  if (nesting_level_ > 1) return;
  Print(printed_frame(), nullptr, silent, view_flag, device_name);
}

void FramePrinter::OnPrintingDone(bool success) {
  // Cleared first: a failure the main side reports is not echoed back to it.
  failure_notice_ = false;
  if (!success) KILN_LOG(base::kLogError) << "the main side reports that the print job failed";
  DidFinishPrinting(success ? kPrintOk : kPrintFailed);
}

void FramePrinter::Print(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node,
                         bool silent, bool view_flag, const std::u16string& device_name) {
  // A prepared frame outlives the message that started it while its selection copy loads, so the
  // nesting level alone would not stop a second job.
  if (prepared_frame_ != nullptr) return;
  // The frame may leave its tree while a request waits; later steps read it afresh.
  FrameReference reference(frame);

  int32_t page_count = 0;
  if (!CalculateNumberOfPages(frame, node, device_name, &page_count)) {
    // The main side has already been told that the settings are invalid, so the job is dropped
    // without a second report and the notice is turned back on.
    prepared_frame_.reset();
    settings_.reset();
    failure_notice_ = true;
    return;
  }
  if (page_count == 0) {
    DidFinishPrinting(kPrintFailed);
    return;
  }
  if (!silent && !GetPrintSettingsFromUser(reference.GetFrame(), node, page_count)) {
    // The user cancelled: nothing failed, but the main side still waits for the print it asked
    // for to end.
    Send(std::make_unique<PrintCancelledMessage>(routing_id(), cookie()));
    DidFinishPrinting(kPrintOk);
    return;
  }
  // Set only now because the user's answer replaces the whole settings record and would overwrite
  // an earlier value.
  settings_->settings.view_flag = view_flag;
  // True means that preparation has started, not that pages were printed; failures after this
  // point are reported by PrintPages.
  if (RenderPagesForPrint(reference.GetFrame(), node)) return;
  DidFinishPrinting(kPrintFailed);
}

bool FramePrinter::CalculateNumberOfPages(runtime_base::EngineFrame* frame,
                                          runtime_base::EngineNode* node,
                                          const std::u16string& device_name, int32_t* page_count) {
  bool fit_to_paper = !IsPrintingNodeOrPlugin(frame, node);
  if (!InitPrintSettings(fit_to_paper, device_name)) {
    failure_notice_ = false;
    Send(std::make_unique<InvalidSettingsMessage>(routing_id()));
    return false;
  }
  // This layout serves the count alone and goes away on return. The job lays the frame out again,
  // since the user's settings may change the pages.
  PreparedPrintFrame counting(settings_->settings, frame, node, ignore_page_margins_);
  counting.StartPrinting();
  *page_count = counting.expected_page_count();
  return true;
}

bool FramePrinter::InitPrintSettings(bool fit_to_paper, const std::u16string& device_name) {
  PrintSettingsWithPages settings;
  if (!device_name.empty()) {
    Send(std::make_unique<DevicePrintSettingsMessage>(routing_id(), device_name,
                                                      &settings.settings));
  } else {
    Send(std::make_unique<DefaultPrintSettingsMessage>(routing_id(), &settings.settings));
  }
  bool valid = IsValidPrintSettings(settings.settings);
  ignore_page_margins_ = false;
  settings.pages.clear();
  // Ordinary content gets 1 (fit to the paper); a node or a paged plugin gets 2 and is not fitted.
  settings.settings.scaling_option = fit_to_paper ? 1 : 2;
  // Put in force even when invalid, so the main side hears the cookie before it gets the invalid
  // settings message.
  SetPrintSettings(settings);
  return valid;
}

bool FramePrinter::GetPrintSettingsFromUser(runtime_base::EngineFrame* frame,
                                            runtime_base::EngineNode* node,
                                            int32_t expected_page_count) {
  int32_t margin_kind = 0;
  if (IsPrintingNodeOrPlugin(frame, node)) {
    margin_kind = frame != nullptr && frame->IsPrintScalingDisabledForPlugin(node) ? 1 : 2;
  }
  bool has_selection = frame != nullptr && frame->HasSelection();
  // The scaling option and the cookie are read before settings_ is dropped; afterwards cookie()
  // would give 0. The option is then carried over into the user's answer.
  int32_t scaling_option = settings_ != nullptr ? settings_->settings.scaling_option : 2;
  int32_t in_force = cookie();
  settings_.reset();

  PrintSettingsWithPages settings;
  Send(MakeUserPrintSettingsMessage(routing_id(), in_force, expected_page_count, has_selection,
                                    margin_kind, &settings));
  settings.settings.scaling_option = scaling_option;
  SetPrintSettings(settings);
  // A zero resolution or a zero cookie in the answer means that the user cancelled.
  return settings.settings.resolution != 0 && settings.settings.cookie != 0;
}

bool FramePrinter::RenderPagesForPrint(runtime_base::EngineFrame* frame,
                                       runtime_base::EngineNode* node) {
  // Checked again because the wait for the user lies between Print's own check and this one, and
  // the frame may have gone meanwhile.
  if (frame == nullptr || prepared_frame_ != nullptr) return false;
  prepared_frame_ =
      std::make_unique<PreparedPrintFrame>(settings_->settings, frame, node, ignore_page_margins_);
  // Without a selection to copy the callback can run before this call returns, so the settings and
  // prepared_frame_ must already be in place.
  prepared_frame_->CopySelectionIfNeeded(
      engine_preferences(),
      base::BindOnce(&FramePrinter::OnFramePreparedForPrintPages, weak_links_.GetWeakLink()));
  return true;
}

void FramePrinter::OnFramePreparedForPrintPages() {
  PrintPages();
  // The settings stay in force after a successful print, until the job finished message or a later
  // job replaces or clears them.
  prepared_frame_.reset();
}

void FramePrinter::PrintPages() {
  if (prepared_frame_ == nullptr) return;
  prepared_frame_->StartPrinting();
  // Counted afresh: a selection copy can have fewer pages than the whole frame, on which the first
  // count was made.
  int32_t pages = prepared_frame_->expected_page_count();
  if (pages == 0) {
    KILN_LOG(base::kLogError) << "the prepared frame has no pages to print";
    DidFinishPrinting(kPrintFailed);
    return;
  }
  Send(std::make_unique<PageCountMessage>(routing_id(), cookie(), pages));
  if (!PrintPagesToDocument(this, prepared_frame_->frame(), pages)) {
    KILN_LOG(base::kLogError) << "printing the pages failed";
    DidFinishPrinting(kPrintFailed);
  }
}

void FramePrinter::SetPrintSettings(const PrintSettingsWithPages& settings) {
  settings_ = std::make_unique<PrintSettingsWithPages>(settings);
  Send(std::make_unique<SettingsInForceMessage>(routing_id(), settings.settings.cookie));
}

void FramePrinter::DidFinishPrinting(PrintResult result) {
  switch (result) {
    case kPrintOk:
    case kPrintSettingsFailed:
      break;
    case kPrintFailed:
      // Without settings there is no job cookie to report, and with the notice off the failure is
      // already known to the main side.
      if (failure_notice_ && settings_ != nullptr) {
        Send(std::make_unique<PrintingFailedMessage>(routing_id(), cookie()));
      }
      break;
    case kPrintDocumentFailed:
    case kPrintInvalidSettings:
      // Document failures do not depend on failure_notice_; settings in force are enough for a
      // report.
      if (settings_ != nullptr) {
        Send(MakeDocumentFailedMessage(routing_id(), cookie(), settings_->settings.request_number));
      }
      break;
  }
  // Cleared after the switch, because the reports above read the cookie and request number from
  // settings_.
  prepared_frame_.reset();
  settings_.reset();
  failure_notice_ = true;
}

void FramePrinter::UpdatePageMarginsRule(const base::ValueDictionary& job_settings) {
  int32_t margin_kind = 0;
  // A missing key counts like 0, so page margins are ignored only when the job names another kind.
  ignore_page_margins_ =
      job_settings.LookupIntegerForKey(kJobMarginKindKey, &margin_kind) && margin_kind != 0;
}

}  // namespace app
