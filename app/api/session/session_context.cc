#include "app/api/session/session_context.h"

#include <utility>

#include "app/api/network/builtin_scheme_handlers.h"
#include "app/api/network/registered_names.h"
#include "app/host/application_object.h"
#include "app/host/executable_texts.h"
#include "app/services/inspection/network_file_log.h"
#include "app/services/partitions/emulated_transaction_factory.h"
#include "app/services/partitions/request_context_builder.h"
#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/text/format_string.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/about_protocol_handler.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/user_agent.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// The cache of a session whose cache is off.
class NoCacheBackendFactory : public CacheBackendFactory {
 public:
  Kind kind() const override { return Kind::kNone; }
  std::unique_ptr<runtime_base::HttpCacheStore> CreateBackend() const override { return nullptr; }
};

std::string ApplicationName() {
  ApplicationObject* application = ApplicationObject::Current();
  return application != nullptr ? application->GetName() : GetExecutableNameText();
}

std::string ApplicationVersion() {
  ApplicationObject* application = ApplicationObject::Current();
  return application != nullptr ? application->GetVersion() : GetExecutableVersionText();
}

// Network thread: the request context of a session.
// A persistent session keeps its cookies in `cookie_file`; an in-memory one (empty path) in
// memory only. Every change goes to `relay`.
std::unique_ptr<runtime_base::RequestContext> BuildSessionRequestContext(
    base::WeakLink<RequestHookDelegate> hooks, base::RefPtr<base::TaskRunner> file_runner,
    base::FilePath folder, base::RefPtr<CookieChangeRelay> relay, std::string user_agent,
    base::RefPtr<NetworkConditionsHolder> conditions, bool keep_responses) {
  RequestContextBuilder::Settings settings;
  settings.folder = std::move(folder);
  settings.keep_responses = keep_responses;
  settings.user_agent = std::move(user_agent);
  settings.switches = RequestContextSwitches::FromCommandLine(base::CommandLine::OfThisProcess());
  std::vector<std::string> priority_domains = settings.switches.priority_domains;
  // Every transaction of the session can run under emulated conditions.
  settings.conditions = std::move(conditions);
  settings.job_factory_maker = base::BindOnce(
      [](const base::RefPtr<base::TaskRunner>& file_runner,
         runtime_base::RequestContext* context) -> std::unique_ptr<runtime_base::JobFactory> {
        std::map<std::string, std::unique_ptr<SchemeHandler>> no_handlers;
        return SessionContext::CreateProtocolJobFactory(context, &no_handlers, file_runner);
      },
      file_runner);
  std::unique_ptr<runtime_base::RequestContext> context =
      RequestContextBuilder(std::move(settings)).Build();
  context->cookie_store()->set_change_callback(base::BindRepeating(
      [](const base::RefPtr<CookieChangeRelay>& relay, const runtime_base::CookieRecord& cookie,
         bool removed, int32_t cause) { relay->CookieChanged(cookie, removed, cause); },
      std::move(relay)));
  if (RequestHookDelegate* delegate = hooks.get()) {
    // The switch's domains get the highest priority and no connection limits.
    delegate->set_unlimited_connection_domains(std::move(priority_domains));
    context->set_network_delegate(delegate);
  }
  NetworkFileLog::Get()->StartLogging(context.get());
  return context;
}

// Network thread: silences the hooks of a session that went. When its request context uses
// them, its requests may still reach them: they stay with the context until it goes.
void RetireRequestHooks(base::RefPtr<runtime_base::LazyRequestContextGetter> getter,
                        std::unique_ptr<RequestHookDelegate> hooks) {
  for (SimpleEventKind kind :
       {SimpleEventKind::kSendHeaders, SimpleEventKind::kBeforeRedirect,
        SimpleEventKind::kResponseStarted, SimpleEventKind::kCompleted, SimpleEventKind::kError}) {
    hooks->SetSimpleListener(kind, UrlPatternSet(), SimpleHookListener());
  }
  for (ResponseEventKind kind :
       {ResponseEventKind::kBeforeRequest, ResponseEventKind::kBeforeSendHeaders,
        ResponseEventKind::kHeadersReceived}) {
    hooks->SetResponseListener(kind, UrlPatternSet(), ResponseHookListener());
  }
  runtime_base::RequestContext* context = getter == nullptr ? nullptr : getter->existing_context();
  if (context != nullptr && context->network_delegate() == hooks.get()) {
    getter->AdoptNetworkDelegate(std::move(hooks));
  }
}

}  // namespace

SessionContext::SessionContext(std::string name, bool in_memory, const base::Value& options)
    : BrowsingContextBase(std::move(name), in_memory),
      request_hooks_(std::make_unique<RequestHookDelegate>()),
      cookie_change_notifier_(base::MakeRefCounted<CookieChangeRelay>()),
      conditions_(base::MakeRefCounted<NetworkConditionsHolder>()) {
  user_agent_ = runtime_base::BuildUserAgent(
      ProductTextFor(RemoveCharacter(ApplicationName()), ApplicationVersion()));
  const base::ValueDictionary* dictionary = nullptr;
  bool cache = true;
  if (options.AsDictionary(&dictionary) &&
      dictionary->LookupBooleanAtPath(kCacheOptionKey, &cache)) {
    use_cache_ = cache;
  }
  Initialize();
}

SessionContext::~SessionContext() {
  cookie_change_notifier_ = nullptr;
  zoom_store_.reset();        // it follows the zoom service and writes to the preferences
  download_chooser_.reset();  // it is the item manager's delegate
  item_manager_.reset();      // its items and their objects go first
  storage_area_.reset();
  blob_read_contexts_.reset();
  permission_manager_.reset();
  // The hooks are retired on the network thread. When that thread takes no tasks any more,
  // nothing can reach them, and they go here with the refused task.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&RetireRequestHooks, request_context_getter(), std::move(request_hooks_)));
  // The conditions controller goes on the network thread, where its timers run.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce([](const base::RefPtr<NetworkConditionsHolder>&) {}, std::move(conditions_)));
}

PermissionManager* SessionContext::GetPermissionManager() {
  if (permission_manager_ == nullptr) permission_manager_ = std::make_unique<PermissionManager>();
  return permission_manager_.get();
}

PartitionPreferences* SessionContext::GetPreferences() {
  // One store per file: the partition's own, made on first use.
  if (preferences() == nullptr) InitializePreferences();
  return preferences();
}

namespace {

base::FilePath ItemsFolderOf(PartitionPreferences* preferences) {
  const base::Value* chosen = preferences->GetValue(SessionContext::kItemsFolderPreference);
  std::u16string text;
  if (chosen != nullptr && chosen->AsString(&text) && !text.empty()) return base::FilePath(text);
  base::FilePath downloads;
  base::GetPathForKey(SessionContext::kDownloadsPathKey, &downloads);
  return downloads;
}

}  // namespace

runtime_base::ZoomService* SessionContext::GetZoomService() {
  if (zoom_service_ == nullptr) zoom_service_ = std::make_unique<runtime_base::ZoomService>();
  return zoom_service_.get();
}

runtime_base::ItemManager* SessionContext::GetItemManager() {
  if (item_manager_ == nullptr) {
    item_manager_ = std::make_unique<runtime_base::ItemManager>(request_context_getter(),
                                                                ItemsFolderOf(GetPreferences()));
  }
  return item_manager_.get();
}

void SessionContext::SetItemsFolder(const base::FilePath& folder) {
  if (folder.empty()) {
    GetPreferences()->RemoveValue(kItemsFolderPreference);
  } else {
    GetPreferences()->SetValue(kItemsFolderPreference,
                               base::Value(base::WideStringSpan(folder.value())));
  }
  if (item_manager_ != nullptr) item_manager_->set_folder(ItemsFolderOf(GetPreferences()));
}

runtime_base::StorageArea* SessionContext::GetStorageArea() {
  if (storage_area_ == nullptr) {
    storage_area_ = std::make_unique<runtime_base::StorageArea>(
        in_memory() ? base::FilePath() : data_path(), request_context_getter(),
        runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService));
  }
  return storage_area_.get();
}

const BlobReadContexts& SessionContext::GetBlobReadContexts() {
  if (blob_read_contexts_ == nullptr) {
    blob_read_contexts_ = std::make_unique<BlobReadContexts>();
    blob_read_contexts_->storage = base::MakeRefCounted<runtime_base::BlobStore>();
    blob_read_contexts_->file_system = base::MakeRefCounted<runtime_base::BlobFileSource>();
  }
  return *blob_read_contexts_;
}

std::unique_ptr<ObservedHostResolver> SessionContext::CreateObservedHostResolver(
    OverriddenHostKeys* overridden) {
  return std::make_unique<ObservedHostResolver>(overridden);
}

std::unique_ptr<RequestJobFactory> SessionContext::CreateProtocolJobFactory(
    const runtime_base::RequestContext* context,
    std::map<std::string, std::unique_ptr<SchemeHandler>>* handlers,
    base::RefPtr<base::TaskRunner> file_runner) {
  auto factory = std::make_unique<RequestJobFactory>(context);
  for (auto& [scheme, handler] : *handlers) {
    if (handler != nullptr) factory->SetSchemeHandler(scheme, std::move(handler));
  }
  handlers->clear();
  // A scheme that already has a handler keeps it: the given handlers win over the built-in ones.
  factory->SetSchemeHandler(kPlainScheme, std::make_unique<PlainSchemeHandler>());
  factory->SetSchemeHandler(kAboutScheme,
                            std::make_unique<ProtocolSchemeHandler>(
                                std::make_unique<runtime_base::AboutProtocolHandler>()));
  factory->SetSchemeHandler(kFileScheme, std::make_unique<FileSchemeHandler>(file_runner));
  for (const char* scheme : kNamedSchemes) {
    factory->SetSchemeHandler(scheme, std::make_unique<NamedSchemeHandler>(scheme));
  }
  return factory;
}

std::unique_ptr<CacheBackendFactory> SessionContext::CreateCacheBackendFactory(
    const base::FilePath& path) {
  const base::CommandLine* line = base::CommandLine::OfThisProcess();
  bool switched_off = line != nullptr && line->HasNamedSwitch(kDisableCacheSwitch);
  if (!use_cache_ || switched_off) return std::make_unique<NoCacheBackendFactory>();
  return BrowsingContextBase::CreateCacheBackendFactory(path);
}

void SessionContext::GetCookieableSchemes(std::vector<std::string>* schemes) const {
  BrowsingContextBase::GetCookieableSchemes(schemes);
  for (const std::string& name : RegisteredNameList()) schemes->push_back(name);
}

void SessionContext::AddChildSwitches(base::CommandLine* command_line) {
  command_line->AddSwitch(kSessionPartitionsSwitch, base::WideStringSpan());
  base::FilePath downloads;
  base::GetPathForKey(kDownloadsPathKey, &downloads);
  command_line->AddSwitch(kDownloadsFolderSwitch, downloads.value());
  command_line->AddBareSwitch(kSessionSandboxSwitch);
}

std::string SessionContext::ProductTextFor(const std::string& name, const std::string& version) {
  if (name == kRuntimeName) return kRuntimeProductText;
  return base::FormatString(kProductFormat, name.c_str(), version.c_str(), kRuntimeToken);
}

std::string SessionContext::RemoveCharacter(const std::string& text) {
  if (text.find(kRemovedNameCharacter) == std::string::npos) return text;
  std::string cleaned;
  for (char c : text) {
    if (c != kRemovedNameCharacter) cleaned += c;
  }
  return cleaned;
}

runtime_base::LazyRequestContextGetter::Builder SessionContext::MakeRequestContextBuilder() {
  base::FilePath folder;
  if (!in_memory()) folder = data_path();
  // The cache option and switch decide whether responses are kept at all.
  bool keep_responses =
      CreateCacheBackendFactory(folder)->kind() != CacheBackendFactory::Kind::kNone;
  return base::BindOnce(&BuildSessionRequestContext, request_hooks_->GetWeakLink(),
                        runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService),
                        std::move(folder), cookie_change_notifier_, user_agent_, conditions_,
                        keep_responses);
}

BrowsingContextUse<SessionContext> GetOrCreateSessionContext(const std::string& name,
                                                             bool in_memory,
                                                             const base::Value& options) {
  BrowsingContextUse<SessionContext> live =
      FindLiveBrowsingContext<SessionContext>(name, in_memory);
  if (live) return live;
  return BrowsingContextUse<SessionContext>(new SessionContext(name, in_memory, options));
}

}  // namespace app
