// FrameCallRecorder: what the page process's scripts reach of one frame through the document
// frame module besides the engine's frame itself: the engine frame that shows it (through which
// the module names the frame, inserts style sheets, commits input-method text and limits the
// page scale), script runs in the frame's context, the isolated script worlds, and what no engine
// object holds: the zoom-level limits of the page's view, the embedder's element names and
// embedded guests, and which text-check and spell-check clients the frame was given.
//
//   runtime_base::FrameCallRecorder* calls = frame->calls();   // DocumentFrame owns one
//   calls->RequestExecuteScript(u"1 + 1", false, std::move(completion));   // runs in a task
//   calls->ZoomLimitsChanged(0.5, 3);                          // recorded
//
// Script runs compile and run the code in the frame's context and report its completion value;
// the isolated world operations go on to the engine frame. The zoom-level limits, element names
// and guests are recorded for the frame's later readers and tests until the embedding layer takes
// them over; the frame module keeps the zoom levels it applies within the recorded limits. Each
// recorder knows its page's main frame's recorder; ForEachLive visits every recorder of the
// process. Clients are not owned. The page process's main thread only.

#ifndef RUNTIME_BASE_PAGE_FRAME_CALL_RECORDER_H_
#define RUNTIME_BASE_PAGE_FRAME_CALL_RECORDER_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <v8.h>

#include "base/memory/weak_link.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/text_check_client.h"

namespace runtime_base {

class EngineFrame;

// Told the completion values of one script run: one value per source, an empty handle for a
// source that gave none (it threw). The engine deletes it after telling it.
class ScriptRunCompletionClient {
 public:
  virtual ~ScriptRunCompletionClient() = default;
  virtual void DidCompleteScriptRun(const std::vector<v8::Local<v8::Value>>& results) = 0;
};

class FrameCallRecorder {
 public:
  // `main_frame` is the recorder of the page's main frame (null: this one is it); `sender` sends
  // the frame's messages, routed with `routing_id` (may be null: sends fail).
  FrameCallRecorder(FrameCallRecorder* main_frame, HostMessageSender* sender, int32_t routing_id);
  FrameCallRecorder(const FrameCallRecorder&) = delete;
  FrameCallRecorder& operator=(const FrameCallRecorder&) = delete;
  ~FrameCallRecorder();

  // Visits every live recorder of the process, oldest first.
  static void ForEachLive(const std::function<void(FrameCallRecorder*)>& visit);

  // The context scripts run in (set when the frame commits a document; empty before).
  void SetScriptContext(v8::Isolate* isolate, v8::Local<v8::Context> context);
  // Compiles `code` (an empty URL, line 1) and runs it in the frame's context from a posted task,
  // then tells `completion` the value. Without a context the run reports no results.
  void RequestExecuteScript(std::u16string code, bool user_gesture,
                            std::unique_ptr<ScriptRunCompletionClient> completion);

  bool Send(std::unique_ptr<HostMessage> message);
  int32_t routing_id() const { return routing_id_; }

  void ZoomLimitsChanged(double minimum, double maximum);
  // Records an embedder element name; the engine's answer is undefined here.
  void RegisterHostElement(std::u16string name) { host_elements_.push_back(std::move(name)); }
  void AttachGuest(int32_t instance_id) { guests_.push_back(instance_id); }
  void DetachGuest(int32_t instance_id);
  void SetTextCheckClient(TextCheckClient* client) { text_check_client_ = client; }
  void SetSpellCheckClient(ViewSpellCheckClient* client) { spell_check_client_ = client; }
  // The isolated worlds: recorded, and passed on to the engine's frame when there is one (which
  // makes the world's context of the current document for the first run and tells the frame).
  void SetIsolatedWorldName(int32_t world_id, std::u16string name);
  void SetIsolatedWorldSecurityOrigin(int32_t world_id, std::string origin);
  void ExecuteScriptInIsolatedWorld(int32_t world_id, std::vector<std::u16string> sources);
  // The engine's frame the world operations go to (null: recorded only). Not owned.
  void set_engine_frame(EngineFrame* frame) { engine_frame_ = frame; }
  EngineFrame* engine_frame() const { return engine_frame_; }

  FrameCallRecorder* main_frame() { return main_frame_ != nullptr ? main_frame_ : this; }
  bool is_main_frame() const { return main_frame_ == nullptr; }
  double zoom_minimum() const { return zoom_minimum_; }
  double zoom_maximum() const { return zoom_maximum_; }
  // Whether zoom-level limits were given (the frame module keeps its levels within them).
  bool has_zoom_limits() const { return has_zoom_limits_; }
  const std::vector<int32_t>& guests() const { return guests_; }
  const std::vector<std::u16string>& host_elements() const { return host_elements_; }
  TextCheckClient* text_check_client() const { return text_check_client_; }
  ViewSpellCheckClient* spell_check_client() const { return spell_check_client_; }
  // "world name|origin" per isolated world set up, and each run as "world:source".
  const std::vector<std::string>& world_calls() const { return world_calls_; }
  // The frame's security origin as the engine reports it (set by the frame on commit).
  const std::string& security_origin() const { return security_origin_; }
  void set_security_origin(std::string origin) { security_origin_ = std::move(origin); }
  base::WeakLink<FrameCallRecorder> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  void RunScript(std::u16string code, std::unique_ptr<ScriptRunCompletionClient> completion);

  FrameCallRecorder* const main_frame_;
  HostMessageSender* const sender_;
  const int32_t routing_id_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  double zoom_minimum_ = 0;
  double zoom_maximum_ = 0;
  bool has_zoom_limits_ = false;
  std::vector<int32_t> guests_;
  std::vector<std::u16string> host_elements_;
  TextCheckClient* text_check_client_ = nullptr;
  ViewSpellCheckClient* spell_check_client_ = nullptr;
  std::vector<std::string> world_calls_;
  EngineFrame* engine_frame_ = nullptr;
  std::string security_origin_;
  base::WeakLinkIssuerFor<FrameCallRecorder> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_FRAME_CALL_RECORDER_H_
