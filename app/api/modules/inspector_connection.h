// The inspector connection module: a script's connection to the inspection target of a page,
// speaking the inspection protocol as numbered JSON requests.
//
//   // `connection` comes from native code (CreateInspectorConnection); scripts cannot make one.
//   connection.connect('1.3');                     // throws when the version is unknown, when
//                                                  // the page has no target, or when a client
//                                                  // is attached already
//   connection.send('Page.navigate', { url }, (error, result) => { ... });   // ids 1, 2, ...
//   connection.on('notification', (event, method, params) => { ... });
//   connection.disconnect();                       // emits 'disconnect' with kClosedReason
//
// Loaded by name, `process._linkedBinding('inspector')` gives the `InspectorConnection` class,
// whose members refuse a script-made instance with the receiver error. Request ids keep rising
// across disconnect and connect; a reply runs the callback stored with its id once, with its
// `error` and `result` objects (empty objects for anything else) and never emits an event; a
// message with a text `method` and no integer `id` emits `notification`; anything else is
// dropped. The connection lives while its wrapper does; when it goes while attached it detaches
// from its target first, so the target never calls a dead client. Main thread only, where the
// host delivers its messages.

#ifndef APP_API_MODULES_INSPECTOR_CONNECTION_H_
#define APP_API_MODULES_INSPECTOR_CONNECTION_H_

#include <stdint.h>

#include <map>
#include <string>
#include <utility>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "base/callback/callback.h"
#include "base/values/value.h"
#include "runtime_base/page/inspection_target_host.h"

namespace runtime_base {
class HostedPageContents;
}  // namespace runtime_base

namespace app {

inline constexpr char kInspectorModuleName[] = "inspector";
inline constexpr char kUnsupportedVersionMessage[] =
    "The inspection protocol version is not supported";
inline constexpr char kNoTargetMessage[] = "The page has no inspection target";
inline constexpr char kAlreadyAttachedMessage[] =
    "Another client is already attached to the inspection target";
inline constexpr char kClosedReason[] = "target closed";
inline constexpr char kReplacedReason[] = "replaced by another client";

class InspectorConnection final : public RegisteredScriptObject<InspectorConnection>,
                                  public runtime_base::InspectionClient {
 public:
  static const ScriptClassTag kScriptClass;
  using ReplyCallback = base::Callback<void(const base::Value&, const base::Value&)>;

  // Looks its target up with `find_target` on every connect.
  using TargetFinder = base::Callback<base::RefPtr<runtime_base::InspectionTargetHost>()>;
  explicit InspectorConnection(TargetFinder find_target);
  ~InspectorConnection() override;

  void Connect(v8::Isolate* isolate, ArgumentCursor* arguments);
  bool IsConnected(v8::Isolate* isolate);
  void Disconnect(v8::Isolate* isolate);
  void Send(v8::Isolate* isolate, ArgumentCursor* arguments);

  void HandleProtocolMessage(runtime_base::InspectionTargetHost* host,
                             const std::string& message) override;
  void HandleTargetClosed(runtime_base::InspectionTargetHost* host, bool replaced) override;

  runtime_base::InspectionTargetHost* host() const { return host_.get(); }
  size_t pending_count() const { return pending_.size(); }
  int32_t last_request_id() const { return last_request_id_; }

 private:
  TargetFinder find_target_;
  base::RefPtr<runtime_base::InspectionTargetHost> host_;
  std::map<int32_t, ReplyCallback> pending_;
  int32_t last_request_id_ = 0;
};

// The connection's wrapper for `contents` in the isolate's current context, with its object;
// both empty when no wrapper can be made.
std::pair<v8::Local<v8::Object>, InspectorConnection*> CreateInspectorConnection(
    v8::Isolate* isolate, runtime_base::HostedPageContents* contents);
// The same over the target of an agent entry (`entry` may be null: no target).
std::pair<v8::Local<v8::Object>, InspectorConnection*> CreateInspectorConnectionForEntry(
    v8::Isolate* isolate, base::RefPtr<runtime_base::InspectableAgentEntry> entry);

void RegisterInspectorModule();
void InstallInspectorModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_INSPECTOR_CONNECTION_H_
