#include "app/services/inspection/front_end_pages.h"

#include <string_view>
#include <utility>

#include "app/services/inspection/front_end_resources.h"
#include "base/memory/lazy_instance.h"

namespace app {

namespace {

constinit base::LazyInstance<FrontEndPagesFactory, base::LazyExit::kDestroyAtExit> g_pages;

}  // namespace

bool FrontEndPagesFactory::IsFrontEndAddress(const runtime_base::ParsedUrl& address) {
  return address.is_valid() && address.host() == kFrontEndHost;
}

const void* FrontEndPagesFactory::GetPageType(const std::string& /*partition*/,
                                              const runtime_base::ParsedUrl& address) const {
  return IsFrontEndAddress(address) ? this : nullptr;
}

std::string FrontEndResourceSource::SourceName() const { return kFrontEndHost; }

void FrontEndResourceSource::StartDataRequest(const std::string& path, DataCallback done) {
  std::string bytes;
  StartFrontEndDataRequest(path, [&](bool has_data, std::string_view data) {
    if (has_data) bytes.assign(data);
  });
  done(std::move(bytes));
}

std::string FrontEndResourceSource::MimeTypeForPath(const std::string& path) const {
  return GetFrontEndMimeType(path);
}

FrontEndPageController::FrontEndPageController(runtime_base::InternalResourceSources* sources,
                                               runtime_base::PageMessageRouter* page_ui)
    : InternalPageController(page_ui) {
  if (sources != nullptr) sources->Add(std::make_unique<FrontEndResourceSource>());
}

std::unique_ptr<FrontEndPageController> FrontEndPagesFactory::CreateController(
    const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* page_ui,
    const runtime_base::ParsedUrl& address) {
  if (!IsFrontEndAddress(address)) return nullptr;
  return std::make_unique<FrontEndPageController>(profile.resource_sources, page_ui);
}

FrontEndPagesFactory* GetFrontEndPagesFactory() { return g_pages.Get(); }

}  // namespace app
