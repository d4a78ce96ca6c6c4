/*
 * Parses inspection commands, builds their replies and carries emulated network conditions to the
 * network thread. The id that ParseInspectionCommand reads goes into the reply, and the emulation
 * handler fills a record only after its parameters have passed their checks.
 * ApplyNetworkConditions then posts that record and returns at once. An empty result therefore
 * says that the parameters were good, not that the conditions are already in force or that the
 * agent had a partition to apply them to.
 */
#include "app/services/inspection/throttle_replies.h"

#include <cmath>
#include <utility>

#include "app/services/partitions/emulated_transaction_factory.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_context_getter.h"

namespace app {

namespace {

// A parameter number as the conditions keep it: NaN and negatives are 0.
double NonNegative(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

}  // namespace

bool ParseInspectionCommand(const base::ValueDictionary& command, int32_t* id, std::string* method,
                            const base::ValueDictionary** params) {
  // Read into a local first, so that *id and *params change only when both checks have passed.
  // *method is handed straight to the lookup.
  int32_t read_id = -1;
  if (!command.LookupIntegerForKey(kCommandIdKey, &read_id) || read_id < 0) return false;
  if (!command.LookupStringForKey(kCommandMethodKey, method)) return false;
  *id = read_id;
  *params = nullptr;
  // Parameters of another type do not make the command malformed: "params":[1] returns true with
  // *params null, and the method's handler decides what that means.
  const base::ValueDictionary* found = nullptr;
  if (command.LookupDictionaryForKey(kCommandParamsKey, &found)) *params = found;
  return true;
}

std::unique_ptr<base::Value> MakeCommandResult(int32_t id,
                                               std::unique_ptr<base::ValueDictionary> result) {
  auto reply = std::make_unique<base::ValueDictionary>();
  reply->StoreIntegerForKey(kCommandIdKey, id);
  reply->StoreForKey(kReplyResultKey, std::move(result));
  return reply;
}

std::unique_ptr<base::Value> MakeInvalidParamsError(int32_t id, const std::string& name) {
  auto error = std::make_unique<base::ValueDictionary>();
  error->StoreIntegerForKey(kErrorCodeKey, runtime_base::kInspectionInvalidParams);
  error->StoreStringForKey(kErrorMessageKey,
                           "Invalid parameters: '" + name + "' is missing or of the wrong type");
  auto reply = std::make_unique<base::ValueDictionary>();
  if (id >= 0) reply->StoreIntegerForKey(kCommandIdKey, id);
  reply->StoreForKey(kReplyErrorKey, std::move(error));
  return reply;
}

std::unique_ptr<base::Value> HandleEmulateNetworkConditions(runtime_base::InspectionAgentHost* host,
                                                            int32_t id,
                                                            const base::ValueDictionary* params) {
  bool offline = false;
  if (params == nullptr || !params->LookupBooleanForKey(kOfflineParam, &offline)) {
    return MakeInvalidParamsError(id, kOfflineParam);
  }
  // Both arrays share their index: 0 is latency, 1 download, 2 upload. The order also decides
  // which name is reported, so a command lacking latency and upload gets the error for latency.
  double numbers[3] = {};
  const char* const names[3] = {kLatencyParam, kDownloadThroughputParam, kUploadThroughputParam};
  for (int i = 0; i < 3; ++i) {
    // A JSON number is an integer or a double value; AsDouble widens an integer.
    if (!params->LookupDoubleForKey(names[i], &numbers[i])) {
      return MakeInvalidParamsError(id, names[i]);
    }
  }
  // Built after the last lookup, so a command with one bad parameter changes no conditions at all.
  // A latency of -1 is stored as 0.0, while 2.5 stays 2.5.
  auto conditions = std::make_unique<NetworkConditions>();
  conditions->offline = offline ? 1 : 0;
  conditions->latency = NonNegative(numbers[0]);
  conditions->download_throughput = NonNegative(numbers[1]);
  conditions->upload_throughput = NonNegative(numbers[2]);
  ApplyNetworkConditions(host, std::move(conditions));
  return MakeCommandResult(id, std::make_unique<base::ValueDictionary>());
}

std::unique_ptr<base::Value> HandleCanEmulateNetworkConditions(int32_t id) {
  auto result = std::make_unique<base::ValueDictionary>();
  // The same key is used at two levels: this one holds the answer, and MakeCommandResult wraps it
  // under the reply's own "result".
  result->StoreBooleanForKey(kReplyResultKey, true);
  return MakeCommandResult(id, std::move(result));
}

void ApplyNetworkConditions(runtime_base::InspectionAgentHost* host,
                            std::unique_ptr<NetworkConditions> conditions) {
  base::RefPtr<runtime_base::RequestContextGetter> getter = host->entry()->request_context();
  // Returning here drops the record without a sign to the caller, which still answers with an
  // empty result.
  if (getter == nullptr) return;
  base::RefPtr<base::TaskRunner> network = getter->GetNetworkTaskRunner();
  if (network == nullptr) return;
  // The getter, the host's id and the record travel with the task, so the network thread never
  // reaches back into host.
  network->PostTask(KILN_FROM_HERE,
                    base::BindOnce(
                        [](const base::RefPtr<runtime_base::RequestContextGetter>& getter,
                           const std::string& client, std::unique_ptr<NetworkConditions> record) {
                          // The context is fetched inside the task, on the network thread, and can
                          // be null there; the record is then dropped.
                          runtime_base::RequestContext* context = getter->GetContext();
                          if (context == nullptr) return;
                          // This is the overload that takes a holder and a client id, not a call
                          // back into this function. The host's id keeps the conditions of one
                          // agent apart from those of another.
                          ApplyNetworkConditions(InstallNetworkEmulation(context)->holder(), client,
                                                 std::move(record));
                        },
                        getter, host->id(), std::move(conditions)));
}

}  // namespace app
