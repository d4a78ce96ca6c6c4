#include "app/api/page/page_host.h"

#include <memory>
#include <utility>

#include "app/api/page/file_dialogs.h"
#include "app/api/page/granted_file_reads.h"
#include "app/api/page/hosted_page_print_contents.h"
#include "app/api/page/main_process_hooks.h"
#include "app/api/page/page_chooser_host.h"
#include "app/api/page/page_document_saver.h"
#include "app/api/page/page_output_driver.h"
#include "app/api/session/permission_manager.h"
#include "app/host/application_object.h"
#include "app/host/page_permissions.h"
#include "app/services/inspection/page_inspection_relay.h"
#include "base/files/path_keys.h"
#include "base/process/logging.h"
#include "runtime_base/loader/item_manager.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/security_origin.h"

namespace app {
namespace {

// The attachment key: the address is what counts.
constexpr char kHostWindowKey = 0;

// The record of a page shown through a page host: it asks about the committed document's origin,
// and the session's permission manager decides its requests, as those of the page's main frame.
// Owned by the contents, whose records go before the rest of it.
class SessionPageRecord final : public PageHostRecord, private runtime_base::HostedFrame {
 public:
  SessionPageRecord(runtime_base::HostedPageContents* contents,
                    BrowsingContextUse<SessionContext> backend)
      : PageHostRecord("null"), contents_(contents), backend_(std::move(backend)) {}

  std::string origin() const override {
    return runtime_base::SecurityOrigin::ForUrl(contents_->url())->ToString();
  }
  void RequestPermission(const PermissionRequest& request,
                         base::Callback<void(int32_t)> answer) override {
    if (!backend_) return answer.RunOnce(kPermissionDenied);
    backend_->GetPermissionManager()->RequestPermission(request.kind, this, origin(),
                                                        /*user_gesture=*/false, std::move(answer));
  }

 private:
  // runtime_base::HostedFrame: the page's main frame.
  runtime_base::PageProcessHost* GetProcessHost() override { return contents_->GetProcessHost(); }
  runtime_base::HostedPage* GetPage() override { return contents_; }

  runtime_base::HostedPageContents* const contents_;
  BrowsingContextUse<SessionContext> backend_;
};

}  // namespace

HostWindowAttachment* HostWindowAttachment::Find(runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return static_cast<HostWindowAttachment*>(contents->GetAttachment(&kHostWindowKey));
}

void HostWindowAttachment::Link(runtime_base::HostedPageContents* contents, WindowBase* window) {
  if (contents == nullptr || window == nullptr) return;
  contents->SetAttachment(&kHostWindowKey,
                          std::make_unique<HostWindowAttachment>(window->GetWeakLink()));
}

void PageHost::SetHostWindow(WindowBase* window) {
  host_window_ = window != nullptr ? window->GetWeakLink() : base::WeakLink<WindowBase>();
  if (contents() == nullptr) return;
  if (window == nullptr) {
    contents()->SetAttachment(&kHostWindowKey, nullptr);
    return;
  }
  contents()->SetAttachment(&kHostWindowKey,
                            std::make_unique<HostWindowAttachment>(window->GetWeakLink()));
}

void PageHost::SetTargetMode(bool on) {
  WindowBase* window = host_window();
  // A window full-screen on its own already shows the page that way; it is left as it is.
  if (on && window != nullptr && window->IsFullScreen()) {
    full_screen_ = true;
    window_was_full_screen_ = true;
    return;
  }
  if (!on && window_was_full_screen_) {
    full_screen_ = false;
    return;
  }
  // Note: a window is only switched when it is not in the mode already: a page that entered the
  // mode before it had a window leaves it without touching the window.
  if (window != nullptr && window->IsFullScreen() != on) window->SetFullScreen(on);
  full_screen_ = on;
  window_was_full_screen_ = false;
}

void PageHost::EnterFullScreen() {
  SetTargetMode(true);
  if (WindowBase* window = host_window()) window->NotifyTargetModeOn();
}

void PageHost::LeaveFullScreen() {
  SetTargetMode(false);
  if (WindowBase* window = host_window()) window->NotifyTargetModeOff();
}

PageHost::PageHost(BrowsingContextUse<SessionContext> backend, Client* client)
    : backend_(std::move(backend)), client_(client) {}

PageHost::~PageHost() {
  if (contents() != nullptr) contents()->set_delegate(nullptr);
}

void PageHost::Attach(std::unique_ptr<runtime_base::HostedPageContents> contents) {
  contents->set_delegate(this);
  AttachPageHostRecord(contents.get(),
                       std::make_unique<SessionPageRecord>(contents.get(), backend_));
  PageOutputDriver::Ensure(contents.get());
  holder_ = std::make_unique<PageContentsHolder>(std::move(contents));
  // The inspection tools keep their bounds, zoom and settings in the partition's store.
  if (backend_) {
    holder_->SetPreferencesSource(
        [backend = backend_]() -> PartitionPreferences* { return backend->GetPreferences(); });
  }
}

bool PageHost::LoadUrlWithOptions(const runtime_base::ParsedUrl& url,
                                  const runtime_base::LoadOptions& options) {
  if (contents() == nullptr) return false;
  return contents()->navigator()->LoadUrl(url, options);
}

void PageHost::RunFileChooser(const FileChooserRequest& asked, FileChooserAnswer answer) {
  FileChooserRequest request = asked;
  if (request.owner_window == 0 && host_window() != nullptr) {
    request.owner_window = host_window()->GetNativeHandle();
  }
  base::FilePath start_folder;
  std::u16string kept;
  if (backend_) {
    const base::Value* value = backend_->GetPreferences()->GetValue(kStartFolderKey);
    if (value != nullptr && value->AsString(&kept)) start_folder = base::FilePath(kept);
  }
  // An open dialog's choice is remembered: the next one starts in the first file's folder.
  base::WeakLink<PageHost> self = weak_links_.GetWeakLink();
  const bool remembers = request.mode != FileChooserRequest::kSave;
  RunFileChooserDialog(
      request, start_folder,
      [self, remembers, answer = std::move(answer)](std::vector<base::FilePath> chosen) {
        PageHost* host = self.get();
        if (remembers && host != nullptr && host->backend_ && !chosen.empty()) {
          host->backend_->GetPreferences()->SetValue(kStartFolderKey,
                                                     base::Value(chosen[0].Parent().Text()));
        }
        answer(std::move(chosen));
      });
}

void PageHost::ReleaseContentsHolder(bool later) {
  std::unique_ptr<PageContentsHolder> holder = std::move(holder_);
  if (holder == nullptr) return;
  holder->contents()->set_delegate(nullptr);
  if (!later) return;
  // Note: the page may be asking to close from inside one of its own calls, so its destruction
  // waits for a later task of the main thread.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce([](std::unique_ptr<PageContentsHolder> doomed) { doomed.reset(); },
                     std::move(holder)));
}

void PageHost::CloseContents(runtime_base::HostedPageContents* contents) {
  if (contents != this->contents()) return;
  if (client_ != nullptr && client_->OnCloseRequested()) return;
  ReleaseContentsHolder(/*later=*/true);
}

bool PageHost::OnPageMessage(runtime_base::HostedPageContents* contents,
                             const runtime_base::HostMessage& message) {
  if (contents != this->contents()) return false;
  if (PageInspectionRelay::Get()->OnPageMessage(contents, message)) return true;
  if (AnswerGrantedFileRead(contents, message)) return true;
  if (PageChooserHost::IsChooserMessage(message.type())) {
    if (choosers_ == nullptr) {
      choosers_ = std::make_unique<PageChooserHost>(this, [this](int32_t routing_id) {
        return this->contents() != nullptr ? this->contents()->GetFrameHost(routing_id) : nullptr;
      });
    }
    choosers_->OnFrameMessage(message);
    return true;
  }
  if (IsPrintingMessageType(message.type())) {
    PageOutputDriver* driver = PageOutputDriver::Find(contents);
    if (driver != nullptr && driver->OnPrintingMessage(message)) return true;
  }
  if (client_ == nullptr) return false;
  return client_->OnHostMessage(message);
}

void PageHost::OnCertificateError(runtime_base::HostedPageContents* contents,
                                  const runtime_base::ParsedUrl& url, int net_error,
                                  const base::RefPtr<runtime_base::X509Certificate>& certificate,
                                  base::Callback<void(bool)> decide) {
  ApplicationObjectSlot* client = ApplicationObjectSlot::Get();
  if (contents != this->contents() || client == nullptr) return decide.RunOnce(false);
  client->ForwardCertificateProblem(contents, net_error, url.text(), certificate,
                                    std::move(decide));
}

void PageHost::OnClientCertificateRequest(
    runtime_base::HostedPageContents* contents, const runtime_base::ParsedUrl& url,
    base::Callback<void(runtime_base::ClientCertificateChoice)> choose) {
  auto reply = std::make_unique<runtime_base::ClientCertificateReply>(std::move(choose));
  ApplicationObjectSlot* client = ApplicationObjectSlot::Get();
  // A reply nobody takes is destroyed unanswered: the load fails.
  if (contents != this->contents() || client == nullptr) return;
  runtime_base::ClientCertificateRequest request{url.text(), {}};
  base::FilePath directory;
  if (base::GetPathForKey(ApplicationObject::kLaunchDirectoryPathKey, &directory)) {
    request.certificates = runtime_base::ListClientIdentities(
        directory.AddAsciiComponent(ApplicationObject::kClientCertificateFolder).ToUtf8Text());
  }
  client->ForwardClientCertificateChoice(contents, request, std::move(reply));
}

void PageHost::OnOutsideSchemeRequest(runtime_base::HostedPageContents* contents,
                                      const runtime_base::ParsedUrl& url) {
  PageHostRecord* record = FindPageHostRecord(contents);
  if (contents != this->contents() || record == nullptr) return;
  app::OnOutsideSchemeRequest(url.text(), record->GetWeakLink());
}

void PageHost::SaveFrameContent(runtime_base::HostedPageContents* contents,
                                const runtime_base::ParsedUrl& url,
                                const runtime_base::PageReferrer& referrer) {
  if (contents != this->contents()) return;
  // The address comes from the page process: it may only name the document the page shows,
  // whose bytes are already here, so nothing else is fetched or copied on a page's word.
  if (!url.is_valid() || contents->url().text().empty() ||
      url.SpecWithoutFragment() != contents->url().SpecWithoutFragment()) {
    KILN_LOG(base::kLogError) << "the page asked to save an address that is not its document; "
                                 "refused";
    return;
  }
  FileDialogSettings settings;
  settings.title = "Save the document";
  if (host_window() != nullptr) settings.owner_window = host_window()->GetNativeHandle();
  const std::string name = runtime_base::ItemManager::FileNameForUrl(url);
  if (backend_) {
    settings.default_path = backend_->GetItemManager()->UniquePath(name);
  } else {
    settings.default_path = base::FilePath::FromUtf8Text(name);
  }
  // The bytes as they are now: the page may show another document before the user answers.
  RunSaveDialogAsync(settings, [bytes = contents->document_bytes()](bool accepted,
                                                                    base::FilePath path) {
    if (!accepted) {
      KILN_LOG(base::kLogInfo) << "saving the document was cancelled";
      return;
    }
    std::string error;
    if (!IsSafeSavePath(path)) {
      KILN_LOG(base::kLogError) << "the save dialog answered a path that is not safe to write";
    } else if (!SavePageDocument(path, base::FilePath(), kSaveDocumentOnly, bytes, {}, &error)) {
      KILN_LOG(base::kLogError) << "the document could not be saved: " << error;
    }
  });
}

}  // namespace app
