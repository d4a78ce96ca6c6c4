/*
 * Passes desktop requests to one installed handler and keeps a list of each request with the
 * handler's answer. The handler and the list share one process-wide record, guarded by its mutex.
 * ApplicationRequestsRecord turns a snapshot of that list into values for the dump.
 */
#include "runtime_base/ui/application_requests.h"

#include <mutex>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace runtime_base {
namespace {

struct RequestRecord {
  std::mutex lock;
  ApplicationRequestHandler handler = nullptr;
  std::vector<DeliveredApplicationRequest> delivered;
};

// Allocated once and never freed, so the record stays usable while other statics are destroyed at
// exit.
RequestRecord& GetRecord() {
  static RequestRecord* const record = new RequestRecord;
  return *record;
}

}  // namespace

void SetApplicationRequestHandler(ApplicationRequestHandler handler) {
  RequestRecord& record = GetRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.handler = handler;
}

bool DeliverApplicationRequest(const ApplicationRequest& request) {
  RequestRecord& record = GetRecord();
  ApplicationRequestHandler handler;
  {
    // The handler is copied under the lock and called after its release. The mutex is not
    // recursive, so a handler that read the record or replaced itself under the lock would block
    // on its own thread.
    std::lock_guard<std::mutex> hold(record.lock);
    handler = record.handler;
  }
  const bool taken = handler != nullptr && handler(request);
  std::lock_guard<std::mutex> hold(record.lock);
  // Added only once the handler has returned: a handler reading the record does not find its
  // current request, and a request it delivers itself is listed before the outer one.
  record.delivered.push_back({request, taken});
  return taken;
}

std::vector<DeliveredApplicationRequest> GetDeliveredApplicationRequests() {
  RequestRecord& record = GetRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  return record.delivered;
}

void ClearDeliveredApplicationRequestsForTesting() {
  RequestRecord& record = GetRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.delivered.clear();
}

const char* ApplicationRequestTypeName(ApplicationRequest::Kind kind) {
  switch (kind) {
    case ApplicationRequest::kOpenFile:
      return "open-file";
    case ApplicationRequest::kOpenUrl:
      return "open-url";
    case ApplicationRequest::kActivate:
      return "activate";
  }
  return "activate";
}

std::unique_ptr<base::Value> ApplicationRequestsRecord() {
  auto list = std::make_unique<base::ValueList>();
  // Loops over a copy, so the lock is free while the values are built.
  for (const DeliveredApplicationRequest& delivered : GetDeliveredApplicationRequests()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreStringForKey("type", ApplicationRequestTypeName(delivered.request.kind));
    entry->StoreForKey(
        "target", std::make_unique<base::Value>(base::WideStringSpan(delivered.request.target)));
    entry->StoreForKey("taken", std::make_unique<base::Value>(delivered.taken));
    list->AddLast(std::move(entry));
  }
  return list;
}

}  // namespace runtime_base
