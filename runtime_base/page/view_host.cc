#include "runtime_base/page/view_host.h"

#include <map>
#include <utility>

namespace runtime_base {
namespace {

std::map<std::pair<int32_t, int32_t>, ViewHost*>& Hosts() {
  static auto* hosts = new std::map<std::pair<int32_t, int32_t>, ViewHost*>();
  return *hosts;
}

}  // namespace

void RegisterViewHost(int32_t process_id, int32_t routing_id, ViewHost* host) {
  Hosts()[{process_id, routing_id}] = host;
}

void UnregisterViewHost(int32_t process_id, int32_t routing_id) {
  Hosts().erase({process_id, routing_id});
}

ViewHost* FindViewHost(int32_t process_id, int32_t routing_id) {
  auto found = Hosts().find({process_id, routing_id});
  return found == Hosts().end() ? nullptr : found->second;
}

}  // namespace runtime_base
