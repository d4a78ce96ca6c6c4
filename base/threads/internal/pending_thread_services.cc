#include "base/threads/internal/pending_thread_services.h"

#include <map>
#include <mutex>

namespace base::internal {
namespace {

struct Names {
  std::mutex mutex;
  std::map<uint32_t, win::HANDLE> handles_by_id;
  std::map<uint32_t, std::string> names_by_id;
};

Names& GetNames() {
  static Names* names = new Names;
  return *names;
}

thread_local bool g_has_task_stats = false;

}  // namespace

void RegisterThreadInNameRegistry(win::HANDLE handle, uint32_t thread_id) {
  Names& names = GetNames();
  std::lock_guard<std::mutex> lock(names.mutex);
  names.handles_by_id[thread_id] = handle;
}

void SetNameInNameRegistry(uint32_t thread_id, const std::string& name) {
  Names& names = GetNames();
  std::lock_guard<std::mutex> lock(names.mutex);
  names.names_by_id[thread_id] = name;
}

void RemoveThreadFromNameRegistry(win::HANDLE handle, uint32_t thread_id) {
  Names& names = GetNames();
  std::lock_guard<std::mutex> lock(names.mutex);
  auto it = names.handles_by_id.find(thread_id);
  if (it == names.handles_by_id.end() || it->second != handle) return;
  names.handles_by_id.erase(it);
  names.names_by_id.erase(thread_id);
}

std::string NameInNameRegistry(uint32_t thread_id) {
  Names& names = GetNames();
  std::lock_guard<std::mutex> lock(names.mutex);
  auto it = names.names_by_id.find(thread_id);
  return it == names.names_by_id.end() ? std::string() : it->second;
}

bool ImageHasSectionPair() { return false; }

void InitializeThreadTaskStats(const std::string&) { g_has_task_stats = true; }

bool HasThreadTaskStats() { return g_has_task_stats; }

}  // namespace base::internal
