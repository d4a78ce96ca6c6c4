#include "app/startup/per_isolate_name_cache.h"

#include <node.h>

#include "base/check/check.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

PerIsolateNameCache::~PerIsolateNameCache() { Destroy(); }

void PerIsolateNameCache::Construct(v8::Isolate* isolate, uv_loop_s* loop) {
  KILN_CHECK(runtime_data_ == nullptr, "the name cache is already constructed");
  runtime_data_ = node::CreateIsolateData(isolate, loop, runtime_base::GetEnginePlatform(),
                                          runtime_base::GetSharedArrayBufferAllocator());
  KILN_CHECK(runtime_data_ != nullptr, "the script runtime could not build its names");
  loop_ = loop;
}

void PerIsolateNameCache::Destroy() {
  if (runtime_data_ == nullptr) return;
  node::FreeIsolateData(runtime_data_);
  runtime_data_ = nullptr;
}

}  // namespace app
