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
//   std::unique_ptr<runtime_base::RequestContext> context = builder.Build();   // thread 6
//
// Proxies, first match wins: the no-proxy switch (direct); the proxy-rules switch with its
// bypass list; the auto-config address switch; else the environment's http_proxy, https_proxy
// and no_proxy variables (else direct). The builder is made on the main thread and runs once on
// the network thread; what it builds belongs to that thread.

#ifndef APP_SERVICES_PARTITIONS_REQUEST_CONTEXT_BUILDER_H_
#define APP_SERVICES_PARTITIONS_REQUEST_CONTEXT_BUILDER_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/partitions/emulated_network_transaction.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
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
  // The priority domains: the switch's pieces, trimmed, without empty ones (none when its value
  // is not ASCII).
  std::vector<std::string> priority_domains;
};

// The cache-size switch's value as a number: its leading digits (with an optional sign), 0 when
// it has none.
int32_t ParseCacheSizeSwitch(const std::string& value);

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
  };

  explicit RequestContextBuilder(Settings settings);
  ~RequestContextBuilder();

  // Interceptors are met in the order they were added.
  void AddInterceptor(std::unique_ptr<RequestInterceptor> interceptor);

  // Builds the context; runs once (a second call answers null). Network thread.
  std::unique_ptr<runtime_base::RequestContext> Build();

  // The proxy rules of the environment's variables (empty: none), for the last step of the
  // proxy choice.
  static std::string ProxyRulesFromEnvironment(std::string* bypass);

 private:
  void ApplyProxies(runtime_base::RequestContext* context);

  Settings settings_;
  std::vector<std::unique_ptr<RequestInterceptor>> interceptors_;
  bool built_ = false;
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_REQUEST_CONTEXT_BUILDER_H_
