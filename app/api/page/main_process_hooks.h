// What the module folders of app/api ask of the main process's client
// (app/api/main_process_client.h), which sits above them and implements these hooks:
//
// - ApplicationScriptClient: the scripts' application object as the client reaches it (the
//   certificate questions of pages, the path text page processes get);
// - ApplicationObjectSlot: where that object records itself, and through which a page host hands
//   a certificate question to it. The live main process client is the slot; Get() answers null
//   where none lives (the script-runtime mode, child processes, most unit tests);
// - the once-flag that keeps the next navigation in its process (set by the page-view operations
//   that navigate, taken by the client's navigation decision).
//
//   if (app::ApplicationObjectSlot* slot = app::ApplicationObjectSlot::Get()) {
//     slot->set_current_application_object(this);   // the application object, when made
//   }
//   app::SetKeepProcessOnce();                        // before a history move
//
// Main thread.

#ifndef APP_API_PAGE_MAIN_PROCESS_HOOKS_H_
#define APP_API_PAGE_MAIN_PROCESS_HOOKS_H_

#include <memory>
#include <string>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class ApplicationScriptClient {
 public:
  // A page's load of `url` failed the certificate check with `net_error`; `certificate` is what
  // the server showed (may be null). `decide` runs once, now or later: true goes on, false
  // refuses.
  virtual void OnCertificateProblem(runtime_base::HostedPageContents* contents, int net_error,
                                    const std::string& url,
                                    const base::RefPtr<runtime_base::X509Certificate>& certificate,
                                    base::Callback<void(bool)> decide) = 0;
  // A server asks a page's load for a client certificate; `request`'s list is never empty. The
  // object owns `reply` from now on.
  virtual void OnClientCertificateChoice(
      runtime_base::HostedPageContents* contents,
      const runtime_base::ClientCertificateRequest& request,
      std::unique_ptr<runtime_base::ClientCertificateReply> reply) = 0;
  // The path text the scripts set (empty until set).
  virtual std::u16string AppPathText() const = 0;

 protected:
  virtual ~ApplicationScriptClient() = default;
};

class ApplicationObjectSlot {
 public:
  // The slot of the main process client that lives (ServiceRegistry::Get), or null.
  static ApplicationObjectSlot* Get();

  // The scripts' application object: set by it when it is made, cleared (null) when it goes. A
  // clear by an object that is not the current one does nothing.
  virtual void set_current_application_object(ApplicationScriptClient* object) = 0;
  virtual void ClearCurrentApplicationObject(ApplicationScriptClient* object) = 0;
  virtual ApplicationScriptClient* current_application_object() const = 0;

  // Hands a page's certificate problem to the application object (OnCertificateProblem, the
  // arguments unchanged); without one `decide` is refused (runs with false) at once.
  virtual void ForwardCertificateProblem(
      runtime_base::HostedPageContents* contents, int net_error, const std::string& url,
      const base::RefPtr<runtime_base::X509Certificate>& certificate,
      base::Callback<void(bool)> decide) = 0;
  // Hands a client certificate question to the application object (OnClientCertificateChoice,
  // with `reply`) when the request's list is not empty and an object is set; otherwise `reply` is
  // destroyed unanswered (the load fails).
  virtual void ForwardClientCertificateChoice(
      runtime_base::HostedPageContents* contents,
      const runtime_base::ClientCertificateRequest& request,
      std::unique_ptr<runtime_base::ClientCertificateReply> reply) = 0;

 protected:
  virtual ~ApplicationObjectSlot() = default;
};

// The next navigation keeps its process, once (set by the page-view operations that navigate).
void SetKeepProcessOnce();
// Drops a flag SetKeepProcessOnce set that no navigation used (a history move that had nowhere to
// go), so that it cannot keep an unrelated later navigation in its process.
void ClearKeepProcessOnce();
// Whether the flag was set, clearing it (the client's navigation decision).
bool TakeKeepProcessOnce();

}  // namespace app

#endif  // APP_API_PAGE_MAIN_PROCESS_HOOKS_H_
