#include "app/api/main_process_client.h"

#include <string_view>

#include "app/api/application/application_host.h"
#include "app/api/application/application_module.h"
#include "app/api/binding/live_page_views.h"
#include "app/api/content_registration_client.h"
#include "app/api/network/registered_names.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page_message_filters.h"
#include "app/api/page_process_client.h"
#include "app/api/page_runtime_client.h"
#include "app/api/plugins/document_viewer_support.h"
#include "app/api/session/page_preferences.h"
#include "app/graphics/page_frame_producer.h"
#include "app/host/application_switches.h"
#include "app/host/page_permissions.h"
#include "app/host/page_process_notices.h"
#include "app/services/application_delegates.h"
#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"
#include "win/com/com_memory.h"
#include "win/shell/recent_documents.h"

namespace app {

namespace {

// The switches of this process that its page processes get too.
const char* const kCopiedSwitches[] = {kLoggingSwitch,
                                       kPlainPageSwitch,
                                       kRuntimePageSwitch,
                                       kLocaleSwitch,
                                       "v",
                                       "vmodule",
                                       kPageTestCollectionSwitch,
                                       kLayoutRecordSwitch,
                                       runtime_base::kPageMemoryLimitSwitch};

// True when `page` is the page of a page view that is alive.
bool IsLivePageViewsPage(runtime_base::HostedPage* page) {
  if (page == nullptr) return false;
  for (ScriptExposedObject* view : LivePageViewSet::Get().views()) {
    if (view->IsA(&PageViewObject::kScriptClass) &&
        static_cast<runtime_base::HostedPage*>(static_cast<PageViewObject*>(view)->contents()) ==
            page) {
      return true;
    }
  }
  return false;
}

// Key kChildProgramPathKey answers this executable unless it was overridden.
bool ProvideChildProgram(int32_t key, base::FilePath* path) {
  return key == kChildProgramPathKey && base::GetPathForKey(base::kPathExecutableFile, path);
}

}  // namespace

ChildFlags ChildFlagsOfPage(runtime_base::HostedPage* page) {
  ChildFlags flags;
  flags.keep_navigations = GetBooleanPreference(page_preference_keys::kSandbox, page);
  flags.guest = GetBooleanPreference(page_preference_keys::kNativeWindowOpen, page);
  flags.refuse_new_pages = GetBooleanPreference(kRefuseNewPagesKey, page);
  return flags;
}

MainProcessClient::MainProcessClient() {
  static bool registered = false;
  if (!registered) {
    base::RegisterPathKeyProvider(&ProvideChildProgram);
    registered = true;
  }
  runtime_base::AddChildProcessObserver(this);
}

MainProcessClient::~MainProcessClient() { runtime_base::RemoveChildProcessObserver(this); }

MainProcessClient* MainProcessClient::Get() {
  ServiceRegistry* registry = ServiceRegistry::Get();
  return registry != nullptr ? registry->AsMainProcessClient() : nullptr;
}

void MainProcessClient::ForwardCertificateProblem(
    runtime_base::HostedPageContents* contents, int net_error, const std::string& url,
    const base::RefPtr<runtime_base::X509Certificate>& certificate,
    base::Callback<void(bool)> decide) {
  // Note: a question nobody takes is refused rather than dropped, so the load never waits on it.
  if (current_application_object_ == nullptr) return decide.RunOnce(false);
  current_application_object_->OnCertificateProblem(contents, net_error, url, certificate,
                                                    std::move(decide));
}

void MainProcessClient::ForwardClientCertificateChoice(
    runtime_base::HostedPageContents* contents,
    const runtime_base::ClientCertificateRequest& request,
    std::unique_ptr<runtime_base::ClientCertificateReply> reply) {
  if (request.certificates.empty() || current_application_object_ == nullptr) return;
  current_application_object_->OnClientCertificateChoice(contents, request, std::move(reply));
}

std::unique_ptr<runtime_base::MainProcessHost> MainProcessClient::CreateApplicationHost(
    const runtime_base::ApplicationMainParams& /*params*/) {
  auto host = std::make_unique<ApplicationHost>(*base::CommandLine::OfThisProcess(),
                                                MakeMainScriptEnvironment());
  SetPrintQueue(host->print_jobs()->GetQueue());
  return host;
}

void MainProcessClient::AddExtraSchemes(std::vector<std::string>* schemes) {
  const std::vector<std::string>& declared = RegisteredNameList();
  schemes->insert(schemes->end(), declared.begin(), declared.end());
  // The built-in resources scheme and the internal pages' scheme.
  static_assert(std::string_view(kResourcesScheme) == kStandardResourcesScheme);
  static_assert(std::string_view(kInternalPageScheme) == kStandardInternalPageScheme);
  AddStandardSchemes(schemes);
}

void MainProcessClient::SetPrintQueue(base::RefPtr<PendingPrintRequestQueue> queue) {
  print_queue_ = std::move(queue);
}

void MainProcessClient::PrepareChildProcess(runtime_base::ChildProcessHost* child) {
  if (child->process_type() != runtime_base::kPageProcessType) return;
  if (!print_queue_) print_queue_ = base::MakeRefCounted<PendingPrintRequestQueue>();
  AttachPageMessageFilters(child, print_queue_);
  SetChildFlags(child->child_id(), ChildFlagsOfPage(GetPageForChild(child->child_id())));
  // Now, right after the greeting and before the channel carries any navigation, so what is sent
  // reaches the process before its page's scripts run; the page is known here both for a page's
  // first process and for one a navigation moves it to. Again in a later task for a page the
  // engine made, whose view is made just after its process launches. Observers serve a process
  // once.
  NotifyPageProcessCreated(child->child_id(), GetPageForChild(child->child_id()), child);
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(
                                     [](base::WeakLink<runtime_base::ChildProcessHost> host) {
                                       // No page: observers then look for the view that shows the
                                       // process by now.
                                       if (host)
                                         NotifyPageProcessCreated(host->child_id(), nullptr,
                                                                  host.get());
                                     },
                                     child->GetWeakLink()));
}

runtime_base::HostedPage* MainProcessClient::GetPageForChild(int32_t child_id) const {
  auto recorded = pages_by_child_.find(child_id);
  if (recorded != pages_by_child_.end()) return recorded->second;
  return FindPageByProcessId(child_id);
}

void MainProcessClient::RequestChildPermission(int32_t child_id,
                                               base::Callback<void(bool)> callback) {
  PageHostRecord* record = FindPageHostRecord(GetPageForChild(child_id));
  if (record == nullptr) return callback.RunOnce(false);
  RequestPagePermission(record, PermissionRequest{kPermissionDesktopAlert, record->origin(), ""},
                        std::move(callback));
}

void MainProcessClient::AppendChildSwitches(base::CommandLine* command_line, int32_t child_id) {
  base::FilePath expected;
  base::GetPathForKey(kChildProgramPathKey, &expected);
  std::u16string program = command_line->ProgramPath().value();
  const size_t nul = program.find(u'\0');
  if (nul != std::u16string::npos) program.resize(nul);
  if (!(base::FilePath(program) == expected)) {
    KILN_LOG(base::kLogFatal) << "a child process would run "
                              << base::FilePath(program).ToUtf8Text() << ", not "
                              << expected.ToUtf8Text();
  }
  command_line->CopySwitchesFrom(*base::CommandLine::OfThisProcess(), kCopiedSwitches,
                                 sizeof(kCopiedSwitches) / sizeof(kCopiedSwitches[0]));
  if (command_line->SwitchValueNarrow(runtime_base::kProcessTypeSwitch) !=
      runtime_base::kPageProcessType) {
    return;
  }
  const std::string& schemes = SchemeListForChildren();
  if (!schemes.empty()) command_line->AddSwitchAscii(kSecureSchemesSwitch, schemes);
  char16_t* identity = nullptr;
  if (win::GetCurrentProcessExplicitAppUserModelID(&identity) == win::kSOk && identity != nullptr) {
    command_line->AddSwitch(kAppUserModelIdSwitch, std::u16string(identity));
  }
  if (identity != nullptr) win::CoTaskMemFree(identity);
  if (current_application_object_ != nullptr) {
    command_line->AddSwitch(kAppPathSwitch, current_application_object_->AppPathText());
  }
  AppendPagePreferenceSwitches(GetPageForChild(child_id), command_line);
  // The page's font preferences reach its engine settings in the child.
  AppendEngineSettingSwitches(GetPageForChild(child_id), command_line);
}

bool MainProcessClient::ShouldUseNewInstance(runtime_base::HostedPage* page,
                                             runtime_base::RequestContextGetter* /*context*/,
                                             const runtime_base::SiteProcessGroup* current,
                                             const runtime_base::ParsedUrl& url) const {
  if (url.SchemeIs(kApplicationScheme)) return false;
  if (current == nullptr) return true;
  const ChildFlags flags = GetChildFlags(current->child_id());
  if (!flags.keep_navigations) {
    if (!flags.guest) return true;
    if (!IsLivePageViewsPage(page)) return true;
  }
  // Sites do not depend on the session here (runtime_base/page/site_process_group.h).
  if (current->IsSameSite(url)) return false;
  return runtime_base::SiteProcessGroup::GetSiteForUrl(url) != current->site_url();
}

void MainProcessClient::DecideNavigationInstance(
    runtime_base::HostedPage* page, runtime_base::RequestContextGetter* browsing_context,
    runtime_base::SiteProcessGroup* current, const runtime_base::ParsedUrl& url,
    base::RefPtr<runtime_base::SiteProcessGroup>* new_instance) {
  if (TakeKeepProcessOnce()) return;
  if (!ShouldUseNewInstance(page, browsing_context, current, url)) return;
  *new_instance = runtime_base::SiteProcessGroup::CreateForNavigation(browsing_context, url);
  // The instance outlives this call by one main-thread task even if the caller drops it.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce([](base::RefPtr<runtime_base::SiteProcessGroup>) {}, *new_instance));
  // This client hears of every child's host (ChildProcessObserver), so the entry goes with it.
  pages_by_child_[(*new_instance)->child_id()] = page;
}

namespace {

// A live page view whose page is child `child_id`'s and owns the frame `frame_routing_id`; null
// when none is.
PageViewObject* FindViewOfFrame(int32_t child_id, int32_t frame_routing_id) {
  for (ScriptExposedObject* object : LivePageViewSet::Get().views()) {
    auto* view = static_cast<PageViewObject*>(object);
    runtime_base::HostedPageContents* contents = view->contents();
    if (contents == nullptr || contents->process() == nullptr) continue;
    if (contents->process()->child_id() == child_id && contents->OwnsFrame(frame_routing_id)) {
      return view;
    }
  }
  return nullptr;
}

// The posted half of an open request the script side decides.
struct OpenRequestTask {
  int32_t child_id;
  int32_t frame_routing_id;
  runtime_base::ParsedUrl target;
  std::string name;
  int32_t disposition;
  std::vector<std::string> features;
  std::unique_ptr<base::ValueList> entries;
};

void HandOpenRequestToPageView(std::unique_ptr<OpenRequestTask> task) {
  PageViewObject* found = FindViewOfFrame(task->child_id, task->frame_routing_id);
  v8::Isolate* isolate = found != nullptr ? found->isolate() : nullptr;
  if (isolate == nullptr || !found->HasWrapper()) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!found->GetWrapper()->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  runtime_base::HostedPageContents* contents = found->contents();
  PageViewObject* view = PageViewObject::GetOrCreatePageViewObject(isolate, contents).second;
  if (view == nullptr) return;
  view->OnNewWindowRequest(contents, task->target, task->name, task->disposition, task->features,
                           task->entries.get());
}

}  // namespace

bool MainProcessClient::DecideOpenRequest(int32_t child_id, int32_t frame_routing_id,
                                          const runtime_base::ParsedUrl& target,
                                          const std::string& name, int32_t disposition,
                                          const std::vector<std::string>& features,
                                          const base::ValueList* entries, bool* forward) const {
  const ChildFlags flags = GetChildFlags(child_id);
  if (flags.keep_navigations || (flags.guest && !flags.refuse_new_pages)) {
    *forward = false;
    return true;
  }
  // A guest that refuses new pages is refused outright; every other request is the script
  // side's to decide, later, and refused natively.
  if (flags.guest || !CurrentApplicationPathText().has_value()) return false;
  auto task = std::make_unique<OpenRequestTask>(
      OpenRequestTask{child_id, frame_routing_id, target, name, disposition, features,
                      entries != nullptr ? entries->Clone() : nullptr});
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(&HandOpenRequestToPageView, std::move(task)));
  return false;
}

void MainProcessClient::SetChildFlags(int32_t child_id, ChildFlags flags) {
  std::lock_guard<std::mutex> lock(flags_lock_);
  child_flags_[child_id] = flags;
}

ChildFlags MainProcessClient::GetChildFlags(int32_t child_id) const {
  std::lock_guard<std::mutex> lock(flags_lock_);
  auto found = child_flags_.find(child_id);
  return found == child_flags_.end() ? ChildFlags() : found->second;
}

void MainProcessClient::OnChildLaunched(int32_t child_id, int32_t process_id) {
  process_ids_[child_id] = process_id;
}

void MainProcessClient::OnChildExited(int32_t child_id) { process_ids_.erase(child_id); }

void MainProcessClient::OnChildHostDestroyed(int32_t child_id) {
  pages_by_child_.erase(child_id);
  std::lock_guard<std::mutex> lock(flags_lock_);
  child_flags_.erase(child_id);
}

int32_t MainProcessClient::ProcessIdOf(int32_t child_id) const {
  auto found = process_ids_.find(child_id);
  return found == process_ids_.end() ? 0 : found->second;
}

}  // namespace app
