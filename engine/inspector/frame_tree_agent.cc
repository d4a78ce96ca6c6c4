// The frame-tree agent's commands, its state and its hooks; its records and resource text are in
// frame_tree_agent_resources.cc.
#include "engine/inspector/frame_tree_agent.h"

#include <math.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/script_debugger.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "frameTree";
constexpr char kEnabledKey[] = "enabled";
constexpr char kStoredScriptsKey[] = "storedScripts";
constexpr char kForwardNewFramesKey[] = "forwardNewFrames";
constexpr char kCaptureKey[] = "captureOn";
constexpr char kNoticeShownKey[] = "noticeShown";
constexpr char kNoticeTextKey[] = "noticeText";

// The frame load kinds of a reload.
constexpr int32_t kReloadLoadKind = 2;
constexpr int32_t kReloadBypassingCacheLoadKind = 6;

// The protocol texts of the modal message kinds 0 to 3: the probes' dialog kinds (an alert, a
// confirmation, a prompt), and a page asking before it is left.
constexpr const char* kModalKindTexts[] = {"alert", "confirm", "prompt", "beforeunload"};

RefString FrameIdentifier(const InProcessFrame* frame) {
  return frame == nullptr ? MakeProtocolText("") : ProtocolIdOfFrame(frame);
}

// The stack as the protocol writes one: {"callFrames": [{...}, ...]}.
RefString StackJson(const ScriptStackTrace& stack) {
  auto frames = std::make_unique<ProtocolArray>();
  for (size_t i = 0; i < stack.frame_count(); ++i) {
    const ScriptStackTrace::Frame& frame = stack.frame(i);
    auto entry = std::make_unique<ProtocolObject>();
    entry->SetString("functionName",
                     frame.function_name.IsNull() ? MakeProtocolText("") : frame.function_name);
    entry->SetString("scriptId", frame.script_id.IsNull() ? MakeProtocolText("") : frame.script_id);
    entry->SetString("url", frame.source_url.IsNull() ? MakeProtocolText("") : frame.source_url);
    // Zero-based on the protocol; 0 stays 0 when the place is not known.
    entry->SetInteger("lineNumber", frame.line > 0 ? frame.line - 1 : 0);
    entry->SetInteger("columnNumber", frame.column > 0 ? frame.column - 1 : 0);
    frames->Append(std::move(entry));
  }
  ProtocolObject object;
  object.Put("callFrames", std::move(frames));
  return object.ToJsonText();
}

}  // namespace

FrameTreeAgent::FrameTreeAgent(InspectedFrames* frames, FrameTreeAgentClient* client,
                               ResourceContentLoader* content_loader, ScriptDebugger* debugger)
    : ProtocolAgent(AgentKind::kFrameTree, kStateKey),
      frames_(frames),
      debugger_(debugger),
      client_(client),
      content_loader_(content_loader),
      content_loader_client_id_(content_loader != nullptr ? content_loader->AddClient() : 0),
      self_(std::make_shared<FrameTreeAgent*>(this)) {}

FrameTreeAgent::~FrameTreeAgent() { *self_ = nullptr; }

void FrameTreeAgent::WireDomain(ProtocolRouter* router) {
  WireFrameTreeDispatcher(router, this);
  notifier_ = std::make_unique<FrameTreeNotifier>(channel());
}

void FrameTreeAgent::Restore() {
  if (GetAgentStateBoolean(kEnabledKey)) (void)Enable();
  if (client_ != nullptr) {
    RefString text = GetAgentStateString(kNoticeTextKey);
    client_->ShowNotice(GetAgentStateBoolean(kNoticeShownKey), text);
  }
}

ResponseStatus FrameTreeAgent::Enable() {
  enabled_ = true;
  MarkEnabled(kEnabledKey);
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::Disable() {
  enabled_ = false;
  MarkDisabled(kEnabledKey);
  if (state() != nullptr) state()->Remove(kStoredScriptsKey);
  once_script_ = RefString();
  pending_once_script_ = RefString();
  if (content_loader_ != nullptr) content_loader_->Cancel(content_loader_client_id_);
  (void)StopCapture();
  (void)SetClientNotice(false, MakeProtocolText(""));
  if (reloading_) EndReload();
  return ResponseStatus::Success();
}

void FrameTreeAgent::EndReload() {
  reloading_ = false;
  if (debugger_ != nullptr) debugger_->SetPausesSuppressed(false);
}

ResponseStatus FrameTreeAgent::AddStoredScript(const RefString& source, RefString* out_identifier) {
  if (state() == nullptr) return ResponseStatus::ServerError(kDomainNotEnabledMessage);
  ProtocolObject* scripts = state()->GetObject(kStoredScriptsKey);
  if (scripts == nullptr) {
    state()->SetObject(kStoredScriptsKey, std::make_unique<ProtocolObject>());
    scripts = state()->GetObject(kStoredScriptsKey);
  }
  RefString identifier;
  for (;;) {
    // Note: the counter is never reset, so a removed identifier is not handed out again.
    identifier = MakeProtocolText(std::to_string(++stored_script_counter_).c_str());
    const ProtocolValue* held = scripts->Get(identifier);
    if (held == nullptr || held->kind() == ProtocolValueKind::kNull) break;
  }
  scripts->Put(identifier, std::make_unique<ProtocolString>(source));
  *out_identifier = identifier;
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::RemoveStoredScript(const RefString& identifier) {
  ProtocolObject* scripts = state() == nullptr ? nullptr : state()->GetObject(kStoredScriptsKey);
  const ProtocolValue* held = scripts == nullptr ? nullptr : scripts->Get(identifier);
  if (held == nullptr || held->kind() == ProtocolValueKind::kNull) {
    return ResponseStatus::ServerError(kScriptNotStoredMessage);
  }
  std::string key = RefStringToUtf8(identifier);
  (void)scripts->Remove(key.c_str());
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::SetForwardNewFrames(bool forward) {
  SetAgentStateValue(kForwardNewFramesKey, std::make_unique<ProtocolScalar>(forward));
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::ReloadRootFrame(std::optional<bool> bypass_cache,
                                               std::optional<RefString> script) {
  pending_once_script_ = script.has_value() && !script->IsNull() ? *script : MakeProtocolText("");
  if (debugger_ != nullptr) debugger_->SetPausesSuppressed(true);
  reloading_ = true;
  const int32_t kind =
      bypass_cache.value_or(false) ? kReloadBypassingCacheLoadKind : kReloadLoadKind;
  if (reloader_ && frames_->root() != nullptr) reloader_(frames_->root(), kind);
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::RequestNavigation(const RefString& url,
                                                 std::optional<RefString> referrer,
                                                 RefString* out_frame_id) {
  (void)url;
  (void)referrer;
  *out_frame_id = FrameIdentifier(frames_->root());
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::NoOpCommand() { return ResponseStatus::Success(); }

ResponseStatus FrameTreeAgent::StartCapture(std::optional<RefString> format,
                                            std::optional<int32_t> quality,
                                            std::optional<int32_t> max_width,
                                            std::optional<int32_t> max_height,
                                            std::optional<int32_t> every_nth_frame) {
  (void)format;
  (void)quality;
  (void)max_width;
  (void)max_height;
  (void)every_nth_frame;
  SetAgentStateValue(kCaptureKey, std::make_unique<ProtocolScalar>(true));
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::StopCapture() {
  SetAgentStateValue(kCaptureKey, std::make_unique<ProtocolScalar>(false));
  return ResponseStatus::Success();
}

bool FrameTreeAgent::IsCaptureOn() const { return enabled_ && GetAgentStateBoolean(kCaptureKey); }

ResponseStatus FrameTreeAgent::SetClientNotice(std::optional<bool> notice_shown,
                                               std::optional<RefString> message) {
  const bool shown = notice_shown.value_or(false);
  RefString text = message.has_value() && !message->IsNull() ? *message : MakeProtocolText("");
  SetAgentStateValue(kNoticeShownKey, std::make_unique<ProtocolScalar>(shown));
  SetAgentStateValue(kNoticeTextKey, std::make_unique<ProtocolString>(text));
  if (client_ != nullptr) client_->ShowNotice(shown, text);
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::GetViewportMetrics(
    std::unique_ptr<FrameTreeLayoutArea>* out_layout_area,
    std::unique_ptr<FrameTreeVisibleArea>* out_visible_area,
    std::unique_ptr<NodeTreeRectangle>* out_content_size) {
  InProcessFrame* root = frames_->root();
  Document* document = root != nullptr ? root->document() : nullptr;
  if (document != nullptr) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
  FrameView* view = root != nullptr ? root->view() : nullptr;
  auto layout = std::make_unique<FrameTreeLayoutArea>();
  auto visible = std::make_unique<FrameTreeVisibleArea>();
  auto content = std::make_unique<NodeTreeRectangle>();
  content->x = 0;
  content->y = 0;
  if (view != nullptr) {
    // The view's layout viewport scrolls with the view itself: no other area scrolls it yet.
    IntPoint scroll =
        FloorPointToIntegers(FloatPoint{view->scroll_offset_x(), view->scroll_offset_y()});
    ViewSize shown = view->VisibleContentSize();
    layout->x = scroll.x;
    layout->y = scroll.y;
    layout->width = shown.width;
    layout->height = shown.height;
    const float scroll_x = view->scroll_offset_x();
    const float scroll_y = view->scroll_offset_y();
    FloatPoint offset{0, 0};
    float scale = 1;
    int32_t width = view->size().width;
    int32_t height = view->size().height;
    float adjustment = 0;
    int32_t scrollbar_width = 0;
    int32_t scrollbar_height = 0;
    if (root->IsMainFrame() && root->page() != nullptr) {
      ScaledViewport& viewport = root->page()->scaled_viewport();
      offset = viewport.location();
      scale = viewport.scale();
      width = viewport.width();
      height = viewport.height();
      adjustment = viewport.top_bar_adjustment();
      // The room the layout viewport's scrollbars take from the view.
      scrollbar_width = std::max(0, view->size().width - shown.width);
      scrollbar_height = std::max(0, view->size().height - shown.height);
    }
    // A scale that is not positive would divide by zero below; the viewport refuses those.
    if (!(scale > 0)) scale = 1;
    float zoom = root->page_zoom_factor();
    if (!(zoom > 0)) zoom = 1;
    visible->offset_x = offset.x / zoom;
    visible->offset_y = offset.y / zoom;
    visible->x = scroll_x / zoom;
    visible->y = scroll_y / zoom;
    visible->width =
        static_cast<float>(width) * (1 / scale) - static_cast<float>(scrollbar_width) / scale;
    visible->height = (static_cast<float>(height) + adjustment) * (1 / scale) -
                      static_cast<float>(scrollbar_height) / scale;
    visible->scale = scale;
    content->width = view->contents_size().width;
    content->height = view->contents_size().height;
  } else {
    visible->scale = 1;
  }
  *out_layout_area = std::move(layout);
  *out_visible_area = std::move(visible);
  *out_content_size = std::move(content);
  return ResponseStatus::Success();
}

// Hooks.

void FrameTreeAgent::RunStoredScripts(InProcessFrame* frame) {
  if (notifier_ == nullptr || frame == nullptr) return;
  auto run = [this, frame](const RefString& source) {
    if (script_runner_) {
      script_runner_(frame, source);
      return;
    }
    if (frame->document() == nullptr) return;
    frame->script().ExecuteScriptInMainWorld(ScriptSourceText(source, std::string()),
                                             kExecuteWhenScriptsDisabled);
  };
  if (ProtocolObject* scripts =
          state() == nullptr ? nullptr : state()->GetObject(kStoredScriptsKey)) {
    // A copy: a stored script may make the client change the list.
    std::vector<RefString> sources;
    for (uint32_t i = 0; i < scripts->size(); ++i) {
      RefString source;
      if (scripts->EntryAt(i).value->AsString(&source)) sources.push_back(source);
    }
    for (const RefString& source : sources) run(source);
  }
  if (!once_script_.IsEmpty()) run(once_script_);
}

void FrameTreeAgent::OnLoaderCommitted(InProcessFrame* frame, Document* loader) {
  if (frame != nullptr && frame == frames_->root()) {
    if (reloading_) EndReload();
    once_script_ = pending_once_script_;
    pending_once_script_ = MakeProtocolText("");
  }
  if (notifier_ == nullptr || frame == nullptr) return;
  (void)loader;
  notifier_->FrameCommitted(BuildFrameRecord(frame));
}

void FrameTreeAgent::OnFrameAdded(InProcessFrame* frame) {
  if (notifier_ == nullptr || frame == nullptr) return;
  RefString parent_id = FrameIdentifier(InProcessFrame::InProcessOrNull(frame->Parent()));
  // The top frame of the running script, when one runs (a location is made only of a stack).
  std::unique_ptr<ScriptStackTrace> trace = CaptureScriptStackTrace(/*full=*/false);
  std::unique_ptr<ScriptSourceLocation> location =
      trace != nullptr && trace->frame_count() != 0
          ? ScriptSourceLocation::FromStackTrace(std::move(trace))
          : nullptr;
  std::optional<RefString> stack;
  if (location != nullptr && location->stack_trace() != nullptr &&
      location->stack_trace()->frame_count() != 0) {
    stack = StackJson(*location->stack_trace());
  }
  notifier_->FrameAdded(FrameIdentifier(frame), parent_id, std::move(stack));
}

void FrameTreeAgent::SendFrameEvent(const char* method,
                                    std::unique_ptr<ProtocolSerializable> params) {
  if (notifier_ == nullptr || channel() == nullptr) return;
  channel()->SendNotification(
      std::make_unique<ProtocolOutgoingMessage>(0, MakeProtocolText(method), std::move(params)));
}

namespace {

std::unique_ptr<FrameTreeFrameIdParams> FrameIdParams(InProcessFrame* frame) {
  auto params = std::make_unique<FrameTreeFrameIdParams>();
  params->frame_id = FrameIdentifier(frame);
  return params;
}

}  // namespace

void FrameTreeAgent::OnFrameSignal1(InProcessFrame* frame) {
  SendFrameEvent("FrameTree.frameSignal1", FrameIdParams(frame));
}
void FrameTreeAgent::OnFrameSignal2(InProcessFrame* frame) {
  SendFrameEvent("FrameTree.frameSignal2", FrameIdParams(frame));
}
void FrameTreeAgent::OnFrameSignal3(InProcessFrame* frame) {
  SendFrameEvent("FrameTree.frameSignal3", FrameIdParams(frame));
}
void FrameTreeAgent::OnFrameSignal4(InProcessFrame* frame) {
  SendFrameEvent("FrameTree.frameSignal4", FrameIdParams(frame));
}

void FrameTreeAgent::OnFrameNumberSignal(InProcessFrame* frame, double number) {
  if (notifier_ != nullptr) notifier_->FrameNumberSignal(FrameIdentifier(frame), number);
}

void FrameTreeAgent::OnModalMessage(const RefString& message, int32_t kind) {
  if (notifier_ == nullptr) return;
  const char* text = kind >= 1 && kind <= 3 ? kModalKindTexts[kind] : kModalKindTexts[0];
  notifier_->ModalMessage(message.IsNull() ? MakeProtocolText("") : message,
                          MakeProtocolText(text));
  // The message leaves before the caller goes on (a dialog may block the page's thread).
  if (channel() != nullptr) channel()->FlushNotifications();
}

void FrameTreeAgent::OnMainFrameViewChanged() {
  InProcessFrame* root = frames_->root();
  if (root == nullptr || !root->IsMainFrame()) return;
  if (enabled_ && client_ != nullptr) client_->ViewChanged(true);
  SendFrameEvent("FrameTree.mainFrameViewChanged", nullptr);
}

void FrameTreeAgent::OnFrameOpened(InProcessFrame* frame) {
  if (enabled_ && client_ != nullptr && GetAgentStateBoolean(kForwardNewFramesKey)) {
    client_->FrameOpened(frame);
  }
}

}  // namespace engine
