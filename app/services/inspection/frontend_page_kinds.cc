#include "app/services/inspection/frontend_page_kinds.h"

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

std::unique_ptr<FrontEndPageController> FrontEndPagesFactory::CreateController(
    void* /*page_ui*/, const runtime_base::ParsedUrl& /*address*/) {
  // FIXME: the front-end page controller for front-end addresses; until it exists a front-end
  // page has none, like every other page.
  return nullptr;
}

FrontEndPagesFactory* GetFrontEndPagesFactory() { return g_pages.Get(); }

}  // namespace app
