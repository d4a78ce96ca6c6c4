// RequestProgressChannel: connects the engine's requests on the page side with the service on
// the main side that carries them out. It gives every request an id, sends it and the service's
// control operations as control messages, and turns the service's notifications back into calls
// on the engine's RequestProgressClient with the request they concern.
//
//   app::RequestProgressChannel channel(&client);   // a PageProcessThread must exist
//   channel.RequestOptionList();                     // 0x3a0023; answer: client.OnOptionList
//   channel.Submit(request);                         // 0x3a0025 with the request's record
//
// The channel registers itself as an observer of the process's PageProcessThread while it
// lives; it reads the notifications it knows and never claims a message (its receive operation
// answers false), so that other observers see them too. A notification for an id that is not
// mapped, or for one that has ended, calls nothing; an index below 0 is a read failure (the
// message is flagged, nothing is called). Requests stay mapped from Submit to the notification
// that ends them. Page side's main thread; the client is not owned.

#ifndef APP_HOST_PAGE_SIDE_REQUEST_PROGRESS_CHANNEL_H_
#define APP_HOST_PAGE_SIDE_REQUEST_PROGRESS_CHANNEL_H_

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/page/engine_request.h"

namespace app {

class RequestProgressChannel final : public runtime_base::HostMessageObserver {
 public:
  explicit RequestProgressChannel(runtime_base::RequestProgressClient* client);
  RequestProgressChannel(const RequestProgressChannel&) = delete;
  RequestProgressChannel& operator=(const RequestProgressChannel&) = delete;
  ~RequestProgressChannel() override;

  void RequestOptionList();
  // Maps the request under a new id and sends it; the id.
  int32_t Submit(base::RefPtr<runtime_base::EngineRequest> request);
  // The three control operations of the service, without arguments.
  void SendFirstControl();
  void SendSecondControl();
  void SendThirdControl();

  // The request mapped under `id`, or null.
  base::RefPtr<runtime_base::EngineRequest> FindRequest(int32_t id) const;

  // HostMessageObserver: reads the service's notifications; always false.
  bool OnControlMessageReceived(const runtime_base::HostMessage& message) override;

 private:
  void OnOptionList(const std::vector<RequestOption>& options);
  void OnStarted(int32_t id);
  void OnPaused(int32_t id);
  void OnResumed(int32_t id);
  void OnEnded(int32_t id);
  void OnFailed(int32_t id, const std::string& text);
  void OnIndexMessage(const runtime_base::HostMessage& message, bool first);
  void Send(std::unique_ptr<runtime_base::HostMessage> message);

  runtime_base::RequestProgressClient* client_;
  std::unordered_map<int32_t, base::RefPtr<runtime_base::EngineRequest>> requests_;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_REQUEST_PROGRESS_CHANNEL_H_
