// CookieStoreObject: the script object (class Cookies) through which scripts read, set, remove
// and flush the cookies of one session, and hear of every change:
//
//   cookies.get({domain: 'example.test', session: false}, (error, list) => ...);
//   cookies.set({url: 'https://example.test/', name: 'id', value: '42',
//                expirationDate: Date.now() / 1000 + 3600}, error => ...);
//   cookies.remove('https://example.test/', 'id', () => ...);
//   cookies.flushStore(() => ...);
//   cookies.on('changed', (event, cookie, cause, removed) => ...);
//
// get takes a filter (url: only the cookies a request to it carries; then name, path, domain,
// secure and session as in app/api/network/cookie_records.h) and answers (null, [cookies]). set
// takes details (url, name, value, domain, path, secure, httpOnly and creationDate,
// expirationDate, lastAccessDate in seconds since the Unix epoch; an expirationDate of exactly 0
// is the epoch itself, an absent one makes a session cookie) and answers (error), the error
// being kSetFailedMessage when the store refused the cookie. flushStore answers (error): null
// once the waiting changes are written, else an Error whose message is kFlushFailedMessage, ": "
// and the cause (a failed write, or a store file that could not be opened, which keeps the
// cookies in memory only). remove answers with no arguments. Arguments of the wrong kind throw
// the argument error and nothing is posted.
//
// Every member copies its arguments into a task for the network thread (6), where the session's
// cookie store lives; the answer comes back as a task to the main thread (0). Each task holds its
// own reference to the session's request-context getter until the store call has been made, and
// its own reference to the script function, so an answer arriving after the object has gone
// still reaches the function. Changes come from the session's change relay on the main thread.
// Main thread only.

#ifndef APP_API_NETWORK_COOKIE_STORE_OBJECT_H_
#define APP_API_NETWORK_COOKIE_STORE_OBJECT_H_

#include <stdint.h>

#include <string>
#include <utility>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_holder.h"
#include "app/services/partitions/cookie_change_relay.h"
#include "base/memory/ref_counted_object.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

class CookieStoreObject final : public RegisteredScriptObject<CookieStoreObject>,
                                public CookieChangeObserver {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "Cookies";
  static constexpr char kGetName[] = "get";
  static constexpr char kRemoveName[] = "remove";
  static constexpr char kSetName[] = "set";
  static constexpr char kFlushName[] = "flushStore";
  static constexpr char kChangedEventName[] = "changed";
  static constexpr char kSetFailedMessage[] = "Setting cookie failed";
  static constexpr char kFlushFailedMessage[] = "Flushing cookies failed";

  // A new object with its wrapper, in the isolate's current context; {} when none can be made.
  static std::pair<v8::Local<v8::Object>, CookieStoreObject*> Create(
      v8::Isolate* isolate, base::RefPtr<runtime_base::RequestContextGetter> getter,
      base::RefPtr<CookieChangeRelay> notifier);

  ~CookieStoreObject() override;

  // The members.
  void Get(const ScriptDictionary& filter, const base::RefPtr<ScriptFunctionHolder>& callback);
  void Remove(const runtime_base::ParsedUrl& url, const std::string& name,
              const base::RefPtr<ScriptFunctionHolder>& callback);
  void Set(const ScriptDictionary& details, const base::RefPtr<ScriptFunctionHolder>& callback);
  void Flush(const base::RefPtr<ScriptFunctionHolder>& callback);

  // The class's template for the isolate (made once).
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // CookieChangeObserver: emits the change event.
  void OnCookieChanged(const runtime_base::CookieRecord& cookie, bool removed,
                       int32_t cause) override;

  // What a set call's details ask of the store: the URL and the cookie's details.
  static void ReadCookieDetails(const base::ValueDictionary& details, runtime_base::ParsedUrl* url,
                                runtime_base::CookieDetails* out);
  // A time entry of the details in base::WallTime microseconds: seconds since the Unix epoch,
  // exactly 0 being the epoch; absent, not a number or not-a-number: 0 (no time).
  static int64_t ReadDetailTime(const base::ValueDictionary& details, const char* key);

 private:
  CookieStoreObject(base::RefPtr<runtime_base::RequestContextGetter> getter,
                    base::RefPtr<CookieChangeRelay> notifier);

  base::RefPtr<runtime_base::RequestContextGetter> getter_;
  base::RefPtr<CookieChangeRelay> notifier_;
};

}  // namespace app

#endif  // APP_API_NETWORK_COOKIE_STORE_OBJECT_H_
