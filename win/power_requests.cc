/*
 * Keeps a process-wide table from request number to reason and set kinds, guarded by one mutex.
 * Setting and clearing share one checked path, and listing copies the table into records under the
 * lock, so callers never hold references into it.
 */
#include "win/power_requests.h"

#include <map>
#include <mutex>

namespace win {

namespace {

struct OpenRequest {
  std::u16string reason;
  bool set[kPowerRequestTypeCount] = {};
};

struct RequestTable {
  std::mutex lock;
  uint64_t last = 0;
  std::map<uint64_t, OpenRequest> open;
};

RequestTable& Table() {
  // Left allocated so that threads still running during process exit find a live table and mutex.
  static RequestTable* const table = new RequestTable;  // never destroyed
  return *table;
}

bool KnownType(PowerRequestType type) { return type >= 0 && type < kPowerRequestTypeCount; }

bool Change(uint64_t request, PowerRequestType type, bool value) {
  // The kind indexes a four-element array below, so -1 or 4 must be turned away first.
  if (!KnownType(type)) return false;
  RequestTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.open.find(request);
  if (found == table.open.end()) return false;
  found->second.set[type] = value;
  return true;
}

}  // namespace

const char* PowerRequestTypeName(PowerRequestType type) {
  switch (type) {
    case kPowerRequestDisplayRequired:
      return "display";
    case kPowerRequestSystemRequired:
      return "system";
    case kPowerRequestAwayModeRequired:
      return "away-mode";
    case kPowerRequestExecutionRequired:
      return "execution";
  }
  return "";
}

uint64_t PowerCreateRequest(const std::u16string& reason) {
  RequestTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  // Incremented before use, so the first request is 1 and 0 never names one. Rising numbers also
  // make the map's key order the order of creation.
  uint64_t request = ++table.last;
  table.open[request].reason = reason;
  return request;
}

bool PowerSetRequest(uint64_t request, PowerRequestType type) {
  return Change(request, type, true);
}

bool PowerClearRequest(uint64_t request, PowerRequestType type) {
  return Change(request, type, false);
}

bool PowerCloseRequest(uint64_t request) {
  RequestTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.open.erase(request) == 1;
}

std::vector<PowerRequestRecord> GetPowerRequests() {
  RequestTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  std::vector<PowerRequestRecord> records;
  for (const auto& [request, open] : table.open) {
    PowerRequestRecord record;
    record.request = request;
    record.reason = open.reason;
    // Walking the kinds by number fixes their order: setting system (1) and then display (0) lists
    // display first.
    for (int32_t type = 0; type < kPowerRequestTypeCount; ++type) {
      if (open.set[type]) record.types.push_back(static_cast<PowerRequestType>(type));
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace win
