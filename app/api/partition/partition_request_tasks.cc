/*
 * Looks up the context's services anew in each task and turns a missing context into a failure
 * code, an empty text or a skipped step, so that a waiting reply still runs. The lookup and the
 * store open may finish later: each moves a heap block with its output slot into a completion
 * callback, which keeps the slot alive until the result arrives. When such a call finishes at
 * once, the task runs that same completion itself. The other tasks change a service directly and
 * then reply if they were given a callback.
 */
#include "app/api/partition/partition_request_tasks.h"

#include <limits>
#include <memory>

#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"

namespace app {

namespace {

// The getter itself must be set; only a null context is turned into null services.
runtime_base::RequestThreadServices* ServicesOf(const RequestGetter& getter) {
  runtime_base::RequestContext* context = getter->GetContext();
  return context == nullptr ? nullptr : context->services();
}

void Reply(const DoneReply& reply) {
  if (reply) reply.Run();
}

// One lookup in flight: owned by its completion, which answers and frees it on the network thread.
struct LookupRequest {
  TextReply reply;
  // The resolver gets this field's address, so the request sits on the heap and must not move
  // while a lookup is pending.
  runtime_base::LookupResult result;
  void* pending = nullptr;
};

void OnLookupDone(const std::unique_ptr<LookupRequest>& request, int rv) {
  std::string text = rv == runtime_base::kNetOk ? request->result.ToText() : std::string();
  if (request->reply) request->reply.Run(std::move(text));
}

// The store call's result, or kNetFailed when no store was opened.
void OnStoreOpened(const std::unique_ptr<runtime_base::EntryStore*>& holder,
                   StoreOperation operation, const IntegerReply& reply, int rv) {
  if (rv != runtime_base::kNetOk) return reply.Run(rv);
  runtime_base::EntryStore* store = *holder;
  // An open that finished at once arrives here as kNetOk whatever its own code was, so the empty
  // slot is what shows that it failed.
  if (store == nullptr) return reply.Run(runtime_base::kNetFailed);
  switch (operation) {
    case StoreOperation::kRemoveAll:
      store->RemoveAllEntries(
          base::BindRepeating([](IntegerReply reply, int result) { reply.Run(result); }, reply));
      return;
    case StoreOperation::kReadStatistic:
      // The first entry whose whole key matches wins: with "stored bytes" reported as 7 and then
      // 8, the answer is 7.
      for (const auto& [key, value] : store->GetStatistics()) {
        if (key == kStoreStatisticName) return reply.Run(runtime_base::ParseDecimalPrefix(value));
      }
      // Note: a store that does not report the statistic still gets an answer, so that the
      // script's callback is never left waiting.
      return reply.Run(runtime_base::kNetFailed);
  }
}

}  // namespace

int32_t ParseAuthSchemeName(const std::string& name) {
  if (name == "basic") return kAuthSchemeBasic;
  if (name == "digest") return kAuthSchemeDigest;
  if (name == "ntlm") return kAuthSchemeNtlm;
  if (name == "negotiate") return kAuthSchemeNegotiate;
  return kAuthSchemeOther;
}

void LookupOnRequestThread(RequestGetter getter, runtime_base::ParsedUrl url, TextReply reply) {
  runtime_base::RequestThreadServices* services = ServicesOf(getter);
  auto owned = std::make_unique<LookupRequest>();
  owned->reply = std::move(reply);
  // Taken before the move below empties the owning pointer; the resolver call still needs the
  // addresses inside the request.
  LookupRequest* request = owned.get();
  if (services == nullptr) return OnLookupDone(owned, runtime_base::kNetFailed);
  auto completion = base::BindRepeating(&OnLookupDone, std::move(owned));
  int rv = services->lookup()->ResolveForUrl(url, kLookupMethod, &request->result, completion,
                                             &request->pending);
  // A pending lookup runs the completion itself later. Running it here as well would answer twice.
  if (rv != runtime_base::kNetIoPending) completion.Run(rv);
}

void OpenStoreForOperation(RequestGetter getter, StoreOperation operation, IntegerReply reply) {
  runtime_base::RequestThreadServices* services = ServicesOf(getter);
  runtime_base::StoreOwner* owner = services == nullptr ? nullptr : services->store_owner();
  if (owner == nullptr) return reply.Run(runtime_base::kNetFailed);
  // The block owns only the slot, not the store it will point to. It starts as null so that an
  // open which never fills it is answered with kNetFailed.
  auto owned = std::make_unique<runtime_base::EntryStore*>(nullptr);
  runtime_base::EntryStore** holder = owned.get();
  auto completion = base::BindRepeating(&OnStoreOpened, std::move(owned), operation, reply);
  int rv = owner->OpenStore(holder, completion);
  // An open that finished at once is answered through the holder: empty when it failed.
  if (rv != runtime_base::kNetIoPending) completion.Run(runtime_base::kNetOk);
}

void ApplyLookupConfig(RequestGetter getter, runtime_base::LookupConfig config, DoneReply reply) {
  if (runtime_base::RequestThreadServices* services = ServicesOf(getter)) {
    services->lookup()->SetConfigSource(runtime_base::NewConfigSource(config));
    // Comes after the new source is in place, so that reapplying works from it and not from the
    // displaced one.
    services->lookup()->ReapplyConfig();
  }
  Reply(reply);
}

void SetVerifyHook(RequestGetter getter, runtime_base::VerifyHook hook) {
  if (runtime_base::RequestThreadServices* services = ServicesOf(getter)) {
    services->set_verify_hook(std::move(hook));
  }
}

void ClearCacheOnRequestThread(RequestGetter getter, DoneReply reply) {
  if (runtime_base::RequestThreadServices* services = ServicesOf(getter)) {
    services->cache_owner()->GetCache()->Clear();
  }
  Reply(reply);
}

void RemoveCredentialsOnRequestThread(RequestGetter getter, CredentialRemovalOptions options,
                                      DoneReply reply) {
  if (runtime_base::RequestThreadServices* services = ServicesOf(getter)) {
    runtime_base::CredentialCache* cache = services->credential_cache();
    if (options.kind == kCredentialKindPassword) {
      // With an origin, the realm, scheme and credential go into the match too, so a wrong scheme
      // leaves the entry in place.
      if (!options.origin.is_empty()) {
        cache->RemoveEntry(options.origin, options.realm, options.scheme,
                           runtime_base::NewCredential(options.user, options.secret));
      } else {
        // The largest possible time as the limit takes in entries whenever they were added.
        cache->RemoveEntriesBefore(std::numeric_limits<int64_t>::max());
      }
    } else if (options.kind == kCredentialKindPreferences) {
      cache->preferences()->RemoveFor(runtime_base::OriginTextOf(options.origin));
    }
    // Stands outside the branches: an unknown kind removes nothing but is still announced once.
    cache->NotifyChanged();
  }
  Reply(reply);
}

void SetAuthTextOnRequestThread(RequestGetter getter, std::string text) {
  if (runtime_base::RequestThreadServices* services = ServicesOf(getter)) {
    services->auth_settings()->SetText(std::move(text));
  }
}

void ApplyClientSettings(RequestGetter getter, std::string languages, std::string user_agent) {
  runtime_base::RequestContext* context = getter != nullptr ? getter->GetContext() : nullptr;
  if (context == nullptr) return;
  // Requests made from now on send the new text.
  context->set_user_agent(user_agent);
  // The user agent is moved here, so this must stay after the call that hands it to the context.
  context->services()->set_client_settings(runtime_base::NewClientSettings(
      runtime_base::TransformLanguageText(languages), std::move(user_agent)));
}

}  // namespace app
