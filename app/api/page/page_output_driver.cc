#include "app/api/page/page_output_driver.h"

#include <utility>
#include <vector>

#include <v8-primitive.h>

#include "app/api/binding/held_script_callbacks.h"
#include "app/api/printing/output_targets.h"
#include "app/api/printing/print_request.h"
#include "base/callback/bind.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/item_manager.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// The attachment key: the address is what counts.
constexpr char kOutputDriverKey = 0;

// Runs `completion` with (true), or (false, the reason) when `error` is not empty.
void ReportOutput(const base::RefPtr<ScriptFunctionHolder>& completion, const std::string& error) {
  if (completion == nullptr) return;
  v8::Isolate* isolate = completion->isolate();
  RunHeldScriptFunction(isolate, completion, [&] {
    std::vector<v8::Local<v8::Value>> arguments = {v8::Boolean::New(isolate, error.empty())};
    if (!error.empty())
      arguments.push_back(ScriptArgument(isolate, base::ConvertUtf8ToWide(error)));
    return arguments;
  });
}

}  // namespace

PageOutputDriver* PageOutputDriver::Ensure(runtime_base::HostedPageContents* contents,
                                           BrowsingContextUse<SessionContext> backend) {
  if (PageOutputDriver* found = Find(contents)) return found;
  auto made = std::make_unique<PageOutputDriver>(contents, std::move(backend));
  PageOutputDriver* driver = made.get();
  contents->SetAttachment(&kOutputDriverKey, std::move(made));
  return driver;
}

PageOutputDriver* PageOutputDriver::Find(runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return static_cast<PageOutputDriver*>(contents->GetAttachment(&kOutputDriverKey));
}

PageOutputDriver::PageOutputDriver(runtime_base::HostedPageContents* contents,
                                   BrowsingContextUse<SessionContext> backend)
    : contents_(contents), backend_(std::move(backend)), print_contents_(contents) {
  contents_->AddLoadObserver(this);
}

PageOutputDriver::~PageOutputDriver() {
  // The manager goes first: letting it go may still wait for the page's missing pages.
  print_manager_.reset();
  contents_->RemoveLoadObserver(this);
}

void PageOutputDriver::PageProcessGone(int exit_code) {
  if (print_manager_ != nullptr) print_manager_->OnPageProcessGone();
}

bool PageOutputDriver::OnPrintingMessage(const runtime_base::HostMessage& message) {
  if (!IsPrintingMessageType(message.type())) return false;
  return print_manager()->HandlePageProcessMessage(message);
}

PagePrintManager* PageOutputDriver::print_manager() {
  if (print_manager_ == nullptr) {
    PrintJobTracker* tracker = PrintJobTracker::Current();
    base::RefPtr<PendingPrintRequestQueue> queue =
        tracker != nullptr ? tracker->GetQueue() : base::MakeRefCounted<PendingPrintRequestQueue>();
    print_manager_ = std::make_unique<PagePrintManager>(&print_contents_, std::move(queue));
  }
  return print_manager_.get();
}

void PageOutputDriver::StartOutput(bool direct, bool with_backgrounds,
                                   const std::u16string& target) {
  // The stand-in target neither asks the user nor draws backgrounds (see the header).
  static_cast<void>(direct);
  static_cast<void>(with_backgrounds);
  std::string error;
  bool known = target.empty();
  for (const OutputTarget& listed : ListOutputTargets()) {
    known = known || base::ConvertUtf8ToWide(listed.name) == target;
  }
  if (!known) {
    error = kNoSuchTargetMessage;
  } else {
    WriteOutput(&error);
  }
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(&ReportOutput, completion_, std::move(error)));
}

bool PageOutputDriver::WriteOutput(std::string* error) {
  if (!backend_) {
    *error = kNoFolderMessage;
    return false;
  }
  runtime_base::ItemManager* items = backend_->GetItemManager();
  if (items->folder().empty()) {
    *error = kNoFolderMessage;
    return false;
  }
  const std::string title = base::ConvertWideToUtf8(contents_->title());
  const std::string name = title.empty() ? "page" : runtime_base::ItemManager::SafeFileName(title);
  const base::FilePath path = items->UniquePath(name + ".pdf");
  if (!WriteBlankPagePdf(path, 1, error)) return false;
  last_output_path_ = path;
  return true;
}

}  // namespace app
