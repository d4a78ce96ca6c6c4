// ScriptNetworkRequest: the native object behind a script's NetworkRequest: the request options
// read at construction, the request and response state, the members scripts call and the events
// raised when the network side (NativeNetworkRequest) reports progress.
//
//   // script: const { network } = process._linkedBinding('network');
//   const request = new network.requestClass({ requestMethod: 'GET', targetUrl: url });
//   request.on('responseStarted', () => ...).on('bodyData', (event, bytes) => ...);
//   request.sendChunk(Buffer.alloc(0), true);          // the body, here empty, starts it
//
// Events of the request and response channels go through the wrapper's raiseRequestEvent and
// raiseResponseEvent methods (flag, name, extra arguments); the others through the emitting
// method with an event object first. From the first sendChunk until the request closes the
// wrapper is pinned, so a running request is not collected; closing drops the pin, the
// NativeNetworkRequest and the use of the partition. Main thread only.

#ifndef APP_API_NETWORK_SCRIPT_NETWORK_REQUEST_H_
#define APP_API_NETWORK_SCRIPT_NETWORK_REQUEST_H_

#include <stdint.h>

#include <string>

#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/network/native_network_request.h"
#include "app/services/partitions/browsing_context_base.h"

namespace app {

// Finds the session a request's options name: the `profile` value when it is a partition object,
// else the partition called `name` (the empty name: the default one). The partition layer
// installs it at start-up; without one (or when it answers null) a request has no network side.
using NetworkPartitionResolver = BrowsingContextBase* (*)(v8::Isolate* isolate,
                                                          v8::Local<v8::Value> profile,
                                                          const std::string& name);
void SetNetworkPartitionResolver(NetworkPartitionResolver resolver);

class ScriptNetworkRequest final : public ScriptExposedObject, public NativeNetworkRequest::Client {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "NetworkRequest";
  static constexpr char kRequestChannelMethod[] = "raiseRequestEvent";
  static constexpr char kResponseChannelMethod[] = "raiseResponseEvent";

  // Request state bits.
  static constexpr uint32_t kStarted = 1, kBodyComplete = 2, kAborted = 4, kFailed = 8,
                            kClosed = 0x10;
  // Response state bits.
  static constexpr uint32_t kResponseStarted = 1, kResponseEnded = 2, kResponseFailed = 4;

  // The class template (constructible), made once per engine instance.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  ~ScriptNetworkRequest() override;

  // Members.
  bool SendChunk(base::RefPtr<runtime_base::ByteBlock> chunk, bool last);
  void Abort();
  bool PutHeader(const std::string& name, const std::string& value);
  void DropHeader(const std::string& name);
  void UseChunkedUpload(bool on);
  void ContinueRedirect();
  void AddLoadFlags(int32_t flags);
  // Getters.
  uint32_t request_state() const { return request_state_; }
  uint32_t response_state() const { return response_state_; }
  const base::RefPtr<NetworkResponseHead>& response_head() const { return head_; }
  bool has_backend() const { return backend_ != nullptr; }

  // Ends the request: the closed events once, the pin, the backend and the partition use go.
  void Close();

  // NativeNetworkRequest::Client:
  void OnRedirectReceived(int32_t status_code, const std::string& new_method,
                          const std::string& new_url,
                          const base::RefPtr<NetworkResponseHead>& head) override;
  void OnAuthenticationRequired(
      const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge) override;
  void OnResponseStarted(const base::RefPtr<NetworkResponseHead>& head) override;
  void OnResponseData(const base::RefPtr<runtime_base::ByteBlock>& data) override;
  void OnResponseCompleted() override;
  void OnRequestError(const std::string& text, bool is_request_error) override;

  // The constructor's work: reads the options and makes the network side (construction never
  // fails; without a URL or partition every member is inert).
  static ScriptExposedObject* Construct(ArgumentCursor* cursor);

 private:
  ScriptNetworkRequest();
  void Pin();
  // Calls the channel method with (flag, name, extra...) while the wrapper lives.
  void RaiseChannelEvent(const char* method, bool flag, const char* name, int argc,
                         v8::Local<v8::Value>* argv);

  uint32_t request_state_ = 0;
  uint32_t response_state_ = 0;
  base::RefPtr<NativeNetworkRequest> backend_;
  BrowsingContextUse<BrowsingContextBase> partition_;
  v8::Global<v8::Object> pin_;
  base::RefPtr<NetworkResponseHead> head_;
};

}  // namespace app

#endif  // APP_API_NETWORK_SCRIPT_NETWORK_REQUEST_H_
