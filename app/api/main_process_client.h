// MainProcessClient: the main process's client, which the base layer asks for the application
// host, for the switches of each child process it starts, for the process a navigation uses and
// for the decision on a page's request to open a new page.
//
//   app::MainProcessClient client;
//   std::unique_ptr<runtime_base::MainProcessHost> host = client.CreateApplicationHost(params);
//   client.SetChildFlags(child_id, {true, false, false});   // the page's preferences at launch
//   base::RefPtr<runtime_base::SiteProcessGroup> next;
//   client.DecideNavigationInstance(page, context, current, url, &next);  // null: keep the process
//
// Its host factory makes the application host (app/api/application/application_host.h) with the
// main script environment the start-up installed. A child's program must be the one of path key
// kChildProgramPathKey (this executable unless overridden): any other is a broken invariant and
// ends the process. A page process gets the logging, page-client and locale switches of this
// process, the scheme list scripts registered (StoreSchemeListForChildren) when it is not empty,
// this process's explicit application id when it has one, the application's path text
// (kAppPathSwitch, even when empty) while the scripts' application object is recorded in the
// client, and the switches of its page's preferences. Each page child gets the speech and
// print-settings filters as soon as it runs. A navigation that moves to a new process records its
// page under the new child's id, so that the new child's switches and flags are its page's before
// it is launched. The client keeps each running child's process id, and forgets a child's flags
// when its host goes. The child flags are guarded by a lock and may be read on any thread;
// everything else is main thread only.
//
// The client is the process's ServiceRegistry (app/services/service_registry.h): Get() answers
// the one that lives, or null where none does (the script-runtime mode, child processes, most unit
// tests). It is also the ApplicationObjectSlot of the module folders below it
// (app/api/page/main_process_hooks.h): the scripts' application object records itself in that
// client while it lives (set_current_application_object); without a client it is recorded
// nowhere. A page's certificate
// questions go through the client to that object (ForwardCertificateProblem,
// ForwardClientCertificateChoice); without an object a certificate problem is refused and a client
// certificate question's reply is destroyed unanswered, which fails the load. Before the host is
// made, the main routine registers the client's extra schemes (AddExtraSchemes) as standard
// schemes.

#ifndef APP_API_MAIN_PROCESS_CLIENT_H_
#define APP_API_MAIN_PROCESS_CLIENT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/api/page/main_process_hooks.h"
#include "app/api/printing/print_request.h"
#include "app/services/service_registry.h"
#include "base/memory/ref_counted_object.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/page/hosted_page.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/site_process_group.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// The path key of the program child processes run.
inline constexpr int32_t kChildProgramPathKey = 4000;

// Three page preferences copied when a child is launched (ChildFlagsOfPage).
struct ChildFlags {
  // The page is sandboxed: it keeps same-site navigations in its process and opens new pages
  // itself.
  bool keep_navigations = false;
  // The page opens new pages natively: it does so itself unless the next flag forbids them.
  bool guest = false;
  // With `guest`: new pages are refused.
  bool refuse_new_pages = false;
};

// The preference keys the three flags are read from (booleans; anything else reads false).
inline constexpr char kRefuseNewPagesKey[] = "disablePopups";

// The flags of `page`'s preferences; all false for a null page or one without preferences.
ChildFlags ChildFlagsOfPage(runtime_base::HostedPage* page);

class MainProcessClient final : public ServiceRegistry,
                                public ApplicationObjectSlot,
                                public runtime_base::MainProcessClientInterface,
                                private runtime_base::ChildProcessObserver {
 public:
  // Publishes the client (Get) and hears of every child's launch, end and host destruction while
  // it lives (runtime_base/process/child_process_observer.h).
  MainProcessClient();
  ~MainProcessClient() override;
  MainProcessClient(const MainProcessClient&) = delete;
  MainProcessClient& operator=(const MainProcessClient&) = delete;

  // The client that lives (the registry made last, see ServiceRegistry::Get), or null.
  static MainProcessClient* Get();
  MainProcessClient* AsMainProcessClient() override { return this; }
  ApplicationObjectSlot* AsApplicationObjectSlot() override { return this; }

  // ApplicationObjectSlot (app/api/page/main_process_hooks.h):
  void set_current_application_object(ApplicationScriptClient* object) override {
    current_application_object_ = object;
  }
  void ClearCurrentApplicationObject(ApplicationScriptClient* object) override {
    if (current_application_object_ == object) current_application_object_ = nullptr;
  }
  ApplicationScriptClient* current_application_object() const override {
    return current_application_object_;
  }

  // Hands a page's certificate problem to the application object (OnCertificateProblem, the
  // arguments unchanged); without one `decide` is refused (runs with false) at once.
  void ForwardCertificateProblem(runtime_base::HostedPageContents* contents, int net_error,
                                 const std::string& url,
                                 const base::RefPtr<runtime_base::X509Certificate>& certificate,
                                 base::Callback<void(bool)> decide) override;
  // Hands a client certificate question to the application object (OnClientCertificateChoice,
  // with `reply`) when the request's list is not empty and an object is set; otherwise `reply` is
  // destroyed unanswered (the load fails).
  void ForwardClientCertificateChoice(
      runtime_base::HostedPageContents* contents,
      const runtime_base::ClientCertificateRequest& request,
      std::unique_ptr<runtime_base::ClientCertificateReply> reply) override;

  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams& params) override;
  // The scheme names scripts declared so far (RegisteredNameList, app/api/network/
  // registered_names.h), then the runtime's own (AddStandardSchemes: the built-in resources
  // scheme and the internal pages' scheme).
  void AddExtraSchemes(std::vector<std::string>* schemes) override;
  void AppendChildSwitches(base::CommandLine* command_line, int32_t child_id) override;
  // A page child gets the speech and print-settings filters (app/api/page_message_filters.h),
  // whose print requests wait in the application host's queue; the child's flags are copied from
  // its page's preferences (GetPageForChild).
  void PrepareChildProcess(runtime_base::ChildProcessHost* child) override;

  // The queue the page children's print-settings requests wait in: the application host's, set
  // by CreateApplicationHost. Without one, the client makes its own on first use.
  void SetPrintQueue(base::RefPtr<PendingPrintRequestQueue> queue);

  // The process of `page`'s navigation to `url`: right after SetKeepProcessOnce (which this
  // clears) it keeps its process; otherwise, when ShouldUseNewInstance answers true,
  // `*new_instance` is a new instance for the URL, held one task longer by this client, and `page`
  // is recorded as the page of the instance's child. Main thread.
  void DecideNavigationInstance(
      runtime_base::HostedPage* page, runtime_base::RequestContextGetter* browsing_context,
      runtime_base::SiteProcessGroup* current, const runtime_base::ParsedUrl& url,
      base::RefPtr<runtime_base::SiteProcessGroup>* new_instance) override;
  // Whether the navigation moves to a new process: never for the application's scheme; always
  // for a page of a child without the keep-navigations flag, unless the child has the guest flag
  // and the page is a live page view's; otherwise when `url` is of another site than `current`.
  bool ShouldUseNewInstance(runtime_base::HostedPage* page,
                            runtime_base::RequestContextGetter* browsing_context,
                            const runtime_base::SiteProcessGroup* current,
                            const runtime_base::ParsedUrl& url) const;

  // The decision on a child's request, from its frame `frame_routing_id`, to open `target` in a
  // new page named `name` (with `disposition`, its feature texts and its request's entries, null
  // for none): true with `*forward` false when the child opens it itself; false otherwise. A
  // request that neither the keep-navigations nor the guest flag decides goes to the script side
  // while the scripts' application object lives: a task posted to the main thread hands it to
  // the view of the page that owns the frame (PageViewObject::OnNewWindowRequest; nothing when
  // no live page of the child owns it by then). Main thread.
  bool DecideOpenRequest(int32_t child_id, int32_t frame_routing_id,
                         const runtime_base::ParsedUrl& target, const std::string& name,
                         int32_t disposition, const std::vector<std::string>& features,
                         const base::ValueList* entries, bool* forward) const override;

  // A child's request to show desktop alerts (kPermissionDesktopAlert), decided for its page
  // (RequestPagePermission); `callback` hears false at once for a child without a page or whose
  // page has no page record (FindPageHostRecord). Main thread.
  void RequestChildPermission(int32_t child_id, base::Callback<void(bool)> callback);

  // The page the child serves: the one recorded for it by a navigation's decision, else the first
  // page whose process host has the child's id, or null.
  runtime_base::HostedPage* GetPageForChild(int32_t child_id) const;

  void SetChildFlags(int32_t child_id, ChildFlags flags);
  // A child without flags reads them all false.
  ChildFlags GetChildFlags(int32_t child_id) const;

  void OnChildLaunched(int32_t child_id, int32_t process_id);
  void OnChildExited(int32_t child_id);
  void OnChildHostDestroyed(int32_t child_id);
  // The operating-system process id of a launched child, or 0.
  int32_t ProcessIdOf(int32_t child_id) const;

 private:
  mutable std::mutex flags_lock_;
  // runtime_base::ChildProcessObserver:
  void OnChildProcessLaunched(const runtime_base::ChildProcessData& child) override {
    OnChildLaunched(child.child_id, child.process_id);
  }
  void OnChildProcessExited(const runtime_base::ChildProcessData& child) override {
    OnChildExited(child.child_id);
  }
  void OnChildProcessHostDestroyed(const runtime_base::ChildProcessData& child) override {
    OnChildHostDestroyed(child.child_id);
  }

  std::map<int32_t, runtime_base::HostedPage*> pages_by_child_;
  std::map<int32_t, ChildFlags> child_flags_;
  std::map<int32_t, int32_t> process_ids_;
  base::RefPtr<PendingPrintRequestQueue> print_queue_;
  ApplicationScriptClient* current_application_object_ = nullptr;
};

}  // namespace app

#endif  // APP_API_MAIN_PROCESS_CLIENT_H_
