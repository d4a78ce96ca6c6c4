// FrontEndMessageRouter: the two directions between the inspection front end's page and its
// host. Upward, JSON messages from the page ({"method": ..., "params": [...], "id": n}) are read
// and dispatched through a FrontEndCommandTable, each with a response callback that acknowledges
// the request id; downward, named functions of the page are called by generated script text:
// acknowledgements, protocol messages of the inspection agent and streamed data.
//
//   FrontEndMessageRouter router(table.get(), [&](const std::string& script) { Run(script); });
//   router.HandleFrontEndMessage(R"({"method":"zoomIn","id":4})");  // ZoomIn, then the ack of 4
//   router.set_loaded(true);
//   router.DispatchProtocolMessage(agent_text);
//
// Every value that goes into script text is written as JSON, strings included, so text from a
// page or a setting cannot end the literal it sits in. Messages come from a page: a malformed one
// is logged and dropped, nothing in it is trusted for a size. Protocol messages of 32 MiB or
// more go out in chunks of at most 32 MiB, each ending on a UTF-8 character boundary.
// Responses that run after the router is gone are dropped. Main thread only.

#ifndef APP_SERVICES_INSPECTION_FRONT_END_CHANNEL_H_
#define APP_SERVICES_INSPECTION_FRONT_END_CHANNEL_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/inspection/front_end_method_dispatch.h"
#include "base/values/value.h"
#include "base/values/value_list.h"

namespace app {

// One message of the front end, read.
struct FrontEndMessage {
  std::string method;
  base::ValueList params;
  int32_t id = 0;
};

// False (with `error` telling why, when given) unless `text` is one JSON object with a string
// "method", an optional list "params" and an optional integer "id".
bool ParseFrontEndMessage(std::string_view text, FrontEndMessage* out, std::string* error);

// Where `text` may be cut so that the first chunk holds at most `limit` bytes and ends on a
// character boundary. A chunk is never empty: when no boundary lies within the limit (bytes that
// are no UTF-8), the cut falls at the limit.
size_t FrontEndChunkEnd(std::string_view text, size_t start, size_t limit);

class FrontEndMessageRouter {
 public:
  // Runs UTF-8 script text in the front end's main frame.
  using ScriptRunner = std::function<void(const std::string& script)>;

  static constexpr size_t kProtocolChunkSize = 33554432;
  static constexpr char kAckFunction[] = "kilnFrontEnd.answerRequestById";
  static constexpr char kProtocolChunkFunction[] = "kilnFrontEnd.receiveProtocolChunk";
  static constexpr char kStreamFunction[] = "kilnFrontEnd.receiveStreamData";
  static constexpr char kProtocolFunction[] = "kilnFrontEnd.receiveProtocol";
  static constexpr char kDockSideFunction[] = "kilnFrontEnd.setDockSide";
  static constexpr char kViewSizeFunction[] = "kilnFrontEnd.setViewSize";

  // `table` is not owned and outlives the router; a null runner makes script calls do nothing
  // (no front-end page).
  FrontEndMessageRouter(FrontEndCommandTable* table, ScriptRunner run_script);
  ~FrontEndMessageRouter();
  FrontEndMessageRouter(const FrontEndMessageRouter&) = delete;
  FrontEndMessageRouter& operator=(const FrontEndMessageRouter&) = delete;

  void set_run_script(ScriptRunner run_script) { run_script_ = std::move(run_script); }
  void set_loaded(bool loaded) { loaded_ = loaded; }
  bool loaded() const { return loaded_; }

  // Reads and dispatches one message; false when it was malformed (logged and dropped) or no
  // command ran.
  bool HandleFrontEndMessage(std::string_view text);
  // name(a1, a2, a3) in the front end; a later argument counts only when the earlier ones are
  // given.
  void CallClientFunction(std::string_view name, const base::Value* first = nullptr,
                          const base::Value* second = nullptr, const base::Value* third = nullptr);
  void SendMessageAck(int32_t id, const base::Value* value);
  // A protocol message of the agent for the front end; ignored until the front end has loaded.
  void DispatchProtocolMessage(std::string_view text);
  // Tells the loaded front end its dock side.
  void SendDockState(std::string_view dock_state);

  // The response callback of request `id`: runs SendMessageAck while the router lives.
  FrontEndResponseCallback MakeResponse(int32_t id);

 private:
  void RunScript(const std::string& script);

  FrontEndCommandTable* table_;
  ScriptRunner run_script_;
  bool loaded_ = false;
  // Shared with the response callbacks; cleared when the router goes.
  std::shared_ptr<FrontEndMessageRouter*> self_;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_FRONT_END_CHANNEL_H_
