// PageHost: the delegate of one hosted page: it holds the page's session (the partition whose
// request context its documents load through), the page's PageContentsHolder, and the flags the
// page's window reads (keyboard records kept from the window, full screen); it loads URLs with
// options and passes the page's messages and close requests to its client, and its certificate
// errors to the application; a link of a scheme no handler serves is offered to the desktop's
// opener through the page's record; it runs the page's file chooser, and answers its frames'
// chooser requests (app/api/page/page_chooser_host.h).
//
//   app::PageHost host(session, &client);
//   host.Attach(std::make_unique<runtime_base::HostedPageContents>(
//       session->request_context_getter()));            // the host becomes the delegate
//   host.LoadUrlWithOptions(url, options);
//   host.ReleaseContentsHolder(/*later=*/true);          // the page goes in a later task
//
// The window link stays empty until the page is shown in a top-level window (SetHostWindow):
// window paths find it empty and do nothing. The link is weak: a window that goes empties it. Main
// thread only; the host owns its holder, and the holder the contents. The client is not owned and
// must outlive the host.

#ifndef APP_API_PAGE_PAGE_HOST_H_
#define APP_API_PAGE_PAGE_HOST_H_

#include <memory>
#include <utility>

#include "app/api/page/page_contents_holder.h"
#include "app/api/page/page_file_chooser.h"
#include "app/api/session/session_context.h"
#include "app/host/window_base.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PageChooserHost;

// The window that shows a page, kept with the page's contents.
class HostWindowAttachment final : public runtime_base::PageAttachment {
 public:
  explicit HostWindowAttachment(base::WeakLink<WindowBase> window) : window_(std::move(window)) {}
  // Null once the window is gone.
  WindowBase* window() const { return window_.get(); }

  // The attachment of `contents`, or null.
  static HostWindowAttachment* Find(runtime_base::HostedPageContents* contents);
  // Names `window` as the one showing `contents` (which have no host of their own here, such as
  // an inspection front end's page), replacing an earlier attachment. Nothing for null contents.
  static void Link(runtime_base::HostedPageContents* contents, WindowBase* window);

 private:
  base::WeakLink<WindowBase> window_;
};

class PageHost final : public runtime_base::PageContentsDelegate {
 public:
  // What the host passes on. Both have defaults.
  class Client {
   public:
    // A page message the contents did not handle; true when handled.
    virtual bool OnHostMessage(const runtime_base::HostMessage& message) { return false; }
    // The page asked to be closed; by default the host releases its holder in a later task.
    virtual bool OnCloseRequested() { return false; }
    // What answers the page's requests and reports (runtime_base/page/page_contents_requests.h);
    // null by default.
    virtual runtime_base::PageContentsRequests* GetRequests() { return nullptr; }

   protected:
    virtual ~Client() = default;
  };

  PageHost(BrowsingContextUse<SessionContext> backend, Client* client);
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;
  ~PageHost() override;

  // Becomes `contents`' delegate, gives it its page record (app/host/page_permissions.h: the
  // session's permission manager decides its permission requests, about the committed
  // document's origin) and its output driver (app/api/page/page_output_driver.h: outputs go to
  // the session's items folder), and makes the holder that owns it (replacing, and destroying, a
  // holder held before).
  void Attach(std::unique_ptr<runtime_base::HostedPageContents> contents);

  // Loads `url` in the held page with `options`; false when there is no page or the navigator
  // refused the load.
  bool LoadUrlWithOptions(const runtime_base::ParsedUrl& url,
                          const runtime_base::LoadOptions& options);

  // The page's file chooser: a file dialog starting in the session's start folder
  // (kStartFolderKey); `answer` gets the chosen paths, or none for a cancel, on this thread.
  void RunFileChooser(const FileChooserRequest& request, FileChooserAnswer answer);

  // Gives up the holder: destroyed at once, or (later) in a task posted to the main thread.
  void ReleaseContentsHolder(bool later);

  PageContentsHolder* holder() const { return holder_.get(); }
  runtime_base::HostedPageContents* contents() const {
    return holder_ ? holder_->contents() : nullptr;
  }
  SessionContext* backend() const { return backend_.get(); }

  // Links the page to the top-level window that shows it (null unlinks); the held contents get a
  // HostWindowAttachment naming the window too.
  void SetHostWindow(WindowBase* window);
  // The window that shows the page; null when none does or it is gone.
  WindowBase* host_window() const { return host_window_.get(); }

  bool stops_keyboard_records() const { return stops_keyboard_records_; }
  void set_stops_keyboard_records(bool value) { stops_keyboard_records_ = value; }
  // The page's full-screen mode, which the window showing the page follows. Entering: a window
  // already full-screen on its own takes the page's mode as it is (and stays full-screen when the
  // page leaves); any other window enters full screen, and leaves it again with the page. The
  // window hears NotifyTargetModeOn / NotifyTargetModeOff. Without a window only the page's mode
  // changes.
  void EnterFullScreen();
  void LeaveFullScreen();
  // Switches the page's mode and, as above, the window's, without telling the window's
  // observers.
  void SetTargetMode(bool on);
  // Whether the page is in full-screen mode.
  bool full_screen() const { return full_screen_; }
  void set_full_screen(bool value) { full_screen_ = value; }

  // runtime_base::PageContentsDelegate.
  void CloseContents(runtime_base::HostedPageContents* contents) override;
  // The held page's requests for local files are answered against its grants
  // (app/api/page/granted_file_reads.h); its other messages go to the inspection relay, the
  // choosers, the printing driver and then the client.
  bool OnPageMessage(runtime_base::HostedPageContents* contents,
                     const runtime_base::HostMessage& message) override;
  // The certificate questions of the held contents go to the main process's client
  // (MainProcessClient::ForwardCertificateProblem, ForwardClientCertificateChoice, the latter with
  // the identities of the application's client certificate store, ApplicationObject). Without a
  // client, or for other contents, a problem is refused and a client certificate fails the load.
  void OnCertificateError(runtime_base::HostedPageContents* contents,
                          const runtime_base::ParsedUrl& url, int net_error,
                          const base::RefPtr<runtime_base::X509Certificate>& certificate,
                          base::Callback<void(bool)> decide) override;
  void OnClientCertificateRequest(
      runtime_base::HostedPageContents* contents, const runtime_base::ParsedUrl& url,
      base::Callback<void(runtime_base::ClientCertificateChoice)> choose) override;
  // A link of a scheme no handler serves: opened outside through the page's record
  // (OnOutsideSchemeRequest of app/host/page_permissions.h: the session decides, the allow-list
  // holds, a page gone by then opens nothing).
  void OnOutsideSchemeRequest(runtime_base::HostedPageContents* contents,
                              const runtime_base::ParsedUrl& url) override;
  // An internal page (the document viewer) asks to save the document it shows, as the user's
  // "save as": the save dialog asks the user where, starting on the document's file name in the
  // session's items folder, and the document's bytes as the page fetched them are written there
  // (app/api/page/page_document_saver.h). Only the held page's own document is saved: an address
  // that is not the one it shows is refused (logged), and so is a cancelled dialog; a failed
  // write is logged.
  void SaveFrameContent(runtime_base::HostedPageContents* contents,
                        const runtime_base::ParsedUrl& url,
                        const runtime_base::PageReferrer& referrer) override;
  // The client's answerer.
  runtime_base::PageContentsRequests* GetRequests() override {
    return client_ != nullptr ? client_->GetRequests() : nullptr;
  }

 private:
  BrowsingContextUse<SessionContext> backend_;
  Client* client_;
  std::unique_ptr<PageContentsHolder> holder_;
  base::WeakLink<WindowBase> host_window_;
  bool stops_keyboard_records_ = false;
  bool full_screen_ = false;
  // The window was full-screen on its own when the page entered the mode.
  bool window_was_full_screen_ = false;
  // The page's colour, file and folder requests; made on the first.
  std::unique_ptr<PageChooserHost> choosers_;
  base::WeakLinkIssuerFor<PageHost> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_HOST_H_
