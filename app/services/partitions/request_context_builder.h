// RequestContextBuilder: builds the request context of one partition, once, on the network
// thread: its cookies (with their file, or in memory), user agent, host mapping rules, proxies,
// the authentication allow-lists, the emulating transaction factory and the job factory with the
// partition's interceptors.
//
//   app::RequestContextBuilder::Settings settings;
//   settings.folder = partition_folder;                 // empty: an in-memory partition
//   settings.user_agent = "kiln/1.0";
//   settings.switches = app::RequestContextSwitches::FromCommandLine(
//       base::CommandLine::OfThisProcess());
//   app::RequestContextBuilder builder(std::move(settings));
//   builder.AddInterceptor(std::make_unique<Logger>());  // the first added is met first
//   runtime_base::RequestContext* context = builder.GetRequestContext();   // thread 6
//   // or, to own it: std::unique_ptr<runtime_base::RequestContext> owned = builder.Build();
//
// Proxies, first match wins: the no-proxy switch (direct); the proxy-rules switch with its
// bypass list; the auto-config address switch; else the environment's http_proxy, https_proxy
// and no_proxy variables (else direct). The network core's parameters come from the context and
// the HTTP/2 and host-rules switches. The builder is made on the main thread and runs once on
// the network thread; what it builds belongs to that thread.

#ifndef APP_SERVICES_PARTITIONS_REQUEST_CONTEXT_BUILDER_H_
#define APP_SERVICES_PARTITIONS_REQUEST_CONTEXT_BUILDER_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/services/partitions/browsing_context_base.h"
#include "app/services/partitions/emulated_network_transaction.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "runtime_base/loader/host_mapping_rules.h"
#include "runtime_base/loader/http_cache.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_job.h"

namespace base {
class CommandLine;
}

namespace app {

// The command-line switches a partition's request context follows.
struct RequestContextSwitches {
  static constexpr char kNoProxy[] = "no-proxy-server";
  static constexpr char kProxyRules[] = "proxy-server";
  static constexpr char kProxyBypass[] = "proxy-bypass-list";
  static constexpr char kProxyScript[] = "proxy-pac-url";
  static constexpr char kHostRules[] = "host-resolver-rules";
  static constexpr char kAuthServers[] = "auth-server-allowlist";
  static constexpr char kAuthDelegates[] = "auth-negotiate-delegate-allowlist";
  static constexpr char kCacheSize[] = "disk-cache-size";
  static constexpr char kDisableHttp2[] = "disable-http2";
  // Mapping rules of the network core, met before the host-resolver rules.
  static constexpr char kCoreHostRules[] = "host-rules";
  // Comma-separated domains whose requests go first, without connection limits.
  static constexpr char kPriorityDomains[] = "priority-request-domains";

  // The switches of `command_line` (null: none).
  static RequestContextSwitches FromCommandLine(const base::CommandLine* command_line);

  bool no_proxy = false;
  std::optional<std::string> proxy_rules;
  std::string proxy_bypass;
  std::optional<std::string> proxy_script;
  std::optional<std::string> host_rules;
  std::optional<std::string> auth_servers;
  std::optional<std::string> auth_delegates;
  // The cache's size limit in bytes; 0: the default size.
  int32_t cache_size = 0;
  bool disable_http2 = false;
  std::optional<std::string> core_host_rules;
  // The priority domains: the switch's pieces, trimmed, without empty ones (none when its value
  // is not ASCII).
  std::vector<std::string> priority_domains;
};

// Reads decimal text as the cache-size switch is read: true only when the whole text is one
// number in range. `*value` gets the best value even then: the digits before the first other
// character (0 when none), or the limit passed on overflow.
[[nodiscard]] bool ParseDecimalInt(const std::string& text, int32_t* value);

// What the partition's network core is made with: filled from the context, then the switches.
struct NetworkCoreParameters {
  const runtime_base::RequestContext* context = nullptr;
  // Cleared by the HTTP/2 switch. FIXME: the transport speaks HTTP/1.1 only, so this changes
  // nothing until it speaks HTTP/2 too.
  bool enable_http2 = true;
  // The core-host-rules switch's rules (empty: none); they take effect before the context's own.
  runtime_base::HostMappingRules host_mapping_rules;

  static NetworkCoreParameters FromContext(const runtime_base::RequestContext* context,
                                           const RequestContextSwitches& switches);
};

// The partition's list of hosts that need no certificate-transparency proof. Created empty.
// FIXME: the transport checks no transparency proofs yet; the list is kept for when it does.
class PartitionNetworkDelegate {
 public:
  enum Requirement : int32_t { kNotRequired = 1, kDefault = 2 };

  void AddHost(std::string host) { hosts_.insert(std::move(host)); }
  // kNotRequired for a listed host, kDefault for every other (and for all while none is listed).
  Requirement RequirementForHost(const std::string& host) const {
    return hosts_.count(host) != 0 ? kNotRequired : kDefault;
  }

 private:
  std::set<std::string> hosts_;
};

// A factory for the disk cache of a persistent partition: the cache file in `folder` (its path()
// is the folder), its size limit `max_size` (the cache-size switch's; 0: the default).
std::unique_ptr<CacheBackendFactory> CreateDiskCacheBackendFactory(const base::FilePath& folder,
                                                                   int32_t max_size);
// A factory for an in-memory cache (an in-memory partition's).
std::unique_ptr<CacheBackendFactory> CreateMemoryCacheBackendFactory(int32_t max_size);

// Asked before the partition's own job factory for every request.
class RequestInterceptor {
 public:
  virtual ~RequestInterceptor() = default;
  // A job that answers the request, or null to leave it to the next factory.
  virtual std::unique_ptr<runtime_base::RequestJob> MaybeIntercept(
      const std::string& scheme, runtime_base::UrlRequest* request) = 0;
};

class RequestContextBuilder {
 public:
  // The response cache of a persistent partition, in its folder (an SQLite file).
  static constexpr char kCacheFileName[] = "Cache";
  using JobFactoryMaker =
      base::Callback<std::unique_ptr<runtime_base::JobFactory>(runtime_base::RequestContext*)>;

  struct Settings {
    base::FilePath folder;  // empty: in memory, nothing written
    // False: no response is kept (the partition's cache is switched off).
    bool keep_responses = true;
    std::string user_agent;
    RequestContextSwitches switches;
    // Null: the transactions run as they are, without emulated conditions.
    base::RefPtr<NetworkConditionsHolder> conditions;
    // The partition's own job factory (null maker: none).
    JobFactoryMaker job_factory_maker;
    base::RefPtr<base::TaskRunner> file_runner;
    // The cache of a persistent partition (null: CreateDiskCacheBackendFactory for its folder);
    // an in-memory partition's is always in memory.
    std::unique_ptr<CacheBackendFactory> cache_backend_factory;
  };

  explicit RequestContextBuilder(Settings settings);
  ~RequestContextBuilder();

  // Interceptors are met in the order they were added.
  void AddInterceptor(std::unique_ptr<RequestInterceptor> interceptor);

  // The context, built on the first call and kept by the builder; null after Build handed it
  // over. Network thread; a builder keeping a context must then be destroyed there.
  runtime_base::RequestContext* GetRequestContext();
  // Builds the context (unless GetRequestContext did) and hands it over; a second call answers
  // null. Network thread.
  std::unique_ptr<runtime_base::RequestContext> Build();

  // The partition's network delegate, made when the context is built (null before).
  PartitionNetworkDelegate* network_delegate() const { return network_delegate_.get(); }
  // The network core's parameters, filled when the context is built.
  const NetworkCoreParameters& network_core_parameters() const { return core_parameters_; }

  // The proxy rules of the environment's variables (empty: none), for the last step of the
  // proxy choice.
  static std::string ProxyRulesFromEnvironment(std::string* bypass);

 private:
  std::unique_ptr<runtime_base::RequestContext> BuildContext();
  void ApplyProxies(runtime_base::RequestContext* context);
  void ApplyHostRules(runtime_base::RequestContext* context);

  Settings settings_;
  std::vector<std::unique_ptr<RequestInterceptor>> interceptors_;
  bool built_ = false;
  std::unique_ptr<PartitionNetworkDelegate> network_delegate_;
  NetworkCoreParameters core_parameters_;
  std::unique_ptr<runtime_base::RequestContext> context_;
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_REQUEST_CONTEXT_BUILDER_H_
