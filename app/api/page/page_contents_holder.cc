#include "app/api/page/page_contents_holder.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"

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

}  // namespace app
