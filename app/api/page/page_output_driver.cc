#include "app/api/page/page_output_driver.h"

#include <utility>
#include <vector>

#include <v8-primitive.h>

#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/printing/output_targets.h"
#include "app/api/printing/print_request.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// The attachment key: the address is what counts.
constexpr char kOutputDriverKey = 0;

// Runs `completion` with (true), or (false, an Error with `failure`).
void ReportOutput(const base::RefPtr<ScriptFunctionHolder>& completion, bool success,
                  std::string failure) {
  if (completion == nullptr) return;
  v8::Isolate* isolate = completion->isolate();
  RunHeldScriptFunction(isolate, completion, [&] {
    std::vector<v8::Local<v8::Value>> arguments{v8::Boolean::New(isolate, success)};
    if (!success) arguments.push_back(MakeErrorKindB(isolate, failure));
    return arguments;
  });
}

}  // namespace

struct PageOutputDriver::PendingOutput {
  base::RefPtr<ScriptFunctionHolder> completion;
  const char* failure = PageOutputDriver::kPrintFailedMessage;
};

// The page's print manager: a failure the page process reports also ends the run it leaves
// waiting for pages that will not come, and the output under way.
class PageOutputDriver::OutputPrintManager final : public PagePrintManager {
 public:
  OutputPrintManager(PagePrintContents* contents, base::RefPtr<PendingPrintRequestQueue> queue,
                     PageOutputDriver* driver)
      : PagePrintManager(contents, std::move(queue)), driver_(driver) {}

  void OnFailureNotice(int32_t cookie) override {
    if (cookie != document_cookie()) return;
    driver_->NoteFailure(kPageFailedMessage);
    PagePrintManager::OnFailureNotice(cookie);
    if (run() != nullptr) OnPageCancel();
    driver_->FinishOutput(false, kPageFailedMessage);
  }

 private:
  PageOutputDriver* const driver_;
};

PageOutputDriver* PageOutputDriver::Ensure(runtime_base::HostedPageContents* contents) {
  if (PageOutputDriver* found = Find(contents)) return found;
  auto made = std::make_unique<PageOutputDriver>(contents);
  PageOutputDriver* driver = made.get();
  contents->SetAttachment(&kOutputDriverKey, std::move(made));
  return driver;
}

PageOutputDriver* PageOutputDriver::Find(runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return static_cast<PageOutputDriver*>(contents->GetAttachment(&kOutputDriverKey));
}

PageOutputDriver::PageOutputDriver(runtime_base::HostedPageContents* contents)
    : contents_(contents), print_contents_(contents) {
  contents_->AddLoadObserver(this);
}

PageOutputDriver::~PageOutputDriver() {
  // The manager goes first: letting it go may still wait for the page's missing pages, and its
  // completion ends the output under way. One it leaves unheard fails.
  NoteFailure(kViewGoneMessage);
  print_manager_.reset();
  FinishOutput(false, kViewGoneMessage);
  contents_->RemoveLoadObserver(this);
}

void PageOutputDriver::PageProcessGone(int exit_code) {
  NoteFailure(kPageGoneMessage);
  if (print_manager_ != nullptr) print_manager_->OnPageProcessGone();
  FinishOutput(false, kPageGoneMessage);
}

void PageOutputDriver::NoteFailure(const char* failure) {
  if (pending_ != nullptr) pending_->failure = failure;
}

bool PageOutputDriver::OnPrintingMessage(const runtime_base::HostMessage& message) {
  if (!IsPrintingMessageType(message.type())) return false;
  if (message.type() == PrintCancelledMessage::kType) {
    PrintCancelledMessage::Params fields;
    if (!PrintCancelledMessage::Read(message, &fields)) {
      message.set_dispatch_error();
      return true;
    }
    if (pending_ != nullptr) {
      NoteFailure(kCancelledMessage);
      print_manager()->OnPageCancel();
      FinishOutput(false, kCancelledMessage);
    }
    return true;
  }
  const bool handled = print_manager()->HandlePageProcessMessage(message);
  // Settings the page cannot use end its print before any run is made.
  if (handled && message.type() == InvalidSettingsMessage::kType) {
    FinishOutput(false, kBadSettingsMessage);
  }
  return handled;
}

PagePrintManager* PageOutputDriver::print_manager() {
  if (print_manager_ == nullptr) {
    PrintJobTracker* tracker = PrintJobTracker::Current();
    base::RefPtr<PendingPrintRequestQueue> queue =
        tracker != nullptr ? tracker->GetQueue() : base::MakeRefCounted<PendingPrintRequestQueue>();
    print_manager_ = std::make_unique<OutputPrintManager>(&print_contents_, std::move(queue), this);
  }
  return print_manager_.get();
}

void PageOutputDriver::StartOutput(bool direct, bool with_backgrounds,
                                   const std::u16string& target) {
  if (pending_ != nullptr) {
    // The page prints one job at a time; the output under way keeps its completion.
    runtime_base::PostTaskToThread(
        runtime_base::kHostThreadMain, KILN_FROM_HERE,
        base::BindOnce(&ReportOutput, completion_, false, std::string(kUnderWayMessage)));
    return;
  }
  pending_ = std::make_unique<PendingOutput>();
  pending_->completion = completion_;
  std::u16string printer;
  if (!ResolveOutputTarget(target, &printer)) {
    KILN_LOG(base::kLogError) << "no output target has the name asked for";
    FinishOutput(false, kUnknownTargetMessage);
    return;
  }
  PagePrintManager* manager = print_manager();
  manager->set_completion(base::BindOnce(&PageOutputDriver::OnPrintDone, this));
  // An empty name prints with the default printer's settings, as the page process asks them.
  if (!manager->RequestPrint(print_contents_.routing_id(), direct, with_backgrounds, target)) {
    FinishOutput(false, kNotAskedMessage);
  }
}

void PageOutputDriver::FinishOutput(bool success, const char* failure) {
  if (pending_ == nullptr) return;
  base::RefPtr<ScriptFunctionHolder> completion = std::move(pending_->completion);
  std::string reason = failure != nullptr ? failure : pending_->failure;
  pending_.reset();
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&ReportOutput, std::move(completion), success, std::move(reason)));
}

}  // namespace app
