// PageOutputDriver: the output of one page contents to an output target (app/api/printing/
// output_targets.h), kept with the contents, and the completion that hears how each output ended.
//
//   app::PageOutputDriver::Ensure(contents, session);      // once, when a page host takes the page
//   app::PageOutputDriver* driver = app::PageOutputDriver::Find(contents);
//   driver->set_completion(holder);                        // heard by later outputs
//   driver->StartOutput(/*direct=*/true, /*with_backgrounds=*/false, u"");
//   // in a later task: completion(true), or completion(false, "The output could not ...")
//
// An output names its target by name; an empty name is the primary target, and a name no target
// has fails the output. The only target today is the stand-in that writes a PDF of blank pages,
// one page, into the folder the session's items go to (its items-folder setting, else the
// downloads folder), named after the page's title ("page" without one) and made unique there as
// items are. The two flags are the output driver's: whether to output without asking the user
// and whether to draw backgrounds. The stand-in asks nobody and draws nothing, so they change
// nothing of what it writes; the real output driver, which replaces this stand-in with its
// targets, honours them. The completion runs in a later task on the main thread, also when the
// page has gone by then. The driver also owns the page's print manager, which the page host hands
// the page process's printing messages (OnPrintingMessage). Main thread only; the contents owns
// the driver. A page process that ends is told to the print manager, which lets its run go.

#ifndef APP_API_PAGE_PAGE_OUTPUT_DRIVER_H_
#define APP_API_PAGE_PAGE_OUTPUT_DRIVER_H_

#include <memory>
#include <string>

#include "app/api/binding/script_function_holder.h"
#include "app/api/page/hosted_page_print_contents.h"
#include "app/api/printing/page_print_manager.h"
#include "app/api/session/session_context.h"
#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PageOutputDriver final : public runtime_base::PageAttachment,
                               private runtime_base::PageLoadObserver {
 public:
  static constexpr char kNoSuchTargetMessage[] = "No output target has that name.";
  static constexpr char kNoFolderMessage[] = "The page has no folder to write its output to.";

  // The contents' driver, made when it has none; outputs go to `backend`'s items folder.
  static PageOutputDriver* Ensure(runtime_base::HostedPageContents* contents,
                                  BrowsingContextUse<SessionContext> backend);
  // The contents' driver, or null (also for null contents).
  static PageOutputDriver* Find(runtime_base::HostedPageContents* contents);

  PageOutputDriver(runtime_base::HostedPageContents* contents,
                   BrowsingContextUse<SessionContext> backend);
  ~PageOutputDriver() override;

  // The completion later outputs report to (null: none); the one held before is let go.
  void set_completion(base::RefPtr<ScriptFunctionHolder> completion) {
    completion_ = std::move(completion);
  }
  const base::RefPtr<ScriptFunctionHolder>& completion() const { return completion_; }

  // Sends the page to the target named `target` (empty: the primary one).
  void StartOutput(bool direct, bool with_backgrounds, const std::u16string& target);

  // The file the last output that wrote one wrote; empty before.
  const base::FilePath& last_output_path() const { return last_output_path_; }

  // A printing message (class 0x20) of the page process, handed to the page's print manager;
  // false for other messages and for printing messages the manager does not read.
  bool OnPrintingMessage(const runtime_base::HostMessage& message);
  // The page's print manager, made on first use over the process's print job queue (that of
  // PrintJobTracker::Current(), else one of its own).
  PagePrintManager* print_manager();

 private:
  // PageLoadObserver: a print run of a page process that ended is let go.
  void PageProcessGone(int exit_code) override;

  // Writes the stand-in target's file; false with the reason in `error`.
  bool WriteOutput(std::string* error);

  runtime_base::HostedPageContents* const contents_;
  BrowsingContextUse<SessionContext> backend_;
  base::RefPtr<ScriptFunctionHolder> completion_;
  base::FilePath last_output_path_;
  HostedPagePrintContents print_contents_;
  std::unique_ptr<PagePrintManager> print_manager_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_OUTPUT_DRIVER_H_
