// PageOutputDriver: the output of one page contents to an output target, a printer of the
// headless desktop (app/api/printing/output_targets.h), kept with the contents, and the
// completion that hears how each output ended.
//
//   app::PageOutputDriver::Ensure(contents);               // once, when a page host takes the page
//   app::PageOutputDriver* driver = app::PageOutputDriver::Find(contents);
//   driver->set_completion(holder);                        // heard by later outputs
//   driver->StartOutput(/*direct=*/true, /*with_backgrounds=*/false, u"");
//   // in a later task: completion(true) once the pages are printed, or completion(false, error)
//
// An output names its target by name; an empty name is the primary target (the desktop's default
// printer). The page's print manager asks the page process to print its main frame: `direct`
// prints with the printer's settings without asking the user, otherwise the user is asked in the
// print dialog (which also picks the printer); `with_backgrounds` makes the printed pages draw
// the page's backgrounds. The page process prints the pages, the main side converts them and
// sends them to the printer, and the completion hears whether that succeeded. It hears false at
// once (in a later task) for a name no target has, a page that cannot be asked, or while an
// earlier output of the page is still under way; and false when the user cancels the dialog,
// the page process reports a failure or invalid settings, or ends before the pages are printed.
// A failure is heard with an Error whose message says why (the k*Message texts below). Each
// output is heard exactly once, in a later task on the main thread, also when the page has gone
// by then.
//
// The driver owns the page's print manager, to which the page host hands the page process's
// printing messages (OnPrintingMessage). Main thread only; the contents owns the driver.

#ifndef APP_API_PAGE_PAGE_OUTPUT_DRIVER_H_
#define APP_API_PAGE_PAGE_OUTPUT_DRIVER_H_

#include <memory>
#include <string>

#include "app/api/binding/script_function_holder.h"
#include "app/api/page/hosted_page_print_contents.h"
#include "app/api/printing/page_print_manager.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PageOutputDriver final : public runtime_base::PageAttachment,
                               private runtime_base::PageLoadObserver {
 public:
  // Why an output failed, as its completion's Error says.
  static constexpr char kUnderWayMessage[] = "Another print of this page is under way.";
  static constexpr char kUnknownTargetMessage[] = "No output target has that name.";
  static constexpr char kNotAskedMessage[] = "The page cannot be asked to print now.";
  static constexpr char kCancelledMessage[] = "The print was cancelled.";
  static constexpr char kBadSettingsMessage[] =
      "The page cannot print with the printer's settings.";
  static constexpr char kPageFailedMessage[] = "The page could not be printed.";
  static constexpr char kPageGoneMessage[] =
      "The page's process ended before its pages were printed.";
  static constexpr char kViewGoneMessage[] = "The page went away before its pages were printed.";
  static constexpr char kPrintFailedMessage[] = "Printing the pages failed.";

  // The contents' driver, made when it has none.
  static PageOutputDriver* Ensure(runtime_base::HostedPageContents* contents);
  // The contents' driver, or null (also for null contents).
  static PageOutputDriver* Find(runtime_base::HostedPageContents* contents);

  explicit PageOutputDriver(runtime_base::HostedPageContents* contents);
  ~PageOutputDriver() override;

  // The completion later outputs report to (null: none); the one held before is let go. An
  // output under way keeps the completion it started with.
  void set_completion(base::RefPtr<ScriptFunctionHolder> completion) {
    completion_ = std::move(completion);
  }
  const base::RefPtr<ScriptFunctionHolder>& completion() const { return completion_; }

  // Sends the page to the target named `target` (empty: the primary one).
  void StartOutput(bool direct, bool with_backgrounds, const std::u16string& target);
  // Whether an output was started and has not been heard yet.
  bool output_pending() const { return pending_ != nullptr; }

  // A printing message (class 0x20) of the page process, handed to the page's print manager;
  // false for other messages and for printing messages the manager does not read.
  bool OnPrintingMessage(const runtime_base::HostMessage& message);
  // The page's print manager, made on first use over the process's print job queue (that of
  // PrintJobTracker::Current(), else one of its own).
  PagePrintManager* print_manager();

 private:
  class OutputPrintManager;
  struct PendingOutput;

  // PageLoadObserver: a print run of a page process that ended is let go.
  void PageProcessGone(int exit_code) override;

  // The output under way ends with `success` (else with `failure`, or the reason noted with
  // NoteFailure): its completion hears it in a later task.
  void FinishOutput(bool success, const char* failure = nullptr);
  // The print manager's completion.
  void OnPrintDone(bool success) { FinishOutput(success); }
  // Why the output under way fails, if the manager's completion comes with false next.
  void NoteFailure(const char* failure);

  runtime_base::HostedPageContents* const contents_;
  base::RefPtr<ScriptFunctionHolder> completion_;
  std::unique_ptr<PendingOutput> pending_;
  HostedPagePrintContents print_contents_;
  std::unique_ptr<OutputPrintManager> print_manager_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_OUTPUT_DRIVER_H_
