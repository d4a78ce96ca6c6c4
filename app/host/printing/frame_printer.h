// FramePrinter: the print jobs of one frame on the page side. It asks the main side for printer
// settings with requests that wait, counts pages, asks for the user's final settings unless the
// job is silent, lays the frame out with a PreparedPrintFrame, hands the pages to the native page
// printer and reports progress and failures back. It also runs requests to render the frame into
// a recorded document handed over in shared memory. FramePrinterRegistry: the printers of the
// process by frame.
//
//   app::FramePrinter printer(&page_frame);   // with the frame's other observers
//   // 0x2000eb (print), 0x2000ef (job done) and 0x2000f5 (render a document) routed to the frame
//   // arrive through page_frame; a script's print() arrives as OnScriptPrint.
//
// Messages sent are routed with the frame's id: 0x200105 page count, 0x200109 settings in force,
// 0x200116 / 0x20011b default or device settings (waiting), 0x200123 document settings (waiting),
// 0x20012c the user's settings (waiting while the loop runs), 0x20012f invalid settings, 0x200133
// job failed, 0x200135 the user cancelled the dialog, 0x200139 document ready, 0x20013d document
// failed. Page side's main thread; a request that waits blocks it until its reply. Handlers of
// print messages that arrive while another print message of this printer is being handled are
// ignored.

#ifndef APP_HOST_PRINTING_FRAME_PRINTER_H_
#define APP_HOST_PRINTING_FRAME_PRINTER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "app/host/printing/prepared_print_frame.h"
#include "app/host/printing/print_document_context.h"
#include "app/messages/host_message_kinds.h"
#include "base/memory/weak_link.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/page_frame.h"

namespace app {

// The keys of the job settings of a document request that the page side reads or changes.
inline constexpr char kJobForcedFlagKey[] = "forced";
inline constexpr char kJobMarginKindKey[] = "margin_kind";
inline constexpr char kJobRequestNumberKey[] = "request_number";

enum PrintResult : int32_t {
  kPrintOk = 0,
  kPrintSettingsFailed = 1,
  kPrintFailed = 2,
  kPrintDocumentFailed = 3,
  kPrintInvalidSettings = 4,
};

class FramePrinter;

// The process's printers by the frame they observe, made on first use and freed at exit.
class FramePrinterRegistry {
 public:
  // The printer of `frame`, or null.
  static FramePrinter* Find(runtime_base::PageFrame* frame);

 private:
  friend class FramePrinter;
  static std::map<runtime_base::PageFrame*, FramePrinter*>* Map();
};

class FramePrinter final : public runtime_base::FrameObserver {
 public:
  explicit FramePrinter(runtime_base::PageFrame* frame);
  ~FramePrinter() override;

  // FrameObserver.
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;
  void OnScriptPrint() override;

  // Message handlers.
  void OnPrintFrame(bool silent, bool view_flag, const std::u16string& device_name);
  void OnPrintingDone(bool success);
  void OnDocumentRequest(const base::ValueDictionary& job_settings);

  // Runs a print job of `frame` (and `node`, or none).
  void Print(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node, bool silent,
             bool view_flag, const std::u16string& device_name);
  // Asks the main side for a document request's settings; false (with the context's error set
  // for empty or invalid settings) when there are none to use.
  bool UpdatePrintSettings(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node,
                           const base::ValueDictionary& job_settings);
  // The settings in force become `settings`; the main side is told their cookie.
  void SetPrintSettings(const PrintSettingsWithPages& settings);
  // Ends the current job: reports `result` as needed and forgets the job's state.
  void DidFinishPrinting(PrintResult result);
  void UpdatePageMarginsRule(const base::ValueDictionary& job_settings);

  const PrintSettingsWithPages* settings() const { return settings_.get(); }
  PreparedPrintFrame* prepared_frame() const { return prepared_frame_.get(); }
  PrintDocumentContext* document_context() { return &document_context_; }
  bool ignore_page_margins() const { return ignore_page_margins_; }
  bool failure_notice() const { return failure_notice_; }
  bool document_ready() const { return document_ready_; }

 private:
  bool CalculateNumberOfPages(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node,
                              const std::u16string& device_name, int32_t* page_count);
  bool InitPrintSettings(bool fit_to_paper, const std::u16string& device_name);
  bool GetPrintSettingsFromUser(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node,
                                int32_t expected_page_count);
  bool RenderPagesForPrint(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node);
  void OnFramePreparedForPrintPages();
  void PrintPages();

  void PrepareFrameForDocument();
  void OnFramePreparedForDocument();
  bool CreateDocument();
  bool FinalizeDocument();

  int32_t cookie() const { return settings_ != nullptr ? settings_->settings.cookie : 0; }

  std::unique_ptr<PreparedPrintFrame> prepared_frame_;
  bool reset_pending_ = false;
  std::unique_ptr<PrintSettingsWithPages> settings_;
  bool document_ready_ = false;
  bool ignore_page_margins_ = false;
  bool failure_notice_ = true;
  int32_t nesting_level_ = 0;
  PrintDocumentContext document_context_;
  base::WeakLinkIssuerFor<FramePrinter> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_PRINTING_FRAME_PRINTER_H_
