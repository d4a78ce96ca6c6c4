/*
 * Keeps one process-wide, mutex-guarded map from an isolate and a key address to a persistent
 * template handle. Find turns an entry into a local handle, Store fills or replaces it, and Forget
 * drops one isolate's entries.
 */
#include "app/api/binding/per_isolate_templates.h"

#include <v8-persistent-handle.h>

#include <map>
#include <mutex>
#include <utility>

namespace app {

namespace {

struct TemplateTable {
  std::mutex mutex;
  std::map<std::pair<v8::Isolate*, const void*>, v8::Global<v8::Data>> entries;
};

TemplateTable& Table() {
  static TemplateTable* const table = new TemplateTable;  // never destroyed
  return *table;
}

}  // namespace

v8::Local<v8::Data> FindCachedTemplate(v8::Isolate* isolate, const void* key) {
  TemplateTable& table = Table();
  std::lock_guard<std::mutex> hold(table.mutex);
  auto found = table.entries.find({isolate, key});
  if (found == table.entries.end()) return {};
  // The local handle is made in the caller's current handle scope, so one must be open.
  return found->second.Get(isolate);
}

void StoreCachedTemplate(v8::Isolate* isolate, const void* key, v8::Local<v8::Data> value) {
  TemplateTable& table = Table();
  std::lock_guard<std::mutex> hold(table.mutex);
  table.entries[{isolate, key}].Reset(isolate, value);
}

void ForgetCachedTemplatesOf(v8::Isolate* isolate) {
  TemplateTable& table = Table();
  std::lock_guard<std::mutex> hold(table.mutex);
  // Pairs sort by isolate first, so one isolate's entries are adjacent and the null key marks
  // where they begin.
  auto first = table.entries.lower_bound({isolate, nullptr});
  auto last = first;
  while (last != table.entries.end() && last->first.first == isolate) ++last;
  // Erasing resets the persistent handles, so the isolate must still be alive here.
  table.entries.erase(first, last);
}

}  // namespace app
