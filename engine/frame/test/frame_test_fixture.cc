/*
 * Makes frames on the binding test's engine instance, runs script in their worlds and takes
 * everything down again. A frame is rooted when it is made, and its contexts are reached through
 * its window proxies. The hooks that SetUp installs are global, so TearDown clears those that
 * would answer for frames. Its order matters: frames are detached while the instance lives, the
 * instance goes next, and then a collection can finalize the frames.
 */
#include "engine/frame/test/frame_test_fixture.h"

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/gc_collection.h"

namespace engine {

void FrameTest::SetUp() {
  BindingTest::SetUp();
  InstallFrameScriptHooks();
  // The documents' changes queue mutation records and custom-element reactions, as in a page.
  InstallMutationObserverDomHooks();
  InstallCustomElementDomHooks();
}

void FrameTest::TearDown() {
  for (GcRootHandle<InProcessFrame>& frame : frames_) frame->Detach();
  frames_.clear();
  SetWindowProxyHooks(nullptr);
  SetScriptContextOwnerHooks(nullptr);
  SetScriptEngineStartupHooks(nullptr);
  SetDocumentOriginObserver(nullptr);
  // Tests after this one may give fake contexts that are no documents.
  SetContextLifecycleHooks(nullptr);
  BindingTest::TearDown();
  // The script engine instance is gone and with it every wrapper: nothing holds the frames and
  // documents any more, and a collection finalizes them.
  CollectGarbageNow();
  // Script reaches these functions through raw addresses in externals, so they are freed after the
  // instance that could call them.
  frame_functions_.clear();
}

InProcessFrame* FrameTest::NewFrame(const std::string& scheme, const std::string& host,
                                    InProcessFrame* parent) {
  auto* frame = MakeGarbageCollected<InProcessFrame>(isolate(), parent);
  // Rooted before the origin is made and the navigation runs, so that a collection during either
  // cannot take the new frame.
  frames_.emplace_back(frame);
  base::RefPtr<runtime_base::SecurityOrigin> origin =
      host.empty() ? runtime_base::SecurityOrigin::CreateUnique()
                   : runtime_base::SecurityOrigin::Create(scheme, host, 0);
  frame->Navigate(scheme + "://" + host + "/", origin);
  return frame;
}

v8::Local<v8::Context> FrameTest::MainContextOf(InProcessFrame* frame) {
  WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
  if (!proxy->InitializeIfNeeded()) return {};
  return proxy->script_context()->GetContext();
}

std::string FrameTest::RunInFrame(InProcessFrame* frame, std::string_view source) {
  v8::Local<v8::Context> context = MainContextOf(frame);
  if (context.IsEmpty()) return "<empty>";
  v8::Context::Scope scope(context);
  return RunString(source);
}

std::string FrameTest::RunInIsolatedWorld(InProcessFrame* frame, int32_t world_id,
                                          std::string_view source) {
  // This call comes first because the lines below read the world's script_context() without asking
  // whether it was made.
  frame->script().ExecuteScriptInIsolatedWorld(world_id, {}, nullptr);
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), world_id);
  v8::HandleScope handles(isolate());
  v8::Local<v8::Context> context =
      frame->script().window_proxies().ForWorld(*world)->script_context()->GetContext();
  if (context.IsEmpty()) return "<empty>";
  v8::Context::Scope scope(context);
  return RunString(source);
}

void FrameTest::DefineInFrame(InProcessFrame* frame, const char* name, NativeFunction function) {
  // Each function has its own heap allocation, so the address given to the external below stays
  // valid when the vector grows.
  frame_functions_.push_back(std::make_unique<NativeFunction>(std::move(function)));
  v8::Local<v8::Context> context = MainContextOf(frame);
  v8::Context::Scope scope(context);
  context->Global()
      ->Set(context, EngineStringFromText(isolate(), name),
            v8::Function::New(context, &RunNativeFunction,
                              v8::External::New(isolate(), frame_functions_.back().get()))
                .ToLocalChecked())
      .Check();
}

}  // namespace engine
