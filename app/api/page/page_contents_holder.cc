#include "app/api/page/page_contents_holder.h"

#include <stdint.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "app/messages/host_message_kinds.h"
#include "app/services/inspection/front_end_pages.h"
#include "app/services/inspection/front_end_resources.h"
#include "base/check/check.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/ui/views/display_provider.h"
#include "runtime_base/ui/views/view.h"

namespace app {
namespace {

InspectionFrontEndViewFactory g_view_factory = nullptr;

}  // namespace

void SetInspectionFrontEndViewFactory(InspectionFrontEndViewFactory factory) {
  g_view_factory = factory;
}

InspectionFrontEndViewFactory GetInspectionFrontEndViewFactory() { return g_view_factory; }

PageContentsHolder::PageContentsHolder(std::unique_ptr<runtime_base::HostedPageContents> contents)
    : contents_(std::move(contents)) {
  KILN_CHECK(contents_ != nullptr, "a holder needs its contents");
  front_end_host_.set_caller(
      [this](std::string_view name, const base::Value* first, const base::Value* second,
             const base::Value* third) { CallClientFunction(name, first, second, third); });
  router_.set_run_script([this](const std::string& script) { RunFrontEndScript(script); });
  if (g_view_factory != nullptr) view_ = g_view_factory(this);
}

PageContentsHolder::~PageContentsHolder() {
  weak_links_.Invalidate();
  CancelFetches();
  DetachAgentClient();
  // The view shows both pages: it goes first (saving a tools window's bounds).
  view_.reset();
  if (front_end_ != nullptr) front_end_->set_delegate(nullptr);
}

std::string PageContentsHolder::FrontEndAddress(bool can_dock) {
  std::string address = "http://";
  address += kFrontEndHost;
  address += "/";
  address += kFrontEndRequestPrefix;
  address += "index.html?dockable=";
  address += can_dock ? "true" : "false";
  return address;
}

void PageContentsHolder::OpenInspection(std::string mode) {
  inspection_open_ = true;
  if (!mode.empty()) SetDockState(mode);
  inspection_mode_ = std::move(mode);
  ShowTools();
}

void PageContentsHolder::CloseInspection() {
  inspection_open_ = false;
  CloseTools();
}

void PageContentsHolder::ShowTools() {
  if (settings_ == nullptr && preferences_source_) SetPreferences(preferences_source_());
  base::RefPtr<base::TaskRunner> file_runner =
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
  if (file_services_ == nullptr && preferences_ != nullptr && file_runner != nullptr) {
    if (file_index_ == nullptr) file_index_ = std::make_unique<FileContentIndex>(file_runner);
    file_services_ = std::make_unique<FrontEndFileServices>(
        &file_client_, &front_end_host_, preferences_, file_runner, file_index_.get());
  }
  if (front_end_ != nullptr) {
    if (view_ != nullptr) view_->ShowTools();
    return;
  }
  auto front_end =
      std::make_unique<runtime_base::HostedPageContents>(contents_->request_context_getter());
  front_end->set_delegate(&front_end_delegate_);
  front_end->view()->Show(kToolsBackgroundColor);
  runtime_base::HostedPageContents* page = front_end.get();
  AttachFrontEnd(std::move(front_end));
  if (front_end_.get() != page) return;  // the delegate closed it at once
  owns_tools_page_ = true;
  docked_ = can_dock_;
  router_.set_loaded(false);
  AttachAgentClient(attached_agent_ != nullptr
                        ? runtime_base::GetInspectionTargetHostForEntry(attached_agent_)
                        : runtime_base::GetInspectionTargetHost(contents_.get()));
  page->navigator()->LoadUrl(runtime_base::ParsedUrl(FrontEndAddress(can_dock_)), {});
  if (view_ != nullptr) view_->SetDocked(can_dock_);
}

void PageContentsHolder::CloseTools() {
  if (front_end_ == nullptr) return;
  router_.set_loaded(false);
  CancelFetches();
  if (view_ != nullptr) view_->CloseTools();
  DetachAgentClient();
  front_end_->set_delegate(nullptr);
  owns_tools_page_ = false;
  DetachFrontEnd();
}

bool PageContentsHolder::IsToolsViewShowing() const {
  return front_end_ != nullptr && view_ != nullptr && view_->IsShowing();
}

void PageContentsHolder::InspectElement(uint32_t x, uint32_t y) {
  inspected_point_ = {x, y};
  if (target_ == nullptr || target_->client() != &agent_client_) return;
  // Points beyond the 32-bit range are no page's pixels: they name no element.
  if (x > INT32_MAX || y > INT32_MAX) return;
  target_->InspectElementAt(&agent_client_, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void PageContentsHolder::AttachToAgent(base::RefPtr<runtime_base::InspectableAgentEntry> agent) {
  attached_agent_ = std::move(agent);
  if (owns_tools_page_ && attached_agent_ != nullptr)
    AttachAgentClient(runtime_base::GetInspectionTargetHostForEntry(attached_agent_));
}

FrontEndRect PageContentsHolder::StoredWindowBounds() const {
  const FrontEndRect fallback{inspection_bounds_.x, inspection_bounds_.y,
                              InspectionFrontEndSettings::kDefaultWidth,
                              InspectionFrontEndSettings::kDefaultHeight};
  if (settings_ == nullptr) return fallback;
  std::vector<FrontEndRect> displays;
  size_t primary = 0;
  const runtime_base::DisplayProvider* provider = runtime_base::DisplayProvider::Get();
  const int64_t primary_id = provider->GetPrimaryDisplay().id;
  for (const runtime_base::Display& display : provider->GetAllDisplays()) {
    if (display.id == primary_id) primary = displays.size();
    displays.push_back(
        {display.bounds.x, display.bounds.y, display.bounds.width, display.bounds.height});
  }
  return settings_->ReadWindowBounds(displays, primary);
}

void PageContentsHolder::SaveWindowBounds(const FrontEndRect& bounds) {
  inspection_bounds_ = {bounds.x, bounds.y, bounds.width, bounds.height};
  if (settings_ != nullptr) settings_->SaveWindowBounds(bounds);
}

void PageContentsHolder::RunFrontEndScript(const std::string& script) {
  if (front_end_ == nullptr) return;
  base::ValueList arguments;
  arguments.AddString(base::StringSpan(script.data(), script.size()));
  front_end_->Send(std::make_unique<ChannelDeliverMessage>(
      front_end_->routing_id(), false, std::u16string(kFrontEndCallChannel), std::move(arguments)));
}

void PageContentsHolder::AttachAgentClient(
    base::RefPtr<runtime_base::InspectionTargetHost> target) {
  DetachAgentClient();
  target_ = std::move(target);
  if (target_ != nullptr) target_->AttachClient(&agent_client_);
}

void PageContentsHolder::DetachAgentClient() {
  if (target_ == nullptr) return;
  target_->DetachClient(&agent_client_);
  target_ = nullptr;
}

void PageContentsHolder::FrontEndPageDelegate::CloseContents(
    runtime_base::HostedPageContents* contents) {
  if (contents != holder_->front_end_.get()) return;
  // Not from inside the page's own call: the tools close in a task of their own.
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(
                                     [](base::WeakLink<PageContentsHolder> holder) {
                                       if (PageContentsHolder* h = holder.get()) h->CloseTools();
                                     },
                                     holder_->weak_links_.GetWeakLink()));
}

bool PageContentsHolder::FrontEndPageDelegate::OnPageMessage(
    runtime_base::HostedPageContents* contents, const runtime_base::HostMessage& message) {
  if (contents != holder_->front_end_.get() || message.type() != ChannelMessage::kType ||
      message.routing_id() != contents->routing_id()) {
    return false;
  }
  ChannelMessage::Params fields;
  if (!ChannelMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "the inspection front end sent an unreadable channel message";
    return true;
  }
  if (std::get<0>(fields) != kFrontEndMessageChannel) return true;
  // Only the front end's own document speaks for it: a page it navigated to elsewhere does not.
  if (!FrontEndPagesFactory::IsFrontEndAddress(contents->url())) {
    KILN_LOG(base::kLogError) << "a front-end message from a page that is not the front end";
    return true;
  }
  const base::ValueList& values = std::get<1>(fields);
  std::string text;
  if (values.size() != 1 || !values.LookupStringAt(0, &text)) {
    KILN_LOG(base::kLogError) << "the inspection front end sent a message that is no text";
    return true;
  }
  // The router may close the tools (and so this page) while it runs: nothing follows it.
  holder_->HandleFrontEndMessage(text);
  return true;
}

void PageContentsHolder::AgentClient::HandleProtocolMessage(
    runtime_base::InspectionTargetHost* host, const std::string& message) {
  if (host != holder_->target_.get()) return;
  holder_->DispatchProtocolMessage(message);
}

void PageContentsHolder::AgentClient::HandleTargetClosed(runtime_base::InspectionTargetHost* host,
                                                         bool /*replaced*/) {
  if (host != holder_->target_.get()) return;
  holder_->target_ = nullptr;
}

void PageContentsHolder::HolderRequestA(const std::u16string& folder) {
  if (std::find(workspace_folders_.begin(), workspace_folders_.end(), folder) ==
      workspace_folders_.end()) {
    workspace_folders_.push_back(folder);
  }
}

void PageContentsHolder::HolderRequestB(const std::u16string& folder) {
  std::erase(workspace_folders_, folder);
}

void PageContentsHolder::AttachFrontEnd(
    std::unique_ptr<runtime_base::HostedPageContents> front_end) {
  DetachFrontEnd();
  front_end_ = std::move(front_end);
  if (front_end_ != nullptr && delegate_ != nullptr) delegate_->OnFrontEndOpened();
}

void PageContentsHolder::DetachFrontEnd() {
  if (front_end_ == nullptr) return;
  if (delegate_ != nullptr) delegate_->OnFrontEndClosed();
  front_end_.reset();
}

void PageContentsHolder::SetPreferences(PartitionPreferences* preferences) {
  if (preferences != preferences_) {
    file_services_.reset();
    preferences_ = preferences;
  }
  settings_ =
      preferences == nullptr ? nullptr : std::make_unique<InspectionFrontEndSettings>(preferences);
}

void PageContentsHolder::SetFrontEndScriptRunner(FrontEndMessageRouter::ScriptRunner run_script) {
  if (!run_script) {
    router_.set_loaded(false);
    router_.set_run_script([this](const std::string& script) { RunFrontEndScript(script); });
    return;
  }
  router_.set_run_script(std::move(run_script));
}

void PageContentsHolder::SetDockState(std::string state) {
  if (state == kUndockedState) {
    can_dock_ = false;
    return;
  }
  can_dock_ = true;
  dock_state_ = std::move(state);
}

void PageContentsHolder::FrontEndRequests::LoadCompleted() {
  PageContentsHolder& h = *holder_;
  h.router_.set_loaded(true);
  if (h.can_dock_) {
    if (h.dock_state_.empty() && h.settings_ != nullptr) h.dock_state_ = h.settings_->DockState();
    // Whatever the stored side holds, it reaches the page as a JSON string.
    h.router_.SendDockState(h.dock_state_);
    // The front end places the page in the view from the view's size.
    if (h.view_ != nullptr) {
      const base::Value width(h.view_->GetView()->width());
      const base::Value height(h.view_->GetView()->height());
      h.CallClientFunction(FrontEndMessageRouter::kViewSizeFunction, &width, &height);
    }
  } else {
    SetIsDocked(nullptr, false);
  }
  if (h.delegate_ != nullptr) h.delegate_->OnFrontEndNotice();
}

void PageContentsHolder::FrontEndRequests::SetInspectedPageBounds(const FrontEndRect& rect) {
  PageContentsHolder& h = *holder_;
  const bool hide = rect.x == 0 && rect.y == 0 && (rect.width == 0 || rect.height == 0);
  if (rect == h.contents_resizing_ && hide == h.hide_inspected_page_) return;
  h.contents_resizing_ = rect;
  h.hide_inspected_page_ = hide;
  if (h.view_ != nullptr) h.view_->SetContentsResizing(rect, hide);
}

void PageContentsHolder::FrontEndRequests::SetIsDocked(const FrontEndResponseCallback& respond,
                                                       bool docked) {
  PageContentsHolder& h = *holder_;
  const bool changed = h.docked_ != docked;
  h.docked_ = docked;
  base::WeakLink<PageContentsHolder> alive = h.weak_links_.GetWeakLink();
  if (changed && h.view_ != nullptr && h.front_end_ != nullptr) h.view_->SetDocked(docked);
  if (alive.get() != nullptr && respond) respond(nullptr);
}

void PageContentsHolder::FrontEndRequests::SaveToFile(const std::string& url,
                                                      const std::string& content, bool ask) {
  if (holder_->file_services_ != nullptr) holder_->file_services_->Save(url, content, ask);
}

void PageContentsHolder::FrontEndRequests::AppendToFile(const std::string& url,
                                                        const std::string& content) {
  if (holder_->file_services_ != nullptr) holder_->file_services_->Append(url, content);
}

void PageContentsHolder::FrontEndRequests::RequestFileFolders() {
  if (holder_->file_services_ != nullptr) holder_->file_services_->RequestFileSystems();
}

void PageContentsHolder::FrontEndRequests::AddFileFolder(const std::string& path) {
  // A path stops at its first NUL.
  const std::u16string folder = base::ConvertUtf8ToWide(base::StringSpan(path.c_str()));
  holder_->HolderRequestA(folder);
  // The folder becomes a file system only once the user picked it in the folder chooser.
  if (holder_->file_services_ != nullptr) holder_->file_services_->AddFileSystem(folder);
}

void PageContentsHolder::FrontEndRequests::RemoveFileFolder(const std::string& path) {
  holder_->HolderRequestB(base::ConvertUtf8ToWide(base::StringSpan(path.c_str())));
  if (holder_->file_services_ != nullptr) holder_->file_services_->RemoveFileSystem(path);
}

void PageContentsHolder::FrontEndRequests::IndexPath(int32_t request_id, const std::string& path) {
  if (holder_->file_services_ != nullptr) holder_->file_services_->IndexFolder(request_id, path);
}

void PageContentsHolder::FrontEndRequests::StopIndexing(int32_t request_id) {
  if (holder_->file_services_ != nullptr) holder_->file_services_->StopIndexing(request_id);
}

void PageContentsHolder::FrontEndRequests::SearchInPath(int32_t request_id, const std::string& path,
                                                        const std::string& query) {
  if (holder_->file_services_ != nullptr) {
    holder_->file_services_->SearchInFolder(request_id, path, query);
  }
}

std::string PageContentsHolder::FileServicesClient::FrontEndOrigin() {
  return std::string("http://") + kFrontEndHost;
}

int32_t PageContentsHolder::FileServicesClient::FrontEndProcessId() {
  runtime_base::HostedPageContents* front_end = holder_->front_end_.get();
  if (front_end == nullptr || front_end->process() == nullptr) return 0;
  return front_end->process()->process_id();
}

void PageContentsHolder::FrontEndRequests::LoadNetworkResource(
    const FrontEndResponseCallback& respond, const std::string& url, const std::string& headers,
    int32_t stream_id) {
  runtime_base::ParsedUrl address(url);
  if (address.is_valid() && holder_->resource_loader_) {
    holder_->resource_loader_(address, headers, stream_id, respond);
    return;
  }
  // Only the web's schemes: the front end's page may not read local files through the host.
  if (address.is_valid() && (address.SchemeIs("http") || address.SchemeIs("https")) &&
      holder_->front_end_ != nullptr) {
    holder_->StartFetch(address, headers, stream_id, respond);
    return;
  }
  base::ValueDictionary answer;
  answer.StoreIntegerForKey("statusCode", 404);
  respond(&answer);
}

void PageContentsHolder::StartFetch(const runtime_base::ParsedUrl& url, const std::string& headers,
                                    int32_t stream_id, const FrontEndResponseCallback& respond) {
  const uint64_t id = next_fetch_++;
  runtime_base::LoadOptions options;
  options.extra_headers = headers;
  base::RefPtr<runtime_base::DocumentFetch> fetch = runtime_base::DocumentFetch::Start(
      front_end_->request_context_getter(), url, options, {},
      base::BindOnce(
          [](base::WeakLink<PageContentsHolder> holder, uint64_t id,
             runtime_base::DocumentFetchResult result) {
            if (PageContentsHolder* h = holder.get()) h->OnFetchDone(id, std::move(result));
          },
          weak_links_.GetWeakLink(), id));
  pending_fetches_[id] = PendingFetch{std::move(fetch), respond, stream_id};
}

void PageContentsHolder::OnFetchDone(uint64_t id, runtime_base::DocumentFetchResult result) {
  auto found = pending_fetches_.find(id);
  if (found == pending_fetches_.end()) return;
  PendingFetch pending = std::move(found->second);
  pending_fetches_.erase(found);
  base::ValueDictionary answer;
  if (result.net_error != 0) {
    answer.StoreIntegerForKey("statusCode", 404);
    if (pending.respond) pending.respond(&answer);
    return;
  }
  if (!result.bytes.empty()) {
    // As text: bytes that are no UTF-8 arrive as replacement characters.
    const base::Value stream(pending.stream_id);
    const base::Value data(base::ConvertUtf8ToWide(base::StringSpan(result.bytes)));
    CallClientFunction(FrontEndMessageRouter::kStreamFunction, &stream, &data);
  }
  answer.StoreIntegerForKey("statusCode", result.status_code);
  auto response_headers = std::make_unique<base::ValueDictionary>();
  if (!result.mime_type.empty())
    response_headers->StoreStringForKey("content-type", result.mime_type);
  answer.StoreForKey("headers", std::move(response_headers));
  if (pending.respond) pending.respond(&answer);
}

void PageContentsHolder::CancelFetches() {
  for (auto& [id, pending] : pending_fetches_) {
    if (pending.fetch != nullptr) pending.fetch->Cancel();
  }
  pending_fetches_.clear();
}

void PageContentsHolder::FrontEndRequests::ZoomIn() {
  if (holder_->settings_ != nullptr) holder_->settings_->ZoomIn();
}

void PageContentsHolder::FrontEndRequests::ZoomOut() {
  if (holder_->settings_ != nullptr) holder_->settings_->ZoomOut();
}

void PageContentsHolder::FrontEndRequests::ResetZoom() {
  if (holder_->settings_ != nullptr) holder_->settings_->ResetZoom();
}

void PageContentsHolder::FrontEndRequests::SendProtocolMessage(const std::string& message) {
  PageContentsHolder& h = *holder_;
  if (h.agent_sink_) return h.agent_sink_(message);
  if (h.target_ != nullptr) h.target_->DispatchCommand(&h.agent_client_, message);
}

void PageContentsHolder::FrontEndRequests::RecordUserEvent(const FrontEndResponseCallback& respond,
                                                           const std::string& kind,
                                                           const std::string& text) {
  // Kept short: the page chooses the texts.
  constexpr size_t kMaxEvents = 256;
  constexpr size_t kMaxText = 200;
  auto& events = holder_->recorded_user_events_;
  if (events.size() == kMaxEvents) events.erase(events.begin());
  events.push_back(kind.substr(0, kMaxText) + ":" + text.substr(0, kMaxText));
  if (respond) respond(nullptr);
}

void PageContentsHolder::FrontEndRequests::GetPreferences(const FrontEndResponseCallback& respond) {
  base::ValueDictionary settings;
  if (holder_->settings_ != nullptr) settings = holder_->settings_->GetSettings();
  respond(&settings);
}

void PageContentsHolder::FrontEndRequests::SetPreference(const std::string& name,
                                                         const std::string& value) {
  if (holder_->settings_ != nullptr) holder_->settings_->SetSetting(name, value);
}

void PageContentsHolder::FrontEndRequests::RemovePreference(const std::string& name) {
  if (holder_->settings_ != nullptr) holder_->settings_->RemoveSetting(name);
}

void PageContentsHolder::FrontEndRequests::ClearPreferences() {
  if (holder_->settings_ != nullptr) holder_->settings_->ClearSettings();
}

}  // namespace app
