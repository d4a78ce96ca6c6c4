#include "app/api/page/page_contents_holder.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"

namespace app {

PageContentsHolder::PageContentsHolder(std::unique_ptr<runtime_base::HostedPageContents> contents)
    : contents_(std::move(contents)) {
  KILN_CHECK(contents_ != nullptr, "a holder needs its contents");
}

PageContentsHolder::~PageContentsHolder() = default;

void PageContentsHolder::OpenInspection(std::string mode) {
  inspection_open_ = true;
  inspection_mode_ = std::move(mode);
}

void PageContentsHolder::CloseInspection() { inspection_open_ = false; }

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
  settings_ =
      preferences == nullptr ? nullptr : std::make_unique<InspectionFrontEndSettings>(preferences);
}

void PageContentsHolder::SetFrontEndScriptRunner(FrontEndMessageRouter::ScriptRunner run_script) {
  router_.set_run_script(std::move(run_script));
  if (!run_script) router_.set_loaded(false);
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
}

void PageContentsHolder::FrontEndRequests::SetIsDocked(const FrontEndResponseCallback& respond,
                                                       bool docked) {
  holder_->docked_ = docked;
  if (respond) respond(nullptr);
}

void PageContentsHolder::FrontEndRequests::AddFileFolder(const std::string& path) {
  // A path stops at its first NUL.
  holder_->HolderRequestA(base::ConvertUtf8ToWide(base::StringSpan(path.c_str())));
}

void PageContentsHolder::FrontEndRequests::RemoveFileFolder(const std::string& path) {
  holder_->HolderRequestB(base::ConvertUtf8ToWide(base::StringSpan(path.c_str())));
}

void PageContentsHolder::FrontEndRequests::LoadNetworkResource(
    const FrontEndResponseCallback& respond, const std::string& url, const std::string& headers,
    int32_t stream_id) {
  runtime_base::ParsedUrl address(url);
  if (!address.is_valid() || !holder_->resource_loader_) {
    base::ValueDictionary answer;
    answer.StoreIntegerForKey("statusCode", 404);
    respond(&answer);
    return;
  }
  holder_->resource_loader_(address, headers, stream_id, respond);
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
  if (holder_->agent_sink_) holder_->agent_sink_(message);
}

void PageContentsHolder::FrontEndRequests::RecordUserEvent(const FrontEndResponseCallback& respond,
                                                           const std::string&, const std::string&) {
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
