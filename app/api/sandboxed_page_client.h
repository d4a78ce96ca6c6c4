// SandboxedPageClient: the client of a page process whose pages may not use the script runtime.
// No context gets an environment; every context but a sandboxed document's (its frame's
// DocumentFrame::sandbox_flags are set: it gets nothing) runs the sandboxed bootstrap (the start
// script archive's sandboxed/bootstrap.js) with a binding object of a reduced set of native
// functions (InstallSandboxProcessFunctions, app/api/process/process_module.h) and the preload
// switch's value, and keeps the dispatch object the bootstrap answers. Each frame gets a
// SandboxedFrameObserver, which hands the main process's channel messages to that dispatch object
// (dispatch.onMessage(channel, arguments)); a released context's dispatch object hears onDrop().
//
//   runtime_base::PageProcessClientInterface* client = new app::SandboxedPageClient;
//
// A context without a dispatch object (its bootstrap has not run, or stored none) drops channel
// messages and release calls silently. A bootstrap that cannot be read or does not compile ends
// the process. Main thread of the page process.

#ifndef APP_API_SANDBOXED_PAGE_CLIENT_H_
#define APP_API_SANDBOXED_PAGE_CLIENT_H_

#include <string>
#include <vector>

#include <v8.h>

#include "app/api/page_process_client.h"

namespace app {

// The preload path handed to the sandboxed bootstrap (ASCII only, else empty).
inline constexpr char kSandboxPreloadSwitch[] = "preload";
inline constexpr char16_t kSandboxedBootstrapEntry[] = u"sandboxed/bootstrap.js";
// The dispatch object's methods.
inline constexpr char kDispatchMessageMethod[] = "onMessage";
inline constexpr char kDispatchReleaseMethod[] = "onDrop";

// Calls `method` of the context's dispatch object with `arguments`; nothing when the context has
// no dispatch object. Inside a handle scope.
void CallHiddenDispatchMethod(v8::Local<v8::Context> context, const char* method,
                              std::vector<v8::Local<v8::Value>> arguments);
// Keeps `dispatch` as the context's dispatch object.
void SetHiddenDispatchObject(v8::Local<v8::Context> context, v8::Local<v8::Object> dispatch);

class SandboxedFrameObserver final : public runtime_base::FrameObserver {
 public:
  explicit SandboxedFrameObserver(runtime_base::DocumentFrame* frame);
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

 private:
  void OnChannelMessage(bool all_frames, const std::u16string& channel,
                        const base::ValueList& arguments);
  void EmitChannelMessage(runtime_base::DocumentFrame* frame, const std::u16string& channel,
                          const base::ValueList& arguments);

  runtime_base::DocumentFrame* const document_;
};

class SandboxedPageClient final : public PageProcessClient {
 public:
  // Registers the built-in modules sandboxed pages may load (the image module), whose files are
  // then read only through the main process (app/api/page/granted_file_reads.h: granted paths,
  // frames of the page's origin), and lets only frames of the page's origin load modules
  // (MayLoadPageModules, app/api/process/linked_module_loader.h).
  explicit SandboxedPageClient(const base::CommandLine* line = nullptr);
  // Puts back the default image file reader and module gate.
  ~SandboxedPageClient() override;

  void DidCreateFrame(runtime_base::DocumentFrame* frame) override;
  void DidCreateScriptContext(runtime_base::DocumentFrame* frame,
                              v8::Local<v8::Context> context) override;
  void WillReleaseScriptContext(runtime_base::DocumentFrame* frame,
                                v8::Local<v8::Context> context) override;

  void AttachFrameObserver(runtime_base::DocumentFrame* frame);
  void SetUpScriptContext(v8::Local<v8::Context> context);
  void ReleaseScriptContext(v8::Local<v8::Context> context);

 private:
  std::string bootstrap_source_;
};

}  // namespace app

#endif  // APP_API_SANDBOXED_PAGE_CLIENT_H_
