/*
 * Gives scripts an object for reading, setting, removing and flushing a session's cookies. A call
 * begins on the main thread, is posted to the network thread where the store is used, and ends in
 * a reply posted back to the main thread that calls the script's function. The posted tasks hold
 * the context getter and the callback holder, not the object, so they do not depend on its
 * lifetime. Dictionaries are copied into Value trees before the first hop. Cookie changes arrive
 * separately through the notifier and are emitted as events on the wrapper.
 */
#include "app/api/network/cookie_store_object.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-template.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/network/cookie_records.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/text/format_string.h"
#include "base/time/time_values.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

const ScriptClassTag CookieStoreObject::kScriptClass = {"CookieStoreObject", nullptr};

namespace {

// Only the address matters: it identifies this template in the per-isolate cache.
const char kCookiesClassKey = 0;

using Getter = base::RefPtr<runtime_base::RequestContextGetter>;
using Holder = base::RefPtr<ScriptFunctionHolder>;
using CookieList = std::vector<runtime_base::CookieRecord>;

// Network thread: the session's store; null when its context has none. The caller's getter
// reference stays held until the caller has made its store call.
runtime_base::CookieStore* StoreOf(const Getter& getter) {
  runtime_base::RequestContext* context = getter->GetContext();
  return context == nullptr ? nullptr : context->cookie_store();
}

void PostToNetwork(base::BoundCallback task) {
  runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE, std::move(task));
}

void PostToMain(base::BoundCallback task) {
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE, std::move(task));
}

// Main thread: calls the held function with itself as receiver and the arguments `make` makes in
// the function's own context (CallScriptFunction takes the isolate's lock where locking is used).
template <typename Make>
void CallBack(const Holder& holder, Make make) {
  v8::Isolate* isolate = holder->isolate();
  // `make` is captured by reference, and the callers' lambdas refer to their own parameters in
  // turn, so the arguments must be made before this call returns.
  RunHeldScriptFunction(isolate, holder, [&] { return make(isolate); });
}

// Gives the callback's first argument: null for success, otherwise an error with the set-failed
// message.
v8::Local<v8::Value> ErrorOrNull(v8::Isolate* isolate, bool error) {
  if (!error) return v8::Null(isolate);
  return MakeErrorKindB(isolate, CookieStoreObject::kSetFailedMessage);
}

// The error argument is null in every case, since a session without a store is answered with an
// empty list.
void ReplyGetCookiesToScript(const Holder& holder, const CookieList& cookies) {
  CallBack(holder, [&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(cookies.size()));
    for (size_t i = 0; i < cookies.size(); ++i) {
      // Objects are created in the function's context, which is current while the arguments are
      // made. IsJust only consumes the result, so a failed store does not stop the loop.
      list->Set(context, static_cast<uint32_t>(i), CookieRecordToScriptObject(isolate, cookies[i]))
          .IsJust();
    }
    return std::vector<v8::Local<v8::Value>>{ErrorOrNull(isolate, false), list};
  });
}

void ReplyErrorToScript(const Holder& holder, bool error) {
  CallBack(holder, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{ErrorOrNull(isolate, error)};
  });
}

void ReplyNothingToScript(const Holder& holder) {
  InvokeHeldScriptFunctionWithoutArguments(holder->isolate(), holder);
}

// The url entry is used here to choose the store query; CookieMatchesFilter does not look at it.
// The remaining conditions are then applied to whatever the query returned.
void GetCookiesOnNetworkThread(const Getter& getter,
                               const std::unique_ptr<base::ValueDictionary>& filter,
                               const Holder& holder) {
  CookieList matched;
  if (runtime_base::CookieStore* store = StoreOf(getter)) {
    std::string url;
    filter->LookupStringAtPath(kCookieUrlKey, &url);
    CookieList cookies = url.empty() ? store->GetAllCookies()
                                     : store->GetCookiesForUrl(runtime_base::ParsedUrl(url));
    for (runtime_base::CookieRecord& cookie : cookies) {
      // The match is tested before the cookie is moved from, and the moved-from element is not
      // read again.
      if (CookieMatchesFilter(*filter, cookie)) matched.push_back(std::move(cookie));
    }
  }
  // Posted outside the store check, so the script gets its callback even when there is no store.
  PostToMain(base::BindOnce(&ReplyGetCookiesToScript, holder, std::move(matched)));
}

void RemoveCookieOnNetworkThread(const Getter& getter, const runtime_base::ParsedUrl& url,
                                 const std::string& name, const Holder& holder) {
  // Without a store there is nothing to delete. The reply is posted either way and carries no
  // arguments.
  if (runtime_base::CookieStore* store = StoreOf(getter)) store->DeleteCookie(url, name);
  PostToMain(base::BindOnce(&ReplyNothingToScript, holder));
}

void SetCookieOnNetworkThread(const Getter& getter,
                              const std::unique_ptr<base::ValueDictionary>& details,
                              const Holder& holder) {
  runtime_base::ParsedUrl url;
  runtime_base::CookieDetails cookie;
  // Reading the details here is possible because they are already a plain Value tree that needs no
  // isolate.
  CookieStoreObject::ReadCookieDetails(*details, &url, &cookie);
  runtime_base::CookieStore* store = StoreOf(getter);
  // A missing store counts as a failure, so the script receives the same error as when the store
  // refuses the cookie.
  bool success = store != nullptr && store->SetCookieWithDetails(url, cookie);
  PostToMain(base::BindOnce(&ReplyErrorToScript, holder, !success));
}

// `error` empty: the flush succeeded.
void ReplyFlushToScript(const Holder& holder, const std::string& error) {
  CallBack(holder, [&](v8::Isolate* isolate) {
    if (error.empty()) return std::vector<v8::Local<v8::Value>>{v8::Null(isolate)};
    return std::vector<v8::Local<v8::Value>>{MakeErrorKindB(
        isolate, std::string(CookieStoreObject::kFlushFailedMessage) + ": " + error)};
  });
}

void FlushCookiesOnNetworkThread(const Getter& getter, const Holder& holder) {
  std::string error;
  runtime_base::CookieStore* store = StoreOf(getter);
  // An empty text means success to ReplyFlushToScript, so a failed flush that gives no reason
  // needs a substitute. A flush failing without text is thus reported as the flush message
  // followed by ": not written". A missing store leaves the text empty and is reported as null,
  // unlike in SetCookieOnNetworkThread.
  if (store != nullptr && !store->Flush(&error) && error.empty()) error = "not written";
  PostToMain(base::BindOnce(&ReplyFlushToScript, holder, std::move(error)));
}

// The object's dictionary argument as a Value tree; throws the argument error when it does not
// convert.
std::unique_ptr<base::ValueDictionary> CopyDictionaryArgument(const ScriptDictionary& argument) {
  auto copy = std::make_unique<base::ValueDictionary>();
  v8::Isolate* isolate = argument.isolate();
  // On failure a script exception is pending and null is returned, so the caller must return at
  // once without posting anything.
  if (!ToValueDictionary(isolate, argument.GetHandle(), copy.get())) {
    ThrowErrorKindB(isolate,
                    base::FormatString(kArgumentErrorFormat, 1,
                                       DescribeScriptValue(isolate, argument.GetHandle()).c_str()));
    return nullptr;
  }
  return copy;
}

}  // namespace

v8::Local<v8::FunctionTemplate> CookieStoreObject::GetClassTemplate(v8::Isolate* isolate) {
  // The template is built by the lambda and kept under the key, so objects of one isolate share a
  // class and its methods.
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kCookiesClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
    tmpl->SetClassName(MakeScriptString(isolate, CookieStoreObject::kClassName));
    // V8 fixes the number of internal fields when an object is created, so this must be set before
    // the first instance is made.
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    // Members go on the prototype, so instances share them. The names are internalized because
    // they serve as property keys.
    auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
      prototype->Set(
          v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
          member);
    };
    add(CookieStoreObject::kGetName,
        CreateMemberTemplate(isolate, BindMethod(&CookieStoreObject::Get)));
    add(CookieStoreObject::kRemoveName,
        CreateMemberTemplate(isolate, BindMethod(&CookieStoreObject::Remove)));
    add(CookieStoreObject::kSetName,
        CreateMemberTemplate(isolate, BindMethod(&CookieStoreObject::Set)));
    add(CookieStoreObject::kFlushName,
        CreateMemberTemplate(isolate, BindMethod(&CookieStoreObject::Flush)));
    return tmpl;
  });
}

// Does not register with the notifier; Create does that once the wrapper is attached.
CookieStoreObject::CookieStoreObject(Getter getter, base::RefPtr<CookieChangeRelay> notifier)
    : RegisteredScriptObject(&kScriptClass),
      getter_(std::move(getter)),
      notifier_(std::move(notifier)) {}

// Undoes the registration made in Create. Otherwise the relay would keep a pointer to a destroyed
// object. The notifier may be null.
CookieStoreObject::~CookieStoreObject() {
  if (notifier_) notifier_->RemoveObserver(this);
}

std::pair<v8::Local<v8::Object>, CookieStoreObject*> CookieStoreObject::Create(
    v8::Isolate* isolate, Getter getter, base::RefPtr<CookieChangeRelay> notifier) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  // The || makes the second step run only when the constructor exists. Failing here returns an
  // empty pair before the native object is allocated, so there is nothing to undo.
  if (!GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* object = new CookieStoreObject(std::move(getter), std::move(notifier));
  object->AttachWrapper(isolate, wrapper);
  // Registering comes after AttachWrapper because OnCookieChanged drops changes for an object that
  // has no wrapper. The member is tested, not the parameter, which has been moved from by now.
  if (object->notifier_) object->notifier_->AddObserver(object);
  return {wrapper, object};
}

void CookieStoreObject::Get(const ScriptDictionary& filter, const Holder& callback) {
  // The copy is made on the calling thread because script handles belong to the isolate and cannot
  // be read from the network thread.
  std::unique_ptr<base::ValueDictionary> copy = CopyDictionaryArgument(filter);
  if (copy == nullptr) return;
  PostToNetwork(
      base::BindOnce(&GetCookiesOnNetworkThread, getter_, std::move(copy), Holder(callback)));
}

void CookieStoreObject::Remove(const runtime_base::ParsedUrl& url, const std::string& name,
                               const Holder& callback) {
  // No copying step is needed as in Get and Set: the url and name have already been converted to
  // plain C++ values.
  PostToNetwork(base::BindOnce(&RemoveCookieOnNetworkThread, getter_, url, name, callback));
}

// Failures reach the script in two ways: details that cannot be converted throw from this call and
// the callback is not run, while a cookie the store refuses is reported through the callback.
void CookieStoreObject::Set(const ScriptDictionary& details, const Holder& callback) {
  std::unique_ptr<base::ValueDictionary> copy = CopyDictionaryArgument(details);
  if (copy == nullptr) return;
  PostToNetwork(
      base::BindOnce(&SetCookieOnNetworkThread, getter_, std::move(copy), Holder(callback)));
}

void CookieStoreObject::Flush(const Holder& callback) {
  PostToNetwork(base::BindOnce(&FlushCookiesOnNetworkThread, getter_, callback));
}

void CookieStoreObject::OnCookieChanged(const runtime_base::CookieRecord& cookie, bool removed,
                                        int32_t cause) {
  v8::Isolate* isolate = this->isolate();
  // A change that arrives when the object has no isolate or wrapper is dropped, as there is
  // nothing to emit the event on.
  if (isolate == nullptr || !HasWrapper()) return;
  // This is entered from native code, so it opens its own scope for the handles made below.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context)) return;
  // CookieRecordToScriptObject builds in the isolate's current context, so the wrapper's own
  // context has to be entered first.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> record = CookieRecordToScriptObject(isolate, cookie);
  v8::Local<v8::Value> cause_text = CookieChangeCauseText(isolate, cause);
  // After the event object, listeners receive the cookie, the cause text and the removed flag, in
  // that order.
  EmitEventObject(this, kChangedEventName, CreateEventObject(isolate, wrapper), record, cause_text,
                  removed);
}

// Converts a script's time in seconds since the Unix epoch to microseconds since 1601, the reverse
// of what CookieRecordToScriptObject does for expirationDate. 0 stands for no time given and is
// returned for an absent entry, a non-number or NaN; as an expiry it means a session cookie.
int64_t CookieStoreObject::ReadDetailTime(const base::ValueDictionary& details, const char* key) {
  const base::Value* entry = nullptr;
  double seconds = 0;
  if (!details.LookupPath(key, &entry) || !entry->AsDouble(&seconds)) return 0;
  // An explicit 0 is the epoch itself, not a missing time. Returning the offset keeps the two
  // apart, so expirationDate 0 gives a date in 1970 and not a session cookie.
  if (seconds == 0) return base::WallTime::kUnixEpochOffset;
  // NaN compares unequal to 0, so it gets past the line above and must be caught before the
  // conversion.
  if (std::isnan(seconds)) return 0;
  return base::WallTime::FromUnixSecondsDouble(seconds).ToMicrosecondsSince1601();
}

// Both outputs are overwritten before the entries are read, so nothing the caller left in them
// survives. No problem is reported from here: a missing or bad url simply goes on to
// SetCookieWithDetails, whose result decides.
void CookieStoreObject::ReadCookieDetails(const base::ValueDictionary& details,
                                          runtime_base::ParsedUrl* url,
                                          runtime_base::CookieDetails* out) {
  std::string url_text;
  details.LookupStringAtPath(kCookieUrlKey, &url_text);
  *url = runtime_base::ParsedUrl(url_text);
  *out = runtime_base::CookieDetails();
  details.LookupStringAtPath(kCookieNameKey, &out->name);
  details.LookupStringAtPath(kCookieValueKey, &out->value);
  details.LookupStringAtPath(kCookieDomainKey, &out->domain);
  details.LookupStringAtPath(kCookiePathKey, &out->path);
  details.LookupBooleanAtPath(kCookieSecureKey, &out->secure);
  details.LookupBooleanAtPath(kCookieHttpOnlyKey, &out->http_only);
  out->creation = ReadDetailTime(details, kCookieCreationKey);
  out->expiry = ReadDetailTime(details, kCookieExpirationKey);
  out->last_access = ReadDetailTime(details, kCookieLastAccessKey);
  // These two are the same for every cookie set through this object; no entry in the details
  // changes them.
  out->same_site = 0;
  out->priority = 1;
}

}  // namespace app
