#include "app/api/page/page_contents_holder.h"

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

}  // namespace app
