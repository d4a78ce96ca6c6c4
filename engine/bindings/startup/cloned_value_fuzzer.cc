// Feeds arbitrary wire bytes through the cloned-value reader into a script context. The first
// byte picks which transferred buffers come with the data (bit 0 to 2: one each, bit 3 of each
// pair makes it shared), the rest are the wire bytes. Whatever reads back is written again, which
// must either succeed or fail with an error, and the new record must read back too. After each
// input the thread runs the tasks that became ready, as a page's thread does between its tasks:
// the script engine asks for its collections through them, and without them what the reads made
// (a few bytes can make an array of millions of holes) piles up until the engine's heap limit.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

struct FuzzEngine {
  FuzzEngine() {
    runtime_base::SetUpEngineHeap();
    loop = std::make_unique<base::TaskLoop>(base::TaskLoop::kTypeDefault);
    starter = std::make_unique<engine::EngineInstanceStarter>();
    v8::Isolate* isolate = starter->isolate();
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> made = v8::Context::New(isolate);
    context.Reset(isolate, made);
    state = engine::ScriptContextState::Create(made, &engine::MainScriptWorld());
    state->set_owner(this);
  }

  std::unique_ptr<base::TaskLoop> loop;
  std::unique_ptr<engine::EngineInstanceStarter> starter;
  v8::Global<v8::Context> context;
  engine::PlainRefPointer<engine::ScriptContextState> state;
};

// Made once, before the first input, so that leak checking counts none of it against an input.
FuzzEngine* g_engine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  g_engine = new FuzzEngine();
  return 0;
}

namespace {

// Reads the input, writes what it read again and reads that back.
void ReadAndWriteAgain(const uint8_t* data, size_t size) {
  FuzzEngine& fuzz = *g_engine;
  v8::Isolate* isolate = fuzz.starter->isolate();
  v8::Isolate::Scope isolate_scope(isolate);
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = fuzz.context.Get(isolate);
  v8::Context::Scope enter(context);
  v8::TryCatch try_catch(isolate);

  engine::PlainRefPointer<engine::ClonedValueData> record =
      engine::ClonedValueData::CreateFromBytes(data + 1, size - 1);
  uint8_t transfers = data[0];
  if ((transfers & 7) != 0) {
    auto contents = std::make_unique<engine::ArrayBufferContentsVector>();
    for (int i = 0; i < 3; ++i) {
      if ((transfers & (1 << i)) == 0) continue;
      bool shared = (transfers & (8 << i)) != 0;
      contents->push_back(shared ? v8::SharedArrayBuffer::NewBackingStore(isolate, 4 + i)
                                 : v8::ArrayBuffer::NewBackingStore(isolate, 4 + i));
    }
    record->SetArrayBufferContents(std::move(contents));
  }

  v8::Local<v8::Value> value = engine::DeserializeScriptValue(fuzz.state.get(), record.get());
  if (value.IsEmpty() || try_catch.HasCaught()) std::abort();  // reading never throws

  engine::SilentBindingErrorState errors(isolate);
  engine::PlainRefPointer<engine::ClonedValueData> again =
      engine::SerializeScriptValue(fuzz.state.get(), value, nullptr, errors);
  if (!again) {
    if (!errors.HadError()) std::abort();  // a failure always says why
    return;
  }
  v8::Local<v8::Value> copy = engine::DeserializeScriptValue(fuzz.state.get(), again.get());
  if (copy.IsEmpty()) std::abort();
  isolate->ClearKeptObjects();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ReadAndWriteAgain(data, size);
  // Outside every handle scope, as between two tasks of a page's thread.
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  return 0;
}
