// The work a partition's script members hand to the network thread, where its request context
// lives: proxy lookups and configuration, the entry store's statistic and clearing, the host
// cache, credential removal, the certificate-verify hook, the authentication text and the client
// settings. Each task takes its own reference to the session's getter, does its work through the
// context's services (runtime_base/loader/request_thread_services.h) and answers through the
// reply callback it was given; the script members make replies that post to the main thread.
//
//   runner->PostTask(KILN_FROM_HERE, base::BindOnce(&app::OpenStoreForOperation, getter,
//                                                   app::StoreOperation::kReadStatistic, reply));
//
// Every task runs on the network thread. Every task that was given a reply answers exactly once,
// also when the context lacks the service it needs (with kNetFailed where a number is expected).

#ifndef APP_API_PARTITION_PARTITION_REQUEST_TASKS_H_
#define APP_API_PARTITION_PARTITION_REQUEST_TASKS_H_

#include <stdint.h>

#include <string>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

using RequestGetter = base::RefPtr<runtime_base::RequestContextGetter>;
using TextReply = base::Callback<void(std::string)>;
using IntegerReply = base::Callback<void(int32_t)>;
using DoneReply = base::Callback<void()>;

// The statistic the entry store reports its size under.
inline constexpr const char* kStoreStatisticName = runtime_base::kEntryStoreSizeStatistic;
// The method a proxy lookup names.
inline constexpr char kLookupMethod[] = "GET";

// The credential kinds of RemoveCredentialsOnRequestThread.
inline constexpr char kCredentialKindPassword[] = "password";
inline constexpr char kCredentialKindPreferences[] = "schemePreferences";

// The scheme codes of the authentication schemes; kAuthSchemeOther for any other name.
inline constexpr int32_t kAuthSchemeBasic = 0;
inline constexpr int32_t kAuthSchemeDigest = 1;
inline constexpr int32_t kAuthSchemeNtlm = 2;
inline constexpr int32_t kAuthSchemeNegotiate = 3;
inline constexpr int32_t kAuthSchemeOther = 6;
// "basic", "digest", "ntlm", "negotiate" (exact bytes) to their codes; others kAuthSchemeOther.
int32_t ParseAuthSchemeName(const std::string& name);

struct CredentialRemovalOptions {
  std::string kind;
  runtime_base::ParsedUrl origin;
  std::string realm;
  std::u16string user;
  std::u16string secret;
  // Defaults to "other" so that an absent scheme option never leaves it unset.
  int32_t scheme = kAuthSchemeOther;
};

// Proxy lookup of `url`: the reply gets the result text, or an empty text when the lookup failed.
void LookupOnRequestThread(RequestGetter getter, runtime_base::ParsedUrl url, TextReply reply);

enum class StoreOperation { kRemoveAll = 0, kReadStatistic = 1 };
// Opens the entry store and removes its entries or reads its size statistic; the reply gets the
// store's result code, the statistic, or kNetFailed (no store, an open that left none, a
// statistic the store does not report).
void OpenStoreForOperation(RequestGetter getter, StoreOperation operation, IntegerReply reply);

// Installs a config source made from `config`, deletes the displaced one and reapplies.
void ApplyLookupConfig(RequestGetter getter, runtime_base::LookupConfig config, DoneReply reply);

// Replaces the verify hook (an empty hook removes it).
void SetVerifyHook(RequestGetter getter, runtime_base::VerifyHook hook);

// Clears the host cache; the reply (when given) always runs.
void ClearCacheOnRequestThread(RequestGetter getter, DoneReply reply);

// Removes credentials as the options say (all of them for the password kind without origin); the
// reply (when given) always runs.
void RemoveCredentialsOnRequestThread(RequestGetter getter, CredentialRemovalOptions options,
                                      DoneReply reply);

void SetAuthTextOnRequestThread(RequestGetter getter, std::string text);

// Replaces (and frees) the context's client settings.
void ApplyClientSettings(RequestGetter getter, std::string languages, std::string user_agent);

}  // namespace app

#endif  // APP_API_PARTITION_PARTITION_REQUEST_TASKS_H_
