// A page frame's inspection session: the client's texts feed the frame's InspectionConnection,
// and what the connection sends goes back to the client as text. The node-tree agent serves its
// domain and follows the page's tree through the probes while the session lives; the style agent
// serves its domain and names nodes by the node-tree agent's ids; the console feed agent relays the
// page's console messages and its violation reports. Other domains are answered as
// the router answers an unknown one.
#include "engine/inspector/page_inspection_session.h"

#include <stdint.h>

#include <string>
#include <utility>

#include "base/tasks/task_runner_handle.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_object.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/content_load_barrier.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_connection.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/console_feed_agent.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/script_debugger.h"

namespace engine {
namespace {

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

class FrameInspectionSession final : public PageInspectionSession,
                                     public InspectionConnectionClient {
 public:
  FrameInspectionSession(InProcessFrame* frame, SendCallback send, std::string_view saved_state)
      : frames_(frame),
        send_(std::move(send)),
        state_text_(saved_state),
        connection_(this, &instrumenting_agents_, /*connection_id=*/1,
                    ScriptInspectorWithoutDomains(), /*context_group_id=*/0,
                    saved_state.empty() ? RefString() : MakeProtocolTextFromUtf8(saved_state),
                    base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr),
        instrumentation_(frame, &instrumenting_agents_),
        node_tree_agent_(&frames_),
        node_ids_(&node_tree_agent_),
        barrier_(&frames_, &fetch_layer_,
                 base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr),
        cascade_agent_(&node_ids_, &frames_),
        console_feed_agent_(
            [frame]() -> PageConsoleRing* {
              return frame->window() != nullptr ? frame->window()->console_ring() : nullptr;
            },
            frame->violation_monitor()) {
    cascade_agent_.SetContentLoadBarrier(&barrier_);
    connection_.AddAgent(&node_tree_agent_);
    connection_.AddAgent(&cascade_agent_);
    connection_.AddAgent(&console_feed_agent_);
    node_tree_agent_.SetListener(&cascade_agent_);
    if (!saved_state.empty()) connection_.RestoreAgents();
  }

  ~FrameInspectionSession() override {
    connection_.Dispose();
    // The style agent goes before the node-tree agent that tells it of lost nodes.
    node_tree_agent_.SetListener(nullptr);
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

 private:
  InspectedFrames frames_;
  SendCallback send_;
  std::string state_text_;
  InstrumentingAgents instrumenting_agents_;
  InspectionConnection connection_;
  ScopedPageInstrumentation instrumentation_;
  NodeTreeAgent node_tree_agent_;
  NodeTreeIds node_ids_;
  HeldContentFetchLayer fetch_layer_;
  ContentLoadBarrier barrier_;
  CascadeAgent cascade_agent_;
  ConsoleRelayAgent console_feed_agent_;
};

}  // namespace

std::unique_ptr<PageInspectionSession> PageInspectionSession::Open(InProcessFrame* frame,
                                                                   SendCallback send,
                                                                   std::string_view saved_state) {
  return std::make_unique<FrameInspectionSession>(frame, std::move(send), saved_state);
}

}  // namespace engine
