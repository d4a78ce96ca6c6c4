// FrameTreeAgent: serves the frame-tree domain of the inspection protocol. It lists the inspected
// page's frames with their documents and resources, reads and searches a resource's text (or its
// bytes in Base64), replaces a frame's document from markup, reloads the root frame, keeps script
// sources that run in every new document, reports the root frame's viewport metrics, and keeps a
// few flags for the host (a capture flag, a forward-new-frames flag and a notice). While enabled
// the engine's probes tell it of commits and new frames, and it sends the domain's notifications.
//
//   engine::FrameTreeAgent agent(&frames, /*client=*/nullptr, &content_loader, debugger);
//   agent.set_resource_source(&source);
//   connection.AddAgent(&agent);
//   // FrameTree.enable; FrameTree.getFrameResourceTree; FrameTree.readResourceText {...}
//
// The stored scripts, the flags and the notice live in the agent's state, so a restored
// connection finds them. The frames, the content loader, the debugger, the client and the source
// (each may be null but the frames) must outlive the agent. Main thread only.

#ifndef ENGINE_INSPECTOR_FRAME_TREE_AGENT_H_
#define ENGINE_INSPECTOR_FRAME_TREE_AGENT_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/frame_resources.h"
#include "engine/inspector/frame_tree_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class Document;
class InProcessFrame;
class InspectedFrames;
class ScriptDebugger;

// The host's side of the agent (the agent works without one).
class FrameTreeAgentClient {
 public:
  virtual ~FrameTreeAgentClient() = default;
  virtual void ViewChanged(bool changed) = 0;
  virtual void ShowNotice(bool shown, const RefString& text) = 0;
  virtual void FrameOpened(InProcessFrame* frame) = 0;
};

// The search command's matches: the script debugger's match objects, in line order.
using FrameTreeSearchMatchList = std::vector<std::unique_ptr<ProtocolValue>>;

// The protocol's 13 resource kinds: 0 the document kind ... 12 the catch-all kind.
inline constexpr int32_t kFrameTreeResourceKindCount = 13;
// The protocol kind of an engine resource (FrameTreeResourceKind's index).
int32_t ResourceKindIndex(const InspectedResource& resource);
// The text of a protocol kind; an index above 12 gives the catch-all kind's.
RefString ResourceKindText(int32_t index);

// A resource's content: text as it is, else its bytes in Base64 (`*base64` true). False when
// there is none to give (no resource, its bytes are not kept, a non-text kind without bytes).
bool GetCachedResourceContent(const InspectedResource* resource, RefString* text, bool* base64);
// Decodes `bytes` (null: false) as a resource of `mime_type` in `encoding_name` (may be empty).
bool DecodeResourceBytes(const std::string* bytes, const RefString& mime_type,
                         const RefString& encoding_name, RefString* text, bool* base64);
// `text` when it is well-formed UTF-16 (no unpaired surrogate); else `bytes` (may be null) in
// Base64; else the text's UTF-8 form in Base64; the empty text when both are null.
void EncodeTextContent(const RefString& text, const std::string* bytes, RefString* out,
                       bool* base64);

class FrameTreeAgent final : public ProtocolAgent, public FrameTreeBackend {
 public:
  // Reloads the root frame; `kind` is the frame load kind (6 bypasses caches, else 2).
  using RootFrameReloader = std::function<void(InProcessFrame* root, int32_t kind)>;
  // Replaces `document`'s content by `markup`; the error to answer when it could not. Without one
  // the agent patches with a MarkupPatcher of its own, whose steps no history keeps.
  using DocumentPatcher =
      std::function<ResponseStatus(Document* document, const RefString& markup)>;
  // Runs `source` in the main world of `frame`'s document.
  using ScriptRunner = std::function<void(InProcessFrame* frame, const RefString& source)>;

  FrameTreeAgent(InspectedFrames* frames, FrameTreeAgentClient* client,
                 ResourceContentLoader* content_loader, ScriptDebugger* debugger);
  ~FrameTreeAgent() override;

  void set_resource_source(FrameResourceSource* source) { resource_source_ = source; }
  void set_root_frame_reloader(RootFrameReloader reloader) { reloader_ = std::move(reloader); }
  void set_document_patcher(DocumentPatcher patcher) { patcher_ = std::move(patcher); }
  void set_script_runner(ScriptRunner runner) { script_runner_ = std::move(runner); }
  void set_client(FrameTreeAgentClient* client) { client_ = client; }

  // ProtocolAgent.
  void Restore() override;

  // FrameTreeBackend.
  ResponseStatus Enable() override;
  ResponseStatus Disable() override;
  ResponseStatus AddStoredScript(const RefString& source, RefString* out_identifier) override;
  ResponseStatus RemoveStoredScript(const RefString& identifier) override;
  ResponseStatus SetForwardNewFrames(bool forward) override;
  ResponseStatus ReloadRootFrame(std::optional<bool> bypass_cache,
                                 std::optional<RefString> script) override;
  ResponseStatus RequestNavigation(const RefString& url, std::optional<RefString> referrer,
                                   RefString* out_frame_id) override;
  ResponseStatus NoOpCommand() override;
  ResponseStatus GetFrameResourceTree(std::unique_ptr<FrameTreeResourceNode>* out_tree) override;
  void ReadResourceText(const RefString& frame_id, const RefString& url,
                        std::unique_ptr<ReadResourceTextCallback> callback) override;
  void SearchResourceText(const RefString& frame_id, const RefString& url, const RefString& query,
                          std::optional<bool> case_sensitive, std::optional<bool> is_pattern,
                          std::unique_ptr<SearchResourceTextCallback> callback) override;
  ResponseStatus ReplaceDocumentMarkup(const RefString& frame_id, const RefString& markup) override;
  ResponseStatus StartCapture(std::optional<RefString> format, std::optional<int32_t> quality,
                              std::optional<int32_t> max_width, std::optional<int32_t> max_height,
                              std::optional<int32_t> every_nth_frame) override;
  ResponseStatus StopCapture() override;
  ResponseStatus SetClientNotice(std::optional<bool> notice_shown,
                                 std::optional<RefString> message) override;
  ResponseStatus GetViewportMetrics(std::unique_ptr<FrameTreeLayoutArea>* out_layout_area,
                                    std::unique_ptr<FrameTreeVisibleArea>* out_visible_area,
                                    std::unique_ptr<NodeTreeRectangle>* out_content_size) override;

  // True while enabled with the capture flag on.
  bool IsCaptureOn() const;

  // Records.
  std::unique_ptr<FrameTreeFrameRecord> BuildFrameRecord(InProcessFrame* frame);
  std::unique_ptr<FrameTreeResourceNode> BuildResourceNode(InProcessFrame* frame);
  std::vector<const InspectedResource*> CollectFrameResources(InProcessFrame* frame);
  void CollectDocumentResources(Document* document, std::vector<const InspectedResource*>* list);
  std::vector<Document*> CollectImportedDocuments(InProcessFrame* frame);
  const InspectedResource* FindCachedResource(InProcessFrame* frame, const std::string& url);

  // Hooks, called by the probes while enabled.
  void RunStoredScripts(InProcessFrame* frame);
  // `loader` is the document the commit made.
  void OnLoaderCommitted(InProcessFrame* frame, Document* loader);
  void OnFrameAdded(InProcessFrame* frame);
  void OnFrameSignal1(InProcessFrame* frame);
  void OnFrameSignal2(InProcessFrame* frame);
  void OnFrameSignal3(InProcessFrame* frame);
  void OnFrameSignal4(InProcessFrame* frame);
  void OnFrameNumberSignal(InProcessFrame* frame, double number);
  void OnModalMessage(const RefString& message, int32_t kind);
  void OnMainFrameViewChanged();
  void OnFrameOpened(InProcessFrame* frame);

  bool enabled() const { return enabled_; }
  bool reloading() const { return reloading_; }
  const RefString& once_script() const { return once_script_; }
  const RefString& pending_once_script() const { return pending_once_script_; }
  int32_t content_loader_client_id() const { return content_loader_client_id_; }

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override { return Disable(); }

 private:
  // Resolves the frame and gives its content (or the error to answer) after the content loader.
  ResponseStatus ResourceContent(const RefString& frame_id, const RefString& url, RefString* text,
                                 bool* base64);
  // Sends a frame event built here, as the notifier would.
  void SendFrameEvent(const char* method, std::unique_ptr<ProtocolSerializable> params);
  void EndReload();

  InspectedFrames* frames_;
  ScriptDebugger* debugger_;
  FrameTreeAgentClient* client_;
  int32_t stored_script_counter_ = 0;
  RefString pending_once_script_;
  RefString once_script_;
  bool enabled_ = false;
  bool reloading_ = false;
  ResourceContentLoader* content_loader_;
  int32_t content_loader_client_id_ = 0;
  FrameResourceSource* resource_source_ = nullptr;
  RootFrameReloader reloader_;
  DocumentPatcher patcher_;
  ScriptRunner script_runner_;
  std::unique_ptr<FrameTreeNotifier> notifier_;
  // Names the agent for the tasks of its asynchronous commands; reset when the agent goes.
  std::shared_ptr<FrameTreeAgent*> self_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_FRAME_TREE_AGENT_H_
