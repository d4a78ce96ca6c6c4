/*
 * Keeps one process-wide list of record pointers, in registration order: registration appends to
 * it, lookup scans it, and installation adds one linked binding per record, with the record itself
 * as the callback's private data.
 */
#include "app/api/binding/builtin_modules.h"

#include <node.h>
#include <string.h>

#include <vector>

namespace app {

namespace {

std::vector<const BuiltinModuleRecord*>& Records() {
  // Made on first use and never freed, so registering from a static initializer works in any
  // order.
  static auto* records = new std::vector<const BuiltinModuleRecord*>();
  return *records;
}

void RunInitializer(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                    v8::Local<v8::Context> context, void* record) {
  static_cast<const BuiltinModuleRecord*>(record)->initializer(exports, module, context);
}

}  // namespace

void RegisterBuiltinModule(const BuiltinModuleRecord* record) {
  for (const BuiltinModuleRecord* known : Records()) {
    // The first registration of a name wins; a later record is dropped silently.
    if (known == record || strcmp(known->name, record->name) == 0) return;
  }
  Records().push_back(record);
}

const BuiltinModuleRecord* FindBuiltinModule(const char* name) {
  for (const BuiltinModuleRecord* known : Records()) {
    if (strcmp(known->name, name) == 0) return known;
  }
  return nullptr;
}

void InstallBuiltinModules(node::Environment* environment) {
  for (const BuiltinModuleRecord* record : Records()) {
    node::AddLinkedBinding(environment, record->name, &RunInitializer,
                           const_cast<BuiltinModuleRecord*>(record));
  }
}

}  // namespace app
