// RequestHooksObject: the script object (class PartitionRequestHooks) through which scripts watch
// and answer the network requests of one session. Each of its eight members installs or removes
// the session's listener of one event kind (request_hook_delegate.h):
//
//   hooks.onBeforeRequest({urls: ['https://*.ads.test/*']}, (details, callback) => {
//     callback({cancel: true});
//   });
//   hooks.onCompleted(details => log(details.url, details.statusCode));
//   hooks.onCompleted(null);   // removes the listener
//
// Answering members: onBeforeRequest, onBeforeSendHeaders, onHeadersReceived (the listener gets
// the details and a callback that takes one answer dictionary, once). Watching members:
// onSendHeaders, onBeforeRedirect, onResponseStarted, onCompleted, onErrorOccurred. An optional
// first argument {urls: [patterns]} filters the requests; a pattern that is not a string or does
// not parse throws an argument error and installs nothing (a non-array urls entry is ignored).
// A member needs a function or null as its listener argument, else it throws "Expected a
// listener function" and changes nothing.
//
// The object holds one use of its session while it lives and reaches the session's delegate
// through a weak link, by tasks posted to the network thread; listeners stay installed after the
// object dies. Ids count per process and are never reused. Main thread only.

#ifndef APP_API_NETWORK_REQUEST_HOOKS_OBJECT_H_
#define APP_API_NETWORK_REQUEST_HOOKS_OBJECT_H_

#include <utility>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/network/request_hook_delegate.h"
#include "base/memory/weak_link.h"

namespace app {

// What a hooks object needs of its session.
class RequestHooksSession {
 public:
  // The session's delegate, to be reached on the network thread.
  virtual base::WeakLink<RequestHookDelegate> GetRequestHookDelegate() = 0;
  // A use of the session, taken while a hooks object lives (main thread). The last release may
  // destroy the session.
  virtual void AddSessionUse() = 0;
  virtual void ReleaseSessionUse() = 0;

 protected:
  virtual ~RequestHooksSession() = default;
};

class RequestHooksObject final : public RegisteredScriptObject<RequestHooksObject> {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "PartitionRequestHooks";
  // The filter's key and the error of a missing listener.
  static constexpr char kFilterUrlsKey[] = "urls";
  static constexpr char kListenerExpectedMessage[] = "Expected a listener function";

  ~RequestHooksObject() override;

  // A new object with its wrapper, made in the isolate's current context; {} when none can be
  // made (no use of the session is kept then).
  static std::pair<v8::Local<v8::Object>, RequestHooksObject*> Create(v8::Isolate* isolate,
                                                                      RequestHooksSession* session);

  // The members: one per event kind.
  void SetResponseListenerFromScript(ResponseEventKind kind, ArgumentCursor* cursor);
  void SetSimpleListenerFromScript(SimpleEventKind kind, ArgumentCursor* cursor);

 private:
  explicit RequestHooksObject(RequestHooksSession* session);

  // Reads the optional filter into `patterns`; false when it threw.
  static bool ReadFilter(ArgumentCursor* cursor, UrlPatternSet* patterns);

  RequestHooksSession* session_;
};

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_HOOKS_OBJECT_H_
