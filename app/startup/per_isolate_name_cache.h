// PerIsolateNameCache: the per-engine-instance record of interned names (private symbols and
// strings) that every script-runtime environment of that instance shares, with the runtime loop
// those environments run on.
//
//   app::PerIsolateNameCache names;
//   names.Construct(isolate, loop);
//   node::Environment* env = node::CreateEnvironment(names.runtime_data(), context, ...);
//   ...                                       // every environment made with it is freed
//   names.Destroy();
//
// The names themselves are built into the record by the script runtime, which reads them at
// fixed places of its own per-instance data. The cache must outlive every environment made with
// it and be destroyed before its engine instance. Engine-thread only.

#ifndef APP_STARTUP_PER_ISOLATE_NAME_CACHE_H_
#define APP_STARTUP_PER_ISOLATE_NAME_CACHE_H_

struct uv_loop_s;

namespace node {
class IsolateData;
}  // namespace node

namespace v8 {
class Isolate;
}  // namespace v8

namespace app {

class PerIsolateNameCache {
 public:
  PerIsolateNameCache() = default;
  ~PerIsolateNameCache();
  PerIsolateNameCache(const PerIsolateNameCache&) = delete;
  PerIsolateNameCache& operator=(const PerIsolateNameCache&) = delete;

  // Builds the names for `isolate` and records `loop`. Requires the runtime's per-process
  // initialisation. A failure of the engine while making the names is fatal inside the engine.
  void Construct(v8::Isolate* isolate, uv_loop_s* loop);

  // Frees the record; nothing when it was never constructed.
  void Destroy();

  node::IsolateData* runtime_data() const { return runtime_data_; }
  uv_loop_s* loop() const { return loop_; }

 private:
  node::IsolateData* runtime_data_ = nullptr;
  uv_loop_s* loop_ = nullptr;
};

}  // namespace app

#endif  // APP_STARTUP_PER_ISOLATE_NAME_CACHE_H_
