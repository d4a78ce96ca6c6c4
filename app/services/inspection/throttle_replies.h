// The two inspection-protocol commands the application answers itself, before the inspected
// agent sees them: setting emulated network conditions for the agent's partition, and the query
// that says such emulation is available.
//
//   int32_t id; std::string method; const base::ValueDictionary* params;
//   if (!ParseInspectionCommand(command, &id, &method, &params)) return nullptr;
//   if (method == kEmulateNetworkConditionsMethod)
//     return HandleEmulateNetworkConditions(host, id, params);
//   if (method == kCanEmulateNetworkConditionsMethod) return HandleCanEmulateNetworkConditions(id);
//
// Replies are dictionaries in the protocol's form: {"id":N,"result":{...}} or
// {"id":N,"error":{"code":-32602,"message":"..."}}. Negative numbers in the parameters are no
// error; they are taken as 0. Main thread; the conditions are applied on the network thread of
// the agent's partition.

#ifndef APP_SERVICES_INSPECTION_THROTTLE_REPLIES_H_
#define APP_SERVICES_INSPECTION_THROTTLE_REPLIES_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "app/services/partitions/network_conditions.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/inspection_agent_host.h"

namespace app {

inline constexpr char kEmulateNetworkConditionsMethod[] = "Network.emulateNetworkConditions";
inline constexpr char kCanEmulateNetworkConditionsMethod[] = "Network.canEmulateNetworkConditions";

// Keys of commands and replies.
inline constexpr char kCommandIdKey[] = "id";
inline constexpr char kCommandMethodKey[] = "method";
inline constexpr char kCommandParamsKey[] = "params";
inline constexpr char kReplyResultKey[] = "result";
inline constexpr char kReplyErrorKey[] = "error";
inline constexpr char kErrorCodeKey[] = "code";
inline constexpr char kErrorMessageKey[] = "message";

// Parameters of the emulation command.
inline constexpr char kOfflineParam[] = "offline";
inline constexpr char kLatencyParam[] = "latency";
inline constexpr char kDownloadThroughputParam[] = "downloadThroughput";
inline constexpr char kUploadThroughputParam[] = "uploadThroughput";

// False unless the command has a non-negative integer id and a string method. `*params` is the
// command's parameter dictionary (it lives in `command`), or null when it has none or another type.
[[nodiscard]] bool ParseInspectionCommand(const base::ValueDictionary& command, int32_t* id,
                                          std::string* method,
                                          const base::ValueDictionary** params);

// {"id":id,"result":result}.
std::unique_ptr<base::Value> MakeCommandResult(int32_t id,
                                               std::unique_ptr<base::ValueDictionary> result);
// The invalid-parameters error naming `name`, with "id" when `id` is not negative.
std::unique_ptr<base::Value> MakeInvalidParamsError(int32_t id, const std::string& name);

// Checks the parameters in the order offline, latency, download, upload; the first that is
// missing or of the wrong type gives the invalid-parameters error. Otherwise applies the
// conditions to `host` and answers an empty result.
std::unique_ptr<base::Value> HandleEmulateNetworkConditions(runtime_base::InspectionAgentHost* host,
                                                            int32_t id,
                                                            const base::ValueDictionary* params);
// {"id":id,"result":{"result":true}}.
std::unique_ptr<base::Value> HandleCanEmulateNetworkConditions(int32_t id);

// Moves `conditions` to the network thread of the partition `host`'s agent makes its requests in,
// under the host's id as the client id; null clears them. An agent without a partition changes
// nothing.
void ApplyNetworkConditions(runtime_base::InspectionAgentHost* host,
                            std::unique_ptr<NetworkConditions> conditions);

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_THROTTLE_REPLIES_H_
