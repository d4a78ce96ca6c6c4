// SessionContext: the native context of one browsing session: its name and storage mode (kept by
// BrowsingContextBase), its user agent, its cache preference, its request hooks, its cookie
// change notifier, and services made on first use (the permission manager, the blob read
// contexts, the zoom levels). It also answers what a session's request context asks: the user
// agent, the scheme handlers, the cache backend, the cookie-able schemes and the host resolver.
//
//   app::BrowsingContextUse<app::SessionContext> session =
//       app::GetOrCreateSessionContext("main", /*in_memory=*/false, options);
//   session->GetPermissionManager()->SetRequestHandler(handler);
//   session->GetRequestHooks()->SetResponseListener(...);   // on the network thread
//
// A context lives while it has uses (BrowsingContextUse); the same (name, in-memory) pair gives
// the same context while it lives and a new one after. The user agent is made from the
// application's name (spaces removed) and version. The options dictionary may turn the HTTP
// cache off with a boolean under kCacheOptionKey; any other value there leaves it on.
//
// The context owns its request hooks: they are handed to the request context (built on the
// network thread) and destroyed there when the context goes, after being taken out of it; the
// request context reaches them through a weak link until then. Main thread, except where a
// member says otherwise.

#ifndef APP_API_SESSION_SESSION_CONTEXT_H_
#define APP_API_SESSION_SESSION_CONTEXT_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/network/request_hook_delegate.h"
#include "app/api/network/request_hooks_object.h"
#include "app/api/network/request_job_factory.h"
#include "app/api/session/blob_script_reader.h"
#include "app/api/session/observed_host_resolver.h"
#include "app/api/session/permission_manager.h"
#include "app/services/partitions/browsing_context_base.h"
#include "app/services/partitions/cookie_change_relay.h"
#include "app/services/partitions/emulated_network_transaction.h"
#include "app/services/partitions/network_conditions.h"
#include "app/services/partitions/partition_preferences.h"
#include "base/process/command_line.h"
#include "base/values/value.h"
#include "runtime_base/loader/item_manager.h"
#include "runtime_base/loader/storage_area.h"
#include "runtime_base/page/zoom_service.h"

namespace app {

class SessionContext : public BrowsingContextBase, public RequestHooksSession {
 public:
  // The option that turns the HTTP cache off when it holds false.
  static constexpr char kCacheOptionKey[] = "cache";
  // A process switch that turns every session's HTTP cache off.
  static constexpr char kDisableCacheSwitch[] = "disable-http-cache";
  // The character removed from the application's name in the user agent.
  static constexpr char kRemovedNameCharacter = ' ';
  // The runtime's own product name; an application of that name gets kRuntimeProductText.
  static constexpr char kRuntimeName[] = "KilnCore";
  static constexpr char kRuntimeProductText[] = "KilnCore/1.0 Engine/1.0 Runtime/1.0";
  // The product text of a named application: its name, its version, then this.
  static constexpr char kProductFormat[] = "%s/%s %s";
  static constexpr char kRuntimeToken[] = "KilnCore/1.0";
  // The switches a page process of a session gets (AddChildSwitches).
  static constexpr char kSessionPartitionsSwitch[] = "enable-session-partitions";
  static constexpr char kDownloadsFolderSwitch[] = "session-downloads-dir-path";
  static constexpr char kSessionSandboxSwitch[] = "disable-session-sandboxing";
  // The path key of the downloads folder.
  static constexpr int32_t kDownloadsPathKey = 1013;
  // The preference that, when set, names the folder items go to instead.
  static constexpr char kItemsFolderPreference[] = "items.save_folder_override";
  // The preference stamped with the time cookies were last cleared (microseconds since 1601,
  // as decimal text).
  static constexpr char kCookiesClearedPreference[] = "partition.cookies_cleared_time";

  // The built-in schemes and their handlers (CreateProtocolJobFactory).
  static constexpr char kPlainScheme[] = "kiln-extension";
  static constexpr char kAboutScheme[] = "about";
  static constexpr char kFileScheme[] = "file";
  static constexpr const char* kNamedSchemes[] = {"http", "https", "data"};

  SessionContext(std::string name, bool in_memory, const base::Value& options);
  ~SessionContext() override;

  const std::string& GetUserAgent() const { return user_agent_; }
  // Main thread: replaces the session's client text (new page views and requests made after it
  // see the new text).
  void SetUserAgent(std::string text) { user_agent_ = std::move(text); }
  bool use_cache() const { return use_cache_; }

  // The session's hooks. Listener changes belong to the network thread.
  RequestHookDelegate* GetRequestHooks() const { return request_hooks_.get(); }
  CookieChangeRelay* GetCookieChangeNotifier() const { return cookie_change_notifier_.get(); }

  // RequestHooksSession: what a hooks object of this session uses.
  base::WeakLink<RequestHookDelegate> GetRequestHookDelegate() override {
    return request_hooks_->GetWeakLink();
  }
  void AddSessionUse() override { AddUse(); }
  void ReleaseSessionUse() override { ReleaseUse(); }

  // Made on first use.
  PermissionManager* GetPermissionManager();
  const BlobReadContexts& GetBlobReadContexts();
  // The preference store: the JSON file in the session's folder, or in memory only.
  PartitionPreferences* GetPreferences();
  // Something a higher layer keeps with the session and destroys with it.
  class Service {
   public:
    virtual ~Service() = default;
  };
  // Main thread: the partition's zoom levels (made on first use), and the keeper of their
  // storage, which the page layer sets once (app/api/page/session_zoom.h). The keeper goes
  // before the service, and both before the preference store.
  runtime_base::ZoomService* GetZoomService();
  Service* zoom_store() const { return zoom_store_.get(); }
  void set_zoom_store(std::unique_ptr<Service> store) { zoom_store_ = std::move(store); }
  // Main thread: the item manager, fetching into the folder of kItemsFolderPreference when that
  // is set, else into the downloads folder (path key 1013).
  runtime_base::ItemManager* GetItemManager();
  // Main thread: the decider of where the item manager's items go, which the page layer sets once
  // (app/api/page/download_target_chooser.h). It goes before the item manager.
  Service* download_chooser() const { return download_chooser_.get(); }
  void set_download_chooser(std::unique_ptr<Service> chooser) {
    download_chooser_ = std::move(chooser);
  }
  // Main thread: stores the items folder preference and moves the item manager's later items
  // there (an empty path goes back to the downloads folder).
  void SetItemsFolder(const base::FilePath& folder);
  // Main thread: the stored data of the partition (cookies and the per-origin files in its
  // folder, or in memory for an in-memory partition), made on first use.
  runtime_base::StorageArea* GetStorageArea();
  // The emulated network conditions of the session's requests (shared with its request
  // context).
  // The partition's emulated network conditions; its controller lives on the network thread.
  const base::RefPtr<NetworkConditionsHolder>& GetConditionsHolder() const { return conditions_; }

  // A resolver for the session's network stack that records overridden keys in `overridden`.
  static std::unique_ptr<ObservedHostResolver> CreateObservedHostResolver(
      OverriddenHostKeys* overridden);

  // Network thread: the scheme registry of a request context: the handlers of `handlers` (the
  // map is emptied), then the built-in ones, each only where its scheme has none yet.
  // `file_runner` is where file URLs are read.
  static std::unique_ptr<RequestJobFactory> CreateProtocolJobFactory(
      const runtime_base::RequestContext* context,
      std::map<std::string, std::unique_ptr<SchemeHandler>>* handlers,
      base::RefPtr<base::TaskRunner> file_runner);

  // The disk or memory cache of the base, or none when the cache is off (the option, or the
  // process switch).
  std::unique_ptr<CacheBackendFactory> CreateCacheBackendFactory(
      const base::FilePath& path) override;
  // The base's schemes, then the schemes the application registered.
  void GetCookieableSchemes(std::vector<std::string>* schemes) const override;

  // Adds the session switches to a page process's command line.
  static void AddChildSwitches(base::CommandLine* command_line);

  // The product text for an application name and version.
  static std::string ProductTextFor(const std::string& name, const std::string& version);
  // `text` without kRemovedNameCharacter.
  static std::string RemoveCharacter(const std::string& text);

 protected:
  runtime_base::LazyRequestContextGetter::Builder MakeRequestContextBuilder() override;

 private:
  std::unique_ptr<PermissionManager> permission_manager_;
  std::unique_ptr<BlobReadContexts> blob_read_contexts_;
  std::unique_ptr<runtime_base::ZoomService> zoom_service_;
  std::unique_ptr<Service> zoom_store_;
  std::unique_ptr<runtime_base::ItemManager> item_manager_;
  std::unique_ptr<Service> download_chooser_;
  std::unique_ptr<runtime_base::StorageArea> storage_area_;
  std::string user_agent_;
  bool use_cache_ = true;
  std::unique_ptr<RequestHookDelegate> request_hooks_;
  base::RefPtr<CookieChangeRelay> cookie_change_notifier_;
  base::RefPtr<NetworkConditionsHolder> conditions_;
};

// A use of the live context of (name, in_memory), or of a new one made with `options`.
BrowsingContextUse<SessionContext> GetOrCreateSessionContext(const std::string& name,
                                                             bool in_memory,
                                                             const base::Value& options);

}  // namespace app

#endif  // APP_API_SESSION_SESSION_CONTEXT_H_
