/*
 * Publishes the newest HostServices through one process-wide pointer and ties a COM apartment to
 * the life of ShellComService.
 */
#include "app/host/host_services.h"

#include "win/com/com.h"

namespace app {

namespace {

HostServices* g_current = nullptr;

}  // namespace

ShellComService::ShellComService()
    : entered_(win::Succeeded(win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded))) {}

ShellComService::~ShellComService() {
  // COM wants one CoUninitialize for each successful CoInitializeEx and none for a failed one.
  if (entered_) win::CoUninitialize();
}

HostServices::HostServices(std::unique_ptr<HostService> first,
                           std::unique_ptr<ShellComService> shell)
    : first_(std::move(first)), shell_(std::move(shell)) {
  g_current = this;
}

HostServices::~HostServices() {
  // A pair that a newer one has replaced must leave the newer one published.
  if (g_current == this) g_current = nullptr;
  shell_.reset();
  first_.reset();
}

HostServices* HostServices::Current() { return g_current; }

}  // namespace app
