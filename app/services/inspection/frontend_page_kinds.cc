#include "app/services/inspection/frontend_page_kinds.h"

#include "app/services/inspection/front_end_resources.h"
#include "base/memory/lazy_singleton_word.h"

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

bool FrontEndPageController::ServeFile(std::string_view path, std::string* mime_type,
                                       std::string_view* bytes) const {
  mime_type->clear();
  if (!ServeFrontEndResource(path, bytes)) return false;
  *mime_type = GetFrontEndMimeType(path);
  return true;
}

std::unique_ptr<FrontEndPageController> FrontEndPagesFactory::CreateController(
    void* /*page_ui*/, const runtime_base::ParsedUrl& address) {
  if (!IsFrontEndAddress(address)) return nullptr;
  return std::make_unique<FrontEndPageController>();
}

FrontEndPagesFactory* GetFrontEndPagesFactory() { return g_pages.Get(); }

}  // namespace app
