// The services a session's request context keeps beside its handlers, all on the network thread:
// the proxy lookup (LookupService over a ConfigSource made from a LookupConfig), the host cache
// (HostCache, the context's entry cache), the credential cache (CredentialCache with its origin
// preferences), the certificate-verify hook slot, the authentication settings text, the client
// settings, and the entry-store owner (none while no HTTP cache keeps responses).
//
//   RequestThreadServices* services = context->services();           // network thread
//   LookupConfig config = LookupConfig::Create();
//   config.SetRules("http=127.0.0.1:3128;direct://");
//   services->lookup()->SetConfigSource(NewConfigSource(config));
//   LookupResult result;
//   services->lookup()->ResolveForUrl(ParsedUrl("http://a.test/"), "GET", &result, {}, nullptr);
//   result.ToText();                                                   // "PROXY 127.0.0.1:3128"
//
// The http and https transfers go the way the lookup answers for their URL (http_request_job.h).
// A configuration given by a script URL has its script fetched through the context and run in
// a script-engine instance on a worker thread (proxy_script_evaluator.h); its lookups answer
// later. Every object here belongs to
// the network thread; the verify hook is a callback the context's HTTPS transfers run there, and
// whoever installs it decides where its work happens.

#ifndef RUNTIME_BASE_LOADER_REQUEST_THREAD_SERVICES_H_
#define RUNTIME_BASE_LOADER_REQUEST_THREAD_SERVICES_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

// One proxy server named by a rule; an empty host means "go direct".
struct ProxyServer {
  std::string scheme;  // "http", "https", "socks4" or "socks5"
  std::string host;
  int port = 0;
  bool is_direct() const { return host.empty(); }
  friend bool operator==(const ProxyServer&, const ProxyServer&) = default;
};

// Parsed proxy rules: entries separated by ';' (or white space), each "[urlscheme=]server[,...]"
// where a server is "[scheme://]host[:port]" or "direct://". Exceptions are host patterns
// separated by ',' or white space: "*.x.test", ".x.test", "x.test", "x.test:8080" and "<local>"
// (hosts without a dot). Unreadable entries are skipped.
class ProxyRules {
 public:
  static ProxyRules Parse(const std::string& rules, const std::string& exceptions);

  // The servers to try for `url`, in order; empty: go direct.
  std::vector<ProxyServer> ServersFor(const ParsedUrl& url) const;
  bool IsException(const ParsedUrl& url) const;

  const std::vector<ProxyServer>* ServersForScheme(const std::string& url_scheme) const;

 private:
  std::map<std::string, std::vector<ProxyServer>> by_scheme_;  // "" holds the rules for any
  std::vector<std::string> exceptions_;
};

// What a configuration is made from: a script URL, or rules and exceptions.
class LookupConfig {
 public:
  static LookupConfig Create() { return LookupConfig(); }
  void SetUrl(ParsedUrl url) { url_ = std::move(url); }
  void SetRules(std::string rules) { rules_ = std::move(rules); }
  void SetExceptions(std::string exceptions) { exceptions_ = std::move(exceptions); }
  const ParsedUrl& url() const { return url_; }
  const std::string& rules() const { return rules_; }
  const std::string& exceptions() const { return exceptions_; }

 private:
  ParsedUrl url_;
  std::string rules_;
  std::string exceptions_;
};

// The configuration a lookup service reads.
class ConfigSource {
 public:
  explicit ConfigSource(const LookupConfig& config);
  bool uses_script() const { return !script_url_.is_empty(); }
  const ParsedUrl& script_url() const { return script_url_; }
  const ProxyRules& rules() const { return rules_; }

 private:
  ParsedUrl script_url_;
  ProxyRules rules_;
};

std::unique_ptr<ConfigSource> NewConfigSource(const LookupConfig& config);

// The answer of one lookup.
class LookupResult {
 public:
  void Set(std::vector<ProxyServer> servers) { servers_ = std::move(servers); }
  const std::vector<ProxyServer>& servers() const { return servers_; }
  // "DIRECT", or the servers as "PROXY h:p", "HTTPS h:p", "SOCKS h:p", "SOCKS5 h:p" joined by
  // ";" (a direct entry among them as "DIRECT").
  std::string ToText() const;

 private:
  std::vector<ProxyServer> servers_;
};

class ProxyScriptEvaluator;

// A fetch of an auto-config script in flight; destroying it cancels the fetch.
class ProxyScriptLoad {
 public:
  virtual ~ProxyScriptLoad() = default;
};
// Starts fetching the script at a URL; the callback runs later (never from inside the call) with
// 0 and the script's text, or an error.
using ProxyScriptLoader = base::Callback<std::unique_ptr<ProxyScriptLoad>(
    const ParsedUrl&, base::Callback<void(int, std::string)>)>;

class LookupService {
 public:
  using Completion = base::Callback<void(int)>;

  LookupService();
  ~LookupService();
  LookupService(const LookupService&) = delete;
  LookupService& operator=(const LookupService&) = delete;

  // Installs the configuration and answers the displaced one (null at first).
  std::unique_ptr<ConfigSource> SetConfigSource(std::unique_ptr<ConfigSource> source);
  // Re-reads the source; lookups after it see the new rules. Lookups still waiting for a script
  // fail (kNetFailed, from a posted task).
  void ReapplyConfig();
  const ConfigSource* config_source() const { return source_.get(); }

  // How auto-config scripts are fetched (the request context installs its own). Without one, a
  // configuration by script fails its lookups with kNetNotImplemented.
  void set_script_loader(ProxyScriptLoader loader) { loader_ = std::move(loader); }

  // Fills `result` for `url` and answers 0, or a net error (the URL is invalid, or the
  // configuration's script cannot be fetched or run). Under rules the answer is final at once.
  // Under a script configuration the script is fetched (once; its own URL is looked up as
  // direct) and evaluated on its worker thread: the call answers kNetIoPending, sets `*pending`
  // (when given) to the lookup's handle, and `completion` runs later on this thread, unless the
  // lookup is cancelled first; `result` must live until then.
  int ResolveForUrl(const ParsedUrl& url, const std::string& method, LookupResult* result,
                    Completion completion, void** pending);
  // Forgets a waiting lookup: its completion never runs. Harmless for one already answered.
  void CancelResolve(void* pending);
  // Stops the script's fetch and worker for good (its context is going): lookups still waiting
  // complete with kNetAborted, later ones fail. Also done when the service goes.
  void StopScriptWork();
  int64_t reapply_count() const { return reapplied_; }
  base::WeakLink<LookupService> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  enum class ScriptState { kNone, kLoading, kReady, kBroken };
  struct Waiting {
    ParsedUrl url;
    LookupResult* result = nullptr;
    Completion completion;
  };
  void OnScriptLoaded(int error, std::string script);
  void Evaluate(uintptr_t id);
  void OnAnswer(uintptr_t id, int error, std::string answer);

  std::unique_ptr<ConfigSource> source_;
  ProxyRules applied_;
  bool applied_script_ = false;
  ParsedUrl script_url_;
  int64_t reapplied_ = 0;
  ProxyScriptLoader loader_;
  ScriptState script_state_ = ScriptState::kNone;
  std::unique_ptr<ProxyScriptLoad> load_;
  std::unique_ptr<ProxyScriptEvaluator> evaluator_;
  std::map<uintptr_t, Waiting> waiting_;
  uintptr_t next_id_ = 1;
  base::WeakLinkIssuerFor<LookupService> weak_links_{this};  // last: invalidated first
};

// The host cache: resolved addresses by host (names compared without case), each good for
// kEntryLifetime after it was put, cleared on demand. The http and https transfers put the
// address they connected to for a host name (not through a proxy) and connect to a host's live
// entry without resolving it again.
class HostCache {
 public:
  static constexpr base::Duration kEntryLifetime = base::Duration::FromSeconds(60);

  void Put(const std::string& host, std::vector<std::string> addresses,
           base::MonotonicTime at = base::MonotonicTime::Now());
  // The live entry of `host` at `at`, or null.
  const std::vector<std::string>* Find(const std::string& host,
                                       base::MonotonicTime at = base::MonotonicTime::Now()) const;
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::vector<std::string> addresses;
    base::MonotonicTime put_at;
  };
  std::map<std::string, Entry> entries_;
};

// Owns the context's entry cache (the host cache).
class CacheOwner {
 public:
  HostCache* GetCache() { return &cache_; }

 private:
  HostCache cache_;
};

// A user and secret; both texts are wiped when destroyed.
struct Credential {
  Credential() = default;
  Credential(std::u16string user_in, std::u16string secret_in)
      : user(std::move(user_in)), secret(std::move(secret_in)) {}
  Credential(const Credential&) = default;
  Credential& operator=(const Credential&) = default;
  ~Credential();
  std::u16string user;
  std::u16string secret;
  friend bool operator==(const Credential&, const Credential&) = default;
};
Credential NewCredential(std::u16string user, std::u16string secret);

// The origins' preferred schemes, kept by the credential cache.
class OriginPreferences {
 public:
  void SetFor(const std::string& origin_text, int scheme) { preferred_[origin_text] = scheme; }
  void RemoveFor(const std::string& origin_text) { preferred_.erase(origin_text); }
  bool Has(const std::string& origin_text) const { return preferred_.count(origin_text) != 0; }

 private:
  std::map<std::string, int> preferred_;
};

// The "scheme://host:port" text of a URL's origin; empty for an invalid or empty URL.
std::string OriginTextOf(const ParsedUrl& url);

// The scheme code of Basic authentication.
inline constexpr int kAuthSchemeBasic = 0;

// Credentials given to servers, by (origin text, realm, scheme code), each with the time it was
// added (microseconds; the caller's clock). A request answers a server's Basic challenge with the
// entry for its origin and realm before it asks a login handler (once: when the server refuses
// them, the handler is asked).
class CredentialCache {
 public:
  void Add(const ParsedUrl& origin, const std::string& realm, int scheme, Credential credential,
           int64_t added_at);
  // Removes the entry when its credential matches; true when one went.
  bool RemoveEntry(const ParsedUrl& origin, const std::string& realm, int scheme,
                   const Credential& credential);
  // Removes every entry added before `time`.
  void RemoveEntriesBefore(int64_t time);
  const Credential* Find(const ParsedUrl& origin, const std::string& realm, int scheme) const;
  size_t size() const { return entries_.size(); }
  OriginPreferences* preferences() { return &preferences_; }
  // Counts the changes reported.
  void NotifyChanged() { ++changes_; }
  int64_t change_count() const { return changes_; }

 private:
  using Key = std::tuple<std::string, std::string, int>;
  struct Entry {
    Credential credential;
    int64_t added_at = 0;
  };
  std::map<Key, Entry> entries_;
  OriginPreferences preferences_;
  int64_t changes_ = 0;
};

// A certificate check that scripts may answer: the host, the verdict text, the verifier's code
// and the certificate. While a hook is installed, the HTTPS transfers of the context ask it about
// the chain of every new connection before anything is sent on it (a kept connection is not asked
// again). The result callback, run on the network thread (once; later runs do nothing), takes the
// code to use: 0 accepts the certificate, kVerifyUseVerifierVerdict keeps what the verifier found,
// any other code refuses it and the load fails with the verifier's certificate error (or with
// kNetCertInvalid when the verifier found none). The transfer waits for the answer without
// holding the thread, so a hook must run the result callback in the end: one dropped unrun leaves
// the transfer waiting until it is cancelled.
inline constexpr int32_t kVerifyUseVerifierVerdict = -3;
struct VerifyRequest {
  std::string host;
  std::string verdict;
  int32_t code = 0;
  base::RefPtr<X509Certificate> certificate;
};
using VerifyResultCallback = base::Callback<void(int32_t)>;
using VerifyHook = base::Callback<void(VerifyRequest, VerifyResultCallback)>;

// The authentication settings: the servers allowed to ask for integrated login (a Negotiate
// challenge answered with the process's own ticket), and those the ticket may be delegated to.
// Both are host lists as HostMatchesAllowList (login_handler.h) reads them; empty: none.
class AuthSettings {
 public:
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }
  void SetDelegateText(std::string text) { delegate_text_ = std::move(text); }
  const std::string& delegate_text() const { return delegate_text_; }

 private:
  std::string text_;
  std::string delegate_text_;
};

// The client settings a context's requests carry: the accepted languages and the user agent.
struct ClientSettings {
  std::string accept_language;
  std::string user_agent;
};
std::unique_ptr<ClientSettings> NewClientSettings(std::string accept_language,
                                                  std::string user_agent);
// "en-US,fr" → "en-US,en;q=0.9,fr;q=0.8": each language, and the bare language after the first
// regional one, with falling weights; blanks dropped.
std::string TransformLanguageText(const std::string& languages);

// The statistic an entry store reports its size (in bytes, decimal) under.
inline constexpr char kEntryStoreSizeStatistic[] = "stored bytes";

// The store of cached responses and what it reports.
class EntryStore {
 public:
  virtual ~EntryStore() = default;
  // Removes every entry; runs `done` with a net result, also when it finishes at once.
  virtual void RemoveAllEntries(base::Callback<void(int)> done) = 0;
  virtual std::vector<std::pair<std::string, std::string>> GetStatistics() const = 0;
};

// Opens the store. OpenStore answers kNetIoPending and runs `done` later, or answers at once
// (leaving `*store` null when it failed).
class StoreOwner {
 public:
  virtual ~StoreOwner() = default;
  virtual int OpenStore(EntryStore** store, base::Callback<void(int)> done) = 0;
};

class RequestThreadServices {
 public:
  RequestThreadServices() = default;
  RequestThreadServices(const RequestThreadServices&) = delete;
  RequestThreadServices& operator=(const RequestThreadServices&) = delete;

  LookupService* lookup() { return &lookup_; }
  CacheOwner* cache_owner() { return &cache_owner_; }
  CredentialCache* credential_cache() { return &credentials_; }
  AuthSettings* auth_settings() { return &auth_; }

  // The store owner: null while no HTTP cache keeps responses (the default). Owned.
  StoreOwner* store_owner() const { return store_owner_.get(); }
  void set_store_owner(std::unique_ptr<StoreOwner> owner) { store_owner_ = std::move(owner); }

  // The certificate-verify hook (empty: none); the new one replaces and releases the old.
  void set_verify_hook(VerifyHook hook) { verify_hook_ = std::move(hook); }
  const VerifyHook& verify_hook() const { return verify_hook_; }

  // The client settings; the new object replaces (and frees) the old.
  void set_client_settings(std::unique_ptr<ClientSettings> settings) {
    client_settings_ = std::move(settings);
  }
  const ClientSettings* client_settings() const { return client_settings_.get(); }

 private:
  LookupService lookup_;
  CacheOwner cache_owner_;
  CredentialCache credentials_;
  AuthSettings auth_;
  std::unique_ptr<StoreOwner> store_owner_;
  VerifyHook verify_hook_;
  std::unique_ptr<ClientSettings> client_settings_;
};

// Reads a leading decimal number as C's atoi would, but saturating at the 32-bit bounds: white
// space, then an optional sign, then digits up to the first other byte; 0 when there are none.
int32_t ParseDecimalPrefix(const std::string& text);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_THREAD_SERVICES_H_
