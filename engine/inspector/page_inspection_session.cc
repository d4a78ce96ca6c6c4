// A page frame's inspection session: the client's texts feed the frame's InspectionConnection,
// and what the connection sends goes back to the client as text. The node-tree agent serves its
// domain and follows the page's tree through the probes while the session lives; in the main frame
// of a shown page its highlights are drawn over the page, and its pick mode lets the user point
// at a node there. The style agent serves its domain and names nodes by the node-tree agent's ids;
// the console feed agent relays the page's console messages and its violation reports; the
// frame-tree agent lists the page's frames and serves each document's source from the commit that
// showed it; the traffic agent reports the page's fetches and keeps their bodies; the offline cache
// agent answers for the page's frames, none of which keeps an offline cache; the animation agent
// lists the page's animations and controls them through clones; the trace capture agent names and
// announces captures; the breakpoint agent pauses the page's script on watched node changes and
// callbacks; the compositing layer agent shows the layers of the page's views and snapshots of
// their paint; the touch injection agent hands the tool's touches to the page as its input; the
// object counters domain tells the tool how many documents, nodes and script listeners are alive
// in the process. Other
// domains are answered as the router answers an unknown one.
#include "engine/inspector/page_inspection_session.h"

#include <stdint.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/engine_page.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_object.h"
#include "engine/inspector/animation_inspection_agent.h"
#include "engine/inspector/breakpoint_agent.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/compositing_layer_agent.h"
#include "engine/inspector/console_feed_agent.h"
#include "engine/inspector/content_load_barrier.h"
#include "engine/inspector/dom_breakpoint_bindings.h"
#include "engine/inspector/event_listener_listing.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/frame_resources.h"
#include "engine/inspector/frame_tree_agent.h"
#include "engine/inspector/inspection_connection.h"
#include "engine/inspector/object_counters_agent.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/offline_cache_agent.h"
#include "engine/inspector/page_highlight_overlay.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/resource_traffic_agent.h"
#include "engine/inspector/script_debugger.h"
#include "engine/inspector/timeline_trace_hooks.h"
#include "engine/inspector/touch_injection_agent.h"
#include "engine/inspector/trace_capture_agent.h"
#include "engine/inspector/worker_session_agent.h"

namespace engine {
namespace {

// The engine debugger of the frame's engine instance (made when the first session opens), or
// null when the frame's instance is not the running main engine's.
ScriptInspector* PageScriptInspector(InProcessFrame* frame) {
  return MainThreadScriptDebuggerHost::EnsureForEngine(frame->isolate(), frame);
}

// The style agent's view of the node-tree agent's ids.
class NodeTreeIds final : public NodeIdResolver {
 public:
  explicit NodeTreeIds(NodeTreeAgent* agent) : agent_(agent) {}
  Node* NodeForId(int32_t id) override {
    Node* node = nullptr;
    return agent_->NodeForId(id, &node).IsSuccess() ? node : nullptr;
  }
  int32_t IdForNode(Node* node) override { return agent_->IdForNode(node); }
  bool IsTreeEnabled() override { return agent_->IsEnabled(); }
  EditHistory* EditHistoryForEdits() override { return agent_->EnsureEditHistory(); }

 private:
  NodeTreeAgent* agent_;
};

// The resources of the page's documents: each document's own source, as its commit brought it
// (the engine keeps no fetcher map of other resources yet).
class CommittedDocumentSource final : public FrameResourceSource {
 public:
  explicit CommittedDocumentSource(InspectedFrames* frames) : frames_(frames) {}

  std::vector<const InspectedResource*> DocumentResources(Document* document) override {
    std::vector<const InspectedResource*> list;
    if (const InspectedResource* resource = SourceOf(document)) list.push_back(resource);
    return list;
  }
  const InspectedResource* FetcherResource(Document* document, const std::string& url) override {
    const InspectedResource* resource = SourceOf(document);
    bool same = resource != nullptr && WithoutFragment(resource->url) == WithoutFragment(url);
    return same ? resource : nullptr;
  }
  std::vector<Document*> ImportedDocuments(Document*) override { return {}; }
  const InspectedResource* MemoryCacheEntry(Document*, const std::string&) override {
    return nullptr;
  }
  RefString LoaderMimeType(Document* document) override {
    const runtime_base::EngineDocumentCommit* commit = CommitOf(document);
    return commit != nullptr ? MakeProtocolTextFromUtf8(commit->mime_type)
                             : document->ContentType();
  }

 private:
  static std::string WithoutFragment(const std::string& url) {
    return url.substr(0, url.find('#'));
  }

  static const runtime_base::EngineDocumentCommit* CommitOf(Document* document) {
    InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
    EnginePageFrame* page_frame =
        frame != nullptr ? EnginePageFrame::FromInProcessFrame(frame) : nullptr;
    return page_frame != nullptr ? page_frame->CommitOf(*document) : nullptr;
  }

  // The record of the document's source, made again for each question (the commit may have
  // changed); the records of documents no inspected frame shows any more are dropped first.
  const InspectedResource* SourceOf(Document* document) {
    std::vector<Document*> current;
    for (InProcessFrame* frame : frames_->Frames()) current.push_back(frame->document());
    for (auto it = sources_.begin(); it != sources_.end();) {
      bool shown = false;
      for (Document* shown_document : current) shown = shown || shown_document == it->first;
      it = shown ? std::next(it) : sources_.erase(it);
    }
    const runtime_base::EngineDocumentCommit* commit = CommitOf(document);
    if (commit == nullptr) return nullptr;
    std::unique_ptr<InspectedResource>& resource = sources_[document];
    if (resource == nullptr || resource->url != commit->url || resource->bytes == nullptr ||
        *resource->bytes != commit->bytes) {
      resource = std::make_unique<InspectedResource>();
      resource->kind = kResourceKindMainDocument;
      resource->load_status = kResourceCached;
      resource->url = commit->url;
      resource->mime_type = MakeProtocolTextFromUtf8(commit->mime_type);
      resource->text_encoding_name = MakeProtocolTextFromUtf8(commit->charset);
      resource->bytes = std::make_shared<const std::string>(commit->bytes);
      resource->encoded_size = static_cast<int64_t>(commit->bytes.size());
      resource->content_length = resource->encoded_size;
    }
    return resource.get();
  }

  InspectedFrames* frames_;
  std::map<const Document*, std::unique_ptr<InspectedResource>> sources_;
};

// What the traffic agent asks of the page's loading side. The document's fetcher holds the
// sheets it downloaded, whose texts the style agent reads; the engine keeps no shared cache and
// makes no script requests to replay, and the application answers the emulation commands itself.
class PageTrafficLink final : public ResourceTrafficEngineLink {
 public:
  explicit PageTrafficLink(CascadeAgent* sheets) : sheets_(sheets) {}
  void JoinLoadHooks() override {}
  void LeaveLoadHooks() override {}
  void SetConnectionOverride(bool, int32_t, double) override {}
  void ClearConnectionOverride() override {}
  std::shared_ptr<void> ReplayRequest(const RecordedRequest&) override { return nullptr; }
  void LoadModeOverrideTurnedOn() override {}
  const ResourceTrafficCachedResource* FetcherResource(Document* document,
                                                       const std::string& url) override {
    RefString text;
    bool base64 = false;
    if (!sheets_->DownloadedSheetText(document, MakeProtocolTextFromUtf8(url), &text, &base64)) {
      return nullptr;
    }
    sheet_.text = text;
    return &sheet_;
  }

 private:
  // The last sheet text asked for, as a resource of the fetcher.
  class SheetText final : public ResourceTrafficCachedResource {
   public:
    bool IsReachable() const override { return true; }
    int LoadStatus() const override { return 2; }
    const std::vector<uint8_t>* Bytes() const override { return nullptr; }
    int32_t ResponseHttpStatus() const override { return 200; }
    bool Content(RefString* out, bool* base64) const override {
      *out = text;
      *base64 = false;
      return true;
    }
    int32_t ResourceKind() const override { return 2; }
    RefString text;
  };

  CascadeAgent* sheets_;
  SheetText sheet_;
};

class FrameInspectionSession final : public PageInspectionSession,
                                     public InspectionConnectionClient {
 public:
  FrameInspectionSession(InProcessFrame* frame, SendCallback send, std::string_view saved_state,
                         ScriptInspector* inspector)
      : frames_(frame),
        send_(std::move(send)),
        state_text_(saved_state),
        connection_(this, &instrumenting_agents_, /*connection_id=*/1,
                    inspector != nullptr ? inspector : PageScriptInspector(frame),
                    MainThreadScriptDebuggerHost::ContextGroupIdOfFrame(frame),
                    saved_state.empty() ? RefString() : MakeProtocolTextFromUtf8(saved_state),
                    base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr),
        instrumentation_(frame, &instrumenting_agents_),
        node_tree_agent_(&frames_),
        node_ids_(&node_tree_agent_),
        barrier_(&frames_, &fetch_layer_,
                 base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr),
        cascade_agent_(&node_ids_, &frames_),
        console_feed_agent_(
            [frame]() -> ConsoleMessageBacklog* {
              return frame->window() != nullptr ? frame->window()->console_ring() : nullptr;
            },
            frame->violation_monitor()),
        resource_source_(&frames_),
        frame_tree_agent_(&frames_, /*client=*/nullptr, &content_loader_,
                          connection_.script_debugger()) {
    cascade_agent_.SetContentLoadBarrier(&barrier_);
    cascade_agent_.SetTrafficAgent(&traffic_agent_);
    frame_tree_agent_.set_resource_source(&resource_source_);
    // A reload goes as a navigation of the root frame to its document's URL, on a task of its
    // own: the command is answered first, from the document it was asked in.
    frame_tree_agent_.set_root_frame_reloader([alive = alive_](InProcessFrame* root, int32_t) {
      if (!base::HasCurrentTaskRunner() || root->document() == nullptr) return;
      std::string url = root->document()->url();
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE,
          base::BindOnce(
              [](std::shared_ptr<bool> alive, InProcessFrame* root, std::string url) {
                if (!*alive || root->is_detached() || root->document() == nullptr) return;
                HyperlinkLoadRequest request;
                request.request.url = url;
                root->NavigateForHyperlink(root->document(), request);
              },
              alive, root, url));
    });
    connection_.AddAgent(&node_tree_agent_);
    connection_.AddAgent(&cascade_agent_);
    connection_.AddAgent(&console_feed_agent_);
    connection_.AddAgent(&frame_tree_agent_);
    connection_.AddAgent(&traffic_agent_);
    connection_.AddAgent(&offline_cache_agent_);
    connection_.AddAgent(&animation_agent_);
    connection_.AddAgent(&trace_capture_agent_);
    connection_.AddAgent(&worker_session_agent_);
    connection_.AddAgent(&breakpoint_agent_);
    connection_.AddAgent(&compositing_layer_agent_);
    connection_.AddAgent(&touch_injection_agent_);
    connection_.AddAgent(&instance_count_agent_);
    // The page's loads, parsing and script calls leave timeline events whenever a trace records
    // the timeline category.
    timeline_hooks_.Attach(&instrumenting_agents_);
    node_tree_agent_.SetListener(&cascade_agent_);
    node_tree_agent_.SetScriptDebugger(connection_.script_debugger());
    // The highlights show over the page, and pick mode takes its mouse, where the frame is the
    // main frame of a shown page view.
    EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame);
    if (page_frame != nullptr && page_frame->parent() == nullptr &&
        page_frame->page_view() != nullptr) {
      overlay_ = std::make_unique<PageHighlightOverlay>(
          page_frame->page_view(), frame,
          [this](Node* node) { node_tree_agent_.OnNodeIndicated(node); });
      node_tree_agent_.SetHighlightClient(overlay_.get());
    }
    if (!saved_state.empty()) connection_.RestoreAgents();
  }

  ~FrameInspectionSession() override {
    *alive_ = false;
    timeline_hooks_.Detach();
    connection_.Dispose();
    cascade_agent_.SetTrafficAgent(nullptr);
    node_tree_agent_.SetScriptDebugger(nullptr);
    // The style agent goes before the node-tree agent that tells it of lost nodes.
    node_tree_agent_.SetListener(nullptr);
    // The overlay goes before the agent that draws through it.
    node_tree_agent_.SetHighlightClient(nullptr);
  }

  void DispatchMessage(std::string_view text) override {
    connection_.DispatchProtocolMessage(MakeProtocolTextFromUtf8(text));
  }

  // The client sees only the messages; the state text stays here for the host.
  void SendMessage(int32_t, int32_t, const RefString& message, const RefString& state) override {
    if (!state.IsNull()) state_text_ = RefStringToUtf8(state);
    send_(RefStringToUtf8(message));
  }

  const std::string& StateText() const override { return state_text_; }

  void FlushNotifications() override { connection_.FlushNotifications(); }

  void InspectElementAt(int32_t x, int32_t y) override {
    InProcessFrame* frame = frames_.root();
    FrameView* view = frame != nullptr ? frame->view() : nullptr;
    // Only points the view shows name an element.
    if (view == nullptr || x < 0 || y < 0 || x >= view->size().width || y >= view->size().height) {
      return;
    }
    const IntPoint point = view->RootFrameToContents(IntPoint{x, y});
    Node* node = NodeTreeAgent::NodeUnderPoint(frame, point.x, point.y, false);
    if (node != nullptr) node_tree_agent_.OnRevealRequested(node);
  }

 private:
  InspectedFrames frames_;
  SendCallback send_;
  std::string state_text_;
  InstrumentingAgents instrumenting_agents_;
  InspectionConnection connection_;
  ScopedPageInstrumentation instrumentation_;
  NodeTreeAgent node_tree_agent_;
  std::unique_ptr<PageHighlightOverlay> overlay_;
  NodeTreeIds node_ids_;
  HeldContentFetchLayer fetch_layer_;
  ContentLoadBarrier barrier_;
  CascadeAgent cascade_agent_;
  ConsoleRelayAgent console_feed_agent_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ResourceContentLoader content_loader_;
  CommittedDocumentSource resource_source_;
  FrameTreeAgent frame_tree_agent_;
  // The page's fetches reach it through the probes; its link is the page's loading side.
  PageTrafficLink traffic_link_{&cascade_agent_};
  ResourceTrafficAgent traffic_agent_{&frames_, &traffic_link_};
  // The page's loaders keep no offline caches: every frame answers as one without a cache.
  OfflineCacheAgent offline_cache_agent_{&frames_};
  // The page's animations reach it through the play-state routing while the session lives.
  ScopedAnimationPlayStateRouting animation_routing_;
  AnimationInspectionAgent animation_agent_{&frames_, connection_.script_debugger()};
  // The page's child contexts (its dedicated workers) and the trace capture they record under.
  WorkerSessionAgent worker_session_agent_{&frames_};
  // Trace captures are named and announced; the host records nothing for them yet.
  TraceCaptureAgent trace_capture_agent_{/*client=*/nullptr, &worker_session_agent_, &frames_};
  // Pauses the page's script through the connection's debugger when a watched node changes or a
  // watched callback is about to run.
  BreakpointAgent breakpoint_agent_{v8::Isolate::TryGetCurrent(), &node_tree_agent_,
                                    connection_.script_debugger()};
  // Hands the tool's touches to the root frame's touch handling.
  TouchInjectionAgent touch_injection_agent_{&frames_};
  // Counts the process's live documents, nodes and script listeners.
  InstanceCountAgent instance_count_agent_;
  TimelineTraceHooks timeline_hooks_;
  // The layers of the page's frame views, their paints and snapshots of them.
  CompositingLayerAgent compositing_layer_agent_{&frames_};
};

}  // namespace

std::unique_ptr<PageInspectionSession> PageInspectionSession::Open(InProcessFrame* frame,
                                                                   SendCallback send,
                                                                   std::string_view saved_state,
                                                                   ScriptInspector* inspector) {
  return std::make_unique<FrameInspectionSession>(frame, std::move(send), saved_state, inspector);
}

}  // namespace engine
