/*
 * Turns one partition's settings into a finished request context. BuildContext does it in a single
 * pass: it starts from a plain context, applies cookies, user agent, host rules, proxies and login
 * lists, then stacks the response cache on the network layer and chains the interceptors in front
 * of the job factory. GetRequestContext runs that pass and keeps the result, Build hands it over,
 * and the flag they share stops a second pass. The pass moves parts out of the settings and the
 * interceptor list, so one builder makes one context.
 */
#include "app/services/partitions/request_context_builder.h"

#include <stdlib.h>

#include <utility>

#include "app/services/partitions/emulated_transaction_factory.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/text/number_conversion.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/http_cache.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/request_priority_patterns.h"
#include "runtime_base/loader/request_thread_services.h"

namespace app {
namespace {

// Asks its interceptor first, then the factory it wraps.
class InterceptingJobFactory final : public runtime_base::JobFactory {
 public:
  // `interceptor` must not be null, since it is called unchecked. `inner` may be null, which lets
  // interceptors work in a partition without its own job factory.
  InterceptingJobFactory(std::unique_ptr<RequestInterceptor> interceptor,
                         std::unique_ptr<runtime_base::JobFactory> inner)
      : interceptor_(std::move(interceptor)), inner_(std::move(inner)) {}

  std::unique_ptr<runtime_base::RequestJob> CreateJobForRequest(
      const std::string& scheme, runtime_base::UrlRequest* request) override {
    // The first job offered wins, and the factories further in are then not asked.
    if (std::unique_ptr<runtime_base::RequestJob> job =
            interceptor_->MaybeIntercept(scheme, request)) {
      return job;
    }
    return inner_ == nullptr ? nullptr : inner_->CreateJobForRequest(scheme, request);
  }

 private:
  std::unique_ptr<RequestInterceptor> interceptor_;
  std::unique_ptr<runtime_base::JobFactory> inner_;
};

// Keeps an absent switch (nullopt) apart from one given with an empty value, because for several
// switches mere presence decides what happens.
std::optional<std::string> SwitchOf(const base::CommandLine* command_line, const char* name) {
  if (command_line == nullptr || !command_line->ContainsSwitch(name)) return std::nullopt;
  return command_line->SwitchValueNarrow(name);
}

// An unset variable and an empty one look the same to the caller, which is why the fallbacks below
// test for empty text.
std::string Environment(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

// A null command line makes every lookup answer nullopt, so the result equals a default-made
// object.
RequestContextSwitches RequestContextSwitches::FromCommandLine(
    const base::CommandLine* command_line) {
  RequestContextSwitches switches;
  // Presence alone counts here and for the HTTP/2 switch; a value given with either is ignored.
  switches.no_proxy = SwitchOf(command_line, kNoProxy).has_value();
  switches.proxy_rules = SwitchOf(command_line, kProxyRules);
  switches.proxy_bypass = SwitchOf(command_line, kProxyBypass).value_or("");
  switches.proxy_script = SwitchOf(command_line, kProxyScript);
  switches.host_rules = SwitchOf(command_line, kHostRules);
  switches.auth_servers = SwitchOf(command_line, kAuthServers);
  switches.auth_delegates = SwitchOf(command_line, kAuthDelegates);
  // A value that is not a whole number still gives the number it starts with.
  (void)ParseDecimalInt(SwitchOf(command_line, kCacheSize).value_or(""), &switches.cache_size);
  switches.disable_http2 = SwitchOf(command_line, kDisableHttp2).has_value();
  switches.core_host_rules = SwitchOf(command_line, kCoreHostRules);
  switches.priority_domains = runtime_base::RequestPriorityPatterns::FromSwitchValue(
                                  SwitchOf(command_line, kPriorityDomains).value_or(""))
                                  .patterns();
  return switches;
}

bool ParseDecimalInt(const std::string& text, int32_t* value) {
  return base::ParseInt(base::StringSpan(text), value);
}

// Stores the context's pointer without reading through it, so null is accepted. The pointer is
// borrowed and holds only while the context lives.
NetworkCoreParameters NetworkCoreParameters::FromContext(
    const runtime_base::RequestContext* context, const RequestContextSwitches& switches) {
  NetworkCoreParameters parameters;
  parameters.context = context;
  if (switches.disable_http2) parameters.enable_http2 = false;
  if (switches.core_host_rules) {
    parameters.host_mapping_rules.SetRulesFromText(*switches.core_host_rules);
  }
  return parameters;
}

namespace {

class DiskCacheBackendFactory final : public CacheBackendFactory {
 public:
  DiskCacheBackendFactory(base::FilePath folder, int32_t max_size)
      : folder_(std::move(folder)), max_size_(max_size) {}
  Kind kind() const override { return Kind::kDisk; }
  base::FilePath path() const override { return folder_; }
  // The file is opened here and not in the constructor, so making the factory touches no disk.
  // BuildContext treats a null result as a cache that could not be opened.
  std::unique_ptr<runtime_base::HttpCacheStore> CreateBackend() const override {
    return runtime_base::HttpCacheStore::OpenSqlite(
        folder_.AddAsciiComponent(RequestContextBuilder::kCacheFileName), max_size_);
  }

 private:
  base::FilePath folder_;
  int32_t max_size_;
};

class MemoryCacheBackendFactory final : public CacheBackendFactory {
 public:
  explicit MemoryCacheBackendFactory(int32_t max_size) : max_size_(max_size) {}
  Kind kind() const override { return Kind::kMemory; }
  std::unique_ptr<runtime_base::HttpCacheStore> CreateBackend() const override {
    return runtime_base::HttpCacheStore::CreateInMemory(max_size_);
  }

 private:
  int32_t max_size_;
};

}  // namespace

std::unique_ptr<CacheBackendFactory> CreateDiskCacheBackendFactory(const base::FilePath& folder,
                                                                   int32_t max_size) {
  return std::make_unique<DiskCacheBackendFactory>(folder, max_size);
}

std::unique_ptr<CacheBackendFactory> CreateMemoryCacheBackendFactory(int32_t max_size) {
  return std::make_unique<MemoryCacheBackendFactory>(max_size);
}

RequestContextBuilder::RequestContextBuilder(Settings settings) : settings_(std::move(settings)) {}

RequestContextBuilder::~RequestContextBuilder() = default;

// Must come before the build, which wraps the list once; an interceptor added later is stored but
// meets no request.
void RequestContextBuilder::AddInterceptor(std::unique_ptr<RequestInterceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

// The lower-case name is tried first and the upper-case one only when that gives nothing. With
// http_proxy=p.test:1 and https_proxy=q.test:2 the rules are "http=p.test:1;https=q.test:2".
// `bypass` must not be null: it is written even when there are no rules.
std::string RequestContextBuilder::ProxyRulesFromEnvironment(std::string* bypass) {
  std::string http = Environment("http_proxy");
  if (http.empty()) http = Environment("HTTP_PROXY");
  std::string https = Environment("https_proxy");
  if (https.empty()) https = Environment("HTTPS_PROXY");
  *bypass = Environment("no_proxy");
  if (bypass->empty()) *bypass = Environment("NO_PROXY");
  std::string rules;
  if (!http.empty()) rules += "http=" + http;
  // The separator is needed only when an http rule came first. The std::string makes this a
  // joining of strings; two plain literals cannot be added.
  if (!https.empty()) rules += (rules.empty() ? "" : ";") + std::string("https=") + https;
  return rules;
}

void RequestContextBuilder::ApplyProxies(runtime_base::RequestContext* context) {
  const RequestContextSwitches& switches = settings_.switches;
  runtime_base::LookupConfig config = runtime_base::LookupConfig::Create();
  // The empty configuration is still installed below, so this branch also keeps the environment's
  // variables from being read.
  if (switches.no_proxy) {
    // Direct connections: an empty configuration.
  } else if (switches.proxy_rules) {
    // Chosen by presence: even an empty value ends the search here, and neither the script switch
    // nor the environment is looked at.
    config.SetRules(*switches.proxy_rules);
    config.SetExceptions(switches.proxy_bypass);
  } else if (switches.proxy_script) {
    config.SetUrl(runtime_base::ParsedUrl(*switches.proxy_script));
  } else {
    std::string bypass;
    std::string rules = ProxyRulesFromEnvironment(&bypass);
    // Leaves the lookup as the plain context came with it; a bypass list without rules has nothing
    // to act on.
    if (rules.empty()) return;  // direct
    config.SetRules(rules);
    config.SetExceptions(bypass);
  }
  // The source goes in before the reapply, so that the reapply picks up the new configuration.
  context->services()->lookup()->SetConfigSource(runtime_base::NewConfigSource(config));
  context->services()->lookup()->ReapplyConfig();
}

void RequestContextBuilder::ApplyHostRules(runtime_base::RequestContext* context) {
  // The network core's rules and the resolver's are read as one list, the core's first.
  const RequestContextSwitches& switches = settings_.switches;
  if (!switches.core_host_rules && !switches.host_rules) return;
  // Order decides between overlapping rules. "MAP a.test core.test" from the core and "MAP *.test
  // resolver.test" from the resolver join with a comma, and a.test then goes to core.test while
  // b.test goes to resolver.test.
  std::string text = switches.core_host_rules.value_or("");
  if (switches.host_rules) text += (text.empty() ? "" : ",") + *switches.host_rules;
  runtime_base::HostMappingRules rules;
  rules.SetRulesFromText(text);
  context->set_host_mapping_rules(std::move(rules));
}

runtime_base::RequestContext* RequestContextBuilder::GetRequestContext() {
  // Tests the flag and not the pointer, because context_ is null again once Build has handed the
  // context over and must not be built anew.
  if (!built_) {
    built_ = true;
    context_ = BuildContext();
  }
  return context_.get();
}

std::unique_ptr<runtime_base::RequestContext> RequestContextBuilder::Build() {
  if (built_) return nullptr;
  GetRequestContext();
  return std::move(context_);
}

std::unique_ptr<runtime_base::RequestContext> RequestContextBuilder::BuildContext() {
  network_delegate_ = std::make_unique<PartitionNetworkDelegate>();
  runtime_base::RequestContextBuilder plain;
  std::unique_ptr<runtime_base::RequestContext> context = plain.Build();
  if (settings_.file_runner) context->set_file_task_runner(settings_.file_runner);
  // Cookies: in the partition's folder, or in memory only.
  context->set_cookie_store(
      settings_.folder.empty()
          ? std::make_unique<runtime_base::CookieStore>()
          : std::make_unique<runtime_base::CookieStore>(
                settings_.folder.AddAsciiComponent(runtime_base::CookieStore::kDatabaseFileName)));
  context->set_user_agent(settings_.user_agent);
  ApplyHostRules(context.get());
  ApplyProxies(context.get());
  // Integrated login (Negotiate with the process's ticket) only for the listed servers, and the
  // ticket delegated only to the listed ones.
  if (settings_.switches.auth_servers) {
    context->services()->auth_settings()->SetText(*settings_.switches.auth_servers);
  }
  if (settings_.switches.auth_delegates) {
    context->services()->auth_settings()->SetDelegateText(*settings_.switches.auth_delegates);
  }
  // The raw pointer kept here stays valid when the unique_ptr is moved to the caller, since the
  // move does not relocate the context.
  core_parameters_ = NetworkCoreParameters::FromContext(context.get(), settings_.switches);
  // The cache sits above the emulated conditions: what it answers never reaches the wire.
  std::unique_ptr<runtime_base::HttpExchangeFactory> transactions;
  if (settings_.conditions != nullptr) {
    transactions =
        std::make_unique<EmulatedTransactionFactory>(settings_.conditions, context.get());
  } else {
    transactions = context->NewNetworkLayer();
  }
  // The folder is tested first, so an in-memory partition ignores a cache factory given in the
  // settings. A factory that is used is moved out of the settings.
  std::unique_ptr<CacheBackendFactory> backend =
      settings_.folder.empty() ? CreateMemoryCacheBackendFactory(settings_.switches.cache_size)
      : settings_.cache_backend_factory != nullptr
          ? std::move(settings_.cache_backend_factory)
          : CreateDiskCacheBackendFactory(settings_.folder, settings_.switches.cache_size);
  // With responses switched off the backend is never asked for a store, so no cache file is
  // opened.
  std::unique_ptr<runtime_base::HttpCacheStore> cache =
      settings_.keep_responses ? backend->CreateBackend() : nullptr;
  // Tells a failed open from an intended absence: a factory of kind kNone may answer null without
  // the warning.
  const bool cache_wanted =
      settings_.keep_responses && backend->kind() != CacheBackendFactory::Kind::kNone;
  if (cache == nullptr && cache_wanted) {
    KILN_LOG(base::kLogWarning) << "no response cache: the cache file cannot be opened";
  }
  // The layer is installed even without a store, so the exchange factory has the same shape in
  // both cases.
  auto layer =
      std::make_unique<runtime_base::HttpCacheLayer>(std::move(cache), std::move(transactions));
  // The partition's scripts read the store's size and clear it through the services.
  if (layer->store() != nullptr) {
    // Must come before the layer is moved into the context below. The services get a weak
    // reference, and the layer remains the store's owner.
    context->services()->set_store_owner(
        std::make_unique<runtime_base::HttpCacheStoreOwner>(layer->weak_store()));
  }
  context->set_http_exchange_factory(std::move(layer));
  // The job factory: the partition's own, wrapped once per interceptor from the last to the
  // first, so the first added is asked first.
  std::unique_ptr<runtime_base::JobFactory> factory;
  if (!settings_.job_factory_maker.is_empty()) {
    factory = settings_.job_factory_maker.RunOnce(context.get());
  }
  // With A and B added in that order, B is wrapped around the partition's factory first and A
  // around B, so a request meets A, then B, then the factory.
  for (auto it = interceptors_.rbegin(); it != interceptors_.rend(); ++it) {
    factory = std::make_unique<InterceptingJobFactory>(std::move(*it), std::move(factory));
  }
  // The loop has moved every element out, so only null pointers are left to drop.
  interceptors_.clear();
  // With neither a maker nor interceptors the context keeps the job factory it already has.
  if (factory != nullptr) context->set_job_factory(std::move(factory));
  return context;
}

}  // namespace app
